#pragma once

#include "afx/ui/controls.h"
#include "afx/ui/resources.h"

class CDataExchange;

// A dialog from a template: modal with DoModal (a nested event loop; the test seams may answer
// in its place), or modeless with Create. OK runs the data exchange and ends with IDOK; Cancel
// ends with IDCANCEL without it.
class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr) = delete;
    ~CDialog() override;

    virtual INT_PTR DoModal();
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const AFX_DLGTEMPLATE* lpDialogTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);
    BOOL InitModalIndirect(const AFX_DLGTEMPLATE* lpDialogTemplate, CWnd* pParentWnd = nullptr);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // Converts a rectangle from dialog units of this dialog's font into pixels.
    void MapDialogRect(LPRECT lpRect) const;
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;

    UINT GetTemplateID() const { return m_nIDHelp; }
    const AFX_DLGTEMPLATE* GetTemplate() const { return m_lpDialogTemplate; }
    BOOL IsModal() const { return m_bModal; }

    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

protected:
    UINT m_nIDHelp = 0;
    const AFX_DLGTEMPLATE* m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;
    BOOL m_bModal = FALSE;
    int m_nModalResult = -1;
    BOOL m_bEnded = FALSE;
    void* m_pModalLoop = nullptr;

    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// Data exchange between a window's controls and member variables.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate; // TRUE: controls -> members
    CWnd* m_pDlgWnd;

    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Stops the exchange (UpdateData then returns FALSE) after a failed validation.
    void Fail();
    BOOL m_bFailed = FALSE;
    HWND m_hWndLastControl = nullptr;
};

// Attaches rControl to control nIDC once, so the object stands for the template's control.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// value is the index of the checked button in the group that starts at nIDC, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
