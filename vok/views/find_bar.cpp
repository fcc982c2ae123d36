/*
 * Runs find and replace over the active document's table from two tool bars. A change of the find
 * text or the options just clears m_bCounted; the next step then calls Count, which fills
 * m_matches, and Step walks that list from m_nCurrent, testing a match with StillMatches before
 * going to it. Replace works on the same list, while ReplaceAll searches the table itself and
 * drops the list. Create has to come first: until then the widgets are null, the setters do
 * nothing and the getters give empty or default values.
 */
#include "vok/views/find_bar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include "afx/ui/qt_text.h"
#include "afx/ui/services.h"
#include "vok/model/header_obj.h"
#include "vok/model/part_obj.h"
#include "vok/model/row_obj.h"
#include "vok/model/table_edit.h"
#include "vok/model/vok_doc.h"
#include "vok/views/go_to_place.h"
#include "vok/views/main_frame.h"

namespace {

// Index i means the same thing in kWhatLabels, kWhatBits and the bar's m_pWhat, so the three must
// keep one order and one length.
const char* const kWhatLabels[4] = {"Part names", "Row names", "Property names", "Property values"};
const unsigned kWhatBits[4] = {vokFindPartNames, vokFindRowNames, vokFindPropertyNames,
                               vokFindPropertyValues};

// The bar's text fields take their own keys: Enter and F3 step forward (Enter in the replacement
// replaces, Ctrl+Enter replaces all), Shift with them backward, Escape closes. They are taken here
// so that they never reach the frame's accelerators twice.
class FindEdit : public QLineEdit {
public:
    FindEdit(CVokFindBar& bar, bool replacement) : m_bar(bar), m_bReplacement(replacement) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Ctrl is tested before Shift, so Ctrl+Shift+Enter in the replacement also replaces
            // all. In the find field Ctrl changes nothing: Enter steps.
            if (m_bReplacement && e->modifiers().testFlag(Qt::ControlModifier)) {
                m_bar.ReplaceAll();
                return;
            }
            if (m_bReplacement && !shift) {
                m_bar.Replace();
                return;
            }
            m_bar.FindNext(shift ? TRUE : FALSE);
            return;
        case Qt::Key_F3:
            m_bar.FindNext(shift ? TRUE : FALSE);
            return;
        case Qt::Key_Escape:
            m_bar.Close();
            return;
        default:
            QLineEdit::keyPressEvent(e);
        }
    }

private:
    CVokFindBar& m_bar;
    bool m_bReplacement;
};

// Compares which objects a match is about, not the text found there, so a place is known again
// after a recount although its name or value has changed. The objects are compared by address and
// not read, so a kept match may be compared even when its objects have left the table.
bool samePlace(const CVokFindMatch& a, const CVokFindMatch& b) {
    return a.place == b.place && a.part == b.part && a.row == b.row && a.prop == b.prop &&
           a.inValue == b.inValue;
}

// Refusals beyond this many are counted, not listed: the box must fit on the screen.
constexpr std::size_t kListedRefusals = 20;

} // namespace

CVokFindBar::CVokFindBar(CVokMainFrame& frame) : m_frame(frame) {}

// Builds both bars hidden. The lambdas capture this and stay connected as long as their sender
// lives, so this object must still exist whenever one of the widgets can signal.
void CVokFindBar::Create(QMainWindow* pMainWindow) {
    m_pBar = new QToolBar(QStringLiteral("Find"));
    m_pBar->setObjectName(QStringLiteral("vokFindBar"));
    m_pBar->setMovable(false);
    m_pBar->addWidget(new QLabel(QStringLiteral("Find: ")));
    m_pEdit = new FindEdit(*this, false);
    m_pEdit->setObjectName(QStringLiteral("vokFindText"));
    m_pEdit->setMinimumWidth(180);
    m_pEdit->setClearButtonEnabled(true);
    m_pEdit->setAccessibleName(QStringLiteral("Find text"));
    m_pBar->addWidget(m_pEdit);
    QAction* previous = m_pBar->addAction(QStringLiteral("Previous"));
    QAction* next = m_pBar->addAction(QStringLiteral("Next"));
    // A tool bar makes the button of an action when the action is added, so widgetForAction has a
    // widget to name only after addAction.
    m_pBar->widgetForAction(previous)->setAccessibleName(QStringLiteral("Find previous match"));
    m_pBar->widgetForAction(next)->setAccessibleName(QStringLiteral("Find next match"));
    QObject::connect(previous, &QAction::triggered, [this] { FindNext(TRUE); });
    QObject::connect(next, &QAction::triggered, [this] { FindNext(FALSE); });
    m_pMatchCase = new QCheckBox(QStringLiteral("Match case"));
    m_pWholeWord = new QCheckBox(QStringLiteral("Whole word"));
    m_pBar->addWidget(m_pMatchCase);
    m_pBar->addWidget(m_pWholeWord);

    auto* what = new QToolButton;
    what->setText(QStringLiteral("Search in"));
    what->setAccessibleName(QStringLiteral("Choose what to search"));
    what->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(what);
    for (int i = 0; i < 4; ++i) {
        m_pWhat[i] = menu->addAction(QString::fromLatin1(kWhatLabels[i]));
        m_pWhat[i]->setCheckable(true);
        // Checked before toggled is connected, so that building the menu signals nothing. With all
        // four on, the first search looks everywhere.
        m_pWhat[i]->setChecked(true);
        QObject::connect(m_pWhat[i], &QAction::toggled, [this] { Invalidate(); });
    }
    what->setMenu(menu);
    m_pBar->addWidget(what);
    QAction* close = m_pBar->addAction(QStringLiteral("Close"));
    m_pBar->widgetForAction(close)->setAccessibleName(QStringLiteral("Close the find bar"));
    QObject::connect(close, &QAction::triggered, [this] { Close(); });

    // textChanged also comes when setText changes the text, so SetText needs no Invalidate of its
    // own.
    QObject::connect(m_pEdit, &QLineEdit::textChanged, [this] { Invalidate(); });
    QObject::connect(m_pMatchCase, &QCheckBox::toggled, [this] { Invalidate(); });
    QObject::connect(m_pWholeWord, &QCheckBox::toggled, [this] { Invalidate(); });

    // A break before each bar starts a new line, which puts the find line under what is there
    // already and the replace line under the find line.
    pMainWindow->addToolBarBreak(Qt::TopToolBarArea);
    pMainWindow->addToolBar(Qt::TopToolBarArea, m_pBar);
    m_pBar->hide();

    m_pReplaceBar = new QToolBar(QStringLiteral("Replace"));
    m_pReplaceBar->setObjectName(QStringLiteral("vokReplaceBar"));
    m_pReplaceBar->setMovable(false);
    m_pReplaceBar->addWidget(new QLabel(QStringLiteral("Replace with: ")));
    // Neither this field nor the names box invalidates the matches: these depend on the find text
    // and options alone, and MakeReplace reads the replacement anew at each use.
    m_pReplaceEdit = new FindEdit(*this, true);
    m_pReplaceEdit->setObjectName(QStringLiteral("vokReplaceText"));
    m_pReplaceEdit->setMinimumWidth(180);
    m_pReplaceEdit->setClearButtonEnabled(true);
    m_pReplaceBar->addWidget(m_pReplaceEdit);
    QAction* replace = m_pReplaceBar->addAction(QStringLiteral("Replace"));
    replace->setObjectName(QStringLiteral("vokReplaceOne"));
    QAction* replaceAll = m_pReplaceBar->addAction(QStringLiteral("Replace All"));
    replaceAll->setObjectName(QStringLiteral("vokReplaceAll"));
    QObject::connect(replace, &QAction::triggered, [this] { Replace(); });
    QObject::connect(replaceAll, &QAction::triggered, [this] { ReplaceAll(); });
    m_pInNames = new QCheckBox(QStringLiteral("In names too"));
    m_pInNames->setToolTip(
        QStringLiteral("Replace in part, row and property names as well as in values"));
    m_pReplaceBar->addWidget(m_pInNames);
    pMainWindow->addToolBarBreak(Qt::TopToolBarArea);
    pMainWindow->addToolBar(Qt::TopToolBarArea, m_pReplaceBar);
    m_pReplaceBar->hide();
}

QWidget* CVokFindBar::GetWidget() const {
    return m_pBar;
}

// May be called while the bar is open: the text is selected again and the replace line goes, but
// the widget that had the focus before the first opening stays remembered.
void CVokFindBar::Open() {
    if (m_pBar == nullptr) {
        return;
    }
    if (!m_pBar->isVisible()) {
        // A focus inside the bars is not remembered, since Close could not give the keyboard back
        // to a widget it has just hidden.
        QWidget* focus = QApplication::focusWidget();
        m_pFocusBefore =
            focus != nullptr && !m_pBar->isAncestorOf(focus) && !m_pReplaceBar->isAncestorOf(focus)
                ? focus
                : nullptr;
        m_pBar->show();
    }
    m_pReplaceBar->hide();
    // Opening counts again: the table may have changed in ways no view announced (a cell edit).
    Invalidate();
    m_pEdit->setFocus(Qt::ShortcutFocusReason);
    m_pEdit->selectAll();
}

// Open hides the replace line, so it has to run before that line is shown. It also leaves the
// keyboard in the find text, which is where it stays when there is nothing to find yet.
void CVokFindBar::OpenReplace() {
    if (m_pBar == nullptr) {
        return;
    }
    Open();
    m_pReplaceBar->show();
    if (!GetText().IsEmpty()) {
        m_pReplaceEdit->setFocus(Qt::ShortcutFocusReason);
        m_pReplaceEdit->selectAll();
    }
}

BOOL CVokFindBar::IsReplaceOpen() const {
    return m_pReplaceBar != nullptr && m_pReplaceBar->isVisible() ? TRUE : FALSE;
}

void CVokFindBar::Close() {
    if (m_pBar == nullptr || !m_pBar->isVisible()) {
        return;
    }
    m_pBar->hide();
    m_pReplaceBar->hide();
    // ShowStatus gave the frame a condition that asks IsOpen, so the bar must be hidden before the
    // frame checks it.
    m_frame.CheckStateText();
    // After a step the keyboard goes to the match, else back where it was. That widget may be
    // gone (a form replaced meanwhile).
    QWidget* before = m_pFocusBefore.data();
    // Read into a local first, then forgotten, so that the next opening starts without an old
    // widget. The QPointer is null already when the widget was destroyed.
    m_pFocusBefore = nullptr;
    if (m_nCurrent >= 0 && m_nCurrent < GetMatchCount()) {
        VokFocusPlace(m_frame, VokPlaceOfMatch(m_matches[m_nCurrent]));
    } else if (before != nullptr && before->isVisible()) {
        before->setFocus(Qt::OtherFocusReason);
    } else if (CView* tree = m_frame.GetTreeView()) {
        tree->SetFocus();
    }
}

BOOL CVokFindBar::IsOpen() const {
    return m_pBar != nullptr && m_pBar->isVisible() ? TRUE : FALSE;
}

void CVokFindBar::SetText(const CString& text) {
    if (m_pEdit != nullptr) {
        m_pEdit->setText(AfxToQString(text));
    }
}

CString CVokFindBar::GetText() const {
    return m_pEdit != nullptr ? AfxFromQString(m_pEdit->text()) : CString();
}

void CVokFindBar::SetReplaceText(const CString& text) {
    if (m_pReplaceEdit != nullptr) {
        m_pReplaceEdit->setText(AfxToQString(text));
    }
}

CString CVokFindBar::GetReplaceText() const {
    return m_pReplaceEdit != nullptr ? AfxFromQString(m_pReplaceEdit->text()) : CString();
}

void CVokFindBar::SetReplaceInNames(BOOL bNames) {
    if (m_pInNames != nullptr) {
        m_pInNames->setChecked(bNames != FALSE);
    }
}

BOOL CVokFindBar::GetReplaceInNames() const {
    return m_pInNames != nullptr && m_pInNames->isChecked() ? TRUE : FALSE;
}

// The boxes follow the bits of options.what: vokFindRowNames | vokFindPropertyValues checks the
// second and fourth and clears the other two. A box that already has its state sends no signal,
// hence the Invalidate at the end.
void CVokFindBar::SetOptions(const CVokFindOptions& options) {
    if (m_pBar == nullptr) {
        return;
    }
    m_pMatchCase->setChecked(options.matchCase);
    m_pWholeWord->setChecked(options.wholeWord);
    for (int i = 0; i < 4; ++i) {
        m_pWhat[i]->setChecked((options.what & kWhatBits[i]) != 0);
    }
    Invalidate();
}

CVokFindOptions CVokFindBar::GetOptions() const {
    CVokFindOptions options;
    if (m_pBar == nullptr) {
        return options;
    }
    options.matchCase = m_pMatchCase->isChecked();
    options.wholeWord = m_pWholeWord->isChecked();
    // Starts from no bits, so the boxes alone decide. With none checked it stays 0.
    options.what = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_pWhat[i]->isChecked()) {
            options.what |= kWhatBits[i];
        }
    }
    return options;
}

// Fills m_matches from the table and finds the current place again in the new list. Without a
// table document the list is empty but still marked as counted until the next Invalidate.
void CVokFindBar::Count() {
    // Counting again keeps the place: the step goes on from the match gone to last.
    const CVokFindMatch* last =
        m_nCurrent >= 0 && m_nCurrent < GetMatchCount() ? &m_matches[m_nCurrent] : nullptr;
    CVokFindMatch kept;
    // A copy, because clearing the list destroys the match that last points to. From there on last
    // is only compared with null.
    if (last != nullptr) {
        kept = *last;
    }
    m_matches.clear();
    m_bCounted = TRUE;
    auto* doc = dynamic_cast<CVokDoc*>(m_frame.GetActiveDocument());
    if (doc != nullptr) {
        m_matches = CVokTableSearch(GetText(), GetOptions()).FindAll(doc->m_partList);
    }
    // When the place no longer matches, IndexOf gives -1 and the next step begins at an end of the
    // table.
    m_nCurrent = last != nullptr ? IndexOf(kept) : -1;
}

int CVokFindBar::IndexOf(const CVokFindMatch& kept) const {
    for (int i = 0; i < GetMatchCount(); ++i) {
        if (samePlace(m_matches[i], kept)) {
            return i;
        }
    }
    return -1;
}

// Goes from the outside in: the part must be in the table, the row in the part and the property in
// its list before a name or value is read through them. A kept match may refer to objects that
// were removed since the count, so the text test has to come last.
BOOL CVokFindBar::StillMatches(const CVokFindMatch& match, const CVokTableSearch& search) const {
    auto* doc = dynamic_cast<CVokDoc*>(m_frame.GetActiveDocument());
    if (doc == nullptr || match.part == nullptr ||
        doc->m_partList.GetObjPosition(static_cast<CVokNamedObj*>(match.part), 0) < 0) {
        return FALSE;
    }
    if (match.row != nullptr && match.part->GetRowPosition(match.row) < 0) {
        return FALSE;
    }
    // Names are tested at once. The property places first prove that the property is still in its
    // list, then share the test at the end, where inValue picks its value or its name. The row
    // places rely on match.row being set.
    switch (match.place) {
    case CVokFindMatch::partName:
        return search.Matches(match.part->GetName()) ? TRUE : FALSE;
    case CVokFindMatch::rowName:
        return search.Matches(match.row->GetName()) ? TRUE : FALSE;
    case CVokFindMatch::headerProperty: {
        CVokDocHeaderObj* header = match.part->GetHeaderObj();
        if (header == nullptr || header->GetObjPosition(match.prop, match.list) < 0) {
            return FALSE;
        }
        break;
    }
    case CVokFindMatch::rowValue:
    case CVokFindMatch::addedProperty:
        if (match.row->GetObjectPosition(match.prop, match.list) < 0) {
            return FALSE;
        }
        break;
    }
    return search.Matches(match.inValue ? match.prop->GetValue() : match.prop->GetName()) ? TRUE
                                                                                          : FALSE;
}

// Steps also while the bar is hidden, as long as there is a text to find. An empty text opens the
// bar for typing one.
void CVokFindBar::FindNext(BOOL bBackwards) {
    if (GetText().IsEmpty()) {
        Open();
        return;
    }
    if (!Step(bBackwards, FALSE)) {
        ShowStatus("No match for \"" + GetText() + "\"");
    }
}

// Tries at most as many matches as the list holds, starting beside m_nCurrent and ending on it, so
// a single match is found again by every step. m_nCurrent moves only when a match is accepted;
// otherwise the position stays, unless the whole list proved stale.
BOOL CVokFindBar::Step(BOOL bBackwards, BOOL bReplaceable, const CString& prefix) {
    if (!m_bCounted) {
        Count();
    }
    const int count = GetMatchCount();
    if (count == 0) {
        return FALSE;
    }
    // Made for a plain find too, since it holds the search. The search is a reference into
    // replace, which therefore has to live through the loop.
    const CVokTableReplace replace = MakeReplace();
    const CVokTableSearch& search = replace.GetSearch();
    int at = m_nCurrent;
    BOOL wrapped = FALSE;
    BOOL anyHolds = FALSE;
    for (int tries = 0; tries < count; ++tries) {
        // Of 5 matches, going back from index 0 gives 4 and going forward from 4 gives 0, both
        // reported as wrapped. From -1 the step lands on 4 or 0 as well, but nothing was gone to
        // before, so that is no wrap.
        if (bBackwards) {
            at = at <= 0 ? count - 1 : at - 1;
            wrapped = wrapped || (m_nCurrent >= 0 && at == count - 1);
        } else {
            at = at < 0 || at >= count - 1 ? 0 : at + 1;
            wrapped = wrapped || (m_nCurrent >= 0 && at == 0);
        }
        if (!StillMatches(m_matches[at], search)) {
            continue;
        }
        // Tells a list gone stale from one that still holds but has nothing the replacement would
        // change. Only the stale one is thrown away below.
        anyHolds = TRUE;
        if (bReplaceable && !replace.Replaces(m_matches[at])) {
            continue;
        }
        m_nCurrent = at;
        // The keyboard stays in the bar, for the next step; Escape hands it to the match.
        QWidget* typing = QApplication::focusWidget();
        // The focus is handed back only when it was in one of the bars. A step started from
        // elsewhere leaves it where going to the place puts it.
        if (typing != nullptr && !m_pBar->isAncestorOf(typing) &&
            !m_pReplaceBar->isAncestorOf(typing)) {
            typing = nullptr;
        }
        VokGoToPlace(m_frame, VokPlaceOfMatch(m_matches[at]), FALSE);
        if (typing != nullptr) {
            typing->setFocus(Qt::OtherFocusReason);
        }
        CString status;
        // Both numbers are of the kept list, so matches passed over as stale still count in them
        // until the next count.
        status.Format("match %d of %d", at + 1, count);
        if (wrapped) {
            status += bBackwards ? " (wrapped around to the last match)"
                                 : " (wrapped around to the first match)";
        }
        ShowStatus(prefix + status);
        return TRUE;
    }
    if (!anyHolds) {
        // Every kept match went stale: count again from the start next time.
        Invalidate();
        // Invalidate only clears the flag. Without the list and the index, Count has no old place
        // to look for.
        m_matches.clear();
        m_nCurrent = -1;
    }
    return FALSE;
}

CVokTableReplace CVokFindBar::MakeReplace() const {
    return CVokTableReplace(GetText(), GetReplaceText(), GetOptions(),
                            GetReplaceInNames() != FALSE);
}

// Works in two presses when no replaceable match is current: the first goes to one, the second
// replaces it and goes on to the next. Without a text or a table it opens the replace line
// instead.
void CVokFindBar::Replace() {
    auto* doc = dynamic_cast<CVokDoc*>(m_frame.GetActiveDocument());
    if (GetText().IsEmpty() || doc == nullptr) {
        OpenReplace();
        return;
    }
    // Comes before the matches are tested, so that what these edits leave in the table is what
    // gets compared and replaced.
    m_frame.EndOpenEdits();
    if (!m_bCounted) {
        Count();
    }
    const CVokTableReplace replace = MakeReplace();
    const int count = GetMatchCount();
    if (m_nCurrent < 0 || m_nCurrent >= count ||
        !StillMatches(m_matches[m_nCurrent], replace.GetSearch()) ||
        !replace.Replaces(m_matches[m_nCurrent])) {
        // Nothing to replace gone to yet: the first press shows what the next would replace.
        if (!Step(FALSE, TRUE)) {
            ShowStatus("Nothing to replace for \"" + GetText() + "\"");
        }
        return;
    }
    // Copied, because the list it comes from is filled again after the change.
    const CVokFindMatch current = m_matches[m_nCurrent];
    // Where to go on to, found again among the matches counted after the change.
    const CVokFindMatch* next = nullptr;
    // The next place is chosen while the old list is still in order. Entries at the same place as
    // the current one are passed over, since that place is about to change. The search does not
    // wrap: after the last match next stays null.
    for (int i = m_nCurrent + 1; i < count && next == nullptr; ++i) {
        if (!samePlace(m_matches[i], current) && replace.Replaces(m_matches[i]) &&
            StillMatches(m_matches[i], replace.GetSearch())) {
            next = &m_matches[i];
        }
    }
    const CVokFindMatch kept = next != nullptr ? *next : CVokFindMatch();
    CVokTableEdit edit = doc->Edit();
    const CVokTableReplace::Result result = replace.Apply(doc->m_partList, {current}, edit);
    ShowReplaced(result);
    // A refusal leaves the list and m_nCurrent alone, so the bar stays at the same match and
    // another press tries it again.
    if (!result.refused.empty()) {
        return;
    }
    // Without a current match Count does not look for the place just replaced, which could still
    // match when the new text contains the old.
    m_nCurrent = -1;
    Count();
    const int at = next != nullptr ? IndexOf(kept) : -1;
    // One before the target, because Step moves on before it looks. With the target at 3 this is 2
    // and Step lands on 3; at 0 it is -1 and Step lands on 0. With no target it is -1 too, and
    // Step begins at the first match.
    m_nCurrent = at >= 0 ? at - 1 : -1;
    if (!Step(FALSE, TRUE, CString("Replaced; "))) {
        ShowStatus("Replaced; nothing more to replace");
    }
}

// Takes nothing from m_matches, so a stale or uncounted list does not matter. The list is dropped
// even after a refusal, and the next step counts from the beginning.
int CVokFindBar::ReplaceAll() {
    auto* doc = dynamic_cast<CVokDoc*>(m_frame.GetActiveDocument());
    if (GetText().IsEmpty() || doc == nullptr) {
        OpenReplace();
        return 0;
    }
    m_frame.EndOpenEdits();
    CVokTableEdit edit = doc->Edit();
    const CVokTableReplace::Result result = MakeReplace().ReplaceAll(doc->m_partList, edit);
    ShowReplaced(result);
    m_matches.clear();
    m_nCurrent = -1;
    Invalidate();
    if (!result.refused.empty()) {
        return 0;
    }
    if (result.replaced == 0) {
        ShowStatus("Nothing to replace for \"" + GetText() + "\"");
    } else {
        CString status;
        status.Format("Replaced in %d place%s", result.replaced, result.replaced == 1 ? "" : "s");
        ShowStatus(status);
    }
    return result.replaced;
}

// On a refusal it only informs and leaves the matches valid. Otherwise it lets the frame show the
// step and marks the matches for counting.
void CVokFindBar::ShowReplaced(const CVokTableReplace::Result& result) {
    if (!result.refused.empty()) {
        const std::size_t n = result.refused.size();
        CString text;
        text.Format("Nothing was replaced: the replacement is refused at %zu place%s.\n", n,
                    n == 1 ? "" : "s");
        // With 25 refusals the box lists 20 and ends with "... and 5 more."; with 20 or fewer that
        // last line is left out.
        for (std::size_t i = 0; i < n && i < kListedRefusals; ++i) {
            text += "\n" + result.refused[i];
        }
        if (n > kListedRefusals) {
            CString more;
            more.Format("\n... and %zu more.", n - kListedRefusals);
            text += more;
        }
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
        ShowStatus("Nothing replaced");
        return;
    }
    // No step means there is no change for the views to follow. Showing one may move the focus, so
    // a keyboard that was in the bars is put back.
    if (result.step != nullptr) {
        QWidget* typing = QApplication::focusWidget();
        m_frame.ShowMadeStep(*result.step);
        if (typing != nullptr &&
            (m_pBar->isAncestorOf(typing) || m_pReplaceBar->isAncestorOf(typing))) {
            typing->setFocus(Qt::OtherFocusReason);
        }
    }
    Invalidate();
}

// The condition keeps this for as long as the frame holds the text, so the bar has to live at
// least that long.
void CVokFindBar::ShowStatus(const CString& text) {
    // The text tells where the bar is in its matches: it goes when the bar closes.
    m_frame.ShowStateText(text, [this] { return IsOpen() != FALSE; });
}
