/*
 * Turns model parts into table text. Small adapters walk a part, its header and its rows and hand
 * names and values to CVokTableText, so that a whole table, one part in a string and a table
 * written part by part share one path. A whole-table write also records in the global theLineMap
 * which object each line came from; the map is cleared first and filled in writing order, so head,
 * parts and end must keep that order. Single parts and streamed tables leave the map alone.
 */
#include <memory>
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
        // GetNext moves pos on before fn runs. A null here ends the whole walk, so properties
        // behind such an element are not written either.
        CVokPropertyObj* prop = VokAsProperty(list.GetNext(pos));
        if (prop == nullptr) {
            return;
        }
        fn(*prop);
    }
}

// A model text as written: the model's own, or the one standing in for it.
class Texts {
public:
    explicit Texts(const CVokTextStandIns* standIns) : m_standIns(standIns) {}
    std::string_view operator()(const CString& text) const {
        if (m_standIns != nullptr) {
            // The key is the text's address, not its content, so callers must pass the model's own
            // CString and never a copy: two equal names in two rows are replaced separately. The
            // view returned points into the map or the model and is good only while that text
            // stays unchanged.
            if (const auto it = m_standIns->find(&text); it != m_standIns->end()) {
                return it->second.view();
            }
        }
        return text.view();
    }

private:
    const CVokTextStandIns* m_standIns;
};

// A row of the model as the table text reads it.
class ModelRow {
public:
    ModelRow(CVokDocRowObj& row, Texts texts) : m_row(row), m_texts(texts) {}
    CVokDocRowObj& Obj() const { return m_row; }

    template <class Fn>
    void Keys(Fn fn) {
        forEachProp(m_row, CVokDocRowObj::keyProperty,
                    [&](CVokPropertyObj& p) { fn(m_texts(p.GetName()), m_texts(p.GetValue())); });
    }
    int SubType() const { return m_row.GetSubType(); }
    std::string_view SubString() const { return m_texts(m_row.GetSubString()); }
    template <class Fn>
    void Injected(Fn fn) {
        forEachProp(m_row, CVokDocRowObj::injectedProperty,
                    [&](CVokPropertyObj& p) { fn(m_texts(p.GetValue())); });
    }
    template <class Fn>
    void Added(Fn fn) {
        forEachProp(m_row, CVokDocRowObj::addedProperty,
                    [&](CVokPropertyObj& p) { fn(m_texts(p.GetName()), m_texts(p.GetValue())); });
    }

private:
    CVokDocRowObj& m_row;
    Texts m_texts;
};

// A part of the model as the table text reads it, through the model's cursors; every line
// written goes into theLineMap with the object it came from, unless the text is not the
// document's (a part put on the clipboard).
class ModelPart {
public:
    explicit ModelPart(CVokDocPartObj& part, Texts texts = Texts(nullptr), bool bLineMap = true,
                       VokPartTextRows rows = VokPartTextRows::all,
                       const CVokDocRowObj* pOnly = nullptr)
        : m_part(part), m_header(part.GetHeaderObj()), m_texts(texts), m_bLineMap(bLineMap),
          m_rows(rows), m_pOnly(pOnly) {}

    std::string_view Name() const { return m_texts(m_part.GetName()); }
    bool HasHeader() const { return m_header != nullptr; }
    template <class Fn>
    void Globals(Fn fn) {
        eachHeaderProp(CVokDocHeaderObj::globalList, [&](CVokPropertyObj& p) {
            fn(p, m_texts(p.GetName()), m_texts(p.GetValue()));
        });
    }
    template <class Fn>
    void Keys(Fn fn) {
        eachHeaderProp(CVokDocHeaderObj::keyList, [&](CVokPropertyObj& p) {
            fn(m_texts(p.GetName()), m_texts(p.GetValue()), p.IsValueOptional() != 0);
        });
    }
    template <class Fn>
    void Injected(Fn fn) {
        eachHeaderProp(CVokDocHeaderObj::injectedList, [&](CVokPropertyObj& p) {
            fn(m_texts(p.GetName()), m_texts(p.GetValue()));
        });
    }
    template <class Fn>
    void Rows(Fn fn) {
        if (m_rows == VokPartTextRows::none) {
            return;
        }
        // Rows are found with the part's own cursor, which is reset here and left at the end, so
        // fn must not walk the same part's rows.
        m_part.InitRowIteration();
        while (CVokDocRowObj* row = m_part.GetNextRow()) {
            if (m_rows == VokPartTextRows::one && row != m_pOnly) {
                continue;
            }
            ModelRow r(*row, m_texts);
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
        // m_header is used untested, so HasHeader must hold before Globals, Keys or Injected is
        // called. The walk ends at the first element that is no property.
        m_header->InitIteration(list);
        while (CVokPropertyObj* p = VokAsProperty(m_header->GetNext(list))) {
            fn(*p);
        }
    }

    CVokDocPartObj& m_part;
    CVokDocHeaderObj* m_header;
    Texts m_texts;
    bool m_bLineMap;
    VokPartTextRows m_rows;
    const CVokDocRowObj* m_pOnly;
};

void writeTable(CVokPartList& parts, std::ostream& out, const CVokTextStandIns* standIns) {
    theLineMap.RemoveAll();
    parts.WriteFileHeader(out);
    {
        // The block ends the text writer before the file's end goes straight to out, so none of
        // its output can land behind that end.
        CVokTableText text(out);
        parts.InitIteration(0);
        while (CVokDocPartObj* part = VokAsPart(parts.GetNext(0))) {
            ModelPart source(*part, Texts(standIns));
            text.WritePart(source);
        }
    }
    parts.WriteFileEnd(out);
}

} // namespace

std::string VokPartTableText(CVokDocPartObj& part, VokPartTextRows rows,
                             const CVokDocRowObj* pRow) {
    CVokTableText text;
    text.Append(kVokFileHeader);
    ModelPart source(part, Texts(nullptr), false, rows, pRow);
    text.WritePart(source);
    text.Append(kVokFileEnd);
    return std::string(text.Text());
}

CVokPartTextWriter::CVokPartTextWriter(std::ostream& out)
    : m_out(out), m_text(std::make_unique<CVokTableText>(out)) {
    m_out << kVokFileHeader;
}

// Defined here because the header only declares CVokTableText, and unique_ptr needs the full type
// to delete it.
CVokPartTextWriter::~CVokPartTextWriter() = default;

void CVokPartTextWriter::WritePart(CVokDocPartObj& part) {
    VokWritePartText(*m_text, part);
    m_text->Flush();
}

void CVokPartTextWriter::Finish() {
    // Dropped first so that the end is the last thing written; no part may be written after this.
    // The destructor does not write the end, so a table without a Finish call lacks it.
    m_text.reset();
    m_out << kVokFileEnd;
}

void VokWritePartText(CVokTableText& text, CVokDocPartObj& part) {
    ModelPart source(part, Texts(nullptr), false);
    text.WritePart(source);
}

void CVokPartList::QuoteValue(CString& value) {
    std::string quoted;
    // Room for the value and its two quote marks: 5 characters reserve 7. The string grows past
    // that if quoting adds more.
    quoted.reserve(static_cast<size_t>(value.GetLength()) + 2);
    CVokTableText::AppendQuoted(quoted, value.view());
    value = CString(std::move(quoted));
}

void CVokPartList::PadToWidth(CString& text, int width) {
    // Pads on the right and never cuts: "ab" at width 5 gains three spaces, while a text of 6
    // characters stays as it is.
    if (text.GetLength() < width) {
        text += CString(' ', width - text.GetLength());
    }
}

void CVokPartList::WriteFileHeader(std::ostream& out) {
    out << kVokFileHeader;
    // One empty entry for each line of the head; the number must follow kVokFileHeader if its
    // lines change, or later entries fall out of step.
    theLineMap.AddNone();
    theLineMap.AddNone();
}

void CVokPartList::WriteFileEnd(std::ostream& out) {
    out << kVokFileEnd;
    theLineMap.AddNone();
    theLineMap.AddNone();
}

int CVokPartList::Write(std::ostream& out) {
    writeTable(*this, out, nullptr);
    return 1;
}

int CVokPartList::Write(std::ostream& out, const CVokTextStandIns& standIns) {
    writeTable(*this, out, &standIns);
    return 1;
}
