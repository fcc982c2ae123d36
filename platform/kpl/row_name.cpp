#include "kpl/row_name.h"

std::string kplRowName(std::string_view partName, std::span<const kplRowKey> keys, int subType,
                       std::string_view subString) {
    if (subType == 1) {
        return std::string(subString);
    }
    std::string pack;
    std::string joined;
    for (const kplRowKey& key : keys) {
        if (key.name == "PACK_TYPE") {
            pack.assign(key.value);
        } else if (!key.value.empty()) {
            if (!joined.empty()) {
                joined += ',';
            }
            joined += key.value;
        }
    }
    std::string name(partName);
    if (!pack.empty()) {
        name += '_';
        name += pack;
    }
    if (subType == 2) {
        name += '-';
        name += subString;
        return name;
    }
    if (joined == "-") {
        joined.clear();
    }
    if (!joined.empty()) {
        name += '-';
        name += joined;
    }
    return name;
}
