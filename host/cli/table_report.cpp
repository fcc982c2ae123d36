/*
 * Turns a list of table changes into text lines for people or into JSON for scripts.
 * VokReviewChanges can be run first, to split a renamed part with other changes into a removal and
 * an addition. The text report builds each line with VokReportLine and adds part headings, indents
 * and colours itself. It leaves out the changes for which VokRenameFollowsPart holds, while the
 * JSON writer puts out every change it is given.
 */
#include "table_report.h"

#include <unordered_set>

#include "json_text.h"

namespace {

using Change = CVokTableChange;

// The quotes let an empty value show, as in "key X = ''".
std::string quoted(const CString& text) {
    return "'" + text.str() + "'";
}

const char* listName(Change::Where where) {
    switch (where) {
    case Change::headerKey:
    case Change::rowKey:
        return "key";
    case Change::headerInjected:
    case Change::rowInjected:
        return "injected";
    case Change::headerGlobal:
        return "global";
    case Change::rowAdded:
        return "added property";
    default:
        return "";
    }
}

// What the change is about: "part X", "key X", "row X", "row X: PROPERTY" ...
std::string subject(const Change& c) {
    switch (c.where) {
    case Change::part:
        return "part " + c.partName.str();
    case Change::headerKey:
    case Change::headerInjected:
    case Change::headerGlobal:
        return std::string(listName(c.where)) + " " + c.propertyName.str();
    case Change::row:
        return "row " + c.rowName.str();
    default:
        return "row " + c.rowName.str() + ": " + listName(c.where) + " " + c.propertyName.str();
    }
}

// Part and row changes are about the whole item, so they have no property name or value to print.
bool isProperty(Change::Where where) {
    return where != Change::part && where != Change::row;
}

// Green, red and yellow, in the order that colorOf picks them by index.
const char* const kColors[] = {"\x1b[32m", "\x1b[31m", "\x1b[33m"};

const char* colorOf(char sign) {
    return sign == '+' ? kColors[0] : sign == '-' ? kColors[1] : kColors[2];
}

const char* kindName(Change::Kind kind) {
    // Indexed by the enumerator's value: the strings must stand in the order of Change::Kind, and
    // a new kind needs its string at the same place. Scripts read these words in the JSON.
    static const char* const names[] = {"added",          "removed",      "renamed",
                                        "moved",          "valueChanged", "optionalChanged",
                                        "subTypeChanged", "flagChanged"};
    return names[kind];
}

const char* whereName(Change::Where where) {
    static const char* const names[] = {"part", "headerKey", "headerInjected", "headerGlobal",
                                        "row",  "rowKey",    "rowInjected",    "rowAdded"};
    return names[where];
}

} // namespace

// Works in two passes, because the change that shows a renamed part to be altered may come after
// the rename itself. If A is renamed to B and a row value differs too, the result holds "A
// removed" and "B added", and the row's change is dropped.
std::vector<Change> VokReviewChanges(std::vector<Change> changes) {
    // Renamed pairs whose parts differ in more than the rows' names that follow the rename.
    std::unordered_set<const CVokDocPartObj*> changed;
    for (const Change& c : changes) {
        // An added or removed part lacks one of the two pointers, so both are tested before the
        // names are compared.
        if (c.oldPart != nullptr && c.newPart != nullptr && c.where != Change::part &&
            !VokRenameFollowsPart(c) && c.oldPart->GetName() != c.newPart->GetName()) {
            changed.insert(c.oldPart);
        }
    }
    if (changed.empty()) {
        return changes;
    }
    std::vector<Change> out;
    for (Change& c : changes) {
        // An added part has a null oldPart, which is never in the set, so its changes pass
        // through.
        if (changed.count(c.oldPart) == 0) {
            out.push_back(std::move(c));
        } else if (c.where == Change::part && c.kind == Change::renamed) {
            Change removed = c;
            removed.kind = Change::removed;
            removed.newPart = nullptr;
            // The rename's texts are cleared before the copy for the added part is made, so
            // neither entry carries them into the JSON.
            removed.oldText = removed.newText = CString();
            Change added = removed;
            added.kind = Change::added;
            added.oldPart = nullptr;
            added.newPart = c.newPart;
            added.partName = c.newPart->GetName();
            out.push_back(std::move(removed));
            out.push_back(std::move(added));
        }
    }
    return out;
}

// The sign also selects the colour. An added row key gives '+' and "row R: key P = 'v'", an added
// row only "row R".
CVokReportLine VokReportLine(const Change& c) {
    const std::string what = subject(c);
    switch (c.kind) {
    case Change::added:
        return {'+', isProperty(c.where) ? what + " = " + quoted(c.newText) : what};
    case Change::removed:
        return {'-', isProperty(c.where) ? what + " = " + quoted(c.oldText) : what};
    case Change::renamed:
        return {'~', what + " renamed to " + c.newText.str()};
    case Change::moved:
        // Indexes count from 0 but are shown from 1: oldIndex 0 and newIndex 2 read "moved from 1
        // to 3".
        return {'~', what + " moved from " + std::to_string(c.oldIndex + 1) + " to " +
                         std::to_string(c.newIndex + 1)};
    case Change::valueChanged:
        if (c.where == Change::rowKey || c.where == Change::rowInjected ||
            c.where == Change::rowAdded) {
            // The column is named without its list: that is how a reviewer reads a row.
            return {'~', "row " + c.rowName.str() + ": " + c.propertyName.str() + ": " +
                             quoted(c.oldText) + " -> " + quoted(c.newText)};
        }
        return {'~', what + ": " + quoted(c.oldText) + " -> " + quoted(c.newText)};
    case Change::optionalChanged:
        return {'~', what + " optional: " + c.oldText.str() + " -> " + c.newText.str()};
    case Change::subTypeChanged:
        return {'~', what + " suffix: " + c.oldText.str() + " -> " + c.newText.str()};
    case Change::flagChanged:
        return {'~', what + " add as phys: " + c.oldText.str() + " -> " + c.newText.str()};
    }
    return {'~', what};
}

void VokWriteChangeReport(const std::vector<Change>& changes, std::ostream& out, bool color) {
    // The pair of parts that the last heading was for. Changes of one part must follow each other
    // in the list, or its heading is written again.
    const CVokDocPartObj* oldPart = nullptr;
    const CVokDocPartObj* newPart = nullptr;
    bool headed = false;
    auto write = [&](const CVokReportLine& line, const char* indent) {
        if (color) {
            out << colorOf(line.sign);
        }
        out << indent << line.sign << ' ' << line.text;
        if (color) {
            out << "\x1b[0m";
        }
        out << '\n';
    };
    for (const Change& c : changes) {
        if (VokRenameFollowsPart(c)) {
            continue;
        }
        if (c.where == Change::part) {
            write(VokReportLine(c), "");
            // A renamed or moved line serves as the heading for the changes of the same pair that
            // follow it. An added or removed line does not.
            headed = c.kind == Change::renamed || c.kind == Change::moved;
            oldPart = c.oldPart;
            newPart = c.newPart;
            continue;
        }
        if (!headed || c.oldPart != oldPart || c.newPart != newPart) {
            if (color) {
                out << "\x1b[1m";
            }
            out << "part " << c.partName.view();
            if (color) {
                out << "\x1b[0m";
            }
            out << '\n';
            headed = true;
            oldPart = c.oldPart;
            newPart = c.newPart;
        }
        write(VokReportLine(c), "  ");
    }
}

void VokWriteChangeJson(const std::vector<Change>& changes, std::ostream& out) {
    // Every change has the same members, null where they do not apply, so that a script reads
    // each one the same way.
    out << "{\n  \"format\": \"vok-diff\",\n  \"version\": 1,\n  \"changes\": [";
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        out << (i == 0 ? "\n" : ",\n") << "    {\"kind\": \"" << kindName(c.kind)
            << "\", \"where\": \"" << whereName(c.where) << "\", \"part\": ";
        VokWriteJsonString(out, c.partName.view());
        out << ", \"row\": ";
        // Header changes have neither row pointer set and get null here.
        if (c.where != Change::part && (c.oldRow != nullptr || c.newRow != nullptr)) {
            VokWriteJsonString(out, c.rowName.view());
        } else {
            out << "null";
        }
        out << ", \"property\": ";
        if (isProperty(c.where)) {
            VokWriteJsonString(out, c.propertyName.view());
        } else {
            out << "null";
        }
        out << ", \"old\": ";
        VokWriteJsonString(out, c.oldText.view());
        out << ", \"new\": ";
        VokWriteJsonString(out, c.newText.view());
        if (c.kind == Change::moved) {
            out << ", \"from\": " << c.oldIndex + 1 << ", \"to\": " << c.newIndex + 1;
        } else {
            out << ", \"from\": null, \"to\": null";
        }
        out << "}";
    }
    // An empty list closes on the same line, as "changes": [].
    out << (changes.empty() ? "]\n}\n" : "\n  ]\n}\n");
}
