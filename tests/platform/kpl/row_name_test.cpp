/*
 * Checks how a row gets its name from the part name, the keys, the sub type and the sub string.
 * Each case goes through kplRowName, which returns the name, and kplRowNameInto, which writes it
 * into a string of the caller, and both must give the same text.
 */
#include "kpl/row_name.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RowNameCase {
    const char* label;
    std::vector<kplRowKey> keys;
    int subType;
    const char* subString;
    const char* expected;
};

TEST(RowNameRule, NamesRowsFromPartPackAndKeys) {
    // Sub type 1 takes the sub string as the whole name, 2 puts it after a dash in place of the
    // keys, and 0 and 3 join the keys with commas. In the first case the pack gives R0805_SMD and
    // the other keys add -10K,1%. Keys that come to a single dash count as none.
    const std::vector<RowNameCase> cases = {
        {"default with pack",
         {{"PACK_TYPE", "SMD"}, {"VALUE", "10K"}, {"TOL", "1%"}},
         3,
         "",
         "R0805_SMD-10K,1%"},
        {"suffix ignores keys", {{"PACK_TYPE", "SMD"}, {"VALUE", "10K"}}, 2, "A", "R0805_SMD-A"},
        {"name is the sub string", {{"PACK_TYPE", "SMD"}, {"VALUE", "10K"}}, 1, "MYROW", "MYROW"},
        {"empty pack only", {{"PACK_TYPE", ""}}, 3, "", "R0805"},
        {"all empty keys", {{"VALUE", ""}, {"TOL", ""}}, 3, "", "R0805"},
        {"lone dash is no keys", {{"VALUE", "-"}}, 3, "", "R0805"},
        {"lone dash keeps pack", {{"PACK_TYPE", "T"}, {"VALUE", "-"}}, 3, "", "R0805_T"},
        {"two dashes are kept", {{"VALUE", "-"}, {"TOL", "-"}}, 3, "", "R0805--,-"},
        {"suffix with empty sub string ends in dash", {{"VALUE", "1"}}, 2, "", "R0805-"},
        {"pack name is case sensitive",
         {{"pack_type", "SMD"}, {"VALUE", "1"}},
         3,
         "",
         "R0805-SMD,1"},
        {"later pack replaces earlier", {{"PACK_TYPE", "A"}, {"PACK_TYPE", "B"}}, 3, "", "R0805_B"},
        {"later empty pack clears it", {{"PACK_TYPE", "A"}, {"PACK_TYPE", ""}}, 3, "", "R0805"},
        {"unknown sub type is default", {{"VALUE", "1"}}, 0, "X", "R0805-1"},
        {"no keys", {}, 3, "", "R0805"},
    };
    for (const RowNameCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(kplRowName("R0805", c.keys, c.subType, c.subString), c.expected);
        // The reader names its rows into one string it reuses; what it held before must go.
        std::string reused = "the name of an earlier row, long enough to live on the heap";
        kplRowNameInto(reused, "R0805", c.keys, c.subType, c.subString);
        EXPECT_EQ(reused, c.expected);
    }
}

} // namespace
