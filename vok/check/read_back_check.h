#pragma once

#include <cstddef>

// How the text of a table is read back: in pieces of about chunkBytes, each cut after a part
// and framed as a table of its own. The caller's thread writes the pieces, one more takes the
// parts from the reader's table and threads read them back (0: all in the caller's thread, as
// for a table of a piece or two).
struct CVokReadBackOptions {
    size_t chunkBytes = size_t{1} << 18;
    unsigned threads = 4;
};

// The save check of a file without the model: reads path with the reader, writes the text a
// save of that table writes (CVokPartList::Write's bytes), reads that text back and compares
// what reads back with what was read, part by part, in the reader's terms.
//
// True only when the check that the editor runs after loading path (VokRunCheck) is sure to
// pass: the reader accepts path, the written text reads back without a single report and every
// part reads back the same to the letter. False when the file is refused or anything at all
// differs: that check then has to be run to say what, and where. This rests on the loader
// keeping every text as the reader gives it, so that the document loaded is the table read
// here; the tests of `vok check` run both checks side by side. The table read back is never held
// whole, only the pieces being compared. Leaves OnParseError as the reader's handler.
bool VokReadsBackUnchanged(const char* path, const CVokReadBackOptions& options = {});
