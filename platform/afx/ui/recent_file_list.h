#pragma once

#include <vector>

#include "afx/core/afx.h"

// The most recently used files, newest first, without duplicates. The application keeps it in
// its registry section and shows it in the File menu under the commands nStart, nStart + 1, ...
class CRecentFileList {
public:
    CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize,
                    int nMaxDispLen = 40);

    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_files.size()); }
    const CString& operator[](int nIndex) const { return m_files[static_cast<size_t>(nIndex)]; }
    UINT GetStartId() const { return m_nStart; }

    // The path is made absolute and normalised, so two spellings of one file are one entry.
    void Add(const char* lpszPathName);
    void Remove(int nIndex);

    // The text of entry nIndex for the menu, without the number: the file name alone when the
    // file is in lpszCurDir, else the path, shortened in the middle when it is too long.
    BOOL GetDisplayName(CString& strName, int nIndex, const char* lpszCurDir) const;

    // Registry values "File1", "File2", ... (lpszEntryFormat) under the section.
    void ReadList();
    void WriteList() const;

    const CString& GetSection() const { return m_strSection; }
    CString EntryName(int nIndex) const;

private:
    UINT m_nStart;
    CString m_strSection;
    CString m_strEntryFormat;
    int m_nSize;
    int m_nMaxDispLen;
    std::vector<CString> m_files;
};
