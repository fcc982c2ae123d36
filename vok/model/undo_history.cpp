#include "vok/model/undo_history.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "vok/model/part_obj.h"

CVokUndoHistory* theVokUndoRecorder = nullptr;

namespace {

void add(CVokUndoRecord&& record) {
    theVokUndoRecorder->Add(std::move(record));
}

CVokUndoRecord make(CVokUndoRecord::Kind kind, void* target) {
    CVokUndoRecord record;
    record.kind = kind;
    record.target = target;
    return record;
}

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
    explicit CObjectSets(std::function<bool(const void*)> stop) : m_stop(std::move(stop)) {}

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

    void AddHeader(CVokDocHeaderObj* header) {
        if (header == nullptr || (m_stop && m_stop(header)) || !m_headers.insert(header).second) {
            return;
        }
        m_headerOrder.push_back(header);
        addProperties(*header);
    }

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
        for (CObject* obj : m_order) {
            if (CVokDocPartObj* part = VokAsPart(obj)) {
                if (m_headers.erase(part->GetHeaderObj()) == 0) {
                    // Not this part's to destroy any more.
                    CVokUndoHistory::DetachHeader(*part);
                }
            }
        }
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

    void dropReleased() {
        if (m_order.size() != m_objects.size()) {
            std::erase_if(m_order, [&](CObject* obj) { return m_objects.count(obj) == 0; });
        }
    }

    std::function<bool(const void*)> m_stop;
    std::unordered_set<CObject*> m_objects;
    std::unordered_set<CVokDocHeaderObj*> m_headers;
    std::vector<CObject*> m_order;
    std::vector<CVokDocHeaderObj*> m_headerOrder;
};

// What a record holds on to: the objects it links or unlinks, or the header it keeps.
template <class F>
void forEachHeld(const CVokUndoRecord& record, F f) {
    switch (record.kind) {
    case CVokUndoRecord::kLink:
    case CVokUndoRecord::kUnlink:
        f(static_cast<CObject*>(record.other), nullptr);
        break;
    case CVokUndoRecord::kUnlinkAll:
        for (CObject* obj : *record.all) {
            f(obj, nullptr);
        }
        break;
    case CVokUndoRecord::kHeader:
        f(nullptr, static_cast<CVokDocHeaderObj*>(record.other));
        break;
    default:
        break;
    }
}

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
    CObjectSets keep(nullptr);
    CObjectSets& keptInto = keptStays ? keep : held;
    for (CObject* obj : kept) {
        keptInto.Add(obj);
    }
    for (CVokDocHeaderObj* header : keptHeaders) {
        keptInto.AddHeader(header);
    }
    collectHeld(steps, held);
    if (held.Empty()) {
        return;
    }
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

void CVokUndoHistory::DetachHeader(CVokDocPartObj& part) {
    part.m_pHeader = nullptr;
}

void VokUndoRecordName(CVokNamedObj* obj, const CString& oldName) {
    CVokUndoRecord record = make(CVokUndoRecord::kName, obj);
    record.text = oldName;
    add(std::move(record));
}

void VokUndoRecordParent(CVokNamedObj* obj, CVokNamedObj* oldParent) {
    CVokUndoRecord record = make(CVokUndoRecord::kParent, obj);
    record.other = oldParent;
    add(std::move(record));
}

void VokUndoRecordValue(CVokPropertyObj* prop, const CString& oldValue) {
    CVokUndoRecord record = make(CVokUndoRecord::kValue, prop);
    record.text = oldValue;
    add(std::move(record));
}

void VokUndoRecordOptional(CVokPropertyObj* prop, int oldOptional) {
    CVokUndoRecord record = make(CVokUndoRecord::kOptional, prop);
    record.number = oldOptional;
    add(std::move(record));
}

void VokUndoRecordAddAsPhys(CVokPropertyObj* prop, int oldAddAsPhys) {
    CVokUndoRecord record = make(CVokUndoRecord::kAddAsPhys, prop);
    record.number = oldAddAsPhys;
    add(std::move(record));
}

namespace {

// Rows and parts are recorded by their named-object part, as the lists hold them.
CVokNamedObj* named(CVokDocRowObj* row) {
    return row;
}

CVokDocRowObj* rowOf(void* target) {
    return static_cast<CVokDocRowObj*>(static_cast<CVokNamedObj*>(target));
}

CVokDocPartObj* partOf(void* target) {
    return static_cast<CVokDocPartObj*>(static_cast<CVokNamedObj*>(target));
}

} // namespace

void VokUndoRecordSubType(CVokDocRowObj* row, int oldSubType) {
    CVokUndoRecord record = make(CVokUndoRecord::kSubType, named(row));
    record.number = oldSubType;
    add(std::move(record));
}

void VokUndoRecordSubString(CVokDocRowObj* row, const CString& oldSubString) {
    CVokUndoRecord record = make(CVokUndoRecord::kSubString, named(row));
    record.text = oldSubString;
    add(std::move(record));
}

void VokUndoRecordHeader(CVokDocPartObj* part, CVokDocHeaderObj* oldHeader) {
    CVokUndoRecord record = make(CVokUndoRecord::kHeader, static_cast<CVokNamedObj*>(part));
    record.other = oldHeader;
    add(std::move(record));
}

void VokUndoRecordHeaderPart(CVokDocHeaderObj* header, CVokDocPartObj* oldPart) {
    CVokUndoRecord record = make(CVokUndoRecord::kHeaderPart, header);
    record.other = oldPart;
    add(std::move(record));
}

void VokUndoRecordLink(void* owner, int n, CObList* list, POSITION* cursor, int k, int index,
                       CObject* obj, bool link) {
    CVokUndoRecord record = make(link ? CVokUndoRecord::kLink : CVokUndoRecord::kUnlink, owner);
    record.n = static_cast<std::uint8_t>(n);
    record.list = list;
    record.cursor = cursor;
    record.k = k;
    record.index = index;
    record.other = obj;
    add(std::move(record));
}

void VokUndoRecordUnlinkAll(void* owner, int n, CObList* list, POSITION* cursor, int k) {
    CVokUndoRecord record = make(CVokUndoRecord::kUnlinkAll, owner);
    record.n = static_cast<std::uint8_t>(n);
    record.list = list;
    record.cursor = cursor;
    record.k = k;
    record.all = std::make_unique<std::vector<CObject*>>();
    record.all->reserve(static_cast<std::size_t>(list->GetCount()));
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) {
        record.all->push_back(list->GetNext(pos));
    }
    add(std::move(record));
}

CVokUndoHistory::CVokUndoHistory() = default;

CVokUndoHistory::~CVokUndoHistory() {
    if (theVokUndoRecorder == this) {
        theVokUndoRecorder = nullptr;
    }
}

void CVokUndoHistory::OpenStep() {
    m_pOpen = std::make_unique<CVokUndoStepData>();
    m_bRedoDropped = false;
    if (m_capture) {
        const CVokUndoSuspend looking;
        m_capture(m_pOpen->before);
    }
}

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

void CVokUndoHistory::EndStep() {
    if (m_nDepth > 0 && --m_nDepth == 0) {
        CommitOpenStep();
    }
}

void CVokUndoHistory::CloseImplicitStep() {
    if (m_nDepth == 0) {
        CommitOpenStep();
    }
}

void CVokUndoHistory::CommitOpenStep() {
    if (m_pOpen == nullptr) {
        return;
    }
    std::unique_ptr<CVokUndoStepData> step = std::move(m_pOpen);
    m_nDepth = 0;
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
    m_nDone = m_steps.size();
    Changed();
}

void CVokUndoHistory::Add(CVokUndoRecord&& record) {
    if (m_pOpen == nullptr) {
        OpenStep();
    }
    if (!m_bRedoDropped) {
        m_bRedoDropped = true;
        DropRedoBranch();
    }
    m_pOpen->records.push_back(std::move(record));
    if (m_pOpen->records.size() == 1) {
        Changed();
    }
}

CString CVokUndoHistory::GetUndoName() const {
    if (OpenHasChanges()) {
        return m_pOpen->name.IsEmpty() ? DeriveName(*m_pOpen) : m_pOpen->name;
    }
    return m_nDone > 0 ? m_steps[m_nDone - 1]->name : CString();
}

CString CVokUndoHistory::GetRedoName() const {
    return CanRedo() ? m_steps[m_nDone]->name : CString();
}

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

void CVokUndoHistory::ApplyRecord(CVokUndoRecord& record, bool forwards) {
    switch (record.kind) {
    case CVokUndoRecord::kName:
        static_cast<CVokNamedObj*>(record.target)->m_name.Swap(record.text);
        break;
    case CVokUndoRecord::kParent: {
        CVokNamedObj*& parent = static_cast<CVokNamedObj*>(record.target)->m_pParent;
        void* previous = parent;
        parent = static_cast<CVokNamedObj*>(record.other);
        record.other = previous;
        break;
    }
    case CVokUndoRecord::kValue:
        static_cast<CVokPropertyObj*>(record.target)->m_value.Swap(record.text);
        break;
    case CVokUndoRecord::kOptional:
        std::swap(static_cast<CVokPropertyObj*>(record.target)->m_valueOptional, record.number);
        break;
    case CVokUndoRecord::kAddAsPhys:
        std::swap(static_cast<CVokPropertyObj*>(record.target)->m_addAsPhys, record.number);
        break;
    case CVokUndoRecord::kSubType:
        std::swap(rowOf(record.target)->m_subType, record.number);
        break;
    case CVokUndoRecord::kSubString:
        std::swap(rowOf(record.target)->m_subString, record.text);
        break;
    case CVokUndoRecord::kHeader: {
        CVokDocHeaderObj*& header = partOf(record.target)->m_pHeader;
        void* previous = header;
        header = static_cast<CVokDocHeaderObj*>(record.other);
        record.other = previous;
        break;
    }
    case CVokUndoRecord::kHeaderPart: {
        CVokDocPartObj*& part = static_cast<CVokDocHeaderObj*>(record.target)->m_pPart;
        void* previous = part;
        part = static_cast<CVokDocPartObj*>(record.other);
        record.other = previous;
        break;
    }
    case CVokUndoRecord::kLink:
    case CVokUndoRecord::kUnlink: {
        auto* obj = static_cast<CObject*>(record.other);
        if (forwards == (record.kind == CVokUndoRecord::kLink)) {
            insertAt(*record.list, record.index, obj);
        } else {
            removeAt(*record.list, record.cursor, record.index, obj);
        }
        break;
    }
    case CVokUndoRecord::kUnlinkAll:
        if (forwards) {
            record.list->RemoveAll();
            *record.cursor = nullptr;
        } else {
            for (CObject* obj : *record.all) {
                record.list->AddTail(obj);
            }
        }
        break;
    }
}

void CVokUndoHistory::MarkSaved() {
    CommitOpenStep();
    m_nSaved = static_cast<long>(m_nDone);
    Changed();
}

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
    std::vector<const CVokUndoRecord*> records;
    for (std::size_t i = std::min(saved, m_nDone); i < std::max(saved, m_nDone); ++i) {
        for (const CVokUndoRecord& record : m_steps[i]->records) {
            records.push_back(&record);
        }
    }
    if (m_pOpen != nullptr) {
        for (const CVokUndoRecord& record : m_pOpen->records) {
            records.push_back(&record);
        }
    }
    if (!applied) {
        std::reverse(records.begin(), records.end());
    }
    // Either way the first record of a field met on that road holds the field's value at the
    // saved point: an applied record the value before its change, an undone one the value after.
    struct Field {
        const CVokUndoRecord* record = nullptr;
        int net = 0; // list entries: how often the element entered minus left
        int firstDelta = 0;
        int firstIndex = 0;
        int lastIndex = 0;
    };
    std::unordered_map<const void*, std::unordered_map<int, Field>> fields;
    // Elements that entered a list after the saved point and left it again: what happened to
    // them, or to what they hold, does not count.
    std::unordered_set<const void*> transient;
    for (const CVokUndoRecord* record : records) {
        if (record->kind == CVokUndoRecord::kUnlinkAll) {
            return true;
        }
        if (record->kind != CVokUndoRecord::kLink && record->kind != CVokUndoRecord::kUnlink) {
            Field& field = fields[record->target][static_cast<int>(record->kind)];
            if (field.record == nullptr) {
                field.record = record;
            }
            continue;
        }
        // Keyed by the element and its owner's list number, below the value kinds.
        Field& field = fields[record->other][-1 - record->k];
        const int delta = (record->kind == CVokUndoRecord::kLink) == applied ? 1 : -1;
        if (field.record == nullptr) {
            field.firstDelta = delta;
            field.firstIndex = record->index;
        } else if (field.record->list != record->list) {
            return true;
        }
        field.record = record;
        field.net += delta;
        field.lastIndex = record->index;
    }
    for (const auto& [target, kinds] : fields) {
        for (const auto& [kind, field] : kinds) {
            if (kind < 0 && field.net == 0 && field.firstDelta > 0) {
                transient.insert(target);
            }
        }
    }
    // A property or row below a transient element; the pointers are compared, and followed only
    // for objects a record names, which the history keeps alive.
    auto belowTransient = [&](const CVokNamedObj* obj) {
        for (int depth = 0; obj != nullptr && depth < 3; ++depth, obj = obj->m_pParent) {
            if (transient.count(static_cast<const CObject*>(obj)) != 0) {
                return true;
            }
        }
        return false;
    };
    for (const auto& [target, kinds] : fields) {
        for (const auto& [kind, field] : kinds) {
            const CVokUndoRecord& r = *field.record;
            switch (r.kind) {
            case CVokUndoRecord::kLink:
            case CVokUndoRecord::kUnlink: {
                auto* element = static_cast<CObject*>(r.other);
                const CVokNamedObj* named =
                    VokAsPart(element) != nullptr  ? static_cast<CVokNamedObj*>(VokAsPart(element))
                    : VokAsRow(element) != nullptr ? static_cast<CVokNamedObj*>(VokAsRow(element))
                                                   : VokAsProperty(element);
                if (transient.count(element) != 0 ||
                    (named != nullptr && belowTransient(named->m_pParent))) {
                    break;
                }
                if (field.net != 0 || field.firstIndex != field.lastIndex) {
                    return true;
                }
                break;
            }
            case CVokUndoRecord::kName:
            case CVokUndoRecord::kParent:
                if (belowTransient(static_cast<CVokNamedObj*>(r.target))) {
                    break;
                }
                if (r.kind == CVokUndoRecord::kName
                        ? static_cast<CVokNamedObj*>(r.target)->m_name.Get() != r.text
                        : static_cast<CVokNamedObj*>(r.target)->m_pParent != r.other) {
                    return true;
                }
                break;
            case CVokUndoRecord::kValue:
            case CVokUndoRecord::kOptional:
            case CVokUndoRecord::kAddAsPhys: {
                auto* prop = static_cast<CVokPropertyObj*>(r.target);
                if (belowTransient(prop)) {
                    break;
                }
                if (r.kind == CVokUndoRecord::kValue      ? prop->m_value.Get() != r.text
                    : r.kind == CVokUndoRecord::kOptional ? prop->m_valueOptional != r.number
                                                          : prop->m_addAsPhys != r.number) {
                    return true;
                }
                break;
            }
            case CVokUndoRecord::kSubType:
            case CVokUndoRecord::kSubString: {
                CVokDocRowObj* row = rowOf(r.target);
                if (belowTransient(row)) {
                    break;
                }
                if (r.kind == CVokUndoRecord::kSubType ? row->m_subType != r.number
                                                       : row->m_subString != r.text) {
                    return true;
                }
                break;
            }
            case CVokUndoRecord::kHeader:
                if (belowTransient(partOf(r.target))) {
                    break;
                }
                if (partOf(r.target)->m_pHeader != r.other) {
                    return true;
                }
                break;
            case CVokUndoRecord::kHeaderPart:
                if (static_cast<CVokDocHeaderObj*>(r.target)->m_pPart != r.other) {
                    return true;
                }
                break;
            default:
                return true;
            }
        }
    }
    return false;
}

void CVokUndoHistory::DropRedoBranch() {
    if (m_nDone >= m_steps.size()) {
        return;
    }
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
            const bool linking =
                record.kind == CVokUndoRecord::kLink || record.kind == CVokUndoRecord::kHeader;
            forEachHeld(record, [&](CObject* obj, CVokDocHeaderObj* header) {
                const void* key = obj != nullptr ? static_cast<const void*>(obj) : header;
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
    std::unordered_set<const void*> held;
    for (std::size_t i = 0; i < m_nDone; ++i) {
        for (const CVokUndoRecord& record : m_steps[i]->records) {
            held.insert(record.target);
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
    m_steps.resize(m_nDone);
    if (!doomed.Empty()) {
        if (m_freed) {
            m_freed(doomed.All());
        }
        doomed.DeleteAll();
    }
}

void CVokUndoHistory::FreeAll(CVokGenList<1>& parts, const std::vector<CObject*>& kept,
                              const std::vector<CVokDocHeaderObj*>& keptHeaders) {
    const CVokUndoSuspend freeing;
    // A step still open holds what it took out like any other. (No place is asked for: the
    // windows may be going already.)
    if (m_pOpen != nullptr && !m_pOpen->records.empty()) {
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

void CVokUndoHistory::Clear(CVokGenList<1>& parts, const std::vector<CObject*>& kept,
                            const std::vector<CVokDocHeaderObj*>& keptHeaders) {
    CommitOpenStep();
    CObjectSets held(nullptr);
    collectOutsideTable(parts, kept, keptHeaders, m_steps, true, held);
    m_steps.clear();
    m_nDone = 0;
    m_nSaved = 0;
    if (!held.Empty()) {
        if (m_freed) {
            m_freed(held.All());
        }
        held.DeleteAll();
    }
    Changed();
}

std::size_t CVokUndoHistory::GetMemoryUse() const {
    auto textBytes = [](const CString& text) {
        // Short texts live inside the string object itself.
        const std::size_t length = static_cast<std::size_t>(text.GetLength());
        return length > 15 ? length + 1 : 0;
    };
    std::size_t bytes = m_steps.capacity() * sizeof(void*);
    for (const auto& step : m_steps) {
        bytes += sizeof(CVokUndoStepData) + textBytes(step->name);
        bytes += step->records.capacity() * sizeof(CVokUndoRecord);
        for (const CVokUndoRecord& record : step->records) {
            bytes += textBytes(record.text);
            if (record.all) {
                bytes += sizeof(std::vector<CObject*>) + record.all->capacity() * sizeof(CObject*);
            }
        }
    }
    return bytes;
}

CString CVokUndoHistory::DeriveName(const CVokUndoStepData& step) {
    // The most telling change names the step: parts over headers over rows over properties,
    // then renames, values and naming modes.
    enum Rank {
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
    auto consider = [&](Rank rank, bool adding, int weight = 1) {
        if (rank > best) {
            best = rank;
            adds = adding;
            count = weight;
        } else if (rank == best) {
            count += weight;
        }
    };
    for (const CVokUndoRecord& record : step.records) {
        switch (record.kind) {
        case CVokUndoRecord::kName: {
            CObject* obj = static_cast<CVokNamedObj*>(record.target);
            consider(VokAsPart(obj) != nullptr  ? rankPartName
                     : VokAsRow(obj) != nullptr ? rankRowName
                                                : rankPropName,
                     false);
            break;
        }
        case CVokUndoRecord::kValue:
        case CVokUndoRecord::kOptional:
        case CVokUndoRecord::kAddAsPhys:
            consider(rankValue, false);
            break;
        case CVokUndoRecord::kSubType:
        case CVokUndoRecord::kSubString:
            consider(rankNaming, false);
            break;
        case CVokUndoRecord::kHeader:
            consider(rankHeader, false);
            break;
        case CVokUndoRecord::kLink:
        case CVokUndoRecord::kUnlink:
        case CVokUndoRecord::kUnlinkAll: {
            CObject* obj = record.all ? (record.all->empty() ? nullptr : record.all->front())
                                      : static_cast<CObject*>(record.other);
            const bool adding = record.kind == CVokUndoRecord::kLink;
            const int weight = record.all ? static_cast<int>(record.all->size()) : 1;
            if (VokAsPart(obj) != nullptr) {
                consider(rankPart, adding, weight);
            } else if (VokAsRow(obj) != nullptr) {
                consider(rankRow, adding, weight);
            } else {
                consider(rankProp, adding, weight);
            }
            break;
        }
        default:
            break;
        }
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
        return "Change";
    }
}
