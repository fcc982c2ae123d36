/*
 * Turns the rows of parts into CSV text and reads such text back as new rows of one part. Writing
 * goes over the chosen parts twice: the first pass gathers the property names into one table of
 * columns, the second fills a line of cells per row and collects the lines in a buffer. Reading
 * settles the role of each column from the heading line, then builds rows that belong to no part
 * yet. The part is changed only after the reader has come to the end of the text without an error,
 * so a refusal on the way has only the new rows to free.
 */
#include "vok/file/table_csv.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "vok/file/delimited_text.h"
#include "vok/file/model_walk.h"
#include "vok/file/part_list.h"
#include "vok/model/model_delete.h"

namespace {

const char* const kPartColumn = "PART";

// ASCII-only, as every case-insensitive comparison of the model: UTF-8 survives it.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// Column names in the order they were first added, with a map from name to position. Both members
// grow together, so adding A, B, A gives 0, 1, 0. Names are compared byte for byte here, letter
// case included.
class Columns {
public:
    int add(std::string_view name) {
        // try_emplace leaves an existing entry alone, so the size passed here becomes the column
        // number only for a new name.
        auto [it, inserted] =
            m_index.try_emplace(std::string(name), static_cast<int>(m_names.size()));
        if (inserted) {
            m_names.emplace_back(name);
        }
        return it->second;
    }
    int find(std::string_view name) const {
        const auto it = m_index.find(std::string(name));
        // -1 means no such column; the writer tests for it before it uses the number as an index.
        return it == m_index.end() ? -1 : it->second;
    }
    const std::vector<std::string>& names() const { return m_names; }

private:
    std::vector<std::string> m_names;
    std::unordered_map<std::string, int> m_index;
};

void collectColumns(CVokDocPartObj& part, Columns& columns) {
    // The header's names go in before those of the rows, so a part without rows still gives a
    // heading, and added properties come after the key and injected ones. The header's globals get
    // no column.
    if (CVokDocHeaderObj* header = part.GetHeaderObj()) {
        for (int k : {CVokDocHeaderObj::keyList, CVokDocHeaderObj::injectedList}) {
            VokForEachProperty(*header, k,
                               [&](CVokPropertyObj& prop) { columns.add(prop.GetName().view()); });
        }
    }
    VokForEachRow(part, [&](CVokDocRowObj& row) {
        for (int k = 0; k < 3; ++k) {
            VokForEachProperty(row, k,
                               [&](CVokPropertyObj& prop) { columns.add(prop.GetName().view()); });
        }
    });
}

// Appends a line to the buffer and hands the buffer to the stream once it is large.
void writeLine(std::ostream& out, std::string& line, const std::vector<std::string_view>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        VokAppendDelimitedCell(line, cells[i], ',');
    }
    line += "\r\n";
    // The limit is 1,048,576 bytes. A shorter rest stays in the buffer, and the caller has to
    // write it after the last line.
    if (line.size() >= (1 << 20)) {
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        line.clear();
    }
}

} // namespace

void VokWriteRowsCsv(CVokPartList& parts, CVokDocPartObj* onlyPart, std::ostream& out) {
    std::vector<CVokDocPartObj*> chosen;
    if (onlyPart != nullptr) {
        chosen.push_back(onlyPart);
    } else {
        CObList& list = *parts.GetList(0);
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
            CVokDocPartObj* part = VokAsPart(list.GetNext(pos));
            if (part == nullptr) {
                break;
            }
            chosen.push_back(part);
        }
    }
    Columns columns;
    // The number of cells in front of the properties. PART is added before any property name, so
    // it is column 0.
    const int lead = onlyPart == nullptr ? 1 : 0;
    if (lead != 0) {
        columns.add(kPartColumn);
    }
    for (CVokDocPartObj* part : chosen) {
        collectColumns(*part, columns);
    }
    std::string line;
    // The cells are views into the names held by columns, so no name may be added from here on.
    // After the heading the same vector, already of the right size, is used again for each row.
    std::vector<std::string_view> cells(columns.names().begin(), columns.names().end());
    writeLine(out, line, cells);
    // The few property names of one part, with their columns: a lookup in the table of all
    // columns for every cell would cost more than the rest of the line.
    std::vector<std::pair<std::string_view, int>> partColumns;
    // Searches the names met so far in this part and asks the full table only for a new one. The
    // views point at names inside the model, which writing leaves as they are.
    auto columnOf = [&](std::string_view name) {
        for (const auto& [known, c] : partColumns) {
            if (known == name) {
                return c;
            }
        }
        const int c = columns.find(name);
        partColumns.emplace_back(name, c);
        return c;
    };
    for (CVokDocPartObj* part : chosen) {
        partColumns.clear();
        VokForEachRow(*part, [&](CVokDocRowObj& row) {
            // A view with null data marks a cell that is not filled yet. Without this reset a row
            // lacking a property would show the value of the line before, or of the heading.
            std::fill(cells.begin(), cells.end(), std::string_view());
            if (lead != 0) {
                cells[0] = part->GetName().view();
            }
            for (int k = 0; k < 3; ++k) {
                VokForEachProperty(row, k, [&](CVokPropertyObj& prop) {
                    // The test against lead turns away -1 and, when the PART column leads, column
                    // 0 as well: a property that is itself called PART cannot overwrite the part's
                    // name.
                    const int c = columnOf(prop.GetName().view());
                    // A second property of the same name has no column of its own.
                    if (c >= lead && cells[static_cast<size_t>(c)].data() == nullptr) {
                        cells[static_cast<size_t>(c)] = prop.GetValue().view();
                    }
                });
            }
            writeLine(out, line, cells);
        });
    }
    // Writes what writeLine left below its limit.
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.flush();
}

bool VokReplaceRowsFromCsv(CVokDocPartObj& part, std::string_view text,
                           std::vector<CVokDocRowObj*>& removed, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    CVokDocHeaderObj* header = part.GetHeaderObj();
    if (header == nullptr) {
        return refuse("the part has no header");
    }
    std::vector<CVokPropertyObj*> keys;
    std::vector<CVokPropertyObj*> injected;
    VokForEachProperty(*header, CVokDocHeaderObj::keyList,
                       [&](CVokPropertyObj& prop) { keys.push_back(&prop); });
    VokForEachProperty(*header, CVokDocHeaderObj::injectedList,
                       [&](CVokPropertyObj& prop) { injected.push_back(&prop); });

    CVokDelimitedReader reader(text, ',', CVokDelimitedReader::strictQuotes);
    std::vector<std::string> heading;
    // Next returns false both at the end of the text and on an error, and Failed tells the two
    // apart. An empty text is no error to the reader, so it gets its message here.
    if (!reader.Next(heading)) {
        return refuse(reader.Failed() ? reader.Error() : "line 1, column 1: no heading line");
    }

    // What each column holds: a key (its index), an injected property, an added one, or the
    // part filter.
    enum Kind { keyColumn, injectedColumn, addedColumn, partColumn };
    struct Column {
        Kind kind;
        size_t index;
    };
    std::vector<Column> columns;
    // For each header property, the cell that holds its value, or -1 while no column has matched.
    // A key left at -1 is refused below; an injected property left at -1 takes the header's value.
    std::vector<int> keyColumnOf(keys.size(), -1);
    std::vector<int> injectedColumnOf(injected.size(), -1);
    std::unordered_map<std::string, int> seen;
    bool filtered = false;
    for (size_t c = 0; c < heading.size(); ++c) {
        const std::string name = upper(heading[c]);
        const int cell = static_cast<int>(c);
        if (name.empty()) {
            return refuse(reader.ErrorAtCell(cell, "a column without a name"));
        }
        // The upper-cased name is what counts, so "Id" and "ID" in one heading are refused.
        if (!seen.emplace(name, cell).second) {
            return refuse(reader.ErrorAtCell(cell, "the column \"" + heading[c] +
                                                       "\" appears twice (letter case ignored)"));
        }
        // Keys are tried first, then injected properties, and PART last. A header property called
        // PART therefore takes the column, and no lines are filtered.
        Column column{addedColumn, 0};
        for (size_t k = 0; k < keys.size(); ++k) {
            if (upper(keys[k]->GetName().view()) == name) {
                column = {keyColumn, k};
                keyColumnOf[k] = cell;
            }
        }
        for (size_t j = 0; j < injected.size() && column.kind == addedColumn; ++j) {
            if (upper(injected[j]->GetName().view()) == name) {
                column = {injectedColumn, j};
                injectedColumnOf[j] = cell;
            }
        }
        if (column.kind == addedColumn && name == kPartColumn) {
            column.kind = partColumn;
            filtered = true;
        }
        columns.push_back(column);
    }
    for (size_t k = 0; k < keys.size(); ++k) {
        if (keyColumnOf[k] < 0) {
            return refuse("line 1, column 1: no column for the key property \"" +
                          keys[k]->GetName().str() + "\"");
        }
    }

    // A row that keeps its key values keeps its naming: CSV has no column for it. Rows mostly
    // come back in their old order, so the old row at the same place is tried first, and the
    // table of all old rows is only built when that fails.
    auto keyOf = [](CVokDocRowObj& row) {
        std::string key;
        VokForEachProperty(row, CVokDocRowObj::keyProperty, [&](CVokPropertyObj& prop) {
            // Each value after its length, so that no two lists of values give one key.
            const auto length = static_cast<uint32_t>(prop.GetValue().GetLength());
            key.append(reinterpret_cast<const char*>(&length), sizeof length);
            key += prop.GetValue().view();
        });
        return key;
    };
    auto sameKeys = [](CVokDocRowObj& a, CVokDocRowObj& b) {
        CObList& x = *a.GetList(CVokDocRowObj::keyProperty);
        CObList& y = *b.GetList(CVokDocRowObj::keyProperty);
        // Equal counts are needed before the loop, which steps through y as often as x has
        // entries. Values are compared by position, not by name.
        if (x.GetCount() != y.GetCount()) {
            return false;
        }
        POSITION q = y.GetHeadPosition();
        for (POSITION p = x.GetHeadPosition(); p != nullptr;) {
            CVokPropertyObj* u = VokAsProperty(x.GetNext(p));
            CVokPropertyObj* v = VokAsProperty(y.GetNext(q));
            if (u == nullptr || v == nullptr || u->GetValue().view() != v->GetValue().view()) {
                return false;
            }
        }
        return true;
    };
    std::vector<CVokDocRowObj*> oldRows;
    VokForEachRow(part, [&](CVokDocRowObj& row) { oldRows.push_back(&row); });
    std::unordered_map<std::string, CVokDocRowObj*> oldRowsByKeys;
    auto oldRowLike = [&](CVokDocRowObj& row, size_t index) -> CVokDocRowObj* {
        // The index counts the new rows kept so far, so lines of other parts do not shift the
        // comparison.
        if (index < oldRows.size() && sameKeys(*oldRows[index], row)) {
            return oldRows[index];
        }
        if (oldRowsByKeys.empty()) {
            oldRowsByKeys.reserve(oldRows.size());
            for (CVokDocRowObj* old : oldRows) {
                // emplace keeps the first entry, so among old rows with equal keys the earliest
                // one gives the naming.
                oldRowsByKeys.emplace(keyOf(*old), old);
            }
        }
        const auto it = oldRowsByKeys.find(keyOf(row));
        return it == oldRowsByKeys.end() ? nullptr : it->second;
    };

    std::vector<CVokDocRowObj*> rows;
    // Until the end the new rows are owned by this function alone, so a refusal after the first
    // line has to call this.
    auto freeRows = [&] {
        for (CVokDocRowObj* row : rows) {
            VokDeleteRow(row);
        }
    };
    const std::string partName = upper(part.GetName().view());
    std::vector<std::string> cells;
    while (reader.Next(cells)) {
        if (cells.size() != heading.size()) {
            bool blank = true;
            for (const std::string& cell : cells) {
                blank = blank && cell.empty();
            }
            if (blank && cells.size() == 1) {
                continue; // an empty line
            }
            freeRows();
            // The cell named is the first one missing or the first one too many: with three
            // headings, a line of two cells and a line of four point at index 2 and index 3.
            return refuse(reader.ErrorAtCell(
                static_cast<int>(std::min(cells.size(), heading.size())),
                "the line has " + std::to_string(cells.size()) + " cells where the heading has " +
                    std::to_string(heading.size())));
        }
        bool blank = true;
        bool ours = true;
        for (size_t c = 0; c < cells.size(); ++c) {
            blank = blank && cells[c].empty();
            if (columns[c].kind == partColumn && upper(cells[c]) != partName) {
                ours = false;
            }
        }
        if (blank || !ours) {
            continue;
        }
        auto* row = new CVokDocRowObj;
        rows.push_back(row);
        // Values are added in the header's order, whatever the order of the CSV columns, because
        // rows are compared by position.
        for (size_t k = 0; k < keys.size(); ++k) {
            CString value(cells[static_cast<size_t>(keyColumnOf[k])]);
            row->AddPropertyObj(new CVokPropertyObj(CString(keys[k]->GetName()), std::move(value)),
                                CVokDocRowObj::keyProperty, 0);
        }
        for (size_t j = 0; j < injected.size(); ++j) {
            // A missing column gives the header's value, as a new row in the editor gets.
            CString value = injectedColumnOf[j] < 0
                                ? injected[j]->GetValue()
                                : CString(cells[static_cast<size_t>(injectedColumnOf[j])]);
            row->AddPropertyObj(
                new CVokPropertyObj(CString(injected[j]->GetName()), std::move(value)),
                CVokDocRowObj::injectedProperty, 0);
        }
        if (CVokDocRowObj* old = oldRowLike(*row, rows.size() - 1)) {
            row->SetSubType(old->GetSubType());
            row->SetSubString(old->GetSubString());
        }
        for (size_t c = 0; c < cells.size(); ++c) {
            // An empty cell creates no property at all. The name is taken as the heading spells
            // it, not upper-cased.
            if (columns[c].kind == addedColumn && !cells[c].empty()) {
                row->AddPropertyObj(
                    new CVokPropertyObj(CString(heading[c]), CString(std::move(cells[c]))),
                    CVokDocRowObj::addedProperty, 0);
            }
        }
    }
    // The loop also ends on a reading error, and then the rows built so far must not reach the
    // part.
    if (reader.Failed()) {
        freeRows();
        return refuse(reader.Error());
    }
    // Without a PART column a heading alone is accepted and empties the part. With one, a text
    // that has no line for this part is refused; rows is empty here, so there is nothing to free.
    if (filtered && rows.empty()) {
        return refuse("line 1, column 1: no line of the PART column names the part \"" +
                      part.GetName().str() + "\"");
    }

    // The old rows live on through these pointers, which were collected before the part's list is
    // emptied.
    removed.insert(removed.end(), oldRows.begin(), oldRows.end());
    part.DeleteAllRowObjects();
    for (CVokDocRowObj* row : rows) {
        part.AddRowObj(row);
        // The name is set last, when the row has its values and naming and belongs to the part.
        row->UpdateName();
    }
    return true;
}
