#pragma once

#include <cstddef>

// How a file is read: in pieces of about chunkBytes, each cut before a part and framed as a
// table of its own, on `threads` threads while the caller's thread cuts the file (0: all in the
// caller's thread, as for a table of a piece or two).
struct CVokReadBackOptions {
    size_t chunkBytes = size_t{1} << 18;
    unsigned threads = 2;
};

// The save check of a file without the model, reading it once: reads path with the reader and
// decides, part by part in the reader's terms, whether the text a save of that table writes
// (CVokPartList::Write's bytes) reads back as the same table. The written text of a part holds
// its names and values as they were read, quoted and padded by rule; it reads back as the same
// part exactly when each name and value reads back at its place as the writer puts it there
// (VokFormatHoldsPart, by the rules the model's check applies too): padding is blanks the reader
// passes over, and the quotes the writer chooses are those the reader takes off. The reader's
// every other verdict (rows of one name, a global named twice, a missing key) rests on those
// same texts, so the written text has a word from the reader only where the file had one.
//
// True only when the check that the editor runs after loading path (VokRunCheck) is sure to
// pass: the reader reads path without a word but notes at its end, every name and value reads
// back as written, no two parts have one name (letter case ignored) and the written text stays
// well short of the reader's limit. False when the file is refused or anything at all may
// differ: that check then has to be run to say what, and where. This rests on the loader keeping
// every text as the reader gives it, so that the document loaded is the table read here, and on
// the reader keeping nothing from one part to the next but the line number, so that a text read
// in pieces cut before its parts reads as the whole text; the tests of `vok check` run both
// checks side by side. No table is held, only the pieces being read. Leaves OnParseError as the
// reader's handler. notes: whether the reader noted text after END. (which the reader's notes
// alone tell, with no line a caller could use).
bool VokReadsBackUnchanged(const char* path, const CVokReadBackOptions& options = {},
                           bool* notes = nullptr);
