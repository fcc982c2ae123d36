/*
 * Creates documents, pairs them with frame windows, and opens, saves and closes them. The base
 * class reaches its documents through GetFirstDocPosition and GetNextDoc, so saving, closing and
 * matching do not depend on how a derived template stores them. OpenDocumentFile obtains the
 * document first, then a frame that is told the view class through a CCreateContext, and then
 * starts the document empty or reads the file. Template and document point at each other:
 * AddDocument and RemoveDocument keep both ends in step, and a dying document calls RemoveDocument
 * itself.
 */
#include "afx/ui/doc_template.h"

#include <filesystem>
#include <system_error>

#include "afx/ui/create_context.h"
#include "afx/ui/document.h"
#include "afx/ui/frame_wnd.h"
#include "afx/ui/services.h"
#include "afx/ui/view.h"
#include "afx/ui/win_app.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() = default;

// Loads the names only while none are held. Until this has run, GetDocString fails for each index
// above windowTitle.
void CDocTemplate::LoadTemplate() {
    if (m_strDocStrings.IsEmpty()) {
        m_strDocStrings.LoadString(m_nIDResource);
    }
}

// Skips index line breaks and returns the text up to the next one. With "w\nPart\n\nParts",
// docName (1) starts at 2, ends at 6 and gives "Part"; fileNewName (2) gives an empty string but
// still TRUE, which is why callers also test IsEmpty.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
    rString.Empty();
    int start = 0;
    for (int i = 0; i < static_cast<int>(index); ++i) {
        start = m_strDocStrings.Find('\n', start);
        if (start < 0) {
            return FALSE;
        }
        ++start;
    }
    // The last field has no line break after it, so a negative end means the rest of the string.
    const int end = m_strDocStrings.Find('\n', start);
    rString = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
    return TRUE;
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    pDoc->m_pDocTemplate = nullptr;
}

// Returns nullptr when the class cannot be created dynamically or makes something other than a
// CDocument; that object is deleted here. AddDocument is virtual, so a derived template records
// the new document before the caller sees it.
CDocument* CDocTemplate::CreateNewDocument() {
    if (m_pDocClass == nullptr || m_pDocClass->m_pfnCreateObject == nullptr) {
        return nullptr;
    }
    CObject* pObject = m_pDocClass->CreateObject();
    auto* pDocument = DYNAMIC_DOWNCAST(CDocument, pObject);
    if (pDocument == nullptr) {
        delete pObject;
        return nullptr;
    }
    AddDocument(pDocument);
    return pDocument;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    if (m_pFrameClass == nullptr || m_pFrameClass->m_pfnCreateObject == nullptr) {
        return nullptr;
    }
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* pObject = m_pFrameClass->CreateObject();
    auto* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, pObject);
    if (pFrame == nullptr) {
        delete pObject;
        return nullptr;
    }
    // A frame whose window could not be made deletes itself when that window goes.
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr,
                           &context)) {
        return nullptr;
    }
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

// Stops at the first document that refuses; those asked before it stay saved.
BOOL CDocTemplate::SaveAllModified() {
    for (POSITION pos = GetFirstDocPosition(); pos != nullptr;) {
        if (!GetNextDoc(pos)->SaveModified()) {
            return FALSE;
        }
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    // Starts again from the first position on each pass, because closing can delete the document.
    // The loop ends because each document leaves the template, through its destructor or through
    // RemoveDocument below.
    for (POSITION pos = GetFirstDocPosition(); pos != nullptr; pos = GetFirstDocPosition()) {
        CDocument* pDoc = GetNextDoc(pos);
        // Read beforehand, as pDoc may no longer exist after OnCloseDocument.
        const BOOL bAutoDelete = pDoc->m_bAutoDelete;
        pDoc->OnCloseDocument();
        if (!bAutoDelete) {
            RemoveDocument(pDoc);
        }
    }
}

// Compares normalized absolute paths, the form SetPathName stores: in /home/u, "./a.ptf" matches
// an open "/home/u/a.ptf". Otherwise the extension decides, ignoring case, and a file with a
// different one still gets yesAttemptForeign.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch) {
    rpDocMatch = nullptr;
    std::error_code ec;
    const std::filesystem::path full =
        std::filesystem::absolute(std::filesystem::path(lpszPathName), ec).lexically_normal();
    const CString path = ec ? CString(lpszPathName) : CString(full.string());
    for (POSITION pos = GetFirstDocPosition(); pos != nullptr;) {
        CDocument* pDoc = GetNextDoc(pos);
        if (pDoc->GetPathName() == path) {
            rpDocMatch = pDoc;
            return yesAlreadyOpen;
        }
    }
    CString ext;
    if (GetDocString(ext, filterExt) && !ext.IsEmpty() && path.GetLength() >= ext.GetLength() &&
        path.Right(ext.GetLength()).CompareNoCase(ext) == 0) {
        return yesAttemptNative;
    }
    return yesAttemptForeign;
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                       CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc != nullptr) {
        // Both links are cut before closing, so the document's destructor does not call back into
        // a template that is being destroyed.
        CDocument* pDoc = m_pOnlyDoc;
        m_pOnlyDoc = nullptr;
        CDocTemplate::RemoveDocument(pDoc);
        pDoc->OnCloseDocument();
    }
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const {
    // The position is a mere marker for the single document, not an address; it must not be
    // dereferenced.
    return m_pOnlyDoc == nullptr ? nullptr : reinterpret_cast<POSITION>(1);
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
    CDocument* pDoc = rPos == reinterpret_cast<POSITION>(1) ? m_pOnlyDoc : nullptr;
    rPos = nullptr;
    return pDoc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc) {
        m_pOnlyDoc = nullptr;
    }
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty()) {
        name = "Untitled";
    }
    pDocument->SetTitle(name);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
    CDocument* pDocument = m_pOnlyDoc;
    CFrameWnd* pFrame = nullptr;
    BOOL bCreated = FALSE;
    if (pDocument != nullptr) {
        if (!pDocument->SaveModified()) {
            return nullptr;
        }
        // The frame is found through the first view; a document without views gets a new frame
        // below.
        POSITION pos = pDocument->GetFirstViewPosition();
        if (pos != nullptr) {
            pFrame = pDocument->GetNextView(pos)->GetParentFrame();
        }
    } else {
        pDocument = CreateNewDocument();
        if (pDocument == nullptr) {
            AfxMessageBox("Failed to create an empty document.", MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        bCreated = TRUE;
    }
    BOOL bFrameCreated = FALSE;
    if (pFrame == nullptr) {
        // Nothing may delete the document while its first frame is being made.
        const BOOL bAutoDelete = pDocument->m_bAutoDelete;
        // If frame creation fails and takes the only view with it, OnChangedViewList would
        // otherwise close and delete the document, which is still needed here.
        pDocument->m_bAutoDelete = FALSE;
        pFrame = CreateNewFrame(pDocument, nullptr);
        pDocument->m_bAutoDelete = bAutoDelete;
        if (pFrame == nullptr) {
            // Only a document made by this call is deleted; a reused one stays with the template.
            if (bCreated) {
                delete pDocument;
            }
            AfxMessageBox("Failed to create the window.", MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        bFrameCreated = TRUE;
    }

    if (lpszPathName == nullptr) {
        SetDefaultTitle(pDocument);
        if (!pDocument->OnNewDocument()) {
            if (bFrameCreated) {
                pFrame->DestroyWindow();
            }
            return nullptr;
        }
    } else {
        pDocument->BeginWaitCursor();
        const BOOL bWasModified = pDocument->IsModified();
        pDocument->SetModifiedFlag(FALSE);
        // OnOpenDocument can fail before or after emptying the document, and its result does not
        // tell which. The count does: unchanged means the old contents are intact and get their
        // modified flag back.
        const unsigned deletesBefore = pDocument->GetDeleteContentsCount();
        const BOOL bOpened = pDocument->OnOpenDocument(lpszPathName);
        pDocument->EndWaitCursor();
        if (!bOpened) {
            if (bFrameCreated) {
                pFrame->DestroyWindow();
            } else if (pDocument->GetDeleteContentsCount() == deletesBefore) {
                pDocument->SetModifiedFlag(bWasModified);
            } else {
                // The failed open has emptied the document: it must not go on under the old
                // file's name, where a save would overwrite that file with nothing.
                SetDefaultTitle(pDocument);
                if (pDocument->OnNewDocument()) {
                    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
                }
            }
            return nullptr;
        }
        // The name changes only after a successful read, so a failed open does not enter the
        // recent-file list here.
        pDocument->SetPathName(lpszPathName);
    }

    CWinApp* pApp = AfxGetApp();
    if (bFrameCreated && pApp != nullptr && pApp->m_pMainWnd == nullptr) {
        pApp->m_pMainWnd = pFrame;
    }
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}
