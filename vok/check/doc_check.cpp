#include "vok/model/doc_services.h"

#include "afx/ui/services.h"
#include "kpl/kpl.h"
#include "vok/check/check_dlg.h"
#include "vok/check/check_error.h"
#include "vok/check/check_run.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"

namespace {

// The check of the editor's documents, with its results in CVokCheckDlg windows.
class CVokDialogCheck final : public CVokDocCheck {
public:
    int Open(CVokPartList& parts, const char* path, int* ignoredFrom) override;
    bool Check(CVokPartList& parts, const CString& pathName, const CString& fileName,
               std::string* text, int& status) override;
    void ForgetObjects() override { CVokCheckDlg::ForgetObjects(); }
};

int CVokDialogCheck::Open(CVokPartList& parts, const char* path, int* ignoredFrom) {
    theParseErrorList.RemoveAll();
    std::vector<CVokCheckProblem> problems;
    CString summary;
    const int loaded = VokLoadFileWithProblems(parts, path, problems, &summary);
    if (loaded == 1) {
        if (ignoredFrom != nullptr) {
            *ignoredFrom = 0;
            for (const CVokCheckProblem& p : problems) {
                if (p.code == kplErrNote && p.line) {
                    *ignoredFrom = *p.line;
                    break;
                }
            }
        }
        return loaded;
    }
    auto* dlg = new CVokCheckDlg;
    if (!dlg->Create(IDD_VOK_CHECK)) {
        delete dlg;
        return loaded;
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
    if (!summary.IsEmpty()) {
        dlg->AddLine(summary.Trim());
    }
    dlg->AddLine("");
    dlg->AddLine(CString("Errors found. File '") + path + "' not loaded.");
    dlg->SetRefusedFile(path);
    dlg->ShowInFront();
    return loaded;
}

bool CVokDialogCheck::Check(CVokPartList& parts, const CString& pathName, const CString& fileName,
                            std::string* text, int& status) {
    CWaitCursor wait;
    // Constructing the dialog resets the error counter before the run numbers the errors.
    auto* dlg = new CVokCheckDlg;
    BOOL shown = FALSE;
    size_t listed = 0;
    // The window is up before the reader runs, so that a message box the reader's messages
    // raise has the results behind it.
    const auto onReading = [&](const std::vector<CString>& startLines) {
        if (!dlg->Create(IDD_VOK_CHECK)) {
            return;
        }
        shown = TRUE;
        dlg->SetWindowText("Error checks on " + fileName);
        for (const CString& line : startLines) {
            dlg->AddLine(line);
        }
        listed = startLines.size();
        dlg->ShowInFront();
    };
    // A save is checked from memory first, the Check command always through the scratch file.
    const CVokCheckResult result = text != nullptr
                                       ? VokRunSaveCheck(parts, pathName, *text, onReading)
                                       : VokRunCheck(parts, pathName, nullptr, onReading);
    if (result.outcome == CVokCheckResult::notPerformed) {
        delete dlg;
        AfxMessageBox(result.message, MB_OK);
        return false;
    }
    if (shown) {
        // Each line of a problem goes to the object the problem is about.
        for (size_t i = listed; i < result.lines.size(); ++i) {
            CVokCheckDlg::Target target;
            if (const int n = result.lineProblems[i]; n >= 0) {
                const CVokCheckProblem& problem = result.problems[static_cast<size_t>(n)];
                target.kind = problem.kind;
                target.object = problem.object;
            }
            dlg->AddLine(result.lines[i], target);
        }
        // The reader's work and its message boxes may have put another window on top.
        dlg->ShowInFront();
    } else {
        delete dlg;
    }
    status = result.status;
    return true;
}

} // namespace

CVokDocCheck& VokDocCheck() {
    static CVokDialogCheck check;
    return check;
}
