#include "vok/file/table_text.h"

#include "vok/model/row_obj.h"

void CVokTableText::Flush() {
    if (!m_buffer.empty()) {
        m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        m_buffer.clear();
    }
}

void CVokTableText::AppendQuoted(std::string& out, std::string_view value) {
    const bool apostrophe = value.find('\'') != std::string_view::npos;
    if (apostrophe && value.find('"') != std::string_view::npos) {
        out += value;
        return;
    }
    const char q = apostrophe ? '"' : '\'';
    out += q;
    out += value;
    out += q;
}

size_t CVokTableText::SubTypeExtra(int subType, std::string_view subString) {
    switch (subType) {
    case CVokDocRowObj::subTypeName:
        return subString.size() + 2;
    case CVokDocRowObj::subTypeSuffix:
        return subString.size() + 3;
    case CVokDocRowObj::subTypeDefault:
        return 3;
    default:
        return 2;
    }
}

void CVokTableText::AppendSubTypeSuffix(int subType, std::string_view subString) {
    switch (subType) {
    case CVokDocRowObj::subTypeName:
        m_buffer += "(~";
        m_buffer += subString;
        m_buffer += ')';
        break;
    case CVokDocRowObj::subTypeDefault:
        m_buffer += "(!)";
        break;
    default:
        m_buffer += '(';
        m_buffer += subString;
        m_buffer += ')';
        break;
    }
}
