#pragma once

#include <string>
#include <vector>

class CVokDocHeaderObj;
class CVokDocPartObj;
class CVokDocRowObj;
class CVokPartList;
struct CVokCheckProblem;

// What the tree's Copy holds for its Paste: one deep copy of a part, a header or a part row.
// The copy is the clipboard's own and never enters a document; pastes copy it again. It outlives
// documents, so what was copied in one table can be pasted into the next.
class CVokTreeClipboard {
public:
    enum { clipPart = 0, clipHeader = 1, clipRow = 2, clipEmpty = 4 };

    CVokTreeClipboard() = default;
    CVokTreeClipboard(const CVokTreeClipboard&) = delete;
    CVokTreeClipboard& operator=(const CVokTreeClipboard&) = delete;
    ~CVokTreeClipboard();

    // Each replaces what was held, destroying it with its header, rows and properties.
    void HoldPart(const CVokDocPartObj& part);
    void HoldHeader(const CVokDocHeaderObj& header);
    void HoldRow(const CVokDocRowObj& row);
    void Clear();

    int GetKind() const { return m_nKind; }
    // The held copy of that kind, or null when another kind (or nothing) is held.
    const CVokDocPartObj* GetPart() const;
    const CVokDocHeaderObj* GetHeader() const;
    const CVokDocRowObj* GetRow() const;

private:
    int m_nKind = clipEmpty;
    // A CVokDocPartObj, CVokDocHeaderObj or CVokDocRowObj as m_nKind says; owned.
    void* m_pObject = nullptr;
};

extern CVokTreeClipboard theTreeClipboard;

// The part table text on the system clipboard that the tree's Paste takes: another window's tree
// copy, with the kind it was copied as, or another program's text that starts as a part table
// (taken as parts). False for this process's own latest copy, which theTreeClipboard holds
// exactly, and for anything else.
bool VokTreeClipboardText(int& nKind, std::string& text);

// Reads part table text (a paste) into list as a file is read; FALSE (list empty) when the reader
// refuses it, the reader's problems in problems.
bool VokReadTableText(const std::string& text, CVokPartList& list,
                      std::vector<CVokCheckProblem>& problems);
