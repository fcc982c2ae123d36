/*
 * Implements a tool bar window as a Qt tool bar whose actions carry command ids. LoadToolBar and
 * SetButtons clear the bar, add buttons through AddButton, then call SetBarStyle again, because
 * tips and prompts are attached only to actions that already exist. A click travels from the
 * action's triggered signal to a WM_COMMAND sent to the docking frame, or to the parent window if
 * there is no frame. In the other direction, OnUpdateCmdUI hands each command button to the
 * command update with its target. Index-based functions count separators too, so an index means
 * the same position in all of them.
 */
#include "afx/ui/tool_bar.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMainWindow>
#include <QMetaEnum>
#include <QStyle>
#include <QToolBar>

#include "afx/ui/frame_wnd.h"
#include "afx/ui/menu.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/resources.h"
#include "afx/ui/window_internal.h"

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

// Tool tips only with CBRS_TOOLTIPS; the bar keeps its bar style in a property for this.
class CToolBarWidget : public QToolBar {
public:
    explicit CToolBarWidget(QWidget* parent) : QToolBar(parent) {
        setFloatable(false);
        setMovable(false);
    }
    bool m_bToolTips = false;

protected:
    // Covers tool tip events sent to the bar itself; returning true swallows the event before
    // QToolBar can show anything.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip && !m_bToolTips) {
            return true;
        }
        return QToolBar::event(e);
    }
    // Each button is a widget that receives its own tool tip events, so the bar filters them too.
    // SetBarStyle installs this filter on the buttons.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::ToolTip && !m_bToolTips) {
            return true;
        }
        return QToolBar::eventFilter(watched, e);
    }
};

QWidget* CreateToolBarWidget(const CREATESTRUCT&, QWidget* pParent) {
    return new CToolBarWidget(pParent);
}

LRESULT ToolBarWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
}

LPCTSTR ToolBarClassName() {
    // The static initializer runs once, so the class is registered on the first call and later
    // calls only return the name.
    static const char* const name = [] {
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = &ToolBarWndProc;
        wc.lpszClassName = "ToolbarWindow32";
        AfxRegisterWidgetClass(&wc, &CreateToolBarWidget);
        return "ToolbarWindow32";
    }();
    return name;
}

// Null means no host images. It is consulted while a button is being added, so a new provider
// affects only buttons added afterwards.
AfxToolBarIconProvider theIconProvider = nullptr;

// Tries the host's provider, then the style's standard pixmaps, then the icon theme. A null or
// empty name gives an empty icon without asking any of them.
QIcon ButtonIcon(LPCTSTR lpszImage, const QStyle* style) {
    if (lpszImage == nullptr || *lpszImage == '\0') {
        return {};
    }
    if (theIconProvider != nullptr) {
        if (QIcon own = theIconProvider(lpszImage); !own.isNull()) {
            return own;
        }
    }
    // The characters are tested left to right, so a name shorter than three characters stops at
    // its terminator. "SP_DialogSaveButton" resolves through the enum; an SP_ name the enum lacks
    // falls through to the theme lookup.
    if (lpszImage[0] == 'S' && lpszImage[1] == 'P' && lpszImage[2] == '_') {
        bool ok = false;
        const int value = QMetaEnum::fromType<QStyle::StandardPixmap>().keyToValue(lpszImage, &ok);
        if (ok) {
            return style->standardIcon(static_cast<QStyle::StandardPixmap>(value));
        }
    }
    return QIcon::fromTheme(QString::fromLatin1(lpszImage));
}

} // namespace

void AfxSetToolBarIconProvider(AfxToolBarIconProvider pfnProvider) {
    theIconProvider = pfnProvider;
}

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

QToolBar* CToolBar::GetQToolBar() const {
    return dynamic_cast<QToolBar*>(GetQWidget());
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID) {
    if (pParentWnd == nullptr) {
        return FALSE;
    }
    // The CBRS_ bits describe the bar, not the window, so they are masked out here and WS_CHILD is
    // forced on; AttachToFrame gets the full style. Create can pass zeros for the control style
    // and borders because neither is used.
    if (!CWnd::CreateEx(0, ToolBarClassName(), nullptr, (dwStyle & ~CBRS_ALL) | WS_CHILD, 0, 0, 0,
                        0, pParentWnd->GetSafeHwnd(),
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(nID)))) {
        return FALSE;
    }
    AttachToFrame(pParentWnd, dwStyle);
    SetBarStyle(m_dwStyle);
    // Without a docking frame the bar is left undocked, and creation still succeeds.
    if (CFrameWnd* pFrame = GetDockingFrame()) {
        pFrame->DockControlBar(this);
    }
    return TRUE;
}

// Walks the current actions and rebuilds their tips from the string resources, so it must run
// again whenever buttons are added.
void CToolBar::SetBarStyle(DWORD dwStyle) {
    CControlBar::SetBarStyle(dwStyle);
    auto* tb = dynamic_cast<CToolBarWidget*>(GetQWidget());
    if (tb == nullptr) {
        return;
    }
    tb->m_bToolTips = (dwStyle & CBRS_TOOLTIPS) != 0;
    for (QAction* a : tb->actions()) {
        const UINT nID = AfxActionCommandId(a);
        if (nID == 0) {
            continue;
        }
        CString text;
        CString prompt;
        CString tip;
        if (text.LoadString(nID)) {
            // The string holds prompt and tip separated by a newline: "Save the file\nSave" gives
            // the prompt "Save the file" and the tip "Save". Without a newline the whole string is
            // the prompt and the tip stays empty, in which case Qt uses the action's text as its
            // tool tip.
            const int nl = text.Find('\n');
            prompt = nl >= 0 ? text.Left(nl) : text;
            tip = nl >= 0 ? text.Mid(nl + 1) : CString();
        }
        a->setToolTip(AfxToQString(tip));
        a->setStatusTip((dwStyle & CBRS_FLYBY) != 0 ? AfxToQString(prompt) : QString());
        if (QWidget* button = tb->widgetForAction(a)) {
            button->setStatusTip(a->statusTip());
            button->setToolTip(a->toolTip());
            // Repeating this on later calls is harmless: Qt keeps a single entry for a filter
            // object installed twice.
            button->installEventFilter(tb);
        }
    }
}

// Callers must have checked that the Qt tool bar exists, as LoadToolBar and SetButtons do.
void CToolBar::AddButton(UINT nID, LPCTSTR lpszImage) {
    QToolBar* tb = GetQToolBar();
    if (nID == ID_SEPARATOR) {
        tb->addSeparator();
        return;
    }
    QAction* a = tb->addAction(ButtonIcon(lpszImage, tb->style()), QString());
    AfxSetActionCommandId(a, nID);
    CString text;
    if (text.LoadString(nID)) {
        // The button text is the part after the newline, or the whole string when there is none.
        const int nl = text.Find('\n');
        a->setText(AfxToQString(nl >= 0 ? text.Mid(nl + 1) : text));
    }
    // The handler keeps the window handle rather than a pointer to the bar and looks the object up
    // at each click, so it never holds a stale CToolBar pointer.
    const HWND hBar = m_hWnd;
    QObject::connect(a, &QAction::triggered, a, [hBar, nID] {
        auto* pBar = DYNAMIC_DOWNCAST(CToolBar, CWnd::FromHandlePermanent(hBar));
        CFrameWnd* pFrame = pBar != nullptr ? pBar->GetDockingFrame() : nullptr;
        HWND hTarget = pFrame != nullptr ? pFrame->GetSafeHwnd() : ::GetParent(hBar);
        // A command handler may destroy the bar while Qt is still inside the button's click, so
        // the dispatch scope surrounds the send.
        AfxDispatchScope scope;
        ::SendMessage(hTarget, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
    });
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    const AFX_TOOLBAR_TEMPLATE* pTemplate = AfxFindToolBarTemplate(nIDResource);
    QToolBar* tb = GetQToolBar();
    // Both checks come before clear, so a failed load leaves the existing buttons in place.
    if (pTemplate == nullptr || tb == nullptr) {
        return FALSE;
    }
    tb->clear();
    // A template without a positive button size keeps the current icon size.
    if (pTemplate->cxButton > 0 && pTemplate->cyButton > 0) {
        tb->setIconSize(QSize(pTemplate->cxButton, pTemplate->cyButton));
    }
    for (const AFX_TOOLBAR_BUTTON& button : pTemplate->buttons) {
        AddButton(button.nID, button.lpszImage);
    }
    SetBarStyle(m_dwStyle);
    return TRUE;
}

// A null array is accepted with a count of zero, which just empties the bar. These buttons get no
// image.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    QToolBar* tb = GetQToolBar();
    if (tb == nullptr || (lpIDArray == nullptr && nIDCount > 0)) {
        return FALSE;
    }
    tb->clear();
    for (int i = 0; i < nIDCount; ++i) {
        AddButton(lpIDArray[i], nullptr);
    }
    SetBarStyle(m_dwStyle);
    return TRUE;
}

int CToolBar::GetCount() const {
    QToolBar* tb = GetQToolBar();
    return tb == nullptr ? 0 : static_cast<int>(tb->actions().size());
}

QAction* CToolBar::GetButtonAction(int nIndex) const {
    QToolBar* tb = GetQToolBar();
    if (tb == nullptr || nIndex < 0 || nIndex >= tb->actions().size()) {
        return nullptr;
    }
    return tb->actions()[nIndex];
}

// An index out of range reports ID_SEPARATOR, just as a real separator does.
UINT CToolBar::GetItemID(int nIndex) const {
    QAction* a = GetButtonAction(nIndex);
    return a == nullptr || a->isSeparator() ? ID_SEPARATOR : AfxActionCommandId(a);
}

// Searching for ID_SEPARATOR gives -1 even when the bar has separators, since they do not identify
// one position.
int CToolBar::CommandToIndex(UINT nIDFind) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemID(i) == nIDFind && nIDFind != ID_SEPARATOR) {
            return i;
        }
    }
    return -1;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    for (int i = 0; i < GetCount(); ++i) {
        QAction* a = GetButtonAction(i);
        const UINT nID = AfxActionCommandId(a);
        if (a != nullptr && !a->isSeparator() && nID != 0) {
            AfxUpdateActionCmdUI(a, nID, pTarget, bDisableIfNoHndler);
        }
    }
}
