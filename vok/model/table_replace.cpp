/*
 * Puts the replacement text into each place a search found, as one all-or-nothing undo step. Apply
 * first notes the old names of rows that may be renamed, then makes the edits through
 * CVokTableEdit with a local history as the recorder. CReplaceCheck looks at the table only when
 * the edits are in, since clashes between new names show in the finished state. If it refuses a
 * place, the local history undoes the lot; otherwise the document's history adopts its steps under
 * one name. Matches point into the live table, so the objects they name must still exist.
 */
#include "vok/model/table_replace.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "vok/file/format_limits.h"
#include "vok/model/part_obj.h"
#include "vok/model/table_edit.h"
#include "vok/model/undo_history.h"

namespace {

// Names are told apart without ASCII letter case, as the tree and the reader tell part names.
std::string folded(std::string_view text) {
    // Works on a copy and changes A to Z only: "Ab" and "aB" both give "ab", while bytes outside
    // ASCII stay as they are and still tell names apart.
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return out;
}

CString quoted(const CString& text) {
    return "'" + text + "'";
}

// A rowValue match is a value whatever inValue says; for the other places inValue decides.
bool isValue(const CVokFindMatch& m) {
    return m.place == CVokFindMatch::rowValue || m.inValue;
}

// The places whose names the editor always stores in upper case.
bool upperCased(const CVokFindMatch& m) {
    return m.place == CVokFindMatch::partName || m.place == CVokFindMatch::rowName ||
           (m.place == CVokFindMatch::headerProperty && !m.inValue &&
            m.list == CVokDocHeaderObj::keyList);
}

// Returns a reference to the live text, so the answer depends on when it is called: Apply copies
// it before an edit, and Check calls it again afterwards to read the new text.
const CString& textOf(const CVokFindMatch& m) {
    switch (m.place) {
    case CVokFindMatch::partName:
        return m.part->GetName();
    case CVokFindMatch::rowName:
        return m.row->GetName();
    default:
        return m.inValue || m.place == CVokFindMatch::rowValue ? m.prop->GetValue()
                                                               : m.prop->GetName();
    }
}

// Goes through edit rather than writing to the objects, so that names depending on a text follow
// it. It writes the same place that textOf reads; a new kind of place has to be added to both.
void applyText(const CVokFindMatch& m, const CString& text, CVokTableEdit& edit) {
    switch (m.place) {
    case CVokFindMatch::partName:
        edit.RenamePart(*m.part, text);
        break;
    case CVokFindMatch::rowName:
        edit.RenameRow(*m.row, text);
        break;
    case CVokFindMatch::headerProperty:
        if (m.inValue) {
            edit.SetHeaderValue(*m.prop, text);
        } else {
            edit.RenameHeaderProperty(*m.part, m.list, *m.prop, text);
        }
        break;
    case CVokFindMatch::rowValue:
        edit.SetRowValue(*m.row, *m.prop, text);
        break;
    case CVokFindMatch::addedProperty:
        if (m.inValue) {
            edit.SetRowPropertyValue(*m.row, *m.prop, text);
        } else {
            edit.RenameRowProperty(*m.row, *m.prop, text);
        }
        break;
    }
}

// Makes history the one the model records into for its lifetime.
class CRecordInto {
public:
    // The old recorder is saved before the body replaces it, and the destructor puts it back on an
    // early return too. Objects of this class can therefore be nested or used one after the other.
    explicit CRecordInto(CVokUndoHistory* history) : m_pSaved(theVokUndoRecorder) {
        CVokUndoHistory::SetRecorder(history);
    }
    ~CRecordInto() { CVokUndoHistory::SetRecorder(m_pSaved); }
    CRecordInto(const CRecordInto&) = delete;
    CRecordInto& operator=(const CRecordInto&) = delete;

private:
    CVokUndoHistory* m_pSaved;
};

// The checks of a replacement that has been made: what the file cannot hold and new names that
// others have too, each as one line naming the place by the names it had before.
class CReplaceCheck {
public:
    // Both arguments are kept by reference: refusals go straight into the caller's list, which has
    // to outlive this object.
    CReplaceCheck(CVokGenList<1>& parts, std::vector<CString>& refused)
        : m_parts(parts), m_refused(refused) {}

    // Takes the name from before the edit. A part without an entry was not renamed, so PartName
    // can fall back on its current name.
    void RememberPartName(CVokDocPartObj* part, const CString& name) { m_partNames[part] = name; }
    void RememberRowNames(CVokDocPartObj* part) {
        // Names are stored by row position, so this has to run before the first edit and once per
        // part; a second run would append the names again and shift nothing into its right place.
        std::vector<CString>& names = m_rowNames[part];
        part->InitRowIteration();
        while (CVokDocRowObj* row = part->GetNextRow()) {
            names.push_back(row->GetName());
        }
    }

    // One replaced place; before is its text before the replacement.
    void Check(const CVokFindMatch& m, const CString& before) {
        // Read after all edits are made, so this is the final text even where a later edit touched
        // the same place again.
        const CString& now = textOf(m);
        switch (m.place) {
        case CVokFindMatch::partName:
            Holds(
                CVokTextPlace::partName, now, [&] { return "part " + quoted(before); }, true);
            m_bPartNames = true;
            break;
        case CVokFindMatch::rowName:
            // The file holds what names the row: its naming text.
            if (now.IsEmpty()) {
                // Tested before the subtype, so an empty name is reported also for a row that has
                // neither a naming text nor a suffix to check.
                Refuse(RowPlace(m.part, before) + ": the new name is empty");
            } else if (m.row->GetSubType() == CVokDocRowObj::subTypeName) {
                Holds(
                    CVokTextPlace::nameText, m.row->GetSubString(),
                    [&] { return RowPlace(m.part, before); }, false);
            } else if (m.row->GetSubType() == CVokDocRowObj::subTypeSuffix) {
                Holds(
                    CVokTextPlace::suffixText, m.row->GetSubString(),
                    [&] { return RowPlace(m.part, before); }, false);
            }
            break;
        case CVokFindMatch::headerProperty: {
            const bool global = m.list == CVokDocHeaderObj::globalList;
            const auto place = [&] {
                return HeaderPlace(m, m.inValue ? m.prop->GetName() : before);
            };
            const auto valueOf = [&] { return "the value of " + place(); };
            if (!m.inValue) {
                Holds(global ? CVokTextPlace::globalName : CVokTextPlace::headerName, now, place,
                      true);
            } else if (global) {
                Holds(CVokTextPlace::globalValue, now, valueOf, false);
            } else if (m.list == CVokDocHeaderObj::keyList && m.prop->IsValueOptional() &&
                       !now.IsEmpty()) {
                Holds(CVokTextPlace::optionalValue, now, valueOf, false);
            }
            break;
        }
        case CVokFindMatch::rowValue: {
            // The first key value is checked as a place of its own. The index alone would not tell
            // it, because injected values count from 0 again.
            const bool first = m.list == CVokDocRowObj::keyProperty && m.index == 0;
            Holds(
                first ? CVokTextPlace::firstRowValue : CVokTextPlace::rowValue, now,
                [&] {
                    return "the value of " + m.prop->GetName() + " of " +
                           RowPlace(m.part, RowName(m));
                },
                false);
            break;
        }
        case CVokFindMatch::addedProperty:
            if (m.inValue) {
                Holds(
                    CVokTextPlace::rowValue, now,
                    [&] {
                        return "the value of added property " + m.prop->GetName() + " of " +
                               RowPlace(m.part, RowName(m));
                    },
                    false);
            } else {
                Holds(
                    CVokTextPlace::addedName, now,
                    [&] {
                        return "added property " + quoted(before) + " of " +
                               RowPlace(m.part, RowName(m));
                    },
                    true);
                // Only noted here, as the clash test needs the row's other names too. The match is
                // kept by address, so the vector of matches must live until CheckDuplicates has
                // run.
                m_addedNames.push_back({&m, before});
            }
            break;
        }
    }

    // New names that another of their kind has too.
    void CheckDuplicates() {
        // Counting part names walks the whole table, so it is done only after a part was renamed.
        // The other checks go through what was remembered and cost nothing when that is empty.
        if (m_bPartNames) {
            CheckPartNames();
        }
        CheckHeaderNames();
        for (const auto& [m, before] : m_addedNames) {
            CheckAddedName(*m, before);
        }
        for (auto& [part, before] : m_rowNames) {
            CheckRowNames(*part, before);
        }
    }

private:
    CString PartName(CVokDocPartObj* part) const {
        const auto it = m_partNames.find(part);
        return it != m_partNames.end() ? it->second : part->GetName();
    }
    CString RowName(const CVokFindMatch& m) const {
        // Finds the old name by the row's position in its part. A part without remembered names
        // was not expected to get new row names, so the current name serves there, as it does for
        // an index outside the list.
        const auto it = m_rowNames.find(m.part);
        if (it != m_rowNames.end() && m.rowIndex >= 0 &&
            static_cast<size_t>(m.rowIndex) < it->second.size()) {
            return it->second[static_cast<size_t>(m.rowIndex)];
        }
        return m.row->GetName();
    }
    CString RowPlace(CVokDocPartObj* part, const CString& rowName) const {
        return "row " + quoted(rowName) + " in part " + quoted(PartName(part));
    }
    CString HeaderPlace(const CVokFindMatch& m, const CString& name) const {
        const char* kind = m.list == CVokDocHeaderObj::keyList        ? "key property "
                           : m.list == CVokDocHeaderObj::injectedList ? "injected property "
                                                                      : "global property ";
        return kind + quoted(name) + " in part " + quoted(PartName(m.part));
    }

    void Refuse(const CString& line) { m_refused.push_back(line); }
    // what() names the place; it is worded only for a refusal, as most texts hold.
    template <class What>
    void Holds(CVokTextPlace place, const CString& text, What what, bool name) {
        // An empty name is refused at once and gets no second line from the format check. Values
        // come with name false, so an empty value goes on to that check.
        if (name && text.IsEmpty()) {
            Refuse(what() + ": the new name is empty");
            return;
        }
        const std::string why = VokFormatCannotHold(place, text.view());
        if (!why.empty()) {
            Refuse(what() + ": " + quoted(text) + " cannot be saved, it has " + CString(why));
        }
    }

    void CheckPartNames() {
        std::unordered_map<std::string, int> count;
        std::vector<CVokDocPartObj*> parts;
        m_parts.ForEachObj(0, [&](CObject* obj) {
            if (CVokDocPartObj* part = VokAsPart(obj)) {
                ++count[folded(part->GetName().view())];
                parts.push_back(part);
            }
        });
        for (CVokDocPartObj* part : parts) {
            const auto renamed = m_partNames.find(part);
            // Only a part renamed here is refused, so names that were already doubled do not block
            // a replacement elsewhere. With parts AB and XB, replacing X by A leaves two parts
            // named AB: the count for "ab" is 2, and XB alone is reported.
            if (renamed != m_partNames.end() && renamed->second != part->GetName() &&
                count[folded(part->GetName().view())] > 1) {
                Refuse("part " + quoted(renamed->second) + ": the new name " +
                       quoted(part->GetName()) + " is another part's");
            }
        }
    }

    void CheckHeaderNames() {
        // Keys and injected properties share the header line; globals are apart.
        std::unordered_map<std::string, int> count;
        // Tells which part and kind the tally in count belongs to. It starts with a null part, so
        // the first rename builds a tally.
        std::pair<CVokDocPartObj*, bool> counted{nullptr, false};
        for (const HeaderRename& r : m_headerRenames) {
            // The tally is rebuilt when the part or kind changes. Renames that are not grouped
            // would still be judged correctly, at the cost of counting again.
            if (counted != std::pair{r.part, r.global}) {
                counted = {r.part, r.global};
                count.clear();
                const std::vector<int> lists =
                    r.global ? std::vector<int>{CVokDocHeaderObj::globalList}
                             : std::vector<int>{CVokDocHeaderObj::keyList,
                                                CVokDocHeaderObj::injectedList};
                for (int list : lists) {
                    r.part->GetHeaderObj()->ForEachObj(list, [&](CObject* obj) {
                        if (CVokPropertyObj* p = VokAsProperty(obj)) {
                            ++count[folded(p->GetName().view())];
                        }
                    });
                }
            }
            // The tally includes the renamed property itself, so 1 means unique and 2 or more a
            // clash. Two properties that are both renamed to the same name are both reported.
            if (count[folded(r.prop->GetName().view())] > 1) {
                Refuse("header property " + quoted(r.before) + " in part " +
                       quoted(PartName(r.part)) + ": the new name " + quoted(r.prop->GetName()) +
                       " is another property's");
            }
        }
    }

public:
    // A header name about to be replaced, with its name before, for CheckHeaderNames.
    void RememberHeaderName(const CVokFindMatch& m, const CString& before) {
        // Keeps whether the list is the global one rather than which list it is, because keys and
        // injected properties are compared with each other.
        m_headerRenames.push_back({m.part, m.list == CVokDocHeaderObj::globalList, m.prop, before});
    }

private:
    void CheckAddedName(const CVokFindMatch& m, const CString& before) {
        // A row's added names must differ from each other and from its key and injected names.
        const std::string name = folded(m.prop->GetName().view());
        int same = 0;
        for (auto kind : {CVokDocRowObj::keyProperty, CVokDocRowObj::injectedProperty,
                          CVokDocRowObj::addedProperty}) {
            m.row->ForEachObj(kind, [&](CObject* obj) {
                // The property itself is left out, so a single hit is already a clash, where the
                // tallies of the other checks allow one.
                if (CVokPropertyObj* p = VokAsProperty(obj);
                    p != nullptr && p != m.prop && folded(p->GetName().view()) == name) {
                    ++same;
                }
            });
        }
        if (same > 0) {
            Refuse("added property " + quoted(before) + " of " + RowPlace(m.part, RowName(m)) +
                   ": the new name " + quoted(m.prop->GetName()) + " is another property's");
        }
    }

    void CheckRowNames(CVokDocPartObj& part, const std::vector<CString>& before) {
        // Goes by the remembered names and not by the matches, because a new key value, key name
        // or part name can rename rows that no match points to.
        std::unordered_map<std::string, int> count;
        std::vector<CVokDocRowObj*> rows;
        part.InitRowIteration();
        while (CVokDocRowObj* row = part.GetNextRow()) {
            ++count[folded(row->GetName().view())];
            rows.push_back(row);
        }
        // Pairs old and new names by position, which relies on the edits keeping the rows in
        // number and order. With rows A1 and B1, replacing B by A gives A1 twice: row 0 kept its
        // name and is skipped, row 1 is refused.
        for (size_t i = 0; i < rows.size() && i < before.size(); ++i) {
            const CString& name = rows[i]->GetName();
            if (name != before[i] && count[folded(name.view())] > 1) {
                Refuse(RowPlace(&part, before[i]) + ": the new name " + quoted(name) +
                       " is another row's");
            }
        }
    }

    CVokGenList<1>& m_parts;
    std::vector<CString>& m_refused;
    bool m_bPartNames = false;
    std::unordered_map<CVokDocPartObj*, CString> m_partNames;
    std::unordered_map<CVokDocPartObj*, std::vector<CString>> m_rowNames;
    struct HeaderRename {
        CVokDocPartObj* part;
        bool global;
        CVokPropertyObj* prop;
        CString before;
    };
    // In table order, so that the renames of one part and kind are next to each other.
    std::vector<HeaderRename> m_headerRenames;
    std::vector<std::pair<const CVokFindMatch*, CString>> m_addedNames;
};

} // namespace

CVokTableReplace::CVokTableReplace(const CString& text, const CString& with,
                                   const CVokFindOptions& options, bool names)
    : m_search(text, options), m_with(with), m_bNames(names) {}

CString CVokTableReplace::ReplaceIn(const CString& text) const {
    const std::string_view from = text.view();
    size_t at = m_search.FindIn(from, 0);
    if (at == CVokTableSearch::npos) {
        return text;
    }
    // Reached only after a hit, and an empty search text never hits, so the length is at least 1
    // and the loop below moves forward.
    const size_t n = m_search.GetLength();
    std::string out;
    size_t done = 0;
    while (at != CVokTableSearch::npos) {
        out.append(from.substr(done, at - done));
        out.append(m_with.view());
        done = at + n;
        // Searches the original text behind the last hit, so inserted text is not searched again
        // and hits do not overlap. Replacing "aa" by "b" in "aaa" takes the hit at 0, finds none
        // from 2 on, and gives "ba".
        at = m_search.FindIn(from, done);
    }
    out.append(from.substr(done));
    return CString(std::string_view(out));
}

bool CVokTableReplace::Replaces(const CVokFindMatch& match) const {
    return isValue(match) || m_bNames;
}

CVokTableReplace::Result CVokTableReplace::Apply(CVokGenList<1>& parts,
                                                 const std::vector<CVokFindMatch>& matches,
                                                 CVokTableEdit& edit) const {
    Result result;
    CReplaceCheck check(parts, result.refused);
    // Where row names may change, they are kept to find the rows a new name makes twins of.
    std::unordered_set<CVokDocPartObj*> renaming;
    for (const CVokFindMatch& m : matches) {
        const bool renames =
            m.place == CVokFindMatch::rowName || m.place == CVokFindMatch::partName ||
            (m.place == CVokFindMatch::rowValue && m.list == CVokDocRowObj::keyProperty) ||
            (m.place == CVokFindMatch::headerProperty && !m.inValue &&
             m.list == CVokDocHeaderObj::keyList);
        // A row can get a new name through its own match, a key value, the part's name or a key's
        // name, and each of these leads here. insert reports true only the first time for a part,
        // which keeps its rows from being remembered twice.
        if (Replaces(m) && renames && renaming.insert(m.part).second) {
            check.RememberRowNames(m.part);
        }
    }

    // Tried on the table first, into a history of its own: a refused replacement is taken back
    // without a trace in the document's history.
    CVokUndoHistory* const history = theVokUndoRecorder;
    // Lives outside the block below because it is needed after recording has ended, either to undo
    // the edits or to hand over their steps.
    CVokUndoHistory trial;
    std::vector<std::pair<const CVokFindMatch*, CString>> replaced;
    int values = 0;
    {
        // The order of these two objects matters: step is destroyed first, while trial is still
        // the recorder, and both are gone before the checks and a possible undo.
        const CRecordInto recording(&trial);
        const CVokUndoStep step(nullptr);
        // Row names last: they take the names that new key values and part names gave them.
        for (const bool rowNames : {false, true}) {
            // If a row is named X1 after its key value and X1 becomes X2, the first pass already
            // renames the row. In the second pass its name no longer holds X1, so it is left alone
            // and not counted.
            for (const CVokFindMatch& m : matches) {
                if (!Replaces(m) || (m.place == CVokFindMatch::rowName) != rowNames) {
                    continue;
                }
                // A copy, since the edit changes the text that textOf refers to, and the messages
                // need the old one.
                const CString before = textOf(m);
                CString text = ReplaceIn(before);
                // Done before the comparison, so that a difference which storing would remove is
                // not taken for a change. Replacing "oo" by "oo" without matching case turns FOO
                // into "Foo", then back into FOO, and the place is skipped.
                if (upperCased(m)) {
                    text.Trim();
                    text.MakeUpper();
                }
                if (text == before) {
                    continue;
                }
                // Row names need nothing here, as they were remembered before the first edit;
                // added names are collected later by Check.
                if (m.place == CVokFindMatch::partName) {
                    check.RememberPartName(m.part, before);
                } else if (m.place == CVokFindMatch::headerProperty && !m.inValue) {
                    check.RememberHeaderName(m, before);
                }
                applyText(m, text, edit);
                replaced.push_back({&m, before});
                values += isValue(m) ? 1 : 0;
            }
        }
    }
    // Only changed places are checked, so text that was there before cannot hold up the
    // replacement.
    for (const auto& [m, before] : replaced) {
        check.Check(*m, before);
    }
    check.CheckDuplicates();
    if (!result.refused.empty()) {
        // By now the document's history is the recorder again. It is switched off so that taking
        // the trial back is not recorded there; the result keeps its count of 0 and its null step.
        const CRecordInto undoing(nullptr);
        trial.Undo();
        return result;
    }
    result.replaced = static_cast<int>(replaced.size());
    // Without a history the edits stay in the table, but the trial and its steps end with this
    // call.
    if (history != nullptr && result.replaced > 0) {
        const int names = result.replaced - values;
        CString name;
        if (names == 0) {
            name.Format("Replace %d Value%s", values, values == 1 ? "" : "s");
        } else if (values == 0) {
            name.Format("Replace %d Name%s", names, names == 1 ? "" : "s");
        } else {
            // Mixed replacements are named by the total: 2 names and 3 values give "Replace 5
            // Names and Values".
            name.Format("Replace %d Names and Values", result.replaced);
        }
        result.step = history->AdoptSteps(trial, name.GetString());
    }
    return result;
}

CVokTableReplace::Result CVokTableReplace::ReplaceAll(CVokGenList<1>& parts,
                                                      CVokTableEdit& edit) const {
    // The temporary vector lives until Apply returns, so the match addresses kept during the
    // checks stay valid. Names found although they were not asked for are dropped inside Apply.
    return Apply(parts, m_search.FindAll(parts), edit);
}
