#include "vok/file/part_list.h"

#include "kpl/kpl.h"
#include "vok/file/parser.h"

#include <algorithm>
#include <functional>

CVokPartList::CVokPartList() : m_pParser(new CVokParser) {}

CVokPartList::~CVokPartList() {
    delete m_pParser;
}

int CVokPartList::LoadFile(const char* path) {
    // Loading builds a table, it does not edit one.
    const CVokUndoSuspend loading;
    m_pParser->SetFileName(CString(path));
    if (m_pParser->Open() != 0) {
        return 0;
    }
    return BuildParts();
}

namespace {

// Appends every property the parser offers to list k of target; the parent is set by the caller's
// add function.
template <class Add>
void readProps(CVokParser& parser, Add add) {
    while (parser.NextProp() == 0) {
        CString name, value;
        parser.GetPropName(name);
        parser.GetPropValue(value);
        add(new CVokPropertyObj(std::move(name), std::move(value)));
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
    m_sourceLines.clear();
    // Only a whole load keeps lines: a part by part read frees each part before the next.
    m_keepLines = true;
    int read;
    while ((read = ReadNextPart()) == 1) {
    }
    m_keepLines = false;
    // Sorted once the load is done, a refused one included.
    std::sort(m_sourceLines.begin(), m_sourceLines.end(), [](const auto& a, const auto& b) {
        return std::less<const void*>()(a.first, b.first);
    });
    return read == 0 ? 1 : 0;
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
    readProps(parser, [&](CVokPropertyObj* p) { header->AddObj(p, CVokDocHeaderObj::globalList); });
    if (parser.StartPptProps(kplPropKey) != 0) {
        return -1;
    }
    while (parser.NextProp() == 0) {
        CString propName, value;
        parser.GetPropName(propName);
        parser.GetPropValue(value);
        auto* key = new CVokPropertyObj(std::move(propName), std::move(value));
        // The reader answers 0 for an optional key.
        const bool optional = parser.IsPropOptional() == 0;
        key->SetValueOptional(optional ? 1 : 0);
        header->AddObj(key, CVokDocHeaderObj::keyList);
    }
    if (parser.StartPptProps(kplPropInjected) != 0) {
        return -1;
    }
    readProps(parser,
              [&](CVokPropertyObj* p) { header->AddObj(p, CVokDocHeaderObj::injectedList); });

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
        readProps(parser, [&](CVokPropertyObj* p) {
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
        readProps(parser, [&](CVokPropertyObj* p) {
            row->AddPropertyObj(p, CVokDocRowObj::injectedProperty, 0);
        });
        if (parser.StartPartProps(kplPropAdded) != 0) {
            return -1;
        }
        readProps(parser, [&](CVokPropertyObj* p) {
            row->AddPropertyObj(p, CVokDocRowObj::addedProperty, 0);
        });
    }
    return 1;
}
