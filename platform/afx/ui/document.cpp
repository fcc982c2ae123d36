/*
 * Runs a document's life for its views and frames: new, open, save and close, with title, path and
 * modified flag kept along the way. Adding or removing a view updates both ends of the link, the
 * list here and the pointer in the view, then calls OnChangedViewList, which closes a
 * self-deleting document once its last view is gone. Saving goes through DoSave to OnSaveDocument,
 * which hands the open file to Serialize. The frames to notify are worked out from the views on
 * each call, so no frame list can go stale.
 */
#include "afx/ui/document.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "afx/ui/doc_template.h"
#include "afx/ui/frame_wnd.h"
#include "afx/ui/services.h"
#include "afx/ui/view.h"
#include "afx/ui/win_app.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

namespace {

// Resolves against the current directory and folds dot segments by text alone, without following
// symbolic links: in /home/a, ../b/x.ptf becomes /home/b/x.ptf. On an error the path comes back as
// given.
CString AbsolutePath(LPCTSTR lpszPath) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(lpszPath), ec);
    return ec ? CString(lpszPath) : CString(p.lexically_normal().string());
}

CString FileNameOf(const CString& path) {
    return path.Mid(path.ReverseFind('/') + 1);
}

} // namespace

CDocument::CDocument() = default;

CDocument::~CDocument() {
    // Views outliving their document must not reach it any more.
    for (POSITION pos = m_viewList.GetHeadPosition(); pos != nullptr;) {
        static_cast<CView*>(m_viewList.GetNext(pos))->m_pDocument = nullptr;
    }
    m_viewList.RemoveAll();
    if (m_pDocTemplate != nullptr) {
        m_pDocTemplate->RemoveDocument(this);
    }
}

std::vector<CFrameWnd*> CDocument::Frames() const {
    std::vector<CFrameWnd*> frames;
    for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) {
        CFrameWnd* pFrame = GetNextView(pos)->GetParentFrame();
        // Several views may share one frame, as in a splitter, and a view may have no frame at
        // all.
        if (pFrame != nullptr && std::find(frames.begin(), frames.end(), pFrame) == frames.end()) {
            frames.push_back(pFrame);
        }
    }
    return frames;
}

void CDocument::SetTitle(LPCTSTR lpszTitle) {
    m_strTitle = lpszTitle;
    for (CFrameWnd* pFrame : Frames()) {
        pFrame->OnUpdateFrameTitle(TRUE);
    }
}

void CDocument::SetModifiedFlag(BOOL bModified) {
    // Truth values are compared, not raw BOOLs, so a change from 1 to 2 notifies nobody. The flag
    // is stored before the frames are called because they read it back through IsModified.
    const bool changed = (m_bModified != FALSE) != (bModified != FALSE);
    m_bModified = bModified;
    if (changed) {
        for (CFrameWnd* pFrame : Frames()) {
            pFrame->OnDocumentModified(this);
        }
    }
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
    // Made absolute so that a later change of the current directory does not change which file a
    // plain Save writes.
    m_strPathName = AbsolutePath(lpszPathName);
    SetTitle(FileNameOf(m_strPathName));
    if (bAddToMRU && AfxGetApp() != nullptr) {
        AfxGetApp()->AddToRecentFileList(m_strPathName);
    }
}

void CDocument::AddView(CView* pView) {
    if (pView == nullptr || m_viewList.Find(pView) != nullptr) {
        return;
    }
    // A view has one document at a time. If this was the last view of the old document and that
    // one deletes itself, it is gone after this call.
    if (pView->m_pDocument != nullptr && pView->m_pDocument != this) {
        pView->m_pDocument->RemoveView(pView);
    }
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
    POSITION pos = m_viewList.Find(pView);
    if (pos == nullptr) {
        return;
    }
    m_viewList.RemoveAt(pos);
    pView->m_pDocument = nullptr;
    // This may delete the document, so no member may be touched after it.
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const {
    return m_viewList.GetHeadPosition();
}

CView* CDocument::GetNextView(POSITION& rPosition) const {
    return static_cast<CView*>(m_viewList.GetNext(rPosition));
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    // A view may go away while another one updates; only views still in the list are called.
    std::vector<void*> views;
    for (POSITION pos = m_viewList.GetHeadPosition(); pos != nullptr;) {
        views.push_back(m_viewList.GetNext(pos));
    }
    for (void* p : views) {
        if (p != pSender && m_viewList.Find(p) != nullptr) {
            static_cast<CView*>(p)->OnUpdate(pSender, lHint, pHint);
        }
    }
}

void CDocument::OnChangedViewList() {
    // OnCloseDocument clears m_bAutoDelete while it removes the views, which keeps this branch
    // from starting a second close inside the first.
    if (m_viewList.IsEmpty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    for (CFrameWnd* pFrame : Frames()) {
        pFrame->OnUpdateFrameTitle(TRUE);
        pFrame->OnDocumentModified(this);
    }
}

void CDocument::DeleteContents() {
    // An override has to call this version, or the count stands still and a comparison before and
    // after an open sees no emptying.
    ++m_nDeleteContents;
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    // Without a path the next DoFileSave asks for a name instead of writing over the file used
    // before.
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
    CFile file;
    CFileException error;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        AfxMessageBox(CString("Cannot open the file ") + lpszPathName + ".\n" +
                          error.GetErrorMessage(),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The old contents go only once the file is open, so a file that cannot be opened leaves the
    // document as it was.
    DeleteContents();
    SetModifiedFlag(TRUE); // dirty while reading
    CArchive ar(&file, CArchive::load);
    Serialize(ar);
    file.Close();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName) {
    CFile file;
    CFileException error;
    if (!file.Open(lpszPathName, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive,
                   &error)) {
        AfxMessageBox(CString("Cannot save the file ") + lpszPathName + ".\n" +
                          error.GetErrorMessage(),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CArchive ar(&file, CArchive::store);
    Serialize(ar);
    // Write errors such as a full disk may show up only on closing, so the modified flag is
    // cleared after this has succeeded.
    if (!file.Close()) {
        AfxMessageBox(CString("Cannot save the file ") + lpszPathName + ".\n" +
                          file.GetLastError().GetErrorMessage(),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Destroying the frames removes the views; the document must survive that to the end.
    const BOOL bAutoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    // The head is fetched afresh in each round, since destroying one frame can remove several
    // views.
    while (!m_viewList.IsEmpty()) {
        auto* pView = static_cast<CView*>(m_viewList.GetHead());
        CFrameWnd* pFrame = pView->GetParentFrame();
        if (pFrame == nullptr) {
            RemoveView(pView);
            continue;
        }
        PreCloseFrame(pFrame);
        pFrame->DestroyWindow();
        // A view that is still listed after its frame went is unlinked here; otherwise the loop
        // would meet the same head again.
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView) {
            RemoveView(pView);
        }
    }
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    if (m_bAutoDelete) {
        delete this;
    }
}

BOOL CDocument::SaveModified() {
    if (!IsModified()) {
        return TRUE;
    }
    CString name = m_strPathName.IsEmpty() ? m_strTitle : FileNameOf(m_strPathName);
    if (name.IsEmpty()) {
        name = "Untitled";
    }
    switch (AfxMessageBox(CString("Save changes to ") + name + "?",
                          MB_SAVEDISCARDCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // The save's own result is passed on, so cancelling the name prompt also stops the close.
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::DoFileSave() {
    // An existing file without write permission is treated like a missing name and leads to the
    // prompt; a path whose file does not exist yet is saved to directly.
    const bool readOnly = !m_strPathName.IsEmpty() && CFile::Exists(m_strPathName) &&
                          access(m_strPathName, W_OK) != 0;
    if (m_strPathName.IsEmpty() || readOnly) {
        return DoSave(nullptr);
    }
    return DoSave(m_strPathName);
}

// With bReplace FALSE the path, title and recent-file list stay as they are, and the title is not
// proposed as a name when there is no path.
BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace) {
    CString newName = lpszPathName != nullptr ? lpszPathName : "";
    if (newName.IsEmpty()) {
        newName = m_strPathName;
        if (bReplace && newName.IsEmpty()) {
            newName = m_strTitle;
            // A title may hold characters that no file name should.
            newName.Remove('/');
            CString ext;
            // The extension is added only to a title without a dot: with .ptf, Parts becomes
            // Parts.ptf, while Parts.v2 stays.
            if (m_pDocTemplate != nullptr &&
                m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty() &&
                newName.Find('.') < 0) {
                newName += ext;
            }
        }
        // newName goes in as the proposal and comes back as the user's choice.
        if (AfxGetApp() == nullptr ||
            !AfxGetApp()->DoPromptFileName(newName, 0, 0, FALSE, m_pDocTemplate)) {
            return FALSE;
        }
    }
    // A failed save leaves whatever file was there alone; it is never removed here.
    if (!OnSaveDocument(newName)) {
        return FALSE;
    }
    if (bReplace) {
        SetPathName(newName);
    }
    return TRUE;
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) {
    return SaveModified();
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    // The template gets a command only when no handler of the document took it.
    return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileSave() {
    DoFileSave();
}

void CDocument::OnFileSaveAs() {
    DoSave(nullptr);
}
