#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vok/model/undo_hooks.h"

template <int N>
class CVokGenList;

// Where the user was: the tree item (by its part and row objects) and the form's current cell.
// The pointers are only compared with what the model holds, never followed, so a place stays
// harmless after its objects have left the table.
struct CVokUndoPlace {
    CVokDocPartObj* part = nullptr;
    CVokDocRowObj* row = nullptr;
    // Tree level of the selection (0 root, 1 part, 2 Header or Part Rows, 3 row) and, at level 2,
    // whether it was the Header item.
    int level = 0;
    bool header = false;
    // The form's grid (control id) and its current cell; 0 when none.
    int control = 0;
    int gridRow = 0;
    int gridCol = 0;
};

// One recorded change of the model, in model terms. Value records hold the other value and swap
// it in, so that the same record undoes and redoes.
struct CVokUndoRecord {
    enum Kind : std::uint8_t {
        kName,
        kParent,
        kValue,
        kOptional,
        kAddAsPhys,
        kSubType,
        kSubString,
        kHeader,
        kHeaderPart,
        kLink,
        kUnlink,
        kUnlinkAll
    };
    Kind kind = kName;
    std::uint8_t n = 0; // the owner's list count (CVokGenList<n>) for list records
    int k = 0;
    int index = 0;
    int number = 0;
    void* target = nullptr; // the changed object, or the owner of the list
    void* other = nullptr;  // parent, header, part, or the linked element
    CObList* list = nullptr;
    POSITION* cursor = nullptr;
    CString text;
    std::unique_ptr<std::vector<CObject*>> all;
};

// One user action: everything it changed, in order, and where the user was before and after.
struct CVokUndoStepData {
    CString name;
    std::vector<CVokUndoRecord> records;
    CVokUndoPlace before;
    CVokUndoPlace after;
};

// The document's history of changes. The model records into it through theVokUndoRecorder;
// changes recorded while no step is open open an implicit step, which the window half closes at
// the next user input, and CVokUndoStep opens an explicit one for its scope.
//
// Ownership: objects that leave the table stay alive while a step can give them back. What the
// history holds is freed only by DropRedoBranch (objects that no remaining step nor the table
// can reach) and by FreeAll, together with the table, each object once.
class CVokUndoHistory {
public:
    CVokUndoHistory();
    ~CVokUndoHistory();
    CVokUndoHistory(const CVokUndoHistory&) = delete;
    CVokUndoHistory& operator=(const CVokUndoHistory&) = delete;

    // Makes this the history the model records into (or stops recording for nullptr).
    static void SetRecorder(CVokUndoHistory* history) { theVokUndoRecorder = history; }

    // Explicit steps; nested scopes join the outermost. The first name given names the step.
    void BeginStep(const char* name);
    void EndStep();
    // Ends an implicit step at the next user input; an explicit step is left alone.
    void CloseImplicitStep();
    // Commits whatever step is open (used before undo, redo and save).
    void CommitOpenStep();
    bool HasOpenStep() const { return m_pOpen != nullptr; }
    bool OpenHasChanges() const { return m_pOpen != nullptr && !m_pOpen->records.empty(); }

    // A step still open with changes in it counts: Undo commits it and takes it back.
    bool CanUndo() const { return m_nDone > 0 || OpenHasChanges(); }
    bool CanRedo() const { return m_nDone < m_steps.size(); }
    // The menu name of the step that Undo or Redo would apply ("Rename Part"); empty if none.
    CString GetUndoName() const;
    CString GetRedoName() const;
    // Apply one step backwards or forwards; the step, or null when there was none.
    const CVokUndoStepData* Undo();
    const CVokUndoStepData* Redo();

    std::size_t GetStepCount() const { return m_steps.size(); }
    std::size_t GetDoneCount() const { return m_nDone; }

    // The saved point: where the history stood when the table was last written (or loaded).
    void MarkSaved();
    bool IsAtSavedPoint() const {
        return m_nSaved == static_cast<long>(m_nDone) && !OpenHasChanges();
    }
    // Whether the table differs from what it was at the saved point. Steps that cancel out (a
    // value typed and its old value typed back, a row added and deleted again) leave it
    // unmodified; a list changed out of order counts as modified.
    bool DiffersFromSavedPoint() const;
    // No state of the history is the file's (a table recovered after a crash).
    void ForgetSavedPoint() {
        m_nSaved = -1;
        Changed();
    }

    // Forgets every step and frees, once each, the objects of parts (the table's part list)
    // and of the extra objects (kept by the document) together with everything the steps held.
    void FreeAll(CVokGenList<1>& parts, const std::vector<CObject*>& kept,
                 const std::vector<CVokDocHeaderObj*>& keptHeaders = {});
    // Forgets every step and frees what only the steps held; the table stays.
    void Clear(CVokGenList<1>& parts, const std::vector<CObject*>& kept,
               const std::vector<CVokDocHeaderObj*>& keptHeaders = {});
    // Objects the document keeps itself (and frees in FreeAll); a dropped redo branch leaves
    // them alone.
    void SetKeptQuery(std::function<bool(const void*)> isKept) { m_isKept = std::move(isKept); }
    // Called with the place to fill when a step begins and when it ends.
    void SetPlaceCapture(std::function<void(CVokUndoPlace&)> capture) {
        m_capture = std::move(capture);
    }
    // Called whenever whether the table differs from its saved point may have changed: when a
    // step gets its first change, when it is committed, undone or redone, when the saved point
    // moves and when the history is emptied.
    void SetChangeListener(std::function<void()> listener) { m_changed = std::move(listener); }
    // Called with the objects a dropped redo branch is about to free.
    void SetFreeListener(std::function<void(const std::vector<const void*>&)> listener) {
        m_freed = std::move(listener);
    }

    // Bytes the steps take, their records and what the records hold (texts, lists); for the
    // benchmark's memory figures.
    std::size_t GetMemoryUse() const;

    // Recording, called through the model's hooks.
    void Add(CVokUndoRecord&& record);
    // Takes over what trial recorded (its done steps, in order) as one step named name, as if
    // it had been recorded here; trial is left empty. For a change that is tried on the table
    // before it is known to be allowed. The new step, or null when trial recorded nothing.
    const CVokUndoStepData* AdoptSteps(CVokUndoHistory& trial, const char* name);

    // Takes the header from part without destroying it, for freeing a part whose header lives
    // on elsewhere.
    static void DetachHeader(CVokDocPartObj& part);

private:
    void OpenStep();
    void Apply(CVokUndoStepData& step, bool forwards);
    static void ApplyRecord(CVokUndoRecord& record, bool forwards);
    void DropRedoBranch();
    void Changed() const {
        if (m_changed) {
            m_changed();
        }
    }
    static CString DeriveName(const CVokUndoStepData& step);

    std::vector<std::unique_ptr<CVokUndoStepData>> m_steps;
    std::size_t m_nDone = 0;
    long m_nSaved = 0;
    std::unique_ptr<CVokUndoStepData> m_pOpen;
    int m_nDepth = 0;
    bool m_bRedoDropped = false;
    std::function<bool(const void*)> m_isKept;
    std::function<void(CVokUndoPlace&)> m_capture;
    std::function<void()> m_changed;
    std::function<void(const std::vector<const void*>&)> m_freed;
};

// One user action as a scope: everything recorded inside it is one step named name.
class CVokUndoStep {
public:
    explicit CVokUndoStep(const char* name) : m_pHistory(theVokUndoRecorder) {
        if (m_pHistory != nullptr) {
            m_pHistory->BeginStep(name);
        }
    }
    ~CVokUndoStep() {
        if (m_pHistory != nullptr) {
            m_pHistory->EndStep();
        }
    }
    CVokUndoStep(const CVokUndoStep&) = delete;
    CVokUndoStep& operator=(const CVokUndoStep&) = delete;

private:
    CVokUndoHistory* m_pHistory;
};
