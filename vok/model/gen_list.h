/*
 * Keeps N lists of object pointers and reports links and unlinks to the undo recorder, when there
 * is one, before making them. A walk calls InitIteration once and then GetNext until it returns
 * null; with a single cursor per list, two walks over the same list cannot be nested. Changes made
 * directly through GetList bypass both the recording and the cursor upkeep.
 */
#pragma once

#include "vok/model/named_obj.h"
#include "vok/model/undo_hooks.h"

// N ordered lists of model objects, each with its own iteration cursor. The lists never own
// their elements: every removal only unlinks. List numbers are the caller's to keep in range.
template <int N>
class CVokGenList {
public:
    CVokGenList() {
        for (int k = 0; k < N; ++k) {
            m_cursors[k] = nullptr;
        }
    }
    // A copied cursor would still point into the source's nodes, so a derived class copies entry
    // by entry, as CVokDocHeaderObj does.
    CVokGenList(const CVokGenList&) = delete;
    CVokGenList& operator=(const CVokGenList&) = delete;

    virtual ~CVokGenList() {
        // Works on the lists directly, so destruction records nothing for undo.
        for (int k = 0; k < N; ++k) {
            m_lists[k].RemoveAll();
        }
    }

    virtual void InitIteration(int k) { m_cursors[k] = m_lists[k].GetHeadPosition(); }

    virtual CObject* GetNext(int k) {
        if (m_cursors[k] == nullptr) {
            return nullptr;
        }
        // Moves the cursor on before returning, so it stands on the entry after the one returned.
        return m_lists[k].GetNext(m_cursors[k]);
    }

    virtual POSITION AddObj(CObject* obj, int k) {
        if (theVokUndoRecorder != nullptr) {
            // The count before the addition is the new entry's index: with 3 entries it is 3.
            record(k, m_lists[k].GetCount(), obj, true);
        }
        return m_lists[k].AddTail(obj);
    }

    virtual void InsertObjAt(CObject* obj, int i, int k) {
        if (i < 0) {
            return;
        }
        const POSITION at = m_lists[k].FindIndex(i);
        if (theVokUndoRecorder != nullptr) {
            // An index past the end appends: with 3 entries and i of 7, index 3 is recorded.
            record(k, at != nullptr ? i : m_lists[k].GetCount(), obj, true);
        }
        if (at != nullptr) {
            m_lists[k].InsertBefore(at, obj);
        } else {
            m_lists[k].AddTail(obj);
        }
    }

    virtual CObject* FindObj(CVokNamedObj* key, int k) {
        const POSITION at = findPosition(key, k);
        return at != nullptr ? m_lists[k].GetAt(at) : nullptr;
    }

    virtual CObject* GetObjAt(int i, int k) {
        const POSITION at = m_lists[k].FindIndex(i);
        return at != nullptr ? m_lists[k].GetAt(at) : nullptr;
    }

    virtual void DeleteObj(CVokNamedObj* key, int k) {
        // Goes through the virtual FindObj, so an override of the lookup also decides what is
        // deleted.
        CObject* found = FindObj(key, k);
        if (found == nullptr) {
            return;
        }
        const POSITION at = m_lists[k].Find(found);
        if (at != nullptr) {
            if (theVokUndoRecorder != nullptr) {
                record(k, GetObjPosition(found, k), found, false);
            }
            unlink(at, k);
        }
    }

    virtual void DeleteObjAt(int i, int k) {
        const POSITION at = m_lists[k].FindIndex(i);
        if (at != nullptr) {
            if (theVokUndoRecorder != nullptr) {
                record(k, i, m_lists[k].GetAt(at), false);
            }
            unlink(at, k);
        }
    }

    // Compares pointers, not names, and gives the first match, or -1 when there is none.
    virtual int GetObjPosition(CObject* obj, int k) {
        if (obj == nullptr) {
            return -1;
        }
        int i = 0;
        for (POSITION pos = m_lists[k].GetHeadPosition(); pos != nullptr; ++i) {
            if (m_lists[k].GetNext(pos) == obj) {
                return i;
            }
        }
        return -1;
    }

    virtual void DeleteAllObjects(int k) {
        if (theVokUndoRecorder != nullptr && !m_lists[k].IsEmpty()) {
            // Must precede RemoveAll, while the entries and the cursor are still there to be
            // recorded.
            VokUndoRecordUnlinkAll(this, N, &m_lists[k], &m_cursors[k], k);
        }
        m_lists[k].RemoveAll();
        m_cursors[k] = nullptr;
    }

    virtual CObList* GetList(int k) { return &m_lists[k]; }

protected:
    // The typed, const wrappers of derived classes iterate through these.
    CVokGenList& self() const { return const_cast<CVokGenList&>(*this); }

private:
    void record(int k, int index, CObject* obj, bool link) {
        VokUndoRecordLink(this, N, &m_lists[k], &m_cursors[k], k, index, obj, link);
    }

    POSITION findPosition(CVokNamedObj* key, int k) {
        if (key == nullptr) {
            return nullptr;
        }
        for (POSITION pos = m_lists[k].GetHeadPosition(); pos != nullptr;) {
            // Saved first, because GetNext moves pos past the entry it returns.
            const POSITION at = pos;
            CObject* e = m_lists[k].GetNext(pos);
            if (e != nullptr && (*key == *e)) {
                return at;
            }
        }
        return nullptr;
    }

    // A cursor standing on the unlinked entry moves on, so that it never points at a freed node.
    void unlink(POSITION at, int k) {
        // An entry just returned by GetNext is already behind the cursor, so only deleting the
        // upcoming one needs this. The step must precede RemoveAt, which frees the node.
        if (m_cursors[k] == at) {
            POSITION next = at;
            m_lists[k].GetNext(next);
            m_cursors[k] = next;
        }
        m_lists[k].RemoveAt(at);
    }

    // Kept in place rather than behind pointers: the writer walks them for every row.
    CObList m_lists[N];
    POSITION m_cursors[N];
};
