/*
 * Keeps the undo and redo history of a part table. Edits reach it through the VokUndoRecord
 * functions as small records, which Add gathers in an open step and CommitOpenStep appends to
 * m_steps; m_nDone splits that list into steps done and steps that can be redone. Undo and Redo
 * run a step's records over the live objects, and Describe turns the same records into a list of
 * changes for display code. Records point straight at parts, rows, properties and headers, so an
 * object taken out of the table lives on until DropRedoBranch, Clear or FreeAll destroys it.
 */
#include "vok/model/undo_history.h"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "vok/model/part_obj.h"

// The history that receives the records. The add function below follows this pointer unchecked, so
// a VokUndoRecord function may be called only while it is set.
CVokUndoHistory* theVokUndoRecorder = nullptr;

namespace {

void add(CVokUndoRecord&& record) {
    theVokUndoRecorder->Add(std::move(record));
}

// Joins several lambdas into one visitor, so that std::visit picks the one whose parameter fits
// the record. A lambda taking const auto& at the end catches the kinds not named before it, as an
// exact non-template match wins over it. Visitors without such a lambda stop compiling when a new
// kind of record is added, which points out the places to extend.
template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

// An index at the end has no entry yet, so FindIndex gives null and the object is appended: in a
// list of three, index 1 inserts before the second entry and index 3 goes to the tail.
void insertAt(CObList& list, int index, CObject* obj) {
    const POSITION at = list.FindIndex(index);
    if (at != nullptr) {
        list.InsertBefore(at, obj);
    } else {
        list.AddTail(obj);
    }
}

// The entry at index should hold obj; should it not (a list changed behind the history's back),
// the entry that holds obj is taken, so that undo never unlinks a stranger.
void removeAt(CObList& list, POSITION* cursor, int index, CObject* obj) {
    POSITION at = list.FindIndex(index);
    if (at == nullptr || list.GetAt(at) != obj) {
        at = list.Find(obj);
        if (at == nullptr) {
            return;
        }
    }
    // The owner's cursor may stand on the entry about to go. It is moved to the following entry,
    // or to null at the tail, since RemoveAt destroys the node it points to.
    if (*cursor == at) {
        POSITION next = at;
        list.GetNext(next);
        *cursor = next;
    }
    list.RemoveAt(at);
}

// Every object below the roots that stop() lets through, each once.
class CObjectSets {
public:
    // A null stop lets everything through. Where stop answers true the walk ends, so whatever
    // hangs below that object is not collected through it either.
    explicit CObjectSets(std::function<bool(const void*)> stop) : m_stop(std::move(stop)) {}

    // The insert into m_objects doubles as the check for repeats, so an object reached both from a
    // record and from its owner is walked once. Owners enter m_order before what they hold.
    void Add(CObject* obj) {
        if (obj == nullptr || (m_stop && m_stop(obj)) || !m_objects.insert(obj).second) {
            return;
        }
        m_order.push_back(obj);
        if (CVokDocPartObj* part = VokAsPart(obj)) {
            AddHeader(part->GetHeaderObj());
            for (POSITION pos = part->GetList(0)->GetHeadPosition(); pos != nullptr;) {
                Add(part->GetList(0)->GetNext(pos));
            }
        } else if (CVokDocRowObj* row = VokAsRow(obj)) {
            addProperties(*row);
        }
    }

    // Headers have a set of their own because DeleteAll has to settle who destroys them: their
    // part, or the set itself.
    void AddHeader(CVokDocHeaderObj* header) {
        if (header == nullptr || (m_stop && m_stop(header)) || !m_headers.insert(header).second) {
            return;
        }
        m_headerOrder.push_back(header);
        addProperties(*header);
    }

    // Lists the objects in the order they were collected, then the headers, without the released
    // ones. Ask for it before DeleteAll, which empties the sets.
    std::vector<const void*> All() {
        dropReleased();
        std::vector<const void*> all(m_order.begin(), m_order.end());
        for (CVokDocHeaderObj* header : m_headerOrder) {
            if (m_headers.count(header) != 0) {
                all.push_back(header);
            }
        }
        return all;
    }

    // Looks at the sets and not at the vectors, which may still list released objects.
    bool Empty() const { return m_objects.empty() && m_headers.empty(); }

    // Takes out an object the table reaches: the table frees it itself.
    void Release(CObject* obj) { m_objects.erase(obj); }
    void ReleaseHeader(CVokDocHeaderObj* header) { m_headers.erase(header); }
    void ReleaseAllOf(const CObjectSets& other) {
        for (CObject* obj : other.m_objects) {
            m_objects.erase(obj);
        }
        for (CVokDocHeaderObj* header : other.m_headers) {
            m_headers.erase(header);
        }
    }

    // Destroys everything collected and not released. A part destroys its own header; a header
    // collected apart from its part, or one that must live on, is taken from the part first.
    void DeleteAll() {
        const CVokUndoSuspend freeing;
        dropReleased();
        // This pass finishes before anything is deleted. A header found in m_headers is struck off
        // there and left for its part to destroy, which keeps the loop over m_headerOrder from
        // deleting it a second time. If it is not there, because it was stopped, released or
        // claimed by an earlier part, the part is made to forget it, so that its destructor leaves
        // the header alone.
        for (CObject* obj : m_order) {
            if (CVokDocPartObj* part = VokAsPart(obj)) {
                if (m_headers.erase(part->GetHeaderObj()) == 0) {
                    // Not this part's to destroy any more.
                    CVokUndoHistory::DetachHeader(*part);
                }
            }
        }
        // Rows and properties are entries of m_order in their own right, so they are deleted by
        // this loop and not by way of their owners.
        for (CObject* obj : m_order) {
            if (CVokDocPartObj* part = VokAsPart(obj)) {
                delete part;
            } else if (CVokDocRowObj* row = VokAsRow(obj)) {
                delete row;
            } else if (CVokPropertyObj* prop = VokAsProperty(obj)) {
                delete prop;
            } else {
                delete obj;
            }
        }
        // What is left are headers with no part in this set to destroy them. Their properties went
        // with m_order above.
        for (CVokDocHeaderObj* header : m_headerOrder) {
            if (m_headers.count(header) != 0) {
                delete header;
            }
        }
        m_order.clear();
        m_headerOrder.clear();
        m_objects.clear();
        m_headers.clear();
    }

private:
    template <int N>
    void addProperties(CVokGenList<N>& owner) {
        for (int k = 0; k < N; ++k) {
            for (POSITION pos = owner.GetList(k)->GetHeadPosition(); pos != nullptr;) {
                Add(owner.GetList(k)->GetNext(pos));
            }
        }
    }

    // Every Add puts one entry into both containers and Release takes it from the set only, so the
    // sizes differ once something was released: five collected and two released gives 5 against 3.
    // An object must not be added again after its release, since its old entry in m_order would
    // then count as present too and it would be listed twice.
    void dropReleased() {
        if (m_order.size() != m_objects.size()) {
            std::erase_if(m_order, [&](CObject* obj) { return m_objects.count(obj) == 0; });
        }
    }

    std::function<bool(const void*)> m_stop;
    // Decides what is still collected; m_order only gives the sequence and may lag behind until
    // dropReleased runs.
    std::unordered_set<CObject*> m_objects;
    std::unordered_set<CVokDocHeaderObj*> m_headers;
    std::vector<CObject*> m_order;
    std::vector<CVokDocHeaderObj*> m_headerOrder;
};

// What a record holds on to: the objects it links or unlinks, or the header it keeps.
template <class F>
void forEachHeld(const CVokUndoRecord& record, F f) {
    // The callback gets either an object or a header, with null for the other. A part that had no
    // header before makes both null, which AddHeader ignores. Records that change a name, value,
    // flag or parent hold nothing and cause no call.
    if (const auto* link = std::get_if<CVokUndoLinkChange>(&record)) {
        f(link->element, nullptr);
    } else if (const auto* all = std::get_if<CVokUndoUnlinkAllChange>(&record)) {
        for (CObject* obj : all->elements) {
            f(obj, nullptr);
        }
    } else if (const auto* header = std::get_if<CVokUndoHeaderChange>(&record)) {
        f(nullptr, header->otherHeader);
    }
}

// Whether the record brings an object into the table when it is redone.
bool bringsIn(const CVokUndoRecord& record) {
    // A header change counts because redoing it swaps otherHeader into the part. An unlink, of one
    // element or of all, brings nothing in.
    const auto* link = std::get_if<CVokUndoLinkChange>(&record);
    return (link != nullptr && link->linked) ||
           std::holds_alternative<CVokUndoHeaderChange>(record);
}

// The named object behind a list element (a part, row or property), or null.
const CVokNamedObj* namedOf(CObject* element) {
    if (CVokDocPartObj* part = VokAsPart(element)) {
        return part;
    }
    if (CVokDocRowObj* row = VokAsRow(element)) {
        return row;
    }
    return VokAsProperty(element);
}

// The object a record changes, or the owner of its list.
const void* targetOf(const CVokUndoRecord& record) {
    return std::visit(
        overloaded{[](const CVokUndoNameChange& r) -> const void* { return r.object; },
                   [](const CVokUndoParentChange& r) -> const void* { return r.object; },
                   [](const CVokUndoValueChange& r) -> const void* { return r.property; },
                   [](const CVokUndoOptionalChange& r) -> const void* { return r.property; },
                   [](const CVokUndoAddAsPhysChange& r) -> const void* { return r.property; },
                   [](const CVokUndoSubTypeChange& r) -> const void* {
                       // Goes through CVokNamedObj so that a row or part gives the same address
                       // here as in its name and parent records. With several base classes,
                       // converting the pointer straight to void* could give a different one, and
                       // lookups by address would miss.
                       return static_cast<CVokNamedObj*>(r.row);
                   },
                   [](const CVokUndoSubStringChange& r) -> const void* {
                       return static_cast<CVokNamedObj*>(r.row);
                   },
                   [](const CVokUndoHeaderChange& r) -> const void* {
                       return static_cast<CVokNamedObj*>(r.part);
                   },
                   [](const CVokUndoHeaderPartChange& r) -> const void* { return r.header; },
                   [](const CVokUndoLinkChange& r) -> const void* { return r.where.owner; },
                   [](const CVokUndoUnlinkAllChange& r) -> const void* { return r.where.owner; }},
        record);
}

// Each object is added with everything below it, so a deleted part brings along its header, rows
// and their properties, even though the record names just the part.
void collectHeld(const std::vector<std::unique_ptr<CVokUndoStepData>>& steps, CObjectSets& sets) {
    for (const auto& step : steps) {
        for (const CVokUndoRecord& record : step->records) {
            forEachHeld(record, [&](CObject* obj, CVokDocHeaderObj* header) {
                if (obj != nullptr) {
                    sets.Add(obj);
                } else {
                    sets.AddHeader(header);
                }
            });
        }
    }
}

// Calls obj(o) for every property, row and part of the table and header(h) for every header,
// each after what it holds, so that obj may free what it is given.
template <class O, class H>
void forEachInTable(CVokGenList<1>& parts, O obj, H header) {
    auto properties = [&](auto& owner) {
        for (int k = 0; k < 3; ++k) {
            for (POSITION pos = owner.GetList(k)->GetHeadPosition(); pos != nullptr;) {
                // GetNext moves pos on before the callback sees the object. The list nodes hold
                // only pointers, so the callback may delete the object without upsetting the walk.
                obj(owner.GetList(k)->GetNext(pos));
            }
        }
    };
    CObList& list = *parts.GetList(0);
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        CObject* item = list.GetNext(pos);
        if (CVokDocPartObj* part = VokAsPart(item)) {
            if (CVokDocHeaderObj* head = part->GetHeaderObj()) {
                properties(*head);
                header(head);
            }
            CObList& rows = *part->GetList(0);
            for (POSITION at = rows.GetHeadPosition(); at != nullptr;) {
                CObject* row = rows.GetNext(at);
                if (CVokDocRowObj* docRow = VokAsRow(row)) {
                    properties(*docRow);
                }
                obj(row);
            }
        }
        // Comes last for the part, as its header and row list are read above.
        obj(item);
    }
}

// What the steps hold beyond the table, and the document's keep unless it stays: the table's own
// objects are released from the sets, since the table frees them. Only the held objects are
// hashed, so a history of a few edits costs little next to a table of millions of objects.
void collectOutsideTable(CVokGenList<1>& parts, const std::vector<CObject*>& kept,
                         const std::vector<CVokDocHeaderObj*>& keptHeaders,
                         const std::vector<std::unique_ptr<CVokUndoStepData>>& steps,
                         bool keptStays, CObjectSets& held) {
    // When the keep stays, it is collected on its own, with all that hangs below it, and taken out
    // of held further down. Otherwise it goes into held directly and shares the fate of what the
    // steps hold.
    CObjectSets keep(nullptr);
    CObjectSets& keptInto = keptStays ? keep : held;
    for (CObject* obj : kept) {
        keptInto.Add(obj);
    }
    for (CVokDocHeaderObj* header : keptHeaders) {
        keptInto.AddHeader(header);
    }
    collectHeld(steps, held);
    // With nothing held there is nothing to release, and the walk over the whole table is spared.
    if (held.Empty()) {
        return;
    }
    // Releasing has to follow all collecting. Say the steps name a deleted row and one added to
    // the table: both are in held at first, the walk over the table releases the second, and the
    // deleted row alone remains.
    held.ReleaseAllOf(keep);
    forEachInTable(
        parts, [&](CObject* obj) { held.Release(obj); },
        [&](CVokDocHeaderObj* header) { held.ReleaseHeader(header); });
}

// Destroys the table's objects, each once (a part destroys its header), and empties the list.
void deleteTable(CVokGenList<1>& parts) {
    forEachInTable(
        parts, [](CObject* obj) { delete obj; }, [](CVokDocHeaderObj*) {});
    parts.DeleteAllObjects(0);
}

} // namespace

// Sets the field directly and so makes no header record. Once detached, the part can be destroyed
// without taking the header along.
void CVokUndoHistory::DetachHeader(CVokDocPartObj& part) {
    part.m_pHeader = nullptr;
}

// These recording functions take the value from before the change. The object must hold the new
// value by the time the step is undone, because ApplyRecord exchanges the two.
void VokUndoRecordName(CVokNamedObj* obj, const CString& oldName) {
    add(CVokUndoNameChange{obj, oldName});
}

void VokUndoRecordParent(CVokNamedObj* obj, CVokNamedObj* oldParent) {
    add(CVokUndoParentChange{obj, oldParent});
}

void VokUndoRecordValue(CVokPropertyObj* prop, const CString& oldValue) {
    add(CVokUndoValueChange{prop, oldValue});
}

void VokUndoRecordOptional(CVokPropertyObj* prop, int oldOptional) {
    add(CVokUndoOptionalChange{prop, oldOptional});
}

void VokUndoRecordAddAsPhys(CVokPropertyObj* prop, int oldAddAsPhys) {
    add(CVokUndoAddAsPhysChange{prop, oldAddAsPhys});
}

void VokUndoRecordSubType(CVokDocRowObj* row, int oldSubType) {
    add(CVokUndoSubTypeChange{row, oldSubType});
}

void VokUndoRecordSubString(CVokDocRowObj* row, const CString& oldSubString) {
    add(CVokUndoSubStringChange{row, oldSubString});
}

// From here on the record refers to the old header, and undo may put it back, so the caller must
// not delete it.
void VokUndoRecordHeader(CVokDocPartObj* part, CVokDocHeaderObj* oldHeader) {
    add(CVokUndoHeaderChange{part, oldHeader});
}

void VokUndoRecordHeaderPart(CVokDocHeaderObj* header, CVokDocPartObj* oldPart) {
    add(CVokUndoHeaderPartChange{header, oldPart});
}

// The index is where obj stands after being linked, or stood before being unlinked. The record
// keeps the addresses of the list and of its cursor, so the owner has to outlive the record, and
// an unlinked obj must not be deleted by the caller. The owner must be passed as a pointer to its
// CVokGenList base, since elementChange casts it back from that type.
void VokUndoRecordLink(void* owner, int n, CObList* list, POSITION* cursor, int k, int index,
                       CObject* obj, bool link) {
    add(CVokUndoLinkChange{{owner, n, k, list, cursor}, index, obj, link});
}

// Must be called before the list is emptied: the elements are copied from it here, in list order,
// and undo appends them again in that order.
void VokUndoRecordUnlinkAll(void* owner, int n, CObList* list, POSITION* cursor, int k) {
    CVokUndoUnlinkAllChange record{{owner, n, k, list, cursor}, {}};
    record.elements.reserve(static_cast<std::size_t>(list->GetCount()));
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) {
        record.elements.push_back(list->GetNext(pos));
    }
    add(std::move(record));
}

CVokUndoHistory::CVokUndoHistory() = default;

// Unregisters this history if it is the active recorder, so that no later record goes to a dead
// object. The objects its records point to are not destroyed here; that takes FreeAll, which needs
// the table to know what lies outside it.
CVokUndoHistory::~CVokUndoHistory() {
    if (theVokUndoRecorder == this) {
        theVokUndoRecorder = nullptr;
    }
}

// Opening does not touch the redo branch yet. The flag makes the first record drop it, so a step
// that ends without changes costs the user no redo.
void CVokUndoHistory::OpenStep() {
    m_pOpen = std::make_unique<CVokUndoStepData>();
    m_bRedoDropped = false;
    if (m_capture) {
        const CVokUndoSuspend looking;
        m_capture(m_pOpen->before);
    }
}

// Calls may nest, and the outermost pair makes one step of everything recorded between. The first
// name that is not empty sticks: an outer call with null followed by an inner one with a name
// gives the step the inner name.
void CVokUndoHistory::BeginStep(const char* name) {
    if (m_nDepth == 0) {
        // An implicit step still open belongs to an earlier action.
        CommitOpenStep();
        OpenStep();
    }
    ++m_nDepth;
    if (name != nullptr && m_pOpen->name.IsEmpty()) {
        m_pOpen->name = name;
    }
}

// Surplus calls do nothing. That matters when Undo, Redo or MarkSaved closes a step inside a
// nested action: CommitOpenStep then sets the depth to 0, and the EndStep calls still to come are
// ignored.
void CVokUndoHistory::EndStep() {
    if (m_nDepth > 0 && --m_nDepth == 0) {
        CommitOpenStep();
    }
}

// A change recorded outside BeginStep and EndStep opens a step by itself, which goes on collecting
// until something closes it. Inside an explicit step this call has no effect.
void CVokUndoHistory::CloseImplicitStep() {
    if (m_nDepth == 0) {
        CommitOpenStep();
    }
}

void CVokUndoHistory::CommitOpenStep() {
    if (m_pOpen == nullptr) {
        return;
    }
    // The step is moved out first, so m_pOpen is already null when the callbacks below run.
    std::unique_ptr<CVokUndoStepData> step = std::move(m_pOpen);
    m_nDepth = 0;
    // A step without records vanishes, and with it the name and the place captured for it; the
    // done and redoable steps stay as they were.
    if (step->records.empty()) {
        return;
    }
    if (step->name.IsEmpty()) {
        step->name = DeriveName(*step);
    }
    if (m_capture) {
        const CVokUndoSuspend looking;
        m_capture(step->after);
    }
    step->records.shrink_to_fit();
    m_steps.push_back(std::move(step));
    // Right because the step's first record has dropped the redo branch, so the new step is the
    // last one and all steps are done.
    m_nDone = m_steps.size();
    Changed();
    if (m_stepClosed) {
        m_stepClosed(*m_steps.back());
    }
}

// Gathers the done steps of another history into one step of this one. The changes are already in
// the objects, so the records are moved over in their order and nothing is applied.
const CVokUndoStepData* CVokUndoHistory::AdoptSteps(CVokUndoHistory& trial, const char* name) {
    trial.CommitOpenStep();
    const std::size_t before = m_steps.size();
    BeginStep(name);
    for (std::size_t i = 0; i < trial.m_nDone; ++i) {
        for (CVokUndoRecord& record : trial.m_steps[i]->records) {
            Add(std::move(record));
        }
    }
    // The records have been moved from, so the trial must not keep steps that could still be
    // undone through it.
    trial.m_steps.clear();
    trial.m_nDone = 0;
    EndStep();
    return m_steps.size() > before ? m_steps.back().get() : nullptr;
}

// A record arriving with no step open starts an implicit one.
void CVokUndoHistory::Add(CVokUndoRecord&& record) {
    if (m_pOpen == nullptr) {
        OpenStep();
    }
    // Happens once per step, before its first record is stored: a new change makes the undone
    // steps impossible to redo, as their positions and values assume the old state.
    if (!m_bRedoDropped) {
        m_bRedoDropped = true;
        DropRedoBranch();
    }
    m_pOpen->records.push_back(std::move(record));
    // The first record turns an empty open step into one that can be undone. Later records do not
    // alter that, so they cause no further call.
    if (m_pOpen->records.size() == 1) {
        Changed();
    }
}

// While a step without a name is open, its name is derived anew on each call and may change as
// more records arrive.
CString CVokUndoHistory::GetUndoName() const {
    if (OpenHasChanges()) {
        return m_pOpen->name.IsEmpty() ? DeriveName(*m_pOpen) : m_pOpen->name;
    }
    return m_nDone > 0 ? m_steps[m_nDone - 1]->name : CString();
}

CString CVokUndoHistory::GetRedoName() const {
    return CanRedo() ? m_steps[m_nDone]->name : CString();
}

// A step still open is closed first and is then the one undone. With three steps done, this
// applies m_steps[2] backwards and leaves m_nDone at 2; Redo then applies m_steps[2] again and
// brings it back to 3. The returned step belongs to the history and is valid until it is dropped.
const CVokUndoStepData* CVokUndoHistory::Undo() {
    CommitOpenStep();
    if (!CanUndo()) {
        return nullptr;
    }
    CVokUndoStepData& step = *m_steps[--m_nDone];
    Apply(step, false);
    Changed();
    return &step;
}

// If the open step has records, the redo branch is already gone and this returns null.
const CVokUndoStepData* CVokUndoHistory::Redo() {
    CommitOpenStep();
    if (!CanRedo()) {
        return nullptr;
    }
    CVokUndoStepData& step = *m_steps[m_nDone++];
    Apply(step, true);
    Changed();
    return &step;
}

namespace {

// The owner was stored as a CVokGenList<1> pointer, so it has to return to that type before the
// cast down to the part. A direct cast from void* would skip the pointer adjustment that a second
// base class may need.
CVokDocPartObj* partOfOwner(void* owner) {
    return static_cast<CVokDocPartObj*>(static_cast<CVokGenList<1>*>(owner));
}

// A list element's change: a part of the table, a row of a part, or a property of a header or
// a row.
CVokEditChange elementChange(const CVokUndoListPlace& where, CObject* element, bool added,
                             int position) {
    CVokEditChange change{CVokEditChange::property,
                          added ? CVokEditChange::added : CVokEditChange::removed,
                          nullptr,
                          nullptr,
                          element,
                          -1,
                          position};
    if (CVokDocPartObj* part = VokAsPart(element)) {
        change.what = CVokEditChange::part;
        change.owningPart = part;
    } else if (CVokDocRowObj* row = VokAsRow(element)) {
        change.what = CVokEditChange::row;
        change.owningPart = partOfOwner(where.owner);
        change.owningRow = row;
    } else {
        change.list = where.listNumber;
        // Property lists belong to a header or to a row, both of them built on CVokGenList<3>; the
        // dynamic casts find out which. A row leads to its part through its parent, as it stands
        // at the time of the call.
        auto* lists = static_cast<CVokGenList<3>*>(where.owner);
        if (auto* header = dynamic_cast<CVokDocHeaderObj*>(lists)) {
            change.owningPart = header->GetPart();
        } else if (auto* row = dynamic_cast<CVokDocRowObj*>(lists)) {
            change.owningRow = row;
            change.owningPart = VokAsPart(row->GetParent());
        }
    }
    return change;
}

// A named object's own change: renamed, or a value, flag or naming changed.
CVokEditChange objectChange(CVokNamedObj* obj, CVokEditChange::How how) {
    // The list and position stay at -1, as the object stays where it is. For a property whose
    // parent is not a row, both owners stay null.
    CVokEditChange change{CVokEditChange::property, how, nullptr, nullptr, obj, -1, -1};
    if (CVokDocPartObj* part = VokAsPart(obj)) {
        change.what = CVokEditChange::part;
        change.owningPart = part;
    } else if (CVokDocRowObj* row = VokAsRow(obj)) {
        change.what = CVokEditChange::row;
        change.owningRow = row;
        change.owningPart = VokAsPart(row->GetParent());
    } else if (CVokDocRowObj* owner = VokAsRow(obj->GetParent())) {
        change.owningRow = owner;
        change.owningPart = VokAsPart(owner->GetParent());
    }
    return change;
}

} // namespace

namespace {

// What the records did, applied in that direction (undo: forwards false), in the order given.
template <typename Records>
void describeRecords(const Records& records, bool forwards, CVokChangeDescription& changes) {
    // Parent and header part records fall to the last lambda and describe nothing.
    auto describe = [&](const CVokUndoRecord& record) {
        std::visit(
            overloaded{[&](const CVokUndoNameChange& r) {
                           changes.push_back(objectChange(r.object, CVokEditChange::renamed));
                       },
                       [&](const CVokUndoValueChange& r) {
                           changes.push_back(objectChange(r.property, CVokEditChange::changed));
                       },
                       [&](const CVokUndoOptionalChange& r) {
                           changes.push_back(objectChange(r.property, CVokEditChange::changed));
                       },
                       [&](const CVokUndoAddAsPhysChange& r) {
                           changes.push_back(objectChange(r.property, CVokEditChange::changed));
                       },
                       [&](const CVokUndoSubTypeChange& r) {
                           changes.push_back(objectChange(r.row, CVokEditChange::changed));
                       },
                       [&](const CVokUndoSubStringChange& r) {
                           changes.push_back(objectChange(r.row, CVokEditChange::changed));
                       },
                       [&](const CVokUndoHeaderChange& r) {
                           changes.push_back({CVokEditChange::header, CVokEditChange::changed,
                                              r.part, nullptr, nullptr, -1, -1});
                           // Taken from the part as it is now and not from the record, so a step
                           // should be described after it has been applied.
                           changes.back().newHeader = r.part->GetHeaderObj();
                       },
                       [&](const CVokUndoLinkChange& r) {
                           // Equal flags mean the element comes in: a link done forwards, or an
                           // unlink taken back. The other two combinations take it out.
                           changes.push_back(
                               elementChange(r.where, r.element, r.linked == forwards, r.position));
                       },
                       [&](const CVokUndoUnlinkAllChange& r) {
                           // Taken out from the front one by one, or given back in order.
                           for (std::size_t i = 0; i < r.elements.size(); ++i) {
                               // For three elements the positions read 0, 0, 0 going forwards, as
                               // each removal moves the next one to the front, and 0, 1, 2 going
                               // backwards.
                               changes.push_back(elementChange(r.where, r.elements[i], !forwards,
                                                               forwards ? 0 : static_cast<int>(i)));
                           }
                       },
                       [](const auto&) {}},
            record);
    };
    // The order matches that of Apply, so each position fits the list as the changes before it
    // have left it.
    if (forwards) {
        for (const CVokUndoRecord& record : records) {
            describe(record);
        }
    } else {
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            describe(*it);
        }
    }
}

} // namespace

CVokChangeDescription CVokUndoHistory::Describe(const CVokUndoStepData& step, bool forwards) {
    CVokChangeDescription changes;
    describeRecords(step.records, forwards, changes);
    return changes;
}

// A mark is the number of steps done and of records in the open step at that moment. With step 4
// and record 2, the first two records of m_steps[4] are skipped and all later ones described. If
// steps were undone past the mark, the result is empty.
CVokChangeDescription CVokUndoHistory::DescribeSince(const Mark& mark) const {
    CVokChangeDescription changes;
    if (m_nDone < mark.step) {
        return changes;
    }
    // The step open at mark may have closed since; its changes before mark are not ours.
    std::size_t skip = mark.record;
    for (std::size_t i = mark.step; i < m_nDone; ++i) {
        const std::vector<CVokUndoRecord>& records = m_steps[i]->records;
        describeRecords(std::span(records).subspan(std::min(skip, records.size())), true, changes);
        // Only the step that was open at the mark has a part to skip. If no step was closed since,
        // skip is still set when the open step below is reached.
        skip = 0;
    }
    if (m_pOpen != nullptr) {
        const std::vector<CVokUndoRecord>& records = m_pOpen->records;
        describeRecords(std::span(records).subspan(std::min(skip, records.size())), true, changes);
    }
    return changes;
}

// Undo has to go from last to first, because a position counts in the list as it was at that
// moment. Take b and then c out of a, b, c, both at position 1: going back, c returns at 1 and
// then b at 1, which restores a, b, c. In recorded order the result would be a, c, b.
void CVokUndoHistory::Apply(CVokUndoStepData& step, bool forwards) {
    const CVokUndoSuspend applying;
    if (forwards) {
        for (CVokUndoRecord& record : step.records) {
            ApplyRecord(record, true);
        }
    } else {
        for (auto it = step.records.rbegin(); it != step.records.rend(); ++it) {
            ApplyRecord(*it, false);
        }
    }
}

// Most kinds exchange the live value with the one in the record. After an undo the record holds
// the new value and after a redo the old one, so the same code serves both directions, provided
// that undo and redo of a record alternate. The fields are written directly and not through
// recording setters.
void CVokUndoHistory::ApplyRecord(CVokUndoRecord& record, bool forwards) {
    std::visit(
        overloaded{[](CVokUndoNameChange& r) { r.object->m_name.Swap(r.otherName); },
                   [](CVokUndoParentChange& r) { std::swap(r.object->m_pParent, r.otherParent); },
                   [](CVokUndoValueChange& r) { r.property->m_value.Swap(r.otherValue); },
                   [](CVokUndoOptionalChange& r) {
                       // A flag cannot be swapped in place, so it is read, overwritten and the old
                       // state put into the record.
                       const int now = r.property->IsValueOptional();
                       r.property->PutFlag(CVokPropertyObj::kOptional, r.otherOptional);
                       r.otherOptional = now;
                   },
                   [](CVokUndoAddAsPhysChange& r) {
                       const int now = r.property->IsAddAsPhys();
                       r.property->PutFlag(CVokPropertyObj::kAddAsPhys, r.otherAddAsPhys);
                       r.otherAddAsPhys = now;
                   },
                   [](CVokUndoSubTypeChange& r) { std::swap(r.row->m_subType, r.otherSubType); },
                   [](CVokUndoSubStringChange& r) { r.row->m_subString.Swap(r.otherSubString); },
                   [](CVokUndoHeaderChange& r) { std::swap(r.part->m_pHeader, r.otherHeader); },
                   [](CVokUndoHeaderPartChange& r) { std::swap(r.header->m_pPart, r.otherPart); },
                   [forwards](CVokUndoLinkChange& r) {
                       // Inserts when redoing a link or undoing an unlink, and removes in the
                       // other two cases.
                       if (forwards == r.linked) {
                           insertAt(*r.where.list, r.position, r.element);
                       } else {
                           removeAt(*r.where.list, r.where.cursor, r.position, r.element);
                       }
                   },
                   [forwards](CVokUndoUnlinkAllChange& r) {
                       if (forwards) {
                           // RemoveAll destroys the nodes, so the cursor must not keep pointing at
                           // one. On undo, later records have been taken back already and the list
                           // is empty again, which makes appending enough.
                           r.where.list->RemoveAll();
                           *r.where.cursor = nullptr;
                       } else {
                           for (CObject* obj : r.elements) {
                               r.where.list->AddTail(obj);
                           }
                       }
                   }},
        record);
}

// Closing the open step first puts the saved point between two steps, where it can be held as a
// count of done steps. Steps that can be redone are kept.
void CVokUndoHistory::MarkSaved() {
    CommitOpenStep();
    m_nSaved = static_cast<long>(m_nDone);
    Changed();
}

// Compares contents and not just step counts, so changes that cancel each other out after saving
// leave the table unchanged. A negative m_nSaved means the saved state lay in a dropped redo
// branch and can no longer be reached.
bool CVokUndoHistory::DiffersFromSavedPoint() const {
    if (m_nSaved < 0) {
        return true;
    }
    const auto saved = static_cast<std::size_t>(m_nSaved);
    if (saved == m_nDone && !OpenHasChanges()) {
        return false;
    }
    // The records between the saved point and now, in the order that leads from the one to the
    // other: forwards through steps done since, backwards through steps undone past it.
    const bool applied = saved <= m_nDone;
    // With 2 saved and 4 done, the steps at 2 and 3 are gathered in order; with 5 saved and 3
    // done, those at 3 and 4, and the whole run is then reversed.
    std::vector<const CVokUndoRecord*> records;
    for (std::size_t i = std::min(saved, m_nDone); i < std::max(saved, m_nDone); ++i) {
        for (const CVokUndoRecord& record : m_steps[i]->records) {
            records.push_back(&record);
        }
    }
    // Matters just for the forward road: an open step with records has dropped the redo branch,
    // and a saved point beyond m_nDone was given up with it.
    if (m_pOpen != nullptr) {
        for (const CVokUndoRecord& record : m_pOpen->records) {
            records.push_back(&record);
        }
    }
    if (!applied) {
        std::reverse(records.begin(), records.end());
    }
    // Either way the first record of a field met on that road holds the field's value at the
    // saved point: a done record the value before its change, an undone one the value after.
    struct Field {
        // For value kinds this is the first record met; for list entries it is the latest, which
        // serves merely to find the element again.
        const CVokUndoRecord* record = nullptr;
        int net = 0; // list entries: how often the element entered minus left
        int firstDelta = 0;
        int firstPosition = 0;
        int lastPosition = 0;
        const CObList* list = nullptr;
    };
    // The outer key is the object's address. The inner key is the record's kind, from 0 up, or for
    // list entries a negative number: list 0 gives -1 and list 2 gives -3, so the two never meet.
    std::unordered_map<const void*, std::unordered_map<int, Field>> fields;
    for (const CVokUndoRecord* record : records) {
        // Emptying a list counts as a difference outright, without checking whether it was filled
        // again.
        if (std::holds_alternative<CVokUndoUnlinkAllChange>(*record)) {
            return true;
        }
        const auto* link = std::get_if<CVokUndoLinkChange>(record);
        if (link == nullptr) {
            // If a name was A when saved, then became B and A again, the records hold A and B. The
            // first one is kept, and its A equals the live name, so nothing differs.
            Field& field = fields[targetOf(*record)][static_cast<int>(record->index())];
            if (field.record == nullptr) {
                field.record = record;
            }
            continue;
        }
        // Keyed by the element and its owner's list number, below the value kinds.
        Field& field = fields[link->element][-1 - link->where.listNumber];
        // Going back over undone steps turns the meaning round: an undone link means the element
        // has left the list since the saved point.
        const int delta = link->linked == applied ? 1 : -1;
        if (field.record == nullptr) {
            field.firstDelta = delta;
            field.firstPosition = link->position;
            // The key holds just the list number, so an element moved to the same list of another
            // owner lands in the same field. Comparing the list itself catches that move.
            field.list = link->where.list;
        } else if (field.list != link->where.list) {
            return true;
        }
        field.record = record;
        field.net += delta;
        field.lastPosition = link->position;
    }
    // Elements that entered a list after the saved point and left it again: what happened to
    // them, or to what they hold, does not count.
    std::unordered_set<const void*> transient;
    // The first move has to be an entry: an element that was there when saved, left and came back
    // also has a net of 0 but is not transient.
    for (const auto& [target, kinds] : fields) {
        for (const auto& [kind, field] : kinds) {
            if (kind < 0 && field.net == 0 && field.firstDelta > 0) {
                transient.insert(target);
            }
        }
    }
    // A property, row or part at or below a transient element. Only objects that a record
    // names are followed, and the history keeps those alive.
    auto belowTransient = [&](const CVokNamedObj* obj) {
        // Three levels are enough to climb from a property by way of its row to the part.
        for (int depth = 0; obj != nullptr && depth < 3; ++depth, obj = obj->m_pParent) {
            // The set holds addresses of CObject pointers, so the named object is cast to that
            // base before the lookup; its own address may differ.
            if (transient.count(static_cast<const CObject*>(obj)) != 0) {
                return true;
            }
        }
        return false;
    };
    // Each case compares the live field with the value that the record found above holds for the
    // saved point. The link case is there to make the visitor complete, as list entries are judged
    // in the loop below.
    const auto differs = overloaded{
        [&](const CVokUndoNameChange& r) {
            return !belowTransient(r.object) && r.object->m_name.Get() != r.otherName;
        },
        [&](const CVokUndoParentChange& r) {
            return !belowTransient(r.object) && r.object->m_pParent != r.otherParent;
        },
        [&](const CVokUndoValueChange& r) {
            return !belowTransient(r.property) && r.property->m_value.Get() != r.otherValue;
        },
        [&](const CVokUndoOptionalChange& r) {
            return !belowTransient(r.property) && r.property->IsValueOptional() != r.otherOptional;
        },
        [&](const CVokUndoAddAsPhysChange& r) {
            return !belowTransient(r.property) && r.property->IsAddAsPhys() != r.otherAddAsPhys;
        },
        [&](const CVokUndoSubTypeChange& r) {
            return !belowTransient(r.row) && r.row->m_subType != r.otherSubType;
        },
        [&](const CVokUndoSubStringChange& r) {
            return !belowTransient(r.row) && r.row->m_subString.Get() != r.otherSubString;
        },
        [&](const CVokUndoHeaderChange& r) {
            return !belowTransient(r.part) && r.part->m_pHeader != r.otherHeader;
        },
        [&](const CVokUndoHeaderPartChange& r) { return r.header->m_pPart != r.otherPart; },
        [&](const CVokUndoLinkChange&) { return false; },
        [&](const CVokUndoUnlinkAllChange&) { return true; }};
    for (const auto& [target, kinds] : fields) {
        for (const auto& [kind, field] : kinds) {
            if (kind >= 0) {
                if (std::visit(differs, *field.record)) {
                    return true;
                }
                continue;
            }
            // An element is passed over if it is transient itself or if what owns it is. Otherwise
            // a net other than 0 means it was added or removed for good, and unequal positions
            // mean it was moved: a row taken from 4 and put back at 4 is no difference, put back
            // at 2 it is.
            const auto& link = std::get<CVokUndoLinkChange>(*field.record);
            const CVokNamedObj* named = namedOf(link.element);
            if (transient.count(link.element) != 0 ||
                (named != nullptr && belowTransient(named->m_pParent))) {
                continue;
            }
            if (field.net != 0 || field.firstPosition != field.lastPosition) {
                return true;
            }
        }
    }
    return false;
}

// Forgets the undone steps and destroys the objects that could come into the table only by redoing
// them.
void CVokUndoHistory::DropRedoBranch() {
    if (m_nDone >= m_steps.size()) {
        return;
    }
    // With the saved point at 5 and three steps done, that state can no longer be reached. A saved
    // point at 3 or below stays good.
    if (m_nSaved > static_cast<long>(m_nDone)) {
        m_nSaved = -1;
    }
    // Objects that the dropped steps bring into the table were outside it at the step that
    // first names them; only those can be freed, and only when nothing else may give them back.
    std::unordered_map<const void*, bool> outside;
    std::vector<CObject*> objects;
    std::vector<CVokDocHeaderObj*> headers;
    for (std::size_t i = m_nDone; i < m_steps.size(); ++i) {
        for (const CVokUndoRecord& record : m_steps[i]->records) {
            const bool linking = bringsIn(record);
            forEachHeld(record, [&](CObject* obj, CVokDocHeaderObj* header) {
                const void* key = obj != nullptr ? static_cast<const void*>(obj) : header;
                // Only an object's first mention counts, because emplace fails for later ones. If
                // the first dropped record unlinks a row, the row is in the table now and must
                // live, even if a later dropped record links it again.
                if (outside.emplace(key, linking).second && linking) {
                    if (obj != nullptr) {
                        objects.push_back(obj);
                    } else {
                        headers.push_back(header);
                    }
                }
            });
        }
    }
    // Both what the done steps hold and what they change is spared, since undoing them will touch
    // those objects.
    std::unordered_set<const void*> held;
    for (std::size_t i = 0; i < m_nDone; ++i) {
        for (const CVokUndoRecord& record : m_steps[i]->records) {
            held.insert(targetOf(record));
            forEachHeld(record, [&](CObject* obj, CVokDocHeaderObj* header) {
                held.insert(obj != nullptr ? static_cast<const void*>(obj) : header);
            });
        }
    }
    CObjectSets doomed(
        [&](const void* obj) { return held.count(obj) != 0 || (m_isKept && m_isKept(obj)); });
    for (CObject* obj : objects) {
        doomed.Add(obj);
    }
    for (CVokDocHeaderObj* header : headers) {
        doomed.AddHeader(header);
    }
    // The steps go after their objects have been collected and before those are destroyed, so no
    // record is left pointing at freed memory.
    m_steps.resize(m_nDone);
    if (!doomed.Empty()) {
        // Whoever listens gets the addresses while the objects still exist and can let go of them.
        if (m_freed) {
            m_freed(doomed.All());
        }
        doomed.DeleteAll();
    }
}

// Destroys the table, the document's keep and all that the history holds, and leaves the history
// empty. Objects reachable in several ways are freed once, because those in the table are released
// from held first.
void CVokUndoHistory::FreeAll(CVokGenList<1>& parts, const std::vector<CObject*>& kept,
                              const std::vector<CVokDocHeaderObj*>& keptHeaders) {
    const CVokUndoSuspend freeing;
    // A step still open holds what it took out like any other. (No place is asked for: the
    // windows may be going already.)
    if (m_pOpen != nullptr && !m_pOpen->records.empty()) {
        // Pushed straight into the list and not through CommitOpenStep, which would call the
        // capture and step callbacks.
        m_steps.push_back(std::move(m_pOpen));
    }
    m_pOpen.reset();
    m_nDepth = 0;
    CObjectSets held(nullptr);
    collectOutsideTable(parts, kept, keptHeaders, m_steps, false, held);
    m_steps.clear();
    m_nDone = 0;
    m_nSaved = 0;
    // What only the history held goes first: a held part whose header the table now has lets
    // go of it before the table is freed.
    held.DeleteAll();
    deleteTable(parts);
    Changed();
}

// Forgets the history but leaves the table and the document's keep alive. What gets destroyed is
// reachable from the records alone, such as rows that were deleted and not brought back.
void CVokUndoHistory::Clear(CVokGenList<1>& parts, const std::vector<CObject*>& kept,
                            const std::vector<CVokDocHeaderObj*>& keptHeaders) {
    CommitOpenStep();
    CObjectSets held(nullptr);
    collectOutsideTable(parts, kept, keptHeaders, m_steps, true, held);
    m_steps.clear();
    m_nDone = 0;
    // Together with m_nDone at 0 this makes the present state the saved point.
    m_nSaved = 0;
    if (!held.Empty()) {
        if (m_freed) {
            m_freed(held.All());
        }
        held.DeleteAll();
    }
    Changed();
}

// An estimate over the closed steps. The open step is left out, and so are the objects that the
// records point to.
std::size_t CVokUndoHistory::GetMemoryUse() const {
    auto textBytes = [](const CString& text) {
        // Short texts live inside the string object itself.
        const std::size_t length = static_cast<std::size_t>(text.GetLength());
        // A text of 15 characters adds nothing, while one of 16 adds 17 bytes, with the closing
        // zero included.
        return length > 15 ? length + 1 : 0;
    };
    std::size_t bytes = m_steps.capacity() * sizeof(void*);
    for (const auto& step : m_steps) {
        bytes += sizeof(CVokUndoStepData) + textBytes(step->name);
        bytes += step->records.capacity() * sizeof(CVokUndoRecord);
        for (const CVokUndoRecord& record : step->records) {
            std::visit(
                overloaded{
                    [&](const CVokUndoNameChange& r) { bytes += textBytes(r.otherName); },
                    [&](const CVokUndoValueChange& r) { bytes += textBytes(r.otherValue); },
                    [&](const CVokUndoSubStringChange& r) { bytes += textBytes(r.otherSubString); },
                    [&](const CVokUndoUnlinkAllChange& r) {
                        bytes += r.elements.capacity() * sizeof(CObject*);
                    },
                    [](const auto&) {}},
                record);
        }
    }
    return bytes;
}

CString CVokUndoHistory::DeriveName(const CVokUndoStepData& step) {
    // The most telling change names the step: parts over headers over rows over properties,
    // then renames, values and naming modes.
    enum Rank {
        // The order of the values is the order of precedence, since consider compares them with
        // the greater-than sign.
        rankNone,
        rankRowName,
        rankNaming,
        rankValue,
        rankPropName,
        rankPartName,
        rankProp,
        rankRow,
        rankHeader,
        rankPart
    };
    Rank best = rankNone;
    bool adds = false;
    int count = 0;
    // A higher rank replaces what was found and starts the count anew, an equal one adds to it and
    // a lower one is ignored. Three added rows followed by one added part therefore read as "Add
    // Part". Whether the step adds or deletes is settled by the first record of the winning rank.
    auto consider = [&](Rank rank, bool adding, int weight = 1) {
        if (rank > best) {
            best = rank;
            adds = adding;
            count = weight;
        } else if (rank == best) {
            count += weight;
        }
    };
    auto considerElement = [&](CObject* obj, bool adding, int weight) {
        if (VokAsPart(obj) != nullptr) {
            consider(rankPart, adding, weight);
        } else if (VokAsRow(obj) != nullptr) {
            consider(rankRow, adding, weight);
        } else {
            consider(rankProp, adding, weight);
        }
    };
    for (const CVokUndoRecord& record : step.records) {
        std::visit(overloaded{[&](const CVokUndoNameChange& r) {
                                  consider(VokAsPart(r.object) != nullptr  ? rankPartName
                                           : VokAsRow(r.object) != nullptr ? rankRowName
                                                                           : rankPropName,
                                           false);
                              },
                              [&](const CVokUndoValueChange&) { consider(rankValue, false); },
                              [&](const CVokUndoOptionalChange&) { consider(rankValue, false); },
                              [&](const CVokUndoAddAsPhysChange&) { consider(rankValue, false); },
                              [&](const CVokUndoSubTypeChange&) { consider(rankNaming, false); },
                              [&](const CVokUndoSubStringChange&) { consider(rankNaming, false); },
                              [&](const CVokUndoHeaderChange&) { consider(rankHeader, false); },
                              [&](const CVokUndoLinkChange& r) {
                                  considerElement(r.element, r.linked, 1);
                              },
                              [&](const CVokUndoUnlinkAllChange& r) {
                                  // The first element stands for the whole list and the weight is
                                  // its size, so clearing a part of four rows reads as "Delete
                                  // Rows".
                                  considerElement(r.elements.empty() ? nullptr : r.elements.front(),
                                                  false, static_cast<int>(r.elements.size()));
                              },
                              [](const auto&) {}},
                   record);
    }
    const bool many = count > 1;
    switch (best) {
    case rankPart:
        return adds ? (many ? "Add Parts" : "Add Part") : (many ? "Delete Parts" : "Delete Part");
    case rankHeader:
        return "Replace Header";
    case rankRow:
        return adds ? (many ? "Add Rows" : "Add Row") : (many ? "Delete Rows" : "Delete Row");
    case rankProp:
        return adds ? "Add Property" : "Delete Property";
    case rankPartName:
        return "Rename Part";
    case rankPropName:
        return "Rename Property";
    case rankValue:
        return many ? "Edit Values" : "Edit Value";
    case rankNaming:
        return "Change Naming";
    case rankRowName:
        return "Rename Row";
    default:
        // Reached when the records only changed parents or the part of a header, which have no
        // rank.
        return "Change";
    }
}
