#include <QFile>
#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

#include "editor/editor_app.h"
#include "editor_test_env.h"

namespace {

// Runs the vok executable without a display; its exit status.
int runVok(const std::string& arguments) {
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + VOK_EXE + " " +
        arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using HostCommand = EditorTest;

TEST_F(HostCommand, ScreenshotRendersTheWindowWithoutADisplay) {
    const std::string picture = Path("editor.png");
    ASSERT_EQ(runVok("--screenshot '" + picture + "' --select 'RES_0805/Part Rows' '" +
                     Example("resistors.vok") + "'"),
              0);
    QImage image(QString::fromStdString(picture));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 700);
    EXPECT_EQ(image.height(), 650);
}

TEST_F(HostCommand, ScreenshotOfAMissingTreeItemFails) {
    EXPECT_EQ(runVok("--screenshot '" + Path("x.png") + "' --select NO_SUCH_PART '" +
                     Example("resistors.vok") + "'"),
              1);
}

TEST_F(HostCommand, EditorOptionsAreParsedStrictly) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        VokEditorOptions expected;
    };
    const Case cases[] = {
        {{}, true, {}},
        {{"a.vok"}, true, {"a.vok", "", "", ""}},
        {{"--screenshot", "o.png", "a.vok"}, true, {"a.vok", "o.png", "", ""}},
        {{"a.vok", "--screenshot", "o.png", "--select", "P/Header"},
         true,
         {"a.vok", "o.png", "P/Header", ""}},
        {{"--project", "board.prj", "a.vok"}, true, {"a.vok", "", "", "board.prj"}},
        {{"--project", "board.prj"}, true, {"", "", "", "board.prj"}},
        {{"--screenshot"}, false, {}},
        {{"--select", "P"}, false, {}},
        {{"a.vok", "--project"}, false, {}},
        {{"a.vok", "b.vok"}, false, {}},
        {{"--frobnicate"}, false, {}},
    };
    for (const Case& c : cases) {
        VokEditorOptions options;
        std::string error;
        const bool ok = VokParseEditorOptions(c.args, options, error);
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
        EXPECT_EQ(ok, c.ok) << error;
        if (ok) {
            EXPECT_EQ(options.file, c.expected.file);
            EXPECT_EQ(options.screenshot, c.expected.screenshot);
            EXPECT_EQ(options.select, c.expected.select);
            EXPECT_EQ(options.project, c.expected.project);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
    EXPECT_EQ(runVok("a.vok b.vok"), 2);
}

TEST_F(HostCommand, AProjectFileThatCannotBeReadStopsTheEditorBeforeItsWindow) {
    const std::string picture = Path("editor.png");
    for (const std::string& project : {Path("missing.prj"), Path("")}) {
        SCOPED_TRACE(project);
        EXPECT_EQ(runVok("--project '" + project + "' --screenshot '" + picture + "'"), 2);
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(picture)));
    const std::string project = WriteFile("board.prj", "JEDEC_TYPE SOT23 = SOT-23\n");
    EXPECT_EQ(runVok("--project '" + project + "' --screenshot '" + picture + "' '" +
                     Example("resistors.vok") + "'"),
              0);
}

} // namespace
