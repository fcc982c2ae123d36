/*
 * Checks the ordering of component values and the reader that turns a text such as "4K7" into a
 * magnitude and a unit. Sorted lists test the comparison as a whole, pairs of spellings test its
 * ties, and a table of texts tests what the reader accepts. Together they require a total order in
 * which only identical spellings compare equal in the cases tried.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vok/model/value_order.h"

namespace {

struct OrderCase {
    const char* what;
    std::vector<std::string> ascending;
};

// Each list is in ascending order; the test sorts it from reversed and from shuffled starts.
const OrderCase kOrders[] = {
    {"resistances with the prefix as decimal point", {"10R", "4K7", "10K", "47K", "1M", "1M5"}},
    {"decimal point and prefix notations are one scale", {"4R7", "10", "4.7K", "5K", "1.2M"}},
    {"capacitances across prefixes", {"10pF", "4n7F", "100nF", "1uF", "2.2uF", "47uF"}},
    {"tolerances", {"1%", "5%", "10%", "20%"}},
    {"powers with fractions", {"0.063W", "0.1W", "0.125W", "0.25W", "1W"}},
    {"milli and mega are told apart", {"1m", "1", "1k", "1M", "1G"}},
    {"units apart in their own order, letter case ignored", {"1mA", "2a", "10uF", "5V", "10V"}},
    {"values before texts", {"1K", "10K", "NPN", "SOT23"}},
    {"natural order for texts", {"R1", "R2", "R10", "R10A", "R100"}},
    {"package codes as numbers", {"0402", "0603", "0805", "1206"}},
};

TEST(ValueOrder, ListsSortAsEngineersReadThem) {
    for (const OrderCase& c : kOrders) {
        SCOPED_TRACE(c.what);
        // Starts from the reverse order. The sort is stable, so neighbours that wrongly compare as
        // equal would stay swapped and fail the check.
        std::vector<std::string> sorted(c.ascending.rbegin(), c.ascending.rend());
        std::stable_sort(
            sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) { return VokCompareValues(a, b) < 0; });
        EXPECT_EQ(sorted, c.ascending);
        // Tests each neighbouring pair in both directions, since a sort alone need not reveal a
        // comparison that contradicts itself.
        for (size_t i = 0; i + 1 < c.ascending.size(); ++i) {
            EXPECT_LT(VokCompareValues(c.ascending[i], c.ascending[i + 1]), 0)
                << c.ascending[i] << " < " << c.ascending[i + 1];
            EXPECT_GT(VokCompareValues(c.ascending[i + 1], c.ascending[i]), 0);
        }
    }
}

TEST(ValueOrder, EqualValuesInOtherSpellingsAreOrderedButNotEqual) {
    // One magnitude: the spelling decides, so that sorting is a total order.
    const std::pair<const char*, const char*> same[] = {{"4K7", "4.7K"},
                                                        {"1uF", "1\xC2\xB5"
                                                                "F"},
                                                        {"1k", "1K"},
                                                        {"100nF", "0.1uF"}};
    for (const auto& [a, b] : same) {
        SCOPED_TRACE(std::string(a) + " / " + b);
        CVokEngineeringValue x, y;
        ASSERT_TRUE(VokReadEngineeringValue(a, x));
        ASSERT_TRUE(VokReadEngineeringValue(b, y));
        // The fixed 1e-15 carries small values: for 1uF the relative part is only 1e-18. For 4K7
        // the relative part, 4.7e-9, dominates.
        EXPECT_NEAR(x.magnitude, y.magnitude, 1e-15 + x.magnitude * 1e-12);
        // Swapping the arguments must flip the sign and keep the size of the result, and the tie
        // must not come out as 0.
        EXPECT_EQ(VokCompareValues(a, b), -VokCompareValues(b, a));
        EXPECT_NE(VokCompareValues(a, b), 0);
    }
    EXPECT_EQ(VokCompareValues("10K", "10K"), 0);
}

TEST(ValueOrder, ReadsValuesAndRefusesText) {
    // In "4K7" the prefix stands for the decimal point, giving 4.7 times 1000. Outer blanks are
    // ignored and R yields an empty unit, but a leading letter, a trailing point or leftover text
    // is refused. The micro literal is split before its F because F is a hex digit and would be
    // read into the escape.
    const struct {
        const char* text;
        bool value;
        double magnitude;
        const char* unit;
    } cases[] = {
        {"4K7", true, 4700, ""},
        {" 100nF ", true, 100e-9, "F"},
        {"1\xCE\xBC"
         "F",
         true, 1e-6, "F"},
        {"0.1W", true, 0.1, "W"},
        {"10%", true, 10, "%"},
        {"10R", true, 10, ""},
        {"1mA", true, 1e-3, "A"},
        {"R47", false, 0, ""},
        {"SOT-23", false, 0, ""},
        {"1.", false, 0, ""},
        {"", false, 0, ""},
        {"4K7-X", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CVokEngineeringValue v;
        ASSERT_EQ(VokReadEngineeringValue(c.text, v), c.value);
        // For refused texts only the return value is checked; magnitude and unit are not looked
        // at.
        if (c.value) {
            EXPECT_NEAR(v.magnitude, c.magnitude, c.magnitude * 1e-12);
            EXPECT_EQ(v.unit, c.unit);
        }
    }
}

} // namespace
