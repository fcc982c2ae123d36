#pragma once

#include <cstddef>

// How a file is read and its text read back: in pieces of about chunkBytes, each cut before a
// part and framed as a table of its own. The caller's thread writes the text; one thread cuts
// the file, one takes the parts of what was read, `threads` threads read the file's pieces and
// as many read the written ones back (0: all in the caller's thread, as for a table of a piece
// or two).
struct CVokReadBackOptions {
    size_t chunkBytes = size_t{1} << 18;
    unsigned threads = 2;
};

// The save check of a file without the model: reads path with the reader, writes the text a
// save of that table writes (CVokPartList::Write's bytes), reads that text back and compares
// what reads back with what was read, part by part, in the reader's terms.
//
// True only when the check that the editor runs after loading path (VokRunCheck) is sure to
// pass: the reader reads path without a word but notes at its end, the written text reads back
// without a single report, every part reads back the same to the letter and no two parts have one
// name (letter case ignored). False when the file
// is refused or anything at all differs: that check then has to be run to say what, and where.
// This rests on the loader keeping every text as the reader gives it, so that the document
// loaded is the table read here, and on the reader keeping nothing from one part to the next but
// the line number, so that a text read in pieces cut before its parts reads as the whole text;
// the tests of `vok check` run both checks side by side. Neither table is held as text, nor the
// table read back at all: only the pieces being read and compared. Leaves OnParseError as the
// reader's handler. notes: whether the reader noted text after END. (which the reader's notes
// alone tell, with no line a caller could use).
bool VokReadsBackUnchanged(const char* path, const CVokReadBackOptions& options = {},
                           bool* notes = nullptr);
