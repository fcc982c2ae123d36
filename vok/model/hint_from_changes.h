#pragma once

#include <cstdint>

#include "vok/model/hint_object.h"
#include "vok/model/undo_history.h"

// The hints the editor sends, by sender: a code can stand for several senders whose fields
// differ (a row edit counts its index from 0, except in the part rows grid, which gives its
// grid row number, and only the row naming controls give the name).
enum class CVokHintKind : std::uint8_t {
    headerPasted,         // code 1: the new header
    rowPasted,            // code 2: the new row
    rowDeletedInTree,     // code 3: the row and its former position
    rowRenamedInTree,     // code 4: the row, its position and its name
    keyPropsEdited,       // code 5: no fields
    rowAddedInGrid,       // code 7: the new row
    rowEditedInForm,      // code 8: the row's position and its name
    rowEditedInRowsGrid,  // code 8: the row's grid row number (position plus one)
    rowEditedInPropsGrid, // code 8: the row's position
    rowDeletedInGrid,     // code 9: the row's former position
    physPropsPropagated,  // code 11: no fields
};

// The row a sender addressed. Some hints are sent also after an edit that changed nothing (a
// value typed over with itself, a label typed as it was); their fields then come from here.
struct CVokHintSubject {
    CVokDocRowObj* row = nullptr;
    int position = -1;
};

// Fills hint with kind's code and the fields that code carries, taken from changes, the
// description of what the sender's edit changed: the row is the first one the changes added,
// removed, renamed or changed a property of (as the kind asks), its index its position now or,
// for a removed row, where it was. When the changes hold nothing of the kind's, hint is filled
// from unchanged or, without one, left alone. TRUE when hint was filled: the sender then
// tells the other views.
BOOL VokHintFromChanges(const CVokChangeDescription& changes, CVokHintKind kind,
                        CVokHintObject& hint, const CVokHintSubject* unchanged = nullptr);

// What the model records from the watch's making on, in the history recording then: the
// description a sender fills its hint from. A table operation may close its own step or join
// one still open; either way its changes are found.
class CVokChangeWatch {
public:
    CVokChangeWatch()
        : m_pHistory(theVokUndoRecorder),
          m_mark(m_pHistory != nullptr ? m_pHistory->GetMark() : CVokUndoHistory::Mark{}) {}
    CVokChangeDescription Changes() const {
        return m_pHistory != nullptr && m_pHistory == theVokUndoRecorder
                   ? m_pHistory->DescribeSince(m_mark)
                   : CVokChangeDescription{};
    }

private:
    CVokUndoHistory* m_pHistory;
    CVokUndoHistory::Mark m_mark;
};
