#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Cutting a part table's text before its part lines (a line that begins "PART '", as the
// writer puts them), so that its parts can be read, compared or written each on its own. The
// reader keeps nothing from one part to the next but the line number, so a piece framed as a
// table of its own (VokFramePiece) reads as it does within the whole text, or the reader has
// something to say about it: a comment or a part left open where the text was cut, an END.
// before the end. Callers that get a word from the reader then read the whole text.

// The reader refuses a text just short of 2 GB, which pieces would never come near: a text that
// comes anywhere near that is left to be read whole.
inline constexpr size_t kVokWholeTextLimit = size_t{1} << 30;

// Where each part of text begins: 0 for the first (what stands before its part line, the
// FILE_TYPE line, belongs to it), then the start of every later part line. The last part runs
// to the end of the text, END. and what follows it included. Empty for a text without a part
// line.
std::vector<size_t> VokPartStarts(std::string_view text);

// The text of parts cut from a table as a table of its own: the FILE_TYPE line before it unless
// it begins the table (first), END. after it unless it ends the table (last).
void VokFramePiece(std::string& piece, std::string_view text, bool first, bool last);

// A file read in pieces of about chunkBytes, each cut before a part line and framed as a table
// of its own.
class CVokFileCutter {
public:
    explicit CVokFileCutter(size_t chunkBytes);
    CVokFileCutter(const CVokFileCutter&) = delete;
    CVokFileCutter& operator=(const CVokFileCutter&) = delete;
    ~CVokFileCutter();

    // False for anything but a regular file that can be read, and one near the reader's limit.
    bool Open(const char* path);
    // The next piece, and whether it is the last; false after the last, and when the file
    // cannot be read (Failed()).
    bool Next(std::string& piece, bool& last);
    bool Failed() const { return m_failed; }

private:
    // Appends the next block of the file to the carry; false at the end of the file.
    bool readBlock();

    const size_t m_chunk;
    const size_t m_block;
    int m_fd = -1;
    std::string m_carry;
    size_t m_searched = 0; // the carry holds no cut before this
    size_t m_total = 0;
    bool m_first = true;
    bool m_ended = false;
    bool m_failed = false;
};
