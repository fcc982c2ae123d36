/*
 * Implements forms that log update hints and Copy commands, and the scope that registers them in
 * place of forms 1 to 3. The frame then makes them like its own forms, through their runtime
 * classes.
 */
#include "recording_form.h"

#include "vok/model/hint_object.h"
#include "vok/views/main_frame.h"

IMPLEMENT_DYNAMIC(CRecordingFormView, CVokFormView)

BEGIN_MESSAGE_MAP(CRecordingFormView, CVokFormView)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CRecordingHeaderForm, CRecordingFormView)
IMPLEMENT_DYNCREATE(CRecordingRowsForm, CRecordingFormView)
IMPLEMENT_DYNCREATE(CRecordingRowPropsForm, CRecordingFormView)

CRecordingFormView::CRecordingFormView() : CVokFormView(IDD_VOK_EMPTY_FORM) {}

int CRecordingFormView::Count(int code) const {
    int n = 0;
    for (const Hint& hint : m_hints) {
        n += hint.code == code ? 1 : 0;
    }
    return n;
}

void CRecordingFormView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    CVokFormView::OnUpdate(pSender, lHint, pHint);
    auto* frame = dynamic_cast<CVokMainFrame*>(GetParentFrame());
    // Hints are logged only while this form is the right pane. Their details are copied at once,
    // because theHintObject is shared and the next sender overwrites it.
    if (lHint == CVokHintObject::hintModelChanged && frame != nullptr &&
        frame->GetSplitterWnd()->GetPane(0, 1) == this) {
        m_hints.push_back(
            {theHintObject.GetHintCode(), theHintObject.GetHeaderObj(), theHintObject.GetRowObj()});
    }
}

void CRecordingFormView::OnEditCopy() {
    ++m_nCopies;
}

CRecordingFormsScope::CRecordingFormsScope() {
    // Index 0 stays unused so that form numbers 1 to 3 index the array directly.
    CRuntimeClass* const recording[4] = {nullptr, RUNTIME_CLASS(CRecordingHeaderForm),
                                         RUNTIME_CLASS(CRecordingRowsForm),
                                         RUNTIME_CLASS(CRecordingRowPropsForm)};
    for (int form = 1; form <= 3; ++form) {
        m_previous[form] = CVokMainFrame::GetFormClass(form);
        VokSetFormClass(form, recording[form]);
    }
}

CRecordingFormsScope::~CRecordingFormsScope() {
    for (int form = 1; form <= 3; ++form) {
        VokSetFormClass(form, m_previous[form]);
    }
}
