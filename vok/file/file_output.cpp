#include "vok/file/file_output.h"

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
    if (ch != traits_type::eof()) {
        *pptr() = static_cast<char>(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize CVokFileOutput::Buf::xsputn(const char* s, std::streamsize n) {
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
    rdbuf(&m_buf);
}

CVokFileOutput::~CVokFileOutput() {
    m_buf.drain();
}

BOOL CVokFileOutput::Finish() {
    flush();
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

BOOL VokWriteFileAtomically(const char* pathName, const std::function<void(std::ostream&)>& write,
                            CFileException* pError) {
    CFileException local;
    CFileException& error = pError != nullptr ? *pError : local;
    // A link stays a link: the file it points to is the one replaced.
    std::string target(pathName);
    if (char* resolved = ::realpath(pathName, nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    const char* path = target.c_str();
    std::string tmpl = target + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        error.Set(errno, path);
        return FALSE;
    }
    ::close(fd);
    struct stat old {};
    const bool replacing = ::stat(path, &old) == 0;

    BOOL ok = FALSE;
    {
        CFile file;
        if (file.Open(tmpl.c_str(), CFile::modeWrite | CFile::typeBinary, &error)) {
            CVokFileOutput out(file);
            write(out);
            ok = out.Finish();
            if (!ok) {
                error = out.GetError();
            }
            if (!file.Close() && ok) {
                error = file.GetLastError();
                ok = FALSE;
            }
        }
    }
    if (ok) {
        // mkstemp creates the file for its owner only; a replaced file keeps its permissions and
        // a new one gets the usual ones.
        mode_t mode;
        if (replacing) {
            mode = old.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::chmod(tmpl.c_str(), mode);
        if (!CFile::Rename(tmpl.c_str(), path, &error)) {
            ok = FALSE;
        }
    }
    if (!ok) {
        ::unlink(tmpl.c_str());
        error.m_strFileName = pathName;
    }
    return ok;
}
