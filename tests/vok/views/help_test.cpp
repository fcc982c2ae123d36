/*
 * Exercises the help features of the editor's main frame and checks what they would have sent to
 * the outside world. Every test first opens a document, then issues commands or calls the frame
 * directly. Shell opens, message boxes and process starts are read back from lists in `m_seams`,
 * and its flags decide whether opening or starting succeeds. The lists keep growing within a test,
 * so expected sizes count everything since the last `clear()`. Some tests also stop or
 * reinitialise the help server or write registry settings, which makes the order of their steps
 * matter.
 */
#include "editor_test_env.h"
#include "services/lx.h"
#include "vok/resources/resource.h"

class CVokMainFrameTestAccess {
public:
    static int Register(CVokMainFrame& frame, const char* path) {
        return frame.RegisterBrowser(path);
    }
    static int Registered(CVokMainFrame& frame, CString& path) {
        return frame.GetRegisteredBrowser(path);
    }
};

namespace {

using Help = EditorTest;

// The length test comes first, so a text shorter than the tail fails without a comparison. An
// empty tail matches any text.
bool endsWith(const CString& text, const char* tail) {
    const CString t = tail;
    return text.GetLength() >= t.GetLength() && text.Right(t.GetLength()) == t;
}

TEST_F(Help, HelpKeyOpensTheManualOfTheBuildTree) {
    ASSERT_NE(NewDocument(), nullptr);
    Command(ID_HELP);
    Command(ID_HELP_FINDER);
    // One open for each of the two commands, so neither may be ignored or open twice.
    ASSERT_EQ(m_seams.m_shellOpens.size(), 2u);
    for (const CString& url : m_seams.m_shellOpens) {
        EXPECT_EQ(url.Left(8), "file:///");
        EXPECT_TRUE(endsWith(url, "/docs/manual/index.html")) << url.GetString();
    }
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());
}

TEST_F(Help, TheServerIsStartedOnlyOnce) {
    ASSERT_NE(NewDocument(), nullptr);
    Command(ID_HELP);
    ASSERT_EQ(m_seams.m_shellOpens.size(), 1u);
    // A stopped server is not started again: the topic request reports its status instead.
    lxShutdown();
    Command(ID_HELP);
    // The list was not cleared, so a size still at 1 means the second command opened nothing.
    EXPECT_EQ(m_seams.m_shellOpens.size(), 1u);
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    CString expected;
    expected.Format(
        "Help could not be launched, because libryx server returned failure status '%d'\n",
        LX_STATUS_NOT_RUNNING);
    // Only the start is compared, so the message may go on after the status line.
    EXPECT_EQ(m_seams.m_messageBoxes[0].strText.Left(expected.GetLength()), expected);
}

// A help command that cannot show its page says which page it is and what the user can do; it
// never hands an empty address to the desktop.
TEST_F(Help, EveryHelpCommandThatCannotShowItsPageSaysWhichAndWhatToDo) {
    ASSERT_NE(NewDocument(), nullptr);
    // `index.html` appears twice because ID_HELP and, once its program fails to start, Manuals
    // both end at that page.
    const struct {
        UINT command;
        const char* page;
    } cases[] = {
        {ID_HELP, "index.html"},
        {ID_VOK_HELP_TUTORIAL, "tutorial.html"},
        {ID_VOK_HELP_WEB_SUPPORT, "support.html"},
        {ID_VOK_HELP_WEB_TRAINING, "training.html"},
        {ID_VOK_HELP_WEB_COMMUNITY, "community.html"},
        {ID_VOK_HELP_MANUALS, "index.html"},
    };
    // No documentation program either: Manuals falls back on the manual's index page.
    m_seams.m_bProcessStartSucceeds = FALSE;
    m_seams.m_bShellOpenSucceeds = FALSE;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        m_seams.m_messageBoxes.clear();
        m_seams.m_shellOpens.clear();
        Command(c.command);
        // A refused open is still recorded, so one entry here shows that the page was tried before
        // the message appeared.
        ASSERT_EQ(m_seams.m_shellOpens.size(), 1u);
        ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
        const CString& text = m_seams.m_messageBoxes[0].strText;
        // The newlines on both sides require the full path to stand on a line of its own, for
        // example the source directory followed by `/docs/manual/tutorial.html`.
        EXPECT_GE(text.Find(CString("\n" VOK_SOURCE_DIR "/docs/manual/") + c.page + "\n"), 0)
            << text.GetString();
        EXPECT_GE(text.Find("Install a web browser, or open that file"), 0) << text.GetString();
    }

    // Without the manual nothing is opened at all; each says what is missing.
    Command(ID_HELP); // the server was started with the manual, and is not started again
    CVokInstallation bare;
    bare.m_strRoot = m_dir.path().toStdString().c_str();
    lxInitForInstallation(bare);
    // Opening can succeed again, so the messages below cannot stem from a refused open. Process
    // starts still fail, which keeps Manuals on its fallback path.
    m_seams.m_bShellOpenSucceeds = TRUE;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        m_seams.m_messageBoxes.clear();
        m_seams.m_shellOpens.clear();
        Command(c.command);
        EXPECT_TRUE(m_seams.m_shellOpens.empty());
        ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
        const CString& text = m_seams.m_messageBoxes[0].strText;
        EXPECT_GE(text.Find("Install Vok together with its manual"), 0) << text.GetString();
        // The message for ID_HELP is not required to name a page. For the others, the surrounding
        // spaces make the page name a separate word.
        if (c.command != ID_HELP) {
            EXPECT_GE(text.Find(CString(" ") + c.page + " "), 0) << text.GetString();
        }
    }
    lxShutdown();
}

TEST_F(Help, OnlyTheHelpBookValueShowsAnything) {
    ASSERT_NE(NewDocument(), nullptr);
    // 10 and 12 sit on either side of the accepted 11, so a range check in place of an exact match
    // would be caught.
    for (DWORD value : {0u, 1u, 10u, 12u}) {
        Frame()->lmanWinHelp(value);
    }
    EXPECT_TRUE(m_seams.m_shellOpens.empty());
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());
    Frame()->lmanWinHelp(11);
    EXPECT_EQ(m_seams.m_shellOpens.size(), 1u);
}

TEST_F(Help, WebPagesDefaultToTheManualAndFollowTheirSettings) {
    ASSERT_NE(NewDocument(), nullptr);
    const struct {
        UINT command;
        const char* page;
    } cases[] = {
        {ID_VOK_HELP_WEB_SUPPORT, "/support.html"},
        {ID_VOK_HELP_WEB_TRAINING, "/training.html"},
        {ID_VOK_HELP_WEB_COMMUNITY, "/community.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        m_seams.m_shellOpens.clear();
        Command(c.command);
        ASSERT_EQ(m_seams.m_shellOpens.size(), 1u);
        EXPECT_TRUE(endsWith(m_seams.m_shellOpens[0], c.page))
            << m_seams.m_shellOpens[0].GetString();
    }

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kVokSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    const char address[] = "https://support.example.org/vok";
    // `address` is an array, so `sizeof` gives 32 here: 31 characters plus the terminating null
    // that REG_SZ data should include. A pointer would give the wrong size.
    RegSetValueEx(key, "Support Site", 0, REG_SZ, reinterpret_cast<const BYTE*>(address),
                  sizeof address);
    RegCloseKey(key);
    m_seams.m_shellOpens.clear();
    // The same command already ran on this frame before the value was written, so the setting has
    // to take effect without a restart.
    Command(ID_VOK_HELP_WEB_SUPPORT);
    ASSERT_EQ(m_seams.m_shellOpens.size(), 1u);
    EXPECT_EQ(m_seams.m_shellOpens[0], address);
}

TEST_F(Help, TutorialWithoutItsDocumentShowsTheManualsTutorial) {
    ASSERT_NE(NewDocument(), nullptr);
    Command(ID_VOK_HELP_TUTORIAL);
    ASSERT_EQ(m_seams.m_shellOpens.size(), 1u);
    EXPECT_TRUE(endsWith(m_seams.m_shellOpens[0], "/tutorial.html"));
    EXPECT_TRUE(m_seams.m_processes.empty());
}

TEST_F(Help, ManualsStartTheDocumentationProgramDetachedOrShowTheManualsIndex) {
    ASSERT_NE(NewDocument(), nullptr);
    Command(ID_VOK_HELP_MANUALS);
    ASSERT_EQ(m_seams.m_processes.size(), 1u);
    // The program path is the sole entry: no arguments are passed.
    ASSERT_EQ(m_seams.m_processes[0].argv.size(), 1u);
    EXPECT_TRUE(endsWith(m_seams.m_processes[0].argv[0], "/tools/bin/lomdoc"));
    EXPECT_TRUE(m_seams.m_processes[0].bDetached);
    // The manual page is a fallback and must not open alongside the program.
    EXPECT_TRUE(m_seams.m_shellOpens.empty());
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());

    // No such program installed: the manual's index page instead, and no complaint.
    m_seams.m_bProcessStartSucceeds = FALSE;
    Command(ID_VOK_HELP_MANUALS);
    ASSERT_EQ(m_seams.m_shellOpens.size(), 1u);
    EXPECT_TRUE(endsWith(m_seams.m_shellOpens[0], "/docs/manual/index.html"))
        << m_seams.m_shellOpens[0].GetString();
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());
}

TEST_F(Help, RegisteredBrowserIsReadBackFromTheRegistry) {
    ASSERT_NE(NewDocument(), nullptr);
    // A marker value, to show that a failed lookup leaves the caller's string untouched.
    CString path = "unchanged";
    EXPECT_EQ(CVokMainFrameTestAccess::Registered(*Frame(), path), 0);
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(CVokMainFrameTestAccess::Register(*Frame(), "/opt/browser/bin/browse"), 1);
    EXPECT_EQ(CVokMainFrameTestAccess::Registered(*Frame(), path), 1);
    EXPECT_EQ(path, "/opt/browser/bin/browse");
    // Registering an empty path succeeds, yet the lookup afterwards returns 0, so this is how a
    // registration is cleared.
    EXPECT_EQ(CVokMainFrameTestAccess::Register(*Frame(), ""), 1);
    path = "kept";
    EXPECT_EQ(CVokMainFrameTestAccess::Registered(*Frame(), path), 0);
}

TEST_F(Help, CopyPasteAndHelpAreAlwaysEnabledAtFrameLevel) {
    ASSERT_NE(NewDocument(), nullptr);
    for (UINT id : {ID_EDIT_COPY, ID_EDIT_PASTE, ID_HELP}) {
        SCOPED_TRACE(id);
        // Logs each `Enable` call instead of touching a menu item. A new object per command starts
        // with an empty log.
        struct Recording : CCmdUI {
            void Enable(BOOL bOn) override { enabled.push_back(bOn); }
            std::vector<BOOL> enabled;
        } ui;
        ui.m_nID = id;
        // TRUE asks MFC to disable a command that has no handler, so a missing handler would be
        // logged as FALSE.
        ui.DoUpdate(Frame(), TRUE);
        // Comparing the whole list also catches `Enable` not being called or being called twice.
        EXPECT_EQ(ui.enabled, std::vector<BOOL>{TRUE});
    }
}

} // namespace
