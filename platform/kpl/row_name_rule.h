#pragma once

// The row name rule of row_name.h, written piece by piece into any sink; only the reader's
// sources include this.

#include "kpl/kpl.h"
#include "kpl/row_name.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace kpl {

// The keys as the rule reads them: keys.size(), and keys.name(i) and keys.value(i) for each.
struct RowKeySpan {
    std::span<const kplRowKey> keys;
    size_t size() const { return keys.size(); }
    std::string_view name(size_t i) const { return keys[i].name; }
    std::string_view value(size_t i) const { return keys[i].value; }
};

// out.append(std::string_view) receives the name's pieces in order.
template <class Out, class Keys>
void rowNameTo(Out& out, std::string_view partName, const Keys& keys, int subType,
               std::string_view subString) {
    if (subType == kplSubtypeName) {
        out.append(subString);
        return;
    }
    const size_t n = keys.size();
    auto isPack = [&](size_t i) { return keys.name(i) == "PACK_TYPE"; };
    std::string_view pack;
    for (size_t i = 0; i < n; ++i) {
        if (isPack(i)) {
            pack = keys.value(i);
        }
    }
    out.append(partName);
    if (!pack.empty()) {
        out.append("_");
        out.append(pack);
    }
    if (subType == kplSubtypeSuffix) {
        out.append("-");
        out.append(subString);
        return;
    }
    auto joined = [&](size_t i) { return !isPack(i) && !keys.value(i).empty(); };
    size_t count = 0;
    size_t last = 0;
    for (size_t i = 0; i < n; ++i) {
        if (joined(i)) {
            ++count;
            last = i;
        }
    }
    // The keys joined as a lone "-" count as no keys.
    if (count == 1 && keys.value(last) == "-") {
        return;
    }
    bool first = true;
    for (size_t i = 0; i < n; ++i) {
        if (joined(i)) {
            out.append(first ? std::string_view("-") : std::string_view(","));
            first = false;
            out.append(keys.value(i));
        }
    }
}

} // namespace kpl
