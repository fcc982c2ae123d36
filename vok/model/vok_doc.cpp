#include "vok/model/vok_doc.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>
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
#include "vok/model/undo_hooks.h"

IMPLEMENT_DYNCREATE(CVokDoc, CDocument)

BEGIN_MESSAGE_MAP(CVokDoc, CDocument)
END_MESSAGE_MAP()

namespace {

// The lines that hold text from line first of the file at path to its end.
int linesWithText(const char* path, int first) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int number = 0;
    int count = 0;
    while (std::getline(in, line)) {
        if (++number >= first && line.find_first_not_of(" \t\r\v\f") != std::string::npos) {
            ++count;
        }
    }
    return count;
}

// A file with text after its END. loses it when it is saved, for the table holds none of it: the
// user is told once, at open, and opens it only on agreeing. from is the line the text starts on.
bool acceptsDroppingTextAfterEnd(const char* path, int from) {
    if (from <= 0) {
        return true;
    }
    const int lines = std::max(1, linesWithText(path, from));
    CString text;
    text.Format("%d %s after END. will not be saved.\nFile %s holds text after its end (from "
                "line %d) that the table does not hold; saving writes the table without it."
                "\n\nOpen the file anyway?",
                lines, lines == 1 ? "line" : "lines", path, from);
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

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

CVokDoc::CVokDoc() : m_pGuard(VokMakeFileWatch(*this)) {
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
        if (CVokDocWindow* window = docWindow()) {
            window->CaptureUndoPlace(place);
        }
    });
    m_history.SetStepListener([](const CVokUndoStepData& step) {
        if (CVokDocWindow* window = docWindow()) {
            window->ShowEditStep(step);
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

BOOL CVokDoc::ReadTable(const char* path, CVokPartList& list, int* ignoredFrom, bool* conflicted) {
    // The editor finds lines through the written text (theLineMap), not through the loaded file.
    list.SetKeepSourceLines(false);
    // A refused file's problems are listed in a results window, each at the line it names.
    const int loaded = VokDocCheck().Open(list, path, ignoredFrom, conflicted);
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

BOOL CVokDoc::OnOpenDocument(LPCTSTR lpszPathName) {
    // A rewrite in place that a stopped process left half done is finished before the file is
    // read: the new text it recorded is complete.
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
    // The open table and its history stay until the new file has been read whole.
    CVokPartList incoming;
    int ignoredFrom = 0;
    bool conflicted = false;
    if (!ReadTable(lpszPathName, incoming, &ignoredFrom, &conflicted)) {
        return FALSE;
    }
    if (!acceptsDroppingTextAfterEnd(lpszPathName, ignoredFrom)) {
        // Not opened: the table read goes, as the framework expects of a failed open.
        CVokUndoHistory().FreeAll(incoming, {});
        return FALSE;
    }
    if (editorHost) {
        DeleteContents();
    }
    TakeParts(incoming);
    if (conflicted) {
        // The values chosen for the merge's conflicts, each a step Undo takes back. The file
        // still holds the conflicts, so no state of the table is the file's until it is saved.
        VokDocCheck().ApplyConflictChoices(m_partList);
        m_history.ForgetSavedPoint();
    }
    if (editorHost) {
        m_pGuard->FileRead(lpszPathName, identity);
        m_pGuard->OfferRecoveryOf(lpszPathName);
        showInTree(*this, "Ready");
        ChangeTitle();
    }
    return TRUE;
}

BOOL CVokDoc::TakeRecoveredTable(const CVokRecoveryCopy& copy) {
    CVokPartList incoming;
    if (!ReadTable(copy.tablePath.c_str(), incoming)) {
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

std::string CVokDoc::WriteTableText(size_t sizeHint) {
    return VokTableText(m_partList, sizeHint);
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

bool CVokDoc::RunCheck(std::string* text, bool bSaving) {
    if (CVokDocWindow* window = docWindow()) {
        window->EndOpenCellEdit();
    }
    return VokDocCheck().Check(m_partList, GetPathName(), GetFileName(), text, m_checkStatus,
                               bSaving, &m_bCheckShown);
}
