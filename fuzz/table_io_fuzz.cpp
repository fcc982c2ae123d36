// Feeds arbitrary bytes to the JSON table reader, the CSV row reader and the lenient reader of
// clipboard text, and checks what they promise: refused input says where and changes nothing;
// accepted JSON writes back to JSON that reads to the same JSON again.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "vok/file/delimited_text.h"
#include "vok/file/part_list.h"
#include "vok/file/table_csv.h"
#include "vok/file/table_json.h"
#include "vok/model/model_delete.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "table_io_fuzz: %s\n", what);
        std::abort();
    }
}

std::string toJson(CVokPartList& list) {
    std::ostringstream out;
    VokWriteTableJson(list, out);
    return out.str();
}

// A refused text must leave the list empty, which is also why that path returns without deleting
// parts.
void fuzzJson(std::string_view text) {
    CVokPartList list;
    std::string error;
    if (!VokReadTableJson(text, list, &error)) {
        check(list.GetList(0)->IsEmpty(), "refused JSON left parts behind");
        check(error.rfind("line ", 0) == 0, "refused JSON without its place");
        return;
    }
    const std::string json = toJson(list);
    CVokPartList again;
    check(VokReadTableJson(json, again, &error), "written JSON does not read back");
    // Compares the two written forms, not the input, which may be spaced or ordered differently
    // and still be valid.
    check(toJson(again) == json, "written JSON changes on the second trip");
    VokDeleteAllParts(list);
    VokDeleteAllParts(again);
}

// Builds a part with two keys, one injected property and no rows, so any row present afterwards
// came from the CSV text.
void fuzzCsv(std::string_view text) {
    CString name("P");
    CVokDocPartObj part(name);
    CVokDocHeaderObj& header = *part.GetHeaderObj();
    for (const char* key : {"VALUE", "TOL"}) {
        CString n(key);
        header.AddObj(new CVokPropertyObj(n), CVokDocHeaderObj::keyList);
    }
    CString pn("PN");
    header.AddObj(new CVokPropertyObj(pn), CVokDocHeaderObj::injectedList);
    std::vector<CVokDocRowObj*> removed;
    std::string error;
    if (VokReplaceRowsFromCsv(part, text, removed, &error)) {
        for (int r = 0; r < part.GetList(0)->GetCount(); ++r) {
            CVokDocRowObj* row = part.GetRowObjAt(r);
            // Holds for every accepted row, whatever the text supplied: one property for each of
            // the header's two keys.
            check(row->GetList(CVokDocRowObj::keyProperty)->GetCount() == 2, "a row lost a key");
            check(row->GetParent() == &part, "a row without its part");
        }
    } else {
        // The part started without rows, so after a refusal both its list and the list of removed
        // rows must still be empty.
        check(part.GetList(0)->IsEmpty() && removed.empty(), "refused CSV changed the part");
        check(error.rfind("line ", 0) == 0, "refused CSV without its place");
    }
    // Frees the rows first and then empties the list that pointed to them. The part itself is a
    // local and is not deleted.
    part.InitRowIteration();
    while (CVokDocRowObj* row = part.GetNextRow()) {
        VokDeleteRow(row);
    }
    part.DeleteAllRowObjects();
    // The header's three lists are cleared the same way. The index loop relies on the count
    // staying put until DeleteAllObjects.
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < header.GetList(k)->GetCount(); ++i) {
            delete header.GetObjAt(i, k);
        }
        header.DeleteAllObjects(k);
    }
}

void fuzzClipboardText(std::string_view text) {
    CVokDelimitedReader reader(text, '\t', CVokDelimitedReader::lenientQuotes);
    std::vector<std::string> cells;
    size_t bytes = 0;
    while (reader.Next(cells)) {
        for (const std::string& cell : cells) {
            bytes += cell.size();
        }
    }
    // Asked only after Next has returned false, so it covers the whole text. In lenient mode no
    // input may fail.
    check(!reader.Failed(), "lenient text was refused");
    // Separators are dropped and nothing is added: "a", a tab and "b" are 3 bytes, and the cells
    // hold 2.
    check(bytes <= text.size(), "cells hold more than the text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The view carries its length, so zero bytes inside the input reach the readers instead of
    // ending the text.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzzJson(text);
    fuzzCsv(text);
    fuzzClipboardText(text);
    return 0;
}
