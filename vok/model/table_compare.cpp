/*
 * Compares two versions of a parts table and lists what differs as a flat vector of changes, from
 * parts down to single property values. Lists are paired at each level by the same routine: equal
 * names first, then optionally equal row keys, then whatever is left over in order, which is taken
 * as renamed. Pairs are then compared in depth, while items without a partner become removed or
 * added. One comparer object carries the current pair of parts and their header names, so the
 * header has to be handled before the rows. The matching functions near the end reuse the pairing
 * alone and return index maps.
 */
#include "vok/model/table_compare.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "vok/model/model_lists.h"

namespace {

using Change = CVokTableChange;

// The pairing of two lists: pairs found by name, pairs of what was left (renames), and what
// stayed alone on either side. Indexes count from 0.
struct Pairing {
    // Also receives the rows matched by their key values, so the two names of a pair may differ.
    // Must rise by old index, as markMoved looks at the new indexes alone.
    std::vector<std::pair<int, int>> byName;
    // The first item left over on the old side goes with the first left over on the new side, the
    // second with the second, and so on; how alike they are plays no part.
    std::vector<std::pair<int, int>> renamed;
    // At most one of removed and added has entries, since leftovers are paired off until one side
    // runs out.
    std::vector<int> removed;
    std::vector<int> added;
    std::vector<bool> moved; // per byName pair
};

// The pairs that keep their order form the longest increasing run of new indexes; every other
// pair found by name has moved.
void markMoved(Pairing& p) {
    p.moved.assign(p.byName.size(), false);
    // The usual case of an unchanged order is settled by one pass, without the vectors needed
    // below.
    bool ordered = true;
    for (size_t i = 1; i < p.byName.size() && ordered; ++i) {
        ordered = p.byName[i - 1].second < p.byName[i].second;
    }
    if (ordered) {
        return;
    }
    // Example: new indexes 0, 3, 1, 2. The 3 first follows the 0, then the 1 takes its place as
    // the smaller end of a run of two, and the 2 extends that to 0, 1, 2. So just the pair with 3
    // counts as moved, where a plain comparison of indexes would have blamed three pairs.
    const size_t n = p.byName.size();
    std::vector<size_t> tails;   // index into byName of the smallest tail of each run length
    std::vector<size_t> prev(n); // predecessor in the run that ends at i
    constexpr size_t none = static_cast<size_t>(-1);
    for (size_t i = 0; i < n; ++i) {
        const int value = p.byName[i].second;
        // The first run whose end is not below value; the run before it is the longest one that
        // value can extend. The ends in tails rise with the run length, which is what makes the
        // binary search valid.
        const auto at = std::lower_bound(tails.begin(), tails.end(), value,
                                         [&](size_t t, int v) { return p.byName[t].second < v; });
        // Has to be read before the push_back below, which may invalidate the iterator.
        prev[i] = at == tails.begin() ? none : *(at - 1);
        if (at == tails.end()) {
            tails.push_back(i);
        } else {
            *at = i;
        }
    }
    std::vector<bool> kept(n, false);
    // Walks back from the end of the longest run through the predecessors. The entries of tails
    // themselves need not form one run, as later items may have replaced earlier ones.
    for (size_t i = tails.empty() ? none : tails.back(); i != none; i = prev[i]) {
        kept[i] = true;
    }
    for (size_t i = 0; i < n; ++i) {
        p.moved[i] = !kept[i];
    }
}

// Pairs more of what the names left alone, taking the pairs out of aloneA and aloneB.
template <class T>
using MatchAlone =
    std::function<void(const std::vector<T*>&, const std::vector<T*>&, std::vector<int>&,
                       std::vector<int>&, std::vector<std::pair<int, int>>&)>;

// Pairs a with b in stages: the common start, equal names anywhere, matchAlone if given, then
// leftovers by order. Example: A, B, C against A, C, D pairs A and C by name and takes B as
// renamed to D; nothing has moved, since the new indexes of A and C still rise. The result holds
// indexes alone, so the vectors passed in may be temporaries. What nameOf returns must stay valid
// during the call.
template <class T, class NameOf>
Pairing pairLists(const std::vector<T*>& a, const std::vector<T*>& b, NameOf nameOf,
                  const MatchAlone<T>& matchAlone = {}) {
    Pairing p;
    int same = 0;
    const int na = static_cast<int>(a.size());
    const int nb = static_cast<int>(b.size());
    // An unchanged list ends here, with no map built.
    while (same < na && same < nb && nameOf(*a[same]) == nameOf(*b[same])) {
        p.byName.emplace_back(same, same);
        ++same;
    }
    if (same < na || same < nb) {
        // Names that stand more than once are paired in their order.
        std::unordered_map<std::string_view, std::vector<int>> left;
        left.reserve(static_cast<size_t>(nb - same));
        // Filled from the back so that back() gives the lowest free index and pop_back() takes it
        // cheaply. That is how repeated names come to be paired in their order.
        for (int j = nb - 1; j >= same; --j) {
            left[nameOf(*b[j])].push_back(j);
        }
        std::vector<bool> used(static_cast<size_t>(nb), false);
        std::vector<int> aloneA;
        for (int i = same; i < na; ++i) {
            const auto it = left.find(nameOf(*a[i]));
            // An empty vector means the name did exist in b, but the old list holds it more often;
            // the surplus ones are left alone.
            if (it == left.end() || it->second.empty()) {
                aloneA.push_back(i);
                continue;
            }
            const int j = it->second.back();
            it->second.pop_back();
            used[static_cast<size_t>(j)] = true;
            p.byName.emplace_back(i, j);
        }
        std::vector<int> aloneB;
        for (int j = same; j < nb; ++j) {
            if (!used[static_cast<size_t>(j)]) {
                aloneB.push_back(j);
            }
        }
        // Runs before leftovers are paired by order, or a row with the same keys could already
        // have been given to an unrelated one.
        if (matchAlone) {
            matchAlone(a, b, aloneA, aloneB, p.byName);
        }
        // Both leftover lists rise by index, so this pairing keeps their order. With three left in
        // a and one in b, the first is a rename and the other two are removed.
        const size_t pairs = std::min(aloneA.size(), aloneB.size());
        for (size_t k = 0; k < pairs; ++k) {
            p.renamed.emplace_back(aloneA[k], aloneB[k]);
        }
        p.removed.assign(aloneA.begin() + static_cast<std::ptrdiff_t>(pairs), aloneA.end());
        p.added.assign(aloneB.begin() + static_cast<std::ptrdiff_t>(pairs), aloneB.end());
    }
    // Comes last because matchAlone may have added to byName. Pairs in renamed get no moved mark.
    markMoved(p);
    return p;
}

// The view points into the object's own name, so the object must neither go nor be renamed while
// the view is in use.
std::string_view nameView(const CVokNamedObj& obj) {
    return obj.GetName().view();
}

// The row's key values, joined by a byte no value holds.
std::string keyText(const CVokDocRowObj& row) {
    std::string out;
    const CObList& keys = row.ConstList(CVokDocRowObj::keyProperty);
    for (POSITION pos = keys.GetHeadPosition(); pos != nullptr;) {
        if (const CVokPropertyObj* key = VokAsProperty(keys.GetNext(pos))) {
            out += key->GetValue().view();
        }
        // Written after the last value too, and for an element that is no property, so that
        // position and number count: the keys "ab" and "" give a different text from "a" and "b",
        // and one empty key differs from no key.
        out += '\x1f';
    }
    return out;
}

// Rows with the same key values are the same row under another name; equal keys are paired in
// their order.
void matchByKeys(const std::vector<CVokDocRowObj*>& a, const std::vector<CVokDocRowObj*>& b,
                 std::vector<int>& aloneA, std::vector<int>& aloneB,
                 std::vector<std::pair<int, int>>& pairs) {
    // Spares building the key texts when one side has nothing left to match.
    if (aloneA.empty() || aloneB.empty()) {
        return;
    }
    std::unordered_map<std::string, std::vector<int>> byKeys;
    // Backwards for the same reason as in pairLists: back() is then the lowest index among rows
    // with equal keys.
    for (auto it = aloneB.rbegin(); it != aloneB.rend(); ++it) {
        byKeys[keyText(*b[static_cast<size_t>(*it)])].push_back(*it);
    }
    std::vector<int> restA;
    std::vector<bool> usedB(b.size(), false);
    for (int i : aloneA) {
        const auto it = byKeys.find(keyText(*a[static_cast<size_t>(i)]));
        if (it == byKeys.end() || it->second.empty()) {
            restA.push_back(i);
            continue;
        }
        usedB[static_cast<size_t>(it->second.back())] = true;
        pairs.emplace_back(i, it->second.back());
        it->second.pop_back();
    }
    // The pairs found by name are already in there, so the new ones were appended out of order.
    // Old indexes are unique, hence this restores the rising old index that markMoved relies on.
    std::sort(pairs.begin(), pairs.end());
    aloneA = std::move(restA);
    // Keeps the order of the remaining indexes, which the pairing of leftovers depends on.
    std::erase_if(aloneB, [&](int j) { return usedB[static_cast<size_t>(j)]; });
}

// An empty function stands for no key matching; pairLists tests for it before calling.
MatchAlone<CVokDocRowObj> rowMatcher(const CVokCompareOptions& options) {
    return options.matchRowsByKeys ? MatchAlone<CVokDocRowObj>(matchByKeys)
                                   : MatchAlone<CVokDocRowObj>();
}

// pairLists takes vectors of pointers, so this wraps plain names to fit. The pointers lead into
// names, which must outlive them and must not grow meanwhile.
std::vector<const std::string_view*> namesOf(const std::vector<std::string_view>& names) {
    std::vector<const std::string_view*> out;
    out.reserve(names.size());
    for (const std::string_view& name : names) {
        out.push_back(&name);
    }
    return out;
}

// The parts of two whole tables.
class ModelPairs : public CVokPartPairs {
public:
    // Both tables have to outlive this object: it keeps pointers to their parts and views of the
    // parts' names.
    ModelPairs(CVokGenList<1>& oldParts, CVokGenList<1>& newParts)
        : m_parts{VokPartsOf(oldParts), VokPartsOf(newParts)} {
        for (int side = 0; side < 2; ++side) {
            m_names[side].reserve(m_parts[side].size());
            for (const CVokDocPartObj* part : m_parts[side]) {
                m_names[side].push_back(part->GetName().view());
            }
        }
    }
    // The flag serves as the array index here and in Named: false is the old side, true the new
    // one.
    const std::vector<std::string_view>& Names(bool newSide) override { return m_names[newSide]; }
    // Nothing is known in advance about a pair from whole tables, so each pair is compared in
    // full.
    bool Same(int, int) override { return false; }
    std::pair<CVokDocPartObj*, CVokDocPartObj*> Parts(int i, int j) override {
        return {Named(false, i), Named(true, j)};
    }
    CVokDocPartObj* Named(bool newSide, int index) override {
        return m_parts[newSide][static_cast<size_t>(index)];
    }

private:
    std::vector<CVokDocPartObj*> m_parts[2];
    std::vector<std::string_view> m_names[2];
};

CString flagText(int flag) {
    return flag ? "Yes" : "No";
}

// Walks a pair of tables or parts and appends to the vector it was given. The current parts,
// header names and column maps are members that comparePart sets before it compares rows, so
// compareRow depends on that call having come first. Options and output are held by reference and
// must outlive the object.
class Comparer {
public:
    Comparer(const CVokCompareOptions& options, std::vector<Change>& out)
        : m_options(options), m_out(out) {}

    // Counts all that the vector holds, including changes that stood there before this comparison.
    // It is asked before a change is appended, so that one pair of properties, which can yield
    // several changes, does not run past the limit.
    bool full() const { return m_out.size() >= m_options.limit; }

    void compare(CVokPartPairs& parts) {
        const Pairing p = pairLists(namesOf(parts.Names(false)), namesOf(parts.Names(true)),
                                    [](const std::string_view& name) { return name; });
        for (size_t k = 0; k < p.byName.size() && !full(); ++k) {
            const auto [i, j] = p.byName[k];
            // Marks where this pair's changes begin, so that Compared can tell them from those of
            // earlier pairs. It is called even if the pair added none.
            const size_t first = m_out.size();
            if (p.moved[k]) {
                Change& c = partChange(Change::moved, parts.Named(false, i), parts.Named(true, j));
                c.oldIndex = i;
                c.newIndex = j;
            }
            // A pair known to be the same skips the full comparison, yet its move has been
            // reported above, from the named parts alone.
            if (!parts.Same(i, j)) {
                const auto [a, b] = parts.Parts(i, j);
                comparePart(*a, *b);
            }
            parts.Compared(m_out, first);
        }
        // By order of the output, moved and matched parts come first, then renames, removals and
        // additions. The later loops return outright once the limit is reached, since nothing
        // after them could add anything.
        for (const auto& [i, j] : p.renamed) {
            if (full()) {
                return;
            }
            const size_t first = m_out.size();
            const auto [a, b] = parts.Parts(i, j);
            comparePair(*a, *b, i, j);
            parts.Compared(m_out, first);
        }
        for (int i : p.removed) {
            if (full()) {
                return;
            }
            partChange(Change::removed, parts.Named(false, i), nullptr).oldIndex = i;
        }
        for (int j : p.added) {
            if (full()) {
                return;
            }
            partChange(Change::added, nullptr, parts.Named(true, j)).newIndex = j;
        }
    }

    // Two parts taken for the same one: a rename when their names differ.
    void comparePair(CVokDocPartObj& a, CVokDocPartObj& b, int i, int j) {
        // Leftover parts paired by compare have differing names, but VokCompareParts may pass two
        // parts of the same name, and then just their contents are compared.
        if (a.GetName() != b.GetName() && !full()) {
            Change& c = partChange(Change::renamed, &a, &b);
            c.oldText = a.GetName();
            c.newText = b.GetName();
            c.oldIndex = i;
            c.newIndex = j;
        }
        comparePart(a, b);
    }

private:
    // Appends a change stamped with the current parts. The reference returned lasts until the next
    // append, which may move the vector's storage, so callers fill in the change before emitting
    // another. At least one of the current parts must be set, as the part name is taken from the
    // old one or else from the new one.
    Change& emit(Change::Kind kind, Change::Where where) {
        Change& c = m_out.emplace_back();
        c.kind = kind;
        c.where = where;
        c.oldPart = m_oldPart;
        c.newPart = m_newPart;
        c.partName = m_oldPart != nullptr ? m_oldPart->GetName() : m_newPart->GetName();
        return c;
    }

    // Also makes the two parts current for what is emitted next; one of them is null for a removed
    // or added part.
    Change& partChange(Change::Kind kind, CVokDocPartObj* a, CVokDocPartObj* b) {
        m_oldPart = a;
        m_newPart = b;
        return emit(kind, Change::part);
    }

    Change& rowChange(Change::Kind kind, Change::Where where, CVokDocRowObj* a, CVokDocRowObj* b) {
        Change& c = emit(kind, where);
        c.oldRow = a;
        c.newRow = b;
        c.rowName = a != nullptr ? a->GetName() : b->GetName();
        return c;
    }

    // Fills in the property side of a change. The name comes from the old property where there is
    // one, and an index of -1 stands for a side that has none.
    Change& propChange(Change& c, CVokPropertyObj* a, CVokPropertyObj* b, int i, int j) {
        c.oldProperty = a;
        c.newProperty = b;
        if (const CVokPropertyObj* named = a != nullptr ? a : b) {
            c.propertyName = named->GetName();
        }
        c.oldIndex = i;
        c.newIndex = j;
        return c;
    }

    // Header lists come first, without rows, then the rows in the light of the header. Changes
    // from the header therefore precede those of the rows they affect.
    void comparePart(CVokDocPartObj& a, CVokDocPartObj& b) {
        // Set again although partChange may have done so: a matched pair that did not move emitted
        // nothing, and the previous pair would still be current.
        m_oldPart = &a;
        m_newPart = &b;
        CVokDocHeaderObj* ha = a.GetHeaderObj();
        CVokDocHeaderObj* hb = b.GetHeaderObj();
        const auto keysA = VokPropertiesOf(ha, CVokDocHeaderObj::keyList);
        const auto keysB = VokPropertiesOf(hb, CVokDocHeaderObj::keyList);
        const auto injA = VokPropertiesOf(ha, CVokDocHeaderObj::injectedList);
        const auto injB = VokPropertiesOf(hb, CVokDocHeaderObj::injectedList);
        compareList(VokPropertiesOf(ha, CVokDocHeaderObj::globalList),
                    VokPropertiesOf(hb, CVokDocHeaderObj::globalList), Change::headerGlobal,
                    nullptr, nullptr);
        compareList(keysA, keysB, Change::headerKey, nullptr, nullptr);
        compareList(injA, injB, Change::headerInjected, nullptr, nullptr);
        // Views into the properties of these two parts, renewed for each pair before its rows are
        // read.
        m_keyNamesA = VokPropertyNames(keysA);
        m_keyNamesB = VokPropertyNames(keysB);
        m_injNamesA = VokPropertyNames(injA);
        m_injNamesB = VokPropertyNames(injB);
        m_keyColumns = columnsMoved(keysA, keysB);
        m_injColumns = columnsMoved(injA, injB);

        const std::vector<CVokDocRowObj*> ra = VokRowsOf(&a);
        const std::vector<CVokDocRowObj*> rb = VokRowsOf(&b);
        const Pairing p = pairLists(ra, rb, nameView, rowMatcher(m_options));
        for (size_t k = 0; k < p.byName.size() && !full(); ++k) {
            const auto [i, j] = p.byName[k];
            CVokDocRowObj* x = ra[static_cast<size_t>(i)];
            CVokDocRowObj* y = rb[static_cast<size_t>(j)];
            if (p.moved[k]) {
                Change& c = rowChange(Change::moved, Change::row, x, y);
                c.oldIndex = i;
                c.newIndex = j;
            }
            // Pairs matched by name have equal names, so this holds just for those matched by
            // keys. Such a row may be reported as moved and renamed at once.
            if (m_options.matchRowsByKeys && x->GetName() != y->GetName() && !full()) {
                // Paired by its key values.
                Change& c = rowChange(Change::renamed, Change::row, x, y);
                c.oldText = x->GetName();
                c.newText = y->GetName();
                c.oldIndex = i;
                c.newIndex = j;
            }
            compareRow(*x, *y);
        }
        for (const auto& [i, j] : p.renamed) {
            if (full()) {
                return;
            }
            CVokDocRowObj* x = ra[static_cast<size_t>(i)];
            CVokDocRowObj* y = rb[static_cast<size_t>(j)];
            Change& c = rowChange(Change::renamed, Change::row, x, y);
            c.oldText = x->GetName();
            c.newText = y->GetName();
            c.oldIndex = i;
            c.newIndex = j;
            compareRow(*x, *y);
        }
        for (int i : p.removed) {
            if (full()) {
                return;
            }
            rowChange(Change::removed, Change::row, ra[static_cast<size_t>(i)], nullptr).oldIndex =
                i;
        }
        for (int j : p.added) {
            if (full()) {
                return;
            }
            rowChange(Change::added, Change::row, nullptr, rb[static_cast<size_t>(j)]).newIndex = j;
        }
    }

    // Whether a property's value is part of what the file holds.
    bool valueHeld(Change::Where where, const CVokPropertyObj& a, const CVokPropertyObj& b) const {
        if (!m_options.fileContentsOnly) {
            return true;
        }
        switch (where) {
        case Change::headerInjected:
            return false;
        case Change::headerKey:
            return a.IsValueOptional() || b.IsValueOptional();
        default:
            return true;
        }
    }

    // Compares two properties already taken as the same one: optional flag, value, then the
    // physical flag, with a change for each that differs. Names are not looked at here; a rename
    // is up to the caller. Without a row the change belongs to the header.
    void comparePair(CVokPropertyObj& a, CVokPropertyObj& b, int i, int j, Change::Where where,
                     CVokDocRowObj* ra, CVokDocRowObj* rb) {
        auto change = [&](Change::Kind kind) -> Change& {
            Change& c = ra != nullptr ? rowChange(kind, where, ra, rb) : emit(kind, where);
            return propChange(c, &a, &b, i, j);
        };
        // With fileContentsOnly the optional flag matters for header keys alone.
        if (where == Change::headerKey || !m_options.fileContentsOnly) {
            if (a.IsValueOptional() != b.IsValueOptional() && !full()) {
                Change& c = change(Change::optionalChanged);
                c.oldText = flagText(a.IsValueOptional());
                c.newText = flagText(b.IsValueOptional());
            }
        }
        if (valueHeld(where, a, b) && a.GetValue() != b.GetValue() && !full()) {
            Change& c = change(Change::valueChanged);
            c.oldText = a.GetValue();
            c.newText = b.GetValue();
        }
        if (!m_options.fileContentsOnly && a.IsAddAsPhys() != b.IsAddAsPhys() && !full()) {
            Change& c = change(Change::flagChanged);
            c.oldText = flagText(a.IsAddAsPhys());
            c.newText = flagText(b.IsAddAsPhys());
        }
    }

    // Most rows have the same added properties in the same order on both sides: their values are
    // compared in one walk, without pairing them by name. False, having compared nothing, when
    // the names or their number differ.
    bool sameNamesCompared(CVokDocRowObj& a, CVokDocRowObj& b) {
        const CObList& la = *a.GetList(CVokDocRowObj::addedProperty);
        const CObList& lb = *b.GetList(CVokDocRowObj::addedProperty);
        if (la.GetCount() != lb.GetCount()) {
            return false;
        }
        // All names are checked before anything is reported. Were values compared in the same
        // walk, a mismatch further on would make compareList report the earlier ones a second
        // time. Testing pa is enough, as the counts are equal.
        for (POSITION pa = la.GetHeadPosition(), pb = lb.GetHeadPosition(); pa != nullptr;) {
            const CVokPropertyObj* x = VokAsProperty(la.GetNext(pa));
            const CVokPropertyObj* y = VokAsProperty(lb.GetNext(pb));
            if (x == nullptr || y == nullptr || x->GetName() != y->GetName()) {
                return false;
            }
        }
        int i = 0;
        // Elements that are no properties were turned away above, so both can be dereferenced. The
        // indexes are those compareList would find too, since pairLists pairs a common start place
        // by place.
        for (POSITION pa = la.GetHeadPosition(), pb = lb.GetHeadPosition(); pa != nullptr; ++i) {
            comparePair(*VokAsProperty(la.GetNext(pa)), *VokAsProperty(lb.GetNext(pb)), i, i,
                        Change::rowAdded, &a, &b);
        }
        return true;
    }

    // A list whose properties are matched by name: the header's three, a row's added ones.
    void compareList(const std::vector<CVokPropertyObj*>& a, const std::vector<CVokPropertyObj*>& b,
                     Change::Where where, CVokDocRowObj* ra, CVokDocRowObj* rb) {
        // No second matcher here: a property without a namesake goes straight to the pairing by
        // order, so one dropped and one added elsewhere in the list read as a rename.
        const Pairing p = pairLists(a, b, nameView);
        auto change = [&](Change::Kind kind, CVokPropertyObj* x, CVokPropertyObj* y, int i,
                          int j) -> Change& {
            Change& c =
                ra != nullptr || rb != nullptr ? rowChange(kind, where, ra, rb) : emit(kind, where);
            return propChange(c, x, y, i, j);
        };
        for (size_t k = 0; k < p.byName.size() && !full(); ++k) {
            const auto [i, j] = p.byName[k];
            CVokPropertyObj* x = a[static_cast<size_t>(i)];
            CVokPropertyObj* y = b[static_cast<size_t>(j)];
            if (p.moved[k]) {
                change(Change::moved, x, y, i, j);
            }
            comparePair(*x, *y, i, j, where, ra, rb);
        }
        for (const auto& [i, j] : p.renamed) {
            if (full()) {
                return;
            }
            CVokPropertyObj* x = a[static_cast<size_t>(i)];
            CVokPropertyObj* y = b[static_cast<size_t>(j)];
            Change& c = change(Change::renamed, x, y, i, j);
            c.oldText = x->GetName();
            c.newText = y->GetName();
            comparePair(*x, *y, i, j, where, ra, rb);
        }
        for (int i : p.removed) {
            if (full()) {
                return;
            }
            CVokPropertyObj* x = a[static_cast<size_t>(i)];
            change(Change::removed, x, nullptr, i, -1).oldText = x->GetValue();
        }
        for (int j : p.added) {
            if (full()) {
                return;
            }
            CVokPropertyObj* y = b[static_cast<size_t>(j)];
            change(Change::added, nullptr, y, -1, j).newText = y->GetValue();
        }
    }

    // Key or injected values of a row: the columns of the header, by position. A row's name for
    // a column differs only where the header's names do not already say so.
    void compareColumns(CVokDocRowObj& ra, CVokDocRowObj& rb, int k, Change::Where where,
                        const std::vector<std::string_view>& headerA,
                        const std::vector<std::string_view>& headerB) {
        // Both lists are walked in step. Example: two old values against three new ones give two
        // comparisons, then one added value with old index -1 and new index 2.
        const CObList& la = *ra.GetList(k);
        const CObList& lb = *rb.GetList(k);
        POSITION pa = la.GetHeadPosition();
        POSITION pb = lb.GetHeadPosition();
        for (int i = 0; !full(); ++i) {
            CVokPropertyObj* x = pa != nullptr ? VokAsProperty(la.GetNext(pa)) : nullptr;
            CVokPropertyObj* y = pb != nullptr ? VokAsProperty(lb.GetNext(pb)) : nullptr;
            if (x == nullptr && y == nullptr) {
                return;
            }
            if (x == nullptr || y == nullptr) {
                Change& c =
                    rowChange(x != nullptr ? Change::removed : Change::added, where, &ra, &rb);
                propChange(c, x, y, x != nullptr ? i : -1, y != nullptr ? i : -1);
                (x != nullptr ? c.oldText : c.newText) = (x != nullptr ? x : y)->GetValue();
                // The side without a property is finished for good, even if its list has further
                // elements, so the rest of the other side is reported as removed or added.
                if (x == nullptr) {
                    pa = nullptr;
                } else {
                    pb = nullptr;
                }
                continue;
            }
            if (x->GetName() != y->GetName()) {
                const auto at = static_cast<size_t>(i);
                // Example: a header column goes from Size to Case and the row's properties follow.
                // The header comparison has reported that, and repeating it would add a change for
                // every row. The size tests cover rows with more values than the header has
                // columns.
                const bool told = at < headerA.size() && at < headerB.size() &&
                                  headerA[at] == x->GetName().view() &&
                                  headerB[at] == y->GetName().view();
                if (!told) {
                    Change& c = propChange(rowChange(Change::renamed, where, &ra, &rb), x, y, i, i);
                    c.oldText = x->GetName();
                    c.newText = y->GetName();
                }
            }
            comparePair(*x, *y, i, i, where, &ra, &rb);
        }
    }

    // With columnsByHeader, for each new column the old one the header pairs it with (-1: added)
    // where a header column changed its place; empty where rows compare by position.
    std::vector<int> columnsMoved(const std::vector<CVokPropertyObj*>& a,
                                  const std::vector<CVokPropertyObj*>& b) const {
        if (!m_options.columnsByHeader) {
            return {};
        }
        // The same pairing that compareList made for the header, so rows follow the columns as the
        // header changes tell them.
        const Pairing p = pairLists(a, b, nameView);
        std::vector<int> out(b.size(), -1);
        bool moved = false;
        for (const auto* pairs : {&p.byName, &p.renamed}) {
            for (const auto& [i, j] : *pairs) {
                out[static_cast<size_t>(j)] = i;
                // Any shift counts, not just what markMoved calls moved. Example: A, B against X,
                // A, B gives -1, 0, 1: A and B kept their order, but by position each value would
                // be compared with its neighbour's. A column appended at the end shifts nothing,
                // so the rows still go by position.
                moved = moved || i != j;
            }
        }
        return moved ? out : std::vector<int>{};
    }

    // Row values under moved header columns: each pair the header made, then what the header
    // added or removed.
    void compareMovedColumns(CVokDocRowObj& ra, CVokDocRowObj& rb, int k, Change::Where where,
                             const std::vector<int>& oldOf) {
        const auto a = VokPropertiesOf(&ra, k);
        const auto b = VokPropertiesOf(&rb, k);
        std::vector<bool> paired(a.size(), false);
        for (size_t j = 0; j < b.size() && !full(); ++j) {
            // A value beyond the header's columns has no old partner, and neither has one whose
            // old row is too short for the column; both are reported as added.
            const int i = j < oldOf.size() ? oldOf[j] : -1;
            CVokPropertyObj* x =
                i >= 0 && static_cast<size_t>(i) < a.size() ? a[static_cast<size_t>(i)] : nullptr;
            if (x == nullptr) {
                Change& c = rowChange(Change::added, where, &ra, &rb);
                propChange(c, nullptr, b[j], -1, static_cast<int>(j)).newText = b[j]->GetValue();
                continue;
            }
            paired[static_cast<size_t>(i)] = true;
            comparePair(*x, *b[j], i, static_cast<int>(j), where, &ra, &rb);
        }
        // Whatever no new column claimed is gone: values of removed columns and values beyond the
        // old header.
        for (size_t i = 0; i < a.size() && !full(); ++i) {
            if (!paired[i]) {
                Change& c = rowChange(Change::removed, where, &ra, &rb);
                propChange(c, a[i], nullptr, static_cast<int>(i), -1).oldText = a[i]->GetValue();
            }
        }
    }

    void compareRow(CVokDocRowObj& a, CVokDocRowObj& b) {
        // With fileContentsOnly the text of a default row is ignored. Looking at a is enough: if
        // the types differ, the first test below already reports it.
        const bool textHeld =
            !m_options.fileContentsOnly || a.GetSubType() != CVokDocRowObj::subTypeDefault;
        if (a.GetSubType() != b.GetSubType() ||
            (textHeld && a.GetSubString() != b.GetSubString())) {
            if (!full()) {
                Change& c = rowChange(Change::subTypeChanged, Change::row, &a, &b);
                c.oldText = VokSubTypeSuffix(a);
                c.newText = VokSubTypeSuffix(b);
            }
        }
        // An empty map means that the columns kept their places, or that columnsByHeader is off.
        // Keys and injected values are decided separately.
        if (m_keyColumns.empty()) {
            compareColumns(a, b, CVokDocRowObj::keyProperty, Change::rowKey, m_keyNamesA,
                           m_keyNamesB);
        } else {
            compareMovedColumns(a, b, CVokDocRowObj::keyProperty, Change::rowKey, m_keyColumns);
        }
        if (m_injColumns.empty()) {
            compareColumns(a, b, CVokDocRowObj::injectedProperty, Change::rowInjected, m_injNamesA,
                           m_injNamesB);
        } else {
            compareMovedColumns(a, b, CVokDocRowObj::injectedProperty, Change::rowInjected,
                                m_injColumns);
        }
        // False means nothing was emitted yet, so the full pairing by name can start afresh.
        if (!sameNamesCompared(a, b)) {
            compareList(VokPropertiesOf(&a, CVokDocRowObj::addedProperty),
                        VokPropertiesOf(&b, CVokDocRowObj::addedProperty), Change::rowAdded, &a,
                        &b);
        }
    }

    const CVokCompareOptions& m_options;
    std::vector<Change>& m_out;
    CVokDocPartObj* m_oldPart = nullptr;
    CVokDocPartObj* m_newPart = nullptr;
    std::vector<std::string_view> m_keyNamesA, m_keyNamesB, m_injNamesA, m_injNamesB;
    std::vector<int> m_keyColumns, m_injColumns;
};

} // namespace

std::vector<CVokTableChange> VokCompareTables(CVokGenList<1>& oldParts, CVokGenList<1>& newParts,
                                              const CVokCompareOptions& options) {
    // The changes point to parts, rows and properties of the two tables, so those pointers hold as
    // long as the tables do.
    ModelPairs pairs(oldParts, newParts);
    return VokCompareTables(pairs, options);
}

std::vector<CVokTableChange> VokCompareTables(CVokPartPairs& pairs,
                                              const CVokCompareOptions& options) {
    std::vector<CVokTableChange> changes;
    Comparer(options, changes).compare(pairs);
    return changes;
}

void VokCompareParts(CVokDocPartObj& oldPart, CVokDocPartObj& newPart,
                     std::vector<CVokTableChange>& changes, const CVokCompareOptions& options) {
    // The parts come without a list, so a rename carries -1 for both indexes. Changes are appended
    // to what the caller already has, and the limit counts those as well.
    Comparer(options, changes).comparePair(oldPart, newPart, -1, -1);
}

namespace {

// Turns a pairing into a map from old index to new one, with -1 for what was removed. Additions do
// not show: they are the new indexes that appear nowhere in the result. For A, B, C against A, C,
// D the map is 0, 2, 1.
std::vector<int> oldToNew(const Pairing& p, size_t oldCount) {
    std::vector<int> out(oldCount, -1);
    for (const auto& [i, j] : p.byName) {
        out[static_cast<size_t>(i)] = j;
    }
    for (const auto& [i, j] : p.renamed) {
        out[static_cast<size_t>(i)] = j;
    }
    return out;
}

} // namespace

// Renames are included, so a part may map to one of another name.
std::vector<int> VokMatchParts(CVokGenList<1>& oldParts, CVokGenList<1>& newParts) {
    const std::vector<CVokDocPartObj*> a = VokPartsOf(oldParts);
    return oldToNew(pairLists(a, VokPartsOf(newParts), nameView), a.size());
}

std::vector<int> VokMatchPartNames(const std::vector<std::string_view>& oldNames,
                                   const std::vector<std::string_view>& newNames) {
    return oldToNew(pairLists(namesOf(oldNames), namesOf(newNames),
                              [](const std::string_view& name) { return name; }),
                    oldNames.size());
}

// Of the options, matchRowsByKeys alone affects the result; use the same setting as for the
// comparison if the two are to agree.
std::vector<int> VokMatchRows(CVokDocPartObj& oldPart, CVokDocPartObj& newPart,
                              const CVokCompareOptions& options) {
    const std::vector<CVokDocRowObj*> a = VokRowsOf(&oldPart);
    return oldToNew(pairLists(a, VokRowsOf(&newPart), nameView, rowMatcher(options)), a.size());
}

// True when a row was renamed just because its part was. Example: part AB1 becomes AB2 and row
// AB1-x becomes AB2-x; both rows leave -x after the part name. Had the row become AB2-y, the
// rename would stand on its own.
bool VokRenameFollowsPart(const CVokTableChange& c) {
    if (c.kind != Change::renamed || c.where != Change::row || c.oldPart == nullptr ||
        c.newPart == nullptr) {
        return false;
    }
    const std::string_view oldPart = c.oldPart->GetName().view();
    const std::string_view newPart = c.newPart->GetName().view();
    const std::string_view oldRow = c.oldText.view();
    const std::string_view newRow = c.newText.view();
    // The prefix tests come before substr, so its start is never past the end of the row name.
    return oldPart != newPart && oldRow.starts_with(oldPart) && newRow.starts_with(newPart) &&
           oldRow.substr(oldPart.size()) == newRow.substr(newPart.size());
}

// For a text of X this gives (~X) for subTypeName, (!) for subTypeDefault, which leaves the text
// out, and (X) for other types. compareRow uses it for the old and new text of a changed type.
CString VokSubTypeSuffix(const CVokDocRowObj& row) {
    switch (row.GetSubType()) {
    case CVokDocRowObj::subTypeName:
        return "(~" + row.GetSubString() + ")";
    case CVokDocRowObj::subTypeDefault:
        return "(!)";
    default:
        return "(" + row.GetSubString() + ")";
    }
}
