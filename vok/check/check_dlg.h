#pragma once

#include <functional>
#include <vector>

#include "afx/ui/dialog.h"
#include "vok/file/line_map.h"
#include "vok/resources/resource.h"

// What a listed line names: an object of the document, or a line of a refused file.
struct CVokCheckTarget {
    CVokLineMap::Kind kind = CVokLineMap::kindNone;
    void* object = nullptr; // compared with the document's objects, never read through
    int fileLine = 0;
};

// The modeless results dialog of checks and refused loads. Each one stays up until its OK
// button closes it; the object then deletes itself.
//
// A listed line may name a place: the part, header or row of the check message it belongs to,
// or the line of the refused file. Double-clicking the line (or Enter on it) goes to the object;
// the editor button opens the refused file at the line.
class CVokCheckDlg : public CDialog {
public:
    using Target = CVokCheckTarget;
    // Goes to a target's object; installed by the main window. The object may be gone.
    using GoToHandler = std::function<void(const Target&)>;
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

    // Appends a line with what it names.
    void AddLine(const CString& text, const Target& target = Target());
    const Target& GetTarget(int nIndex) const;
    // The refused file that the editor button opens; the button shows only with a path and
    // a listed line that names a line of the file, so call it after the lines are added.
    void SetRefusedFile(const CString& path);

    // Whether a save whose check passes shows its results: the user's choice, by the check box
    // of this window, kept in the settings; on until turned off.
    static BOOL ShowsPassedSaves();
    static void SetShowsPassedSaves(BOOL bShow);
    // Goes to the place of line nIndex: its object, or nothing for a line without one.
    void GoToLine(int nIndex);
    // Starts the user's text editor on the refused file at the selected line's file line (or
    // the first line that has one).
    void OpenInTextEditor();

    static void SetGoToHandler(GoToHandler handler);
    // The objects of a document that is being emptied: no listed line names them any more.
    static void ForgetObjects();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;
    // Enter on a line that names a place goes there; otherwise it closes the dialog.
    void OnOK() override;
    void OnListDblClk();
    void OnOpenEditor();
    void OnShowPassedClicked();
    BOOL OnInitDialog() override;
    LRESULT OnComeToFront(WPARAM, LPARAM);

private:
    BOOL m_bCreated = FALSE;
    std::vector<Target> m_targets;
    CString m_refusedFile;

    DECLARE_MESSAGE_MAP()
};
