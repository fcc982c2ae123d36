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

    UINT m_nIDTemplate;

private:
    BOOL CreateControls(const AFX_DLGTEMPLATE* pTemplate);
};
