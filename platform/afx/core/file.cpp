/*
 * Implements file access over POSIX descriptors, with memory-backed variants behind the same
 * virtual calls. Open produces the descriptor that Read, Write, Seek and Flush then use, and Close
 * gives it up. When a system call in one of these fails, errno is turned into a cause and kept in
 * m_lastError, where it stays through later successes until the next successful Open resets it.
 * The memory variants work on a byte vector and a position instead, and touch neither the
 * descriptor nor m_lastError.
 */
#include "afx/core/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

int CFileException::CauseFromErrno(int osError) {
    switch (osError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EBUSY:
        return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    case ESPIPE:
    case EINVAL:
        return badSeek;
    case EIO:
        return hardIO;
    default:
        return genericException;
    }
}

void CFileException::Set(int osError, const char* fileName) {
    m_lOsError = osError;
    m_cause = CauseFromErrno(osError);
    m_strFileName = fileName;
}

CString CFileException::GetErrorMessage() const {
    if (m_cause == none) {
        return CString("No error");
    }
    if (m_cause == endOfFile) {
        return CString("Unexpected end of file");
    }
    if (m_lOsError != 0) {
        return CString(std::strerror(m_lOsError));
    }
    return CString("Unknown file error");
}

CFile::~CFile() {
    // The result of this close is dropped, so a caller that must know whether it succeeded calls
    // Close first.
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

BOOL CFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError) {
    Close();
    int flags = O_CLOEXEC;
    // The low two bits pick the access mode; the value 3 falls to read-only. Example: modeCreate |
    // modeWrite is 0x1001, giving O_WRONLY, O_CREAT and O_TRUNC. The share flags have no effect
    // here.
    switch (nOpenFlags & 3) {
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (nOpenFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(nOpenFlags & modeNoTruncate)) {
            flags |= O_TRUNC;
        }
    }
    const char* path = lpszFileName != nullptr ? lpszFileName : "";
    int fd;
    do {
        fd = ::open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        struct stat st {};
        // A directory opens for reading on Linux but is no file to work on.
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            fd = -1;
            // Set after the close, which may itself change errno.
            errno = EISDIR;
        }
    }
    if (fd < 0) {
        m_lastError.Set(errno, path);
        if (pError != nullptr) {
            *pError = m_lastError;
        }
        return FALSE;
    }
    m_fd = fd;
    m_strFilePath = path;
    m_lastError = CFileException();
    return TRUE;
}

// Returns the number of bytes read: with 60 bytes left and nCount 100, one pass takes 60, the next
// gets 0 and 60 is returned. An error also ends in a short count, so the count alone does not tell
// the two apart.
UINT CFile::Read(void* lpBuf, UINT nCount) {
    auto* out = static_cast<char*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        const ssize_t n = ::read(m_fd, out + done, nCount - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            m_lastError.Set(errno, m_strFilePath);
            break;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<UINT>(n);
    }
    return done;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount) {
    const auto* in = static_cast<const char*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        const ssize_t n = ::write(m_fd, in + done, nCount - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 bytes sets no errno, so it is reported as ENOSPC rather than retried for
        // ever. Bytes from earlier passes stay written.
        if (n <= 0) {
            m_lastError.Set(n < 0 ? errno : ENOSPC, m_strFilePath);
            return FALSE;
        }
        done += static_cast<UINT>(n);
    }
    return TRUE;
}

BOOL CFile::Flush() {
    if (m_fd < 0) {
        return FALSE;
    }
    // EINVAL and EROFS come from descriptors that cannot be synced, such as pipes, and count as
    // success.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        m_lastError.Set(errno, m_strFilePath);
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::Close() {
    if (m_fd < 0) {
        return TRUE;
    }
    const int rc = ::close(m_fd);
    // Cleared whatever close returned: on Linux the descriptor is gone even after EINTR, and
    // closing again could hit a number reused elsewhere.
    m_fd = -1;
    if (rc != 0 && errno != EINTR) {
        m_lastError.Set(errno, m_strFilePath);
        return FALSE;
    }
    return TRUE;
}

std::uint64_t CFile::GetLength() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

std::int64_t CFile::Seek(std::int64_t lOff, UINT nFrom) {
    const int whence = nFrom == end ? SEEK_END : nFrom == current ? SEEK_CUR : SEEK_SET;
    const off_t at = ::lseek(m_fd, static_cast<off_t>(lOff), whence);
    if (at < 0) {
        m_lastError.Set(errno, m_strFilePath);
        return -1;
    }
    return at;
}

CString CFile::GetFileName() const {
    const int slash = m_strFilePath.ReverseFind('/');
    return slash < 0 ? m_strFilePath : m_strFilePath.Mid(slash + 1);
}

BOOL CFile::Remove(const char* lpszFileName, CFileException* pError) {
    if (::unlink(lpszFileName) != 0) {
        if (pError != nullptr) {
            pError->Set(errno, lpszFileName);
        }
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::Rename(const char* lpszOld, const char* lpszNew, CFileException* pError) {
    if (std::rename(lpszOld, lpszNew) != 0) {
        if (pError != nullptr) {
            pError->Set(errno, lpszOld);
        }
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::Exists(const char* lpszFileName) {
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return lpszFileName != nullptr && ::lstat(lpszFileName, &st) == 0;
}

// Discards the contents, including those given to the constructor; the descriptor stays -1, so
// IsOpen remains false.
BOOL CMemFile::Open(const char*, UINT, CFileException*) {
    m_data.clear();
    m_pos = 0;
    return TRUE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
    // The inner min keeps the subtraction from wrapping when a seek went past the end: size 10,
    // position 15 gives 10 - 10 = 0.
    const size_t n =
        std::min(static_cast<size_t>(nCount), m_data.size() - std::min(m_pos, m_data.size()));
    std::memcpy(lpBuf, m_data.data() + m_pos, n);
    m_pos += n;
    return static_cast<UINT>(n);
}

BOOL CMemFile::Write(const void* lpBuf, UINT nCount) {
    // Resizing zero-fills any gap: size 10, position 15 and 5 bytes give size 20, with bytes 10 to
    // 14 zero.
    if (m_pos + nCount > m_data.size()) {
        m_data.resize(m_pos + nCount);
    }
    std::memcpy(m_data.data() + m_pos, lpBuf, nCount);
    m_pos += nCount;
    return TRUE;
}

BOOL CMemFile::Close() {
    m_pos = 0;
    return TRUE;
}

std::int64_t CMemFile::Seek(std::int64_t lOff, UINT nFrom) {
    const std::int64_t base = nFrom == end       ? static_cast<std::int64_t>(m_data.size())
                              : nFrom == current ? static_cast<std::int64_t>(m_pos)
                                                 : 0;
    if (base + lOff < 0) {
        return -1;
    }
    m_pos = static_cast<size_t>(base + lOff);
    return static_cast<std::int64_t>(m_pos);
}

HGLOBAL CSharedFile::Detach() {
    auto* block = new AfxGlobalBlock{std::move(m_data)};
    m_data.clear();
    m_pos = 0;
    return block;
}

void CSharedFile::SetHandle(HGLOBAL hGlobal) {
    // Copies the bytes, so later writes here do not reach the handle's block.
    m_data = hGlobal != nullptr ? hGlobal->bytes : std::vector<BYTE>();
    m_pos = 0;
}
