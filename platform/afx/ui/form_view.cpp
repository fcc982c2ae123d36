/*
 * Builds a scrolling view out of a dialog template and moves the keyboard between its controls.
 * Create makes the window, then CreateControls places the template's items and sets the scroll
 * size; OnInitialUpdate later fills the controls from the members. OnFocusWithin records which
 * control had the focus, and OnSetFocus uses that record to hand the focus back when the form
 * itself receives it.
 */
#include "afx/ui/form_view.h"

#include <QScrollArea>
#include <QWidget>
#include <vector>

#include "afx/ui/dialog.h"
#include "afx/ui/resources.h"
#include "afx/ui/win_app.h"
#include "afx/ui/window_internal.h"

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

namespace {

bool CanTakeFocus(HWND hWnd) {
    return hWnd != nullptr && ::IsWindowVisible(hWnd) && ::IsWindowEnabled(hWnd);
}

} // namespace

CFormView::CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

CFormView::~CFormView() = default;

BOOL CFormView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    // Looked up before any window exists, so an unknown template fails with nothing to undo; a
    // control that fails later takes the view's window down again.
    const AFX_DLGTEMPLATE* pTemplate = AfxFindDialogTemplate(m_nIDTemplate);
    if (pTemplate == nullptr) {
        return FALSE;
    }
    if (!CScrollView::Create(lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd,
                             nID, pContext)) {
        return FALSE;
    }
    if (!CreateControls(pTemplate)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL CFormView::CreateControls(const AFX_DLGTEMPLATE* pTemplate) {
    const QFont font = AfxDialogQFont(pTemplate);
    const CSize baseUnits = AfxDialogBaseUnits(font);
    // Stored with the window because MapDialogRect reads the units back later.
    AfxSetWindowBaseUnits(m_hWnd, baseUnits);
    if (QWidget* surface = GetClientWidget()) {
        surface->setFont(font);
    }
    std::vector<HWND> controls;
    for (const AFX_DLGITEM& item : pTemplate->items) {
        // By the Win32 rule of a quarter of the base width and an eighth of the base height, an
        // item of 50 by 14 units with base units 8 by 16 becomes 100 by 28 pixels.
        const CRect rc = AfxDialogUnitsToPixels(
            CRect(item.x, item.y, item.x + item.cx, item.y + item.cy), baseUnits);
        // The ID travels in the menu parameter, as Win32 has it for child windows. The cast
        // through UINT keeps an ID of -1 from being sign-extended to 64 bits.
        HWND hCtrl = ::CreateWindowEx(
            item.dwExStyle, item.lpszClass, item.lpszText, item.dwStyle | WS_CHILD, rc.left, rc.top,
            rc.Width(), rc.Height(), m_hWnd,
            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(static_cast<UINT>(item.nID))),
            AfxGetInstanceHandle(), nullptr);
        if (hCtrl == nullptr) {
            return FALSE;
        }
        // Kept in template order, so that controls[i] belongs to items[i].
        controls.push_back(hCtrl);
    }
    // The same rules as a dialog built from a template.
    AfxApplyTemplateRules(*pTemplate, controls, GetClientWidget());
    const CRect size = AfxDialogUnitsToPixels(CRect(0, 0, pTemplate->cx, pTemplate->cy), baseUnits);
    SetScrollSizes(MM_TEXT, CSize(size.Width(), size.Height()));
    return TRUE;
}

void CFormView::MapDialogRect(LPRECT lpRect) const {
    *lpRect = AfxDialogUnitsToPixels(CRect(*lpRect), AfxGetWindowBaseUnits(m_hWnd));
}

void CFormView::OnInitialUpdate() {
    // The controls are filled before the base class runs its initial update, so code called from
    // there finds them with their values.
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*) {}

BOOL CFormView::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CFormView::DoDataExchange(CDataExchange*) {}

CWnd* CFormView::GetFirstFocusControl() {
    return CWnd::FromHandle(::GetNextDlgTabItem(m_hWnd, nullptr, FALSE));
}

HWND CFormView::ControlHolding(HWND hWnd) const {
    // Climbs until the parent is the form: for the edit field inside a combo box the result is the
    // combo box. The form itself and windows outside it give nullptr.
    for (HWND h = hWnd; h != nullptr; h = ::GetParent(h)) {
        if (::GetParent(h) == m_hWnd) {
            return h;
        }
    }
    return nullptr;
}

void CFormView::OnFocusWithin(CWnd* pFocusWnd) {
    if (HWND hControl = ControlHolding(pFocusWnd->GetSafeHwnd())) {
        m_hWndFocus = hControl;
    }
    CScrollView::OnFocusWithin(pFocusWnd);
}

void CFormView::OnSetFocus(CWnd* pOldWnd) {
    // Read before the base handler runs, since that may move the focus and change the reason.
    const Qt::FocusReason reason = AfxCurrentFocusReason();
    CScrollView::OnSetFocus(pOldWnd);
    if (::GetFocus() != m_hWnd) {
        return;
    }
    // Shift+Tab from the first control lands on the form; handing the focus back inside would trap
    // the user there. With no window before the form, the normal choice below applies.
    if (reason == Qt::BacktabFocusReason && pOldWnd != nullptr &&
        ControlHolding(pOldWnd->GetSafeHwnd()) != nullptr && FocusBeforeForm()) {
        return;
    }
    HWND hTarget = m_hWndFocus;
    // The remembered control may have been destroyed, moved to another parent, hidden or disabled
    // since.
    if (!::IsWindow(hTarget) || ::GetParent(hTarget) != m_hWnd || !CanTakeFocus(hTarget)) {
        CWnd* first = GetFirstFocusControl();
        hTarget = first != nullptr ? first->GetSafeHwnd() : nullptr;
    }
    if (CanTakeFocus(hTarget)) {
        AfxSetFocus(hTarget, reason);
    }
}

BOOL CFormView::FocusBeforeForm() {
    QWidget* self = GetQWidget();
    if (self == nullptr) {
        return FALSE;
    }
    // As Qt's Shift+Tab picks the previous widget, with the form's own controls left out.
    for (QWidget* w = self->previousInFocusChain(); w != nullptr && w != self;
         w = w->previousInFocusChain()) {
        if (self->isAncestorOf(w) || w->window() != self->window() || w->focusProxy() != nullptr ||
            (w->focusPolicy() & Qt::TabFocus) == 0 || !w->isVisibleTo(w->window()) ||
            !w->isEnabled()) {
            continue;
        }
        w->setFocus(Qt::BacktabFocusReason);
        return TRUE;
    }
    return FALSE;
}
