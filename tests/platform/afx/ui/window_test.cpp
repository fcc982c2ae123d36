/*
 * Checks the framework's windows against the Qt widgets behind them: handle lifetime, destruction
 * order, lookup, styles, geometry, text, focus, class registration and subclassing. The fixture
 * tests start from m_top, a top-level window that is not shown yet, and put their own windows
 * inside it. They usually act on one side, through a CWnd object, a raw handle function or the
 * widget, and read the result on another. One test logs destruction messages through the global
 * g_order, which has to be cleared before the log it points to goes away. The colour test at the
 * end needs no window.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "test_app.h"

namespace {

// Takes a width and height where CRect holds edges: Rect(0, 30, 40, 20) gives left 0, top 30,
// right 40 and bottom 50.
CRect Rect(int x, int y, int w, int h) {
    return CRect(x, y, x + w, y + h);
}

// Null means that nothing is logged. It points at a vector local to one test, so it must be null
// again before that vector goes out of scope.
std::vector<CString>* g_order = nullptr;

// Logs the destruction messages with its name, to check their order across windows.
class COrderWnd : public CWnd {
public:
    explicit COrderWnd(const char* name) : m_name(name) {}
    CString m_name;

protected:
    // The entry is written before the base call, so the log shows the order in which messages
    // arrive, not the order in which their handling ends. The message is still passed on, because
    // the base class does the actual clean-up.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (g_order != nullptr && message == WM_DESTROY) {
            g_order->push_back(m_name + " destroy");
        }
        if (g_order != nullptr && message == WM_NCDESTROY) {
            g_order->push_back(m_name + " ncdestroy");
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// m_top has no WS_VISIBLE, so a test that depends on real visibility, exposure or activation must
// show it first.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTestApp();
        ASSERT_TRUE(m_top.CreateEx(0, AFX_WND, "top", WS_OVERLAPPEDWINDOW, 20, 20, 400, 300,
                                   nullptr, nullptr));
    }
    // Runs after the locals of the test body are destroyed, so child objects on the stack are gone
    // before their parent window.
    void TearDown() override { m_top.DestroyWindow(); }
    CTestWnd m_top;
};

TEST_F(WindowTest, AStaleHandleIsDetectedAndNeverUsed) {
    CWnd child;
    ASSERT_TRUE(
        child.Create(AFX_WND, nullptr, WS_CHILD | WS_VISIBLE, Rect(0, 0, 20, 20), &m_top, 5));
    // Copied because DestroyWindow clears m_hWnd; the old value is needed to try the handle
    // functions on it afterwards.
    HWND h = child.m_hWnd;
    EXPECT_TRUE(::IsWindow(h));
    EXPECT_EQ(m_top.GetDlgItem(5), &child);
    child.DestroyWindow();
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(::SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
    EXPECT_FALSE(::SetWindowText(h, "x"));
    EXPECT_EQ(m_top.GetDlgItem(5), nullptr);
    // A new window never gets the old handle back.
    CWnd again;
    // Parent and id 5 are the same as before, so the handle is what has to tell the new window
    // from the old one.
    ASSERT_TRUE(again.Create(AFX_WND, nullptr, WS_CHILD, Rect(0, 0, 5, 5), &m_top, 5));
    EXPECT_NE(again.m_hWnd, h);
}

TEST_F(WindowTest, DeletingTheObjectDestroysItsWindowAndWidget) {
    auto* wnd = new CTestWnd;
    ASSERT_TRUE(wnd->Create(AFX_WND, "c", WS_CHILD | WS_VISIBLE, Rect(0, 0, 30, 30), &m_top, 9));
    HWND h = wnd->m_hWnd;
    // A QPointer turns null when its widget is deleted, so it can be asked after the delete where
    // a plain pointer would dangle.
    QPointer<QWidget> widget = wnd->GetQWidget();
    delete wnd;
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_TRUE(widget.isNull());
}

TEST_F(WindowTest, QtDeletingTheWidgetDestroysTheWindowAndDetachesTheObject) {
    CTestWnd child;
    ASSERT_TRUE(child.Create(AFX_WND, "c", WS_CHILD | WS_VISIBLE, Rect(0, 0, 30, 30), &m_top, 9));
    HWND h = child.m_hWnd;
    // Deletes the widget without going through the framework, as Qt does with the children of a
    // deleted widget. The window must still run through its destruction messages, which the log
    // and the PostNcDestroy flag show.
    delete child.GetQWidget();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_TRUE(child.m_bPostNcDestroyRan);
    EXPECT_EQ(child.m_log.back(), "destroy");
    EXPECT_EQ(m_top.GetWindow(GW_CHILD), nullptr);
}

TEST_F(WindowTest, DestructionSendsDestroyParentFirstAndNcDestroyChildrenFirst) {
    std::vector<CString> order;
    g_order = &order;
    COrderWnd parent("parent");
    COrderWnd child("child");
    ASSERT_TRUE(parent.Create(AFX_WND, nullptr, WS_CHILD, Rect(0, 0, 50, 50), &m_top, 1));
    ASSERT_TRUE(child.Create(AFX_WND, nullptr, WS_CHILD, Rect(0, 0, 10, 10), &parent, 2));
    // Only the parent is destroyed here and the child goes with it. WM_DESTROY travels down while
    // both windows still exist, and WM_NCDESTROY comes back up, so a parent can still reach its
    // children in its WM_DESTROY handler.
    parent.DestroyWindow();
    g_order = nullptr;
    std::vector<CString> expected = {"parent destroy", "child destroy", "child ncdestroy",
                                     "parent ncdestroy"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(child.m_hWnd, nullptr);
}

TEST_F(WindowTest, ChildrenKeepCreationOrderAndIdsFindThem) {
    CButton a;
    CButton b;
    CEdit c;
    ASSERT_TRUE(a.Create("A", WS_CHILD | WS_VISIBLE, Rect(0, 0, 40, 20), &m_top, 11));
    ASSERT_TRUE(b.Create("B", WS_CHILD | WS_VISIBLE, Rect(0, 30, 40, 20), &m_top, 12));
    ASSERT_TRUE(c.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, Rect(0, 60, 40, 20), &m_top, 13));
    EXPECT_EQ(m_top.GetWindow(GW_CHILD), &a);
    EXPECT_EQ(a.GetWindow(GW_HWNDNEXT), &b);
    EXPECT_EQ(b.GetWindow(GW_HWNDNEXT), &c);
    EXPECT_EQ(c.GetWindow(GW_HWNDNEXT), nullptr);
    EXPECT_EQ(c.GetWindow(GW_HWNDPREV), &b);
    EXPECT_EQ(b.GetParent(), &m_top);
    EXPECT_EQ(m_top.GetDlgItem(12), &b);
    EXPECT_EQ(b.GetDlgCtrlID(), 12);
    // Lookup goes by the present id, so 42 finds the button at once and 12 finds nothing.
    b.SetDlgCtrlID(42);
    EXPECT_EQ(m_top.GetDlgItem(42), &b);
    EXPECT_EQ(m_top.GetDlgItem(12), nullptr);
    char name[64];
    EXPECT_EQ(::GetClassName(c.m_hWnd, name, sizeof name), 4);
    EXPECT_STREQ(name, "EDIT");
    // The size includes the terminating null while the result does not: a buffer of 3 holds "ED"
    // and the answer is 2.
    EXPECT_EQ(::GetClassName(c.m_hWnd, name, 3), 2) << "truncated to the buffer";
    EXPECT_STREQ(name, "ED");

    // Moves a to the end of the sibling chain, turning a, b, c into b, c, a. The two flags make
    // the four zeros count for nothing, so place and size stay.
    a.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(m_top.GetWindow(GW_CHILD), &b);
    EXPECT_EQ(c.GetWindow(GW_HWNDNEXT), &a);
}

TEST_F(WindowTest, TemporaryObjectsMatchTheControlClassAndGoWithTheWindow) {
    // Created through the raw function, so no CWnd object belongs to the window yet. For a child
    // window the menu argument carries the control id, here 77.
    HWND h = ::CreateWindowEx(
        0, "BUTTON", "tmp", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 50, 20, m_top.m_hWnd,
        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(77)), nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // With no permanent object to return, the lookup supplies a temporary one whose type follows
    // the window class. BUTTON gives a CButton, which is what makes the static_cast below valid.
    CWnd* temp = m_top.GetDlgItem(77);
    ASSERT_NE(temp, nullptr);
    EXPECT_TRUE(temp->IsKindOf(RUNTIME_CLASS(CButton)));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_EQ(m_top.GetDlgItem(77), temp) << "one temporary object per window";
    static_cast<CButton*>(temp)->SetCheck(BST_CHECKED);
    EXPECT_EQ(m_top.IsDlgButtonChecked(77), BST_CHECKED);
    CButton perm;
    // From here on the permanent object answers for the handle, and lookups no longer return the
    // temporary one.
    ASSERT_TRUE(perm.SubclassWindow(h));
    EXPECT_EQ(m_top.GetDlgItem(77), &perm);
    ::DestroyWindow(h);
    EXPECT_EQ(perm.m_hWnd, nullptr);
}

TEST_F(WindowTest, VisibilityEnablingAndStylesFollowTheWidget) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, Rect(0, 0, 80, 20), &m_top, 3));
    auto* line = qobject_cast<QLineEdit*>(edit.GetQWidget());
    ASSERT_NE(line, nullptr);
    // WS_VISIBLE is the window's own flag, while IsWindowVisible also asks the parents. The flag
    // can therefore be set while the edit cannot be seen.
    EXPECT_NE(edit.GetStyle() & WS_VISIBLE, 0u);
    edit.ShowWindow(SW_HIDE);
    EXPECT_EQ(edit.GetStyle() & WS_VISIBLE, 0u);
    EXPECT_TRUE(line->isHidden());
    edit.ShowWindow(SW_SHOW);
    EXPECT_FALSE(edit.IsWindowVisible()) << "the top-level parent is not shown yet";
    m_top.ShowWindow(SW_SHOW);
    EXPECT_TRUE(edit.IsWindowVisible());

    edit.EnableWindow(FALSE);
    EXPECT_FALSE(edit.IsWindowEnabled());
    EXPECT_FALSE(line->isEnabled());
    edit.EnableWindow(TRUE);
    EXPECT_TRUE(line->isEnabled());

    // The result tells whether a style bit changed, not whether the call worked, so setting the
    // same bit again gives FALSE.
    EXPECT_TRUE(edit.ModifyStyle(0, ES_READONLY));
    EXPECT_TRUE(line->isReadOnly());
    EXPECT_FALSE(edit.ModifyStyle(0, ES_READONLY)) << "nothing changed";
    edit.ModifyStyle(ES_READONLY | WS_BORDER, 0);
    EXPECT_FALSE(line->isReadOnly());
    EXPECT_FALSE(line->hasFrame());
}

TEST_F(WindowTest, GeometryConvertsBetweenClientAndScreenCoordinates) {
    m_top.ShowWindow(SW_SHOW);
    // The screen position is only worth comparing once the window is really on the display.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_top.GetQWidget()));
    CWnd child;
    ASSERT_TRUE(
        child.Create(AFX_WND, nullptr, WS_CHILD | WS_VISIBLE, Rect(0, 0, 10, 10), &m_top, 4));
    child.MoveWindow(30, 40, 100, 50);
    CRect client;
    child.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 100, 50));
    CRect window;
    child.GetWindowRect(&window);
    // The same point is sent through ClientToScreen instead of being compared with fixed numbers,
    // since the place of the top-level window on the screen is not known in advance.
    CPoint topLeft(30, 40);
    m_top.ClientToScreen(&topLeft);
    EXPECT_EQ(window.TopLeft(), topLeft);
    EXPECT_EQ(window.Size(), CSize(100, 50));
    // Both corners are converted, so the size survives: 30 + 100 gives right 130 and 40 + 50 gives
    // bottom 90.
    m_top.ScreenToClient(&window);
    EXPECT_EQ(window, CRect(30, 40, 130, 90));
}

TEST_F(WindowTest, WindowTextKeepsBytesExactly) {
    // The literal is split because a hex escape takes in the hex digits that follow, and F would
    // become part of it. Byte 0xB5 is the micro sign in Latin-1, which the widget's title must
    // show as the same character.
    const char latin1[] = "Widerstand \xB5"
                          "F";
    m_top.SetWindowText(latin1);
    CString back;
    m_top.GetWindowText(back);
    EXPECT_EQ(back, latin1);
    EXPECT_EQ(m_top.GetQWidget()->windowTitle(), QString::fromUtf8("Widerstand \xC2\xB5"
                                                                   "F"));
    // Eleven characters up to the space, the micro sign and F make 13. The UTF-8 form would have
    // 14 bytes, so the length counts the bytes that were set.
    EXPECT_EQ(m_top.GetWindowTextLength(), static_cast<int>(sizeof latin1 - 1));
}

TEST_F(WindowTest, TheModifiedMarkShowsAfterTheTextAndTheTextStaysAsSet) {
    // Qt takes "[*]" in a title as the place for the modified star, and a doubled "[*][*]" as the
    // literal text. The title may stay as it is only while no mark is in use.
    m_top.SetWindowText("Table [*] - t.vok");
    EXPECT_EQ(m_top.GetQWidget()->windowTitle(), "Table [*] - t.vok") << "no mark asked for";
    ASSERT_TRUE(AfxSetWindowModified(m_top.m_hWnd, TRUE));
    EXPECT_TRUE(m_top.GetQWidget()->isWindowModified());
    // A literal "[*]" of the text stays one; only the mark's own placeholder shows the star.
    EXPECT_EQ(m_top.GetQWidget()->windowTitle(), "Table [*][*] - t.vok[*]");
    // A new text set while the mark is on must get the placeholder again in the title, but must
    // not return it through GetWindowText.
    m_top.SetWindowText("Other - u.vok");
    EXPECT_EQ(m_top.GetQWidget()->windowTitle(), "Other - u.vok[*]");
    CString text;
    m_top.GetWindowText(text);
    EXPECT_EQ(text, "Other - u.vok");
    ASSERT_TRUE(AfxSetWindowModified(m_top.m_hWnd, FALSE));
    EXPECT_FALSE(m_top.GetQWidget()->isWindowModified());
}

TEST_F(WindowTest, FocusMovesBetweenWindowsAndGetFocusNamesTheWindow) {
    CEdit a;
    CEdit b;
    ASSERT_TRUE(a.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, Rect(0, 0, 80, 20), &m_top, 1));
    ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, Rect(0, 30, 80, 20), &m_top, 2));
    m_top.ShowWindow(SW_SHOW);
    // Qt gives the keyboard focus to widgets of the active window, so SetFocus could not be
    // checked before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_top.GetQWidget()));
    a.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &a);
    EXPECT_EQ(b.SetFocus(), &a) << "SetFocus answers the window that had the focus";
    EXPECT_EQ(CWnd::GetFocus(), &b);
}

TEST_F(WindowTest, RegisteringAClassTwiceIsDetected) {
    WNDCLASS wc{};
    wc.lpfnWndProc = &::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.lpszClassName = "AfxTestTwice";
    EXPECT_NE(::RegisterClass(&wc), 0);
    EXPECT_EQ(::RegisterClass(&wc), 0);
    EXPECT_TRUE(AfxRegisterClass(&wc)) << "already registered counts as success";
    WNDCLASS info{};
    EXPECT_TRUE(::GetClassInfo(AfxGetInstanceHandle(), "afxtesttwice", &info))
        << "names ignore case";
    EXPECT_EQ(info.lpfnWndProc, &::DefWindowProc);
    // The name is freed again, so that the creation below fails for want of a class and the test
    // can be repeated in one process.
    EXPECT_TRUE(::UnregisterClass("AfxTestTwice", AfxGetInstanceHandle()));
    EXPECT_FALSE(::GetClassInfo(AfxGetInstanceHandle(), "AfxTestTwice", &info));
    EXPECT_EQ(::CreateWindowEx(0, "AfxTestTwice", nullptr, WS_CHILD, 0, 0, 1, 1, m_top.m_hWnd,
                               nullptr, nullptr, nullptr),
              nullptr);
}

TEST_F(WindowTest, AFailedRegistrationThrowsTheResourceException) {
    WNDCLASS wc{};
    // The missing window procedure is what makes the registration fail.
    wc.lpfnWndProc = nullptr;
    wc.lpszClassName = "AfxTestNoProc";
    bool caught = false;
    try {
        if (!AfxRegisterClass(&wc)) {
            AfxThrowResourceException();
        }
    } catch (CException* e) {
        caught = e->IsKindOf(RUNTIME_CLASS(CResourceException));
        char text[128];
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
        // Framework exceptions are caught by pointer and released with Delete, which leaves it to
        // the object whether there is heap memory to free.
        e->Delete();
    }
    EXPECT_TRUE(caught);
}

TEST_F(WindowTest, SubclassingRoutesMessagesThroughTheObjectAndKeepsTheClassBehaviour) {
    HWND h =
        ::CreateWindowEx(0, "EDIT", "before", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, m_top.m_hWnd,
                         reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(8)), nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    CTestWnd sub;
    ASSERT_TRUE(sub.SubclassWindow(h));
    ::MoveWindow(h, 0, 0, 90, 25, TRUE);
    // The raw MoveWindow call knows nothing of sub, so the recorded width shows that the size
    // message went through the object's map.
    EXPECT_EQ(sub.m_cx, 90);
    sub.SetWindowText("after");
    EXPECT_EQ(qobject_cast<QLineEdit*>(sub.GetQWidget())->text(), QStringLiteral("after"));
    EXPECT_EQ(sub.UnsubclassWindow(), h);
    ::MoveWindow(h, 0, 0, 50, 25, TRUE);
    // The window is 50 wide now, but the object no longer gets its messages and keeps the 90 of
    // the first move.
    EXPECT_EQ(sub.m_cx, 90);

    CWnd attached;
    ASSERT_TRUE(attached.Attach(h));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &attached);
    CWnd other;
    EXPECT_FALSE(other.Attach(h)) << "one object per window";
    // Detach separates the object from the window without destroying it; the window itself goes
    // later, with m_top.
    EXPECT_EQ(attached.Detach(), h);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

} // namespace

namespace {

TEST(ColourTest, RgbPacksRedGreenAndBlueFromTheLowByteUpAndTheGettersTakeThemApart) {
    static_assert(RGB(0x12, 0x34, 0x56) == 0x00563412u, "usable in constant expressions");
    struct Case {
        int r, g, b;
        COLORREF packed;
    };
    const Case cases[] = {{0, 0, 0, 0x000000u},   {255, 255, 255, 0xFFFFFFu},
                          {255, 0, 0, 0x0000FFu}, {0, 255, 0, 0x00FF00u},
                          {0, 0, 255, 0xFF0000u}, {0xC0, 0x80, 0x01, 0x0180C0u}};
    // The last case has three different bytes: 0xC0 + (0x80 << 8) + (0x01 << 16) is 0x0180C0, so a
    // mix-up of any two channels would show.
    for (const Case& c : cases) {
        const COLORREF rgb = RGB(c.r, c.g, c.b);
        EXPECT_EQ(rgb, c.packed);
        EXPECT_EQ(GetRValue(rgb), c.r);
        EXPECT_EQ(GetGValue(rgb), c.g);
        EXPECT_EQ(GetBValue(rgb), c.b);
    }
    // The getters read one byte each, whatever lies above the blue one.
    EXPECT_EQ(GetBValue(0xAB123456u), 0x12);
    // Read from the low end, the bytes are 0x56 red, 0x34 green and 0x12 blue; 0xAB is left out.
    EXPECT_EQ(GetRValue(0xAB123456u), 0x56);
}

} // namespace
