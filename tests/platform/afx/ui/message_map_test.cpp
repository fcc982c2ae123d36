/*
 * Sends messages, commands and Qt events to real windows and checks what their handlers recorded.
 * The fixture gives its tests one top-level window, whose log and counters hold the results they
 * compare; the other tests build their own windows or application object. Input tests show a
 * window, wait until it is active and set the focus before they send keys, since delivery depends
 * on that state. Accelerator tests follow a key press from the focused child up to the top window,
 * which either turns it into a command or lets it go on to the child.
 */
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "test_app.h"

namespace {

// Turns a position and a size into the edge coordinates CRect takes: Rect(10, 10, 50, 50) becomes
// left 10, top 10, right 60, bottom 60.
CRect Rect(int x, int y, int w, int h) {
    return CRect(x, y, x + w, y + h);
}

// A top-level test window, destroyed with the fixture.
class MessageMapTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so the tests can count on an
    // existing window. The window stays hidden here; tests that need input call ShowAndFocus.
    void SetUp() override {
        InstallTestApp();
        ASSERT_TRUE(m_wnd.CreateEx(0, AFX_WND, "top", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                                   nullptr, nullptr));
    }
    void TearDown() override {
        // The handle is null when creation failed or the test already destroyed the window.
        if (m_wnd.m_hWnd != nullptr) {
            m_wnd.DestroyWindow();
        }
    }
    // The order matters: the window must be on screen before it can be activated, and the focus
    // settles in an active window. The last wait runs the event loop until the focus has really
    // moved to wnd, which may be the top window or a child.
    void ShowAndFocus(CWnd& wnd) {
        m_wnd.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_wnd.GetQWidget()));
        QApplication::setActiveWindow(m_wnd.GetQWidget());
        wnd.SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == &wnd; }));
    }

    CTestWnd m_wnd;
};

// Creation alone must have logged the create entry first and reported the size 300 x 200, with no
// extra call from the test.
TEST_F(MessageMapTest, CreateRunsOnCreateWithTheCreateStructAndSizeFollows) {
    ASSERT_FALSE(m_wnd.m_log.empty());
    EXPECT_EQ(m_wnd.m_log.front(), "create top");
    EXPECT_EQ(m_wnd.m_cx, 300);
    EXPECT_EQ(m_wnd.m_cy, 200);
    m_wnd.MoveWindow(0, 0, 320, 150);
    EXPECT_EQ(m_wnd.m_cx, 320);
    EXPECT_EQ(m_wnd.m_cy, 150);
    // The count is taken after the resize to 320 x 150, so the next move changes the position
    // alone and must leave it as it is.
    int sizes = m_wnd.m_nSizes;
    m_wnd.MoveWindow(5, 5, 320, 150);
    EXPECT_EQ(m_wnd.m_nSizes, sizes) << "a move without a size change sends no WM_SIZE";
}

// A refused creation must leave no handle behind, yet still run the final cleanup hook, because
// code that frees its resources there relies on it.
TEST_F(MessageMapTest, OnCreateReturningMinusOneFailsCreationAndDestroysTheWindow) {
    CTestWnd failing;
    failing.m_bFailCreate = TRUE;
    EXPECT_FALSE(
        failing.CreateEx(0, AFX_WND, "nope", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(failing.m_hWnd, nullptr);
    EXPECT_TRUE(failing.m_bPostNcDestroyRan);
}

TEST_F(MessageMapTest, CommandsRouteThroughTheMapAndDerivedMapsOverrideTheirBase) {
    // The command ID goes in the low word of wParam; the zero high word is the notification code
    // of a menu command.
    m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(ID_TEST_COMMAND), 0), 0);
    EXPECT_EQ(m_wnd.m_nCommands, 1);
    EXPECT_FALSE(m_wnd.OnCmdMsg(ID_TEST_UNHANDLED, CN_COMMAND, nullptr, nullptr));

    CTestDerivedWnd derived;
    ASSERT_TRUE(
        derived.CreateEx(0, AFX_WND, "derived", WS_OVERLAPPED, 0, 0, 50, 40, nullptr, nullptr));
    // Both maps have an entry for this ID. The lookup starts at the most derived map and stops at
    // the first match, so the derived counter becomes 1 and the base counter stays 0.
    derived.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(ID_TEST_COMMAND), 0), 0);
    EXPECT_EQ(derived.m_nDerivedCommands, 1);
    EXPECT_EQ(derived.m_nCommands, 0);
    // The base class's entries still answer for the derived class.
    EXPECT_EQ(derived.m_cx, 50);
    derived.DestroyWindow();
    // The size check guards the call to back() and shows that the log holds more than one entry by
    // the time the window is gone.
    ASSERT_GE(derived.m_log.size(), 2u);
    EXPECT_EQ(derived.m_log.back(), "destroy");
}

// Each action gets its state from the window's answer for its ID: the first is off because the
// flag says so, the second because no handler exists. Setting the flag and updating again turns
// the first one back on, so the state is asked for anew on every update.
TEST_F(MessageMapTest, CommandUpdateDrivesActionsAndDisablesCommandsNobodyHandles) {
    QAction handled("handled");
    QAction unhandled("unhandled");
    QAction checked("checked");
    m_wnd.m_bCommandEnabled = FALSE;
    AfxUpdateActionCmdUI(&handled, ID_TEST_COMMAND, &m_wnd);
    AfxUpdateActionCmdUI(&unhandled, ID_TEST_UNHANDLED, &m_wnd);
    AfxUpdateActionCmdUI(&checked, ID_TEST_CHECKED, &m_wnd);
    EXPECT_FALSE(handled.isEnabled());
    EXPECT_FALSE(unhandled.isEnabled());
    EXPECT_TRUE(checked.isChecked());
    m_wnd.m_bCommandEnabled = TRUE;
    AfxUpdateActionCmdUI(&handled, ID_TEST_COMMAND, &m_wnd);
    EXPECT_TRUE(handled.isEnabled());

    // A command with a handler but no update handler is enabled.
    CTestDerivedWnd derived;
    ASSERT_TRUE(derived.CreateEx(0, AFX_WND, "d", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    QAction viaDerived("x");
    // A new QAction is enabled, so it is switched off first; the check after DoUpdate then shows
    // that an ID without any handler does not switch it on.
    viaDerived.setEnabled(false);
    CCmdUI ui;
    ui.m_nID = ID_TEST_UNHANDLED;
    ui.m_pAction = &viaDerived;
    EXPECT_FALSE(ui.DoUpdate(&derived, TRUE));
    EXPECT_FALSE(viaDerived.isEnabled());
    // Passing a handler info structure turns the call into a query: it returns TRUE and fills in
    // the target, but the command counter stays 0.
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    EXPECT_TRUE(derived.OnCmdMsg(ID_TEST_COMMAND, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &derived);
    EXPECT_EQ(derived.m_nDerivedCommands, 0) << "asking for a handler does not call it";
}

// Sends releases without presses. Virtual key codes are logged in decimal: F2 is 113, T is 84 and
// M is 77, and Alt turns a key up into a system key up.
TEST_F(MessageMapTest, KeyReleasesArriveAsKeyUpAndWithAltAsSysKeyUp) {
    ShowAndFocus(m_wnd);
    QTest::keyRelease(m_wnd.GetQWidget(), Qt::Key_F2);
    QTest::keyRelease(m_wnd.GetQWidget(), Qt::Key_T, Qt::AltModifier);
    QTest::keyRelease(m_wnd.GetQWidget(), Qt::Key_M, Qt::AltModifier);
    std::vector<CString> keys;
    for (const CString& s : m_wnd.m_log) {
        // Releasing Alt itself is a key message too; only the letters matter here.
        if (s.Find("key") >= 0 && s.Find(" 18 ") < 0) {
            keys.push_back(s);
        }
    }
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], "keyup 113 1");
    EXPECT_EQ(keys[1], "syskeyup 84 alt");
    EXPECT_EQ(keys[2], "syskeyup 77 alt");
}

// The child has no handler, so its menu request climbs to the top window, which still learns that
// the child was the origin. The point stays in screen coordinates on the way, and a request from
// the keyboard arrives as -1, -1 whatever position the Qt event carries.
TEST_F(MessageMapTest, ContextMenuCarriesTheScreenPointAndClimbsFromAChildWithoutHandler) {
    ShowAndFocus(m_wnd);
    CWnd child;
    ASSERT_TRUE(
        child.Create(AFX_WND, "child", WS_CHILD | WS_VISIBLE, Rect(10, 10, 50, 50), &m_wnd, 7));
    QWidget* w = child.GetQWidget();
    QPoint global = w->mapToGlobal(QPoint(5, 6));
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(5, 6), global);
    QApplication::sendEvent(w, &mouse);
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(0, 0),
                               w->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(m_wnd.GetQWidget(), &keyboard);
    std::vector<CString> menus;
    for (const CString& s : m_wnd.m_log) {
        if (s.Find("context") == 0) {
            menus.push_back(s);
        }
    }
    // Exactly two entries: the climb must not make the mouse request arrive a second time through
    // Qt's own passing of events to parent widgets.
    ASSERT_EQ(menus.size(), 2u);
    CString expected;
    expected.Format("context %d %d child", global.x(), global.y());
    EXPECT_EQ(menus[0], expected);
    EXPECT_EQ(menus[1], "context -1 -1 self");
    EXPECT_TRUE(mouse.isAccepted());
}

TEST_F(MessageMapTest, PostedMessagesArriveLaterAndNotAtAll_ForADestroyedWindow) {
    CTestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DIALOG));
    EXPECT_TRUE(dlg.PostMessage(WM_TEST_POSTED, 7, 0));
    EXPECT_TRUE(dlg.m_posted.empty()) << "posting does not deliver at once";
    // A sent message runs its handler before the call returns, so it overtakes the one posted
    // earlier: the log ends up as 8, then 7.
    EXPECT_EQ(dlg.SendMessage(WM_TEST_POSTED, 8, 42), 42);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.m_posted.size() == 2; }));
    EXPECT_EQ(dlg.m_posted[0], 8u);
    EXPECT_EQ(dlg.m_posted[1], 7u);

    // The handle is kept in a local because the test still needs its value after the window is
    // destroyed. The message with 9 is accepted while the window lives but must be dropped once it
    // is gone, and a later post to the dead handle must fail.
    HWND h = dlg.m_hWnd;
    EXPECT_TRUE(::PostMessage(h, WM_TEST_POSTED, 9, 0));
    dlg.DestroyWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.m_posted.size(), 2u);
    EXPECT_FALSE(::PostMessage(h, WM_TEST_POSTED, 10, 0));
}

} // namespace

namespace {

// Counts idle updates and ends the run loop by closing its window after the first one.
class CIdleWnd : public CWnd {
public:
    int m_nIdleUpdates = 0;

protected:
    // The first idle update closes the window, once the update is over.
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM) {
        if (++m_nIdleUpdates == 1) {
            // A zero timer runs from the event loop after this handler has returned, so the window
            // is not destroyed while its own message is still being handled.
            QTimer::singleShot(0, [this]() { DestroyWindow(); });
        }
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CIdleWnd, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

TEST(WinAppTest, RunUpdatesCommandsWhenIdleAndEndsWithTheMainWindow) {
    // The application object exists before the window, and the window is made its main window
    // before Run, whose end depends on that window closing.
    CWinApp app("runner");
    CIdleWnd main;
    ASSERT_TRUE(
        main.CreateEx(0, AFX_WND, "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    app.m_pMainWnd = &main;
    EXPECT_EQ(AfxGetMainWnd(), &main);
    main.ShowWindow(SW_SHOW);
    // Without idle updates the window closes anyway, and the test fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    // If this timer has to close the window, Run still returns, but the idle counter is 0 and the
    // check on it fails.
    QObject::connect(&guard, &QTimer::timeout, [&main]() { main.DestroyWindow(); });
    guard.start(5000);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_GT(main.m_nIdleUpdates, 0);
    // Destroying the main window must also clear the application's pointer to it, so that nobody
    // reaches a dead window through AfxGetMainWnd.
    EXPECT_EQ(main.m_hWnd, nullptr);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST(WinAppTest, TheCommandLineNamesTheFileToOpen) {
    CWinApp app("cmdline");
    // The arguments are writable arrays because argv holds pointers to non-const char.
    char prog[] = "vok";
    char flag[] = "-nosplash";
    char file[] = "/data/parts.ptf";
    char* argv[] = {prog, flag, file, nullptr};
    // The count leaves out the closing null pointer. The program name and the flag must not be
    // taken for the file; with a count of 1 just the program name is left, which means a new file.
    app.m_argc = 3;
    app.m_argv = argv;
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_EQ(info.m_strFileName, "/data/parts.ptf");
    CCommandLineInfo none;
    app.m_argc = 1;
    app.ParseCommandLine(none);
    EXPECT_EQ(none.m_nShellCommand, CCommandLineInfo::FileNew);
}

} // namespace

namespace {

// Accelerators as a frame installs them: key presses pass PreTranslateMessage first.
class CAccelWnd : public CTestWnd {
public:
    // The result decides where the key goes: nonzero means it became a command and ends there,
    // while 0 lets it continue to the window with the focus.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        HACCEL acc = LoadAccelerators(nullptr, IDR_TEST_ACCEL);
        return TranslateAccelerator(m_hWnd, acc, pMsg);
    }
};

TEST(AcceleratorTest, AnAcceleratorKeyBecomesItsCommandBeforeTheFocusWindowSeesIt) {
    InstallTestApp();
    CAccelWnd top;
    ASSERT_TRUE(
        top.CreateEx(0, AFX_WND, "acc", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 5, 100, 25), &top, 1));
    top.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowActive(top.GetQWidget()));
    edit.SetFocus();
    // The key is sent to the edit, yet the parent's counter must rise, which shows that the parent
    // sees the press before the edit handles it.
    QTest::keyClick(edit.GetQWidget(), Qt::Key_F5);
    EXPECT_EQ(top.m_nCommands, 1);
    QTest::keyClicks(edit.GetQWidget(), QStringLiteral("ab"));
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, "ab") << "other keys still reach the edit";
    top.DestroyWindow();
}

// A child window that writes down the key presses that reach it as messages.
class CKeyLogWnd : public CWnd {
public:
    std::vector<UINT> m_keys;

protected:
    void OnKeyDown(UINT nChar, UINT, UINT) {
        // QTest presses Ctrl as a key of its own before a Ctrl combination, so Ctrl is left out
        // and Ctrl+N is logged as 'N' alone.
        if (nChar != VK_CONTROL) {
            m_keys.push_back(nChar);
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKeyLogWnd, CWnd)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

// Desktop frameworks give a key whose command is disabled, or handled by nobody, to the
// window with the focus instead of swallowing it.
TEST(AcceleratorTest, AKeyWhoseCommandIsDisabledGoesOnToTheFocusWindow) {
    // Each case gives the key, the state of the command, how often the command must run and which
    // keys must reach the child. F5 ends in one place or the other: enabled gives one command and
    // no key, disabled gives no command and one key.
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        BOOL bEnabled;
        int nCommands;
        std::vector<UINT> keysAtChild;
    };
    const Case cases[] = {
        // Qt goes on reporting the Ctrl of a Ctrl key's release, so it does not come last.
        {"handled by nobody", Qt::Key_N, Qt::ControlModifier, TRUE, 0, {'N'}},
        {"enabled", Qt::Key_F5, {}, TRUE, 1, {}},
        {"disabled", Qt::Key_F5, {}, FALSE, 0, {VK_F5}},
    };
    InstallTestApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New windows for each case start the command counter and the key log from empty.
        CAccelWnd top;
        ASSERT_TRUE(
            top.CreateEx(0, AFX_WND, "acc", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
        CKeyLogWnd child;
        ASSERT_TRUE(child.CreateEx(0, AFX_WND, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5,
                                   100, 40, top.m_hWnd, nullptr));
        top.m_bCommandEnabled = c.bEnabled;
        top.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowActive(top.GetQWidget()));
        child.SetFocus();
        ASSERT_EQ(CWnd::GetFocus(), &child);
        QTest::keyClick(child.GetQWidget(), c.key, c.mods);
        EXPECT_EQ(top.m_nCommands, c.nCommands);
        EXPECT_EQ(child.m_keys, c.keysAtChild);
        top.DestroyWindow();
    }
}

// Calls the function directly with a hand-made key message, without focus or event delivery. The
// same message gives 0 and no command while the command is disabled, then 1 and one command once
// it is enabled.
TEST(AcceleratorTest, TranslateAcceleratorLeavesADisabledCommandUntranslated) {
    InstallTestApp();
    CTestWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AFX_WND, "acc", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
    HACCEL acc = LoadAccelerators(nullptr, IDR_TEST_ACCEL);
    MSG f5{wnd.m_hWnd, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
    wnd.m_bCommandEnabled = FALSE;
    EXPECT_EQ(TranslateAccelerator(wnd.m_hWnd, acc, &f5), 0);
    EXPECT_EQ(wnd.m_nCommands, 0);
    wnd.m_bCommandEnabled = TRUE;
    EXPECT_EQ(TranslateAccelerator(wnd.m_hWnd, acc, &f5), 1);
    EXPECT_EQ(wnd.m_nCommands, 1);
    wnd.DestroyWindow();
}

} // namespace

namespace {

// The low bit of GetKeyState is the toggle state. The tests compare it with its value at the start
// rather than with 0 or 1, because an earlier state may be either.
TEST_F(MessageMapTest, ToggleKeysFlipWithEachPress) {
    ShowAndFocus(m_wnd);
    short before = GetKeyState(static_cast<int>(VK_CAPITAL));
    QTest::keyClick(m_wnd.GetQWidget(), Qt::Key_CapsLock);
    EXPECT_NE(GetKeyState(static_cast<int>(VK_CAPITAL)) & 1, before & 1);
    QTest::keyClick(m_wnd.GetQWidget(), Qt::Key_CapsLock);
    EXPECT_EQ(GetKeyState(static_cast<int>(VK_CAPITAL)) & 1, before & 1);
    short num = GetKeyState(static_cast<int>(VK_NUMLOCK));
    QTest::keyClick(m_wnd.GetQWidget(), Qt::Key_NumLock);
    EXPECT_NE(GetKeyState(static_cast<int>(VK_NUMLOCK)) & 1, num & 1);
    // A second press flips the toggle back, so later tests find the state this one started with.
    QTest::keyClick(m_wnd.GetQWidget(), Qt::Key_NumLock);
}

} // namespace
