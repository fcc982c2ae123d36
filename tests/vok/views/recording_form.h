#pragma once

#include <vector>

#include "vok/views/form_view.h"

class CVokDocHeaderObj;
class CVokDocRowObj;

// A form that records the update hints it receives while it is the right pane, and the Copy
// commands that reach it; it stands in for the real forms in tests of what the tree sends them.
class CRecordingFormView : public CVokFormView {
    DECLARE_DYNAMIC(CRecordingFormView)
public:
    struct Hint {
        int code;
        CVokDocHeaderObj* header;
        CVokDocRowObj* row;
    };
    std::vector<Hint> m_hints;
    int m_nCopies = 0;

    // How many hints with this code arrived.
    int Count(int code) const;

protected:
    CRecordingFormView();

    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnEditCopy();

    DECLARE_MESSAGE_MAP()
};

class CRecordingHeaderForm : public CRecordingFormView {
    DECLARE_DYNCREATE(CRecordingHeaderForm)
};

class CRecordingRowsForm : public CRecordingFormView {
    DECLARE_DYNCREATE(CRecordingRowsForm)
};

class CRecordingRowPropsForm : public CRecordingFormView {
    DECLARE_DYNCREATE(CRecordingRowPropsForm)
};

// Makes the recording forms forms 1 to 3 for its lifetime, then puts the previous ones back.
class CRecordingFormsScope {
public:
    CRecordingFormsScope();
    ~CRecordingFormsScope();
    CRecordingFormsScope(const CRecordingFormsScope&) = delete;
    CRecordingFormsScope& operator=(const CRecordingFormsScope&) = delete;

private:
    CRuntimeClass* m_previous[4] = {};
};
