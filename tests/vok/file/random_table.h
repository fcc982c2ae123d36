#pragma once

#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "vok/file/part_list.h"
#include "vok/model/model_delete.h"
#include "vok/model/part_obj.h"

// The seeds a random-table test runs: NAME_SEEDS of them from NAME_FIRST, as the environment
// sets them for longer runs by hand, else count from 1.
struct RandomSeeds {
    unsigned first = 1;
    unsigned count = 0;
    unsigned end() const { return first + count; }
};

inline RandomSeeds VokRandomSeeds(const std::string& name, unsigned count) {
    const auto number = [&](const char* suffix, unsigned otherwise) {
        const char* value = std::getenv((name + suffix).c_str());
        return value != nullptr ? static_cast<unsigned>(std::strtoul(value, nullptr, 10))
                                : otherwise;
    };
    return {number("_FIRST", 1), number("_SEEDS", count)};
}

// Random tables that the reader must accept: unique names where the reader demands them, at
// least one key and one injected property per header, the same number of values in every row.
// A wild table also takes, now and then, names and values past the format's limits (both
// quotes, pairs of quotes, braces, delimiters, blanks at the ends, bytes that are not UTF-8,
// keywords, long texts): what a user may type, which a save must write so that it reads back or
// refuse by name.
class RandomTable {
public:
    explicit RandomTable(unsigned seed, bool wild = false) : m_rng(seed), m_wild(wild) {}

    void fill(CVokGenList<1>& list) {
        const int parts = below(4);
        for (int p = 0; p < parts; ++p) {
            CString name(word(kPartChars, 1, 8) + "_" + std::to_string(p) + wildTail());
            auto* part = new CVokDocPartObj(name);
            list.AddObj(part, 0);
            fillPart(*part);
        }
    }

    // A few random edits that keep the table one the reader accepts: values, rows and parts
    // changed, added, removed and renamed.
    void edit(CVokGenList<1>& list) {
        const int edits = 1 + below(4);
        for (int e = 0; e < edits; ++e) {
            std::vector<CVokDocPartObj*> parts;
            for (POSITION pos = list.GetList(0)->GetHeadPosition(); pos != nullptr;) {
                parts.push_back(VokAsPart(list.GetList(0)->GetNext(pos)));
            }
            if (parts.empty() || below(8) == 0) {
                CString name(word(kPartChars, 1, 8) + "_n" + std::to_string(++m_added));
                auto* part = new CVokDocPartObj(name);
                list.AddObj(part, 0);
                fillPart(*part);
                continue;
            }
            CVokDocPartObj& part =
                *parts[static_cast<size_t>(below(static_cast<int>(parts.size())))];
            std::vector<CVokDocRowObj*> rows;
            part.InitRowIteration();
            while (CVokDocRowObj* row = part.GetNextRow()) {
                rows.push_back(row);
            }
            CVokDocRowObj* row =
                rows.empty() ? nullptr
                             : rows[static_cast<size_t>(below(static_cast<int>(rows.size())))];
            switch (below(7)) {
            case 0: {
                CString name(part.GetName().str() + "_r" + std::to_string(++m_added));
                part.SetName(name);
                for (CVokDocRowObj* r : rows) {
                    r->UpdateName();
                }
                break;
            }
            case 1:
                if (CVokPropertyObj* g = VokAsProperty(
                        part.GetHeaderObj()->GetObjAt(0, CVokDocHeaderObj::globalList))) {
                    CString v(globalValue());
                    g->SetValue(v);
                }
                break;
            case 2:
                if (row != nullptr) {
                    part.DeleteRowObj(row);
                    VokDeleteRow(row);
                }
                break;
            case 3:
                if (row != nullptr) {
                    auto* copy = new CVokDocRowObj(*row);
                    CString v(value() + "#n" + std::to_string(++m_added));
                    copy->GetPropertyObjAt(0, CVokDocRowObj::keyProperty)->SetValue(v);
                    if (copy->GetSubType() != CVokDocRowObj::subTypeDefault) {
                        // Named by its text: that must differ too.
                        copy->SetSubString(copy->GetSubString() + "c" + std::to_string(m_added));
                    }
                    part.AddRowObj(copy);
                    copy->UpdateName();
                }
                break;
            case 4:
                if (row != nullptr) {
                    CString v(value());
                    row->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)->SetValue(v);
                }
                break;
            case 5:
                if (row != nullptr) {
                    row->AddPropertyObj(prop("E" + std::to_string(++m_added), value()),
                                        CVokDocRowObj::addedProperty, 0);
                }
                break;
            default:
                list.GetList(0)->RemoveAt(list.GetList(0)->Find(static_cast<CVokNamedObj*>(&part)));
                VokDeletePart(&part);
                break;
            }
        }
    }

private:
    // Property names: no delimiters of the format. Part names, global and optional key values
    // are written as they are, so they take braces, both quotes and the delimiters too. Row
    // values: blanks, one kind of quote, the delimiters and UTF-8; both kinds of quote only
    // without delimiters (the format cannot hold both).
    static constexpr const char* kNameChars = "ABCXYZ019_\xC3\x84\xCE\xA9";
    static constexpr const char* kPartChars = "ABC019_ {}'\"|=:,;()\xC3\x84";
    static constexpr const char* kValueChars = "abc XYZ 0.9%|=,:;-+/\xC3\xA4\xE2\x82\xAC";
    static constexpr const char* kGlobalChars = "ab XY09.%-{}{'\"|=,:;()\xC3\xA4";
    static constexpr const char* kOptChars = "ab09 {}'\"(|=;";
    static constexpr const char* kSubChars = "ABCxyz019_- {}'\"(!";

    int below(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

    // One time in n for a wild table; never for a tame one, whose random sequence stays as it
    // was so that its seeds keep their tables.
    bool wildNow(int n) { return m_wild && below(n) == 0; }

    // Pieces that decide how a text reads, strung together; now and then a long one.
    std::string wildText() {
        static constexpr const char* kPieces[] = {
            "'",    "\"",       "\"\"", "''",  "{", "}",        ";",   "(",  ")",  "(!)",  "(~",
            " ",    "\t",       "|",    "=",   ":", ",",        "x",   "Y",  "0",  "\xFF", "\xC3",
            "\x80", "\xC3\xA4", "PART", "END", ".", "END_PART", "OPT", "\r", "\\", "%",    "#"};
        std::string out;
        const int pieces = below(5) == 0 ? 100 + below(400) : below(9);
        for (int i = 0; i < pieces; ++i) {
            out += kPieces[below(static_cast<int>(std::size(kPieces)))];
        }
        return out;
    }

    // A name: now and then wild after its distinguishing start, so that names stay unique.
    std::string wildTail() { return wildNow(10) ? wildText() : std::string(); }

    // Picks whole UTF-8 sequences so that no character is cut.
    std::string word(const char* chars, int minLen, int maxLen) {
        std::vector<std::string> units;
        for (const char* c = chars; *c != '\0';) {
            int n = (static_cast<unsigned char>(*c) < 0x80)
                        ? 1
                        : (static_cast<unsigned char>(*c) < 0xE0 ? 2 : 3);
            units.emplace_back(c, static_cast<size_t>(n));
            c += n;
        }
        std::string out;
        const int len = minLen + below(maxLen - minLen + 1);
        for (int i = 0; i < len; ++i) {
            out += units[static_cast<size_t>(below(static_cast<int>(units.size())))];
        }
        return out;
    }

    std::string value() {
        if (wildNow(10)) {
            return wildText();
        }
        std::string v = word(kValueChars, 0, 10);
        switch (below(6)) {
        case 0:
            v.insert(static_cast<size_t>(below(static_cast<int>(v.size()) + 1)), "'");
            break;
        case 1:
            v.insert(static_cast<size_t>(below(static_cast<int>(v.size()) + 1)), "\"");
            break;
        case 2:
            v = word("abXY09.%", 1, 6) + "'" + word("ab09", 0, 3) + "\"" + word("xy", 1, 3);
            break;
        default:
            break;
        }
        return v;
    }

    // Blanks at the ends are trimmed, and a value that a quote opens and the next like quote
    // closes loses its quotes: the format's limits for global values.
    std::string globalValue() {
        if (wildNow(10)) {
            return wildText();
        }
        if (below(4) == 0) {
            return "";
        }
        std::string v = word(kGlobalChars, 1, 10);
        if (v.front() == ' ') {
            v.insert(0, "x");
        }
        if (v.back() == ' ') {
            v += "x";
        }
        if (v.size() >= 2 && (v[0] == '\'' || v[0] == '"') && v.find(v[0], 1) == v.size() - 1) {
            v += "x";
        }
        return v;
    }

    // The value may hold ")" after a quote, as long as the key cell does not seem to end there.
    std::string optValue() {
        if (wildNow(10)) {
            return wildText();
        }
        std::string v = word(kOptChars, 1, 6);
        if (below(3) == 0) {
            v.insert(static_cast<size_t>(below(static_cast<int>(v.size()) + 1)), "')");
        }
        for (size_t q = v.find("')"); q != std::string::npos; q = v.find("')", q + 1)) {
            const size_t next = v.find_first_not_of(' ', q + 2);
            if (next == std::string::npos ||
                std::string_view("|=;{").find(v[next]) != std::string_view::npos) {
                v.insert(q + 2, "x");
            }
        }
        return v;
    }

    static CVokPropertyObj* prop(const std::string& name, const std::string& value) {
        CString n(name), v(value);
        return new CVokPropertyObj(n, v);
    }

    void fillPart(CVokDocPartObj& part) {
        CVokDocHeaderObj& header = *part.GetHeaderObj();
        const int globals = below(3);
        for (int g = 0; g < globals; ++g) {
            header.AddObj(
                prop("G" + std::to_string(g) + word(kNameChars, 0, 4) + wildTail(), globalValue()),
                CVokDocHeaderObj::globalList);
        }
        std::vector<std::string> keyNames;
        std::vector<bool> keyOptional;
        const int keys = 1 + below(3);
        for (int k = 0; k < keys; ++k) {
            keyNames.push_back(k == 0 && below(2) == 0
                                   ? "PACK_TYPE"
                                   : "K" + std::to_string(k) + word(kNameChars, 0, 5) + wildTail());
            CVokPropertyObj* key = prop(keyNames.back(), "");
            key->SetValueOptional(below(2));
            keyOptional.push_back(key->IsValueOptional() != 0);
            if (key->IsValueOptional() && below(2) == 0) {
                CString v(optValue());
                key->SetValue(v);
            }
            header.AddObj(key, CVokDocHeaderObj::keyList);
        }
        std::vector<std::string> injNames;
        const int injected = 1 + below(3);
        for (int j = 0; j < injected; ++j) {
            injNames.push_back("I" + std::to_string(j) + word(kNameChars, 0, 5) + wildTail());
            header.AddObj(prop(injNames.back(), ""), CVokDocHeaderObj::injectedList);
        }
        const int rows = below(5);
        for (int r = 0; r < rows; ++r) {
            auto* row = new CVokDocRowObj;
            for (int k = 0; k < keys; ++k) {
                // The first key carries the row's index, so that default names stay unique.
                std::string v = value();
                if (k == 0) {
                    v += "#" + std::to_string(r);
                } else if (v.empty() && !keyOptional[static_cast<size_t>(k)]) {
                    v = "v"; // a key that is not optional needs a value
                }
                row->AddPropertyObj(prop(keyNames[static_cast<size_t>(k)], v),
                                    CVokDocRowObj::keyProperty, 0);
            }
            for (int j = 0; j < injected; ++j) {
                row->AddPropertyObj(prop(injNames[static_cast<size_t>(j)], value()),
                                    CVokDocRowObj::injectedProperty, 0);
            }
            const int added = below(3);
            for (int a = 0; a < added; ++a) {
                row->AddPropertyObj(
                    prop("A" + std::to_string(a) + word(kNameChars, 0, 3) + wildTail(), value()),
                    CVokDocRowObj::addedProperty, 0);
            }
            const int subType = 1 + below(3);
            row->SetSubType(subType);
            if (subType != CVokDocRowObj::subTypeDefault) {
                row->SetSubString((wildNow(4) ? wildText() : word(kSubChars, 0, 6)) + "n" +
                                  std::to_string(r));
            }
            part.AddRowObj(row);
            row->UpdateName();
        }
    }

    std::mt19937 m_rng;
    bool m_wild = false;
    int m_added = 0;
};

// One to three bytes of a table's text inserted, changed or removed, among those that matter to
// the reader: so that many edited tables no longer load and some load as other tables.
inline void VokEditRandomBytes(std::string& text, std::mt19937& rng) {
    static const char kBytes[] = "'\"{}|=:,()!~ \t\nPX-";
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const size_t at = rng() % text.size();
        const char c = kBytes[rng() % (sizeof kBytes - 1)];
        switch (rng() % 3) {
        case 0:
            text.insert(at, 1, c);
            break;
        case 1:
            text[at] = c;
            break;
        default:
            text.erase(at, 1);
            break;
        }
    }
}
