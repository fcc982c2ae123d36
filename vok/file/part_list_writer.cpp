#include <string_view>

#include "vok/file/line_map.h"
#include "vok/file/part_list.h"
#include "vok/file/table_text.h"

namespace {

// Walks list k of owner like its cursor would, stopping at the first element that is no
// property, without going through the cursor: the writer visits every row property twice.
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

// A row of the model as the table text reads it.
class ModelRow {
public:
    explicit ModelRow(CVokDocRowObj& row) : m_row(row) {}
    CVokDocRowObj& Obj() const { return m_row; }

    template <class Fn>
    void Keys(Fn fn) {
        forEachProp(m_row, CVokDocRowObj::keyProperty,
                    [&](CVokPropertyObj& p) { fn(p.GetName().view(), p.GetValue().view()); });
    }
    int SubType() const { return m_row.GetSubType(); }
    std::string_view SubString() const { return m_row.GetSubString().view(); }
    template <class Fn>
    void Injected(Fn fn) {
        forEachProp(m_row, CVokDocRowObj::injectedProperty,
                    [&](CVokPropertyObj& p) { fn(p.GetValue().view()); });
    }
    template <class Fn>
    void Added(Fn fn) {
        forEachProp(m_row, CVokDocRowObj::addedProperty,
                    [&](CVokPropertyObj& p) { fn(p.GetName().view(), p.GetValue().view()); });
    }

private:
    CVokDocRowObj& m_row;
};

// A part of the model as the table text reads it, through the model's cursors; every line
// written goes into theLineMap with the object it came from, unless the text is not the
// document's (a part put on the clipboard).
class ModelPart {
public:
    explicit ModelPart(CVokDocPartObj& part, bool bLineMap = true,
                       VokPartTextRows rows = VokPartTextRows::all,
                       const CVokDocRowObj* pOnly = nullptr)
        : m_part(part), m_header(part.GetHeaderObj()), m_bLineMap(bLineMap), m_rows(rows),
          m_pOnly(pOnly) {}

    std::string_view Name() const { return m_part.GetName().view(); }
    bool HasHeader() const { return m_header != nullptr; }
    template <class Fn>
    void Globals(Fn fn) {
        eachHeaderProp(CVokDocHeaderObj::globalList,
                       [&](CVokPropertyObj& p) { fn(p, p.GetName().view(), p.GetValue().view()); });
    }
    template <class Fn>
    void Keys(Fn fn) {
        eachHeaderProp(CVokDocHeaderObj::keyList, [&](CVokPropertyObj& p) {
            fn(p.GetName().view(), p.GetValue().view(), p.IsValueOptional() != 0);
        });
    }
    template <class Fn>
    void Injected(Fn fn) {
        eachHeaderProp(CVokDocHeaderObj::injectedList,
                       [&](CVokPropertyObj& p) { fn(p.GetName().view(), p.GetValue().view()); });
    }
    template <class Fn>
    void Rows(Fn fn) {
        if (m_rows == VokPartTextRows::none) {
            return;
        }
        m_part.InitRowIteration();
        while (CVokDocRowObj* row = m_part.GetNextRow()) {
            if (m_rows == VokPartTextRows::one && row != m_pOnly) {
                continue;
            }
            ModelRow r(*row);
            fn(r);
        }
    }

    void PartLine() {
        if (m_bLineMap) {
            theLineMap.AddPart(&m_part);
        }
    }
    void GlobalLine(CVokPropertyObj& prop) {
        if (m_bLineMap) {
            theLineMap.AddProperty(&prop);
        }
    }
    void HeaderLine() {
        if (m_bLineMap) {
            theLineMap.AddHeader(m_header);
        }
    }
    void RowLine(const ModelRow& row) {
        if (m_bLineMap) {
            theLineMap.AddRow(&row.Obj());
        }
    }
    void NoneLines(int n) {
        while (m_bLineMap && n-- > 0) {
            theLineMap.AddNone();
        }
    }

private:
    template <class Fn>
    void eachHeaderProp(int list, Fn fn) {
        m_header->InitIteration(list);
        while (CVokPropertyObj* p = VokAsProperty(m_header->GetNext(list))) {
            fn(*p);
        }
    }

    CVokDocPartObj& m_part;
    CVokDocHeaderObj* m_header;
    bool m_bLineMap;
    VokPartTextRows m_rows;
    const CVokDocRowObj* m_pOnly;
};

} // namespace

std::string VokPartTableText(CVokDocPartObj& part, VokPartTextRows rows,
                             const CVokDocRowObj* pRow) {
    CVokTableText text;
    text.Append(kVokFileHeader);
    ModelPart source(part, false, rows, pRow);
    text.WritePart(source);
    text.Append(kVokFileEnd);
    return std::string(text.Text());
}

void CVokPartList::QuoteValue(CString& value) {
    std::string quoted;
    quoted.reserve(static_cast<size_t>(value.GetLength()) + 2);
    CVokTableText::AppendQuoted(quoted, value.view());
    value = CString(std::move(quoted));
}

void CVokPartList::PadToWidth(CString& text, int width) {
    if (text.GetLength() < width) {
        text += CString(' ', width - text.GetLength());
    }
}

void CVokPartList::WriteFileHeader(std::ostream& out) {
    out << kVokFileHeader;
    theLineMap.AddNone();
    theLineMap.AddNone();
}

void CVokPartList::WriteFileEnd(std::ostream& out) {
    out << kVokFileEnd;
    theLineMap.AddNone();
    theLineMap.AddNone();
}

int CVokPartList::Write(std::ostream& out) {
    theLineMap.RemoveAll();
    WriteFileHeader(out);
    {
        CVokTableText text(out);
        InitIteration(0);
        while (CVokDocPartObj* part = VokAsPart(GetNext(0))) {
            ModelPart source(*part);
            text.WritePart(source);
        }
    }
    WriteFileEnd(out);
    return 1;
}
