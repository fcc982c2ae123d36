#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "afx/core/afx.h"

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

// The recorded changes of the model, one type per kind, in model terms. A record holds the
// other state of what it changed and swaps it in, so that the same record undoes and redoes: a
// done record holds the state before its change, an undone one the state after it.
struct CVokUndoNameChange {
    CVokNamedObj* object;
    CString otherName;
};
struct CVokUndoParentChange {
    CVokNamedObj* object;
    CVokNamedObj* otherParent;
};
struct CVokUndoValueChange {
    CVokPropertyObj* property;
    CString otherValue;
};
struct CVokUndoOptionalChange {
    CVokPropertyObj* property;
    int otherOptional;
};
struct CVokUndoAddAsPhysChange {
    CVokPropertyObj* property;
    int otherAddAsPhys;
};
struct CVokUndoSubTypeChange {
    CVokDocRowObj* row;
    int otherSubType;
};
struct CVokUndoSubStringChange {
    CVokDocRowObj* row;
    CString otherSubString;
};
// A part's header pointer, and a header's part pointer.
struct CVokUndoHeaderChange {
    CVokDocPartObj* part;
    CVokDocHeaderObj* otherHeader;
};
struct CVokUndoHeaderPartChange {
    CVokDocHeaderObj* header;
    CVokDocPartObj* otherPart;
};
// Where a list record's list is: list listNumber of owner, a CVokGenList<ownerLists> (the part
// list, a part's rows, a header's or a row's property lists), with the owner's cursor.
struct CVokUndoListPlace {
    void* owner;
    int ownerLists;
    int listNumber;
    CObList* list;
    POSITION* cursor;
};
// element entered (linked) or left the list at position.
struct CVokUndoLinkChange {
    CVokUndoListPlace where;
    int position;
    CObject* element;
    bool linked;
};
// Every element of the list left it.
struct CVokUndoUnlinkAllChange {
    CVokUndoListPlace where;
    std::vector<CObject*> elements;
};
using CVokUndoRecord =
    std::variant<CVokUndoNameChange, CVokUndoParentChange, CVokUndoValueChange,
                 CVokUndoOptionalChange, CVokUndoAddAsPhysChange, CVokUndoSubTypeChange,
                 CVokUndoSubStringChange, CVokUndoHeaderChange, CVokUndoHeaderPartChange,
                 CVokUndoLinkChange, CVokUndoUnlinkAllChange>;

// What a step changed, as the views need it: parts, headers, rows and properties that came,
// went, were renamed or changed, with their places. Positions are those in the table after the
// step was applied in the direction described (a removed object's is where it was).
struct CVokEditChange {
    enum What : std::uint8_t { part, header, row, property };
    enum How : std::uint8_t { added, removed, renamed, changed };
    What what;
    How how;
    CVokDocPartObj* owningPart;            // the part concerned, when known
    CVokDocRowObj* owningRow;              // the row concerned, or whose property changed
    CObject* object;                       // the part, row or property itself
    int list;                              // a property's header list or row list; -1 otherwise
    int position;                          // in its list; -1 when not a list change
    CVokDocHeaderObj* newHeader = nullptr; // the part's header now, for a header change
};
using CVokChangeDescription = std::vector<CVokEditChange>;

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
    // What applying step in that direction changed (undo: forwards false). For a step just
    // closed, Describe(step, true) says what the user's action changed.
    static CVokChangeDescription Describe(const CVokUndoStepData& step, bool forwards);
    // Where the history stands, for describing what is recorded after this point: the steps
    // done and the changes in the open step.
    struct Mark {
        std::size_t step = 0;
        std::size_t record = 0;
    };
    Mark GetMark() const { return {m_nDone, m_pOpen != nullptr ? m_pOpen->records.size() : 0}; }
    // What was recorded since mark, whether its steps are closed by now or still open, in the
    // order it was done. Empty when the history went back past mark (an undo, a new table).
    CVokChangeDescription DescribeSince(const Mark& mark) const;
    // The last step closed with changes, or null.
    const CVokUndoStepData* GetLastStep() const {
        return m_nDone > 0 ? m_steps[m_nDone - 1].get() : nullptr;
    }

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
    // Called with each step closed with changes (not with steps undone or redone), once it is in
    // the history: the views follow what it changed.
    void SetStepListener(std::function<void(const CVokUndoStepData&)> listener) {
        m_stepClosed = std::move(listener);
    }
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
    std::function<void(const CVokUndoStepData&)> m_stepClosed;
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
