#pragma once

#include "afx/ui/view.h"

class QScrollArea;

inline constexpr int MM_TEXT = 1;

// A view on a Qt scroll area: the client area is a document surface of the total size, with
// scroll bars whenever the pane is smaller. Child windows live on that surface.
class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView();
    ~CScrollView() override;

    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = CSize(0, 0),
                        const SIZE& sizeLine = CSize(0, 0));
    CSize GetTotalSize() const { return m_totalLog; }
    CPoint GetScrollPosition() const;
    void ScrollToPosition(POINT pt);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    QScrollArea* GetScrollArea() const;

    // Keeps the surface at least as large as the pane and at most what the document needs.
    void UpdateBars();

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);

    int m_nMapMode = MM_TEXT;
    CSize m_totalLog;
    CSize m_pageDev;
    CSize m_lineDev;

    DECLARE_MESSAGE_MAP()
};
