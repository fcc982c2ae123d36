// Copy and paste of whole parts, headers and rows in the tree (CVokTreeView's Edit commands).

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <algorithm>
#include <string>
#include <vector>

#include "afx/ui/qt_text.h"
#include "vok/check/check_error.h"
#include "vok/file/part_list.h"
#include "vok/file/table_text.h"
#include "vok/grids/grid_clipboard.h"

#include "vok/model/hint_from_changes.h"
#include "vok/model/hint_object.h"
#include "vok/model/model_delete.h"
#include "vok/model/row_header_fit.h"
#include "vok/model/undo_history.h"
#include "vok/model/vok_doc.h"
#include "vok/resources/resource.h"
#include "vok/views/confirm_header_paste_dlg.h"
#include "vok/views/main_frame.h"
#include "vok/views/status_text.h"
#include "vok/views/tree_clipboard.h"
#include "vok/views/tree_view.h"

namespace {

// Copying hands the selected part, header or row to theTreeClipboard; pasting builds a new object
// from what is held there, so one copy can be pasted repeatedly. Each paste changes both the model
// and the tree items that mirror it, then shows a status text and marks the document modified.
// Header and row pastes also fill theHintObject before the other views are told, because those
// views may read it during the update.
const char* const kHeaderLabel = "Header";
const char* const kPartRowsLabel = "Part Rows";

// The other views hear of a paste through the frame's document, as of every tree edit.
void tellOtherViews(CView* sender) {
    // UpdateAllViews skips the sender, so the tree is not sent its own change. Without a main
    // frame or an active document nothing is sent.
    auto* frame = dynamic_cast<CVokMainFrame*>(AfxGetMainWnd());
    if (CDocument* doc = frame != nullptr ? frame->GetActiveDocument() : nullptr) {
        doc->UpdateAllViews(sender, CVokHintObject::hintModelChanged, nullptr);
    }
}

// The system clipboard's own form of a tree copy: its kind on the first line, then the part
// table text. Beside it goes the text alone, for text editors.
const char* const kMimeType = kVokPartTableMimeType;
const char* const kKindNames[] = {"part", "header", "row"};

// What this process put there last: while the clipboard still holds it, the exact copy that
// theTreeClipboard keeps is pasted instead of a copy read back from the text.
QByteArray& lastPutPayload() {
    static QByteArray payload;
    return payload;
}

void putOnSystemClipboard(int nKind, const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return;
    }
    QByteArray payload(kKindNames[nKind]);
    payload += '\n';
    payload += QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kMimeType), payload);
    mime->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    clipboard->setMimeData(mime);
    lastPutPayload() = payload;
}

} // namespace

bool VokTreeClipboardText(int& nKind, std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (mime == nullptr) {
        return false;
    }
    if (mime->hasFormat(QString::fromLatin1(kMimeType))) {
        const QByteArray payload = mime->data(QString::fromLatin1(kMimeType));
        if (payload == lastPutPayload()) {
            return false;
        }
        const qsizetype end = payload.indexOf('\n');
        const QByteArray kind = payload.left(end < 0 ? 0 : end);
        for (int k = CVokTreeClipboard::clipPart; k <= CVokTreeClipboard::clipRow; ++k) {
            if (kind == kKindNames[k]) {
                nKind = k;
                text = payload.mid(end + 1).toStdString();
                return true;
            }
        }
        return false;
    }
    if (!mime->hasText()) {
        return false;
    }
    // Text from elsewhere counts when it starts as a part table or one of its parts does.
    const QString plain = mime->text();
    const QString start = plain.trimmed();
    if (!start.startsWith(QStringLiteral("FILE_TYPE")) &&
        !start.startsWith(QStringLiteral("PART"))) {
        return false;
    }
    nKind = CVokTreeClipboard::clipPart;
    text = plain.toStdString();
    return true;
}

// Works from any depth: a part or one of its two children leads to the part item first, while a
// row's parent already is the wanted item. Other levels, such as the root, give null.
HTREEITEM CVokTreeView::FindPartRowsItem(HTREEITEM hItem) const {
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM part = nullptr;
    switch (ItemLevel(hItem)) {
    case 1:
        part = hItem;
        break;
    case 2:
        part = tree.GetParentItem(hItem);
        break;
    case 3:
        return tree.GetParentItem(hItem);
    default:
        return nullptr;
    }
    // Relies on the child order Header, Part Rows. A part without children gives null, and so does
    // one whose only child is Header.
    HTREEITEM first = tree.GetChildItem(part);
    if (first == nullptr || tree.GetItemText(first) == kPartRowsLabel) {
        return first;
    }
    return tree.GetNextSiblingItem(first);
}

void CVokTreeView::OnEditCopy() {
    CVokDocPartObj* part = GetCurrentPartObj();
    if (part == nullptr) {
        return;
    }
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM selected = tree.GetSelectedItem();
    switch (ItemLevel(selected)) {
    case 1:
        theTreeClipboard.HoldPart(*part);
        putOnSystemClipboard(CVokTreeClipboard::clipPart, VokPartTableText(*part));
        VokShowStatusText(IDS_VOK_PART_COPIED);
        break;
    case 2:
        if (tree.GetItemText(selected) == kPartRowsLabel) {
            CString text;
            text.LoadString(IDS_VOK_NO_ROWS_COPY);
            AfxMessageBox(text, MB_OK);
        } else {
            theTreeClipboard.HoldHeader(*part->GetHeaderObj());
            putOnSystemClipboard(CVokTreeClipboard::clipHeader,
                                 VokPartTableText(*part, VokPartTextRows::none));
            VokShowStatusText(IDS_VOK_HEADER_COPIED);
        }
        break;
    case 3:
        if (CVokDocRowObj* row = part->GetRowObjAt(GetItemPosition(selected))) {
            theTreeClipboard.HoldRow(*row);
            putOnSystemClipboard(CVokTreeClipboard::clipRow,
                                 VokPartTableText(*part, VokPartTextRows::one, row));
            VokShowStatusText(IDS_VOK_ROW_COPIED);
        }
        break;
    default:
        break;
    }
}

void CVokTreeView::OnEditPaste() {
    if (GetCurrentPartObj() == nullptr) {
        return;
    }
    // Another window's copy, or a text editor's, is newer than what this tree holds.
    int nKind = CVokTreeClipboard::clipEmpty;
    std::string text;
    if (VokTreeClipboardText(nKind, text)) {
        PasteText(nKind, text);
        return;
    }
    // The step begins where the user is, before the tree moves the selection to what comes.
    switch (theTreeClipboard.GetKind()) {
    case CVokTreeClipboard::clipPart: {
        const CVokUndoStep step("Paste Part");
        PastePart(*theTreeClipboard.GetPart());
        break;
    }
    // Each paste is one step that closes once the items show it (the step's description then
    // leaves them alone).
    case CVokTreeClipboard::clipHeader: {
        const CVokUndoStep step(nullptr);
        PasteHeader(*theTreeClipboard.GetHeader());
        break;
    }
    case CVokTreeClipboard::clipRow: {
        const CVokUndoStep step(nullptr);
        PasteRow(*theTreeClipboard.GetRow());
        break;
    }
    default:
        break;
    }
}

void CVokTreeView::PastePart(const CVokDocPartObj& held) {
    CVokDoc* doc = GetVokDoc();
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM root = tree.GetRootItem();
    if (doc == nullptr || root == nullptr) {
        return;
    }
    CString label = held.GetName();
    label.Trim();
    label.MakeUpper();
    HTREEITEM item = tree.InsertItem(label, root);
    tree.InsertItem(kHeaderLabel, item);
    HTREEITEM rowsItem = tree.InsertItem(kPartRowsLabel, item);
    tree.Expand(item, TVE_EXPAND);
    tree.SelectItem(item);
    // The new item is selected, so it does not clash with itself.
    CString unique = GetUniqueName(held.GetName(), root);
    unique.MakeUpper();
    tree.SetItemText(item, unique);
    // The user may type another name at once; the end of that edit renames the part.
    tree.EditLabel(item);

    CString name = tree.GetItemText(item);
    name.Trim();
    name.MakeUpper();
    m_strCurrentPartName = name;
    CVokDocPartObj* part = doc->Edit().PastePart(held, name);
    part->InitRowIteration();
    while (CVokDocRowObj* row = part->GetNextRow()) {
        tree.InsertItem(row->GetName(), rowsItem);
    }
    tree.Expand(rowsItem, TVE_EXPAND);

    VokShowStatusText(IDS_VOK_PART_PASTED);
}

void CVokTreeView::PasteHeader(const CVokDocHeaderObj& held) {
    CVokDoc* doc = GetVokDoc();
    CVokDocPartObj* part = GetCurrentPartObj();
    if (doc == nullptr || part == nullptr) {
        return;
    }
    CVokConfirmHeaderPasteDlg& dlg = VokConfirmHeaderPasteDlg();
    if (!dlg.m_bDontAskAgain && dlg.DoModal() != IDOK) {
        return;
    }
    // The header and rows that go stay with the document: a form, a grid's row references or
    // the hint object may still point at them.
    const CVokChangeWatch watch;
    doc->Edit().PasteHeader(*part, held);

    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM rowsItem = FindPartRowsItem(tree.GetSelectedItem());
    HTREEITEM partItem = rowsItem != nullptr ? tree.GetParentItem(rowsItem) : nullptr;
    if (partItem != nullptr) {
        tree.SelectItem(partItem);
        tree.DeleteItem(rowsItem);
        tree.InsertItem(kPartRowsLabel, partItem);
        // Selecting "Header" shows the header form.
        tree.SelectItem(tree.GetChildItem(partItem));
    }
    if (VokHintFromChanges(watch.Changes(), CVokHintKind::headerPasted, theHintObject)) {
        tellOtherViews(this);
    }
    VokShowStatusText(IDS_VOK_HEADER_PASTED);
}

void CVokTreeView::PasteRow(const CVokDocRowObj& held) {
    CVokDoc* doc = GetVokDoc();
    CVokDocPartObj* part = GetCurrentPartObj();
    if (doc == nullptr || part == nullptr) {
        return;
    }
    bool fit = false;
    if (CVokDocHeaderObj* header = part->GetHeaderObj()) {
        // A row of another header would show and save its values under this one's columns.
        const CVokRowHeaderDifference difference = VokCompareRowWithHeader(held, *header);
        if (!difference.matches) {
            const CString text =
                "The row's properties differ from the header of part '" + part->GetName() +
                "': " + VokDescribeRowHeaderDifference(difference) +
                ".\n\nFit the row to this part's header?\nYes keeps the values of the same "
                "names, takes the header's values for the others and makes the rest added "
                "properties. No pastes the row as it is.";
            const int answer = AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL) {
                return;
            }
            fit = answer == IDYES;
        }
    }
    const CVokChangeWatch watch;
    CVokDocRowObj* row = doc->Edit().PasteRow(*part, held, fit);
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM rowsItem = FindPartRowsItem(tree.GetSelectedItem());
    if (rowsItem != nullptr) {
        tree.InsertItem(row->GetName(), rowsItem);
        tree.Expand(rowsItem, TVE_EXPAND);
    }
    if (VokHintFromChanges(watch.Changes(), CVokHintKind::rowPasted, theHintObject)) {
        tellOtherViews(this);
    }
    VokShowStatusText(IDS_VOK_ROW_PASTED);
}

void CVokTreeView::PasteText(int nKind, std::string text) {
    // A part copied out of a file may come without the file's first and last lines.
    int nAddedLines = 0;
    if (CString(text.c_str()).TrimLeft().Find("FILE_TYPE") != 0) {
        text.insert(0, kVokFileHeader);
        nAddedLines = 2;
        if (CString(text.c_str()).TrimRight().Right(4) != "END.") {
            text += "\n";
            text += kVokFileEnd;
        }
    }
    CVokPartList list;
    std::vector<CVokCheckProblem> problems;
    if (!VokReadTableText(text, list, problems)) {
        CString why = "The pasted text is not a part table the reader accepts.";
        for (const CVokCheckProblem& problem : problems) {
            CString sentence = VokReaderSentence(problem.text).Trim();
            if (sentence.IsEmpty()) {
                continue;
            }
            // The reader counted the lines put before the text too.
            QString words = AfxToQString(sentence);
            static const QRegularExpression lineNumber(QStringLiteral("\\bline (\\d+)"));
            QString renumbered;
            qsizetype from = 0;
            for (auto it = lineNumber.globalMatch(words); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                renumbered += words.mid(from, match.capturedStart(1) - from);
                renumbered += QString::number(std::max(1, match.captured(1).toInt() - nAddedLines));
                from = match.capturedEnd(1);
            }
            sentence = AfxFromQString(renumbered + words.mid(from));
            if (problem.line && *problem.line > nAddedLines) {
                CString at;
                at.Format("Line %d of the pasted text: ", *problem.line - nAddedLines);
                sentence = at + sentence;
            }
            why += "\n\n" + sentence;
            break;
        }
        AfxMessageBox(why, MB_OK | MB_ICONWARNING);
        return;
    }
    CVokDocPartObj* first = VokAsPart(list.GetObjAt(0, 0));
    switch (first != nullptr ? nKind : CVokTreeClipboard::clipEmpty) {
    case CVokTreeClipboard::clipPart: {
        const CVokUndoStep step("Paste Part");
        list.InitIteration(0);
        while (CVokDocPartObj* part = VokAsPart(list.GetNext(0))) {
            PastePart(*part);
        }
        break;
    }
    case CVokTreeClipboard::clipHeader:
        if (first->GetHeaderObj() != nullptr) {
            PasteHeader(*first->GetHeaderObj());
        }
        break;
    case CVokTreeClipboard::clipRow:
        if (CVokDocRowObj* row = first->GetRowObjAt(0)) {
            PasteRow(*row);
        }
        break;
    default:
        break;
    }
    // The pastes took copies.
    CVokUndoHistory().FreeAll(list, {});
}
