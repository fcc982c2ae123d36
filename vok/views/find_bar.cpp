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
#include "vok/model/header_obj.h"
#include "vok/model/part_obj.h"
#include "vok/model/row_obj.h"
#include "vok/model/vok_doc.h"
#include "vok/views/go_to_place.h"
#include "vok/views/main_frame.h"

namespace {

const char* const kWhatLabels[4] = {"Part names", "Row names", "Property names", "Property values"};
const unsigned kWhatBits[4] = {vokFindPartNames, vokFindRowNames, vokFindPropertyNames,
                               vokFindPropertyValues};

// The text field's own keys: Enter and F3 step forward, Shift with them backward, Escape closes.
// They are taken here so that they never reach the frame's accelerators twice.
class FindEdit : public QLineEdit {
public:
    explicit FindEdit(CVokFindBar& bar) : m_bar(bar) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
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
};

} // namespace

CVokFindBar::CVokFindBar(CVokMainFrame& frame) : m_frame(frame) {}

void CVokFindBar::Create(QMainWindow* pMainWindow) {
    m_pBar = new QToolBar(QStringLiteral("Find"));
    m_pBar->setObjectName(QStringLiteral("vokFindBar"));
    m_pBar->setMovable(false);
    m_pBar->addWidget(new QLabel(QStringLiteral("Find: ")));
    m_pEdit = new FindEdit(*this);
    m_pEdit->setObjectName(QStringLiteral("vokFindText"));
    m_pEdit->setMinimumWidth(180);
    m_pEdit->setClearButtonEnabled(true);
    m_pEdit->setAccessibleName(QStringLiteral("Find text"));
    m_pBar->addWidget(m_pEdit);
    QAction* previous = m_pBar->addAction(QStringLiteral("Previous"));
    QAction* next = m_pBar->addAction(QStringLiteral("Next"));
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
        m_pWhat[i]->setChecked(true);
        QObject::connect(m_pWhat[i], &QAction::toggled, [this] { Invalidate(); });
    }
    what->setMenu(menu);
    m_pBar->addWidget(what);
    QAction* close = m_pBar->addAction(QStringLiteral("Close"));
    m_pBar->widgetForAction(close)->setAccessibleName(QStringLiteral("Close the find bar"));
    QObject::connect(close, &QAction::triggered, [this] { Close(); });

    QObject::connect(m_pEdit, &QLineEdit::textChanged, [this] { Invalidate(); });
    QObject::connect(m_pMatchCase, &QCheckBox::toggled, [this] { Invalidate(); });
    QObject::connect(m_pWholeWord, &QCheckBox::toggled, [this] { Invalidate(); });

    pMainWindow->addToolBarBreak(Qt::TopToolBarArea);
    pMainWindow->addToolBar(Qt::TopToolBarArea, m_pBar);
    m_pBar->hide();
}

QWidget* CVokFindBar::GetWidget() const {
    return m_pBar;
}

void CVokFindBar::Open() {
    if (m_pBar == nullptr) {
        return;
    }
    if (!m_pBar->isVisible()) {
        QWidget* focus = QApplication::focusWidget();
        m_pFocusBefore = focus != nullptr && !m_pBar->isAncestorOf(focus) ? focus : nullptr;
        m_pBar->show();
    }
    // Opening counts again: the table may have changed in ways no view announced (a cell edit).
    Invalidate();
    m_pEdit->setFocus(Qt::ShortcutFocusReason);
    m_pEdit->selectAll();
}

void CVokFindBar::Close() {
    if (m_pBar == nullptr || !m_pBar->isVisible()) {
        return;
    }
    m_pBar->hide();
    m_frame.CheckStateText();
    // After a step the keyboard goes to the match, else back where it was. That widget may be
    // gone (a form replaced meanwhile).
    QWidget* before = m_pFocusBefore.data();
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
    options.what = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_pWhat[i]->isChecked()) {
            options.what |= kWhatBits[i];
        }
    }
    return options;
}

void CVokFindBar::Count() {
    // Counting again keeps the place: the step goes on from the match gone to last.
    const CVokFindMatch* last =
        m_nCurrent >= 0 && m_nCurrent < GetMatchCount() ? &m_matches[m_nCurrent] : nullptr;
    CVokFindMatch kept;
    if (last != nullptr) {
        kept = *last;
    }
    m_matches.clear();
    m_bCounted = TRUE;
    auto* doc = dynamic_cast<CVokDoc*>(m_frame.GetActiveDocument());
    if (doc != nullptr) {
        m_matches = CVokTableSearch(GetText(), GetOptions()).FindAll(doc->m_partList);
    }
    int found = -1;
    if (last != nullptr) {
        for (int i = 0; i < GetMatchCount(); ++i) {
            const CVokFindMatch& m = m_matches[i];
            if (m.place == kept.place && m.part == kept.part && m.row == kept.row &&
                m.prop == kept.prop && m.inValue == kept.inValue) {
                found = i;
                break;
            }
        }
    }
    m_nCurrent = found;
}

BOOL CVokFindBar::StillMatches(const CVokFindMatch& match, const CVokTableSearch& search) const {
    auto* doc = dynamic_cast<CVokDoc*>(m_frame.GetActiveDocument());
    if (doc == nullptr || match.part == nullptr ||
        doc->m_partList.GetObjPosition(static_cast<CVokNamedObj*>(match.part), 0) < 0) {
        return FALSE;
    }
    if (match.row != nullptr && match.part->GetRowPosition(match.row) < 0) {
        return FALSE;
    }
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

void CVokFindBar::FindNext(BOOL bBackwards) {
    if (GetText().IsEmpty()) {
        Open();
        return;
    }
    if (!m_bCounted) {
        Count();
    }
    const int count = GetMatchCount();
    if (count == 0) {
        ShowStatus("No match for \"" + GetText() + "\"");
        return;
    }
    const CVokTableSearch search(GetText(), GetOptions());
    int at = m_nCurrent;
    BOOL wrapped = FALSE;
    for (int tries = 0; tries < count; ++tries) {
        if (bBackwards) {
            at = at <= 0 ? count - 1 : at - 1;
            wrapped = wrapped || (m_nCurrent >= 0 && at == count - 1);
        } else {
            at = at < 0 || at >= count - 1 ? 0 : at + 1;
            wrapped = wrapped || (m_nCurrent >= 0 && at == 0);
        }
        if (StillMatches(m_matches[at], search)) {
            m_nCurrent = at;
            // The keyboard stays in the bar, for the next step; Escape hands it to the match.
            const bool typing = m_pEdit != nullptr && m_pEdit->hasFocus();
            VokGoToPlace(m_frame, VokPlaceOfMatch(m_matches[at]), FALSE);
            if (typing) {
                m_pEdit->setFocus(Qt::OtherFocusReason);
            }
            CString status;
            status.Format("match %d of %d", at + 1, count);
            if (wrapped) {
                status += bBackwards ? " (wrapped around to the last match)"
                                     : " (wrapped around to the first match)";
            }
            ShowStatus(status);
            return;
        }
    }
    // Every kept match went stale: count again from the start next time.
    Invalidate();
    m_matches.clear();
    m_nCurrent = -1;
    ShowStatus("No match for \"" + GetText() + "\"");
}

void CVokFindBar::ShowStatus(const CString& text) {
    // The text tells where the bar is in its matches: it goes when the bar closes.
    m_frame.ShowStateText(text, [this] { return IsOpen() != FALSE; });
}
