/*
 * Checks whether a part table survives a save and words what does not as CVokCheckProblem entries.
 * Finder walks parts, headers and rows, and asks the file format whether it can hold each text it
 * looks at; a separate pass finds part names that differ at most in letter case. For the round
 * trip, VokCompareReadBack steps the parser through the written text beside the document and
 * collects changes, which VokRoundTripProblems then turns into sentences. That last step needs
 * theLineMap to describe the text just written, and the document's objects to be alive still,
 * because changes and problems point into them.
 */
#include "vok/check/save_check.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "kpl/kpl.h"
#include "kpl/row_name.h"
#include "vok/file/format_limits.h"
#include "vok/file/line_map.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"
#include "vok/model/model_delete.h"
#include "vok/model/part_obj.h"

namespace {

const char* const kCannotHoldDescription =
    "\nDescription: A part table file cannot hold this text as it is,"
    "\nso it would not read back the same. Change it before saving.";
const char* const kNoNameDescription =
    "\nDescription: Every property needs a name; a part table file"
    "\nhas no way to write a property without one.";
const char* const kNotReadBackDescription =
    "\nDescription: The file would not read back as the table is,"
    "\nso it is not written. Change the text named above.";

// Goes through VokShownText, so that a line break inside a name does not split the sentence it is
// put into.
CString quoted(const CString& text) {
    return "'" + VokShownText(text) + "'";
}

// Changes a leading ASCII letter a to z only: "part 'x'" becomes "Part 'x'", while an empty text,
// or one that begins with a quote or a digit, comes back as it was.
CString capitalized(CString text) {
    if (!text.IsEmpty() && text[0] >= 'a' && text[0] <= 'z') {
        text.SetAt(0, static_cast<char>(text[0] - 'a' + 'A'));
    }
    return text;
}

// Keeps a current position (part, row, kind, object) that add() copies into the problem it makes.
// The walk must therefore set the position before it looks at a text, or the problem points to the
// object visited before.
class Finder {
public:
    // With texts, the address of every text named is kept there too.
    Finder(size_t limit, std::vector<CVokCheckProblem>& out,
           std::vector<const CString*>* texts = nullptr)
        : m_limit(limit), m_out(out), m_texts(texts) {}

    // Measures the caller's vector, so problems already in it count towards the limit, and with a
    // limit of 0 nothing is looked for. The loops test it to stop early; text() and add() test it
    // again because one property can give two problems.
    bool full() const { return m_out.size() >= m_limit; }

    void part(CVokDocPartObj& part) {
        m_part = &part;
        // Without this, a problem in this part's name or header would carry the last row of the
        // part before.
        m_row = nullptr;
        about(CVokLineMap::kindPart, &part);
        text(CVokTextPlace::partName, part.GetName(),
             [&] { return "the name of part " + quoted(part.GetName()); });
        CVokDocHeaderObj* header = part.GetHeaderObj();
        // A part without a header has only its name checked; its rows are not visited.
        if (header == nullptr) {
            return;
        }
        const auto inPart = [&] { return " in part " + quoted(part.GetName()); };
        int n = 0;
        forEach(*header, CVokDocHeaderObj::globalList, [&](CVokPropertyObj& p) {
            // Counts nameless properties too, so the number in the message is the place in the
            // list, from 1.
            ++n;
            if (p.GetName().IsEmpty()) {
                CString m;
                m.Format("Global property %d of part ", n);
                noName(p.GetName(), m + quoted(part.GetName()) + " has no name.");
                // The value of a nameless global is not looked at; the missing name is reported
                // alone.
                return;
            }
            const auto what = [&] { return "global property " + quoted(p.GetName()) + inPart(); };
            text(CVokTextPlace::globalName, p.GetName(), [&] { return "the name of " + what(); });
            text(CVokTextPlace::globalValue, p.GetValue(),
                 [&] { return "the value of " + what(); });
        });
        // The header line lists the keys, then the injected properties: they count on.
        n = 0;
        // From here problems point to the header object; those of the name and the globals above
        // point to the part.
        about(CVokLineMap::kindHeader, header);
        // Shared by both header lists so that n runs on: after two keys, a nameless first injected
        // property is reported as property 3. The result tells the caller whether the property has
        // a name, and so whether its value is worth a look.
        auto headerName = [&](CVokPropertyObj& p, const char* kind) {
            ++n;
            if (p.GetName().IsEmpty()) {
                CString m;
                m.Format("Property %d of the header of part ", n);
                noName(p.GetName(), m + quoted(part.GetName()) + " has no name.");
                return false;
            }
            text(CVokTextPlace::headerName, p.GetName(), [&] {
                return CString("the name of ") + kind + " " + quoted(p.GetName()) + inPart();
            });
            return true;
        };
        forEach(*header, CVokDocHeaderObj::keyList, [&](CVokPropertyObj& p) {
            // headerName has to stand first: it also counts the property and checks its name,
            // which must happen for keys without an optional value as well. An empty optional
            // value is passed over.
            if (headerName(p, "key property") && p.IsValueOptional() && !p.GetValue().IsEmpty()) {
                text(CVokTextPlace::optionalValue, p.GetValue(), [&] {
                    return "the optional value of key property " + quoted(p.GetName()) + inPart();
                });
            }
        });
        forEach(*header, CVokDocHeaderObj::injectedList,
                [&](CVokPropertyObj& p) { headerName(p, "injected property"); });
        // The position of the row walk is kept in the part itself, so nothing called inside the
        // loop may start another walk over the same part's rows.
        part.InitRowIteration();
        while (CVokDocRowObj* r = part.GetNextRow()) {
            if (full()) {
                return;
            }
            row(*r);
        }
    }

private:
    template <class Fn>
    void forEach(CVokGenList<3>& owner, int k, Fn fn) {
        const CObList& list = *owner.GetList(k);
        // GetNext moves pos on before fn runs. An entry that is not a property ends the walk of
        // this list.
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr && !full();) {
            CVokPropertyObj* p = VokAsProperty(list.GetNext(pos));
            if (p == nullptr) {
                return;
            }
            fn(*p);
        }
    }

    void row(CVokDocRowObj& row) {
        m_row = &row;
        about(CVokLineMap::kindRow, &row);
        const auto inPart = [&] { return " in part " + quoted(m_part->GetName()); };
        const auto ofRow = [&] { return " of row " + quoted(row.GetName()) + inPart(); };
        // The first key value begins the row's line.
        bool first = true;
        // Makes the callback for one list. kind is captured by value because it is a parameter of
        // this outer lambda and is gone when the callback runs; first and ofRow are locals of
        // row() and outlive it, so references do. Both callbacks share the one first.
        auto value = [&](const char* kind) {
            return [&, kind](CVokPropertyObj& p) {
                const CVokTextPlace place =
                    first ? CVokTextPlace::firstRowValue : CVokTextPlace::rowValue;
                first = false;
                text(place, p.GetValue(), [&] {
                    return CString("the value of ") + kind + " " + quoted(p.GetName()) + ofRow();
                });
            };
        };
        forEach(row, CVokDocRowObj::keyProperty, value("key property"));
        // Needed for a row without keys: its first injected value is then checked as an ordinary
        // row value and not by the rule for the first key value.
        first = false;
        forEach(row, CVokDocRowObj::injectedProperty, value("injected property"));
        int n = 0;
        forEach(row, CVokDocRowObj::addedProperty, [&](CVokPropertyObj& p) {
            ++n;
            if (p.GetName().IsEmpty()) {
                CString m;
                m.Format("Added property %d", n);
                noName(p.GetName(), m + ofRow() + " has no name.");
            } else {
                text(CVokTextPlace::addedName, p.GetName(),
                     [&] { return "the name of added property " + quoted(p.GetName()) + ofRow(); });
            }
            // Checked even when the name is missing, unlike a global's value, so one added
            // property can give two problems.
            text(CVokTextPlace::rowValue, p.GetValue(),
                 [&] { return "the value of added property " + quoted(p.GetName()) + ofRow(); });
        });
        const auto subject = [&] {
            return "the sub type text of row " + quoted(row.GetName()) + inPart();
        };
        // The default sub type has no text to check. The other two known ones have the same text
        // checked under different places, since the format's rule may depend on the place.
        switch (row.GetSubType()) {
        case CVokDocRowObj::subTypeDefault:
            break;
        case CVokDocRowObj::subTypeName:
            text(CVokTextPlace::nameText, row.GetSubString(), subject);
            break;
        case CVokDocRowObj::subTypeSuffix:
            text(CVokTextPlace::suffixText, row.GetSubString(), subject);
            break;
        default: {
            CString m;
            m.Format("The sub type of row %s%s cannot be saved: it is %d, and a part table "
                     "file knows only the sub types 1, 2 and 3.",
                     quoted(row.GetName()).GetString(), inPart().GetString(), row.GetSubType());
            add(m + kCannotHoldDescription);
            break;
        }
        }
    }

    // The subject is worded only for a text that cannot be saved: most texts can.
    template <class Subject>
    void text(CVokTextPlace place, const CString& text, Subject subject) {
        if (full()) {
            return;
        }
        // An empty answer means that the format can hold the text at this place. Otherwise the
        // answer is a phrase that completes "it has ...".
        const std::string why = VokFormatCannotHold(place, text.view());
        if (!why.empty()) {
            add(capitalized(subject()) + " cannot be saved: it has " + CString(why) + "." +
                    kCannotHoldDescription,
                &text);
        }
    }

    // The object the texts looked at next belong to.
    void about(CVokLineMap::Kind kind, void* object) {
        m_kind = kind;
        m_object = object;
    }

    void noName(const CString& name, const CString& sentence) {
        add(sentence + kNoNameDescription, &name);
    }

    void add(const CString& message, const CString* text = nullptr) {
        // Tested before either list grows, so no text address is kept without its problem.
        if (full()) {
            return;
        }
        if (m_texts != nullptr && text != nullptr) {
            m_texts->push_back(text);
        }
        CVokCheckProblem& p = m_out.emplace_back();
        p.code = kVokCodeCannotHold;
        p.part = m_part->GetName();
        // A problem outside a row leaves p.row unset, which differs from a row whose name is
        // empty.
        if (m_row != nullptr) {
            p.row = m_row->GetName();
        }
        p.kind = m_kind;
        p.object = m_object;
        p.text = message;
    }

    size_t m_limit;
    std::vector<CVokCheckProblem>& m_out;
    std::vector<const CString*>* m_texts;
    CVokDocPartObj* m_part = nullptr;
    CVokDocRowObj* m_row = nullptr;
    CVokLineMap::Kind m_kind = CVokLineMap::kindNone;
    // Borrowed from the document, like m_part and m_row; the problems carry it on, so they are of
    // use only while the document's objects exist.
    void* m_object = nullptr;
};

void findIn(CVokGenList<1>& parts, Finder& finder) {
    const CObList& list = *parts.GetList(0);
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr && !finder.full();) {
        CVokDocPartObj* part = VokAsPart(list.GetNext(pos));
        if (part == nullptr) {
            break;
        }
        finder.part(*part);
    }
}

// What a change is about, in words: "injected property 'PN' in part 'RES'".
CString subjectOf(const CVokTableChange& c) {
    using C = CVokTableChange;
    // Each wording begins in lower case because it also stands in the middle of sentences;
    // sentenceOf capitalizes it where it comes first.
    const CString inPart = " in part " + quoted(c.partName);
    const CString ofRow = " of row " + quoted(c.rowName) + inPart;
    const CString prop = quoted(c.propertyName);
    switch (c.where) {
    case C::part:
        return "part " + quoted(c.partName);
    case C::headerKey:
        return "key property " + prop + inPart;
    case C::headerInjected:
        return "injected property " + prop + inPart;
    case C::headerGlobal:
        return "global property " + prop + inPart;
    case C::row:
        return "row " + quoted(c.rowName) + inPart;
    case C::rowKey:
        return "key property " + prop + ofRow;
    case C::rowInjected:
        return "injected property " + prop + ofRow;
    case C::rowAdded:
        return "added property " + prop + ofRow;
    }
    return {};
}

// For a changed value of injected property PN in part RES, from a to b, this gives: The value of
// injected property 'PN' in part 'RES' does not survive saving: 'a' reads back as 'b'.
CString sentenceOf(const CVokTableChange& c) {
    using C = CVokTableChange;
    const CString subject = subjectOf(c);
    const CString reads = " does not survive saving: ";
    switch (c.kind) {
    case C::renamed:
        if (c.where == C::row) {
            // A file holds no row names: the reader names each row by its part, key values and
            // sub type, so a name that rule does not give changes.
            return "The name of " + subject + reads + "it reads back as " + quoted(c.newText) +
                   ", the name its part, key values and sub type give it.";
        }
        return "The name of " + subject + reads + "it reads back as " + quoted(c.newText) + ".";
    case C::valueChanged:
        return "The value of " + subject + reads + quoted(c.oldText) + " reads back as " +
               quoted(c.newText) + ".";
    case C::removed:
        return capitalized(subject) + reads + "it is not read back.";
    case C::added:
        return "Saving adds " + subject + ", which the table does not have.";
    case C::moved: {
        CString m;
        // The indices count from 0 and the sentence from 1: oldIndex 0 and newIndex 2 read as
        // "number 3 instead of 1".
        m.Format(" does not keep its place on saving: it reads back as number %d instead of %d.",
                 c.newIndex + 1, c.oldIndex + 1);
        return capitalized(subject) + m;
    }
    case C::optionalChanged:
        return "Whether " + subject + " is optional" + reads + quoted(c.oldText) +
               " reads back as " + quoted(c.newText) + ".";
    case C::subTypeChanged:
        return "The sub type of " + subject + reads + quoted(c.oldText) + " reads back as " +
               quoted(c.newText) + ".";
    case C::flagChanged:
        return "The add-as-phys flag of " + subject + reads + quoted(c.oldText) +
               " reads back as " + quoted(c.newText) + ".";
    }
    return {};
}

// Whether list k of owner holds, in order, exactly the properties the parser offers next, names
// and values alike; with keys, their optional flags too.
template <int N>
bool samePropsAsRead(CVokGenList<N>& owner, int k, CVokParser& parser, bool keys) {
    const CObList& list = *owner.GetList(k);
    POSITION pos = list.GetHeadPosition();
    // NextProp answers 0 while there is a property. The caller must have started the list to
    // compare with StartPptProps or StartPartProps, since the parser hands out whichever was
    // started last.
    while (parser.NextProp() == 0) {
        // When the document's list runs out first, p is null and the lists differ.
        const CVokPropertyObj* p = pos != nullptr ? VokAsProperty(list.GetNext(pos)) : nullptr;
        // The two flags have opposite senses: IsPropOptional answers 0 for an optional property,
        // IsValueOptional a nonzero value. Both sides are brought to "is optional" before they are
        // compared.
        if (p == nullptr || p->GetName().view() != parser.PropNameText() ||
            p->GetValue().view() != parser.PropValueText() ||
            (keys && (p->IsValueOptional() != 0) != (parser.IsPropOptional() == 0))) {
            return false;
        }
    }
    // Anything left in the document's list is a property the file does not give back.
    return pos == nullptr;
}

// Whether the part the parser stands on is the document's part to the letter. Stricter than the
// comparison (it looks at texts no file holds as well): a part it doubts is built and compared,
// so that only the comparison decides what differs. Most parts pass here, and are never built.
bool sameAsRead(CVokDocPartObj& part, CVokParser& parser) {
    CVokDocHeaderObj* header = part.GetHeaderObj();
    if (header == nullptr || part.GetName().view() != parser.PptNameText()) {
        return false;
    }
    // The order matters: each Start call picks the list that the samePropsAsRead after it reads,
    // and && stops at the first difference.
    const bool headerSame = parser.StartPptProps(kplPropGlobal) == 0 &&
                            samePropsAsRead(*header, CVokDocHeaderObj::globalList, parser, false) &&
                            parser.StartPptProps(kplPropKey) == 0 &&
                            samePropsAsRead(*header, CVokDocHeaderObj::keyList, parser, true) &&
                            parser.StartPptProps(kplPropInjected) == 0 &&
                            samePropsAsRead(*header, CVokDocHeaderObj::injectedList, parser, false);
    if (!headerSame || parser.StartParts() != 0) {
        return false;
    }
    const CObList& rows = *part.GetList(0);
    POSITION pos = rows.GetHeadPosition();
    // In the parser's names a Ppt is a part of the document and a Part is one of its rows.
    while (parser.NextPart() == 0) {
        CVokDocRowObj* row = pos != nullptr ? VokAsRow(rows.GetNext(pos)) : nullptr;
        // The row name is compared to the letter, so a row with a name that merely lags behind
        // fails here. Its part is then built and compared, and isStaleRowName drops the
        // difference.
        if (row == nullptr || row->GetName().view() != parser.PartNameText() ||
            row->GetSubType() != parser.PartSubtypeNumber() ||
            row->GetSubString().view() != parser.PartSubtypeText() ||
            parser.StartPartProps(kplPropKey) != 0 ||
            !samePropsAsRead(*row, CVokDocRowObj::keyProperty, parser, false) ||
            parser.StartPartProps(kplPropInjected) != 0 ||
            !samePropsAsRead(*row, CVokDocRowObj::injectedProperty, parser, false) ||
            parser.StartPartProps(kplPropAdded) != 0 ||
            !samePropsAsRead(*row, CVokDocRowObj::addedProperty, parser, false)) {
            return false;
        }
    }
    return pos == nullptr;
}

} // namespace

CString VokShownText(const CString& text) {
    // The usual text holds neither character and is returned as it is. The NUL is looked for in
    // the view, which goes by length and does not end at the first NUL.
    if (text.Find('\n') < 0 && text.view().find('\0') == std::string_view::npos) {
        return text;
    }
    std::string out;
    // A line break becomes the two characters \n and a NUL the two characters \0. A backslash
    // already in the text is not doubled, so the result is for showing and cannot be turned back.
    for (char c : text.view()) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\0') {
            out += "\\0";
        } else {
            out += c;
        }
    }
    return CString(std::move(out));
}

// Problems come in document order, at most limit of them; an empty result means that Finder met
// nothing the format refuses.
std::vector<CVokCheckProblem> VokFindUnsavableTexts(CVokGenList<1>& parts, size_t limit) {
    std::vector<CVokCheckProblem> problems;
    Finder finder(limit, problems);
    findIn(parts, finder);
    return problems;
}

CVokTextStandIns VokUnsavableTextStandIns(CVokGenList<1>& parts) {
    std::vector<CVokCheckProblem> problems;
    std::vector<const CString*> texts;
    Finder finder(SIZE_MAX, problems, &texts);
    findIn(parts, finder);
    CVokTextStandIns standIns;
    for (const CString* text : texts) {
        // The closing Z keeps one stand-in from beginning another ("...1Z" and "...10Z").
        CString standIn;
        // The number comes from the size of the map, so the first text gets 1Z after the mark and
        // the second 2Z.
        standIn.Format("%s%dZ", kVokStandInMark, static_cast<int>(standIns.size()) + 1);
        // A text as long as the original meets any length rule of the reader as it would.
        if (standIn.GetLength() < text->GetLength()) {
            standIn += CString('X', text->GetLength() - standIn.GetLength());
        }
        standIns.emplace(text, standIn);
    }
    return standIns;
}

// The writer puts the parts down in list order, so the read-back parts are compared with the
// document's in that order. Each is freed once compared: the check never holds a second table.
namespace {

// Whether name is the one the reader gives row: a row whose name only lags behind its part and
// keys (deleting a key renames no rows) reads back under that name, and nothing typed is lost.
bool isRuleName(const CVokDocRowObj& row, const CString& name) {
    // The rule needs the part's name, so a row outside a part cannot be judged and its rename
    // stays reported.
    const CVokNamedObj* part = row.GetParent();
    if (part == nullptr) {
        return false;
    }
    std::vector<kplRowKey> keys;
    const CObList& list = row.ConstList(CVokDocRowObj::keyProperty);
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        const auto* prop = static_cast<const CVokPropertyObj*>(list.GetNext(pos));
        // The keys are views into the document's strings, which is enough as they are used only
        // within this call.
        keys.push_back({prop->GetName().view(), prop->GetValue().view()});
    }
    // Worked out from the document's own part name, keys and sub type. A rename that follows from
    // a key value changed by the save gives another name and is still reported.
    return kplRowName(part->GetName().view(), keys, row.GetSubType(), row.GetSubString().view()) ==
           name.view();
}

bool isStaleRowName(const CVokTableChange& c) {
    // oldRow is tested before isRuleName follows it.
    return c.kind == CVokTableChange::renamed && c.where == CVokTableChange::row &&
           c.oldRow != nullptr && isRuleName(*c.oldRow, c.newText);
}

} // namespace

// Pairs parts by position, not by name: with A, B, C in the document and A, C read back, B is
// compared with C and then C is reported as removed. readBack must come with its parser ready to
// read the written text; the parser is closed at the end.
std::vector<CVokTableChange> VokCompareReadBack(CVokPartList& parts, CVokPartList& readBack) {
    std::vector<CVokTableChange> changes;
    CVokCompareOptions options;
    options.limit = kVokSaveProblemLimit;
    const CObList& mine = *parts.GetList(0);
    CObList& theirs = *readBack.GetList(0);
    POSITION pos = mine.GetHeadPosition();
    auto nextOfMine = [&]() -> CVokDocPartObj* {
        return pos != nullptr ? VokAsPart(mine.GetNext(pos)) : nullptr;
    };
    CVokParser& parser = readBack.GetParser();
    CVokDocPartObj* part = nextOfMine();
    while (parser.NextPpt() == 0) {
        // An equal part costs no objects: both sides just step on.
        if (part != nullptr && sameAsRead(*part, parser)) {
            part = nextOfMine();
            continue;
        }
        // A part that cannot be built ends the reading. The document's part at hand and those
        // after it, if any, are then reported as removed by the loop below.
        if (readBack.BuildCurrentPart() != 1) {
            break;
        }
        // BuildCurrentPart puts the new part at the end of readBack's list, where it stays only
        // until it has been compared.
        CVokDocPartObj* back = VokAsPart(theirs.GetTail());
        if (part != nullptr) {
            const size_t first = changes.size();
            VokCompareParts(*part, *back, changes, options);
            // Filters just the changes this part added; those before first went through the filter
            // in their own turn.
            changes.erase(std::remove_if(changes.begin() + static_cast<std::ptrdiff_t>(first),
                                         changes.end(), isStaleRowName),
                          changes.end());
            part = nextOfMine();
        } else if (changes.size() < options.limit) {
            CVokTableChange& c = changes.emplace_back();
            c.kind = CVokTableChange::added;
            // The name is copied because back is deleted below; the change has no document object
            // to point to.
            c.partName = back->GetName();
        }
        // Taken off the list before it is deleted, so that readBack does not keep a pointer to a
        // freed part.
        theirs.RemoveTail();
        VokDeletePart(back);
    }
    // Document parts still waiting when the file has ended were not read back. oldPart lets
    // VokRoundTripProblems find their line.
    for (; part != nullptr && changes.size() < options.limit; part = nextOfMine()) {
        CVokTableChange& c = changes.emplace_back();
        c.kind = CVokTableChange::removed;
        c.partName = part->GetName();
        c.oldPart = part;
    }
    readBack.GetParser().Close();
    return changes;
}

std::vector<CVokCheckProblem> VokFindSamePartNames(CVokGenList<1>& parts, size_t limit) {
    std::vector<CVokCheckProblem> problems;
    std::unordered_map<std::string, CVokDocPartObj*> seen;
    CObList& list = *parts.GetList(0);
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr && problems.size() < limit;) {
        CVokDocPartObj* part = VokAsPart(list.GetNext(pos));
        if (part == nullptr) {
            break;
        }
        // A copy, since MakeUpper changes the string in place and the document's name must stay as
        // typed.
        CString upper = part->GetName();
        upper.MakeUpper();
        // try_emplace leaves an existing entry alone, so later parts are measured against the
        // first of the name: res, Res and RES give two problems, both naming res, and each points
        // to the later part.
        const auto [first, fresh] = seen.try_emplace(upper.str(), part);
        if (fresh) {
            continue;
        }
        CVokCheckProblem& p = problems.emplace_back();
        p.code = kVokCodeSamePartName;
        p.part = part->GetName();
        p.object = part;
        p.kind = CVokLineMap::kindPart;
        p.text = "Part " + quoted(part->GetName()) + " has the name of part " +
                 quoted(first->second->GetName()) +
                 " (letter case ignored).\nDescription: Part names must differ in more than"
                 "\nletter case. Rename one of the parts.";
    }
    return problems;
}

std::vector<CVokCheckProblem> VokRoundTripProblems(const std::vector<CVokTableChange>& changes) {
    std::vector<CVokCheckProblem> problems;
    if (changes.empty()) {
        return problems;
    }
    // Lines of the parts and rows of the text written, looked up only when something differs.
    std::unordered_map<const void*, int> lines;
    // Entry i of the map stands for line i + 1. emplace keeps the first line of an object that has
    // several.
    for (int i = 0; i < theLineMap.GetSize(); ++i) {
        if (theLineMap.GetKindAt(i) == CVokLineMap::kindPart ||
            theLineMap.GetKindAt(i) == CVokLineMap::kindRow) {
            lines.emplace(theLineMap.GetAt(i), i + 1);
        }
    }
    for (const CVokTableChange& c : changes) {
        CVokCheckProblem& p = problems.emplace_back();
        p.code = kVokCodeNotReadBack;
        p.part = c.partName;
        // A row with an empty name still counts as a row here. newRow is only tested against null
        // and must not be followed: VokCompareReadBack deletes each read-back part once it is
        // compared.
        if (!c.rowName.IsEmpty() || c.oldRow != nullptr || c.newRow != nullptr) {
            p.row = c.rowName;
        }
        if (!c.propertyName.IsEmpty()) {
            p.property = c.propertyName;
        }
        // Picks the narrowest document object: the row if there is one, the header for its keys
        // and injected properties, otherwise the part, which also stands for global properties.
        if (c.oldRow != nullptr) {
            p.kind = CVokLineMap::kindRow;
            p.object = c.oldRow;
        } else if (c.oldPart != nullptr &&
                   (c.where == CVokTableChange::headerKey ||
                    c.where == CVokTableChange::headerInjected) &&
                   c.oldPart->GetHeaderObj() != nullptr) {
            p.kind = CVokLineMap::kindHeader;
            p.object = c.oldPart->GetHeaderObj();
        } else if (c.oldPart != nullptr) {
            p.kind = CVokLineMap::kindPart;
            p.object = c.oldPart;
        }
        // Looked up by row or part, as lines holds no headers: a problem of a header key has the
        // header as its object but the line of its part.
        const void* at = c.oldRow != nullptr ? static_cast<const void*>(c.oldRow)
                                             : static_cast<const void*>(c.oldPart);
        if (const auto it = lines.find(at); it != lines.end()) {
            p.line = it->second;
        }
        p.text = sentenceOf(c) + kNotReadBackDescription;
    }
    return problems;
}
