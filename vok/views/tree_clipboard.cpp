/*
 * Keeps one private deep copy of a tree object for pasting, and reads pasted table text into a
 * part list. m_nKind and m_pObject change together: the kind says how the untyped pointer is cast,
 * both when a getter hands it out and when Clear destroys it. Reading text is separate and does
 * not touch the held object.
 */
#include "vok/views/tree_clipboard.h"

#include <QTemporaryFile>

#include "vok/check/check_error.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"
#include "vok/model/undo_history.h"

#include "vok/model/model_delete.h"
#include "vok/model/part_obj.h"

CVokTreeClipboard theTreeClipboard;

CVokTreeClipboard::~CVokTreeClipboard() {
    Clear();
}

void CVokTreeClipboard::Clear() {
    // A void pointer cannot be deleted as such, so the kind picks the function for the real type.
    switch (m_nKind) {
    case clipPart:
        VokDeletePart(static_cast<CVokDocPartObj*>(m_pObject));
        break;
    case clipHeader:
        VokDeleteHeader(static_cast<CVokDocHeaderObj*>(m_pObject));
        break;
    case clipRow:
        VokDeleteRow(static_cast<CVokDocRowObj*>(m_pObject));
        break;
    default:
        break;
    }
    // Back to empty, so that a further Clear, such as the destructor's, finds nothing to delete a
    // second time.
    m_nKind = clipEmpty;
    m_pObject = nullptr;
}

// The copy is made before the old one goes: the source may be part of what is held.
void CVokTreeClipboard::HoldPart(const CVokDocPartObj& part) {
    auto* copy = new CVokDocPartObj(part);
    Clear();
    m_nKind = clipPart;
    m_pObject = copy;
}

void CVokTreeClipboard::HoldHeader(const CVokDocHeaderObj& header) {
    auto* copy = new CVokDocHeaderObj(header);
    Clear();
    m_nKind = clipHeader;
    m_pObject = copy;
}

void CVokTreeClipboard::HoldRow(const CVokDocRowObj& row) {
    auto* copy = new CVokDocRowObj(row);
    Clear();
    m_nKind = clipRow;
    m_pObject = copy;
}

const CVokDocPartObj* CVokTreeClipboard::GetPart() const {
    return m_nKind == clipPart ? static_cast<const CVokDocPartObj*>(m_pObject) : nullptr;
}

const CVokDocHeaderObj* CVokTreeClipboard::GetHeader() const {
    return m_nKind == clipHeader ? static_cast<const CVokDocHeaderObj*>(m_pObject) : nullptr;
}

const CVokDocRowObj* CVokTreeClipboard::GetRow() const {
    return m_nKind == clipRow ? static_cast<const CVokDocRowObj*>(m_pObject) : nullptr;
}

bool VokReadTableText(const std::string& text, CVokPartList& list,
                      std::vector<CVokCheckProblem>& problems) {
    // The reader reads files: the text goes through a private one that is removed after.
    QTemporaryFile file;
    // The text is loaded through the file's name, so it must be written whole and flushed first; a
    // failure here leaves list and problems untouched.
    if (!file.open() ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.flush()) {
        return false;
    }
    theParseErrorList.RemoveAll();
    list.SetKeepSourceLines(false);
    const int loaded =
        VokLoadFileWithProblems(list, file.fileName().toLocal8Bit().constData(), problems);
    // Closed while the temporary file still exists; it is removed when file goes out of scope.
    list.GetParser().Close();
    if (loaded == 1) {
        return true;
    }
    // Any result but 1 counts as refused, and what was read up to then is freed.
    CVokUndoHistory().FreeAll(list, {});
    return false;
}
