#pragma once

#include "afx/core/afx.h"

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CView;

// What a frame passes on when it creates its views: the view class to make, the document the
// new view joins, and the template.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};
