#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "afx/core/afx.h"
#include "vok/file/file_identity.h"
#include "vok/file/recovery_store.h"

class CVokDoc;
class CVokPartList;
struct CVokUndoPlace;
struct CVokUndoStepData;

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
    // A user action closed step: the views take what it changed from its description.
    virtual void ShowEditStep(const CVokUndoStepData& step) = 0;

protected:
    virtual ~CVokDocWindow() = default;
};

// What the document needs of the check and its results window (vok/check).
class CVokDocCheck {
public:
    // Loads path into parts as CVokPartList::LoadFile does. When the reader refuses the file, a
    // results window lists the reader's problems at the lines of the file they name. Returns
    // what LoadFile returns, or -1 when the user cancelled. ignoredFrom, when given, gets the line
    // where text after END. starts that the table does not hold (0: none). A table a merge left
    // with conflicts opens with its conflicts shown for the user to choose values (conflicted
    // tells it); ApplyConflictChoices then puts them into the table, each as one undo step.
    virtual int Open(CVokPartList& parts, const char* path, int* ignoredFrom = nullptr,
                     bool* conflicted = nullptr) = 0;
    virtual void ApplyConflictChoices(CVokPartList& parts) = 0;
    // Checks parts as a save would and lists the outcome in a results window captioned with
    // fileName; status gets the check status. With text, keeps the text the check verified.
    // False when no check could run (no place for the scratch file): a message box says so and
    // status is left as it was.
    // saving: the check of a save, whose window stays away when it passes and the user chose so
    // in the window; shown, when given, tells whether the window showed.
    virtual bool Check(CVokPartList& parts, const CString& pathName, const CString& fileName,
                       std::string* text, int& status, bool saving = false,
                       bool* shown = nullptr) = 0;
    // The table that the results windows may name goes now: none names its objects any more.
    virtual void ForgetObjects() = 0;

protected:
    virtual ~CVokDocCheck() = default;
};

// The check of every document; the results window provides it.
CVokDocCheck& VokDocCheck();

// What the document needs of the watch over its file: the file as read or written, the question
// before overwriting a file changed on disk, and the recovery copies of unsaved changes. The
// editor's file guard implements it (vok/views).
class CVokDocFileWatch {
public:
    virtual ~CVokDocFileWatch() = default;
    // The table now is the file at path as id describes it (just read), or as text (just written).
    virtual void FileRead(const std::string& path, const CVokFileIdentity& id) = 0;
    virtual void FileWritten(const std::string& path, std::string_view text) = 0;
    // The table is no longer that of a file (new, or dropped).
    virtual void TableDropped() = 0;
    // Before a save to path: FALSE when the file changed since and the user keeps it.
    virtual bool ConfirmOverwrite(const std::string& path) = 0;
    virtual void ModifiedChanged(bool modified) = 0;
    virtual void WaitForRecoveryWrite() = 0;
    // From now on copy is this table's recovery copy (the user recovered it).
    virtual void AdoptRecoveryCopy(const CVokRecoveryCopy& copy) = 0;
    // After the table of path was read: offers a recovery copy an editor left of it.
    virtual bool OfferRecoveryOf(const std::string& path) = 0;
    // The copy goes: the table was saved, closed without saving, or the editor ends cleanly.
    virtual void RemoveRecoveryCopy() = 0;
};

// The watch of doc's file; the file guard provides it.
std::unique_ptr<CVokDocFileWatch> VokMakeFileWatch(CVokDoc& doc);
