#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../file/random_table.h"
#include "vok/file/parser.h"
#include "vok/model/model_lists.h"
#include "vok/model/table_compare.h"
#include "vok/model/table_merge.h"

namespace {

// A table as the merge must treat it, flattened to one entry per thing a side can change:
// parts, rows, injected columns and every value. Names stay stable under the edits below, so
// they identify what the base, both sides and the result hold.
using Flat = std::map<std::string, std::string>;

struct Key {
    static std::string part(const std::string& p) { return "P|" + p; }
    static std::string row(const std::string& p, const std::string& r) {
        return "R|" + p + "|" + r;
    }
    static std::string column(const std::string& p, const std::string& c) {
        return "C|" + p + "|" + c;
    }
};

// The scope of a key: the thing a conflict about it concerns (its row, or its part), and the
// injected column it stands in, if any.
struct Scope {
    std::string part, row, column;
};

struct Entry {
    Scope scope;
    std::string value;
};

using Flattened = std::map<std::string, Entry>;

std::string nth(const std::string& name, int n) {
    return name + "#" + std::to_string(n);
}

Flattened flatten(CVokGenList<1>& table) {
    Flattened out;
    for (CVokDocPartObj* part : VokPartsOf(table)) {
        const std::string p = part->GetName().str();
        out[Key::part(p)] = {{p, "", ""}, ""};
        CVokDocHeaderObj* header = part->GetHeaderObj();
        std::map<std::string, int> seen;
        for (CVokPropertyObj* g : VokPropertiesOf(header, CVokDocHeaderObj::globalList)) {
            out["G|" + p + "|" + nth(g->GetName().str(), seen[g->GetName().str()]++)] = {
                {p, "", ""}, g->GetValue().str()};
        }
        for (CVokPropertyObj* k : VokPropertiesOf(header, CVokDocHeaderObj::keyList)) {
            out["K|" + p + "|" + k->GetName().str()] = {{p, "", ""}, ""};
        }
        for (CVokPropertyObj* c : VokPropertiesOf(header, CVokDocHeaderObj::injectedList)) {
            out[Key::column(p, c->GetName().str())] = {{p, "", c->GetName().str()}, ""};
        }
        for (CVokDocRowObj* row : VokRowsOf(part)) {
            const std::string r = row->GetName().str();
            const std::string prefix = p + "|" + r + "|";
            out[Key::row(p, r)] = {{p, r, ""}, ""};
            out["S|" + prefix] = {{p, r, ""}, VokSubTypeSuffix(*row).str()};
            for (CVokPropertyObj* k : VokPropertiesOf(row, CVokDocRowObj::keyProperty)) {
                out["V|" + prefix + k->GetName().str()] = {{p, r, ""}, k->GetValue().str()};
            }
            for (CVokPropertyObj* v : VokPropertiesOf(row, CVokDocRowObj::injectedProperty)) {
                out["V|" + prefix + v->GetName().str()] = {{p, r, v->GetName().str()},
                                                           v->GetValue().str()};
            }
            std::map<std::string, int> added;
            for (CVokPropertyObj* a : VokPropertiesOf(row, CVokDocRowObj::addedProperty)) {
                out["A|" + prefix + nth(a->GetName().str(), added[a->GetName().str()]++)] = {
                    {p, r, ""}, a->GetValue().str()};
            }
        }
    }
    return out;
}

// Edits that keep every name the base has: values changed, added properties added (also under a
// name the row already holds), changed and removed, rows added or removed, injected columns added
// or removed, parts added or removed (never both in one list, which a comparison takes for
// renames).
class SideEditor {
public:
    SideEditor(unsigned seed, std::string tag) : m_rng(seed), m_tag(std::move(tag)) {}

    void edit(CVokGenList<1>& table) {
        const int edits = 1 + below(4);
        for (int e = 0; e < edits; ++e) {
            editOnce(table);
        }
    }

private:
    int below(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

    template <class T>
    T* pick(const std::vector<T*>& v) {
        return v.empty() ? nullptr : v[static_cast<size_t>(below(static_cast<int>(v.size())))];
    }

    // Fresh values, so that two sides' changes meet only where the test makes them; now and
    // then a value both sides may pick, for the same change made twice.
    CString fresh() {
        return below(6) == 0 ? CString("same") : CString(m_tag + std::to_string(++m_count));
    }

    // Names by occurrence shift when one of several is removed: so the edits of either side
    // repeat only names of an even length and remove only the others.
    static bool repeatable(const CString& name) { return name.GetLength() % 2 == 0; }

    void editOnce(CVokGenList<1>& table) {
        const std::vector<CVokDocPartObj*> parts = VokPartsOf(table);
        CVokDocPartObj* part = pick(parts);
        if (part == nullptr || below(12) == 0) {
            if (m_partsRemoved) {
                return;
            }
            m_partsAdded = true;
            CString name(m_tag + "_part" + std::to_string(++m_count));
            auto* added = new CVokDocPartObj(name);
            added->GetHeaderObj()->AddObj(new CVokPropertyObj(CString("K"), CString()),
                                          CVokDocHeaderObj::keyList);
            added->GetHeaderObj()->AddObj(new CVokPropertyObj(CString("I"), CString()),
                                          CVokDocHeaderObj::injectedList);
            table.AddObj(added, 0);
            return;
        }
        const std::string p = part->GetName().str();
        const std::vector<CVokDocRowObj*> rows = VokRowsOf(part);
        CVokDocRowObj* row = pick(rows);
        CVokDocHeaderObj& header = *part->GetHeaderObj();
        switch (below(10)) {
        case 0:
            if (CVokPropertyObj* g = pick(VokPropertiesOf(&header, CVokDocHeaderObj::globalList))) {
                g->SetValue(fresh());
            }
            break;
        case 1:
        case 2:
            if (row != nullptr) {
                pick(VokPropertiesOf(row, CVokDocRowObj::injectedProperty))->SetValue(fresh());
            }
            break;
        case 3:
            if (row != nullptr) {
                // Sometimes a second property under a name the row holds already.
                CVokPropertyObj* twin = pick(VokPropertiesOf(row, CVokDocRowObj::addedProperty));
                CString name = twin != nullptr && repeatable(twin->GetName()) && below(2) == 0
                                   ? twin->GetName()
                                   : CString("N" + m_tag);
                row->AddPropertyObj(new CVokPropertyObj(std::move(name), fresh()),
                                    CVokDocRowObj::addedProperty, 0);
            }
            break;
        case 4:
            if (row != nullptr) {
                if (CVokPropertyObj* a = pick(VokPropertiesOf(row, CVokDocRowObj::addedProperty))) {
                    if (below(2) == 0 || repeatable(a->GetName())) {
                        a->SetValue(fresh());
                    } else {
                        row->DeleteObjAt(row->GetObjectPosition(a, CVokDocRowObj::addedProperty),
                                         CVokDocRowObj::addedProperty);
                        delete a;
                    }
                }
            }
            break;
        case 5:
            if (row != nullptr && m_rowsAdded.count(p) == 0) {
                m_rowsRemoved.insert(p);
                part->DeleteRowObj(row);
                VokDeleteRow(row);
            }
            break;
        case 6:
            if (row != nullptr && m_rowsRemoved.count(p) == 0) {
                m_rowsAdded.insert(p);
                auto* copy = new CVokDocRowObj(*row);
                copy->GetPropertyObjAt(0, CVokDocRowObj::keyProperty)
                    ->SetValue(CString(m_tag + "key" + std::to_string(++m_count)));
                if (copy->GetSubType() != CVokDocRowObj::subTypeDefault) {
                    copy->SetSubString(CString(m_tag + "sub" + std::to_string(m_count)));
                }
                part->AddRowObj(copy);
                copy->UpdateName();
            }
            break;
        case 7: {
            // The reader wants one injected column at least.
            const auto columns = VokPropertiesOf(&header, CVokDocHeaderObj::injectedList);
            if (columns.size() < 2 || m_columnsAdded.count(p) != 0) {
                break;
            }
            m_columnsRemoved.insert(p);
            const int at = below(static_cast<int>(columns.size()));
            header.DeleteObjAt(at, CVokDocHeaderObj::injectedList);
            delete columns[static_cast<size_t>(at)];
            for (CVokDocRowObj* r : rows) {
                CVokPropertyObj* value = r->GetPropertyObjAt(at, CVokDocRowObj::injectedProperty);
                r->DeleteObjAt(at, CVokDocRowObj::injectedProperty);
                delete value;
            }
            break;
        }
        case 8: {
            // A new injected column, with a value in every row (now and then the header's '').
            if (m_columnsRemoved.count(p) != 0) {
                break;
            }
            m_columnsAdded.insert(p);
            const int at = below(
                static_cast<int>(VokPropertiesOf(&header, CVokDocHeaderObj::injectedList).size()) +
                1);
            CString name("X" + m_tag + std::to_string(++m_count));
            header.InsertObjAt(new CVokPropertyObj(name), at, CVokDocHeaderObj::injectedList);
            for (CVokDocRowObj* r : rows) {
                CString copy = name;
                auto* value = new CVokPropertyObj(copy);
                if (below(4) != 0) {
                    value->SetValue(fresh());
                }
                r->InsertObjAt(value, at, CVokDocRowObj::injectedProperty);
                value->SetParent(r);
            }
            break;
        }
        default:
            if (!m_partsAdded) {
                m_partsRemoved = true;
                table.GetList(0)->RemoveAt(
                    table.GetList(0)->Find(static_cast<CVokNamedObj*>(part)));
                VokDeletePart(part);
            }
            break;
        }
    }

    std::mt19937 m_rng;
    std::string m_tag;
    int m_count = 0;
    bool m_partsAdded = false, m_partsRemoved = false;
    std::set<std::string> m_rowsAdded, m_rowsRemoved, m_columnsAdded, m_columnsRemoved;
};

// The lists own nothing: each side of a merge frees its own parts.
struct OwnedTable {
    OwnedTable() = default;
    OwnedTable(const OwnedTable&) = delete;
    OwnedTable& operator=(const OwnedTable&) = delete;
    ~OwnedTable() { VokDeleteAllParts(list); }

    void copyOf(CVokGenList<1>& other) {
        for (CVokDocPartObj* part : VokPartsOf(other)) {
            list.AddObj(new CVokDocPartObj(*part), 0);
        }
    }

    CVokPartList list;
};

std::vector<std::string> differences(CVokGenList<1>& a, CVokGenList<1>& b) {
    std::vector<std::string> out;
    for (const CVokTableChange& c : VokCompareTables(a, b)) {
        out.push_back(std::to_string(c.kind) + " " + std::to_string(c.where) + " " +
                      c.partName.str() + "/" + c.rowName.str() + "/" + c.propertyName.str() + ": " +
                      c.oldText.str() + " -> " + c.newText.str());
    }
    return out;
}

// For random tables A and random edits B of them, merging one side's changes with none, or with
// the same changes, gives those changes.
TEST(TableMerge, OneSidesChangesOrTheSameOnBothSidesGiveThatSide) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        OwnedTable a, b;
        RandomTable generator(seed);
        generator.fill(a.list);
        b.copyOf(a.list);
        generator.edit(b.list);
        struct Case {
            const char* label;
            CVokGenList<1>* ours;
            CVokGenList<1>* theirs;
        } cases[] = {{"merge(A, B, A)", &b.list, &a.list},
                     {"merge(A, B, B)", &b.list, &b.list},
                     {"merge(A, A, B)", &a.list, &b.list}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            OwnedTable ours, theirs;
            ours.copyOf(*c.ours);
            theirs.copyOf(*c.theirs);
            const std::vector<CVokMergeConflict> conflicts =
                VokMergeTables(a.list, ours.list, theirs.list);
            for (const CVokMergeConflict& conflict : conflicts) {
                ADD_FAILURE() << VokConflictLine(conflict);
            }
            EXPECT_EQ(differences(ours.list, b.list), std::vector<std::string>{});
        }
    }
}

using Change = std::optional<std::string>; // the new value; nullopt: removed

std::map<std::string, Change> changes(const Flattened& base, const Flattened& side) {
    std::map<std::string, Change> out;
    for (const auto& [key, entry] : base) {
        const auto it = side.find(key);
        if (it == side.end()) {
            out[key] = std::nullopt;
        } else if (it->second.value != entry.value) {
            out[key] = it->second.value;
        }
    }
    for (const auto& [key, entry] : side) {
        if (base.count(key) == 0) {
            out[key] = entry.value;
        }
    }
    return out;
}

// What the merge must do, worked out from the keys alone: every change of one side lands, the
// same change on both is taken once, and a conflict is due where the sides changed one key
// differently (it decides that key) or where one side changed something in a row, column or
// part the other removed (it decides all of that row, column or part).
struct Oracle {
    Flat expected;              // outside what the conflicts decide
    std::vector<Scope> scopes;  // one per conflict the merge owes
    std::set<std::string> keys; // keys that a conflict about that key alone decides
    Flat keptValues;            // of those present on both sides: the kept side's value

    Oracle(const Flattened& b, const Flattened& o, const Flattened& t, bool keepTheirs) {
        const auto co = changes(b, o);
        const auto ct = changes(b, t);
        // Values the result gets that no side holds yet.
        Flattened defaults;
        const auto lookup = [&](const std::string& k) -> const Entry& {
            for (const Flattened* f : {&b, &o, &t, static_cast<const Flattened*>(&defaults)}) {
                if (const auto it = f->find(k); it != f->end()) {
                    return it->second;
                }
            }
            throw std::logic_error(k);
        };
        const auto removed = [](const std::map<std::string, Change>& side, const std::string& k) {
            const auto it = side.find(k);
            return it != side.end() && !it->second;
        };
        // The part, row or column of k that the other side removed; a new row's value in a
        // removed column clashes only when it is not the default the header gives new rows (''
        // in these tables).
        const auto clash = [&](const std::map<std::string, Change>& self,
                               const std::map<std::string, Change>& other, const std::string& k,
                               const Change& change) -> std::vector<Scope> {
            const Scope& s = lookup(k).scope;
            // Any change to a part or row the other side removed, even a removal in it, except
            // the values a removed column takes out of each row.
            if (removed(other, Key::part(s.part))) {
                if (removed(self, Key::part(s.part))) {
                    return {};
                }
                return {Scope{s.part, "", ""}};
            }
            std::vector<Scope> out;
            // A column's removal on this side takes a value out of every row, the other's removed
            // row too, without changing the row; its addition puts one in, a change of the row
            // where it is not the header's ''.
            const auto columnChange = self.find(Key::column(s.part, s.column));
            const bool byColumn = !s.column.empty() && columnChange != self.end() &&
                                  (!columnChange->second || (change && change->empty()));
            if (!s.row.empty() && removed(other, Key::row(s.part, s.row)) && !byColumn &&
                !removed(self, Key::row(s.part, s.row))) {
                out.push_back({s.part, s.row, ""});
            }
            const auto same = other.find(k);
            if (same != other.end() && same->second == change) {
                return out;
            }
            if (!s.column.empty() && removed(other, Key::column(s.part, s.column))) {
                const bool newRow = b.count(Key::row(s.part, s.row)) == 0;
                if (!newRow || (change && !change->empty())) {
                    out.push_back({s.part, "", s.column});
                }
            }
            return out;
        };
        for (const auto* sides : {&co, &ct}) {
            const auto& other = sides == &co ? ct : co;
            for (const auto& [k, change] : *sides) {
                for (const Scope& s : clash(*sides, other, k, change)) {
                    scopes.push_back(s);
                }
            }
        }
        for (const auto& [k, change] : co) {
            const auto it = ct.find(k);
            if (it == ct.end() || it->second == change) {
                continue;
            }
            const Scope& s = lookup(k).scope;
            if (!decided(k, lookup(k))) {
                keys.insert(k);
                scopes.push_back({s.part, s.row, "="});
                if (change && it->second) {
                    keptValues[k] = keepTheirs ? *it->second : *change;
                }
            }
        }
        Flat merged;
        for (const auto& [k, e] : b) {
            merged[k] = e.value;
        }
        for (const auto* side : {&co, &ct}) {
            for (const auto& [k, change] : *side) {
                if (change) {
                    merged[k] = *change;
                } else {
                    merged.erase(k);
                }
            }
        }
        // Every row in the result has a value in a column one side added: the other side's new
        // rows take the header's ''.
        for (const auto* side : {&co, &ct}) {
            for (const auto& [k, change] : *side) {
                const Scope& column = lookup(k).scope;
                if (!k.starts_with("C|") || !change || merged.count(k) == 0) {
                    continue;
                }
                for (const auto& [rowKey, ignored] : Flat(merged)) {
                    const Scope& row = lookup(rowKey).scope;
                    const std::string value = "V|" + row.part + "|" + row.row + "|" + column.column;
                    if (rowKey.starts_with("R|") && row.part == column.part &&
                        merged.count(value) == 0) {
                        merged[value] = "";
                        defaults[value] = {{row.part, row.row, column.column}, ""};
                    }
                }
            }
        }
        // A removed row takes its values along, those a new column gave it too.
        std::erase_if(merged, [&](const auto& entry) {
            const Scope& s = lookup(entry.first).scope;
            return !s.row.empty() && merged.count(Key::row(s.part, s.row)) == 0;
        });
        // A new row has no value in a column the other side removed.
        std::erase_if(merged, [&](const auto& entry) {
            const Scope& s = lookup(entry.first).scope;
            return !s.column.empty() && merged.count(Key::column(s.part, s.column)) == 0;
        });
        for (const auto& [k, value] : merged) {
            if (!decided(k, lookup(k))) {
                expected[k] = value;
            }
        }
    }

    // Whether a conflict's outcome may decide k.
    bool decided(const std::string& k, const Entry& e) const {
        if (keys.count(k) != 0) {
            return true;
        }
        for (const Scope& s : scopes) {
            if (s.part != e.scope.part || s.column == "=") {
                continue;
            }
            if (s.row.empty() && s.column.empty()) {
                return true;
            }
            if ((!s.row.empty() && s.row == e.scope.row) ||
                (!s.column.empty() && s.column == e.scope.column)) {
                return true;
            }
        }
        return false;
    }
};

std::string describe(const std::map<std::string, Change>& changes) {
    std::string out;
    for (const auto& [k, change] : changes) {
        out += "  " + k + (change ? " = '" + *change + "'" : " removed") + "\n";
    }
    return out;
}

Flat outsideScopes(const Flattened& result, const Oracle& oracle) {
    Flat out;
    for (const auto& [k, e] : result) {
        if (!oracle.decided(k, e)) {
            out[k] = e.value;
        }
    }
    return out;
}

// Random base, random edits on each side: every clean change of both sides is in the result,
// every overlapping change is reported, and a merge with no overlap reports nothing. Run with
// VOK_MERGE_SEEDS=N (and VOK_MERGE_FIRST, the first seed) for a longer search.
TEST(TableMergeOracle, CleanChangesOfBothSidesSurviveAndOverlapsAreConflicts) {
    const RandomSeeds seeds = VokRandomSeeds("VOK_MERGE", 400);
    // Wild tables too: values and names of any bytes, which row names are made of.
    for (unsigned n = 0; n < 2 * seeds.count; ++n) {
        const unsigned seed = seeds.first + n / 2;
        const bool wild = n % 2 != 0;
        for (const VokMergeKeep keep : {VokMergeKeep::ours, VokMergeKeep::theirs}) {
            const bool keepTheirs = keep == VokMergeKeep::theirs;
            SCOPED_TRACE("seed " + std::to_string(seed) + (wild ? " wild" : "") +
                         (keepTheirs ? ", theirs kept" : ""));
            OwnedTable base, ours, theirs;
            RandomTable(seed, wild).fill(base.list);
            ours.copyOf(base.list);
            theirs.copyOf(base.list);
            SideEditor(seed * 2 + 1, "o").edit(ours.list);
            SideEditor(seed * 2 + 2, "t").edit(theirs.list);
            const Flattened fb = flatten(base.list), fo = flatten(ours.list),
                            ft = flatten(theirs.list);
            const Oracle oracle(fb, fo, ft, keepTheirs);
            const bool failedBefore = HasFailure();

            const std::vector<CVokMergeConflict> conflicts =
                VokMergeTables(base.list, ours.list, theirs.list, keep);
            const Flattened result = flatten(ours.list);
            const Flat got = outsideScopes(result, oracle);
            for (const auto& [k, value] : oracle.expected) {
                const auto it = got.find(k);
                EXPECT_TRUE(it != got.end() && it->second == value)
                    << k << ": expected '" << value << "', got "
                    << (it != got.end() ? "'" + it->second + "'" : "nothing");
            }
            for (const auto& [k, value] : got) {
                EXPECT_EQ(oracle.expected.count(k), 1u) << k << " = '" << value << "' is extra";
            }
            for (const Scope& s : oracle.scopes) {
                const bool reported =
                    std::any_of(conflicts.begin(), conflicts.end(), [&](const auto& c) {
                        return c.part == s.part &&
                               (s.row.empty() || c.row.empty() || c.row == s.row);
                    });
                EXPECT_TRUE(reported) << "no conflict in part " << s.part << ", row " << s.row
                                      << ", column " << s.column;
            }
            if (oracle.scopes.empty()) {
                for (const CVokMergeConflict& c : conflicts) {
                    ADD_FAILURE() << "unexpected: " << VokConflictLine(c);
                }
            }
            for (const auto& [k, value] : oracle.keptValues) {
                const auto it = result.find(k);
                ASSERT_NE(it, result.end()) << k;
                EXPECT_EQ(it->second.value, value) << k;
            }
            if (HasFailure() && !failedBefore) {
                std::string report = "ours changed:\n" + describe(changes(fb, fo)) +
                                     "theirs changed:\n" + describe(changes(fb, ft)) +
                                     "conflicts:\n";
                for (const CVokMergeConflict& c : conflicts) {
                    report += "  " + VokConflictLine(c) + "\n";
                }
                ADD_FAILURE() << report;
                return;
            }
        }
    }
}

// A table from its text, through a file of its own in a temporary folder.
void loadText(const std::string& text, CVokPartList& into) {
    char dir[] = "/tmp/vok-merge-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/t.vok";
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(into.LoadFile(path.c_str()), 1) << text;
    into.GetParser().Close();
    std::filesystem::remove_all(dir);
}

// A conflict about one value says where the value stands and what the three sides hold, so that
// the value can be found in the merged table and set.
TEST(TableMerge, AValueConflictTellsItsListItsPlaceAndTheThreeValues) {
    const auto table = [](const char* note, const char* key, const char* inj, const char* added) {
        return std::string("FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P'\nNOTE=") + note +
               "\n:K | L(OPT) = I ;\n 'a' | '" + key + "'(!) = '" + inj + "'" + added +
               "\nEND_PART\nEND.\n";
    };
    const struct {
        const char* label;
        std::string base, ours, theirs;
        CVokMergeConflict::List list;
        int nth;
        std::optional<std::string> b, o, t;
    } cases[] = {
        {"a global", table("x", "1", "i", ""), table("o", "1", "i", ""), table("t", "1", "i", ""),
         CVokMergeConflict::global, 0, "x", "o", "t"},
        {"a key value", table("x", "1", "i", ""), table("x", "2", "i", ""),
         table("x", "3", "i", ""), CVokMergeConflict::rowKey, 0, "1", "2", "3"},
        {"an injected value", table("x", "1", "i", ""), table("x", "1", "o", ""),
         table("x", "1", "t", ""), CVokMergeConflict::rowInjected, 0, "i", "o", "t"},
        {"the second of two added", table("x", "1", "i", " : A = 'p' , A = 'q'"),
         table("x", "1", "i", " : A = 'p' , A = 'o'"), table("x", "1", "i", " : A = 'p' , A = 't'"),
         CVokMergeConflict::rowAdded, 1, "q", "o", "t"},
        {"an added one theirs removed", table("x", "1", "i", " : A = 'p'"),
         table("x", "1", "i", " : A = 'o'"), table("x", "1", "i", ""), CVokMergeConflict::rowAdded,
         0, "p", "o", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        OwnedTable base, ours, theirs;
        loadText(c.base, base.list);
        loadText(c.ours, ours.list);
        loadText(c.theirs, theirs.list);
        const std::vector<CVokMergeConflict> conflicts =
            VokMergeTables(base.list, ours.list, theirs.list);
        ASSERT_EQ(conflicts.size(), 1u);
        const CVokMergeConflict& conflict = conflicts[0];
        EXPECT_EQ(conflict.list, c.list);
        EXPECT_EQ(conflict.nth, c.nth);
        EXPECT_EQ(conflict.baseValue, c.b);
        EXPECT_EQ(conflict.oursValue, c.o);
        EXPECT_EQ(conflict.theirsValue, c.t);
        const CVokPropertyObj* found = VokFindConflictValue(ours.list, conflict);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetValue().str(), *c.o);
    }
}

} // namespace
