/*
 * Lets the user settle the conflicts recorded in a merged table, in two phases.
 * VokOpenConflictedTable loads the merged table into parts, finds the conflicts by merging copies
 * again, runs the dialog on them and hands the choices back without applying them.
 * VokApplyConflictChoices then writes them, so it needs parts to hold the table those conflicts
 * came from. Inside the dialog a list row, m_conflicts and m_choices share one index, and a choice
 * from any button goes through UseValue, which records it and redraws the row.
 */
#include "vok/check/merge_conflicts_dlg.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "vok/check/check_error.h"
#include "vok/check/merge_conflict_check.h"
#include "vok/file/merge_conflicts.h"
#include "vok/file/part_list.h"
#include "vok/model/model_delete.h"
#include "vok/model/undo_history.h"
#include "vok/resources/resource.h"

BEGIN_MESSAGE_MAP(CVokMergeConflictsDlg, CDialog)
ON_LBN_SELCHANGE(IDC_VOK_MERGE_LIST, OnSelChange)
ON_BN_CLICKED(IDC_VOK_MERGE_TAKE_BASE, OnTakeBase)
ON_BN_CLICKED(IDC_VOK_MERGE_TAKE_OURS, OnTakeOurs)
ON_BN_CLICKED(IDC_VOK_MERGE_TAKE_THEIRS, OnTakeTheirs)
ON_BN_CLICKED(IDC_VOK_MERGE_USE_VALUE, OnUseValue)
END_MESSAGE_MAP()

namespace {

// A table the section recorded.
bool loadRecorded(const std::string& text, CVokPartList& into) {
    // The problems are dropped: the caller only needs to know whether the side loaded.
    std::vector<CVokCheckProblem> ignored;
    return VokLoadTextWithProblems(into, text, ignored) == 1;
}

// The conflicts of the recorded sides with the merged table as they are now: the merge again on
// copies, which gives each conflict with its place and values. The copies are no part of the
// document, so nothing done to them goes into its history.
std::vector<CVokMergeConflict> conflictsOf(const CVokConflictSection& section,
                                           CVokPartList& merged) {
    // The previous recorder is kept before the constructor clears it, and the destructor puts it
    // back however the function is left. Being declared before the tables, it still holds
    // recording off while their parts are deleted below.
    struct NoRecording {
        CVokUndoHistory* previous = theVokUndoRecorder;
        NoRecording() { CVokUndoHistory::SetRecorder(nullptr); }
        ~NoRecording() { CVokUndoHistory::SetRecorder(previous); }
    } noRecording;
    CVokPartList base, theirs, copy;
    std::vector<CVokMergeConflict> conflicts;
    for (POSITION pos = merged.GetList(0)->GetHeadPosition(); pos != nullptr;) {
        copy.AddObj(new CVokDocPartObj(*VokAsPart(merged.GetList(0)->GetNext(pos))), 0);
    }
    // The copy of the merged table takes the place of ours in this merge. If either recorded side
    // does not load, no merge runs and the list of conflicts is empty.
    if (loadRecorded(section.base, base) && loadRecorded(section.theirs, theirs)) {
        conflicts = VokMergeTables(base, copy, theirs);
    }
    VokDeleteAllParts(base);
    VokDeleteAllParts(theirs);
    VokDeleteAllParts(copy);
    return conflicts;
}

} // namespace

// m_choices takes its size from m_conflicts, not from the parameter, which has been moved from by
// then. This relies on m_conflicts being declared first in the class.
CVokMergeConflictsDlg::CVokMergeConflictsDlg(std::vector<CVokMergeConflict> conflicts,
                                             CWnd* pParent)
    : CDialog(IDD_VOK_MERGE_CONFLICTS, pParent), m_conflicts(std::move(conflicts)),
      m_choices(m_conflicts.size()) {}

CVokMergeConflictsDlg::~CVokMergeConflictsDlg() = default;

void CVokMergeConflictsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VOK_MERGE_LIST, m_listBox);
}

BOOL CVokMergeConflictsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (size_t i = 0; i < m_conflicts.size(); ++i) {
        m_listBox.AddString(LineOf(i));
    }
    Select(0);
    return TRUE;
}

// A conflict with a choice reads as 'value' <- followed by its usual line, so settled rows stand
// out; an empty chosen value still counts as a choice.
CString CVokMergeConflictsDlg::LineOf(size_t index) const {
    const CString line(VokConflictLine(m_conflicts[index]));
    const std::optional<std::string>& choice = m_choices[index];
    return choice ? "'" + CString(*choice) + "' <- " + line : line;
}

void CVokMergeConflictsDlg::Select(int index) {
    m_listBox.SetCurSel(index);
    ShowSelected();
}

bool CVokMergeConflictsDlg::CanChoose() const {
    const int at = m_listBox.GetCurSel();
    // The negative index of an empty selection is ruled out before the cast to size_t, and the
    // range before m_conflicts is indexed.
    return at >= 0 && static_cast<size_t>(at) < m_conflicts.size() &&
           m_conflicts[static_cast<size_t>(at)].list != CVokMergeConflict::none &&
           m_conflicts[static_cast<size_t>(at)].oursValue.has_value();
}

void CVokMergeConflictsDlg::ShowSelected() {
    const int at = m_listBox.GetCurSel();
    // Without a selection c stays null: the fields are emptied and the buttons disabled.
    const bool any = at >= 0 && static_cast<size_t>(at) < m_conflicts.size();
    const CVokMergeConflict* c = any ? &m_conflicts[static_cast<size_t>(at)] : nullptr;
    // A conflict about a whole row, part or column is shown with its three states; only ours
    // can be kept here (vok merge --resolve theirs takes theirs).
    SetDlgItemText(IDC_VOK_MERGE_BASE, c == nullptr ? CString() : CString(c->base));
    SetDlgItemText(IDC_VOK_MERGE_OURS, c == nullptr ? CString() : CString(c->ours));
    SetDlgItemText(IDC_VOK_MERGE_THEIRS, c == nullptr ? CString() : CString(c->theirs));
    const bool choose = CanChoose();
    const auto enable = [&](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) {
            w->EnableWindow(on ? TRUE : FALSE);
        }
    };
    // Base and theirs may lack a value even where ours has one, so their buttons need a test of
    // their own.
    enable(IDC_VOK_MERGE_TAKE_BASE, choose && c->baseValue.has_value());
    enable(IDC_VOK_MERGE_TAKE_OURS, choose);
    enable(IDC_VOK_MERGE_TAKE_THEIRS, choose && c->theirsValue.has_value());
    enable(IDC_VOK_MERGE_USE_VALUE, choose);
    enable(IDC_VOK_MERGE_VALUE, choose);
    const std::optional<std::string>& chosen =
        any ? m_choices[static_cast<size_t>(at)] : std::nullopt;
    // An earlier choice comes before ours' value, so going back to a settled conflict shows what
    // was chosen.
    SetDlgItemText(IDC_VOK_MERGE_VALUE, chosen                         ? CString(*chosen)
                                        : c != nullptr && c->oursValue ? CString(*c->oursValue)
                                                                       : CString());
}

void CVokMergeConflictsDlg::Take(Side side) {
    if (!CanChoose()) {
        return;
    }
    const CVokMergeConflict& c = m_conflicts[static_cast<size_t>(m_listBox.GetCurSel())];
    const std::optional<std::string>& value = side == base   ? c.baseValue
                                              : side == ours ? c.oursValue
                                                             : c.theirsValue;
    // A side without a value leaves the choice as it was.
    if (value) {
        UseValue(CString(*value));
    }
}

void CVokMergeConflictsDlg::UseValue(const CString& value) {
    if (!CanChoose()) {
        return;
    }
    const int at = m_listBox.GetCurSel();
    m_choices[static_cast<size_t>(at)] = value.str();
    // The row is replaced at the same index, since rows must keep matching m_conflicts and
    // m_choices.
    m_listBox.DeleteString(static_cast<UINT>(at));
    m_listBox.InsertString(at, LineOf(static_cast<size_t>(at)));
    // Moves on to the next conflict and stays on the last: of three, row 0 leads to row 1, while
    // row 2 stays selected.
    Select(at + 1 < static_cast<int>(m_conflicts.size()) ? at + 1 : at);
}

void CVokMergeConflictsDlg::OnSelChange() {
    ShowSelected();
}

void CVokMergeConflictsDlg::OnUseValue() {
    CString value;
    GetDlgItemText(IDC_VOK_MERGE_VALUE, value);
    UseValue(value);
}

int VokOpenConflictedTable(CVokPartList& parts, const char* path,
                           std::vector<CVokCheckProblem>& problems, CVokConflictChoices& choices) {
    choices = CVokConflictChoices();
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    const std::optional<CVokConflictSection> section = VokReadConflictSection(text, &why);
    if (!section) {
        problems = VokMergeConflictProblems(path);
        return 0;
    }
    // The merged table's lines are the file's lines after the section.
    const int offset = static_cast<int>(std::count(
        text.begin(), text.end() - static_cast<std::ptrdiff_t>(section->merged.size()), '\n'));
    if (VokLoadTextWithProblems(parts, section->merged, problems) != 1) {
        for (CVokCheckProblem& p : problems) {
            if (p.line) {
                *p.line += offset;
            }
        }
        return 0;
    }
    CVokMergeConflictsDlg dlg(conflictsOf(*section, parts));
    // On cancel parts already holds the merged table, but choices stays empty.
    if (dlg.DoModal() != IDOK) {
        return -1;
    }
    choices.conflicts = dlg.Conflicts();
    choices.values = dlg.Choices();
    return 1;
}

void VokApplyConflictChoices(CVokPartList& parts, const CVokConflictChoices& choices) {
    for (size_t i = 0; i < choices.conflicts.size() && i < choices.values.size(); ++i) {
        const std::optional<std::string>& value = choices.values[i];
        CVokPropertyObj* prop = value ? VokFindConflictValue(parts, choices.conflicts[i]) : nullptr;
        // Skips a conflict with no choice, one whose value is not found in parts, and a value that
        // is already there, so that none of these opens an undo step.
        if (prop == nullptr || prop->GetValue().str() == *value) {
            continue;
        }
        const CVokUndoStep step("Resolve Merge Conflict");
        prop->SetValue(CString(*value));
        // A changed row key also calls for the row's name to be updated, within the same undo
        // step.
        if (choices.conflicts[i].list == CVokMergeConflict::rowKey) {
            if (CVokDocRowObj* row = VokAsRow(prop->GetParent())) {
                row->UpdateName();
            }
        }
    }
}
