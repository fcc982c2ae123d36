/*
 * Provides output streams over an open CFile and over a string, and the functions that save a file
 * through them. The file stream collects bytes in a buffer and remembers its first write failure,
 * so code using it has to call Finish to learn whether everything was written.
 */
#include "vok/file/file_output.h"

#include "vok/file/part_list.h"
#include "vok/file/safe_save.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t kBufferSize = 1 << 16;
}

CVokFileOutput::Buf::Buf(CFile& f) : file(f), buffer(kBufferSize) {
    setp(buffer.data(), buffer.data() + buffer.size());
}

// After a failure nothing more is written: pending bytes are dropped and the buffer is emptied,
// and each later call reports the failure again.
bool CVokFileOutput::Buf::drain() {
    const std::ptrdiff_t n = pptr() - pbase();
    if (n > 0 && !failed) {
        if (!file.Write(pbase(), static_cast<UINT>(n))) {
            failed = true;
            error = file.GetLastError();
        }
    }
    setp(buffer.data(), buffer.data() + buffer.size());
    return !failed;
}

CVokFileOutput::Buf::int_type CVokFileOutput::Buf::overflow(int_type ch) {
    if (!drain()) {
        return traits_type::eof();
    }
    // Called with eof there is no character to store, only the buffer to empty.
    if (ch != traits_type::eof()) {
        *pptr() = static_cast<char>(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize CVokFileOutput::Buf::xsputn(const char* s, std::streamsize n) {
    // What is buffered goes out first, to keep the bytes in order. With 10 bytes pending, 65530
    // more exceed the 65526 free, so the buffer is drained and then takes them; 65536 or more go
    // straight to the file.
    if (n > epptr() - pptr()) {
        if (!drain()) {
            return 0;
        }
        if (n >= static_cast<std::streamsize>(buffer.size())) {
            if (!file.Write(s, static_cast<UINT>(n))) {
                failed = true;
                error = file.GetLastError();
                return 0;
            }
            return n;
        }
    }
    std::memcpy(pptr(), s, static_cast<size_t>(n));
    pbump(static_cast<int>(n));
    return n;
}

int CVokFileOutput::Buf::sync() {
    return drain() ? 0 : -1;
}

CVokFileOutput::CVokFileOutput(CFile& file) : std::ostream(nullptr), m_buf(file) {
    // m_buf does not exist yet when the base is constructed, so it is attached here, which also
    // clears the bad state a null buffer sets.
    rdbuf(&m_buf);
}

CVokFileOutput::~CVokFileOutput() {
    // A failure here goes unreported.
    m_buf.drain();
}

BOOL CVokFileOutput::Finish() {
    flush();
    // Asked again because flush returns no result of its own; with nothing pending, drain just
    // tells whether any write failed.
    if (!m_buf.drain()) {
        return FALSE;
    }
    if (!m_buf.file.Flush()) {
        m_buf.failed = true;
        m_buf.error = m_buf.file.GetLastError();
        return FALSE;
    }
    return TRUE;
}

CVokStringOutput::CVokStringOutput(std::string& text) : std::ostream(nullptr), m_buf(text) {
    rdbuf(&m_buf);
}

std::string VokTableText(CVokPartList& list, size_t sizeHint) {
    std::string text;
    // The hint only saves reallocations; the text may grow beyond it.
    text.reserve(sizeHint);
    CVokStringOutput out(text);
    list.Write(out);
    return text;
}

CVokStringOutput::Buf::int_type CVokStringOutput::Buf::overflow(int_type ch) {
    if (ch != traits_type::eof()) {
        text.push_back(static_cast<char>(ch));
    }
    return traits_type::not_eof(ch);
}

std::streamsize CVokStringOutput::Buf::xsputn(const char* s, std::streamsize n) {
    text.append(s, static_cast<size_t>(n));
    return n;
}

BOOL VokWriteFileAtomically(const char* path, const std::function<void(std::ostream&)>& write,
                            CFileException* pError) {
    std::string text;
    {
        CVokStringOutput out(text);
        write(out);
    }
    // Reached only when the whole text is in memory, so an exception from write leaves before any
    // saving starts.
    const CVokSaveResult result = VokSaveFile(path, text);
    if (!result.Succeeded() && pError != nullptr) {
        *pError = result.error;
        // Set after the assignment, which would overwrite it.
        pError->m_strFileName = path;
    }
    return result.Succeeded();
}

BOOL VokWriteFileStreamed(const char* path, const std::function<bool(std::ostream&)>& write,
                          CFileException* pError, bool* pAbandoned) {
    bool abandoned = false;
    const CVokSaveResult result = VokSaveFileWrittenBy(path, write, &abandoned);
    if (pAbandoned != nullptr) {
        *pAbandoned = abandoned;
    }
    // An abandoned save leaves pError untouched; pAbandoned is how the caller tells it from a
    // failure.
    if (!result.Succeeded() && !abandoned && pError != nullptr) {
        *pError = result.error;
        pError->m_strFileName = path;
    }
    return result.Succeeded();
}
