#include "vok/model/vok_doc.h"

#include <cstring>
#include <fstream>
#include <strings.h>
#include <vector>

#include "services/back_end.h"
#include "vok/check/check_dlg.h"
#include "vok/check/check_error.h"
#include "vok/check/check_run.h"
#include "vok/file/file_output.h"
#include "vok/file/line_map.h"
#include "vok/file/parser.h"
#include "vok/model/hint_object.h"
#include "vok/model/model_delete.h"
#include "vok/model/property_obj.h"
#include "vok/views/afx_views.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"

IMPLEMENT_DYNCREATE(CVokDoc, CDocument)

BEGIN_MESSAGE_MAP(CVokDoc, CDocument)
END_MESSAGE_MAP()

namespace {

CVokMainFrame* mainFrame() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pMainWnd == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CVokMainFrame*>(app->m_pMainWnd);
}

void showInTree(CVokDoc& doc, const char* status) {
    CVokMainFrame* frame = mainFrame();
    if (frame == nullptr) {
        return;
    }
    if (auto* tree = dynamic_cast<CVokTreeView*>(frame->GetTreeView())) {
        CTreeCtrl& ctrl = tree->GetTreeCtrl();
        if (HTREEITEM root = ctrl.GetRootItem()) {
            ctrl.SetItemText(root, doc.GetFileName());
        }
    }
    if (CStatusBar* bar = frame->GetStatusBar(); bar != nullptr && bar->GetSafeHwnd() != nullptr) {
        bar->SetPaneText(0, status);
    }
}

} // namespace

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

CVokDoc::CVokDoc() = default;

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
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd != nullptr) {
        if (auto* frame = dynamic_cast<CVokMainFrame*>(app->m_pMainWnd)) {
            frame->ChangeTitle();
        }
    }
}

const CString& CVokDoc::GetFileName() {
    m_strFileName = VokDocumentFileName(GetPathName());
    return m_strFileName;
}

void CVokDoc::KeepUnlinkedPart(CVokDocPartObj* part) {
    if (part != nullptr) {
        m_unlinkedParts.push_back(part);
    }
}

void CVokDoc::KeepUnlinkedRow(CVokDocRowObj* row) {
    if (row != nullptr) {
        m_unlinkedRows.push_back(row);
    }
}

void CVokDoc::KeepUnlinkedProperty(CVokPropertyObj* property) {
    if (property != nullptr) {
        m_unlinkedProperties.push_back(property);
    }
}

void CVokDoc::KeepUnlinkedHeader(CVokDocHeaderObj* header) {
    if (header != nullptr) {
        m_unlinkedHeaders.push_back(header);
    }
}

void CVokDoc::FreeParts() {
    // The line map, the hint and the results dialogs point into the table that goes now.
    theLineMap.RemoveAll();
    CVokCheckDlg::ForgetObjects();
    theHintObject.SetRowObj(nullptr);
    theHintObject.SetHeaderObj(nullptr);
    VokDeleteAllParts(m_partList);
    for (CVokDocPartObj* part : m_unlinkedParts) {
        VokDeletePart(part);
    }
    m_unlinkedParts.clear();
    for (CVokDocRowObj* row : m_unlinkedRows) {
        VokDeleteRow(row);
    }
    m_unlinkedRows.clear();
    for (CVokPropertyObj* property : m_unlinkedProperties) {
        delete property;
    }
    m_unlinkedProperties.clear();
    for (CVokDocHeaderObj* header : m_unlinkedHeaders) {
        VokDeleteHeader(header);
    }
    m_unlinkedHeaders.clear();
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
    ChangeTitle();
    return TRUE;
}

BOOL CVokDoc::OnOpenDocument(LPCTSTR lpszPathName) {
    const BOOL editorHost = VokIsEditorHost();
    if (editorHost && !CDocument::OnOpenDocument(lpszPathName)) {
        return FALSE;
    }
    theParseErrorList.RemoveAll();
    CWaitCursor wait;
    std::vector<CVokCheckProblem> problems;
    const int loaded = VokLoadFileWithProblems(m_partList, lpszPathName, problems);
    // The model holds copies of everything; the reader's table would only double the memory.
    m_partList.GetParser().Close();
    if (loaded == 1) {
        if (editorHost) {
            showInTree(*this, "Ready");
            ChangeTitle();
        }
        return TRUE;
    }
    auto* dlg = new CVokCheckDlg;
    if (!dlg->Create(IDD_VOK_CHECK)) {
        delete dlg;
        return FALSE;
    }
    dlg->ShowWindow(SW_SHOW);
    // The reader's words as sentences, each at the line of the file it names; the summary last.
    for (const CVokCheckProblem& problem : problems) {
        CString text = VokReaderSentence(problem.text).Trim();
        CVokCheckDlg::Target target;
        if (problem.line) {
            text.Format("Line %d: %s", *problem.line, CString(text).GetString());
            target.fileLine = *problem.line;
        }
        dlg->AddLine(text, target);
    }
    if (static_cast<size_t>(theParseErrorList.GetCount()) > problems.size()) {
        dlg->AddLine(CString(theParseErrorList.GetTail()).Trim());
    }
    dlg->AddLine("");
    dlg->AddLine(CString("Errors found. File '") + lpszPathName + "' not loaded.");
    dlg->SetRefusedFile(lpszPathName);
    return FALSE;
}

BOOL CVokDoc::OnSaveDocument(LPCTSTR lpszPathName) {
    CheckDocument();
    if (m_checkStatus == 0) {
        return FALSE;
    }
    CFileException error;
    if (!doSaveAs(lpszPathName, &error)) {
        AfxMessageBox(VokSaveFailureMessage(error, lpszPathName), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    if (VokIsEditorHost()) {
        showInTree(*this, "File saved");
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CVokDoc::OnCloseDocument() {
    CDocument::OnCloseDocument();
}

BOOL CVokDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace) {
    const CString previous = GetPathName();
    const BOOL result = CDocument::DoSave(lpszPathName, bReplace);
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
    CWaitCursor wait;
    // Constructing the dialog resets the error counter before the run numbers the errors.
    auto* dlg = new CVokCheckDlg;
    CVokCheckResult result = VokRunCheck(m_partList, GetPathName());
    if (result.outcome == CVokCheckResult::notPerformed) {
        delete dlg;
        AfxMessageBox(result.message, MB_OK);
        return;
    }
    if (dlg->Create(IDD_VOK_CHECK)) {
        dlg->ShowWindow(SW_SHOW);
        dlg->SetWindowText("Error checks on " + GetFileName());
        // The lines from "Error (#n):" up to the next one belong to problem n; the empty line
        // after the last one ends them, so that the count line names nothing.
        int problem = -1;
        bool inProblem = false;
        for (const CString& line : result.lines) {
            if (line.Find("Error (#") == 0) {
                ++problem;
                inProblem = true;
            } else if (line.IsEmpty()) {
                inProblem = false;
            }
            CVokCheckDlg::Target target;
            if (inProblem && static_cast<size_t>(problem) < result.problems.size()) {
                target.kind = result.problems[static_cast<size_t>(problem)].kind;
                target.object = result.problems[static_cast<size_t>(problem)].object;
            }
            dlg->AddLine(line, target);
        }
    } else {
        delete dlg;
    }
    SetCheckStatus(result.status);
}
