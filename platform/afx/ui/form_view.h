#pragma once

#include "afx/ui/scroll_view.h"

class CDataExchange;
struct AFX_DLGTEMPLATE;

// The framework's CFormView; the editor's forms (CVokFormView) derive from it in
// vok/views/form_view.h.
//
// A view made from a dialog template: the template's controls sit on the scroll surface at
// their dialog-unit positions, and the view scrolls when the pane is smaller than the template.
// Buttons send their commands to the view, which routes them on to its document.
//
// Like a dialog, the form does not keep the keyboard itself: given the focus, it hands it on to
// the control that had it last in the form, or else to GetFirstFocusControl, with the reason it
// came by (so a control can tell Tab from a click). Shift+Tab from its first control passes
// through the form to the window before it.
class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    ~CFormView() override;

    UINT GetTemplateID() const { return m_nIDTemplate; }
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);
    // Dialog units of the template's font into pixels.
    void MapDialogRect(LPRECT lpRect) const;

protected:
    explicit CFormView(UINT nIDTemplate);

    // The control that takes the focus when the form gets it and no control of the form had it
    // before (or that one can take it no more): the first in tab order. nullptr leaves the
    // keyboard with the form.
    virtual CWnd* GetFirstFocusControl();

    void OnFocusWithin(CWnd* pFocusWnd) override;
    void OnSetFocus(CWnd* pOldWnd);

    UINT m_nIDTemplate;
    // The control of the form that had the keyboard last, or nullptr.
    HWND m_hWndFocus = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateControls(const AFX_DLGTEMPLATE* pTemplate);
    // The child of the form that holds hWnd (itself or an ancestor), or nullptr.
    HWND ControlHolding(HWND hWnd) const;
    // Gives the focus to the window before the form in Tab order, outside the form.
    BOOL FocusBeforeForm();
};
