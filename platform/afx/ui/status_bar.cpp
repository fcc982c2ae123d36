/*
 * Shows a row of text panes in a Qt status bar and keeps the key indicators in line with the
 * keyboard. Create makes the bar and hands it to the frame's main window; SetIndicators then
 * builds the panes, which live in the Qt widget rather than in CStatusBar. Text for the first pane
 * travels as window text through WM_SETTEXT to its label, while other panes are written directly.
 * OnUpdateCmdUI refreshes the toggle key panes and has to run again whenever their key state may
 * have changed.
 */
#include "afx/ui/status_bar.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <vector>

#include "afx/ui/frame_wnd.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/window_api.h"

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

class CStatusBarWidget : public QStatusBar {
public:
    explicit CStatusBarWidget(QWidget* parent) : QStatusBar(parent) { setSizeGripEnabled(true); }
    // Entry i of all three vectors describes the same pane, so they must be filled and cleared
    // together.
    std::vector<QLabel*> m_panes;
    std::vector<UINT> m_ids;
    // The full text is kept here because the label itself is emptied while the key is off.
    std::vector<QString> m_indicatorText;
};

// Null when the handle has no widget of this type, as before Create; callers test for it.
CStatusBarWidget* BarWidget(HWND hWnd) {
    return dynamic_cast<CStatusBarWidget*>(AfxGetWidget(hWnd));
}

QWidget* CreateStatusBarWidget(const CREATESTRUCT&, QWidget* pParent) {
    return new CStatusBarWidget(pParent);
}

// The window text is the text of the first pane.
LRESULT StatusBarWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    if (nMsg == WM_SETTEXT) {
        CStatusBarWidget* bar = BarWidget(hWnd);
        // Before SetIndicators there is no label to update. The text is still kept as window text,
        // and SetIndicators picks it up from there.
        if (bar != nullptr && !bar->m_panes.empty()) {
            bar->m_panes.front()->setText(AfxToQString(reinterpret_cast<LPCTSTR>(lParam)));
        }
    }
    return result;
}

LPCTSTR StatusBarClassName() {
    static const char* const name = [] {
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = &StatusBarWndProc;
        wc.lpszClassName = "msctls_statusbar32";
        AfxRegisterWidgetClass(&wc, &CreateStatusBarWidget);
        return "msctls_statusbar32";
    }();
    return name;
}

// A string resource takes precedence over the built-in key names. The separator and unknown ids
// without a resource give an empty text.
QString IndicatorText(UINT nID) {
    CString text;
    if (nID != ID_SEPARATOR && text.LoadString(nID)) {
        return AfxToQString(text);
    }
    switch (nID) {
    case ID_INDICATOR_CAPS:
        return QStringLiteral("CAP");
    case ID_INDICATOR_NUM:
        return QStringLiteral("NUM");
    case ID_INDICATOR_SCRL:
        return QStringLiteral("SCRL");
    default:
        return {};
    }
}

// The result 0 marks a pane that follows no toggle key, which OnUpdateCmdUI leaves alone.
int ToggleKeyOf(UINT nID) {
    switch (nID) {
    case ID_INDICATOR_CAPS:
        return static_cast<int>(VK_CAPITAL);
    case ID_INDICATOR_NUM:
        return static_cast<int>(VK_NUMLOCK);
    case ID_INDICATOR_SCRL:
        return static_cast<int>(VK_SCROLL);
    default:
        return 0;
    }
}

} // namespace

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

QStatusBar* CStatusBar::GetQStatusBar() const {
    return BarWidget(m_hWnd);
}

// The CBRS_ bits describe docking and are not window styles, so they are masked out for CreateEx,
// while AttachToFrame gets the full value.
BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    if (pParentWnd == nullptr ||
        !CWnd::CreateEx(0, StatusBarClassName(), nullptr, (dwStyle & ~CBRS_ALL) | WS_CHILD, 0, 0, 0,
                        0, pParentWnd->GetSafeHwnd(),
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(nID)))) {
        return FALSE;
    }
    AttachToFrame(pParentWnd, dwStyle);
    CFrameWnd* pFrame = GetDockingFrame();
    QMainWindow* mw = pFrame != nullptr ? pFrame->GetMainWindow() : nullptr;
    if (mw != nullptr) {
        // QMainWindow takes ownership of the status bar it is given and deletes the one it had
        // before.
        mw->setStatusBar(GetQStatusBar());
    }
    return TRUE;
}

// Replaces all panes, so label pointers obtained earlier from GetPaneLabel become invalid. Bad
// arguments return FALSE before anything is changed.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    CStatusBarWidget* bar = BarWidget(m_hWnd);
    if (bar == nullptr || nIDCount < 1 || lpIDArray == nullptr) {
        return FALSE;
    }
    for (QLabel* label : bar->m_panes) {
        // Qt's removeWidget only takes the label out of the bar; it has to be deleted separately.
        bar->removeWidget(label);
        delete label;
    }
    bar->m_panes.clear();
    bar->m_ids.clear();
    bar->m_indicatorText.clear();
    for (int i = 0; i < nIDCount; ++i) {
        const UINT nID = lpIDArray[i];
        auto* label = new QLabel(bar);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        const QString text = IndicatorText(nID);
        bar->m_panes.push_back(label);
        bar->m_ids.push_back(nID);
        bar->m_indicatorText.push_back(text);
        if (i == 0) {
            label->setFrameShape(QFrame::NoFrame);
            // The stretch factor gives the first pane the spare width. The others are permanent
            // widgets, which Qt keeps at the right end.
            bar->addWidget(label, 1);
        } else {
            // The pane keeps the width of its text whether the key is on or off.
            label->setAlignment(Qt::AlignCenter);
            label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 12);
            bar->addPermanentWidget(label);
        }
    }
    CString text;
    // Text set earlier survives the rebuild; only an empty bar asks the frame for its idle
    // message.
    GetWindowText(text);
    if (text.IsEmpty()) {
        if (CFrameWnd* pFrame = GetDockingFrame()) {
            pFrame->GetMessageString(AFX_IDS_IDLEMESSAGE, text);
        }
    }
    SetPaneText(0, text);
    // The labels start empty, so this fills in the indicators whose key is already on. Other panes
    // stay empty until SetPaneText.
    OnUpdateCmdUI(GetDockingFrame(), TRUE);
    return TRUE;
}

int CStatusBar::GetCount() const {
    CStatusBarWidget* bar = BarWidget(m_hWnd);
    return bar == nullptr ? 0 : static_cast<int>(bar->m_panes.size());
}

// Gives 0 for an index out of range.
UINT CStatusBar::GetItemID(int nIndex) const {
    CStatusBarWidget* bar = BarWidget(m_hWnd);
    if (bar == nullptr || nIndex < 0 || nIndex >= GetCount()) {
        return 0;
    }
    return bar->m_ids[static_cast<size_t>(nIndex)];
}

// With duplicate ids the first pane is found; -1 means none.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemID(i) == nIDFind) {
            return i;
        }
    }
    return -1;
}

QLabel* CStatusBar::GetPaneLabel(int nIndex) const {
    CStatusBarWidget* bar = BarWidget(m_hWnd);
    if (bar == nullptr || nIndex < 0 || nIndex >= GetCount()) {
        return nullptr;
    }
    return bar->m_panes[static_cast<size_t>(nIndex)];
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL) {
    if (nIndex == 0) {
        // The first pane is the window text, so that SetWindowText and GetWindowText agree.
        SetWindowText(lpszNewText);
        // FALSE here means there is no pane yet, although the window text has been stored.
        return GetCount() > 0;
    }
    QLabel* label = GetPaneLabel(nIndex);
    if (label == nullptr) {
        return FALSE;
    }
    label->setText(AfxToQString(lpszNewText));
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const {
    CString text;
    GetPaneText(nIndex, text);
    return text;
}

// Pane 0 is read from the window text and so works even before any pane exists; a bad index gives
// an empty string.
void CStatusBar::GetPaneText(int nIndex, CString& rString) const {
    if (nIndex == 0) {
        GetWindowText(rString);
        return;
    }
    QLabel* label = GetPaneLabel(nIndex);
    rString = label != nullptr ? AfxFromQString(label->text()) : CString();
}

// Text put into a toggle key pane with SetPaneText lasts only until this runs and finds a
// different text due.
void CStatusBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {
    CStatusBarWidget* bar = BarWidget(m_hWnd);
    if (bar == nullptr) {
        return;
    }
    for (size_t i = 1; i < bar->m_panes.size(); ++i) {
        const int vk = ToggleKeyOf(bar->m_ids[i]);
        if (vk == 0) {
            continue;
        }
        // The low bit of GetKeyState is the toggle state; whether the key is held down is in the
        // high bit.
        const bool on = (::GetKeyState(vk) & 1) != 0;
        const QString text = on ? bar->m_indicatorText[i] : QString();
        // Comparing first avoids needless label updates when nothing has changed.
        if (bar->m_panes[i]->text() != text) {
            bar->m_panes[i]->setText(text);
        }
    }
}
