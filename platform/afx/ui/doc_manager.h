#pragma once

#include <memory>
#include <vector>

#include "afx/ui/recent_file_list.h"
#include "afx/ui/win_app.h"

class QMenu;

// Titles of the file dialogs.
inline constexpr UINT AFX_IDS_OPENFILE = 0xF000;
inline constexpr UINT AFX_IDS_SAVEFILE = 0xF001;
inline constexpr UINT AFX_IDS_SAVEFILECOPY = 0xF002;

// Number of recent files the File menu can show at most.
inline constexpr UINT AFX_MAX_MRU = 16;

// The application's document templates and file commands: New, Open with its file dialog,
// the recent-file list kept in the registry and shown in the File menu.
class CStdDocManager : public CDocManager {
public:
    CStdDocManager();
    ~CStdDocManager() override;

    void AddDocTemplate(CDocTemplate* pTemplate) override;
    POSITION GetFirstDocTemplatePosition() const override;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const override;
    void OnFileNew() override;
    void OnFileOpen() override;
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;
    BOOL SaveAllModified() override;
    void CloseAllDocuments(BOOL bEndSession) override;
    int GetOpenDocumentCount() override;
    // The filter lists every template's files, then all files.
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                          CDocTemplate* pTemplate) override;
    void AddToRecentFileList(LPCTSTR lpszPathName) override;
    BOOL OnOpenRecentFile(UINT nID) override;
    void LoadStdProfileSettings(UINT nMaxMRU) override;
    void SaveStdProfileSettings() override;

    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    // Replaces the recent-file entries of a menu that holds the ID_FILE_MRU_FILE1 item.
    void UpdateRecentFileMenu(QMenu* pMenu) const;
    // "Part Tables (*.ptf);;All Files (*)" for the file dialog.
    CString BuildFilter(CDocTemplate* pTemplate) const;

private:
    std::vector<CDocTemplate*> m_templates;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    // The folder of the file chosen last in a file dialog, where a bare name is proposed.
    CString m_strLastFolder;
};

// The application's document manager when it is ours, else nullptr.
CStdDocManager* AfxGetStdDocManager();
