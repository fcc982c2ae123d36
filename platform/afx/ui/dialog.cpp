/*
 * Builds dialogs from AFX_DLGTEMPLATE data as windows backed by Qt widgets, runs them modally or
 * modelessly, and moves data between their controls and C++ variables. CWnd::CreateDlgIndirect is
 * the common path: it creates the dialog and its controls, applies the group and tab rules, then
 * sends WM_INITDIALOG, which by default loads the controls through UpdateData(FALSE).
 * CDialog::CreateIndirect returns after that, while DoModal goes on to run a nested event loop
 * until EndDialog records a result. UpdateData makes one DoDataExchange pass with a CDataExchange,
 * whose m_bFailed flag is how the DDX_ and DDV_ functions report trouble and how OnOK learns that
 * it must not end the dialog.
 */
#include "afx/ui/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QEventLoop>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <mutex>

#include "afx/ui/qt_text.h"
#include "afx/ui/test_seams.h"
#include "afx/ui/win_app.h"
#include "afx/ui/window_internal.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

namespace {

// A top-level dialog: Escape and the close button become the Cancel command, as the dialog
// manager does; the dialog's handlers decide whether it ends.
class AfxDialogWidget : public QDialog {
public:
    explicit AfxDialogWidget(QWidget* parent) : QDialog(parent) {}

    // QDialog::reject is deliberately not called: it would hide the widget at once, even when an
    // OnCancel override chooses to keep the dialog open.
    void reject() override {
        HWND h = AfxWindowFromWidget(this);
        if (h != nullptr) {
            AfxDispatchScope scope;
            ::SendMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(h, IDCANCEL)));
        }
    }
    // Both are empty so that Qt cannot hide the dialog or set a result behind the message
    // handlers; EndDialog does the hiding itself.
    void accept() override {}
    void done(int) override {}
};

// A child dialog becomes a plain QWidget, since a QDialog is a top-level window by default. For
// the others CustomizeWindowHint drops Qt's default decorations and each part is added back by
// style: WS_CAPTION without WS_SYSMENU, for example, gives a title bar with no close button.
QWidget* DialogFactory(const CREATESTRUCT& cs, QWidget* parent) {
    auto style = static_cast<DWORD>(cs.style);
    if ((style & WS_CHILD) != 0) {
        return new QWidget(parent);
    }
    auto* dlg = new AfxDialogWidget(parent);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if ((style & WS_CAPTION) != 0) {
        flags |= Qt::WindowTitleHint;
    }
    if ((style & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if ((style & WS_CAPTION) == 0) {
        flags |= Qt::FramelessWindowHint;
    }
    dlg->setWindowFlags(flags);
    dlg->setSizeGripEnabled(false);
    return dlg;
}

bool IsClass(const AFX_DLGITEM& item, const char* name) {
    return item.lpszClass != nullptr && CString(item.lpszClass).CompareNoCase(name) == 0;
}

// A static whose text marks a mnemonic letter with '&'.
bool IsMnemonicStatic(const AFX_DLGITEM& item) {
    return IsClass(item, "STATIC") && (item.dwStyle & SS_NOPREFIX) == 0 &&
           item.lpszText != nullptr && CString(item.lpszText).Find('&') >= 0;
}

bool IsGroupBox(const AFX_DLGITEM& item) {
    return IsClass(item, "BUTTON") && (item.dwStyle & BS_TYPEMASK) == BS_GROUPBOX;
}

bool IsAutoRadio(const AFX_DLGITEM& item) {
    return IsClass(item, "BUTTON") && (item.dwStyle & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

} // namespace

// controls[i] must be the window made from tpl.items[i], because styles are read from the template
// and applied to the window at the same index. All the controls must exist already, as a label
// looks ahead to the controls after it.
void AfxApplyTemplateRules(const AFX_DLGTEMPLATE& tpl, const std::vector<HWND>& controls,
                           QWidget* owner) {
    // A static's mnemonic moves the focus to the next control that takes it.
    for (size_t i = 0; i < controls.size(); ++i) {
        if (!IsMnemonicStatic(tpl.items[i])) {
            continue;
        }
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const AFX_DLGITEM& next = tpl.items[j];
            // Other labels and group boxes are passed over. A mnemonic static with nothing else
            // after it gets no buddy.
            if (!IsClass(next, "STATIC") && !IsGroupBox(next)) {
                AfxSetStaticBuddy(controls[i], controls[j]);
                break;
            }
        }
    }

    // Automatic radio buttons exclude each other within their group: from a WS_GROUP control up
    // to the next one.
    QButtonGroup* group = nullptr;
    for (size_t i = 0; i < controls.size(); ++i) {
        const AFX_DLGITEM& item = tpl.items[i];
        // Any control with WS_GROUP ends the running group, not just a radio button; the new
        // QButtonGroup is made only when an automatic radio button turns up. With radio A
        // (WS_GROUP), radio B, an edit (WS_GROUP) and radio C, A and B exclude each other while C
        // stands in a group of its own.
        if ((item.dwStyle & WS_GROUP) != 0 || i == 0) {
            group = nullptr;
        }
        if (!IsAutoRadio(item)) {
            continue;
        }
        if (group == nullptr) {
            // The owner widget is the Qt parent, so the group and its connection go away with the
            // dialog.
            group = new QButtonGroup(owner);
            group->setExclusive(true);
            // Tab reaches a group of automatic radio buttons at its checked button: the tab stop
            // moves with the check, as the dialog manager moves it.
            QObject::connect(
                group, &QButtonGroup::buttonToggled, group, [group](QAbstractButton* b, bool on) {
                    HWND hb = AfxWindowFromWidget(b);
                    // The signal comes both for the button being checked and for the one losing
                    // its check; only the first may move the tab stop.
                    if (!on || hb == nullptr) {
                        return;
                    }
                    // The stop is moved only if some button of the group has one already, so a
                    // group the template left out of the tab order stays out of it. With the stop
                    // on the first of three buttons, checking the third clears the first two and
                    // sets the third.
                    bool hadStop = false;
                    for (QAbstractButton* other : group->buttons()) {
                        HWND ho = AfxWindowFromWidget(other);
                        hadStop = hadStop || (ho != nullptr && (::GetWindowLongPtr(ho, GWL_STYLE) &
                                                                WS_TABSTOP) != 0);
                    }
                    if (!hadStop) {
                        return;
                    }
                    for (QAbstractButton* other : group->buttons()) {
                        if (HWND ho = AfxWindowFromWidget(other)) {
                            CWnd::ModifyStyle(ho, other == b ? 0 : WS_TABSTOP,
                                              other == b ? WS_TABSTOP : 0, 0);
                        }
                    }
                });
        }
        if (auto* b = qobject_cast<QAbstractButton*>(AfxGetWidget(controls[i]))) {
            group->addButton(b);
        }
    }

    // Tab order is template order.
    QWidget* previous = nullptr;
    // Each focusable widget is chained to the one before it. Widgets that refuse the focus are
    // left out of the chain, so previous always holds the last one that takes it.
    for (HWND h : controls) {
        QWidget* w = AfxGetWidget(h);
        if (w == nullptr || w->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, w);
        }
        previous = w;
    }
}

// Runs before every dialog creation, but only the first call registers anything. The dialog class
// alone gets DefDlgProc and DialogFactory; the plain classes pass no factory.
void AfxRegisterSystemClasses() {
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    const char* plain[] = {AFX_WND, AFX_WNDCONTROLBAR, AFX_WNDFRAMEORVIEW};
    for (const char* name : plain) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = &::DefWindowProc;
        wc.lpszClassName = name;
        AfxRegisterWidgetClass(&wc, nullptr);
    }
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = &::DefDlgProc;
    wc.lpszClassName = AFX_WNDDIALOG;
    AfxRegisterWidgetClass(&wc, &DialogFactory);
    AfxRegisterControlClasses();
}

// Without a template or a face name the application font is returned unchanged. A point size of
// zero or less keeps the application's size, since QFont accepts only positive sizes.
QFont AfxDialogQFont(const AFX_DLGTEMPLATE* pTemplate) {
    QFont font = QApplication::font();
    if (pTemplate != nullptr && pTemplate->lpszFontName != nullptr) {
        // The template's face first; where it is not installed, a plain sans face of the size.
        QString face = AfxToQString(pTemplate->lpszFontName);
        font.setFamilies({face, QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
        font.setStyleHint(QFont::SansSerif);
        if (pTemplate->wPointSize > 0) {
            font.setPointSize(pTemplate->wPointSize);
        }
        // Texts were sized for the template's narrow face; a stand-in face runs wider than its
        // average letter says, so it is drawn semi-condensed (the dialog units stay those of the
        // face at normal width, see AfxDialogMetricsFont).
        if (QFontInfo(font).family().compare(face, Qt::CaseInsensitive) != 0) {
            // QFontInfo describes the font Qt really matched, so a family other than the requested
            // one means that a fallback is in use.
            font.setStretch(QFont::SemiCondensed);
        }
    }
    return font;
}

// Units taken from the condensed font would be narrower, and the controls would shrink along with
// their text, leaving no room gained.
QFont AfxDialogMetricsFont(const QFont& font) {
    QFont metrics = font;
    metrics.setStretch(QFont::Unstretched);
    return metrics;
}

// The horizontal unit is the average width of the 52 letters, rounded to the nearest pixel: width
// / 26 is twice the average, and adding 1 before halving rounds it. A total of 390 gives 15, then
// 16 / 2 = 8.
CSize AfxDialogBaseUnits(const QFont& font) {
    QFontMetrics fm(font);
    int width = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return CSize((width / 26 + 1) / 2, fm.height());
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height; the product is taken in 64 bits so that it cannot overflow. Edges are converted one by
// one, so rectangles that share an edge still share it, but a width can differ by a pixel from
// converting it alone: with a base width of 7, edges 5 and 55 become 8 and 96, 88 apart, while 50
// units alone give 87.
CRect AfxDialogUnitsToPixels(const CRect& rc, CSize base) {
    auto mx = [&](LONG v) { return static_cast<LONG>((static_cast<long long>(v) * base.cx) / 4); };
    auto my = [&](LONG v) { return static_cast<LONG>((static_cast<long long>(v) * base.cy) / 8); };
    return CRect(mx(rc.left), my(rc.top), mx(rc.right), my(rc.bottom));
}

// Units stored at creation win over the current font, so later conversions agree with the original
// layout even if the widget's font has changed since.
CSize AfxGetWindowBaseUnits(HWND hWnd) {
    QWidget* w = AfxGetWidget(hWnd);
    if (w != nullptr) {
        QVariant v = w->property("afxBaseUnits");
        if (v.isValid()) {
            QSize s = v.toSize();
            return CSize(s.width(), s.height());
        }
    }
    return AfxDialogBaseUnits(
        AfxDialogMetricsFont(w != nullptr ? w->font() : QApplication::font()));
}

void AfxSetWindowBaseUnits(HWND hWnd, CSize baseUnits) {
    if (QWidget* w = AfxGetWidget(hWnd)) {
        w->setProperty("afxBaseUnits", QSize(baseUnits.cx, baseUnits.cy));
    }
}

// Returns FALSE for a null template, for an object that already has a window, and before a
// QApplication exists, as no widget can be made without one. On success the window exists and
// WM_INITDIALOG has been handled.
BOOL CWnd::CreateDlgIndirect(const AFX_DLGTEMPLATE* lpDialogTemplate, CWnd* pParentWnd) {
    if (lpDialogTemplate == nullptr || m_hWnd != nullptr || QApplication::instance() == nullptr) {
        return FALSE;
    }
    AfxRegisterSystemClasses();
    const AFX_DLGTEMPLATE& tpl = *lpDialogTemplate;
    QFont font = AfxDialogQFont(&tpl);
    CSize base = AfxDialogBaseUnits(AfxDialogMetricsFont(font));
    CRect rc = AfxDialogUnitsToPixels(CRect(tpl.x, tpl.y, tpl.x + tpl.cx, tpl.y + tpl.cy), base);
    DWORD style = tpl.dwStyle;
    HWND hParent = pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr;
    if ((style & WS_CHILD) != 0 && hParent == nullptr) {
        return FALSE;
    }

    // The hook ties the window about to be created to this object, and it is removed before the
    // controls are created through the same call. WS_VISIBLE is held back so that the dialog
    // appears only after its controls are made and filled.
    AfxHookWindowCreate(this);
    HWND hDlg = ::CreateWindowEx(tpl.dwExStyle, AFX_WNDDIALOG, tpl.lpszCaption, style & ~WS_VISIBLE,
                                 rc.left, rc.top, rc.Width(), rc.Height(), hParent,
                                 reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(tpl.nID)),
                                 AfxGetInstanceHandle(), nullptr);
    AfxUnhookWindowCreate();
    if (hDlg == nullptr) {
        return FALSE;
    }
    QWidget* dlgWidget = AfxGetWidget(hDlg);
    // Font and base units are set before the controls are created and before WM_INITDIALOG, so a
    // handler that calls MapDialogRect gets the units used for the layout here.
    dlgWidget->setFont(font);
    AfxSetWindowBaseUnits(hDlg, base);
    if (QWidget* client = GetClientWidget(); client != nullptr && client != dlgWidget) {
        client->setFont(font);
    }

    std::vector<HWND> controls;
    controls.reserve(tpl.items.size());
    // Handles are collected in template order without gaps, which AfxApplyTemplateRules relies on
    // to match them with their items.
    for (const AFX_DLGITEM& item : tpl.items) {
        CRect r =
            AfxDialogUnitsToPixels(CRect(item.x, item.y, item.x + item.cx, item.y + item.cy), base);
        HWND h = ::CreateWindowEx(
            item.dwExStyle, item.lpszClass, item.lpszText, item.dwStyle | WS_CHILD, r.left, r.top,
            r.Width(), r.Height(), hDlg,
            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(static_cast<UINT>(item.nID))),
            AfxGetInstanceHandle(), nullptr);
        if (h == nullptr) {
            // A control that cannot be created fails the whole dialog, as the dialog manager does.
            ::DestroyWindow(hDlg);
            return FALSE;
        }
        controls.push_back(h);
    }

    AfxApplyTemplateRules(tpl, controls, dlgWidget);

    // Centering comes before WM_INITDIALOG, so a handler can still move the dialog elsewhere.
    if ((style & WS_CHILD) == 0) {
        CenterWindow();
    }
    HWND first = ::GetNextDlgTabItem(hDlg, nullptr, FALSE);
    LRESULT focusDefault = ::SendMessage(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    // The handler may have ended the dialog; for a modeless one EndDialog destroys the window, and
    // the object may delete itself with it. From here on only locals and handles are used, not
    // members.
    if (!::IsWindow(hDlg)) {
        return FALSE;
    }
    if ((style & WS_VISIBLE) != 0) {
        ::ShowWindow(hDlg, SW_SHOW);
    }
    // A nonzero result from the handler asks for the default focus; zero means that it has placed
    // the focus itself. Child dialogs do not take the focus.
    if (focusDefault != 0 && first != nullptr && ::IsWindow(first) && (style & WS_CHILD) == 0) {
        ::SetFocus(first);
    }
    return TRUE;
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

// Creates no window. The template is kept by pointer, not copied, so it must stay alive until
// DoModal has used it.
BOOL CDialog::InitModalIndirect(const AFX_DLGTEMPLATE* lpDialogTemplate, CWnd* pParentWnd) {
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
    if (lpDialogTemplate != nullptr) {
        m_nIDHelp = lpDialogTemplate->nID;
    }
    return lpDialogTemplate != nullptr;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDHelp = nIDTemplate;
    return CreateIndirect(AfxFindDialogTemplate(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(const AFX_DLGTEMPLATE* lpDialogTemplate, CWnd* pParentWnd) {
    if (lpDialogTemplate == nullptr) {
        return FALSE;
    }
    m_lpDialogTemplate = lpDialogTemplate;
    m_nIDHelp = lpDialogTemplate->nID;
    // A null argument leaves the parent given to the constructor in force.
    if (pParentWnd != nullptr) {
        m_pParentWnd = pParentWnd;
    }
    m_bModal = FALSE;
    m_bEnded = FALSE;
    // Without a parent a pop-up dialog belongs to the main window, so that it stays in front.
    CWnd* pOwner = m_pParentWnd;
    if (pOwner == nullptr && (lpDialogTemplate->dwStyle & WS_CHILD) == 0) {
        pOwner = AfxGetMainWnd();
        // A main window object that has no window yet cannot own anything, so the dialog is
        // created without an owner.
        if (pOwner != nullptr && pOwner->GetSafeHwnd() == nullptr) {
            pOwner = nullptr;
        }
    }
    return CreateDlgIndirect(lpDialogTemplate, pOwner);
}

// Returns the value given to EndDialog, or -1 if no template is found or the window cannot be
// created. A template set directly takes precedence over one looked up by ID. The window is
// destroyed before the return, so callers read results from the members, not from the controls.
INT_PTR CDialog::DoModal() {
    const AFX_DLGTEMPLATE* tpl =
        m_lpDialogTemplate != nullptr ? m_lpDialogTemplate : AfxFindDialogTemplate(m_nIDHelp);
    if (tpl == nullptr) {
        return -1;
    }
    CWnd* owner = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
    m_bModal = TRUE;
    m_bEnded = FALSE;
    m_nModalResult = -1;
    // Shown only once the seams have had their say.
    AFX_DLGTEMPLATE hidden = *tpl;
    // Only the local copy is changed; the template itself keeps its style for later use.
    hidden.dwStyle &= ~WS_VISIBLE;
    if (!CreateDlgIndirect(&hidden, owner)) {
        m_bModal = FALSE;
        return -1;
    }
    HWND hDlg = m_hWnd;
    std::optional<int> scripted;
    if (CAfxTestSeams* seams = AfxGetTestSeams()) {
        scripted = seams->OnModalDialog(*this);
    }
    if (scripted.has_value()) {
        // The scripted value is treated as a button ID and sent as a click, so IDOK passes through
        // OnOK and its validation just as it would for a user.
        if (!m_bEnded && ::IsWindow(hDlg)) {
            ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(*scripted), BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, *scripted)));
        }
        // The pressed button did not end the dialog (its data did not validate): nobody is left
        // to go on, so it ends as cancelled and the caller does not take its members.
        if (!m_bEnded) {
            EndDialog(IDCANCEL);
        }
    } else if (!m_bEnded) {
        // Reached only if neither the initialisation nor the seam has ended the dialog already;
        // otherwise it is never shown.
        QWidget* w = GetQWidget();
        if (w != nullptr) {
            w->setWindowModality(Qt::ApplicationModal);
        }
        ShowWindow(SW_SHOW);
        if (HWND first = ::GetNextDlgTabItem(hDlg, nullptr, FALSE);
            first != nullptr && GetFocus() == nullptr) {
            ::SetFocus(first);
        }
        QEventLoop loop;
        m_pModalLoop = &loop;
        // Showing the dialog or moving the focus can run handlers that call EndDialog. Quitting a
        // loop that has not started has no effect, so exec would then wait for an end that has
        // already happened.
        if (!m_bEnded) {
            loop.exec(QEventLoop::DialogExec);
        }
        m_pModalLoop = nullptr;
    }
    if (::IsWindow(hDlg)) {
        ::DestroyWindow(hDlg);
    }
    m_bModal = FALSE;
    if (owner != nullptr && owner->GetQWidget() != nullptr && owner->GetQWidget()->isVisible()) {
        owner->GetQWidget()->activateWindow();
    }
    return m_nModalResult;
}

// For a modal dialog this only records the result, hides the widget and stops the loop; the window
// lives on until DoModal destroys it, so the calling handler can still use the controls. For a
// modeless one the window is gone on return and the object may be too, so callers should not touch
// members afterwards.
void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_bEnded = TRUE;
    if (m_bModal) {
        if (QWidget* w = GetQWidget()) {
            w->hide();
        }
        if (m_pModalLoop != nullptr) {
            static_cast<QEventLoop*>(m_pModalLoop)->quit();
        }
    } else {
        // A modeless dialog that ends is gone; its object may delete itself in PostNcDestroy.
        DestroyWindow();
    }
}

// The return value of OnInitDialog becomes the message result, by which CreateDlgIndirect decides
// whether to set the default focus.
LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

// An override that does not call this must run UpdateData(FALSE) itself, or the controls stay
// unfilled and the DDX_Control members unattached.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// Before the window exists the units are worked out from the template's font in the same way as at
// creation; with no template set that is the application font.
void CDialog::MapDialogRect(LPRECT lpRect) const {
    if (lpRect == nullptr) {
        return;
    }
    CSize base = m_hWnd != nullptr
                     ? AfxGetWindowBaseUnits(m_hWnd)
                     : AfxDialogBaseUnits(AfxDialogMetricsFont(AfxDialogQFont(m_lpDialogTemplate)));
    *lpRect = AfxDialogUnitsToPixels(CRect(*lpRect), base);
}

void CDialog::NextDlgCtrl() const {
    HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE);
    if (next != nullptr) {
        ::SetFocus(next);
    }
}

void CDialog::PrevDlgCtrl() const {
    HWND prev = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE);
    if (prev != nullptr) {
        ::SetFocus(prev);
    }
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (pWndCtrl == nullptr) {
        return;
    }
    pWndCtrl->SetFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(pWndCtrl->GetQWidget())) {
        edit->selectAll();
    }
}

// Every push button is rewritten, so the former default loses its style. An ID that matches no
// push button leaves the dialog without a default. Check boxes, radio buttons and group boxes
// share the BUTTON class, and the type test keeps them from being turned into push buttons.
void CDialog::SetDefID(UINT nID) {
    for (CWnd* w = GetWindow(GW_CHILD); w != nullptr; w = w->GetWindow(GW_HWNDNEXT)) {
        char cls[16];
        ::GetClassName(w->m_hWnd, cls, sizeof cls);
        if (CString(cls).CompareNoCase("BUTTON") != 0) {
            continue;
        }
        DWORD type = w->GetStyle() & BS_TYPEMASK;
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) {
            continue;
        }
        w->SendMessage(
            BM_SETSTYLE,
            static_cast<UINT>(w->GetDlgCtrlID()) == nID ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

// The low word holds the ID and the high word a fixed nonzero mark, so even a default button with
// ID 0 differs from the plain 0 that means none was found.
DWORD CDialog::GetDefID() const {
    for (CWnd* w = GetWindow(GW_CHILD); w != nullptr; w = w->GetWindow(GW_HWNDNEXT)) {
        char cls[16];
        ::GetClassName(w->m_hWnd, cls, sizeof cls);
        if (CString(cls).CompareNoCase("BUTTON") == 0 &&
            (w->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            return MAKELONG(static_cast<WORD>(w->GetDlgCtrlID()), 0x534B);
        }
    }
    return 0;
}

// A failed save is not rolled back: variables exchanged without trouble keep their new values,
// even though the result is FALSE.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CDialog::DoDataExchange(CDataExchange*) {}

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

// A missing control counts as a failure, so a wrong ID in DoDataExchange makes UpdateData return
// FALSE and keeps OnOK from ending the dialog. The handle is remembered for a later Fail or DDV_
// call.
HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND h = m_pDlgWnd != nullptr ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (h == nullptr) {
        m_bFailed = TRUE;
    }
    m_hWndLastControl = h;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    return PrepareCtrl(nIDC);
}

// Sets a flag and does not throw, so the rest of DoDataExchange still runs; if several checks
// fail, the focus ends at the last one to call this.
void CDataExchange::Fail() {
    m_bFailed = TRUE;
    if (m_hWndLastControl != nullptr) {
        ::SetFocus(m_hWndLastControl);
    }
}

// The early return lets DoDataExchange run many times: the control is attached on the first pass,
// in either direction, and left alone afterwards.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.m_hWnd != nullptr) {
        return;
    }
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h != nullptr) {
        rControl.SubclassWindow(h);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h == nullptr) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
    } else {
        ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

// nIDC names the first button of the group, and value is the position among its radio buttons,
// with -1 for none checked. Other controls in between are passed over without being counted: for
// radio A, an edit and radio B, a check on B saves 1. On loading, a value that matches no position
// unchecks them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h == nullptr) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        value = -1;
    }
    int index = 0;
    for (HWND b = h; b != nullptr; b = ::GetWindow(b, GW_HWNDNEXT)) {
        // The first button normally carries WS_GROUP itself, so the test leaves it out; otherwise
        // the walk would end before it began.
        if (b != h && (::GetWindowLongPtr(b, GWL_STYLE) & WS_GROUP) != 0) {
            break;
        }
        char cls[16];
        ::GetClassName(b, cls, sizeof cls);
        DWORD type = static_cast<DWORD>(::GetWindowLongPtr(b, GWL_STYLE)) & BS_TYPEMASK;
        if (CString(cls).CompareNoCase("BUTTON") != 0 ||
            (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON)) {
            continue;
        }
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessage(b, BM_GETCHECK, 0, 0) != 0 && value == -1) {
                value = index;
            }
        } else {
            ::SendMessage(b, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (h == nullptr) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        int n = ::GetWindowTextLength(h);
        // The extra byte is for the terminator that GetWindowText writes, and the resize drops it
        // again: "abc" needs a buffer of 4 and ends with a length of 3.
        std::string buf(static_cast<size_t>(n) + 1, '\0');
        int got = ::GetWindowText(h, buf.data(), n + 1);
        buf.resize(static_cast<size_t>(got));
        value = CString(std::move(buf));
    } else {
        ::SetWindowText(h, value);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (h == nullptr) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        BOOL ok = FALSE;
        UINT v = pDX->m_pDlgWnd->GetDlgItemInt(nIDC, &ok, TRUE);
        // On bad input value keeps its old contents. The message comes before Fail, so the focus
        // goes to the control after the box has closed.
        if (!ok) {
            AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
            return;
        }
        value = static_cast<int>(v);
    } else {
        pDX->m_pDlgWnd->SetDlgItemInt(nIDC, static_cast<UINT>(value), TRUE);
    }
}

// No selection is saved as LB_ERR, which is -1, and loading -1 clears the selection. The cast
// through intptr_t widens the sign, so -1 stays -1 in a 64-bit WPARAM.
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h == nullptr) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        index = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
    } else {
        ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(static_cast<std::intptr_t>(index)), 0);
    }
}

// Must directly follow the DDX_ call for the same control, since both the limit and the focus on
// failure go to m_hWndLastControl. Loading sets the limit for typing and saving checks the length
// again; a text of exactly nChars passes.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars) {
            CString msg;
            msg.Format("Enter no more than %d characters.", nChars);
            AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
    } else if (pDX->m_hWndLastControl != nullptr) {
        ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
    }
}
