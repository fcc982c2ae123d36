#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

#include "editor/editor_app.h"
#include "editor_test_env.h"

namespace {

// Runs the vok executable without a display, with the test's folder as its home; its exit
// status. Standard error goes to ERR in that folder.
class HostCommand : public EditorTest {
protected:
    int runVok(const std::string& arguments, const std::string& program = VOK_EXE,
               const std::string& environment = "") const {
        const std::string home = m_dir.path().toStdString();
        const std::string command =
            "timeout 120 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME='" + home +
            "' XDG_CONFIG_HOME='" + home + "/config' " + environment + " '" + program + "' " +
            arguments + " >/dev/null 2>'" + home + "/ERR'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Settings() const { return Path("config/vok/registry.ini"); }
};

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

// A picture run opens a file, which would make it a recent file: the user's settings stay as
// they were, and are not created when there were none.
TEST_F(HostCommand, ScreenshotLeavesTheUsersSettingsAlone) {
    const std::string table = Example("resistors.vok");
    ASSERT_EQ(runVok("--screenshot '" + Path("a.png") + "' '" + table + "'"), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Settings())));

    // Settings the user has: the run reads them (the recent file is still listed in its File
    // menu) and leaves the file byte for byte.
    QDir().mkpath(QString::fromStdString(Path("config/vok")));
    const std::string before = "[General]\nkept=1\n";
    { std::ofstream(Settings(), std::ios::binary) << before; }
    ASSERT_EQ(runVok("--screenshot '" + Path("b.png") + "' '" + table + "'"), 0);
    EXPECT_EQ(ReadFile(Settings()), before);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("b.png"))));
}

// A picture run shows no box that would wait for a click: what went wrong goes to standard
// error, the picture is still written, and the status is 1.
TEST_F(HostCommand, ScreenshotOfWhatCannotBeOpenedSaysSoAndFails) {
    const std::string refused = WriteFile("refused.vok", "not a part table\n");
    struct Case {
        const char* name;
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"missing file", "'" + Path("missing.vok") + "'",
         "Cannot open the file " + Path("missing.vok")},
        {"folder", "'" + m_dir.path().toStdString() + "'", "Is a directory"},
        {"refused file", "'" + refused + "'", "Errors found. File '" + refused + "' not loaded."},
        {"missing tree item", "--select NO_SUCH_PART '" + Example("resistors.vok") + "'",
         "vok: no tree item 'NO_SUCH_PART'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picture = Path("shot.png");
        QFile::remove(QString::fromStdString(picture));
        EXPECT_EQ(runVok("--screenshot '" + picture + "' " + c.arguments), 1);
        const std::string err = ReadFile(Path("ERR"));
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(QImage(QString::fromStdString(picture)).isNull());
    }
}

using EditorExitDeathTest = EditorTest;

// The editor process ends inside the close of its window, with success, instead of freeing the
// table first; without the process's setting the close returns as before (and tests free all).
TEST_F(EditorExitDeathTest, ClosingTheWindowEndsTheEditorProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string table = Example("resistors.vok");
    EXPECT_EXIT(
        {
            TheEditorApp().m_bEndWithWindow = TRUE;
            Open(table);
            Frame()->SendMessage(WM_CLOSE);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            Open(table);
            Frame()->SendMessage(WM_CLOSE);
            std::_Exit(AfxGetMainWnd() == nullptr ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST_F(HostCommand, EditorOptionsAreParsedStrictly) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        VokEditorOptions expected;
    };
    const Case cases[] = {
        {{}, true, {}},
        {{"a.vok"}, true, {"a.vok", "", "", "", {}}},
        {{"--screenshot", "o.png", "a.vok"}, true, {"a.vok", "o.png", "", "", {}}},
        {{"a.vok", "--screenshot", "o.png", "--select", "P/Header"},
         true,
         {"a.vok", "o.png", "P/Header", "", {}}},
        {{"--project", "board.prj", "a.vok"}, true, {"a.vok", "", "", "board.prj", {}}},
        {{"--project", "board.prj"}, true, {"", "", "", "board.prj", {}}},
        {{"--screenshot"}, false, {}},
        {{"--select", "P"}, false, {}},
        {{"a.vok", "--project"}, false, {}},
        {{"--screenshot", "o.png", "a.vok", "b.vok"}, false, {}},
        {{"--frobnicate"}, false, {}},
        // Read as the commands' options are.
        {{"--project=board.prj", "--", "-a.vok"}, true, {"-a.vok", "", "", "board.prj", {}}},
        {{"--screenshot", "a.png", "--screenshot", "b.png"}, false, {}},
        {{"a.vok", "--version"}, false, {}},
        // Qt's own options are the Qt application's: their values are no file to open.
        {{"-style", "fusion", "a.vok"}, true, {"a.vok", "", "", "", {}}},
        {{"-platform", "offscreen", "-reverse", "a.vok"}, true, {"a.vok", "", "", "", {}}},
        {{"a.vok", "--style=fusion", "--reverse"}, true, {"a.vok", "", "", "", {}}},
        {{"-reverse", "fusion"}, true, {"fusion", "", "", "", {}}},
        {{"-styles", "fusion"}, false, {}},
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
    EXPECT_EQ(runVok("--screenshot o.png a.vok b.vok"), 2);
    VokEditorOptions several;
    std::string error;
    ASSERT_TRUE(
        VokParseEditorOptions({"a.vok", "--project", "p.prj", "b.vok", "c.vok"}, several, error));
    EXPECT_EQ(several.file, "a.vok");
    EXPECT_EQ(several.moreFiles, (std::vector<std::string>{"b.vok", "c.vok"}));
    // The real editor takes them too: Qt applies them and the window comes up.
    const std::string picture = Path("qt-options.png");
    EXPECT_EQ(runVok("-style fusion -reverse --screenshot '" + picture + "' '" +
                     Example("resistors.vok") + "'"),
              0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(picture)));
}

// Each further file opens in an editor of its own, with the same project file.
TEST_F(HostCommand, EachFurtherFileStartsAnEditorOfItsOwn) {
    VokEditorOptions options;
    options.file = "a.vok";
    options.project = "board.prj";
    options.moreFiles = {"b.vok", "my c.vok"};
    EXPECT_TRUE(VokOpenOtherWindows(options, "/opt/vok/bin/vok"));
    ASSERT_EQ(m_seams.m_processes.size(), 2u);
    EXPECT_EQ(m_seams.m_processes[0].argv,
              (std::vector<CString>{"/opt/vok/bin/vok", "--project", "board.prj", "b.vok"}));
    EXPECT_EQ(m_seams.m_processes[1].argv,
              (std::vector<CString>{"/opt/vok/bin/vok", "--project", "board.prj", "my c.vok"}));
    EXPECT_TRUE(m_seams.m_processes[0].bDetached);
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

// The commands need vok_core and what it needs, never the toolkit: the dynamic linker's own
// account of every object the process loads, at start and later, names none of the editor's.
TEST_F(HostCommand, TheCommandsLoadNeitherTheToolkitNorTheEditorsLibraries) {
    const std::string table = Example("resistors.vok");
    const std::string commands[] = {"--version", "--help", "check '" + table + "'",
                                    "format --check '" + table + "'"};
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        ASSERT_EQ(runVok(command, VOK_EXE, "LD_DEBUG=files"), 0);
        const std::string loaded = ReadFile(Path("ERR"));
        EXPECT_NE(loaded.find("file=libvok_core.so"), std::string::npos) << loaded;
        for (const char* library :
             {"libQt6", "libvok.so", "libafx.so", "libgridkit.so", "libvok_editor.so", "libX11"}) {
            EXPECT_EQ(loaded.find(library), std::string::npos) << library << " in\n" << loaded;
        }
    }
}

// vok looks for the editor's library beside its own libraries, in the installed layout
// (../lib/vok) or the build tree's (../lib); without a loadable one the window cannot start and
// says why, while the commands still run.
TEST_F(HostCommand, TheWindowNeedsTheEditorsLibraryBesideTheProgram) {
    namespace fs = std::filesystem;
    const fs::path root = Path("install");
    fs::create_directories(root / "bin");
    const std::string program = (root / "bin" / "vok").string();
    fs::copy_file(VOK_EXE, program);
    const std::string table = Example("resistors.vok");
    const std::string picture = Path("shot.png");
    const std::string window = "--screenshot '" + picture + "' '" + table + "'";

    EXPECT_EQ(runVok("--version", program), 0);
    EXPECT_EQ(runVok(window, program), 2);
    std::string err = ReadFile(Path("ERR"));
    EXPECT_NE(err.find("vok: cannot load the editor window: " +
                       (root / "lib/vok/libvok_editor.so").string()),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(picture));

    fs::create_directories(root / "lib");
    { std::ofstream(root / "lib/libvok_editor.so") << "not a library\n"; }
    EXPECT_EQ(runVok(window, program), 2);
    err = ReadFile(Path("ERR"));
    EXPECT_NE(
        err.find("vok: cannot load the editor window: " + (root / "lib/libvok_editor.so").string()),
        std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(picture));

    // The real library in the installed layout comes first.
    const fs::path built = VOK_EDITOR_LIBRARY;
    fs::create_directories(root / "lib/vok");
    fs::create_symlink(built, root / "lib/vok/libvok_editor.so");
    EXPECT_EQ(runVok(window, program), 0) << ReadFile(Path("ERR"));
    EXPECT_TRUE(fs::exists(picture));
}

} // namespace
