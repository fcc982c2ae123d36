#pragma once

#include "afx/ui/wnd.h"

class CDocument;
class QPainter;

// A drawing surface for OnDraw: a painter on the view's widget.
class CDC {
public:
    explicit CDC(QPainter* pPainter) : m_pPainter(pPainter) {}
    QPainter* GetPainter() const { return m_pPainter; }
    void TextOut(int x, int y, const CString& str);
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);

private:
    QPainter* m_pPainter;
};

// A window that shows a document. It joins the document named by the creation context when it
// is created and leaves it when its window goes; the object deletes itself then.
class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void PostNcDestroy() override;

    // The window class of plain views: a widget that paints through OnDraw.
    static LPCTSTR GetViewClassName();

protected:
    // The keyboard focus went to this view or to pFocusWnd inside it, by any way (a click, Tab,
    // a mnemonic, SetFocus): the view becomes its frame's active view, so that commands go
    // where the keys go.
    virtual void OnFocusWithin(CWnd* pFocusWnd);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    void OnSetFocus(CWnd* pOldWnd);
    LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);

    CDocument* m_pDocument = nullptr;

private:
    friend class CDocument;

    DECLARE_MESSAGE_MAP()
};
