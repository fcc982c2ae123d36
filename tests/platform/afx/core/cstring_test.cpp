#include "afx/core/cstring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CString, KeepsBytesExactlyIncludingUtf8) {
    CString s("Gr\xC3\xBC\xC3\x9F"
              "e");
    EXPECT_EQ(s.GetLength(), 7);
    s.MakeUpper();
    EXPECT_STREQ(s, "GR\xC3\xBC\xC3\x9F"
                    "E");
    s.MakeLower();
    EXPECT_STREQ(s, "gr\xC3\xBC\xC3\x9F"
                    "e");
}

TEST(CString, CompareNoCaseFoldsAsciiOnly) {
    EXPECT_EQ(CString("vok").CompareNoCase("VOK"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("abc").CompareNoCase("AB"), 0);
    EXPECT_NE(CString("\xC3\xA4").CompareNoCase("\xC3\x84"), 0);
    EXPECT_EQ(CString("").Compare(""), 0);
}

TEST(CString, TrimsLeadingAndTrailingWhiteSpaceOnly) {
    struct Case {
        const char* in;
        const char* both;
        const char* left;
        const char* right;
    };
    const std::vector<Case> cases = {
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\t\r\n x\v\f", "x", "x\v\f", "\t\r\n x"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"x", "x", "x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_STREQ(CString(c.in).Trim(), c.both);
        EXPECT_STREQ(CString(c.in).TrimLeft(), c.left);
        EXPECT_STREQ(CString(c.in).TrimRight(), c.right);
    }
    EXPECT_STREQ(CString("xxaxx").Trim('x'), "a");
    EXPECT_STREQ(CString("ab-ba").TrimLeft("ab"), "-ba");
    EXPECT_STREQ(CString("ab-ba").TrimRight("ab"), "ab-");
}

TEST(CString, FindsCharactersAndSubstrings) {
    const CString s("a:b:c");
    EXPECT_EQ(s.Find(':'), 1);
    EXPECT_EQ(s.Find(':', 2), 3);
    EXPECT_EQ(s.Find(':', 4), -1);
    EXPECT_EQ(s.Find(':', 99), -1);
    EXPECT_EQ(s.Find(':', -1), -1);
    EXPECT_EQ(s.Find("b:c"), 2);
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.Find("zz"), -1);
    EXPECT_EQ(s.ReverseFind(':'), 3);
    EXPECT_EQ(s.ReverseFind('z'), -1);
    EXPECT_EQ(s.FindOneOf("cb"), 2);
}

TEST(CString, ExtractsClampedRanges) {
    const CString s("hello");
    EXPECT_STREQ(s.Left(2), "he");
    EXPECT_STREQ(s.Left(9), "hello");
    EXPECT_STREQ(s.Left(-1), "");
    EXPECT_STREQ(s.Right(3), "llo");
    EXPECT_STREQ(s.Right(9), "hello");
    EXPECT_STREQ(s.Mid(1), "ello");
    EXPECT_STREQ(s.Mid(1, 2), "el");
    EXPECT_STREQ(s.Mid(4, 9), "o");
    EXPECT_STREQ(s.Mid(9), "");
    EXPECT_STREQ(s.Mid(-3, 2), "he");
}

TEST(CString, FormatsPrintfStyleOfAnyLength) {
    CString s;
    s.Format("%d errors in %s", 3, "file.vok");
    EXPECT_STREQ(s, "3 errors in file.vok");
    const std::string longText(5000, 'x');
    s.Format("<%s>", longText.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    s.AppendFormat("%03d", 7);
    EXPECT_STREQ(s.Right(3), "007");
}

TEST(CString, ReplacesRemovesInsertsDeletes) {
    CString s("a'b'c");
    EXPECT_EQ(s.Replace("'", "''"), 2);
    EXPECT_STREQ(s, "a''b''c");
    EXPECT_EQ(s.Remove('\''), 4);
    EXPECT_STREQ(s, "abc");
    s.Insert(1, "XY");
    EXPECT_STREQ(s, "aXYbc");
    s.Delete(1, 2);
    EXPECT_STREQ(s, "abc");
    s.Delete(5);
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(s.Replace("", "x"), 0);
}

TEST(CString, TokenizesAcrossRuns) {
    const CString s(",a,,b,");
    int pos = 0;
    EXPECT_STREQ(s.Tokenize(",", pos), "a");
    EXPECT_STREQ(s.Tokenize(",", pos), "b");
    EXPECT_STREQ(s.Tokenize(",", pos), "");
    EXPECT_EQ(pos, -1);
}

TEST(CString, LoadStringAsksTheInstalledLoader) {
    CString s;
    EXPECT_FALSE(s.LoadString(1));
    CString::SetStringLoader([](UINT id, CString& out) -> BOOL {
        if (id != 42) {
            return FALSE;
        }
        out = "forty-two";
        return TRUE;
    });
    EXPECT_TRUE(s.LoadString(42));
    EXPECT_STREQ(s, "forty-two");
    EXPECT_FALSE(s.LoadString(43));
    CString::SetStringLoader(nullptr);
}

} // namespace
