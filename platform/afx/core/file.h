#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "afx/core/cstring.h"
#include "afx/core/object.h"

// Why a file operation failed, with the path concerned and the system's error number.
class CFileException : public CObject {
public:
    enum {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    int m_cause = none;
    LONG m_lOsError = 0;
    CString m_strFileName;

    void Set(int osError, const char* fileName);
    static int CauseFromErrno(int osError);
    // The cause in words, for example "Permission denied".
    CString GetErrorMessage() const;
};

// A file on disk, read and written as bytes. Errors never throw: Open reports them in the
// exception object, Read/Write/Flush return FALSE and keep the cause in GetLastError().
class CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile() override;

    virtual BOOL Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual BOOL Write(const void* lpBuf, UINT nCount);
    // Flushes to the device (fsync), so that a following rename publishes complete data.
    virtual BOOL Flush();
    virtual BOOL Close();
    virtual std::uint64_t GetLength() const;
    virtual std::int64_t Seek(std::int64_t lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    std::uint64_t SeekToEnd() { return static_cast<std::uint64_t>(Seek(0, end)); }

    BOOL IsOpen() const { return m_fd >= 0; }
    const CString& GetFilePath() const { return m_strFilePath; }
    CString GetFileName() const;
    const CFileException& GetLastError() const { return m_lastError; }

    static BOOL Remove(const char* lpszFileName, CFileException* pError = nullptr);
    static BOOL Rename(const char* lpszOld, const char* lpszNew, CFileException* pError = nullptr);
    static BOOL Exists(const char* lpszFileName);

protected:
    int m_fd = -1;
    CString m_strFilePath;
    CFileException m_lastError;
};

// A file in memory that grows as it is written.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    CMemFile(const BYTE* data, UINT nSize) : m_data(data, data + nSize) {}

    BOOL Open(const char*, UINT, CFileException* pError = nullptr) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    BOOL Write(const void* lpBuf, UINT nCount) override;
    BOOL Flush() override { return TRUE; }
    BOOL Close() override;
    std::uint64_t GetLength() const override { return m_data.size(); }
    std::int64_t Seek(std::int64_t lOff, UINT nFrom) override;

    const std::vector<BYTE>& Data() const { return m_data; }

protected:
    std::vector<BYTE> m_data;
    size_t m_pos = 0;
};

// A block of memory that can be handed to another owner (the clipboard) as a whole.
struct AfxGlobalBlock {
    std::vector<BYTE> bytes;
};
using HGLOBAL = AfxGlobalBlock*;

// A memory file whose block can be detached as a handle and attached again.
class CSharedFile : public CMemFile {
public:
    CSharedFile() = default;
    // Hands over the contents; the file is empty afterwards. The caller owns the handle.
    HGLOBAL Detach();
    // Takes over a handle's contents for reading; the handle stays the caller's.
    void SetHandle(HGLOBAL hGlobal);
};

// The archive type of CObject::Serialize; nothing in Vok serialises through it.
class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    CArchive(CFile* pFile, UINT nMode) : m_pFile(pFile), m_nMode(nMode) {}
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    CFile* GetFile() const { return m_pFile; }

private:
    CFile* m_pFile;
    UINT m_nMode;
};
