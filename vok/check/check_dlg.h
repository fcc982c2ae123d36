#pragma once

#include <vector>

#include "afx/ui/dialog.h"
#include "vok/resources/resource.h"

// The modeless results dialog of checks and refused loads. Each one stays up until its OK
// button closes it; the object then deletes itself.
class CVokCheckDlg : public CDialog {
public:
    static constexpr UINT WM_VOK_COME_TO_FRONT = WM_APP + 0x151;

    explicit CVokCheckDlg(CWnd* pParent = nullptr);
    ~CVokCheckDlg() override;

    BOOL Create(UINT nIDTemplate = IDD_VOK_CHECK, CWnd* pParentWnd = nullptr) override;

    CListBox m_listBox;

    // The dialogs on screen, oldest first.
    static const std::vector<CVokCheckDlg*>& OpenDialogs();
    // Every line of the list box, in order.
    std::vector<CString> GetLines() const;
    // Shows the dialog owned by the main window, raised above it and with the keyboard: a
    // dialog made before the main window existed is handed to it here.
    void ShowInFront();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;
    LRESULT OnComeToFront(WPARAM, LPARAM);

private:
    BOOL m_bCreated = FALSE;

    DECLARE_MESSAGE_MAP()
};
