#pragma once

#include <cstddef>
#include <vector>

class CVokDocPartObj;
class CVokDocHeaderObj;
class CVokPropertyObj;
class CVokDocRowObj;

// The model object written on each line of the last file written: entry i belongs to line i + 1.
// Entries keep their kind, because a header is no CObject and the check messages must not take
// one kind of object for another.
class CVokLineMap {
public:
    enum Kind { kindNone, kindPart, kindProperty, kindHeader, kindRow };

    void RemoveAll() { m_entries.clear(); }
    int GetSize() const { return static_cast<int>(m_entries.size()); }
    void Reserve(int n) { m_entries.reserve(static_cast<std::size_t>(n)); }

    void AddNone() { m_entries.push_back({kindNone, nullptr}); }
    void AddPart(CVokDocPartObj* part) { m_entries.push_back({kindPart, part}); }
    void AddProperty(CVokPropertyObj* prop) { m_entries.push_back({kindProperty, prop}); }
    void AddHeader(CVokDocHeaderObj* header) { m_entries.push_back({kindHeader, header}); }
    void AddRow(CVokDocRowObj* row) { m_entries.push_back({kindRow, row}); }

    // Out-of-range indexes read as an entry without object.
    Kind GetKindAt(int i) const {
        return inRange(i) ? m_entries[static_cast<std::size_t>(i)].kind : kindNone;
    }
    void* GetAt(int i) const {
        return inRange(i) ? m_entries[static_cast<std::size_t>(i)].obj : nullptr;
    }
    CVokDocPartObj* GetPartAt(int i) const {
        return static_cast<CVokDocPartObj*>(typed(i, kindPart));
    }
    CVokPropertyObj* GetPropertyAt(int i) const {
        return static_cast<CVokPropertyObj*>(typed(i, kindProperty));
    }
    CVokDocHeaderObj* GetHeaderAt(int i) const {
        return static_cast<CVokDocHeaderObj*>(typed(i, kindHeader));
    }
    CVokDocRowObj* GetRowAt(int i) const { return static_cast<CVokDocRowObj*>(typed(i, kindRow)); }

private:
    struct Entry {
        Kind kind;
        void* obj;
    };
    bool inRange(int i) const { return i >= 0 && i < GetSize(); }
    void* typed(int i, Kind kind) const { return GetKindAt(i) == kind ? GetAt(i) : nullptr; }

    std::vector<Entry> m_entries;
};

extern CVokLineMap theLineMap;
