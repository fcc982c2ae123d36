/*
 * Both forms run the shared rule template through a sink that appends to a std::string, the
 * returning form by handing a fresh string to the other.
 */
#include "kpl/row_name.h"
#include "kpl/row_name_rule.h"

namespace {

struct StringOut {
    std::string& text;
    void append(std::string_view piece) { text += piece; }
};

} // namespace

std::string kplRowName(std::string_view partName, std::span<const kplRowKey> keys, int subType,
                       std::string_view subString) {
    std::string name;
    kplRowNameInto(name, partName, keys, subType, subString);
    return name;
}

void kplRowNameInto(std::string& out, std::string_view partName, std::span<const kplRowKey> keys,
                    int subType, std::string_view subString) {
    // Emptied before the inputs are read, so none of the views may point into out.
    out.clear();
    StringOut sink{out};
    kpl::rowNameTo(sink, partName, kpl::RowKeySpan{keys}, subType, subString);
}
