#include "vok/check/read_part.h"

namespace {

std::string_view view(const char* s) {
    return s != nullptr ? std::string_view(s) : std::string_view();
}

// Appends the properties of class propClass of a part or row; the number appended. bytes grows
// by the length of their texts.
std::uint32_t appendProps(kplHandle owner, int propClass, std::vector<CVokReadPart::Text>& into,
                          size_t& bytes) {
    const size_t before = into.size();
    kplHandle props = kplStartGenProps(owner, propClass);
    while (kplHandle prop = kplGenProps(props)) {
        // Only header keys carry the flag; the reader answers 0 for every other property.
        const CVokReadPart::Text& t = into.emplace_back(CVokReadPart::Text{
            view(kplPropName(prop)), view(kplPropValue(prop)), kplPropIsOpt(prop) != 0});
        bytes += t.name.size() + t.value.size();
    }
    kplStopGen(props);
    return static_cast<std::uint32_t>(into.size() - before);
}

} // namespace

void CVokReadPart::Read(kplHandle part) {
    m_name = view(kplPptName(part));
    m_globals.clear();
    m_keys.clear();
    m_injected.clear();
    m_rows.clear();
    m_rowTexts.clear();
    m_textBytes = m_name.size();
    appendProps(part, kplPropGlobal, m_globals, m_textBytes);
    appendProps(part, kplPropKey, m_keys, m_textBytes);
    appendProps(part, kplPropInjected, m_injected, m_textBytes);
    kplHandle rows = kplStartGenPptParts(part);
    while (kplHandle row = kplGenPptParts(rows)) {
        RowTexts r;
        r.name = view(kplPptPartName(row));
        r.subType = kplPptPartSubtypeClass(row);
        r.subString = view(kplPptPartSubtypeString(row));
        r.first = static_cast<std::uint32_t>(m_rowTexts.size());
        r.keys = appendProps(row, kplPropKey, m_rowTexts, m_textBytes);
        r.injected = appendProps(row, kplPropInjected, m_rowTexts, m_textBytes);
        r.added = appendProps(row, kplPropAdded, m_rowTexts, m_textBytes);
        m_rows.push_back(r);
    }
    kplStopGen(rows);
}
