#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "afx/core/afx.h"

// An output stream over an open CFile. Every byte is checked: Finish() flushes to the device and
// tells whether the whole text reached the file, with the cause in GetError() when not.
class CVokFileOutput : public std::ostream {
public:
    explicit CVokFileOutput(CFile& file);
    ~CVokFileOutput() override;

    BOOL Finish();
    const CFileException& GetError() const { return m_buf.error; }

private:
    struct Buf : std::streambuf {
        explicit Buf(CFile& f);
        int_type overflow(int_type ch) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;
        bool drain();

        CFile& file;
        std::vector<char> buffer;
        bool failed = false;
        CFileException error;
    };
    Buf m_buf;
};

// An output stream that appends to a string: a table written whole in memory, to be verified
// and then stored byte for byte.
class CVokStringOutput : public std::ostream {
public:
    explicit CVokStringOutput(std::string& text);

private:
    struct Buf : std::streambuf {
        explicit Buf(std::string& t) : text(t) {}
        int_type overflow(int_type ch) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        std::string& text;
    };
    Buf m_buf;
};

// Writes the whole text that write produces into path by the safe save (VokSaveFile): the file
// keeps what it is, and a failure leaves it as it was; pError says why.
BOOL VokWriteFileAtomically(const char* path, const std::function<void(std::ostream&)>& write,
                            CFileException* pError);

// As VokWriteFileAtomically, the text going straight into the file's new copy as write makes
// it, where the file is replaced by one (VokSaveFileWrittenBy). write returns false to give up:
// FALSE then, the file unchanged, with *pAbandoned set.
BOOL VokWriteFileStreamed(const char* path, const std::function<bool(std::ostream&)>& write,
                          CFileException* pError, bool* pAbandoned);

class CVokPartList;
// The table's text as the writer writes it; sizeHint (the size it had last time) saves copying
// the text while it grows.
std::string VokTableText(CVokPartList& list, size_t sizeHint = 0);
