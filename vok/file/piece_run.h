#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Work on a file's pieces (CVokFileCutter's: cut before part lines, each framed as a table of
// its own), called as work(worker, index, piece, last): worker is the calling thread's number,
// below max(threads, 1), so that each thread can keep room of its own from piece to piece;
// index counts the pieces in file order. False (or an exception) stops the run.
using CVokPieceWork =
    std::function<bool(unsigned worker, size_t index, const std::string& piece, bool last)>;

// Calls work once for every piece of about chunkBytes of the file at path: with threads > 0 on
// that many threads while the caller's thread cuts the file, in file order as they are taken
// but at the same time; with 0 (or when no thread can be started) all in the caller's thread,
// in turn. Only the pieces being worked on and a few waiting are held. True when the file was
// cut to its end and every work returned true; false for a file that cannot be opened or read
// (CVokFileCutter::Open) and when a work stopped the run.
bool VokForEachPiece(const char* path, size_t chunkBytes, unsigned threads,
                     const CVokPieceWork& work);

// The cores this process may run on (its affinity, which `taskset` sets), at least 1.
unsigned VokUsableCores();
