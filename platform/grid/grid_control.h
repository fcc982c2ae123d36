#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include "grid/grid_style.h"

class CGXGridCore;
class QWidget;
class QLineEdit;
class QComboBox;

// A cell control: the editor that the grid shows over a cell while it is being edited. Controls
// are registered with a grid under a control id; a cell's style names the id of its control.
class CGXControl {
public:
    explicit CGXControl(CGXGridCore* pGrid);
    virtual ~CGXControl();
    CGXControl(const CGXControl&) = delete;
    CGXControl& operator=(const CGXControl&) = delete;

    CGXGridCore* Grid() const { return m_pGrid; }

    // The editor widget, made on first use as a child of the grid's cell area.
    virtual QWidget* GetEditor(QWidget* pCellArea) = 0;
    // Loads the text (and choices) of the cell about to be edited.
    virtual void Init(ROWCOL nRow, ROWCOL nCol, const CGXStyle& style) = 0;
    virtual CString GetEditText() const = 0;
    // Shows the editor over rect. In place, the text stays and the caret goes to its end; for a
    // typed start the text is selected so that the key the grid passes on replaces it.
    virtual void Show(const QRect& rect, bool bTyped, bool bOpenList) = 0;
    virtual void Hide();
    // The arrow keys that the grid leaves to the editor (Left/Right for a text, none for a list).
    virtual bool WantsKey(int nQtKey) const;
    virtual bool IsDropDownList() const { return false; }
    // True while a part of the control outside its editor (a list) is open.
    virtual bool IsPopupOpen() const { return false; }
    // A mouse press opened the list: the release of that same click does not close it again.
    virtual void KeepPopupOverRelease() {}

protected:
    // The user changed the text.
    void NotifyModified();
    // The user made a choice that completes the edit.
    void NotifyChosen();
    // Signals are ignored while a control loads a cell.
    bool m_bLoading = false;

private:
    CGXGridCore* m_pGrid;
};

// The default control: a frameless line edit over the cell.
class CGXEditControl : public CGXControl {
public:
    explicit CGXEditControl(CGXGridCore* pGrid);
    ~CGXEditControl() override;

    QWidget* GetEditor(QWidget* pCellArea) override;
    void Init(ROWCOL nRow, ROWCOL nCol, const CGXStyle& style) override;
    CString GetEditText() const override;
    void Show(const QRect& rect, bool bTyped, bool bOpenList) override;
    void Hide() override;
    bool WantsKey(int nQtKey) const override;

private:
    QPointer<QLineEdit> m_pEdit;
};

// A combo box cell control. With the drop-down-list style the cell takes one of the entries of
// its choice list; the list opens at once when the edit starts in place.
class CGXComboBoxWnd : public CGXControl {
public:
    explicit CGXComboBoxWnd(CGXGridCore* pGrid);
    ~CGXComboBoxWnd() override;

    // dwStyle: bit 0x00200000 a vertical scroll bar in the list; low bits 3 a drop-down list
    // (only entries of the list), 2 a drop-down with an editable text.
    BOOL Create(DWORD dwStyle, UINT nID);
    UINT GetDlgCtrlID() const { return m_nID; }

    // Fill the list from the cell's choice list each time the control opens on a cell.
    BOOL m_bFillWithChoiceList = TRUE;
    // TRUE: the cell's value is the text of the chosen entry; FALSE: its zero-based index.
    BOOL m_bDispChoice = TRUE;
    // FALSE leaves the arrow keys to the grid: they end the edit and move the current cell.
    BOOL m_bWantArrowKeys = FALSE;

    QWidget* GetEditor(QWidget* pCellArea) override;
    void Init(ROWCOL nRow, ROWCOL nCol, const CGXStyle& style) override;
    CString GetEditText() const override;
    void Show(const QRect& rect, bool bTyped, bool bOpenList) override;
    void Hide() override;
    bool WantsKey(int nQtKey) const override;
    bool IsDropDownList() const override { return m_bDropDownList; }
    bool IsPopupOpen() const override;
    void KeepPopupOverRelease() override;

    // The Qt combo box, for tests and for pictures of the open list.
    QComboBox* GetComboBox() const;

private:
    // Tells when the list is open, so that only a choice made in it completes the edit, and
    // keeps it open over the release of the click that opened it.
    class PopupWatcher : public QObject {
    public:
        bool eventFilter(QObject* watched, QEvent* event) override;
        CGXComboBoxWnd* m_pOwner = nullptr;
    };

    QPointer<QComboBox> m_pCombo;
    PopupWatcher m_popupWatcher;
    bool m_bListShown = false;
    // The list opened on a mouse press whose release has not come yet.
    bool m_bPressOpen = false;
    DWORD m_dwStyle = 0x00200003;
    UINT m_nID = 0;
    bool m_bDropDownList = true;
    CString m_strStart;
};
