#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CVokTableText;
struct kplScanPart;

enum class VokFormatOutcome {
    written, // the whole text is in text
    refused, // the reader refused the file; text ends anywhere and is to be dropped
    tooLong, // the file reads, but its text grew beyond keepAtMost: text holds its start only
    // The file reads, but a name or value of it cannot be written so that it reads back the
    // same (VokFormatCannotHold); text is to be dropped.
    cannotHold,
};

// Reads the part table at path and writes it to text, each part as soon as the reader has read
// it, in the layout CVokPartList::Write gives the same table once loaded: `vok format` needs
// nothing but the text, so neither the model nor the reader's whole table is built. The
// reader's reports go to theParseErrorList (emptied first), as a load's do. When what text holds
// (Text()) grows beyond keepAtMost bytes, no later part is written, but the file is still read
// to its end for the reports. theLineMap is left as it was.
VokFormatOutcome VokFormatTableFile(const char* path, CVokTableText& text,
                                    size_t keepAtMost = SIZE_MAX);

// The same text as VokFormatTableFile's, made faster: the file is read in pieces cut before its
// part lines (VokForEachPiece), each read and written on one of `threads` threads, every piece
// starting at the column widths that the parts before it reached. texts gets the text in file
// order, one CVokTableText per piece (the FILE_TYPE line in the first, END. in the last). True
// only when every piece read without a word from the reader (notes included), every text reads
// back as written and the whole stays within keepAtMost bytes; otherwise false, texts is empty
// and VokFormatTableFile is to be run, which says what the matter is. theParseErrorList is
// emptied.
bool VokFormatTableFileInPieces(const char* path,
                                std::vector<std::unique_ptr<CVokTableText>>& texts,
                                size_t keepAtMost, size_t chunkBytes, unsigned threads);

// Writes a part as the reader's scan hands it on with text's writer, after what it holds, in the
// layout the model's writer gives the part once loaded: for a table written part by part, some
// parts from the model and some as they were read.
void VokWriteScannedPart(CVokTableText& text, const kplScanPart& part);
