/*
 * Divides a window into a grid of panes, draws the bars and borders between them, and turns mouse
 * drags into new slot sizes. CreateStatic sizes the row and column tables and must come before
 * CreateView, which fills one cell with a window whose control id encodes its position. Mouse
 * events reach the Qt widget, which finds its CSplitterWnd and calls the bar hit tests and drag
 * methods. A drag changes only an ideal size; RecalcLayout then derives current sizes through
 * SplitSizes and moves the panes. Painting and hit testing read those current sizes, so they match
 * the last layout.
 */
#include "afx/ui/splitter_wnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include "afx/ui/create_context.h"
#include "afx/ui/frame_wnd.h"
#include "afx/ui/view.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// Gives null when no permanent CSplitterWnd belongs to the widget, so every event handler below
// has to test the result.
CSplitterWnd* SplitterOf(const QWidget* w) {
    return DYNAMIC_DOWNCAST(CSplitterWnd, CWnd::FromHandlePermanent(AfxWindowFromWidget(w)));
}

// Paints the bars between the panes and lets the user drag them.
class CSplitterWidget : public QWidget {
public:
    // Without mouse tracking Qt reports moves only while a button is down, and the cursor would
    // not change when hovering over a bar.
    explicit CSplitterWidget(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        CSplitterWnd* s = SplitterOf(this);
        if (s == nullptr) {
            return;
        }
        QPainter painter(this);
        QStyleOption opt;
        opt.initFrom(this);
        // A sunken border round every pane slot, as the class library's splitter draws.
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.lineWidth = CSplitterWnd::kPaneBorder / 2;
        frame.midLineWidth = 0;
        frame.state |= QStyle::State_Sunken;
        // This walk adds slot size plus bar size just as RecalcLayout does; the two must stay in
        // step or the borders would not surround the panes.
        int top = 0;
        for (int r = 0; r < s->GetRowCount(); ++r) {
            int cy = 0;
            int cyMin = 0;
            s->GetRowInfo(r, cy, cyMin);
            int left = 0;
            for (int c = 0; c < s->GetColumnCount(); ++c) {
                int cx = 0;
                int cxMin = 0;
                s->GetColumnInfo(c, cx, cxMin);
                frame.rect = QRect(left, top, cx, cy);
                style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
                left += cx + CSplitterWnd::kBarSize;
            }
            top += cy + CSplitterWnd::kBarSize;
        }
        int x = 0;
        for (int c = 0; c + 1 < s->GetColumnCount(); ++c) {
            int cx = 0;
            int cxMin = 0;
            s->GetColumnInfo(c, cx, cxMin);
            x += cx;
            // Column bars run the full height and row bars, painted later, the full width, so a
            // row bar covers the column bar where they cross.
            opt.rect = QRect(x, 0, CSplitterWnd::kBarSize, height());
            opt.state |= QStyle::State_Horizontal;
            style()->drawControl(QStyle::CE_Splitter, &opt, &painter, this);
            x += CSplitterWnd::kBarSize;
        }
        int y = 0;
        for (int r = 0; r + 1 < s->GetRowCount(); ++r) {
            int cy = 0;
            int cyMin = 0;
            s->GetRowInfo(r, cy, cyMin);
            y += cy;
            opt.rect = QRect(0, y, width(), CSplitterWnd::kBarSize);
            // The option is shared with the column loop above, which left the horizontal flag set;
            // it has to be cleared for the row bars.
            opt.state &= ~QStyle::State_Horizontal;
            style()->drawControl(QStyle::CE_Splitter, &opt, &painter, this);
            y += CSplitterWnd::kBarSize;
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        CSplitterWnd* s = SplitterOf(this);
        if (s != nullptr && e->button() == Qt::LeftButton) {
            // At a crossing the column bar wins, so one press never drags both directions.
            m_colBar = s->ColumnBarAt(e->position().toPoint().x());
            m_rowBar = m_colBar < 0 ? s->RowBarAt(e->position().toPoint().y()) : -1;
        }
        QWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        CSplitterWnd* s = SplitterOf(this);
        if (s == nullptr) {
            return;
        }
        const QPoint p = e->position().toPoint();
        // A drag goes by the bar remembered at the press, not by what is under the pointer, so it
        // carries on when the pointer leaves the narrow bar.
        if (m_colBar >= 0) {
            s->DragColumnBar(m_colBar, p.x());
        } else if (m_rowBar >= 0) {
            s->DragRowBar(m_rowBar, p.y());
        } else if (s->ColumnBarAt(p.x()) >= 0) {
            setCursor(Qt::SplitHCursor);
        } else if (s->RowBarAt(p.y()) >= 0) {
            setCursor(Qt::SplitVCursor);
        } else {
            unsetCursor();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        m_colBar = -1;
        m_rowBar = -1;
        QWidget::mouseReleaseEvent(e);
    }

private:
    // Index of the bar being dragged, or -1 for none; at most one of the two is set.
    int m_colBar = -1;
    int m_rowBar = -1;
};

QWidget* CreateSplitterWidget(const CREATESTRUCT&, QWidget* pParent) {
    return new CSplitterWidget(pParent);
}

LRESULT SplitterWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
}

LPCTSTR SplitterClassName() {
    // The static initialiser registers the window class once, on first use, and ties its name to
    // CreateSplitterWidget so that creating a window of this class yields a CSplitterWidget.
    static const char* const name = [] {
        WNDCLASS wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = &SplitterWndProc;
        wc.lpszClassName = "AfxSplitter";
        AfxRegisterWidgetClass(&wc, &CreateSplitterWidget);
        return "AfxSplitter";
    }();
    return name;
}

} // namespace

CSplitterWnd::CSplitterWnd() = default;
CSplitterWnd::~CSplitterWnd() = default;

// Rows and columns are limited to 16 because IdFromRowCol gives each row 16 ids; a seventeenth
// column would share its id with the first pane of the next row.
BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
    if (pParentWnd == nullptr || nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16) {
        return FALSE;
    }
    m_nRows = nRows;
    m_nCols = nCols;
    // The tables are filled before the window is created, so a size message arriving during
    // creation finds a slot for every row and column.
    m_rowInfo.assign(static_cast<size_t>(nRows), SlotInfo{});
    m_colInfo.assign(static_cast<size_t>(nCols), SlotInfo{});
    CRect rc;
    pParentWnd->GetClientRect(&rc);
    return CreateEx(0, SplitterClassName(), nullptr, dwStyle | WS_CHILD, 0, 0, rc.Width(),
                    rc.Height(), pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(nID)));
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit,
                              CCreateContext* pContext) {
    // A cell takes one view: the call fails if a child already carries the pane's id. The class
    // must also support dynamic creation.
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || pViewClass == nullptr ||
        pViewClass->m_pfnCreateObject == nullptr || GetDlgItem(IdFromRowCol(row, col)) != nullptr) {
        return FALSE;
    }
    // The sizes belong to the whole column and row, so the last pane created in a row decides its
    // height. For the last column and last row they have no effect on the layout, since SplitSizes
    // gives those the remainder.
    m_colInfo[static_cast<size_t>(col)].nIdealSize = sizeInit.cx;
    m_rowInfo[static_cast<size_t>(row)].nIdealSize = sizeInit.cy;
    CObject* pObject = pViewClass->CreateObject();
    auto* pWnd = DYNAMIC_DOWNCAST(CWnd, pObject);
    if (pWnd == nullptr) {
        // An object that is not a window has no other owner yet, so it is deleted here.
        delete pObject;
        return FALSE;
    }
    if (!pWnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                      CRect(0, 0, sizeInit.cx, sizeInit.cy), this,
                      static_cast<UINT>(IdFromRowCol(row, col)), pContext)) {
        return FALSE;
    }
    RecalcLayout();
    return TRUE;
}

// For example row 1, column 2 gives AFX_IDW_PANE_FIRST + 18; IsChildPane reverses this with 18 /
// 16 = 1 and 18 % 16 = 2.
int CSplitterWnd::IdFromRowCol(int row, int col) const {
    return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col;
}

// Several children may share an id: the first shown one wins, otherwise the first hidden one, and
// null if none has the id.
CWnd* CSplitterWnd::PaneWindow(int id) const {
    CWnd* hidden = nullptr;
    for (CWnd* pChild = GetWindow(GW_CHILD); pChild != nullptr;
         pChild = pChild->GetWindow(GW_HWNDNEXT)) {
        if (pChild->GetDlgCtrlID() == id) {
            // The style bit is tested too because IsWindowVisible is false for all children while
            // a parent is hidden; the pane meant to be shown must still be found then.
            if (pChild->IsWindowVisible() || (pChild->GetStyle() & WS_VISIBLE) != 0) {
                return pChild;
            }
            if (hidden == nullptr) {
                hidden = pChild;
            }
        }
    }
    return hidden;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) {
        return nullptr;
    }
    return PaneWindow(IdFromRowCol(row, col));
}

// Accepts direct children only, hidden ones included. The outputs may be null and are written only
// on success.
BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const {
    if (pWnd == nullptr || pWnd->GetParent() != this) {
        return FALSE;
    }
    const int id = pWnd->GetDlgCtrlID() - static_cast<int>(AFX_IDW_PANE_FIRST);
    const int row = id / 16;
    const int col = id % 16;
    // A negative id has to be refused explicitly: -3 / 16 is 0, which would pass as row 0 with
    // column -3.
    if (id < 0 || row >= m_nRows || col >= m_nCols) {
        return FALSE;
    }
    if (pRow != nullptr) {
        *pRow = row;
    }
    if (pCol != nullptr) {
        *pCol = col;
    }
    return TRUE;
}

// A given pWnd takes precedence and row and col are then ignored. A view is activated through the
// frame so that the frame's active view follows; other windows, or a view without a frame, just
// get the focus.
void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
    CWnd* pPane = pWnd != nullptr ? pWnd : GetPane(row, col);
    if (pPane == nullptr) {
        return;
    }
    auto* pView = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(pPane->GetSafeHwnd()));
    CFrameWnd* pFrame = GetParentFrame();
    if (pView != nullptr && pFrame != nullptr) {
        pFrame->SetActiveView(pView);
    } else {
        pPane->SetFocus();
    }
}

// Asks the frame's active view first and the focus window second. A focused control nested inside
// a pane is not a direct child, so it does not count and the result can be null.
CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) {
    CWnd* pActive = nullptr;
    if (CFrameWnd* pFrame = GetParentFrame()) {
        pActive = pFrame->GetActiveView();
    }
    if (pActive == nullptr || !IsChildPane(pActive, pRow, pCol)) {
        pActive = CWnd::GetFocus();
        if (pActive == nullptr || !IsChildPane(pActive, pRow, pCol)) {
            return nullptr;
        }
    }
    return pActive;
}

// Only stores the values; panes move at the next RecalcLayout. An index out of range is ignored.
void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
    if (col >= 0 && col < m_nCols) {
        m_colInfo[static_cast<size_t>(col)].nIdealSize = cxIdeal;
        m_colInfo[static_cast<size_t>(col)].nMinSize = cxMin;
    }
}

// Reports the size from the last layout, not the ideal one, and zeros for an index out of range.
void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
    cxCur = 0;
    cxMin = 0;
    if (col >= 0 && col < m_nCols) {
        cxCur = m_colInfo[static_cast<size_t>(col)].nCurSize;
        cxMin = m_colInfo[static_cast<size_t>(col)].nMinSize;
    }
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
    if (row >= 0 && row < m_nRows) {
        m_rowInfo[static_cast<size_t>(row)].nIdealSize = cyIdeal;
        m_rowInfo[static_cast<size_t>(row)].nMinSize = cyMin;
    }
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
    cyCur = 0;
    cyMin = 0;
    if (row >= 0 && row < m_nRows) {
        cyCur = m_rowInfo[static_cast<size_t>(row)].nCurSize;
        cyMin = m_rowInfo[static_cast<size_t>(row)].nMinSize;
    }
}

// Works from first to last, handing out what is left after the bars. With total 105, bar 5, ideals
// 150 and 0 and minimums 10 and 20, room is 100; the first slot is cut from 150 to 80 and the last
// gets 20. Both vectors need the same length.
std::vector<int> CSplitterWnd::SplitSizes(int total, const std::vector<int>& ideal,
                                          const std::vector<int>& minimum, int bar) {
    const int n = static_cast<int>(ideal.size());
    std::vector<int> sizes(ideal.size(), 0);
    int room = std::max(0, total - bar * (n - 1));
    for (int i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        int want =
            last ? room : std::max(ideal[static_cast<size_t>(i)], minimum[static_cast<size_t>(i)]);
        // Keep room for the minimum of every slot that follows.
        int reserve = 0;
        for (int j = i + 1; j < n; ++j) {
            reserve += minimum[static_cast<size_t>(j)];
        }
        if (!last && want > room - reserve) {
            // When the minimums no longer fit together, earlier slots keep theirs and later ones
            // shrink. Total 20 with bar 5 and two minimums of 10 leaves 15, split into 10 and 5.
            want = std::max(room - reserve, std::min(minimum[static_cast<size_t>(i)], room));
        }
        want = std::clamp(want, 0, room);
        sizes[static_cast<size_t>(i)] = want;
        room -= want;
    }
    return sizes;
}

// Does nothing before CreateStatic has set the grid. Cells without a window are skipped but still
// take up their space.
void CSplitterWnd::RecalcLayout() {
    if (m_nRows == 0 || m_nCols == 0) {
        return;
    }
    CRect rc;
    GetClientRect(&rc);
    auto layout = [](std::vector<SlotInfo>& info, int total) {
        std::vector<int> ideal;
        std::vector<int> minimum;
        for (const SlotInfo& s : info) {
            ideal.push_back(s.nIdealSize);
            minimum.push_back(s.nMinSize);
        }
        const std::vector<int> sizes = SplitSizes(total, ideal, minimum, kBarSize);
        for (size_t i = 0; i < info.size(); ++i) {
            info[i].nCurSize = sizes[i];
        }
    };
    layout(m_colInfo, rc.Width());
    layout(m_rowInfo, rc.Height());
    int y = 0;
    for (int r = 0; r < m_nRows; ++r) {
        const int cy = m_rowInfo[static_cast<size_t>(r)].nCurSize;
        int x = 0;
        for (int c = 0; c < m_nCols; ++c) {
            const int cx = m_colInfo[static_cast<size_t>(c)].nCurSize;
            if (CWnd* pPane = GetPane(r, c)) {
                CRect slot(x, y, x + cx, y + cy);
                // The inset leaves the drawn border uncovered. It is capped at half the slot so
                // the rectangle cannot turn inside out: a slot 3 wide is inset by 1 on each side
                // and keeps a width of 1.
                slot.DeflateRect(std::min(kPaneBorder, cx / 2), std::min(kPaneBorder, cy / 2));
                CRect now;
                pPane->GetWindowRect(&now);
                ScreenToClient(&now);
                // Both rectangles are in client coordinates here, so panes already in place are
                // not moved again.
                if (now != slot) {
                    pPane->MoveWindow(slot.left, slot.top, slot.Width(), slot.Height(), TRUE);
                }
            }
            x += cx + kBarSize;
        }
        y += cy + kBarSize;
    }
    Invalidate(FALSE);
}

// Bar c follows slot c, and its range excludes the far edge: with a first column of 100, x from
// 100 to 104 gives 0 and 105 belongs to the next column.
int CSplitterWnd::ColumnBarAt(int x) const {
    int edge = 0;
    for (int c = 0; c + 1 < m_nCols; ++c) {
        edge += m_colInfo[static_cast<size_t>(c)].nCurSize;
        if (x >= edge && x < edge + kBarSize) {
            return c;
        }
        edge += kBarSize;
    }
    return -1;
}

int CSplitterWnd::RowBarAt(int y) const {
    int edge = 0;
    for (int r = 0; r + 1 < m_nRows; ++r) {
        edge += m_rowInfo[static_cast<size_t>(r)].nCurSize;
        if (y >= edge && y < edge + kBarSize) {
            return r;
        }
        edge += kBarSize;
    }
    return -1;
}

// The bar must be an index from ColumnBarAt. With columns of 100 and 80, dragging bar 1 to x = 230
// starts at 105 and makes the ideal width 125. The ideal is kept even if the layout has to cut it,
// so the column can grow when the window does.
void CSplitterWnd::DragColumnBar(int bar, int x) {
    int start = 0;
    for (int c = 0; c < bar; ++c) {
        start += m_colInfo[static_cast<size_t>(c)].nCurSize + kBarSize;
    }
    m_colInfo[static_cast<size_t>(bar)].nIdealSize = std::max(0, x - start);
    RecalcLayout();
}

void CSplitterWnd::DragRowBar(int bar, int y) {
    int start = 0;
    for (int r = 0; r < bar; ++r) {
        start += m_rowInfo[static_cast<size_t>(r)].nCurSize + kBarSize;
    }
    // A pointer above the slot gives 0 here, and SplitSizes then raises that to the row's minimum
    // while room lasts.
    m_rowInfo[static_cast<size_t>(bar)].nIdealSize = std::max(0, y - start);
    RecalcLayout();
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}
