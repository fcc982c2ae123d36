/*
 * Fixes the behaviour of the string class: case folding, trimming, searching, cutting, formatting,
 * editing, tokenizing and loading by number. Many cases sit at the limits, such as negative or too
 * large indexes, empty arguments and lengths around the switch from in-place to heap storage.
 * Lengths and positions count bytes, not characters. The tests are independent of each other
 * except for the string loader, a setting of the whole class that its test has to put back.
 */
#include "afx/core/cstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(CString, KeepsBytesExactlyIncludingUtf8) {
    // The literal is split because e is a hexadecimal digit and would otherwise be read as part of
    // the escape before it. The two non-ASCII letters take two bytes each, so the length is 2 + 4
    // + 1 = 7.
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
    // When one text is the beginning of the other, the longer one is greater.
    EXPECT_GT(CString("abc").CompareNoCase("AB"), 0);
    // These are the small and the capital form of one non-ASCII letter in UTF-8; they stay
    // different because folding stops at ASCII.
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
    // The argument is a set of characters, not a prefix or suffix. From the left a and b are
    // dropped and the hyphen stops the trimming; from the right "ba" goes, although the text does
    // not end in "ab".
    EXPECT_STREQ(CString("ab-ba").TrimLeft("ab"), "-ba");
    EXPECT_STREQ(CString("ab-ba").TrimRight("ab"), "ab-");
}

TEST(CString, FindsCharactersAndSubstrings) {
    const CString s("a:b:c");
    EXPECT_EQ(s.Find(':'), 1);
    // The colons are at 1 and 3. A start index outside the text, be it 99 or -1, finds nothing and
    // is not moved into range.
    EXPECT_EQ(s.Find(':', 2), 3);
    EXPECT_EQ(s.Find(':', 4), -1);
    EXPECT_EQ(s.Find(':', 99), -1);
    EXPECT_EQ(s.Find(':', -1), -1);
    EXPECT_EQ(s.Find("b:c"), 2);
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.Find("zz"), -1);
    EXPECT_EQ(s.ReverseFind(':'), 3);
    EXPECT_EQ(s.ReverseFind('z'), -1);
    // Gives the earliest place in the text, not the first character of the set: b at 2 comes
    // before c at 4.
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
    // A negative start counts as 0 while the length stays 2, so the result is "he" and not
    // something shorter.
    EXPECT_STREQ(s.Mid(-3, 2), "he");
}

TEST(CString, FormatsPrintfStyleOfAnyLength) {
    CString s;
    s.Format("%d errors in %s", 3, "file.vok");
    EXPECT_STREQ(s, "3 errors in file.vok");
    const std::string longText(5000, 'x');
    s.Format("<%s>", longText.c_str());
    // 5000 characters plus the two angle brackets; formatting must not cut at a fixed buffer size.
    EXPECT_EQ(s.GetLength(), 5002);
    s.AppendFormat("%03d", 7);
    EXPECT_STREQ(s.Right(3), "007");
}

TEST(CString, ReplacesRemovesInsertsDeletes) {
    CString s("a'b'c");
    // The replacement contains the searched text. It must not be searched again, or the quotes
    // would multiply without end.
    EXPECT_EQ(s.Replace("'", "''"), 2);
    EXPECT_STREQ(s, "a''b''c");
    EXPECT_EQ(s.Remove('\''), 4);
    EXPECT_STREQ(s, "abc");
    s.Insert(1, "XY");
    EXPECT_STREQ(s, "aXYbc");
    s.Delete(1, 2);
    EXPECT_STREQ(s, "abc");
    // A start past the end deletes nothing.
    s.Delete(5);
    EXPECT_STREQ(s, "abc");
    // An empty search text matches nowhere, so the count is 0 and the call returns.
    EXPECT_EQ(s.Replace("", "x"), 0);
}

TEST(CString, TokenizesAcrossRuns) {
    const CString s(",a,,b,");
    // Carries the place between calls and must start at 0. Leading and repeated separators are
    // skipped, so no empty tokens come out; the empty result together with -1 marks the end.
    int pos = 0;
    EXPECT_STREQ(s.Tokenize(",", pos), "a");
    EXPECT_STREQ(s.Tokenize(",", pos), "b");
    EXPECT_STREQ(s.Tokenize(",", pos), "");
    EXPECT_EQ(pos, -1);
}

TEST(CString, LoadStringAsksTheInstalledLoader) {
    CString s;
    // With no loader installed, loading fails.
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
    // The loader belongs to the class, not to s, so it is taken out again for the tests that
    // follow.
    CString::SetStringLoader(nullptr);
}

} // namespace

namespace {

// Texts of up to 22 bytes are kept in place, longer ones on the heap: every operation must give
// the same bytes on both sides of that line, and moving between them must keep the text.
TEST(CString, KeepsTextAcrossTheInlineLimit) {
    // Each length then grows by one, shrinks back and grows by three: 22 goes to 23 and back
    // across the limit, and 21 jumps over it to 24.
    for (int n : {0, 1, 21, 22, 23, 24, 100}) {
        SCOPED_TRACE(n);
        const std::string text(static_cast<size_t>(n), 'a');
        CString s(text.c_str());
        EXPECT_EQ(s.GetLength(), n);
        EXPECT_EQ(std::string(s.GetString()), text);
        CString copy(s);
        CString moved(std::move(copy));
        EXPECT_EQ(moved, s);
        s += "b";
        EXPECT_EQ(s.GetLength(), n + 1);
        EXPECT_EQ(s.Right(1), "b");
        // strlen stops at the first zero byte, so this shows the terminator right after the
        // appended character.
        EXPECT_EQ(std::strlen(s.GetString()), static_cast<size_t>(n + 1));
        s.Delete(0, 1);
        EXPECT_EQ(s.GetLength(), n);
        s.Insert(0, "xyz");
        EXPECT_EQ(s.Left(3), "xyz");
        EXPECT_EQ(s.GetLength(), n + 3);
    }
}

TEST(CString, GrowsAndAppendsItself) {
    CString s("0123456789");
    for (int i = 0; i < 6; ++i) {
        s += s; // the source is the string that grows
    }
    // Ten characters doubled six times: 10 * 64 = 640.
    EXPECT_EQ(s.GetLength(), 640);
    EXPECT_EQ(s.Mid(630), "0123456789");
    CString t;
    for (int i = 0; i < 10000; ++i) {
        t += 'x';
    }
    EXPECT_EQ(t.GetLength(), 10000);
    t = "short";
    EXPECT_STREQ(t, "short");
    t.Empty();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_STREQ(t, "");
}

TEST(CString, KeepsEmbeddedBytesAndComparesByBytes) {
    const char bytes[] = {'a', '\0', 'b'};
    // The length is passed because a plain C string would end at the zero byte. The comparison
    // with "a" below shows that the bytes behind it count.
    CString s(bytes, 3);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s.view(), std::string_view(bytes, 3));
    EXPECT_NE(s, CString("a"));
    EXPECT_TRUE(CString("abc") < CString("abd"));
    EXPECT_EQ(CString('x', 3), "xxx");
    EXPECT_EQ(CString('x', 0), "");
    EXPECT_EQ(CString(std::string(30, 'q')).GetLength(), 30);
}

} // namespace
