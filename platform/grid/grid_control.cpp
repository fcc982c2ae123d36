/*
 * Edits grid cells in place with Qt widgets, a line edit or a combo box, behind the common
 * CGXControl interface. GetEditor has to come first, because it creates the widget that Init fills
 * and Show places and focuses; GetEditText then reads the result. User changes reach the grid
 * through NotifyModified and NotifyChosen, which m_bLoading mutes while Init runs. The combo box
 * also filters the events of its list popup, to tell a choice made in the open list from other
 * changes.
 */
#include "grid/grid_control.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

#include "grid/grid_core.h"
#include "grid/grid_text.h"

namespace {
// The editor shows the text in the cell's own font.
void ApplyCellFont(QWidget* editor, const CGXStyle& style) {
    // Starting from the parent's font, only what the cell style includes is replaced: a style with
    // just italic keeps the parent's weight and underline.
    QFont font = editor->parentWidget() != nullptr ? editor->parentWidget()->font() : QFont();
    const CGXFont& cellFont = style.GetFontRef();
    if (cellFont.GetIncludeWeight()) {
        // Qt's weight scale runs from 1 to 1000, so a stored 0 becomes 1.
        font.setWeight(static_cast<QFont::Weight>(std::clamp(cellFont.GetWeight(), 1, 1000)));
    }
    if (cellFont.GetIncludeItalic()) {
        font.setItalic(cellFont.GetItalic() != FALSE);
    }
    if (cellFont.GetIncludeUnderline()) {
        font.setUnderline(cellFont.GetUnderline() != FALSE);
    }
    editor->setFont(font);
}
} // namespace

CGXControl::CGXControl(CGXGridCore* pGrid) : m_pGrid(pGrid) {}

CGXControl::~CGXControl() = default;

void CGXControl::Hide() {}

bool CGXControl::WantsKey(int) const {
    return false;
}

// Filling the editor in Init is not an edit by the user, so nothing is reported while m_bLoading
// is set.
void CGXControl::NotifyModified() {
    if (!m_bLoading && m_pGrid != nullptr) {
        m_pGrid->ProcessEditorModified();
    }
}

void CGXControl::NotifyChosen() {
    if (!m_bLoading && m_pGrid != nullptr) {
        m_pGrid->ProcessEditorChosen();
    }
}

CGXEditControl::CGXEditControl(CGXGridCore* pGrid) : CGXControl(pGrid) {}

CGXEditControl::~CGXEditControl() {
    // The signal connection captures this object, so the widget must not outlive it.
    delete m_pEdit.data();
}

QWidget* CGXEditControl::GetEditor(QWidget* pCellArea) {
    // One line edit serves cell after cell in the same area; a different area gets a new widget,
    // and pointers returned earlier are then dead.
    if (m_pEdit == nullptr || m_pEdit->parentWidget() != pCellArea) {
        delete m_pEdit.data();
        m_pEdit = new QLineEdit(pCellArea);
        m_pEdit->setFrame(false);
        m_pEdit->hide();
        // textEdited reports the user's edits only, not setText. With the widget as context, the
        // connection ends when the widget does.
        QObject::connect(m_pEdit, &QLineEdit::textEdited, m_pEdit,
                         [this](const QString&) { NotifyModified(); });
    }
    return m_pEdit;
}

void CGXEditControl::Init(ROWCOL, ROWCOL, const CGXStyle& style) {
    m_bLoading = true;
    ApplyCellFont(m_pEdit, style);
    m_pEdit->setText(GXTextToQString(style.GetValueRef()));
    m_bLoading = false;
}

CString CGXEditControl::GetEditText() const {
    return m_pEdit != nullptr ? GXTextFromQString(m_pEdit->text()) : CString();
}

void CGXEditControl::Show(const QRect& rect, bool bTyped, bool) {
    m_pEdit->setGeometry(rect);
    // After a typed start the whole text is selected, so the next character entered replaces it;
    // otherwise the caret goes to the end for further editing.
    if (bTyped) {
        m_pEdit->selectAll();
    } else {
        m_pEdit->deselect();
        m_pEdit->end(false);
    }
    m_pEdit->show();
    m_pEdit->setFocus(Qt::OtherFocusReason);
}

// A left-over editor would show its text over the cell and stay in the Tab order.
void CGXEditControl::Hide() {
    if (m_pEdit != nullptr) {
        m_pEdit->hide();
    }
}

bool CGXEditControl::WantsKey(int nQtKey) const {
    return nQtKey == Qt::Key_Left || nQtKey == Qt::Key_Right;
}

CGXComboBoxWnd::CGXComboBoxWnd(CGXGridCore* pGrid) : CGXControl(pGrid) {}

CGXComboBoxWnd::~CGXComboBoxWnd() {
    delete m_pCombo.data();
}

BOOL CGXComboBoxWnd::Create(DWORD dwStyle, UINT nID) {
    m_dwStyle = dwStyle;
    m_nID = nID;
    // The low two bits are compared together: 3 gives a fixed list, while 2 leaves the text
    // editable.
    m_bDropDownList = (dwStyle & 0x3u) == 0x3u;
    // Deleting the old combo box makes the next GetEditor build one with the new style and ID.
    if (m_pCombo != nullptr) {
        delete m_pCombo.data();
    }
    return TRUE;
}

QWidget* CGXComboBoxWnd::GetEditor(QWidget* pCellArea) {
    if (m_pCombo != nullptr && m_pCombo->parentWidget() == pCellArea) {
        return m_pCombo;
    }
    delete m_pCombo.data();
    m_pCombo = new QComboBox(pCellArea);
    m_pCombo->setObjectName(QStringLiteral("gxcombo%1").arg(m_nID));
    m_pCombo->setEditable(!m_bDropDownList);
    m_pCombo->setFrame(false);
    m_pCombo->setMaxVisibleItems(8);
    // The list drops below the cell, as a grid's list does, instead of covering the cell.
    m_pCombo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_pCombo->view()->setVerticalScrollBarPolicy(
        (m_dwStyle & 0x00200000u) != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_pCombo->hide();
    QComboBox* combo = m_pCombo;
    // Unlike textEdited, this signal also fires for changes made by code, such as the clear and
    // setCurrentIndex calls in Init, so it relies on the m_bLoading check.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [this](int) { NotifyModified(); });
    // Qt can also send this signal with the list closed, for instance when an arrow key changes
    // the entry; m_bListShown keeps that from ending the edit.
    QObject::connect(combo, &QComboBox::textActivated, combo, [this](const QString&) {
        // A choice made in the open list completes the edit.
        if (m_bListShown) {
            m_bListShown = false;
            NotifyChosen();
        }
    });
    if (combo->isEditable()) {
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                         [this](const QString&) { NotifyModified(); });
    }
    // The list lives in a popup window of its own, so the filter goes on that window rather than
    // on the combo box.
    QWidget* popup = combo->view()->window();
    popup->installEventFilter(&m_popupWatcher);
    m_popupWatcher.m_pOwner = this;
    return m_pCombo;
}

bool CGXComboBoxWnd::PopupWatcher::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && m_pOwner->m_bPressOpen) {
        // The list takes every mouse event while open, so the release of the click on the
        // cell's button comes here, outside the list, and would close the list at once.
        m_pOwner->m_bPressOpen = false;
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // A new press starts a click of its own, whose release must get through to the list.
        m_pOwner->m_bPressOpen = false;
    } else if (event->type() == QEvent::Show) {
        m_pOwner->m_bListShown = true;
    } else if (event->type() == QEvent::Hide) {
        // m_bListShown outlasts the hide until the zero timer runs, so the textActivated handler
        // still finds it set. The timer is tied to the watcher and does not fire once that is
        // gone.
        m_pOwner->m_bPressOpen = false;
        // The choice, if any, is reported right after the list hides. The combo box may be on
        // its way out here, so nothing of it is touched.
        QTimer::singleShot(0, this, [owner = m_pOwner] { owner->m_bListShown = false; });
    }
    return false;
}

void CGXComboBoxWnd::Init(ROWCOL, ROWCOL, const CGXStyle& style) {
    m_bLoading = true;
    ApplyCellFont(m_pCombo, style);
    // Kept so that GetEditText can hand the old text back if nothing gets chosen.
    m_strStart = style.GetValueRef();
    if (m_bFillWithChoiceList) {
        m_pCombo->clear();
        CStringArray choices;
        style.GetChoices(choices);
        for (int i = 0; i < choices.GetSize(); ++i) {
            m_pCombo->addItem(GXTextToQString(choices[i]));
        }
    }
    const QString text = GXTextToQString(m_strStart);
    int index = -1;
    // Without m_bDispChoice the cell stores the entry's position: "2" selects the third entry,
    // while "abc", "-1" or "7" in a list of five select none.
    if (!m_bDispChoice) {
        bool ok = false;
        index = text.toInt(&ok);
        if (!ok || index < 0 || index >= m_pCombo->count()) {
            index = -1;
        }
    } else {
        // The exact match goes first so that entries differing only in case stay distinct; the
        // second search ignores case.
        index = m_pCombo->findText(text, Qt::MatchExactly);
        if (index < 0) {
            index = m_pCombo->findText(text, Qt::MatchFixedString);
        }
    }
    m_pCombo->setCurrentIndex(index);
    // Setting the index also changes the edit text, so the cell's own text is put back afterwards;
    // this keeps a text that is not in the list.
    if (m_pCombo->isEditable()) {
        m_pCombo->setEditText(text);
    }
    m_bListShown = false;
    m_bPressOpen = false;
    m_bLoading = false;
}

CString CGXComboBoxWnd::GetEditText() const {
    if (m_pCombo == nullptr) {
        return CString();
    }
    if (!m_pCombo->isEditable() && m_pCombo->currentIndex() < 0) {
        // Nothing chosen: the cell keeps the text it had.
        return m_strStart;
    }
    // The reverse of the lookup in Init: the third entry is returned as "2".
    if (!m_bDispChoice && !m_pCombo->isEditable()) {
        CString index;
        index.Format("%d", m_pCombo->currentIndex());
        return index;
    }
    return GXTextFromQString(m_pCombo->currentText());
}

void CGXComboBoxWnd::Show(const QRect& rect, bool bTyped, bool bOpenList) {
    m_pCombo->setGeometry(rect);
    m_pCombo->show();
    m_pCombo->setFocus(Qt::OtherFocusReason);
    // An edit started by typing keeps the list closed even when bOpenList is set.
    if (bOpenList && !bTyped) {
        m_pCombo->showPopup();
    }
}

void CGXComboBoxWnd::Hide() {
    if (m_pCombo == nullptr) {
        return;
    }
    // Cleared before the popup closes, so that an activation arriving afterwards is not reported
    // as a choice.
    m_bListShown = false;
    m_bPressOpen = false;
    if (m_pCombo->view()->isVisible()) {
        m_pCombo->hidePopup();
    }
    m_pCombo->hide();
}

bool CGXComboBoxWnd::WantsKey(int nQtKey) const {
    // With this flag set the answer is true for whatever key is asked about.
    if (m_bWantArrowKeys) {
        return true;
    }
    // An editable text still moves its caret with Left and Right.
    return m_pCombo != nullptr && m_pCombo->isEditable() &&
           (nQtKey == Qt::Key_Left || nQtKey == Qt::Key_Right);
}

// Has to be called while the button press that opened the list is still down: the popup filter
// then swallows the release that follows. With the list closed it only clears the flag.
void CGXComboBoxWnd::KeepPopupOverRelease() {
    m_bPressOpen = IsPopupOpen();
}

bool CGXComboBoxWnd::IsPopupOpen() const {
    return m_pCombo != nullptr && m_pCombo->view()->isVisible();
}

// Null until GetEditor has built the combo box, and again after Create has dropped it.
QComboBox* CGXComboBoxWnd::GetComboBox() const {
    return m_pCombo.data();
}
