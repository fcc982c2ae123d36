#pragma once

#include <string>

#include "afx/core/afx.h"

class CVokPartList;
struct CVokUndoPlace;

// What the document needs of the window it is shown in. The editor's main frame implements it
// (vok/views), so that the document reaches the frame and its tree only through it; a host whose
// main window is another has none, and the document then leaves the windows alone.
class CVokDocWindow {
public:
    // Ends the cell edit in progress: text still being typed belongs to the table that is
    // checked or saved, as a key such as Ctrl+S reaches its command while the editor is open.
    virtual void EndOpenCellEdit() = 0;
    // Shows the document's file name on the tree's top item and status in the status bar.
    virtual void ShowDocumentFile(const CString& fileName, const char* status) = 0;
    virtual void ChangeTitle() = 0;
    // Where the user is now, for the undo history.
    virtual void CaptureUndoPlace(CVokUndoPlace& place) = 0;

protected:
    virtual ~CVokDocWindow() = default;
};

// What the document needs of the check and its results window (vok/check).
class CVokDocCheck {
public:
    // Loads path into parts as CVokPartList::LoadFile does. When the reader refuses the file, a
    // results window lists the reader's problems at the lines of the file they name. Returns
    // what LoadFile returns. ignoredFrom, when given, gets the line where text after END. starts
    // that the table does not hold (0: none).
    virtual int Open(CVokPartList& parts, const char* path, int* ignoredFrom = nullptr) = 0;
    // Checks parts as a save would and lists the outcome in a results window captioned with
    // fileName; status gets the check status. With text, keeps the text the check verified.
    // False when no check could run (no place for the scratch file): a message box says so and
    // status is left as it was.
    virtual bool Check(CVokPartList& parts, const CString& pathName, const CString& fileName,
                       std::string* text, int& status) = 0;
    // The table that the results windows may name goes now: none names its objects any more.
    virtual void ForgetObjects() = 0;

protected:
    virtual ~CVokDocCheck() = default;
};

// The check of every document; the results window provides it.
CVokDocCheck& VokDocCheck();
