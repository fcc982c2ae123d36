#include <string_view>

#include "vok/file/line_map.h"
#include "vok/file/part_list.h"

namespace {

constexpr std::string_view kBanner =
    "{========================================================================================}";
constexpr int kInitialColumns = 256;

int len(const CString& s) {
    return s.GetLength();
}

void raise(std::vector<int>& widths, size_t column, int width) {
    if (column >= widths.size()) {
        widths.resize(column + 1, 0);
    }
    if (widths[column] < width) {
        widths[column] = width;
    }
}

int widthAt(const std::vector<int>& widths, size_t column) {
    return column < widths.size() ? widths[column] : 0;
}

void padFrom(std::string& out, size_t cellStart, int width) {
    const size_t cell = out.size() - cellStart;
    if (cell < static_cast<size_t>(width)) {
        out.append(static_cast<size_t>(width) - cell, ' ');
    }
}

// Row values: apostrophes around a value without one, double quotes around a value with an
// apostrophe only, bare when it holds both. Nothing inside is escaped.
void appendQuoted(std::string& out, std::string_view value) {
    bool apostrophe = false;
    bool quote = false;
    for (char c : value) {
        apostrophe |= c == '\'';
        quote |= c == '"';
    }
    if (apostrophe && quote) {
        out += value;
        return;
    }
    const char q = apostrophe ? '"' : '\'';
    out += q;
    out += value;
    out += q;
}

void appendSubTypeSuffix(std::string& out, const CVokDocRowObj& row) {
    switch (row.GetSubType()) {
    case CVokDocRowObj::subTypeName:
        out += "(~";
        out += row.GetSubString().view();
        out += ')';
        break;
    case CVokDocRowObj::subTypeDefault:
        out += "(!)";
        break;
    default:
        out += '(';
        out += row.GetSubString().view();
        out += ')';
        break;
    }
}

int subTypeExtra(const CVokDocRowObj& row) {
    switch (row.GetSubType()) {
    case CVokDocRowObj::subTypeName:
        return len(row.GetSubString()) + 2;
    case CVokDocRowObj::subTypeSuffix:
        return len(row.GetSubString()) + 3;
    case CVokDocRowObj::subTypeDefault:
        return 3;
    default:
        return 2;
    }
}

// Walks list k of owner like its cursor would, stopping at the first element that is no property,
// without going through the cursor: the writer visits every property of the table twice.
template <class Fn>
void forEachProp(CVokGenList<3>& owner, int k, Fn fn) {
    const CObList& list = *owner.GetList(k);
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        CVokPropertyObj* prop = VokAsProperty(list.GetNext(pos));
        if (prop == nullptr) {
            return;
        }
        fn(*prop);
    }
}

void line(std::string& out, std::string_view text) {
    out += text;
    out += '\n';
}

void raiseFromHeader(std::vector<int>& widths, CVokDocHeaderObj& header, size_t& keyCount) {
    size_t column = 0;
    header.InitIteration(CVokDocHeaderObj::keyList);
    while (CVokPropertyObj* key = VokAsProperty(header.GetNext(CVokDocHeaderObj::keyList))) {
        const int name = len(key->GetName());
        const int value = len(key->GetValue());
        raise(widths, column, name);
        if (!key->IsValueOptional()) {
            raise(widths, column, value + 2);
        } else if (value == 0) {
            raise(widths, column, name + 7);
        } else {
            raise(widths, column, name + value + 10);
        }
        ++column;
    }
    keyCount = column;
    header.InitIteration(CVokDocHeaderObj::injectedList);
    while (CVokPropertyObj* inj = VokAsProperty(header.GetNext(CVokDocHeaderObj::injectedList))) {
        raise(widths, column, len(inj->GetName()));
        raise(widths, column, len(inj->GetValue()) + 2);
        ++column;
    }
}

void raiseFromRow(std::vector<int>& widths, CVokDocRowObj& row) {
    size_t column = 0;
    CVokPropertyObj* last = nullptr;
    forEachProp(row, CVokDocRowObj::keyProperty, [&](CVokPropertyObj& key) {
        raise(widths, column++, len(key.GetValue()) + 2);
        last = &key;
    });
    if (last != nullptr) {
        raise(widths, column - 1, len(last->GetName()) + subTypeExtra(row));
    }
    forEachProp(row, CVokDocRowObj::injectedProperty,
                [&](CVokPropertyObj& inj) { raise(widths, column++, len(inj.GetValue()) + 2); });
}

void appendHeaderLine(std::string& out, CVokDocHeaderObj& header, const std::vector<int>& widths,
                      size_t keyCount) {
    out += ':';
    size_t column = 0;
    header.InitIteration(CVokDocHeaderObj::keyList);
    while (CVokPropertyObj* key = VokAsProperty(header.GetNext(CVokDocHeaderObj::keyList))) {
        if (column > 0) {
            out += " | ";
        }
        const size_t start = out.size();
        out += key->GetName().view();
        if (key->IsValueOptional()) {
            if (key->GetValue().IsEmpty()) {
                out += "(OPT)";
            } else {
                out += "(OPT='";
                out += key->GetValue().view();
                out += "')";
            }
        }
        padFrom(out, start, widthAt(widths, column));
        ++column;
    }
    out += " = ";
    size_t injected = 0;
    header.InitIteration(CVokDocHeaderObj::injectedList);
    while (CVokPropertyObj* inj = VokAsProperty(header.GetNext(CVokDocHeaderObj::injectedList))) {
        if (injected++ > 0) {
            out += " | ";
        }
        const size_t start = out.size();
        out += inj->GetName().view();
        padFrom(out, start, widthAt(widths, keyCount + injected - 1));
    }
    out += " ;\n";
}

void appendRowLine(std::string& out, CVokDocRowObj& row, const std::vector<int>& widths) {
    out += ' ';
    size_t column = 0;
    // The last key cell carries the sub type suffix, so each cell is closed when the next one
    // (or the end of the keys) is seen.
    size_t openCell = std::string::npos;
    forEachProp(row, CVokDocRowObj::keyProperty, [&](CVokPropertyObj& key) {
        if (column > 0) {
            padFrom(out, openCell, widthAt(widths, column - 1));
            out += " | ";
        }
        openCell = out.size();
        appendQuoted(out, key.GetValue().view());
        ++column;
    });
    if (column > 0) {
        appendSubTypeSuffix(out, row);
        padFrom(out, openCell, widthAt(widths, column - 1));
    }
    out += " = ";
    const size_t keyCount = column;
    forEachProp(row, CVokDocRowObj::injectedProperty, [&](CVokPropertyObj& inj) {
        if (column > keyCount) {
            out += " | ";
        }
        const size_t start = out.size();
        appendQuoted(out, inj.GetValue().view());
        padFrom(out, start, widthAt(widths, column));
        ++column;
    });
    bool first = true;
    forEachProp(row, CVokDocRowObj::addedProperty, [&](CVokPropertyObj& added) {
        out += first ? " : " : " , ";
        first = false;
        out += added.GetName().view();
        out += " = ";
        appendQuoted(out, added.GetValue().view());
    });
    out += '\n';
}

void flush(std::ostream& out, std::string& buffer) {
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    buffer.clear();
}

} // namespace

void CVokPartList::QuoteValue(CString& value) {
    std::string quoted;
    quoted.reserve(static_cast<size_t>(value.GetLength()) + 2);
    appendQuoted(quoted, value.view());
    value = CString(std::move(quoted));
}

void CVokPartList::PadToWidth(CString& text, int width) {
    if (text.GetLength() < width) {
        text += CString(' ', width - text.GetLength());
    }
}

void CVokPartList::WriteFileHeader(std::ostream& out) {
    out << "FILE_TYPE = MULTI_PHYS_TABLE;\n\n";
    theLineMap.AddNone();
    theLineMap.AddNone();
}

void CVokPartList::WriteFileEnd(std::ostream& out) {
    out << "END.\n\n";
    theLineMap.AddNone();
    theLineMap.AddNone();
}

void CVokPartList::writePart(std::string& out, CVokDocPartObj& part, std::vector<int>& widths) {
    out += "PART '";
    out += part.GetName().view();
    out += "'\n";
    theLineMap.AddPart(&part);

    CVokDocHeaderObj* header = part.GetHeaderObj();
    if (header == nullptr) {
        out += "END_PART\n\n";
        theLineMap.AddNone();
        theLineMap.AddNone();
        return;
    }

    header->InitIteration(CVokDocHeaderObj::globalList);
    while (CVokPropertyObj* global = VokAsProperty(header->GetNext(CVokDocHeaderObj::globalList))) {
        out += global->GetName().view();
        out += '=';
        if (global->GetValue().IsEmpty()) {
            out += "''";
        } else {
            out += global->GetValue().view();
        }
        out += '\n';
        theLineMap.AddProperty(global);
    }
    out += '\n';
    line(out, kBanner);
    theLineMap.AddNone();
    theLineMap.AddNone();

    size_t keyCount = 0;
    raiseFromHeader(widths, *header, keyCount);
    part.InitRowIteration();
    while (CVokDocRowObj* row = part.GetNextRow()) {
        raiseFromRow(widths, *row);
    }

    appendHeaderLine(out, *header, widths, keyCount);
    theLineMap.AddHeader(header);
    line(out, kBanner);
    theLineMap.AddNone();

    part.InitRowIteration();
    while (CVokDocRowObj* row = part.GetNextRow()) {
        appendRowLine(out, *row, widths);
        theLineMap.AddRow(row);
    }

    out += "\nEND_PART\n\n";
    theLineMap.AddNone();
    theLineMap.AddNone();
    theLineMap.AddNone();
}

int CVokPartList::Write(std::ostream& out) {
    theLineMap.RemoveAll();
    // Widths for every column a part needs, so that wide parts are neither cut nor overflow.
    std::vector<int> widths(kInitialColumns, 0);
    WriteFileHeader(out);
    std::string buffer;
    InitIteration(0);
    while (CVokDocPartObj* part = VokAsPart(GetNext(0))) {
        writePart(buffer, *part, widths);
        if (buffer.size() >= (1u << 20)) {
            flush(out, buffer);
        }
    }
    flush(out, buffer);
    WriteFileEnd(out);
    return 1;
}
