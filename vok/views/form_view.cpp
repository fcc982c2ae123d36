/*
 * Gives a form with property grids its common behaviour: accessible names, keyboard focus, edit
 * commands and a layout that follows the pane. Cut, select all and delete go to the focused grid,
 * which GetFocusGrid looks for among the IDs of GetGridIDs. The two stretch methods divide the
 * work by axis: one sets widths, the other sets tops and heights from the places it recorded at
 * its first call. A command runs within one undo step, after cells still being edited have been
 * ended.
 */
#include "vok/views/form_view.h"

#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "grid/grid_view.h"
#include "grid/grid_wnd.h"
#include "vok/grids/props_ctrl.h"
#include "vok/model/undo_history.h"

IMPLEMENT_DYNCREATE(CVokFormView, CFormView)

BEGIN_MESSAGE_MAP(CVokFormView, CFormView)
ON_WM_SIZE()
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
ON_COMMAND(ID_VOK_DELETE, OnEditDelete)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateFocusGridCommand)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateFocusGridCommand)
ON_UPDATE_COMMAND_UI(ID_VOK_DELETE, OnUpdateFocusGridCommand)
END_MESSAGE_MAP()

CVokFormView::CVokFormView() : CFormView(IDD_VOK_EMPTY_FORM) {}

CVokFormView::CVokFormView(UINT nIDTemplate) : CFormView(nIDTemplate) {}

CVokFormView::~CVokFormView() = default;

// The names come from GetControlNames as UTF-8. An ID without a control, or whose control has no
// Qt widget, is passed over.
void CVokFormView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    for (const VokControlName& control : GetControlNames()) {
        CWnd* wnd = GetDlgItem(control.nID);
        QWidget* widget = wnd != nullptr ? wnd->GetQWidget() : nullptr;
        if (widget == nullptr) {
            continue;
        }
        const QString name = QString::fromUtf8(control.pszName);
        widget->setAccessibleName(name);
        // A grid's keyboard and cells are its view's.
        if (auto* grid = dynamic_cast<CGXGridWnd*>(wnd); grid != nullptr && grid->GetGridView()) {
            grid->GetGridView()->setAccessibleName(name);
        }
    }
}

void CVokFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    CFormView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CVokFormView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    CView::OnUpdate(pSender, lHint, pHint);
}

void CVokFormView::RefreshFromDocument() {}

void CVokFormView::ShowEditChanges(const CVokChangeDescription&) {}

// Prefers the first grid in window order that is a visible, enabled tab stop, even when another
// kind of control comes before it. Without such a grid the base class chooses.
CWnd* CVokFormView::GetFirstFocusControl() {
    for (CWnd* child = GetTopWindow(); child != nullptr; child = child->GetNextWindow()) {
        if (dynamic_cast<CGXGridWnd*>(child) != nullptr && (child->GetStyle() & WS_TABSTOP) != 0 &&
            child->IsWindowVisible() && child->IsWindowEnabled()) {
            return child;
        }
    }
    return CFormView::GetFirstFocusControl();
}

// F2 opens the current cell when a property grid directly on this form has the focus. While that
// grid is editing, the key goes on to the base class like any other message.
BOOL CVokFormView::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F2) {
        auto* grid = dynamic_cast<CVokPropsCtrl*>(CWnd::GetFocus());
        if (grid != nullptr && grid->GetParent() == this && !grid->IsEditing()) {
            grid->StartEditing(TRUE);
            return TRUE;
        }
    }
    return CFormView::PreTranslateMessage(pMsg);
}

// Stretches nothing by itself: the two stretch methods are separate calls.
void CVokFormView::OnSize(UINT nType, int cx, int cy) {
    CScrollView::OnSize(nType, cx, cy);
}

// Moves only right edges; left, top and height stay. In a form 600 wide that is not scrolled,
// right is 580, so a control at left 10 becomes 570 wide. Scrolled by 50, the corner is at 50 and
// right at 630. Below the width of m_rectGrid the controls keep the width they have.
void CVokFormView::StretchControlsToWidth(const int* pIDs, int nCount) {
    CRect form;
    GetWindowRect(&form);
    if (form.Width() < m_rectGrid.Width()) {
        return;
    }
    // Controls are placed in the form's client coordinates, which scroll with the form; the
    // form's own corner in them keeps the right edges 20 pixels inside the visible form.
    CPoint corner = form.TopLeft();
    ScreenToClient(&corner);
    const int right = corner.x + form.Width() - 20;
    for (int i = 0; i < nCount; ++i) {
        CWnd* control = GetDlgItem(pIDs[i]);
        if (control == nullptr) {
            continue;
        }
        CRect rect;
        control->GetWindowRect(&rect);
        ScreenToClient(&rect);
        control->MoveWindow(rect.left, rect.top, right - rect.left, rect.Height(), TRUE);
        // The grid's own area does not follow its window, so it is set from the client rectangle,
        // read after the move.
        if (auto* grid = dynamic_cast<CGXGridWnd*>(control)) {
            CRect client;
            grid->GetClientRect(&client);
            grid->SetGridRect(TRUE, &client);
        }
    }
}

// Computes each layout from the recorded places, not from the last layout, so rounding does not
// add up over many size changes. The first call must therefore come while the controls still have
// their template tops and heights. pIDs and pShares run in parallel, nCount entries each.
void CVokFormView::StretchGridsToHeight(const int* pIDs, const int* pShares, int nCount) {
    if (m_templatePlaces.empty()) {
        // Takes in all children, not just the grids, because whatever lies below a grid has to
        // move with it.
        for (CWnd* child = GetTopWindow(); child != nullptr; child = child->GetNextWindow()) {
            CRect rect;
            child->GetWindowRect(&rect);
            ScreenToClient(&rect);
            m_templatePlaces.emplace_back(child, rect);
        }
        m_nTemplateHeight = static_cast<int>(GetTotalSize().cy);
    }
    QScrollArea* area = GetScrollArea();
    if (area == nullptr || m_nTemplateHeight <= 0) {
        return;
    }
    // What one grid takes part with: share is its weight when there is height to add, room its
    // weight when height must be given back, and by the resulting change in pixels, negative for
    // shrinking.
    struct Growth {
        CWnd* grid;
        CRect place;
        int share;
        int room; // how far it may shrink: down to its header and a few rows
        int by = 0;
    };
    std::vector<Growth> growths;
    int shares = 0;
    int room = 0;
    for (int i = 0; i < nCount; ++i) {
        auto* grid = dynamic_cast<CGXGridWnd*>(GetDlgItem(pIDs[i]));
        auto it = std::find_if(m_templatePlaces.begin(), m_templatePlaces.end(),
                               [&](const auto& place) { return place.first == grid; });
        // A share of 0 or less keeps a grid at its template height, as does a grid that was not
        // there when the places were recorded.
        if (grid == nullptr || it == m_templatePlaces.end() || pShares[i] <= 0) {
            continue;
        }
        // A grid without its view yet has no row height to keep: it keeps the template's.
        const int rowHeight = grid->GetRowHeight(1);
        // The one row added is the header. The template's height caps the result, so room is never
        // negative. Were kLeastGridRows 3, rows of 20 would give 84: a grid of 150 could spare 66,
        // one of 70 nothing.
        const int least = rowHeight > 0 ? std::min(static_cast<int>(it->second.Height()),
                                                   (kLeastGridRows + 1) * rowHeight + 4)
                                        : static_cast<int>(it->second.Height());
        growths.push_back({grid, it->second, pShares[i], it->second.Height() - least});
        shares += pShares[i];
        room += growths.back().room;
    }
    // Taller than the template, the grids take the rest in their shares; shorter, they give
    // height back in proportion to what they can spare before the form has to scroll.
    // From the pane's own size: the viewport follows it only at Qt's next layout.
    int visible = area->height();
    // A form wider than the pane shows a horizontal scroll bar, whose height is not available to
    // the grids.
    if (GetTotalSize().cx > area->width()) {
        visible -= area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    // With a template height of 400, a pane of 500 gives extra 100. A pane of 300 would need -100,
    // but when the grids can spare only 60 it stops at -60 and the form scrolls over the rest.
    const int extra = std::max(visible - m_nTemplateHeight, -room);
    // Each grid gets its running total's part less what the grids before it got: the parts
    // differ by a pixel at most, and together they are the whole.
    const int whole = extra >= 0 ? shares : room;
    int weights = 0;
    int given = 0;
    for (Growth& g : growths) {
        weights += extra >= 0 ? g.share : g.room;
        // An extra of 100 over three equal shares gives running totals 33, 66 and 100, so the
        // grids get 33, 33 and 34. An extra of -50 over rooms of 60 and 40 gives -30 and -50, so
        // they lose 30 and 20. As extra is not below -room, no grid gives up more than it can
        // spare.
        const int upTo = whole > 0 ? extra * weights / whole : 0;
        g.by = upTo - given;
        given = upTo;
    }
    // A control moves by the changes of the grids that end above its top in the template; one
    // beside a grid stays. Two grids above that grow by 33 each push it down by 66.
    for (const auto& [control, place] : m_templatePlaces) {
        int shift = 0;
        int grow = 0;
        for (const Growth& g : growths) {
            if (g.grid == control) {
                grow = g.by;
            } else if (g.place.bottom <= place.top) {
                shift += g.by;
            }
        }
        // Left and width are taken from the present window, so what StretchControlsToWidth did is
        // kept.
        CRect rect;
        control->GetWindowRect(&rect);
        ScreenToClient(&rect);
        const int top = place.top + shift;
        const int height = place.Height() + grow;
        if (rect.top == top && rect.Height() == height) {
            continue;
        }
        control->MoveWindow(rect.left, top, rect.Width(), height, TRUE);
        if (auto* grid = dynamic_cast<CGXGridWnd*>(control)) {
            CRect inside;
            grid->GetClientRect(&inside);
            grid->SetGridRect(TRUE, &inside);
        }
    }
    // A form whose grids gave height back scrolls only over what is left.
    const CSize total = GetTotalSize();
    // Growth is left out because it only fills height the pane already shows. With a template of
    // 400 and an extra of -60 the form scrolls over 340.
    const int height = m_nTemplateHeight + std::min(extra, 0);
    if (total.cy != height) {
        SetScrollSizes(MM_TEXT, CSize(total.cx, height));
    }
}

// Gives null also while the focused grid is editing, so the commands built on it leave a cell
// being typed in alone.
CVokPropsCtrl* CVokFormView::GetFocusGrid(const int* pIDs, int nCount) const {
    CWnd* focus = CWnd::GetFocus();
    if (focus == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < nCount; ++i) {
        auto* grid = dynamic_cast<CVokPropsCtrl*>(GetDlgItem(pIDs[i]));
        if (grid != nullptr && grid == focus) {
            return grid->IsEditing() ? nullptr : grid;
        }
    }
    return nullptr;
}

BOOL CVokFormView::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A cell still being typed in is a change of its own, before the command's.
    for (CWnd* child = GetTopWindow(); child != nullptr; child = child->GetNextWindow()) {
        if (auto* grid = dynamic_cast<CGXGridWnd*>(child); grid != nullptr && grid->IsEditing()) {
            grid->EndEditing();
        }
    }
    // Named, so that it lasts until the return and spans what the command's handler does; a
    // temporary would end on this line.
    const CVokUndoStep step(nullptr);
    return CFormView::OnCommand(wParam, lParam);
}

void CVokFormView::FillDownInFocusGrid(const int* pIDs, int nCount) {
    if (CVokPropsCtrl* grid = GetFocusGrid(pIDs, nCount)) {
        grid->FillDown();
    }
}

// Relies on a new row being the last one. When the count has not grown past nRowsBefore nothing
// was added, and the current cell and the focus stay.
void CVokFormView::FocusAddedRow(CVokPropsCtrl* pGrid, ROWCOL nRowsBefore) {
    if (pGrid == nullptr || pGrid->GetRowCount() <= nRowsBefore) {
        return;
    }
    const ROWCOL nRow = pGrid->GetRowCount();
    ROWCOL nCol = 1;
    // The current cell must be one that can be seen, so hidden columns at the front are skipped.
    // With columns 1 and 2 hidden it is column 3; with all hidden the method gives up.
    while (nCol <= pGrid->GetColCount() && pGrid->IsColHidden(nCol)) {
        ++nCol;
    }
    if (nCol > pGrid->GetColCount()) {
        return;
    }
    pGrid->SetCurrentCell(nRow, nCol);
    pGrid->OnMovedCurrentCell(nRow, nCol);
    pGrid->SetFocus();
}

void CVokFormView::OnEditCut() {
    const std::span<const int> ids = GetGridIDs();
    if (CVokPropsCtrl* grid = GetFocusGrid(ids.data(), static_cast<int>(ids.size()))) {
        grid->CutToClipBoard();
    }
}

void CVokFormView::OnEditSelectAll() {
    const std::span<const int> ids = GetGridIDs();
    if (CVokPropsCtrl* grid = GetFocusGrid(ids.data(), static_cast<int>(ids.size()))) {
        grid->SelectAllCells();
    }
}

void CVokFormView::OnEditDelete() {
    const std::span<const int> ids = GetGridIDs();
    if (CVokPropsCtrl* grid = GetFocusGrid(ids.data(), static_cast<int>(ids.size()))) {
        grid->DeleteSelection();
    }
}

// Uses the same test as the three handlers, so a command is enabled just when its handler would
// find a grid to act on.
void CVokFormView::OnUpdateFocusGridCommand(CCmdUI* pCmdUI) {
    const std::span<const int> ids = GetGridIDs();
    pCmdUI->Enable(GetFocusGrid(ids.data(), static_cast<int>(ids.size())) != nullptr);
}
