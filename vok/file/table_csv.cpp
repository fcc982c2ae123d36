#include "vok/file/table_csv.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <tuple>
#include <unordered_map>

#include "vok/file/delimited_text.h"
#include "vok/file/model_walk.h"
#include "vok/file/part_list.h"
#include "vok/file/part_sources.h"
#include "vok/file/utf8_text.h"
#include "vok/model/model_delete.h"

namespace {

// No property name can hold "(", so this heading never stands for one.
const char* const kPartColumn = "(PART)";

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

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        x = x >= 'a' && x <= 'z' ? static_cast<char>(x - 'a' + 'A') : x;
        y = y >= 'a' && y <= 'z' ? static_cast<char>(y - 'a' + 'A') : y;
        if (x != y) {
            return false;
        }
    }
    return true;
}

// Each name after its length, so that no two lists of names give one key.
void appendKeyPart(std::string& key, std::string_view s) {
    const auto length = static_cast<uint32_t>(s.size());
    key.append(reinterpret_cast<const char*>(&length), sizeof length);
    key += s;
}

const char* const kKindWords[] = {"key property", "injected property", "added property"};

// Appends a line to the buffer and hands the buffer to the stream once it is large.
void writeLine(std::ostream& out, std::string& line, const std::vector<std::string_view>& cells,
               const std::vector<char>& present, bool quoteFirst = false) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        if (cells[i].empty() && present[i] != 0) {
            line += "\"\""; // an empty value that is there, as against an empty cell
        } else if (i == 0 && quoteFirst) {
            line += '"';
            for (char c : cells[i]) {
                line.append(c == '"' ? 2 : 1, c);
            }
            line += '"';
        } else {
            VokAppendDelimitedCell(line, cells[i], ',');
        }
    }
    line += "\r\n";
    if (line.size() >= (1 << 20)) {
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        line.clear();
    }
}

} // namespace

// The columns of an export: the part column (of a whole table), every header's key and injected
// names once, then the added properties' columns. Every row's added names, in their order, are a
// subsequence of the added columns (a name may have several columns), so that import gives each
// row its properties back in order, repeats included. The names are kept here, so the plan
// outlives the parts it was made from: a table read part by part is planned in one pass and
// written in another.
class CVokRowsCsv::Impl {
public:
    explicit Impl(bool wholeTable) : m_lead(wholeTable) {
        if (m_lead) {
            m_names.push_back(kPartColumn);
        }
    }
    template <class Part>
    bool TakeHeader(const Part& part, std::string* error);
    template <class Part>
    bool TakeRows(size_t index, const Part& part, std::string* error);
    void WriteHeading(std::ostream& out);
    template <class Part>
    void WriteRows(size_t index, const Part& part, std::ostream& out);
    void Finish(std::ostream& out);

    std::vector<CVokDocPartObj*> m_planned; // the parts of a plan of a whole model

private:
    struct PartColumns {
        std::vector<int> key;
        std::vector<int> injected;
    };

    bool refuse(std::string* error, const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    }
    bool checkText(std::string* error, std::string_view text, const std::string& what) {
        return VokIsValidUtf8(text) ||
               refuse(error, what + " is not UTF-8 text, and CSV holds UTF-8 only");
    }
    std::string_view keep(std::string_view name) { return m_kept.emplace_back(name); }
    int headerColumn(std::string_view name) {
        if (const auto it = m_headerIndex.find(name); it != m_headerIndex.end()) {
            return it->second;
        }
        const std::string_view kept = keep(name);
        const int column = static_cast<int>(m_names.size());
        m_headerIndex.emplace(kept, column);
        m_names.push_back(kept);
        return column;
    }
    void addSequence(const std::vector<std::string_view>& names);
    // The row's added names into m_rowNames, and a key of them all into m_key.
    template <class Row>
    void readAddedNames(const Row& row);
    template <class Row>
    const std::vector<int>& addedColumnsOf(const Row& row);

    bool m_lead = false;
    // The texts of the names below; a deque never moves what it holds.
    std::deque<std::string> m_kept;
    std::vector<std::string_view> m_names; // the part column and the header columns
    std::unordered_map<std::string_view, int> m_headerIndex;
    std::vector<std::string_view> m_added;
    std::vector<PartColumns> m_parts;
    // Most rows of a table share a few lists of added names; each list is placed once, and its
    // columns are found once all lists are placed.
    std::unordered_map<std::string, std::vector<int>> m_placed;
    std::string m_key;
    std::vector<std::string_view> m_rowNames;
    std::vector<std::string_view> m_cells;
    std::vector<char> m_present;
    std::string m_line;
};

// Places the names as a subsequence of the added columns, taking the earliest column that fits.
// A name that fits nowhere gets a new column before the first that a later name of the list
// would take, else at the end. Columns only ever gain, so what fitted still fits.
void CVokRowsCsv::Impl::addSequence(const std::vector<std::string_view>& names) {
    size_t at = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        size_t q = at;
        while (q < m_added.size() && m_added[q] != names[i]) {
            ++q;
        }
        if (q == m_added.size()) {
            for (q = at; q < m_added.size(); ++q) {
                if (std::find(names.begin() + static_cast<std::ptrdiff_t>(i) + 1, names.end(),
                              m_added[q]) != names.end()) {
                    break;
                }
            }
            m_added.insert(m_added.begin() + static_cast<std::ptrdiff_t>(q), keep(names[i]));
        }
        at = q + 1;
    }
}

template <class Row>
void CVokRowsCsv::Impl::readAddedNames(const Row& row) {
    m_key.clear();
    m_rowNames.clear();
    row.Added([&](std::string_view name, std::string_view) {
        appendKeyPart(m_key, name);
        m_rowNames.push_back(name);
    });
}

template <class Row>
const std::vector<int>& CVokRowsCsv::Impl::addedColumnsOf(const Row& row) {
    readAddedNames(row);
    std::vector<int>& columns = m_placed[m_key];
    if (columns.size() != m_rowNames.size()) {
        // The earliest fit, as import reads the cells back in column order.
        const int first = static_cast<int>(m_names.size());
        size_t q = 0;
        for (std::string_view name : m_rowNames) {
            while (m_added[q] != name) {
                ++q;
            }
            columns.push_back(first + static_cast<int>(q++));
        }
    }
    return columns;
}

template <class Part>
std::string partWords(const Part& part) {
    return "in part '" + std::string(part.Name()) + "'";
}

// The row's properties of kind k (key, injected, added), each as fn(name, value).
template <class Row, class Fn>
void forEachOfKind(const Row& row, int k, Fn fn) {
    if (k == CVokDocRowObj::keyProperty) {
        row.Keys(fn);
    } else if (k == CVokDocRowObj::injectedProperty) {
        row.Injected(fn);
    } else {
        row.Added(fn);
    }
}

template <class Part>
bool CVokRowsCsv::Impl::TakeHeader(const Part& part, std::string* error) {
    if (m_lead &&
        !checkText(error, part.Name(), "The name of part '" + std::string(part.Name()) + "'")) {
        return false;
    }
    PartColumns& columns = m_parts.emplace_back();
    for (int k : {CVokDocHeaderObj::keyList, CVokDocHeaderObj::injectedList}) {
        bool ok = true;
        std::vector<int>& target = k == CVokDocHeaderObj::keyList ? columns.key : columns.injected;
        auto take = [&](std::string_view name) {
            ok = ok && checkText(error, name,
                                 "The name of " + std::string(kKindWords[k]) + " '" +
                                     std::string(name) + "' " + partWords(part));
            target.push_back(headerColumn(name));
        };
        if (part.HasHeader() && k == CVokDocHeaderObj::keyList) {
            part.Keys([&](std::string_view name, std::string_view, bool, bool) { take(name); });
        } else if (part.HasHeader()) {
            part.Injected([&](std::string_view name, std::string_view) { take(name); });
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

template <class Part>
bool CVokRowsCsv::Impl::TakeRows(size_t index, const Part& part, std::string* error) {
    const PartColumns& columns = m_parts[index];
    bool ok = true;
    part.Rows([&](const auto& row) {
        if (!ok) {
            return;
        }
        const size_t counts[2] = {columns.key.size(), columns.injected.size()};
        for (int k = 0; k < 3 && ok; ++k) {
            int n = 0;
            forEachOfKind(row, k, [&](std::string_view name, std::string_view value) {
                ++n;
                if (!ok) {
                    return;
                }
                // The words are only made for a text that fails.
                const bool nameBad = k == CVokDocRowObj::addedProperty && !VokIsValidUtf8(name);
                if (nameBad || !VokIsValidUtf8(value)) {
                    ok = refuse(error, std::string(nameBad ? "The name" : "The value") + " of " +
                                           kKindWords[k] + " '" + std::string(name) + "' of row '" +
                                           std::string(row.Name()) + "' " + partWords(part) +
                                           " is not UTF-8 text, and CSV holds UTF-8 only");
                }
            });
            if (ok && k < 2 && static_cast<size_t>(n) != counts[k]) {
                ok = refuse(error, "Row '" + std::string(row.Name()) + "' " + partWords(part) +
                                       " has " + std::to_string(n) + " " + kKindWords[k] +
                                       " values where its header has " + std::to_string(counts[k]));
            }
        }
        readAddedNames(row);
        if (ok && m_placed.try_emplace(m_key).second) {
            addSequence(m_rowNames);
        }
    });
    return ok;
}

void CVokRowsCsv::Impl::WriteHeading(std::ostream& out) {
    m_cells = m_names;
    m_cells.insert(m_cells.end(), m_added.begin(), m_added.end());
    m_present.assign(m_cells.size(), 0);
    // Import skips a byte order mark at the start: a first name that begins with one is quoted.
    writeLine(out, m_line, m_cells, m_present,
              !m_cells.empty() && m_cells[0].starts_with("\xEF\xBB\xBF"));
}

template <class Part>
void CVokRowsCsv::Impl::WriteRows(size_t index, const Part& part, std::ostream& out) {
    const PartColumns& columns = m_parts[index];
    std::vector<std::string_view>& cells = m_cells;
    std::vector<char>& present = m_present;
    part.Rows([&](const auto& row) {
        std::fill(cells.begin(), cells.end(), std::string_view());
        std::fill(present.begin(), present.end(), 0);
        if (m_lead) {
            cells[0] = part.Name();
        }
        for (int k : {CVokDocRowObj::keyProperty, CVokDocRowObj::injectedProperty}) {
            const std::vector<int>& at =
                k == CVokDocRowObj::keyProperty ? columns.key : columns.injected;
            size_t i = 0;
            forEachOfKind(row, k, [&](std::string_view, std::string_view value) {
                cells[static_cast<size_t>(at[i++])] = value;
            });
        }
        const std::vector<int>& at = addedColumnsOf(row);
        size_t i = 0;
        row.Added([&](std::string_view, std::string_view value) {
            const auto c = static_cast<size_t>(at[i++]);
            cells[c] = value;
            present[c] = 1;
        });
        writeLine(out, m_line, cells, present);
    });
}

void CVokRowsCsv::Impl::Finish(std::ostream& out) {
    out.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
    m_line.clear();
    out.flush();
}

CVokRowsCsv::CVokRowsCsv() = default;

CVokRowsCsv::~CVokRowsCsv() = default;

bool CVokRowsCsv::Plan(CVokPartList& parts, CVokDocPartObj* onlyPart, std::string* error) {
    Begin(onlyPart == nullptr);
    if (onlyPart != nullptr) {
        m_impl->m_planned.push_back(onlyPart);
    } else {
        VokForEachPart(parts, [&](CVokDocPartObj& part) { m_impl->m_planned.push_back(&part); });
    }
    // Every header comes before any row, so that a refusal names what the first pass over the
    // headers meets, as it always has.
    for (CVokDocPartObj* part : m_impl->m_planned) {
        if (!PlanHeader(*part, error)) {
            return false;
        }
    }
    for (size_t i = 0; i < m_impl->m_planned.size(); ++i) {
        if (!PlanRows(i, *m_impl->m_planned[i], error)) {
            return false;
        }
    }
    return true;
}

void CVokRowsCsv::Write(std::ostream& out) {
    WriteHeading(out);
    for (size_t i = 0; i < m_impl->m_planned.size(); ++i) {
        WriteRows(i, *m_impl->m_planned[i], out);
    }
    Finish(out);
}

void CVokRowsCsv::Begin(bool wholeTable) {
    m_impl = std::make_unique<Impl>(wholeTable);
}

bool CVokRowsCsv::PlanHeader(CVokDocPartObj& part, std::string* error) {
    return m_impl->TakeHeader(CVokModelPartSource(part), error);
}

bool CVokRowsCsv::PlanRows(size_t index, CVokDocPartObj& part, std::string* error) {
    return m_impl->TakeRows(index, CVokModelPartSource(part), error);
}

bool CVokRowsCsv::PlanHeader(const kplScanPart& part, std::string* error) {
    return m_impl->TakeHeader(CVokScannedPartSource(part), error);
}

bool CVokRowsCsv::PlanRows(size_t index, const kplScanPart& part, std::string* error) {
    return m_impl->TakeRows(index, CVokScannedPartSource(part), error);
}

void CVokRowsCsv::WriteHeading(std::ostream& out) {
    m_impl->WriteHeading(out);
}

void CVokRowsCsv::WriteRows(size_t index, CVokDocPartObj& part, std::ostream& out) {
    m_impl->WriteRows(index, CVokModelPartSource(part), out);
}

void CVokRowsCsv::WriteRows(size_t index, const kplScanPart& part, std::ostream& out) {
    m_impl->WriteRows(index, CVokScannedPartSource(part), out);
}

void CVokRowsCsv::Finish(std::ostream& out) {
    m_impl->Finish(out);
}

bool VokWriteRowsCsv(CVokPartList& parts, CVokDocPartObj* onlyPart, std::ostream& out,
                     std::string* error) {
    CVokRowsCsv csv;
    if (!csv.Plan(parts, onlyPart, error)) {
        return false;
    }
    csv.Write(out);
    return true;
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
    if (!reader.Next(heading)) {
        return refuse(reader.Failed() ? reader.Error() : "line 1, column 1: no heading line");
    }

    // What each column holds: a key (its index), an injected property, an added one, or the
    // part filter. A header property takes the first column of its exact name, or failing one
    // the first free column of its name in other letter case; every other column is an added
    // property's, so that repeated and same-named added properties come back.
    enum Kind { keyColumn, injectedColumn, addedColumn, partColumn };
    struct Column {
        Kind kind;
        size_t index;
    };
    std::vector<Column> columns(heading.size(), Column{addedColumn, 0});
    bool filtered = false;
    for (size_t c = 0; c < heading.size(); ++c) {
        const int cell = static_cast<int>(c);
        if (heading[c].empty()) {
            return refuse(reader.ErrorAtCell(cell, "a column without a name"));
        }
        if (equalNoCase(heading[c], kPartColumn)) {
            if (filtered) {
                return refuse(
                    reader.ErrorAtCell(cell, std::string("a second ") + kPartColumn + " column"));
            }
            columns[c].kind = partColumn;
            filtered = true;
        }
    }
    std::vector<int> keyColumnOf(keys.size(), -1);
    std::vector<int> injectedColumnOf(injected.size(), -1);
    for (bool exact : {true, false}) {
        for (auto [list, of, kind] : {std::tuple{&keys, &keyColumnOf, keyColumn},
                                      std::tuple{&injected, &injectedColumnOf, injectedColumn}}) {
            for (size_t k = 0; k < list->size(); ++k) {
                if ((*of)[k] >= 0) {
                    continue;
                }
                const std::string_view name = (*list)[k]->GetName().view();
                for (size_t c = 0; c < heading.size(); ++c) {
                    if (columns[c].kind == addedColumn &&
                        (exact ? heading[c] == name : equalNoCase(heading[c], name))) {
                        columns[c] = {kind, k};
                        (*of)[k] = static_cast<int>(c);
                        break;
                    }
                }
            }
        }
    }
    // Exports of earlier versions led with a PART column that filtered; an export now never
    // begins with an added property (the key columns come first), so such a file is refused
    // rather than read with every part's lines.
    if (!filtered && columns[0].kind == addedColumn && equalNoCase(heading[0], "PART")) {
        return refuse(reader.ErrorAtCell(0, "a first column named \"" + heading[0] +
                                                "\", as older exports wrote it; head it " +
                                                kPartColumn + " to keep the lines of one part"));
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
        if (index < oldRows.size() && sameKeys(*oldRows[index], row)) {
            return oldRows[index];
        }
        if (oldRowsByKeys.empty()) {
            oldRowsByKeys.reserve(oldRows.size());
            for (CVokDocRowObj* old : oldRows) {
                oldRowsByKeys.emplace(keyOf(*old), old);
            }
        }
        const auto it = oldRowsByKeys.find(keyOf(row));
        return it == oldRowsByKeys.end() ? nullptr : it->second;
    };

    std::vector<CVokDocRowObj*> rows;
    auto freeRows = [&] {
        for (CVokDocRowObj* row : rows) {
            VokDeleteRow(row);
        }
    };
    const std::string partName = upper(part.GetName().view());
    std::vector<std::string> cells;
    // Values repeat from row to row: the rows share them, and the header's names, as loaded rows
    // do.
    CVokSharedTexts texts;
    while (reader.Next(cells)) {
        if (cells.size() == 1 && cells[0].empty() && !reader.CellQuoted(0)) {
            continue; // an empty line: a row of one empty cell is written ""
        }
        if (cells.size() != heading.size()) {
            freeRows();
            return refuse(reader.ErrorAtCell(
                static_cast<int>(std::min(cells.size(), heading.size())),
                "the line has " + std::to_string(cells.size()) + " cells where the heading has " +
                    std::to_string(heading.size())));
        }
        bool ours = true;
        for (size_t c = 0; c < cells.size(); ++c) {
            if (columns[c].kind == partColumn && upper(cells[c]) != partName) {
                ours = false;
            }
        }
        if (!ours) {
            continue;
        }
        auto* row = new CVokDocRowObj;
        rows.push_back(row);
        for (size_t k = 0; k < keys.size(); ++k) {
            const CVokSharedName value = texts.Share(cells[static_cast<size_t>(keyColumnOf[k])]);
            row->AddPropertyObj(new CVokPropertyObj(keys[k]->GetSharedName(), value),
                                CVokDocRowObj::keyProperty, 0);
        }
        for (size_t j = 0; j < injected.size(); ++j) {
            // A missing column gives the header's value, as a new row in the editor gets.
            const CVokSharedName value =
                injectedColumnOf[j] < 0
                    ? injected[j]->GetSharedValue()
                    : texts.Share(cells[static_cast<size_t>(injectedColumnOf[j])]);
            row->AddPropertyObj(new CVokPropertyObj(injected[j]->GetSharedName(), value),
                                CVokDocRowObj::injectedProperty, 0);
        }
        if (CVokDocRowObj* old = oldRowLike(*row, rows.size() - 1)) {
            row->SetSubType(old->GetSubType());
            row->SetSubString(old->GetSubString());
        }
        for (size_t c = 0; c < cells.size(); ++c) {
            if (columns[c].kind == addedColumn && (!cells[c].empty() || reader.CellQuoted(c))) {
                row->AddPropertyObj(
                    new CVokPropertyObj(texts.Share(heading[c]), texts.Share(cells[c])),
                    CVokDocRowObj::addedProperty, 0);
            }
        }
    }
    if (reader.Failed()) {
        freeRows();
        return refuse(reader.Error());
    }
    // Likely the wrong file or part: every row would go.
    if (filtered && rows.empty() && !oldRows.empty()) {
        return refuse(std::string("line 1, column 1: no line of the ") + kPartColumn +
                      " column names the part \"" + part.GetName().str() + "\"");
    }

    removed.insert(removed.end(), oldRows.begin(), oldRows.end());
    part.DeleteAllRowObjects();
    for (CVokDocRowObj* row : rows) {
        part.AddRowObj(row);
        row->UpdateName();
    }
    return true;
}
