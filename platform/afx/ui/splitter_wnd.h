#pragma once

#include <vector>

#include "afx/ui/wnd.h"

struct CCreateContext;

// A window divided into rows and columns of panes with bars between them that the user drags.
// A pane is whichever visible child window carries the pane's control id (IdFromRowCol), so
// swapping ids and showing or hiding windows changes what a pane shows.
class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    // Creates pane (row, col) as a view of pViewClass joined to the context's document;
    // sizeInit is the ideal width of the column and height of the row.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit,
                            CCreateContext* pContext);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int IdFromRowCol(int row, int col) const;
    CWnd* GetPane(int row, int col) const;
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const;
    virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
    virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);

    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;

    // Puts the pane windows into their slots for the current size.
    virtual void RecalcLayout();

    // The bar between slots and the sunken border the splitter draws round each pane, in pixels.
    static constexpr int kBarSize = 5;
    static constexpr int kPaneBorder = 2;

    // Splits total into the slots: all but the last get their ideal size as far as room goes,
    // the last gets the rest; a slot is never below its minimum while room lasts.
    static std::vector<int> SplitSizes(int total, const std::vector<int>& ideal,
                                       const std::vector<int>& minimum, int bar);
    // The slot edge a bar drag at pos moves: the index of the bar, or -1.
    int ColumnBarAt(int x) const;
    int RowBarAt(int y) const;
    void DragColumnBar(int bar, int x);
    void DragRowBar(int bar, int y);

protected:
    void OnSize(UINT nType, int cx, int cy);
    CWnd* PaneWindow(int id) const;

    struct SlotInfo {
        int nIdealSize = 0;
        int nMinSize = 10;
        int nCurSize = 0;
    };
    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<SlotInfo> m_rowInfo;
    std::vector<SlotInfo> m_colInfo;

    DECLARE_MESSAGE_MAP()
};
