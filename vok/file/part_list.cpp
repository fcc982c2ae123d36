#include "vok/file/part_list.h"

#include "kpl/kpl.h"
#include "kpl/part_scan.h"
#include "kpl/row_name.h"
#include "vok/file/parser.h"
#include "vok/model/model_delete.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

CVokPartList::CVokPartList() : m_pParser(new CVokParser) {}

CVokPartList::~CVokPartList() {
    delete m_pParser;
}

// Hands each part the scan reads to the list as it comes.
class CVokPartList::PartSink final : public kplPartSink {
public:
    explicit PartSink(CVokPartList& list) : m_list(list) {}
    void part(const kplScanPart& part) override { m_list.AddScannedPart(part); }

private:
    CVokPartList& m_list;
};

int CVokPartList::LoadFile(const char* path) {
    // Loading builds a table, it does not edit one.
    const CVokUndoSuspend loading;
    m_pParser->SetFileName(CString(path));
    // Nothing of an earlier read stays open beside the parts built now.
    m_pParser->Close();
    CObList& parts = *GetList(0);
    const int before = parts.GetCount();
    BeginLoad();
    PartSink sink(*this);
    const int read = kplScanPptFile(path, sink);
    EndLoad();
    if (read != 1) {
        // A refused file leaves the list as it was: the parts read before the problem go.
        std::vector<std::pair<const void*, int>>().swap(m_sourceLines);
        if (before == 0) {
            VokDeleteAllParts(*this);
        }
        while (parts.GetCount() > before) {
            CObject* last = parts.GetTail();
            DeleteObjAt(parts.GetCount() - 1, 0);
            VokDeletePart(VokAsPart(last));
        }
    }
    return read == 1 ? 1 : 0;
}

void CVokPartList::BeginLoad() {
    std::vector<std::pair<const void*, int>>().swap(m_sourceLines);
    // Only a whole load keeps lines: a part by part read frees each part before the next.
    m_keepLines = m_keepSourceLines;
    // Nothing built is freed before the load is done, so the slots need not hold their texts.
    m_pValues = std::make_unique<CVokSharedTexts>(CVokSharedTexts::Slots::borrow);
}

void CVokPartList::EndLoad() {
    m_keepLines = false;
    // Held on, the slots would make the first edit of each of their values copy it.
    m_pValues.reset();
    // Sorted once the load is done, a refused one included.
    std::sort(m_sourceLines.begin(), m_sourceLines.end(), [](const auto& a, const auto& b) {
        return std::less<const void*>()(a.first, b.first);
    });
}

namespace {

// The names of one part's properties as the loader shares them: a header column lends its name
// to that column of every row, and an added property's name serves every row of the part that
// has it. Only a few names are kept, so that a table of ever new names costs no long searches.
class PartNames {
public:
    // The name the reader keeps at address, or null; hint is the column it is likely to be at,
    // or -1.
    const CVokSharedName* FindAt(const char* address, int hint) const {
        if (hint >= 0 && static_cast<size_t>(hint) < m_names.size() &&
            m_names[static_cast<size_t>(hint)].address == address) {
            return &m_names[static_cast<size_t>(hint)].name;
        }
        for (const Entry& entry : m_names) {
            if (entry.address == address) {
                return &entry.name;
            }
        }
        return nullptr;
    }
    // The name of this text, or null; hint as for FindAt.
    const CVokSharedName* Find(std::string_view text, int hint) const {
        if (hint >= 0 && static_cast<size_t>(hint) < m_names.size() &&
            m_names[static_cast<size_t>(hint)].name.Get().view() == text) {
            return &m_names[static_cast<size_t>(hint)].name;
        }
        for (const Entry& entry : m_names) {
            if (entry.name.Get().view() == text) {
                return &entry.name;
            }
        }
        return nullptr;
    }
    void Add(const char* address, const CVokSharedName& name) {
        if (m_names.size() < kMaxNames) {
            m_names.push_back({address, name});
        }
    }

private:
    static constexpr size_t kMaxNames = 64;
    struct Entry {
        const char* address;
        CVokSharedName name;
    };
    std::vector<Entry> m_names;
};

// Hands every property the parser offers to add, which links it and sets its parent. The first
// property stands at column first of names, the others after it (first -1: they have no column).
template <class Add>
void readProps(CVokParser& parser, PartNames& names, CVokSharedTexts& values, int first, Add add) {
    const int step = first >= 0 ? 1 : 0;
    for (int column = first; parser.NextProp() == 0; column += step) {
        const char* address = parser.PropNameAddress();
        const CVokSharedName* name = names.FindAt(address, column);
        // Measured only when the address is new: rows name their columns by the header's text.
        const std::string_view text = name == nullptr ? parser.PropNameText() : std::string_view();
        if (name == nullptr) {
            name = names.Find(text, column);
        }
        const CVokSharedName value = values.Share(parser.PropValueText());
        CVokPropertyObj* prop;
        if (name != nullptr) {
            prop = new CVokPropertyObj(*name, value);
        } else {
            prop = new CVokPropertyObj(CVokSharedName(CString(text)), value);
            names.Add(address, prop->GetSharedName());
        }
        add(prop);
    }
}

} // namespace

int CVokPartList::SourceLineOf(const void* obj) const {
    const auto it = std::lower_bound(
        m_sourceLines.begin(), m_sourceLines.end(), obj,
        [](const auto& entry, const void* p) { return std::less<const void*>()(entry.first, p); });
    return it != m_sourceLines.end() && it->first == obj ? it->second : 0;
}

int CVokPartList::BuildParts() {
    const CVokUndoSuspend loading;
    BeginLoad();
    int read;
    while ((read = ReadNextPart()) == 1) {
    }
    EndLoad();
    return read == 0 ? 1 : 0;
}

void CVokPartList::AddScannedPart(const kplScanPart& scanned) {
    if (!m_pValues) {
        m_pValues = std::make_unique<CVokSharedTexts>();
    }
    CVokSharedTexts& values = *m_pValues;
    CString name(scanned.name);
    auto* part = new CVokDocPartObj(name);
    // A part that cannot be built whole (out of memory) is not left half made.
    struct Guard {
        CVokDocPartObj* part;
        ~Guard() { VokDeletePart(part); }
    } guard{part};
    CVokDocHeaderObj* header = part->GetHeaderObj();
    for (const kplScanProp& global : scanned.globals) {
        header->AddObj(
            new CVokPropertyObj(CVokSharedName(CString(global.name)), values.Share(global.value)),
            CVokDocHeaderObj::globalList);
    }
    // A header column lends its name to that column of every row.
    std::vector<CVokSharedName> columns;
    columns.reserve(scanned.keys.size() + scanned.injected.size());
    for (const kplScanKey& key : scanned.keys) {
        auto* prop =
            new CVokPropertyObj(CVokSharedName(CString(key.name)), values.Share(key.value));
        prop->SetValueOptional(key.optional ? 1 : 0);
        header->AddObj(prop, CVokDocHeaderObj::keyList);
        columns.push_back(prop->GetSharedName());
    }
    for (std::string_view injected : scanned.injected) {
        auto* prop =
            new CVokPropertyObj(CVokSharedName(CString(injected)), CVokSharedName::Empty());
        header->AddObj(prop, CVokDocHeaderObj::injectedList);
        columns.push_back(prop->GetSharedName());
    }
    const size_t nKeys = scanned.keys.size();
    const size_t nColumns = columns.size();
    PartNames added;
    std::vector<kplRowKey> keys(nKeys);
    std::string rowName;
    for (const kplScanRow& scannedRow : scanned.rows) {
        const std::string_view* cells = scanned.cells.data() + scannedRow.firstCell;
        // The file holds no row names; the reader names rows by the same rule.
        for (size_t i = 0; i < nKeys; ++i) {
            keys[i] = kplRowKey{scanned.keys[i].name, cells[i]};
        }
        kplRowNameInto(rowName, scanned.name, keys, scannedRow.subClass, scannedRow.subString);
        CString rowNameText(rowName);
        auto* row = new CVokDocRowObj(rowNameText);
        part->AddRowObj(row);
        if (m_keepLines) {
            m_sourceLines.emplace_back(row, static_cast<int>(scannedRow.line));
        }
        for (size_t i = 0; i < nKeys; ++i) {
            row->AddPropertyObj(new CVokPropertyObj(columns[i], values.Share(cells[i])),
                                CVokDocRowObj::keyProperty, 0);
        }
        row->SetSubType(scannedRow.subClass);
        // An empty view may have no text behind it at all.
        if (!scannedRow.subString.empty()) {
            row->SetSubString(CString(scannedRow.subString));
        }
        for (size_t i = nKeys; i < nColumns; ++i) {
            row->AddPropertyObj(new CVokPropertyObj(columns[i], values.Share(cells[i])),
                                CVokDocRowObj::injectedProperty, 0);
        }
        // Rows name their added properties alike, mostly in the same order.
        const std::string_view* pair = cells + nColumns;
        for (uint32_t i = 0; i < scannedRow.nAdded; ++i, pair += 2) {
            const CVokSharedName* addedName = added.Find(pair[0], static_cast<int>(i));
            CVokPropertyObj* prop;
            if (addedName != nullptr) {
                prop = new CVokPropertyObj(*addedName, values.Share(pair[1]));
            } else {
                prop = new CVokPropertyObj(CVokSharedName(CString(pair[0])), values.Share(pair[1]));
                added.Add(pair[0].data(), prop->GetSharedName());
            }
            row->AddPropertyObj(prop, CVokDocRowObj::addedProperty, 0);
        }
    }
    guard.part = nullptr;
    AddObj(part, 0);
    if (m_keepLines) {
        m_sourceLines.emplace_back(part, static_cast<int>(scanned.line));
        m_sourceLines.emplace_back(header, static_cast<int>(scanned.headerLine));
    }
}

int CVokPartList::ReadNextPart() {
    if (m_pParser->NextPpt() != 0) {
        return 0;
    }
    return BuildCurrentPart();
}

int CVokPartList::BuildCurrentPart() {
    const CVokUndoSuspend loading;
    CVokParser& parser = *m_pParser;
    CString name;
    if (parser.GetPptName(name) != 0) {
        return -1;
    }
    auto* part = new CVokDocPartObj(name);
    AddObj(part, 0);
    auto* header = new CVokDocHeaderObj;
    part->SetHeaderObj(header);
    header->SetPart(part);
    if (m_keepLines) {
        int partLine = 0;
        int headerLine = 0;
        parser.GetPptLines(&partLine, &headerLine);
        m_sourceLines.emplace_back(part, partLine);
        m_sourceLines.emplace_back(header, headerLine);
    }

    if (parser.StartPptProps(kplPropGlobal) != 0) {
        return -1;
    }
    // Globals have names of their own; names holds the columns, keys then injected, then the
    // names of added properties as rows bring them.
    if (!m_pValues) {
        m_pValues = std::make_unique<CVokSharedTexts>();
    }
    CVokSharedTexts& values = *m_pValues;
    PartNames globals;
    readProps(parser, globals, values, -1,
              [&](CVokPropertyObj* p) { header->AddObj(p, CVokDocHeaderObj::globalList); });
    if (parser.StartPptProps(kplPropKey) != 0) {
        return -1;
    }
    PartNames names;
    int nKeys = 0;
    readProps(parser, names, values, 0, [&](CVokPropertyObj* key) {
        // The reader answers 0 for an optional key.
        const bool optional = parser.IsPropOptional() == 0;
        key->SetValueOptional(optional ? 1 : 0);
        header->AddObj(key, CVokDocHeaderObj::keyList);
        ++nKeys;
    });
    if (parser.StartPptProps(kplPropInjected) != 0) {
        return -1;
    }
    int nColumns = nKeys;
    readProps(parser, names, values, nKeys, [&](CVokPropertyObj* p) {
        header->AddObj(p, CVokDocHeaderObj::injectedList);
        ++nColumns;
    });

    if (parser.StartParts() != 0) {
        return -1;
    }
    while (parser.NextPart() == 0) {
        CString rowName;
        if (parser.GetPartName(rowName) != 0) {
            return -1;
        }
        auto* row = new CVokDocRowObj(rowName);
        part->AddRowObj(row);
        if (m_keepLines) {
            int rowLine = 0;
            parser.GetPartLine(&rowLine);
            m_sourceLines.emplace_back(row, rowLine);
        }
        if (parser.StartPartProps(kplPropKey) != 0) {
            return -1;
        }
        readProps(parser, names, values, 0, [&](CVokPropertyObj* p) {
            row->AddPropertyObj(p, CVokDocRowObj::keyProperty, 0);
        });
        CString subString;
        int subType = 0;
        parser.GetPartSubtypeString(subString);
        parser.GetPartSubtypeClass(&subType);
        row->SetSubType(subType);
        row->SetSubString(subString);
        if (parser.StartPartProps(kplPropInjected) != 0) {
            return -1;
        }
        readProps(parser, names, values, nKeys, [&](CVokPropertyObj* p) {
            row->AddPropertyObj(p, CVokDocRowObj::injectedProperty, 0);
        });
        if (parser.StartPartProps(kplPropAdded) != 0) {
            return -1;
        }
        // Rows name their added properties alike, mostly in the same order: the first row's
        // names follow the columns in names.
        readProps(parser, names, values, nColumns, [&](CVokPropertyObj* p) {
            row->AddPropertyObj(p, CVokDocRowObj::addedProperty, 0);
        });
    }
    return 1;
}
