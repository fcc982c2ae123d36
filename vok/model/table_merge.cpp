/*
 * Merges two edited copies of a list of parts against their common base, writes the result into
 * ours and gathers each clash as a conflict record. Parts are paired with the base first: a part
 * changed on one side alone is kept or replaced whole, and one changed on both goes through name,
 * global properties, header columns and then rows. The column index lists worked out for a header
 * drive the merge of every row that is rebuilt, so the header must be finished before the rows. A
 * single keep setting decides what a conflict leaves in the result, and the same pairing,
 * dropping, adding and reordering steps serve parts and rows alike.
 */
#include "vok/model/table_merge.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "vok/model/model_delete.h"
#include "vok/model/model_lists.h"
#include "vok/model/part_obj.h"
#include "vok/model/table_compare.h"

namespace {

using Props = std::vector<CVokPropertyObj*>;
using Change = CVokTableChange;

// Shown without quotes, while text() quotes real values, so a value that happens to read (none)
// still looks different in a conflict.
const char* const kNone = "(none)";

// Columns by the header, so that a column added or removed is one value more or less in each
// row and not a shift of the values after it.
CVokCompareOptions compareOptions() {
    // Both the change lists and the row index maps are made with these options, so that they rest
    // on the same matching rules.
    CVokCompareOptions options;
    options.matchRowsByKeys = true;
    options.columnsByHeader = true;
    return options;
}

// An absent text is nullptr.
bool same(const CString* a, const CString* b) {
    // With at least one side absent the pointers themselves are compared, which is true only when
    // both are nullptr; the texts are read only when both exist.
    return a == nullptr || b == nullptr ? a == b : *a == *b;
}

std::string text(const CString* s) {
    return s != nullptr ? "'" + s->str() + "'" : kNone;
}

// Which side's value the result takes; conflict leaves that to the keep setting, after a record is
// made.
enum class Pick { ours, theirs, conflict };

Pick pick(const CString* b, const CString* o, const CString* t) {
    // For base, ours, theirs: 1,1,2 gives theirs; 1,2,1 and 1,2,2 give ours; 1,2,3 is a conflict.
    // Without a base value, equal sides give ours and unequal ones always conflict, since an
    // absent text equals no present one.
    if (same(o, t) || same(b, t)) {
        return Pick::ours;
    }
    return same(b, o) ? Pick::theirs : Pick::conflict;
}

// The nth property of that name, from 0: a row may hold one added name more than once, and such
// properties are paired in their order, as the comparison pairs them.
CVokPropertyObj* byName(const Props& props, std::string_view name, int nth = 0) {
    for (CVokPropertyObj* p : props) {
        // The count goes down only on a name match, because && skips the decrement otherwise: for
        // names a, b, a and nth 1 the third property is returned.
        if (p->GetName().view() == name && nth-- == 0) {
            return p;
        }
    }
    return nullptr;
}

// How many properties before the ith have its name.
int occurrence(const Props& props, size_t i) {
    // For names a, b, a the last gives 1, which is the nth that byName needs to find its partner
    // on another side.
    int n = 0;
    for (size_t k = 0; k < i; ++k) {
        n += props[k]->GetName() == props[i]->GetName() ? 1 : 0;
    }
    return n;
}

// An index of -1, or one past the end of a short row, gives nullptr, so callers can pass the "not
// there" indexes of Columns straight in.
CVokPropertyObj* at(const Props& props, int i) {
    return i >= 0 && static_cast<size_t>(i) < props.size() ? props[static_cast<size_t>(i)]
                                                           : nullptr;
}

// The first match wins where a name occurs twice.
int indexOf(const std::vector<std::string_view>& names, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The header columns a side renamed, old name to new, from its changes.
using Renames = std::unordered_map<std::string_view, std::string_view>;

// The map holds views into the texts of the changes, so the change list must outlive it.
Renames renamesIn(const std::vector<Change>& changes, Change::Where where) {
    Renames out;
    for (const Change& c : changes) {
        if (c.kind == Change::renamed && c.where == where) {
            out[c.oldText.view()] = c.newText.view();
        }
    }
    return out;
}

// For each base column, the index of the same column on a side, or -1.
std::vector<int> follow(const std::vector<std::string_view>& base, const Renames& renames,
                        const std::vector<std::string_view>& side) {
    std::vector<int> out;
    for (std::string_view name : base) {
        // With base A, B, a rename of A to C and side C, B this gives 0, 1. Without the rename
        // entry A would look removed and C added, and the values under it would lose their base.
        const auto it = renames.find(name);
        out.push_back(indexOf(side, it != renames.end() ? it->second : name));
    }
    return out;
}

// Whether the elements ours shares with the base stand in the base's order.
bool keptOrder(const std::vector<int>& baseToOurs) {
    // Absent elements are skipped: 0, -1, 2 is in order, while 1, 0 is not. It serves parts, rows
    // and columns alike.
    int last = -1;
    for (int i : baseToOurs) {
        if (i >= 0) {
            if (i < last) {
                return false;
            }
            last = i;
        }
    }
    return true;
}

// The result in theirs' order, where ours kept the base's order and theirs may not have: what
// only ours has follows the element it follows in ours.
template <class T>
std::vector<T*> inTheirsOrder(const std::vector<T*>& result, const std::vector<T*>& resultOfT) {
    std::unordered_set<T*> inResult(result.begin(), result.end());
    std::unordered_set<T*> placed;
    std::vector<T*> out;
    for (T* e : resultOfT) {
        // An entry is null where theirs' element has no place in the result, and two entries may
        // name the same element when both were met by one twin, so each element is placed once
        // only.
        if (e != nullptr && inResult.count(e) != 0 && placed.insert(e).second) {
            out.push_back(e);
        }
    }
    // With result a, x, b and theirs' order b, a, the first loop gives b, a and this one puts x
    // after a: b, a, x.
    T* previous = nullptr;
    for (T* e : result) {
        if (placed.insert(e).second) {
            auto at = out.begin();
            if (previous != nullptr) {
                // The previous element is already in the output, placed by the first loop or by an
                // earlier turn of this one, so the search finds it and the step past it stays in
                // range.
                at = std::find(out.begin(), out.end(), previous) + 1;
            }
            out.insert(at, e);
        }
        previous = e;
    }
    return out;
}

// The result's columns of one header list (key or injected) and where each stands in the
// base, ours and theirs rows (-1: not there).
struct Columns {
    // The result takes theirs' column names and order; when neither this nor combined is set it
    // takes ours'.
    bool fromTheirs = false;
    // Neither side's layout: the removals, renames and additions of both.
    bool combined = false;
    // The three run in step: entry k of each speaks of result column k. With b = 0, -1, o = 0, -1
    // and t = 0, 1 the second column is one that theirs added.
    std::vector<int> b, o, t;
    // For each base column, its index on each side (-1: removed there).
    std::vector<int> baseToO, baseToT;
};

// The rows of a part on the three sides, how the base's match the sides' and the row list of
// one kind of column.
struct RowSides {
    // These are references to the caller's vectors, so the struct must not outlive them. toO and
    // toT are indexed by base row and hold a row index on the side, or -1.
    const std::vector<CVokDocRowObj*>& b;
    const std::vector<CVokDocRowObj*>& o;
    const std::vector<CVokDocRowObj*>& t;
    const std::vector<int>& toO;
    const std::vector<int>& toT;
    int list;
};

// Carries the keep setting and the growing conflict list through one merge, so that the nested
// steps need not pass either along.
class Merger {
public:
    explicit Merger(VokMergeKeep keep) : m_keepTheirs(keep == VokMergeKeep::theirs) {}

    // Filled in the order the clashes are met, and moved out by the caller once the merge is done.
    std::vector<CVokMergeConflict> conflicts;

    // Works in a fixed order: the base's parts are settled on both sides, the dropped ones are
    // freed, theirs' new parts are added, and only then is ours refilled.
    void mergeTables(CVokGenList<1>& base, CVokGenList<1>& ours, CVokGenList<1>& theirs) {
        const auto pb = VokPartsOf(base);
        const auto po = VokPartsOf(ours);
        const auto pt = VokPartsOf(theirs);
        const std::vector<int> toO = VokMatchParts(base, ours);
        const std::vector<int> toT = VokMatchParts(base, theirs);

        // The result in ours' order; a theirs part's place is after its predecessor.
        std::vector<CVokDocPartObj*> result(po.begin(), po.end());
        // For each part of theirs, the result's part that stands for it, or null. It anchors the
        // insertion of new parts and later gives theirs' order.
        std::vector<CVokDocPartObj*> resultOfT(pt.size(), nullptr);
        // True for theirs' parts that the walk over the base has settled; those left false are
        // added by the later loop.
        std::vector<bool> fromBase(pt.size(), false);
        std::unordered_set<CVokDocPartObj*> dropped;
        for (size_t i = 0; i < pb.size(); ++i) {
            CVokDocPartObj* b = pb[i];
            CVokDocPartObj* o = toO[i] >= 0 ? po[static_cast<size_t>(toO[i])] : nullptr;
            CVokDocPartObj* t = toT[i] >= 0 ? pt[static_cast<size_t>(toT[i])] : nullptr;
            if (t != nullptr) {
                fromBase[static_cast<size_t>(toT[i])] = true;
            }
            std::vector<Change> ct, co;
            // A list stays empty both for an unchanged side and for a missing one, so the tests
            // below look at the pointers first.
            if (t != nullptr) {
                VokCompareParts(*b, *t, ct, compareOptions());
            }
            if (o != nullptr) {
                VokCompareParts(*b, *o, co, compareOptions());
            }
            if (o == nullptr) {
                // If theirs also removed the part, or left it as it was, ours' removal stands
                // without a conflict.
                if (t != nullptr && !ct.empty()) {
                    conflict(b->GetName().str(), "", "", "present", "removed", "changed");
                    // Taken as a part theirs added.
                    fromBase[static_cast<size_t>(toT[i])] = !m_keepTheirs;
                }
                continue;
            }
            if (t == nullptr) {
                // A removal by theirs is taken silently only where ours left the part alone.
                if (co.empty()) {
                    dropped.insert(o);
                } else {
                    conflict(o->GetName().str(), "", "", "present", "changed", "removed");
                    if (m_keepTheirs) {
                        dropped.insert(o);
                    }
                }
                continue;
            }
            resultOfT[static_cast<size_t>(toT[i])] = o;
            // Theirs did nothing here, so ours stays as it is, whatever ours changed.
            if (ct.empty()) {
                continue;
            }
            if (co.empty()) {
                replaceContents(*o, *t);
            } else {
                mergePart(*b, *o, *t, co, ct);
            }
        }
        // The pointers leave the result before the parts are freed, because the search for twins
        // below reads the name of each part in it.
        std::erase_if(result, [&](CVokDocPartObj* p) { return dropped.count(p) != 0; });
        for (CVokDocPartObj* p : dropped) {
            VokDeletePart(p);
        }
        for (size_t j = 0; j < pt.size(); ++j) {
            if (fromBase[j]) {
                continue;
            }
            CVokDocPartObj* t = pt[j];
            CVokDocPartObj* twin = nullptr;
            // A part of the same name in the result means both sides have it without a base match.
            // It is reused, so theirs' part does not come in as a second one of that name.
            for (CVokDocPartObj* p : result) {
                if (p->GetName() == t->GetName()) {
                    twin = p;
                }
            }
            if (twin != nullptr) {
                std::vector<Change> diff;
                VokCompareParts(*twin, *t, diff, compareOptions());
                // Twins that compare equal need no record; otherwise the keep setting decides
                // whether the twin's contents are replaced. The object keeps its place either way.
                if (!diff.empty()) {
                    conflict(t->GetName().str(), "", "", kNone, "added", "added differently");
                    if (m_keepTheirs) {
                        replaceContents(*twin, *t);
                    }
                }
                resultOfT[j] = twin;
                continue;
            }
            auto* copy = new CVokDocPartObj(*t);
            // The loop runs forwards, so the entry for the predecessor is already settled. A first
            // part, or one whose predecessor has no place in the result, goes to the front.
            insertAfter(result, j > 0 ? resultOfT[j - 1] : nullptr, copy);
            resultOfT[j] = copy;
        }
        // Theirs' order is taken only where ours did not move the parts it shares with the base;
        // if ours reordered them, its own order wins.
        if (keptOrder(toO)) {
            result = inTheirsOrder(result, resultOfT);
        }
        // The result still holds ours' own parts, so this step relies on the list letting go of
        // them without freeing them.
        ours.DeleteAllObjects(0);
        for (CVokDocPartObj* p : result) {
            ours.AddObj(static_cast<CVokNamedObj*>(p), 0);
        }
    }

private:
    // Whether a conflict leaves theirs in the result rather than ours.
    bool m_keepTheirs = false;

    // With no predecessor, or one that is not in the list, the element goes to the front. The
    // insertion waits until the search is over, since it would invalidate the iterators.
    template <class T>
    static void insertAfter(std::vector<T*>& list, T* predecessor, T* element) {
        auto it = list.begin();
        if (predecessor != nullptr) {
            for (auto p = list.begin(); p != list.end(); ++p) {
                if (*p == predecessor) {
                    it = p + 1;
                }
            }
        }
        list.insert(it, element);
    }

    // An empty row or property means that the clash concerns the whole part or row;
    // VokConflictLine leaves the empty ones out.
    void conflict(std::string part, std::string row, std::string property, std::string base,
                  std::string ours, std::string theirs) {
        conflicts.push_back({std::move(part), std::move(row), std::move(property), std::move(base),
                             std::move(ours), std::move(theirs)});
    }

    // Ours did not touch the part: it becomes theirs, in ours' place.
    static void replaceContents(CVokDocPartObj& o, CVokDocPartObj& t) {
        // The object o itself survives, so pointers to it in the result lists stay valid while its
        // contents are exchanged.
        o.SetName(t.GetName());
        auto* header = new CVokDocHeaderObj(*t.GetHeaderObj());
        // The old properties are freed by hand before the new header is set. Counting from keyList
        // to globalList relies on the list kinds having consecutive numbers.
        for (int k = CVokDocHeaderObj::keyList; k <= CVokDocHeaderObj::globalList; ++k) {
            for (CVokPropertyObj* p : VokPropertiesOf(o.GetHeaderObj(), k)) {
                delete p;
            }
        }
        o.SetHeaderObj(header);
        // The header was copied from theirs' part, so it has to be tied to this one.
        header->SetPart(&o);
        // The rows are freed while the part can still list them; emptying the list first would
        // lose the pointers.
        for (CVokDocRowObj* r : VokRowsOf(&o)) {
            VokDeleteRow(r);
        }
        o.DeleteAllRowObjects();
        for (CVokDocRowObj* r : VokRowsOf(&t)) {
            auto* copy = new CVokDocRowObj(*r);
            o.AddRowObj(copy);
        }
    }

    // A value and both flags of one property, three ways; ours' property takes the result.
    void mergeProperty(const CVokPropertyObj* b, CVokPropertyObj& o, const CVokPropertyObj* t,
                       const std::string& part, const std::string& row) {
        // Theirs has nothing to say about this property, so ours stays, as for one that ours alone
        // added.
        if (t == nullptr) {
            return;
        }
        // Without a base property the text is absent, so two different values are a conflict and
        // equal ones pass.
        const CString* bv = b != nullptr ? &b->GetValue() : nullptr;
        switch (pick(bv, &o.GetValue(), &t->GetValue())) {
        case Pick::theirs:
            o.SetValue(t->GetValue().GetString());
            break;
        case Pick::conflict:
            conflict(part, row, o.GetName().str(), text(bv), text(&o.GetValue()),
                     text(&t->GetValue()));
            if (m_keepTheirs) {
                o.SetValue(t->GetValue().GetString());
            }
            break;
        case Pick::ours:
            break;
        }
        // The getter and setter come in as member pointers so that one rule serves both flags.
        const auto flag = [&](int (CVokPropertyObj::*get)() const,
                              void (CVokPropertyObj::*set)(int), const char* what) {
            // Without a base property ours' own flag stands in for the base. Ours then counts as
            // unchanged, and a different flag in theirs is taken without a conflict, unlike a
            // different value.
            const int bf = b != nullptr ? (b->*get)() : (o.*get)();
            if ((t->*get)() == bf || (t->*get)() == (o.*get)()) {
                return;
            }
            // Here theirs differs from both the base and ours. With base 0, ours 0 and theirs 1
            // the flag becomes 1.
            if ((o.*get)() == bf) {
                (o.*set)((t->*get)());
            } else {
                // Getting here takes three different numbers, such as 0, 1 and 2; flags that are
                // only ever 0 or 1 cannot conflict.
                conflict(part, row, o.GetName().str() + " " + what, std::to_string(bf),
                         std::to_string((o.*get)()), std::to_string((t->*get)()));
                if (m_keepTheirs) {
                    (o.*set)((t->*get)());
                }
            }
        };
        flag(&CVokPropertyObj::IsValueOptional, &CVokPropertyObj::SetValueOptional, "optional");
        flag(&CVokPropertyObj::IsAddAsPhys, &CVokPropertyObj::SetAddAsPhys, "add as phys");
    }

    // A list matched by name (global properties, a row's added properties); returns ours' new
    // list, freeing what it drops.
    Props mergeByName(const Props& b, const Props& o, const Props& t, const std::string& part,
                      const std::string& row) {
        // Holds ours' surviving objects in ours' order, followed by fresh copies of what theirs
        // added, so the result never shares a property with theirs.
        Props out;
        // Freed at the end: the walk of theirs still reads ours' names.
        Props dropped;
        for (size_t i = 0; i < o.size(); ++i) {
            CVokPropertyObj* p = o[i];
            // The position among equal names is part of the match: the second "a" of ours meets
            // the second "a" of the base and of theirs.
            const int nth = occurrence(o, i);
            CVokPropertyObj* inBase = byName(b, p->GetName().view(), nth);
            CVokPropertyObj* inTheirs = byName(t, p->GetName().view(), nth);
            if (inBase != nullptr && inTheirs == nullptr) {
                // Removed by theirs: gone unless ours changed it.
                const bool changed = p->GetValue() != inBase->GetValue();
                // Only the value counts as a change here; a property whose flags alone differ is
                // still dropped.
                if (changed) {
                    conflict(part, row, p->GetName().str(), text(&inBase->GetValue()),
                             text(&p->GetValue()), kNone);
                }
                if (!changed || m_keepTheirs) {
                    dropped.push_back(p);
                    continue;
                }
            } else {
                // For a property that ours added alone both partners are null, and the call
                // returns without touching it.
                mergeProperty(inBase, *p, inTheirs, part, row);
            }
            out.push_back(p);
        }
        for (size_t j = 0; j < t.size(); ++j) {
            CVokPropertyObj* p = t[j];
            const int nth = occurrence(t, j);
            // The pair was settled in the walk over ours, so only what ours lacks is left here.
            if (byName(o, p->GetName().view(), nth) != nullptr) {
                continue;
            }
            CVokPropertyObj* inBase = byName(b, p->GetName().view(), nth);
            // Not in the base means that theirs added it. If the base has it, ours removed it: the
            // removal stands silently when theirs kept the base's value, and is a conflict when
            // the value moved, say from 1 to 2.
            if (inBase == nullptr) {
                out.push_back(new CVokPropertyObj(*p));
            } else if (inBase->GetValue() != p->GetValue()) {
                conflict(part, row, p->GetName().str(), text(&inBase->GetValue()), kNone,
                         text(&p->GetValue()));
                if (m_keepTheirs) {
                    out.push_back(new CVokPropertyObj(*p));
                }
            }
        }
        for (CVokPropertyObj* p : dropped) {
            delete p;
        }
        return out;
    }

    // Chooses the layout of one header list and works out where each result column stands on the
    // three sides. It returns indexes only, so the result stays usable after the header properties
    // are freed.
    Columns columns(const Props& b, const Props& o, const Props& t, const std::vector<Change>& co,
                    const std::vector<Change>& ct, Change::Where where, const std::string& part) {
        const auto nb = VokPropertyNames(b), no = VokPropertyNames(o), nt = VokPropertyNames(t);
        const std::vector<int> bToO = follow(nb, renamesIn(co, where), no);
        const std::vector<int> bToT = follow(nb, renamesIn(ct, where), nt);
        Columns c;
        c.baseToO = bToO;
        c.baseToT = bToT;
        // Both sides moved away from the base and not to the same names. The same change made on
        // both sides is no conflict and falls through to ours' layout.
        const bool layoutConflict = no != nb && nt != nb && no != nt;
        // combine runs all its checks before it adds a column, so after a refusal the three lists
        // are still empty for the code below.
        if (layoutConflict && combine(no, nt, nb, c)) {
            return c;
        }
        // Theirs' layout is taken when it alone changed, or when the layouts clash and theirs is
        // kept.
        c.fromTheirs = (no == nb && nt != nb) || (layoutConflict && m_keepTheirs);
        const auto& layout = c.fromTheirs ? nt : no;
        const std::vector<int>& bToR = c.fromTheirs ? bToT : bToO;
        for (size_t k = 0; k < layout.size(); ++k) {
            int inBase = -1;
            // Reads the base-to-layout map backwards to find the base column behind result column
            // k; -1 stays for a column that the base lacks.
            for (size_t i = 0; i < bToR.size(); ++i) {
                if (bToR[i] == static_cast<int>(k)) {
                    inBase = static_cast<int>(i);
                }
            }
            c.b.push_back(inBase);
            const int self = static_cast<int>(k);
            const auto other = [&](const std::vector<int>& bToX,
                                   const std::vector<std::string_view>& names) {
                // Equal name lists mean equal positions. Otherwise the base column leads to the
                // other side, and a column new to the base is looked up by name. With base and
                // ours A, B and theirs B, A, C, column B gets b 1, o 1, t 0, and C gets b -1, o
                // -1, t 2.
                if (names == layout) {
                    return self;
                }
                return inBase >= 0 ? bToX[static_cast<size_t>(inBase)] : indexOf(names, layout[k]);
            };
            c.o.push_back(c.fromTheirs ? other(bToO, no) : self);
            c.t.push_back(c.fromTheirs ? self : other(bToT, nt));
        }
        // Reached only when combining was refused, so the clash is recorded once for the whole
        // list, with the joined names of each side.
        if (layoutConflict) {
            const auto join = [](const std::vector<std::string_view>& names) {
                std::string s;
                for (std::string_view n : names) {
                    s += (s.empty() ? "" : ", ") + std::string(n);
                }
                return s;
            };
            conflict(part, "", where == Change::headerKey ? "key columns" : "injected columns",
                     join(nb), join(no), join(nt));
        }
        return c;
    }

    // Where the result's column list holds a side's index list, the place for that side's
    // column si: after the column that comes before it there.
    static size_t placeAfter(const std::vector<int>& sideOfResult, int si) {
        // Steps back over columns that are not in the result: with side indexes 0, 2 and si 3 it
        // finds 2 and returns place 2; with si 1 it finds 0 and returns 1. If none is found, the
        // column goes first.
        for (int before = si - 1; before >= 0; --before) {
            const auto it = std::find(sideOfResult.begin(), sideOfResult.end(), before);
            if (it != sideOfResult.end()) {
                return static_cast<size_t>(it - sideOfResult.begin()) + 1;
            }
        }
        return 0;
    }

    // All three lists grow at the same place, which keeps entry k of each on the same column. A
    // place equal to the size appends.
    static void insertColumn(Columns& c, size_t place, int b, int o, int t) {
        const auto pos = static_cast<std::ptrdiff_t>(place);
        c.b.insert(c.b.begin() + pos, b);
        c.o.insert(c.o.begin() + pos, o);
        c.t.insert(c.t.begin() + pos, t);
    }

    // Both sides changed the columns, differently. Where each kept the order of the columns it
    // shares with the base, no column was renamed differently on the two sides and no name was
    // added on both, the result takes the removals, renames and additions of both: the base's
    // columns that both still have, then each side's new ones after the column they follow.
    static bool combine(const std::vector<std::string_view>& no,
                        const std::vector<std::string_view>& nt,
                        const std::vector<std::string_view>& nb, Columns& c) {
        if (!keptOrder(c.baseToO) || !keptOrder(c.baseToT)) {
            return false;
        }
        // Marks the columns that come from the base on each side; those left unmarked were added
        // there.
        std::vector<bool> inO(no.size(), false), inT(nt.size(), false);
        for (size_t bi = 0; bi < nb.size(); ++bi) {
            const int o = c.baseToO[bi], t = c.baseToT[bi];
            if (o >= 0) {
                inO[static_cast<size_t>(o)] = true;
            }
            if (t >= 0) {
                inT[static_cast<size_t>(t)] = true;
            }
            // Base A renamed to B by ours and C by theirs has no joint answer. A rename on one
            // side only, or the same one on both, passes.
            if (o >= 0 && t >= 0 && no[static_cast<size_t>(o)] != nb[bi] &&
                nt[static_cast<size_t>(t)] != nb[bi] &&
                no[static_cast<size_t>(o)] != nt[static_cast<size_t>(t)]) {
                return false;
            }
        }
        for (size_t j = 0; j < nt.size(); ++j) {
            // Theirs' new name is checked against every name of ours, so it also collides with a
            // column that ours kept or renamed to it.
            if (!inT[j] && indexOf(no, nt[j]) >= 0) {
                return false;
            }
        }
        for (size_t bi = 0; bi < nb.size(); ++bi) {
            if (c.baseToO[bi] >= 0 && c.baseToT[bi] >= 0) {
                insertColumn(c, c.b.size(), static_cast<int>(bi), c.baseToO[bi], c.baseToT[bi]);
            }
        }
        // With base A, B, ours A, X, B and theirs A, B, Y, the shared columns give o = 0, 2. X has
        // index 1 in ours and goes in after index 0, and Y then follows B: A, X, B, Y.
        for (size_t j = 0; j < no.size(); ++j) {
            if (!inO[j]) {
                const int o = static_cast<int>(j);
                insertColumn(c, placeAfter(c.o, o), -1, o, -1);
            }
        }
        // Theirs' columns go in after ours', directly behind the column they follow. When both
        // sides add one after A, X in ours and Y in theirs, the result is therefore A, Y, X.
        for (size_t j = 0; j < nt.size(); ++j) {
            if (!inT[j]) {
                const int t = static_cast<int>(j);
                insertColumn(c, placeAfter(c.t, t), -1, -1, t);
            }
        }
        c.combined = true;
        return true;
    }

    // A column one side removed while the other changed it (renamed it, or gave a row another
    // value there, or added a row) is a conflict at each change. The kept side decides: where it
    // is the one that changed the column, the column goes back into the result's layout after
    // the column it follows there. Returns whether one went back.
    bool removedColumns(const Props& hb, const Props& ho, const Props& ht, Columns& c,
                        const RowSides& rows, const std::string& part) {
        bool putBack = false;
        for (size_t bi = 0; bi < hb.size(); ++bi) {
            const int baseIndex = static_cast<int>(bi);
            const bool inOurs = c.baseToO[bi] >= 0;
            const bool inTheirs = c.baseToT[bi] >= 0;
            // Only a column that exactly one side removed, and whose removal the result has taken,
            // matters here. One that is already in the layout needs no putting back.
            if (inOurs == inTheirs || std::find(c.b.begin(), c.b.end(), baseIndex) != c.b.end()) {
                continue;
            }
            // From here on the side meant is the one that still has the column; its header, rows
            // and row map are read together.
            const Props& header = inTheirs ? ht : ho;
            const auto& sideRows = inTheirs ? rows.t : rows.o;
            const std::vector<int>& toSide = inTheirs ? rows.toT : rows.toO;
            const int si = inTheirs ? c.baseToT[bi] : c.baseToO[bi];
            const CVokPropertyObj& column = *header[static_cast<size_t>(si)];
            const CString& name = hb[bi]->GetName();
            bool changed = false;
            const auto report = [&](const std::string& row, const std::string& property,
                                    const CString* base, const CString* side) {
                // Any report marks the column as changed, and the side that removed it is shown as
                // having no value.
                changed = true;
                conflict(part, row, property, text(base), inTheirs ? kNone : text(side),
                         inTheirs ? text(side) : kNone);
            };
            // A rename is a clash of the header, so the row is left empty and the property is
            // named after the base column.
            if (column.GetName() != name) {
                report("", name.str() + " column", &name, &column.GetName());
            }
            // Rows of this side that match a base row are compared with it; the others were added
            // and are checked afterwards.
            std::vector<bool> fromBase(sideRows.size(), false);
            for (size_t i = 0; i < rows.b.size(); ++i) {
                if (toSide[i] < 0) {
                    continue;
                }
                CVokDocRowObj* row = sideRows[static_cast<size_t>(toSide[i])];
                fromBase[static_cast<size_t>(toSide[i])] = true;
                const CVokPropertyObj* was = at(VokPropertiesOf(rows.b[i], rows.list), baseIndex);
                const CVokPropertyObj* is = at(VokPropertiesOf(row, rows.list), si);
                if (was != nullptr && is != nullptr && was->GetValue() != is->GetValue()) {
                    report(row->GetName().str(), name.str(), &was->GetValue(), &is->GetValue());
                }
            }
            for (size_t j = 0; j < sideRows.size(); ++j) {
                const CVokPropertyObj* is = at(VokPropertiesOf(sideRows[j], rows.list), si);
                // An added row clashes only if its value differs from the header's. The header's
                // value is what a new row would get anyway, so it says nothing about the column
                // being wanted.
                if (!fromBase[j] && is != nullptr && is->GetValue() != column.GetValue()) {
                    report(sideRows[j]->GetName().str(), name.str(), nullptr, &is->GetValue());
                }
            }
            // The column returns only if the side that changed it is also the side being kept;
            // otherwise the conflicts are recorded and the removal stands.
            if (!changed || inTheirs != m_keepTheirs) {
                continue;
            }
            // The removing side gets -1, so the row merge takes the other side's values. Base
            // columns are walked in order, so a column put back earlier can serve as the place for
            // the next one.
            insertColumn(c, placeAfter(inTheirs ? c.t : c.o, si), baseIndex, inTheirs ? -1 : si,
                         inTheirs ? si : -1);
            putBack = true;
        }
        return putBack;
    }

    // One header list in the result's layout, from ours' and theirs' properties.
    Props mergeHeaderList(const Props& b, const Props& o, const Props& t, const Columns& c,
                          const std::string& part) {
        // Needs the final column lists, after any column was put back, since it builds exactly one
        // new property for each entry.
        Props out;
        for (size_t k = 0; k < c.b.size(); ++k) {
            CVokPropertyObj* x = at(o, c.o[k]);
            CVokPropertyObj* y = at(t, c.t[k]);
            // A result column exists in ours or in theirs, so when ours lacks it theirs' property
            // is there to be copied.
            CVokPropertyObj* merged =
                x != nullptr ? new CVokPropertyObj(*x) : new CVokPropertyObj(*y);
            // A column theirs renamed takes the new name where the result follows the
            // renames of both sides; a layout conflict keeps the kept side's names.
            const CVokPropertyObj* inBase = at(b, c.b[k]);
            if (x != nullptr && y != nullptr &&
                (c.fromTheirs ||
                 (c.combined && inBase != nullptr && y->GetName() != inBase->GetName()))) {
                // The name is settled before the values are merged, so a conflict in the column's
                // value carries the name that the result uses.
                merged->SetName(y->GetName());
            }
            if (x != nullptr) {
                // The copy of ours takes the merged value and flags. A column found only in theirs
                // is already a complete copy and skips this.
                mergeProperty(at(b, c.b[k]), *merged, y, part, "");
            }
            out.push_back(merged);
        }
        // Ours' old properties are freed once their copies are made; the caller then empties the
        // list that still points at them.
        for (CVokPropertyObj* p : o) {
            delete p;
        }
        return out;
    }

    // One row list (key or injected values) in the result's layout. A side without the row
    // gives nothing; a column new to the result takes the header's value.
    Props mergeRowColumns(CVokDocRowObj* b, CVokDocRowObj& o, CVokDocRowObj* t, int k,
                          const Columns& c, const Props& header, const std::string& part) {
        // The header passed in is the merged one, with one property for each result column, so
        // header[i] and entry i of the column lists belong together.
        const Props pb = VokPropertiesOf(b, k), po = VokPropertiesOf(&o, k),
                    pt = VokPropertiesOf(t, k);
        Props out;
        for (size_t i = 0; i < c.b.size(); ++i) {
            CVokPropertyObj* x = at(po, c.o[i]);
            CVokPropertyObj* y = t != nullptr ? at(pt, c.t[i]) : nullptr;
            CVokPropertyObj* base = b != nullptr ? at(pb, c.b[i]) : nullptr;
            // Names come from the header and not from the row, which is how a renamed column
            // reaches its rows.
            CString name = header[i]->GetName();
            CString value = x != nullptr   ? x->GetValue()
                            : y != nullptr ? y->GetValue()
                                           : header[i]->GetValue();
            // Only a value present on both sides can clash. If one side lacks it, the choice above
            // stands: ours first, then theirs, then the header's.
            if (x != nullptr && y != nullptr) {
                const CString* bv = base != nullptr ? &base->GetValue() : nullptr;
                switch (pick(bv, &x->GetValue(), &y->GetValue())) {
                case Pick::theirs:
                    value = y->GetValue();
                    break;
                case Pick::conflict:
                    conflict(part, o.GetName().str(), name.str(), text(bv), text(&x->GetValue()),
                             text(&y->GetValue()));
                    if (m_keepTheirs) {
                        value = y->GetValue();
                    }
                    break;
                case Pick::ours:
                    break;
                }
            }
            out.push_back(new CVokPropertyObj(std::move(name), std::move(value)));
        }
        // The old values are freed only after the new properties have been built from them.
        for (CVokPropertyObj* p : po) {
            delete p;
        }
        return out;
    }

    // For added properties the list passed in may hold the very objects the row still lists, so
    // emptying the row is relied on not to free them.
    static void setList(CVokDocRowObj& row, int k, const Props& props) {
        row.DeleteAllObjects(k);
        for (CVokPropertyObj* p : props) {
            row.AddPropertyObj(p, static_cast<CVokDocRowObj::propertyKind>(k), 0);
        }
    }

    // A null b means that the base has no such row, and a null t that theirs has none. With both
    // null the row is only fitted to the result's layout and its name brought up to date.
    void mergeRow(CVokDocRowObj* b, CVokDocRowObj& o, CVokDocRowObj* t, const Columns (&c)[2],
                  CVokDocHeaderObj& header, const std::string& part) {
        // Taken before anything changes, so that conflicts name the row as it was on entry.
        const std::string rowName = o.GetName().str();
        if (t != nullptr) {
            const CString sb = b != nullptr ? VokSubTypeSuffix(*b) : CString();
            const CString so = VokSubTypeSuffix(o);
            const CString st = VokSubTypeSuffix(*t);
            switch (pick(b != nullptr ? &sb : nullptr, &so, &st)) {
            case Pick::theirs:
                // The suffix is compared as one text but stored in two fields, so both are taken
                // from the same side.
                o.SetSubType(t->GetSubType());
                o.SetSubString(t->GetSubString());
                break;
            case Pick::conflict:
                conflict(part, rowName, "suffix", text(b != nullptr ? &sb : nullptr), text(&so),
                         text(&st));
                if (m_keepTheirs) {
                    o.SetSubType(t->GetSubType());
                    o.SetSubString(t->GetSubString());
                }
                break;
            case Pick::ours:
                break;
            }
        }
        // The index n picks the row list, the header list and the column lists together, so the
        // two arrays must keep the same order.
        const int lists[2] = {CVokDocRowObj::keyProperty, CVokDocRowObj::injectedProperty};
        const int headerLists[2] = {CVokDocHeaderObj::keyList, CVokDocHeaderObj::injectedList};
        for (int n = 0; n < 2; ++n) {
            setList(o, lists[n],
                    mergeRowColumns(b, o, t, lists[n], c[n],
                                    VokPropertiesOf(&header, headerLists[n]), part));
        }
        // Without a row in theirs there is nothing to merge by name, and ours' added properties
        // stay untouched.
        if (t != nullptr) {
            const int k = CVokDocRowObj::addedProperty;
            setList(o, k,
                    mergeByName(VokPropertiesOf(b, k), VokPropertiesOf(&o, k),
                                VokPropertiesOf(t, k), part, rowName));
        }
        // Comes after the suffix and the lists are final; the search for twins among added rows
        // compares the updated names.
        o.UpdateName();
    }

    // Reached only when both sides changed the part, and works in place on ours.
    void mergePart(CVokDocPartObj& b, CVokDocPartObj& o, CVokDocPartObj& t,
                   const std::vector<Change>& co, const std::vector<Change>& ct) {
        // Copied before a possible rename, so every conflict of this part carries the name it had
        // in ours.
        const std::string part = o.GetName().str();
        bool renamed = false;
        switch (pick(&b.GetName(), &o.GetName(), &t.GetName())) {
        case Pick::theirs:
            o.SetName(t.GetName());
            // A new part name forces every row through mergeRow, which ends by updating the row's
            // name.
            renamed = true;
            break;
        case Pick::conflict:
            conflict(part, "", "part name", text(&b.GetName()), text(&o.GetName()),
                     text(&t.GetName()));
            if (m_keepTheirs) {
                o.SetName(t.GetName());
                renamed = true;
            }
            break;
        case Pick::ours:
            break;
        }

        CVokDocHeaderObj* hb = b.GetHeaderObj();
        CVokDocHeaderObj& ho = *o.GetHeaderObj();
        CVokDocHeaderObj* ht = t.GetHeaderObj();
        const int g = CVokDocHeaderObj::globalList;
        // The call has already freed the dropped properties and returns those to keep, so the list
        // is emptied and refilled with them.
        const Props globals = mergeByName(VokPropertiesOf(hb, g), VokPropertiesOf(&ho, g),
                                          VokPropertiesOf(ht, g), part, "");
        ho.DeleteAllObjects(g);
        for (CVokPropertyObj* p : globals) {
            ho.AddObj(p, g);
        }
        const auto rb = VokRowsOf(&b), ro = VokRowsOf(&o), rt = VokRowsOf(&t);
        // The rows are matched while ours' key and injected header lists still fit its rows; the
        // loop below replaces both lists.
        const std::vector<int> toO = VokMatchRows(b, o, compareOptions());
        const std::vector<int> toT = VokMatchRows(b, t, compareOptions());
        const int lists[2] = {CVokDocHeaderObj::keyList, CVokDocHeaderObj::injectedList};
        const int rowLists[2] = {CVokDocRowObj::keyProperty, CVokDocRowObj::injectedProperty};
        const Change::Where wheres[2] = {Change::headerKey, Change::headerInjected};
        Columns c[2];
        bool putBack = false;
        for (int n = 0; n < 2; ++n) {
            const int k = lists[n];
            // Runs before the header list is merged, because that step frees ours' header
            // properties, whose names are read here.
            c[n] = columns(VokPropertiesOf(hb, k), VokPropertiesOf(&ho, k), VokPropertiesOf(ht, k),
                           co, ct, wheres[n], part);
            const RowSides rows{rb, ro, rt, toO, toT, rowLists[n]};
            // The call stands to the left of || on purpose: the other way round, a column put back
            // in the key list would skip the check of the injected list.
            putBack = removedColumns(VokPropertiesOf(hb, k), VokPropertiesOf(&ho, k),
                                     VokPropertiesOf(ht, k), c[n], rows, part) ||
                      putBack;
            const Props merged = mergeHeaderList(VokPropertiesOf(hb, k), VokPropertiesOf(&ho, k),
                                                 VokPropertiesOf(ht, k), c[n], part);
            ho.DeleteAllObjects(k);
            for (CVokPropertyObj* p : merged) {
                ho.AddObj(p, k);
            }
        }
        // In these cases rows that theirs never touched must be rebuilt too, or their values would
        // no longer line up with the header.
        const bool layoutChanged =
            c[0].fromTheirs || c[1].fromTheirs || c[0].combined || c[1].combined || putBack;

        // Filled with the base row of each change, which is what the walk over the base rows looks
        // up.
        std::unordered_set<const CVokDocRowObj*> changedO, changedT;
        // A part's new name renames its rows without changing them, and a column removed from
        // the header takes a value out of each row without changing it (that column's conflicts
        // are the header's). A column added gives each row a value: one other than the header's,
        // which new rows take, is a change of the row.
        const auto changesRow = [](const Change& ch) {
            const bool column = ch.where == Change::rowKey || ch.where == Change::rowInjected;
            if (VokRenameFollowsPart(ch) || (column && ch.kind == Change::removed)) {
                return false;
            }
            if (!column || ch.kind != Change::added || ch.newPart == nullptr) {
                return true;
            }
            const int list = ch.where == Change::rowKey ? CVokDocHeaderObj::keyList
                                                        : CVokDocHeaderObj::injectedList;
            const CVokPropertyObj* header =
                byName(VokPropertiesOf(ch.newPart->GetHeaderObj(), list), ch.propertyName.view());
            // If theirs adds a column with header value 0, a row holding 0 is unchanged and one
            // holding 5 is changed. Only the second makes a conflict when ours removed that row.
            return header == nullptr || header->GetValue() != ch.newText;
        };
        for (const Change& ch : co) {
            if (changesRow(ch)) {
                changedO.insert(ch.oldRow);
            }
        }
        for (const Change& ch : ct) {
            if (changesRow(ch)) {
                changedT.insert(ch.oldRow);
            }
        }
        // These lists are indexed by ours' rows. A row that ours added keeps null in both and is
        // merged without partners.
        std::vector<CVokDocRowObj*> baseOfO(ro.size(), nullptr);
        std::vector<CVokDocRowObj*> theirsOfO(ro.size(), nullptr);
        std::vector<bool> needsMerge(ro.size(), false);
        std::vector<CVokDocRowObj*> resultOfT(rt.size(), nullptr);
        std::vector<bool> tFromBase(rt.size(), false);
        std::unordered_set<CVokDocRowObj*> dropped;
        for (size_t i = 0; i < rb.size(); ++i) {
            CVokDocRowObj* x = toO[i] >= 0 ? ro[static_cast<size_t>(toO[i])] : nullptr;
            CVokDocRowObj* y = toT[i] >= 0 ? rt[static_cast<size_t>(toT[i])] : nullptr;
            if (y != nullptr) {
                tFromBase[static_cast<size_t>(toT[i])] = true;
            }
            const bool byO = changedO.count(rb[i]) != 0;
            const bool byT = changedT.count(rb[i]) != 0;
            // The same cases as for parts: a removal against an untouched row is silent, and
            // against a changed one it is a conflict that the keep setting decides.
            if (x == nullptr) {
                if (y != nullptr && byT) {
                    conflict(part, rb[i]->GetName().str(), "", "present", "removed", "changed");
                    // Taken as a row theirs added.
                    tFromBase[static_cast<size_t>(toT[i])] = !m_keepTheirs;
                }
                continue;
            }
            const size_t xi = static_cast<size_t>(toO[i]);
            baseOfO[xi] = rb[i];
            if (y == nullptr) {
                if (!byO) {
                    dropped.insert(x);
                } else {
                    conflict(part, x->GetName().str(), "", "present", "changed", "removed");
                    if (m_keepTheirs) {
                        dropped.insert(x);
                    }
                }
                continue;
            }
            resultOfT[static_cast<size_t>(toT[i])] = x;
            theirsOfO[xi] = y;
            // Set only for a change by theirs; a row that ours alone changed already holds its
            // result.
            needsMerge[xi] = byT;
        }

        std::vector<CVokDocRowObj*> result;
        for (size_t xi = 0; xi < ro.size(); ++xi) {
            CVokDocRowObj* x = ro[xi];
            if (dropped.count(x) != 0) {
                // A row is dropped only when theirs has no match for it, so the walk above left no
                // entry in resultOfT pointing at it.
                VokDeleteRow(x);
                continue;
            }
            // A row theirs left alone keeps ours' values, unless the layout or the part's name
            // changed under it.
            if (needsMerge[xi] || layoutChanged || renamed) {
                mergeRow(baseOfO[xi], *x, theirsOfO[xi], c, ho, part);
            }
            result.push_back(x);
        }
        for (size_t j = 0; j < rt.size(); ++j) {
            if (tFromBase[j]) {
                continue;
            }
            CVokDocRowObj* y = rt[j];
            auto* copy = new CVokDocRowObj(*y);
            // This placing is temporary, since the part's row list is emptied and refilled from
            // the result at the end.
            o.AddRowObj(copy);
            // Built on an empty row, so that every value is theirs, in the result's layout.
            for (int k = 0; k < 3; ++k) {
                for (CVokPropertyObj* p : VokPropertiesOf(copy, k)) {
                    delete p;
                }
                copy->DeleteAllObjects(k);
            }
            // The copy's lists are empty, so each column takes theirs' value, or the header's
            // where theirs lacks the column, and no value can conflict.
            mergeRow(nullptr, *copy, y, c, ho, part);
            CVokDocRowObj* twin = nullptr;
            // The search comes after the merge, so both rows have the same layout and up-to-date
            // names when they are compared.
            for (CVokDocRowObj* r : result) {
                if (r->GetName() == copy->GetName()) {
                    twin = r;
                }
            }
            if (twin != nullptr) {
                const bool differs = !sameRow(*twin, *copy);
                if (differs) {
                    conflict(part, copy->GetName().str(), "", kNone, "added", "added differently");
                }
                if (differs && m_keepTheirs) {
                    *std::find(result.begin(), result.end(), twin) = copy;
                    VokDeleteRow(twin);
                    resultOfT[j] = copy;
                } else {
                    // Ours is kept or the rows are equal, so the copy is not needed and the twin
                    // stands for theirs' row in the ordering.
                    VokDeleteRow(copy);
                    resultOfT[j] = twin;
                }
                continue;
            }
            insertAfter(result, j > 0 ? resultOfT[j - 1] : nullptr, copy);
            resultOfT[j] = copy;
        }
        if (keptOrder(toO)) {
            result = inTheirsOrder(result, resultOfT);
        }
        // As with the parts, the rows in the result are still in use, so the list must let go of
        // them without freeing them.
        o.DeleteAllRowObjects();
        for (CVokDocRowObj* r : result) {
            o.AddRowObj(r);
        }
    }

    // Compares the suffix and the names and values of the three lists, position by position. Flags
    // are not compared, so rows that differ only there count as the same.
    static bool sameRow(CVokDocRowObj& a, CVokDocRowObj& b) {
        if (VokSubTypeSuffix(a) != VokSubTypeSuffix(b)) {
            return false;
        }
        for (int k = 0; k < 3; ++k) {
            const Props pa = VokPropertiesOf(&a, k), pb = VokPropertiesOf(&b, k);
            // Equal sizes are also what allows pb to be read at the index of pa.
            if (pa.size() != pb.size()) {
                return false;
            }
            for (size_t i = 0; i < pa.size(); ++i) {
                if (pa[i]->GetName() != pb[i]->GetName() ||
                    pa[i]->GetValue() != pb[i]->GetValue()) {
                    return false;
                }
            }
        }
        return true;
    }
};

} // namespace

// The merged tables are left in ours; an empty return means that no clash was met.
std::vector<CVokMergeConflict> VokMergeTables(CVokGenList<1>& base, CVokGenList<1>& ours,
                                              CVokGenList<1>& theirs, VokMergeKeep keep) {
    Merger merger(keep);
    merger.mergeTables(base, ours, theirs);
    // The list is a member and not a local variable, so without the explicit move it would be
    // copied.
    return std::move(merger.conflicts);
}

// A clash over key columns in part P reads "part P, key columns: base A, ours A, B, theirs A, C";
// the row is left out because it is empty.
std::string VokConflictLine(const CVokMergeConflict& c) {
    std::string where = "part " + c.part;
    if (!c.row.empty()) {
        where += ", row " + c.row;
    }
    if (!c.property.empty()) {
        where += ", " + c.property;
    }
    return where + ": base " + c.base + ", ours " + c.ours + ", theirs " + c.theirs;
}
