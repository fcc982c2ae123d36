/*
 * Keeps a bounded list of paths, newest at index 0, and moves it to and from the application's
 * profile. Add() normalises a path before it compares, while ReadList() takes the stored strings
 * as they are. Without an application object, reading and writing do nothing.
 */
#include "afx/ui/recent_file_list.h"

#include <filesystem>
#include <system_error>

#include "afx/ui/win_app.h"

namespace {

// Works on the text alone, so the file need not exist and symbolic links are not resolved: in
// /home/a, "../b/x.txt" becomes "/home/b/x.txt". On an error the path stays as given.
CString NormalisedPath(const char* path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
    if (ec) {
        return CString(path);
    }
    return CString(p.lexically_normal().string());
}

} // namespace

CRecentFileList::CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat,
                                 int nSize, int nMaxDispLen)
    : m_nStart(nStart), m_strSection(lpszSection), m_strEntryFormat(lpszEntryFormat),
      m_nSize(nSize > 0 ? nSize : 1), m_nMaxDispLen(nMaxDispLen > 8 ? nMaxDispLen : 8) {}

void CRecentFileList::Add(const char* lpszPathName) {
    if (lpszPathName == nullptr || *lpszPathName == '\0') {
        return;
    }
    // This copy is made before the list changes, so the argument may point into one of its
    // entries.
    const CString path = NormalisedPath(lpszPathName);
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (m_files[i] == path) {
            m_files.erase(m_files.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    m_files.insert(m_files.begin(), path);
    if (static_cast<int>(m_files.size()) > m_nSize) {
        m_files.resize(static_cast<size_t>(m_nSize));
    }
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex >= 0 && nIndex < GetCount()) {
        m_files.erase(m_files.begin() + nIndex);
    }
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, const char* lpszCurDir) const {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return FALSE;
    }
    const CString& path = m_files[static_cast<size_t>(nIndex)];
    const int slash = path.ReverseFind('/');
    const CString fileName = path.Mid(slash + 1);
    if (lpszCurDir != nullptr && *lpszCurDir != '\0' && slash >= 0) {
        CString dir = NormalisedPath(lpszCurDir);
        // Normalising keeps a trailing slash, but path.Left(slash) has none, so the two would not
        // compare equal without the trim.
        dir.TrimRight('/');
        if (path.Left(slash) == dir) {
            strName = fileName;
            return TRUE;
        }
    }
    if (path.GetLength() <= m_nMaxDispLen || slash < 0) {
        strName = path;
        return TRUE;
    }
    // Keep the start of the path and the whole file name: "/home/.../name.ext".
    const int room = m_nMaxDispLen - fileName.GetLength() - 4;
    // The 4 is the length of ".../". With a limit of 20 and "/home/user/docs/report.txt", room is
    // 20 - 10 - 4 = 6 and the result is "/home/.../report.txt". A name that leaves no room is
    // shown whole, even beyond the limit.
    strName = room > 0 ? path.Left(room) + ".../" + fileName : fileName;
    return TRUE;
}

CString CRecentFileList::EntryName(int nIndex) const {
    CString name;
    name.Format(m_strEntryFormat, nIndex + 1);
    return name;
}

void CRecentFileList::ReadList() {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) {
        return;
    }
    m_files.clear();
    for (int i = 0; i < m_nSize; ++i) {
        CString path = pApp->GetProfileString(m_strSection, EntryName(i), "");
        if (!path.IsEmpty()) {
            m_files.push_back(path);
        }
    }
}

void CRecentFileList::WriteList() const {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) {
        return;
    }
    // All m_nSize slots are written, also those past the end of the list, so that entries of a
    // formerly longer list are overwritten.
    for (int i = 0; i < m_nSize; ++i) {
        pApp->WriteProfileString(m_strSection, EntryName(i),
                                 i < GetCount() ? m_files[static_cast<size_t>(i)].GetString() : "");
    }
}
