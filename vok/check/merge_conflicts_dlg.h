#pragma once

#include <optional>
#include <string>
#include <vector>

#include "afx/ui/controls.h"
#include "afx/ui/dialog.h"
#include "vok/model/table_merge.h"

struct CVokCheckProblem;
class CVokPartList;

// Lists the conflicts a merge left in a table with their base, ours and theirs values; for a
// conflict about one value the user takes one of them or types another. What is not chosen keeps
// ours' value, which the table holds already.
class CVokMergeConflictsDlg : public CDialog {
public:
    explicit CVokMergeConflictsDlg(std::vector<CVokMergeConflict> conflicts,
                                   CWnd* pParent = nullptr);
    ~CVokMergeConflictsDlg() override;

    const std::vector<CVokMergeConflict>& Conflicts() const { return m_conflicts; }
    // The value chosen for each conflict; nullopt keeps ours.
    const std::vector<std::optional<std::string>>& Choices() const { return m_choices; }

    // As the buttons do, for the selected conflict: which value, or the typed one.
    enum Side { base, ours, theirs };
    void Select(int index);
    void Take(Side side);
    void UseValue(const CString& value);
    // Whether the selected conflict is about one value that the table holds, so that a value can
    // be chosen for it.
    bool CanChoose() const;

    CListBox m_listBox;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSelChange();
    void OnTakeBase() { Take(base); }
    void OnTakeOurs() { Take(ours); }
    void OnTakeTheirs() { Take(theirs); }
    void OnUseValue();

private:
    void ShowSelected();
    CString LineOf(size_t index) const;

    std::vector<CVokMergeConflict> m_conflicts;
    std::vector<std::optional<std::string>> m_choices;

    DECLARE_MESSAGE_MAP()
};

// The values the user chose for a merge's conflicts (nullopt: keep ours).
struct CVokConflictChoices {
    std::vector<CVokMergeConflict> conflicts;
    std::vector<std::optional<std::string>> values;
};

// Opens a table that a merge left with conflicts: loads the merged table below its conflict
// section into parts and shows the conflicts; choices gets the values chosen. 1 when the table
// is loaded; 0 when it is refused (problems say why, at the file's lines); -1 when the user
// cancelled.
int VokOpenConflictedTable(CVokPartList& parts, const char* path,
                           std::vector<CVokCheckProblem>& problems, CVokConflictChoices& choices);

// Puts the chosen values into parts, each as one undo step of the history recording now.
void VokApplyConflictChoices(CVokPartList& parts, const CVokConflictChoices& choices);
