/*
 * Keeps one private copy of a part, header or row, with m_nKind saying which type the untyped
 * pointer has. Each Hold method copies first, then clears, then records kind and pointer together;
 * the getters cast only when the kind matches.
 */
#include "vok/views/tree_clipboard.h"

#include "vok/model/model_delete.h"
#include "vok/model/part_obj.h"

CVokTreeClipboard theTreeClipboard;

CVokTreeClipboard::~CVokTreeClipboard() {
    Clear();
}

// The kind picks the matching delete function, since a void pointer cannot be deleted by type.
// Resetting both members afterwards makes a second call, such as the destructor's, do nothing.
void CVokTreeClipboard::Clear() {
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
