#include "vok/model/vok_doc.h"

#include <QTemporaryFile>
#include <cstring>
#include <fstream>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "grid/grid_wnd.h"
#include "kpl/kpl.h"
#include "services/back_end.h"
#include "vok/check/check_dlg.h"
#include "vok/check/check_error.h"
#include "vok/check/check_run.h"
#include "vok/file/file_output.h"
#include "vok/file/line_map.h"
#include "vok/file/parser.h"
#include "vok/file/safe_save.h"
#include "vok/model/hint_object.h"
#include "vok/model/model_delete.h"
#include "vok/model/property_obj.h"
#include "vok/model/undo_hooks.h"
#include "vok/views/afx_views.h"
#include "vok/views/file_guard.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"

IMPLEMENT_DYNCREATE(CVokDoc, CDocument)

BEGIN_MESSAGE_MAP(CVokDoc, CDocument)
END_MESSAGE_MAP()

namespace {

// Text still being typed into a cell belongs to the table that is checked or saved: a key such as
// Ctrl+S reaches its command while the cell editor is open.
void endOpenCellEdit() {
    if (auto* grid = dynamic_cast<CGXGridWnd*>(CWnd::GetFocus())) {
        if (grid->IsEditing()) {
            grid->EndEditing();
        }
    }
}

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

CVokDoc::CVokDoc() : m_pGuard(std::make_unique<CVokFileGuard>(*this)) {
    m_history.SetKeptQuery([this](const void* obj) { return m_unlinkedSet.count(obj) != 0; });
    // The one place the modified state is published: the table differs from its saved
    // point, or it is a new table that was never saved and has something in it.
    m_history.SetChangeListener([this] {
        const bool unsavedNew = GetPathName().IsEmpty() && !m_partList.GetList(0)->IsEmpty();
        SetModifiedFlag(m_history.DiffersFromSavedPoint() || unsavedNew ? TRUE : FALSE);
    });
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
        if (CVokMainFrame* frame = mainFrame()) {
            frame->CaptureUndoPlace(place);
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
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd != nullptr) {
        if (auto* frame = dynamic_cast<CVokMainFrame*>(app->m_pMainWnd)) {
            frame->ChangeTitle();
        }
    }
}

const CString& CVokDoc::GetFileName() {
    // During a save under another name, the name the table is being saved as.
    m_strFileName =
        VokDocumentFileName(m_strSavingPath.IsEmpty() ? GetPathName() : m_strSavingPath);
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
    CVokCheckDlg::ForgetObjects();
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
    m_pGuard->TableDropped();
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

BOOL CVokDoc::ReadTableText(const std::string& text, CVokPartList& list,
                            std::vector<CVokCheckProblem>& problems) {
    // The reader reads files: the text goes through a private one that is removed after.
    QTemporaryFile file;
    if (!file.open() ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.flush()) {
        return FALSE;
    }
    return ReadTable(file.fileName().toLocal8Bit().constData(), list, problems);
}

BOOL CVokDoc::ReadTable(const char* path, CVokPartList& list,
                        std::vector<CVokCheckProblem>& problems) {
    // The document's parser is made once, so it does not install the loader's handler again.
    kplErrorSetHandler(OnParseError);
    theParseErrorList.RemoveAll();
    // The editor finds lines through the written text (theLineMap), not through the loaded file.
    list.SetKeepSourceLines(false);
    const int loaded = VokLoadFileWithProblems(list, path, problems);
    // The model holds copies of everything; the reader's table would only double the memory.
    list.GetParser().Close();
    if (loaded == 1) {
        return TRUE;
    }
    CVokUndoHistory().FreeAll(list, {});
    return FALSE;
}

void CVokDoc::TakeParts(CVokPartList& list) {
    // A table opened on top of another (outside the editor host) starts a history of its own.
    m_history.Clear(m_partList, m_unlinked, m_unlinkedHeaders);
    MakeUndoRecorder();
    const CVokUndoSuspend taking;
    CObList& parts = *list.GetList(0);
    for (POSITION pos = parts.GetHeadPosition(); pos != nullptr;) {
        m_partList.AddObj(parts.GetNext(pos), 0);
    }
    parts.RemoveAll();
}

void CVokDoc::ShowRefusedFile(const char* path, const std::vector<CVokCheckProblem>& problems) {
    auto* dlg = new CVokCheckDlg;
    if (!dlg->Create(IDD_VOK_CHECK)) {
        delete dlg;
        return;
    }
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
    dlg->AddLine(CString("Errors found. File '") + path + "' not loaded.");
    dlg->SetRefusedFile(path);
    dlg->ShowInFront();
}

BOOL CVokDoc::OnOpenDocument(LPCTSTR lpszPathName) {
    // A rewrite in place that a stopped process left half done is finished before the file is
    // read: the new text it recorded beside the file is complete.
    int rewriteError = 0;
    switch (VokCompleteInterruptedRewrite(lpszPathName, &rewriteError)) {
    case CVokRewriteCompletion::completed:
        AfxMessageBox(CString("File ") + lpszPathName +
                          " had been left half rewritten by a Vok process that was stopped.\n"
                          "The rewrite has been completed.",
                      MB_OK | MB_ICONINFORMATION);
        break;
    case CVokRewriteCompletion::failed:
        AfxMessageBox(CString("File ") + lpszPathName +
                          " has been left half rewritten by a Vok process that was stopped, and "
                          "completing the rewrite failed: " +
                          std::strerror(rewriteError) +
                          ".\nThe new text is kept beside the file. File not loaded.",
                      MB_OK | MB_ICONERROR);
        return FALSE;
    case CVokRewriteCompletion::none:
    case CVokRewriteCompletion::discarded:
        break;
    }
    // A FIFO or a device would block the read (or never end): only files are tables.
    struct stat st {};
    if (::stat(lpszPathName, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        AfxMessageBox(CString("Cannot open the file ") + lpszPathName +
                          ".\nIt is not a regular file.",
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const BOOL editorHost = VokIsEditorHost();
    if (CFile probe; editorHost && !probe.Open(lpszPathName, CFile::modeRead)) {
        // The framework fails the same way and says why, before it would empty the table.
        return CDocument::OnOpenDocument(lpszPathName);
    }
    CWaitCursor wait;
    // Taken before the read: a change made while it runs shows as a change afterwards.
    const CVokFileIdentity identity = VokReadFileIdentity(lpszPathName);
    std::vector<CVokCheckProblem> problems;
    // The open table and its history stay until the new file has been read whole.
    CVokPartList incoming;
    if (!ReadTable(lpszPathName, incoming, problems)) {
        ShowRefusedFile(lpszPathName, problems);
        return FALSE;
    }
    if (editorHost) {
        DeleteContents();
    }
    TakeParts(incoming);
    if (editorHost) {
        m_pGuard->FileRead(lpszPathName, identity);
        m_pGuard->OfferRecoveryOf(lpszPathName);
        showInTree(*this, "Ready");
        ChangeTitle();
    }
    return TRUE;
}

BOOL CVokDoc::TakeRecoveredTable(const CVokRecoveryCopy& copy) {
    std::vector<CVokCheckProblem> problems;
    CVokPartList incoming;
    if (!ReadTable(copy.tablePath.c_str(), incoming, problems)) {
        ShowRefusedFile(copy.tablePath.c_str(), problems);
        return FALSE;
    }
    DeleteContents();
    TakeParts(incoming);
    if (copy.filePath.empty()) {
        ClearPathName();
    } else {
        SetPathName(copy.filePath.c_str(), FALSE);
    }
    m_pGuard->FileRead(copy.filePath, VokReadFileIdentity(copy.filePath));
    m_pGuard->AdoptRecoveryCopy(copy);
    // Nothing in the new history is the file's: undoing never clears the modified state here.
    m_history.ForgetSavedPoint();
    ChangeTitle();
    return TRUE;
}

std::string CVokDoc::WriteTableText() {
    std::string text;
    CVokStringOutput out(text);
    m_partList.Write(out);
    return text;
}

void CVokDoc::SetModifiedFlag(BOOL bModified) {
    CDocument::SetModifiedFlag(bModified);
    m_pGuard->ModifiedChanged(bModified != FALSE);
}

BOOL CVokDoc::OnSaveDocument(LPCTSTR lpszPathName) {
    if (!m_pGuard->ConfirmOverwrite(lpszPathName)) {
        return FALSE;
    }
    // A recovery write and a save never run at once.
    m_pGuard->WaitForRecoveryWrite();
    // What is saved must be the end of a step, so that undoing to here finds this text.
    m_history.CommitOpenStep();
    m_strSavingPath = lpszPathName;
    const BOOL saved = SaveChecked(lpszPathName);
    m_strSavingPath.Empty();
    return saved;
}

BOOL CVokDoc::SaveChecked(LPCTSTR lpszPathName) {
    // The file gets the very bytes that the check read back and found the same as the table.
    std::string text;
    const bool checked = RunCheck(&text, true);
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
    m_history.MarkSaved();
    SetModifiedFlag(FALSE);
    m_pGuard->FileWritten(lpszPathName, text);
    if (VokIsEditorHost()) {
        // Nothing else says that the check passed when its window stayed away.
        showInTree(*this, m_bCheckShown ? "File saved" : "File saved \u2014 no errors found");
    }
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

CVokCheckTarget CVokDoc::checkTarget(const CVokCheckProblem& problem) {
    CVokCheckTarget target;
    target.kind = problem.kind;
    target.object = problem.object;
    // A problem found in the table rather than in the written text names its part and row.
    if (target.object == nullptr && problem.part) {
        CVokNamedObj key(*problem.part);
        if (CVokDocPartObj* part = VokAsPart(m_partList.FindObj(&key, 0))) {
            target.kind = CVokLineMap::kindPart;
            target.object = part;
            CString rowName = problem.row ? *problem.row : CString();
            if (CVokDocRowObj* row = problem.row ? part->FindRowObj(rowName) : nullptr) {
                target.kind = CVokLineMap::kindRow;
                target.object = row;
            }
        }
    }
    return target;
}

bool CVokDoc::RunCheck(std::string* text, bool bSaving) {
    endOpenCellEdit();
    CWaitCursor wait;
    // Constructing the dialog resets the error counter before the run numbers the errors.
    auto* dlg = new CVokCheckDlg;
    BOOL shown = FALSE;
    size_t listed = 0;
    auto showDialog = [&](const std::vector<CString>& startLines) {
        if (!dlg->Create(IDD_VOK_CHECK)) {
            return;
        }
        shown = TRUE;
        dlg->SetWindowText("Error checks on " + GetFileName());
        for (const CString& line : startLines) {
            dlg->m_listBox.AddString(line);
        }
        dlg->ShowInFront();
    };
    // A save the user wants quiet shows the window only once it is known to have problems.
    const bool bQuietIfPassed = bSaving && !CVokCheckDlg::ShowsPassedSaves();
    m_bCheckShown = false;
    // Otherwise the window is up before the reader runs, so that a message box the reader's
    // messages raise has the results behind it.
    CVokCheckResult result =
        VokRunCheck(m_partList, GetPathName(), text, [&](const std::vector<CString>& startLines) {
            listed = startLines.size();
            if (!bQuietIfPassed) {
                showDialog(startLines);
            }
        });
    if (result.outcome == CVokCheckResult::notPerformed) {
        delete dlg;
        AfxMessageBox(result.message, MB_OK);
        return false;
    }
    if (!shown && bQuietIfPassed && result.outcome != CVokCheckResult::passed) {
        const size_t start = std::min(listed, result.lines.size());
        showDialog(std::vector<CString>(result.lines.begin(), result.lines.begin() + start));
    }
    m_bCheckShown = shown != FALSE;
    if (shown) {
        // The lines from "Error (#n):" up to the next one belong to problem n; the empty line
        // after the last one ends them, so that the count line names nothing.
        int problem = -1;
        bool inProblem = false;
        for (size_t i = listed; i < result.lines.size(); ++i) {
            const CString& line = result.lines[i];
            if (line.Find("Error (#") == 0) {
                ++problem;
                inProblem = true;
            } else if (line.IsEmpty()) {
                inProblem = false;
            }
            CVokCheckDlg::Target target;
            if (inProblem && static_cast<size_t>(problem) < result.problems.size()) {
                target = checkTarget(result.problems[static_cast<size_t>(problem)]);
            }
            dlg->AddLine(line, target);
        }
        // The reader's work and its message boxes may have put another window on top.
        dlg->ShowInFront();
    } else {
        delete dlg;
    }
    SetCheckStatus(result.status);
    return true;
}
