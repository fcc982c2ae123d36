#pragma once

#include <span>
#include <string>
#include <string_view>

// The one implementation of the row name rule, shared by the reader (which names the rows it
// reads) and the model (which renames rows as they are edited).
struct kplRowKey {
    std::string_view name;
    std::string_view value;
};

// Sub type 1 names the row by subString alone; 2 is part + pack + "-" + subString; any other
// value is part + pack + "-" + the non-empty key values joined by ",". A key named exactly
// "PACK_TYPE" supplies the pack ("_" + its value when not empty); a lone "-" of keys counts as
// no keys.
std::string kplRowName(std::string_view partName, std::span<const kplRowKey> keys, int subType,
                       std::string_view subString);

// The same name, written into out (whose room is reused from call to call).
void kplRowNameInto(std::string& out, std::string_view partName, std::span<const kplRowKey> keys,
                    int subType, std::string_view subString);
