/*
 * Checks how an editor setting becomes an argument list that opens a file at a given line. The
 * first test covers the splitting of a command into words, the second the choice between two
 * settings and the form in which each editor gets the line. Both compare whole word lists, so a
 * word too many or too few fails as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vok/check/text_editor_command.h"

namespace {

std::vector<std::string> strings(const std::vector<CString>& words) {
    std::vector<std::string> out;
    for (const CString& w : words) {
        out.push_back(w.str());
    }
    return out;
}

using Words = std::vector<std::string>;

TEST(VokSplitCommandWords, SplitsAsAShellWithoutExpandingAnything) {
    struct Case {
        const char* command;
        Words words;
    };
    // Quotes join their text to the word around them, so a''b gives ab, but a quoted nothing that
    // stands alone gives an empty word. Inside double quotes a backslash goes only before a quote
    // here; before n it stays.
    const Case cases[] = {
        {"vim", {"vim"}},
        {"  emacs   -nw  ", {"emacs", "-nw"}},
        {"'/opt/my editor/bin/ed' --wait", {"/opt/my editor/bin/ed", "--wait"}},
        {"\"/opt/my editor/ed\" -a\\ b", {"/opt/my editor/ed", "-a b"}},
        {"ed \"say \\\"hi\\\" \\n\"", {"ed", "say \"hi\" \\n"}},
        {"ed '$HOME' `x` $(y) ;rm", {"ed", "$HOME", "`x`", "$(y)", ";rm"}},
        {"ed a''b \"\"", {"ed", "ab", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::vector<CString> words;
        EXPECT_TRUE(VokSplitCommandWords(c.command, words));
        EXPECT_EQ(strings(words), c.words);
    }
    std::vector<CString> words;
    // A quote of either kind left open makes the whole split fail.
    EXPECT_FALSE(VokSplitCommandWords("ed 'open", words));
    EXPECT_FALSE(VokSplitCommandWords("ed \"open", words));
}

// $VISUAL wins over $EDITOR; a path with blanks and quotes stays one argument; without an editor
// there is no command and the desktop opens the file.
TEST(VokTextEditorCommand, PutsTheLineWhereTheEditorTakesIt) {
    const CString path = "/tmp/my tables/it's \"new\".vok";
    struct Case {
        const char* visual;
        const char* editor;
        Words argv;
    };
    const Case cases[] = {
        {"'/opt/My Vim/vim' -p", "nano", {"/opt/My Vim/vim", "-p", "+12", path.str()}},
        {nullptr, "nano", {"nano", "+12", path.str()}},
        {"", "  ", {}},
        {"vim 'broken", "emacs -nw", {"emacs", "-nw", "+12", path.str()}},
        {"code --wait", nullptr, {"code", "--wait", "--goto", path.str() + ":12"}},
        {"/usr/bin/subl", nullptr, {"/usr/bin/subl", path.str() + ":12"}},
        {nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visual != nullptr ? c.visual : "(unset)");
        EXPECT_EQ(strings(VokTextEditorCommand(c.visual, c.editor, path, 12)), c.argv);
    }
    // A relative path that looks like an option is not taken for one.
    EXPECT_EQ(strings(VokTextEditorCommand("vi", nullptr, "-x.vok", 3)),
              (Words{"vi", "+3", "./-x.vok"}));
}

} // namespace
