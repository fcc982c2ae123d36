#include "vok/model/vok_doc.h"

#include <cstring>
#include <fstream>
#include <strings.h>
#include <vector>

#include "afx/ui/services.h"
#include "afx/ui/win_app.h"
#include "services/back_end.h"
#include "vok/file/document_name.h"
#include "vok/file/file_output.h"
#include "vok/file/line_map.h"
#include "vok/file/parser.h"
#include "vok/file/safe_save.h"
#include "vok/model/doc_services.h"
#include "vok/model/hint_object.h"
#include "vok/model/model_delete.h"
#include "vok/model/property_obj.h"

IMPLEMENT_DYNCREATE(CVokDoc, CDocument)

BEGIN_MESSAGE_MAP(CVokDoc, CDocument)
END_MESSAGE_MAP()

namespace {

// The window the document is shown in, when the application's main window is one.
CVokDocWindow* docWindow() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pMainWnd == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CVokDocWindow*>(app->m_pMainWnd);
}

void showInTree(CVokDoc& doc, const char* status) {
    if (CVokDocWindow* window = docWindow()) {
        window->ShowDocumentFile(doc.GetFileName(), status);
    }
}

bool theTablesLeftAtExit = false;

} // namespace

void VokLeaveTablesAtExit() {
    theTablesLeftAtExit = true;
}

BOOL VokIsEditorHost() {
    const char* name = AfxGetAppName();
    return name != nullptr && ::strcasecmp(name, "vok") == 0;
}

CString VokSaveFailureMessage(const CFileException& error, const CString& path) {
    const CString name = error.m_strFileName.IsEmpty() ? path : error.m_strFileName;
    CString text = "Failed to open file " + name + " for writing.\n";
    const CString cause = error.GetErrorMessage();
    if (!cause.IsEmpty()) {
        text += cause;
        if (cause.Right(1) != ".") {
            text += ".";
        }
    }
    return text;
}

CVokDoc::CVokDoc() {
    m_history.SetKeptQuery([this](const void* obj) { return m_unlinkedSet.count(obj) != 0; });
    m_history.SetChangeListener(
        [this] { SetModifiedFlag(m_history.IsAtSavedPoint() ? FALSE : TRUE); });
    m_history.SetFreeListener([](const std::vector<const void*>& objects) {
        // The line map and the hint may point at what goes now.
        theLineMap.RemoveAll();
        for (const void* obj : objects) {
            if (obj == static_cast<const CObject*>(theHintObject.GetRowObj()) ||
                obj == theHintObject.GetHeaderObj()) {
                theHintObject.SetRowObj(nullptr);
                theHintObject.SetHeaderObj(nullptr);
            }
        }
    });
    m_history.SetPlaceCapture([](CVokUndoPlace& place) {
        if (CVokDocWindow* window = docWindow()) {
            window->CaptureUndoPlace(place);
        }
    });
    MakeUndoRecorder();
}

CVokDoc::~CVokDoc() {
    FreeParts();
    // A project the host gave and no run consumed.
    delete m_pProject;
}

void CVokDoc::Serialize(CArchive&) {}

void CVokDoc::SetTitle(LPCTSTR) {
    ChangeTitle();
}

void CVokDoc::ChangeTitle() {
    if (CVokDocWindow* window = docWindow()) {
        window->ChangeTitle();
    }
}

const CString& CVokDoc::GetFileName() {
    m_strFileName = VokDocumentFileName(GetPathName());
    return m_strFileName;
}

void CVokDoc::Keep(CObject* obj) {
    if (obj != nullptr && m_unlinkedSet.insert(obj).second) {
        m_unlinked.push_back(obj);
    }
}

void CVokDoc::KeepUnlinkedPart(CVokDocPartObj* part) {
    Keep(static_cast<CVokNamedObj*>(part));
}

void CVokDoc::KeepUnlinkedRow(CVokDocRowObj* row) {
    Keep(static_cast<CVokNamedObj*>(row));
}

void CVokDoc::KeepUnlinkedProperty(CVokPropertyObj* property) {
    Keep(property);
}

void CVokDoc::KeepUnlinkedHeader(CVokDocHeaderObj* header) {
    if (header != nullptr && m_unlinkedSet.insert(header).second) {
        m_unlinkedHeaders.push_back(header);
    }
}

void CVokDoc::ForgetTable() {
    // The line map, the hint and the results dialogs point into the table that goes now.
    theLineMap.RemoveAll();
    VokDocCheck().ForgetObjects();
    theHintObject.SetRowObj(nullptr);
    theHintObject.SetHeaderObj(nullptr);
}

void CVokDoc::FreeParts() {
    ForgetTable();
#if !defined(__SANITIZE_ADDRESS__)
    // Freeing millions of objects one by one would only delay the end of the process.
    if (theTablesLeftAtExit) {
        return;
    }
#endif
    // The table, what the commands unlinked and what the history holds, each object once.
    m_history.FreeAll(m_partList, m_unlinked, m_unlinkedHeaders);
    m_unlinked.clear();
    m_unlinkedHeaders.clear();
    m_unlinkedSet.clear();
}

void CVokDoc::DeleteContents() {
    FreeParts();
    m_partList.InitIteration(0);
    CDocument::DeleteContents();
}

BOOL CVokDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) {
        return FALSE;
    }
    MakeUndoRecorder();
    ChangeTitle();
    return TRUE;
}

BOOL CVokDoc::OnOpenDocument(LPCTSTR lpszPathName) {
    const BOOL editorHost = VokIsEditorHost();
    if (editorHost && !CDocument::OnOpenDocument(lpszPathName)) {
        return FALSE;
    }
    CWaitCursor wait;
    // A table opened on top of another (outside the editor host) starts a history of its own.
    m_history.Clear(m_partList, m_unlinked, m_unlinkedHeaders);
    MakeUndoRecorder();
    // The editor finds lines through the written text (theLineMap), not through the loaded file.
    m_partList.SetKeepSourceLines(false);
    const int loaded = VokDocCheck().Open(m_partList, lpszPathName);
    // The model holds copies of everything; the reader's table would only double the memory.
    m_partList.GetParser().Close();
    if (loaded != 1) {
        return FALSE;
    }
    if (editorHost) {
        showInTree(*this, "Ready");
        ChangeTitle();
    }
    return TRUE;
}

BOOL CVokDoc::OnSaveDocument(LPCTSTR lpszPathName) {
    // What is saved must be the end of a step, so that undoing to here finds this text.
    m_history.CommitOpenStep();
    // The file gets the very bytes that the check read back and found the same as the table.
    std::string text;
    const bool checked = RunCheck(&text);
    if (m_checkStatus == 0) {
        return FALSE;
    }
    if (!checked) {
        // No place for a scratch file: the save goes by the earlier check, as it always has.
        CVokStringOutput out(text);
        m_partList.Write(out);
    }
    const CVokSaveResult saved = VokSaveFile(lpszPathName, text);
    if (!saved.Succeeded()) {
        AfxMessageBox(VokSaveFailureText(saved, lpszPathName), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    if (VokIsEditorHost()) {
        showInTree(*this, "File saved");
    }
    m_history.MarkSaved();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CVokDoc::OnCloseDocument() {
    CDocument::OnCloseDocument();
}

BOOL CVokDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace) {
    const CString previous = GetPathName();
    // The file dialog of a new table proposes its first part's name, else "Untitled"; the title
    // the framework would take is never set, as the window shows the file name instead.
    const CString title = m_strTitle;
    if ((lpszPathName == nullptr || *lpszPathName == '\0') && previous.IsEmpty()) {
        m_strTitle = "Untitled";
        if (CVokDocPartObj* first = VokAsPart(m_partList.GetObjAt(0, 0));
            first != nullptr && !first->GetName().IsEmpty()) {
            m_strTitle = first->GetName();
            m_strTitle.MakeLower();
        }
        m_strTitle += ".vok";
    }
    const BOOL result = CDocument::DoSave(lpszPathName, bReplace);
    m_strTitle = title;
    if (m_checkStatus == 0 && !previous.IsEmpty()) {
        SetPathName(previous, VokIsEditorHost());
    }
    return result;
}

BOOL CVokDoc::doSaveAs(CString path, CFileException* pError) {
    CFileException error;
    const BOOL ok = VokWriteFileAtomically(
        path, [this](std::ostream& out) { m_partList.Write(out); }, &error);
    if (!ok && pError != nullptr) {
        *pError = error;
    }
    return ok;
}

BOOL CVokDoc::writeErrorLog(CString path, CFileException* pError) {
    CFileException error;
    const BOOL ok = VokWriteFileAtomically(
        path,
        [](std::ostream& out) {
            for (POSITION pos = theParseErrorList.GetHeadPosition(); pos != nullptr;) {
                const CString& text = theParseErrorList.GetNext(pos);
                out.write(text.GetString(), text.GetLength());
                out.put('\n');
            }
        },
        &error);
    if (!ok && pError != nullptr) {
        *pError = error;
    }
    return ok;
}

void CVokDoc::CheckDocument() {
    RunCheck(nullptr);
}

bool CVokDoc::RunCheck(std::string* text) {
    if (CVokDocWindow* window = docWindow()) {
        window->EndOpenCellEdit();
    }
    return VokDocCheck().Check(m_partList, GetPathName(), GetFileName(), text, m_checkStatus);
}
