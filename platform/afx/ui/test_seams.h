#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "afx/ui/services.h"

class CDialog;
class CMenu;

// The outside effects of the framework, one seam each. With no seams installed the framework
// does the real thing; tests install one to record what would be shown or started and to give
// scripted answers. Only tests install seams.
class CAfxTestSeams {
public:
    virtual ~CAfxTestSeams() = default;

    // A message box is about to be shown; the result is the button "pressed".
    virtual int OnMessageBox(const CString& strText, const CString& strCaption, UINT nType) = 0;
    // A message box whose buttons carry texts of their own; they answer as the type's buttons.
    virtual int OnMessageBoxButtons(const CString& strText, const CString& strCaption, UINT nType,
                                    const std::vector<CString>& buttons) {
        (void)buttons;
        return OnMessageBox(strText, strCaption, nType);
    }
    // A modal dialog is up (initialised, controls filled). Return a button id to press it
    // (IDOK runs OnOK with its data exchange), or nothing to run the dialog's own loop. A press
    // that does not end the dialog (failed validation) ends it with IDCANCEL.
    virtual std::optional<int> OnModalDialog(CDialog& dlg) = 0;
    // A file dialog; the chosen path, or nothing for Cancel.
    virtual std::optional<CString> OnFileDialog(BOOL bOpenFileDialog, const CString& strTitle,
                                                const CString& strFilter,
                                                const CString& strInitialPath) = 0;
    // The shell is asked to open a file or address; FALSE makes it fail.
    virtual BOOL OnShellOpen(const CString& strTarget) = 0;
    // A process is to be started; FALSE makes the start fail.
    virtual BOOL OnStartProcess(const std::vector<CString>& argv, BOOL bDetached) = 0;
    // A popup menu is about to be shown at (x, y), its items updated. Return the command id
    // "chosen" (0 dismisses the menu), or nothing to show the real menu.
    virtual std::optional<UINT> OnPopupMenu(CMenu& menu, int x, int y) = 0;
};

void AfxSetTestSeams(CAfxTestSeams* pSeams);
CAfxTestSeams* AfxGetTestSeams();

// Seams that record everything and answer from queues (first in, first out). Without a
// scripted answer a message box answers with its default button, a modal dialog and a file
// dialog are cancelled, a popup menu is shown as usual, shell and process starts succeed.
class CAfxRecordingSeams : public CAfxTestSeams {
public:
    struct MessageBoxRecord {
        CString strText;
        CString strCaption;
        UINT nType;
        // The buttons' own texts, when the box gave them.
        std::vector<CString> buttons{};
    };
    struct DialogRecord {
        UINT nIDTemplate;
        CString strCaption;
    };
    struct FileDialogRecord {
        BOOL bOpen;
        CString strTitle;
        CString strFilter;
        CString strInitialPath;
    };
    struct ProcessRecord {
        std::vector<CString> argv;
        BOOL bDetached;
    };
    // A menu item as it was shown: separators have id 0 and no text, sub-menus id 0 and their
    // title.
    struct MenuItemRecord {
        UINT nID;
        CString strText;
        BOOL bEnabled;
    };
    struct PopupMenuRecord {
        std::vector<MenuItemRecord> items;
        int x;
        int y;
    };

    std::vector<MessageBoxRecord> m_messageBoxes;
    std::vector<DialogRecord> m_dialogs;
    std::vector<FileDialogRecord> m_fileDialogs;
    std::vector<CString> m_shellOpens;
    std::vector<ProcessRecord> m_processes;
    std::vector<PopupMenuRecord> m_popupMenus;

    std::deque<int> m_messageBoxAnswers;
    // A dialog answer may act on the live dialog first (tick a box, type a name).
    struct DialogAnswer {
        int nResult;
        void (*pfnBefore)(CDialog& dlg, void* pContext) = nullptr;
        void* pContext = nullptr;
    };
    std::deque<DialogAnswer> m_dialogAnswers;
    std::deque<std::optional<CString>> m_fileDialogAnswers;
    std::deque<UINT> m_popupMenuAnswers;
    BOOL m_bShellOpenSucceeds = TRUE;
    BOOL m_bProcessStartSucceeds = TRUE;

    int OnMessageBox(const CString& strText, const CString& strCaption, UINT nType) override;
    int OnMessageBoxButtons(const CString& strText, const CString& strCaption, UINT nType,
                            const std::vector<CString>& buttons) override;
    std::optional<int> OnModalDialog(CDialog& dlg) override;
    std::optional<CString> OnFileDialog(BOOL bOpenFileDialog, const CString& strTitle,
                                        const CString& strFilter,
                                        const CString& strInitialPath) override;
    BOOL OnShellOpen(const CString& strTarget) override;
    BOOL OnStartProcess(const std::vector<CString>& argv, BOOL bDetached) override;
    std::optional<UINT> OnPopupMenu(CMenu& menu, int x, int y) override;
};

// Installs seams for a scope and removes them again.
class CAfxSeamsScope {
public:
    explicit CAfxSeamsScope(CAfxTestSeams* pSeams) : m_pPrevious(AfxGetTestSeams()) {
        AfxSetTestSeams(pSeams);
    }
    ~CAfxSeamsScope() { AfxSetTestSeams(m_pPrevious); }
    CAfxSeamsScope(const CAfxSeamsScope&) = delete;
    CAfxSeamsScope& operator=(const CAfxSeamsScope&) = delete;

private:
    CAfxTestSeams* m_pPrevious;
};
