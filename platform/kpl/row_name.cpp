#include "kpl/row_name.h"

std::string kplRowName(std::string_view partName, std::span<const kplRowKey> keys, int subType,
                       std::string_view subString) {
    std::string name;
    kplRowNameInto(name, partName, keys, subType, subString);
    return name;
}

void kplRowNameInto(std::string& out, std::string_view partName, std::span<const kplRowKey> keys,
                    int subType, std::string_view subString) {
    if (subType == 1) {
        out.assign(subString);
        return;
    }
    std::string_view pack;
    for (const kplRowKey& key : keys) {
        if (key.name == "PACK_TYPE") {
            pack = key.value;
        }
    }
    out.assign(partName);
    if (!pack.empty()) {
        out += '_';
        out += pack;
    }
    if (subType == 2) {
        out += '-';
        out += subString;
        return;
    }
    const size_t base = out.size();
    for (const kplRowKey& key : keys) {
        if (key.name != "PACK_TYPE" && !key.value.empty()) {
            out += out.size() == base ? '-' : ',';
            out += key.value;
        }
    }
    // The keys joined as a lone "-" count as no keys.
    if (out.size() == base + 2 && out[base + 1] == '-') {
        out.resize(base);
    }
}
