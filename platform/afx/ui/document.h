#pragma once

#include <vector>

#include "afx/core/afx.h"
#include "afx/ui/cmd_target.h"

class CDocTemplate;
class CFrameWnd;
class CView;

// A document: the data behind one or more views, its file, title and modified flag. The base
// class owns no data; it runs the framework's side of new, open, save and close.
class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Stores the absolute path, titles the document after the file name and, with bAddToMRU,
    // puts the path at the top of the application's recent-file list.
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    void ClearPathName() { m_strPathName.Empty(); }

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    // The one place the modified state changes: the frames of the document's views hear of
    // every change (their titles show it).
    virtual void SetModifiedFlag(BOOL bModified = TRUE);

    // Views in the order they were added.
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    virtual POSITION GetFirstViewPosition() const;
    virtual CView* GetNextView(POSITION& rPosition) const;
    // Calls OnUpdate of every view except pSender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0L, CObject* pHint = nullptr);

    virtual void DeleteContents();
    virtual BOOL OnNewDocument();
    // Opens the file for reading, empties the document, clears the modified flag and reads the
    // file through Serialize.
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    // Writes the file through Serialize and clears the modified flag.
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    // Closes the document's frames, empties the document and deletes it when it deletes itself.
    virtual void OnCloseDocument();
    // Asks whether to save a modified document: FALSE when the user cancels or the save fails.
    virtual BOOL SaveModified();
    // Saves under lpszPathName; with none, asks for a name first (Save As). bReplace makes the
    // new name the document's name.
    virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
    virtual BOOL DoFileSave();
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    virtual void OnChangedViewList();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // How many times DeleteContents of this class ran; the template uses it to see whether a
    // failed open has already emptied the document.
    unsigned GetDeleteContentsCount() const { return m_nDeleteContents; }

    BOOL m_bAutoDelete = TRUE;

protected:
    void OnFileSave();
    void OnFileSaveAs();

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    CPtrList m_viewList;
    BOOL m_bModified = FALSE;

private:
    friend class CDocTemplate;
    // The frames of the views, each once.
    std::vector<CFrameWnd*> Frames() const;
    unsigned m_nDeleteContents = 0;

    DECLARE_MESSAGE_MAP()
};
