/*
 * Checks the framework's controls by sending Qt key and mouse events to the widgets behind them
 * and reading the outcome through the MFC-style calls. Most tests share a fixture that opens a
 * fresh modeless dialog, whose counters record the notifications reaching it. Two further classes
 * with message maps of their own cover reflected notifications, command routing and command
 * ranges. The tests rely on the order and initial contents of the controls in the dialog template.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "test_app.h"

namespace {

// The controls of the test dialog, driven by real key and mouse events.
class ControlsTest : public ::testing::Test {
protected:
    // Waits until the window is active, since focus changes and kill-focus notifications depend on
    // it. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        InstallTestApp();
        ASSERT_TRUE(m_dlg.Create(IDD_TEST_DIALOG));
        m_dlg.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg.GetQWidget()));
    }
    void TearDown() override { m_dlg.DestroyWindow(); }

    // The id must name a control of the dialog, because the result of GetDlgItem is used
    // unchecked.
    QWidget* Widget(int id) { return m_dlg.GetDlgItem(id)->GetQWidget(); }
    CString Text(int id) {
        CString s;
        m_dlg.GetDlgItemText(id, s);
        return s;
    }
    void Click(int id) {
        // Clicks near the top left corner rather than in the centre, which is QTest's default: a
        // wide check box or radio button may have its centre beyond the part that reacts to
        // clicks.
        QTest::mouseClick(Widget(id), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    CTestDialog m_dlg;
};

TEST_F(ControlsTest, ClickingARadioButtonChecksItAndClearsOnlyItsGroup) {
    // Gives the second group a choice first, so that clicks in the first group have something they
    // could wrongly clear.
    m_dlg.CheckRadioButton(IDC_LEFT, IDC_RIGHT, IDC_LEFT);
    Click(IDC_FIRST);
    Click(IDC_SECOND);
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_FIRST), BST_UNCHECKED);
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_SECOND), BST_CHECKED);
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_LEFT), BST_CHECKED)
        << "the other group keeps its choice";
    Click(IDC_RIGHT);
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_LEFT), BST_UNCHECKED);
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_SECOND), BST_CHECKED);
    // Lists the three mouse clicks in order. IDC_LEFT is missing because it was checked by the
    // program, which sends no click.
    std::vector<UINT> expected = {IDC_FIRST, IDC_SECOND, IDC_RIGHT};
    EXPECT_EQ(m_dlg.m_radioClicks, expected);
    // The program may clear a checked button of a group.
    m_dlg.CheckDlgButton(IDC_RIGHT, BST_UNCHECKED);
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_RIGHT), BST_UNCHECKED);
}

TEST_F(ControlsTest, AutomaticCheckBoxesToggleThemselvesAndManualOnesOnlyNotify) {
    Click(IDC_AUTOCHECK);
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_AUTOCHECK), BST_CHECKED);
    Click(IDC_AUTOCHECK);
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_AUTOCHECK), BST_UNCHECKED);
    // The manual box changes only because the dialog's BN_CLICKED handler sets it.
    Click(IDC_MANUALCHECK);
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_MANUALCHECK), BST_CHECKED);
    auto* manual = qobject_cast<QCheckBox*>(Widget(IDC_MANUALCHECK));
    ASSERT_NE(manual, nullptr);
    // Space takes the same path as the mouse: the handler finds the box checked and clears it.
    QTest::keyClick(manual, Qt::Key_Space);
    EXPECT_EQ(m_dlg.IsDlgButtonChecked(IDC_MANUALCHECK), BST_UNCHECKED);
}

TEST_F(ControlsTest, TypingIntoTheUpperCaseEditStoresUpperCaseUtf8AndSetsModified) {
    m_dlg.m_editName.SetFocus();
    EXPECT_FALSE(m_dlg.m_editName.GetModify());
    // The micro sign U+00B5 has the Greek capital Mu, U+039C, as its upper case, which is CE 9C in
    // UTF-8. The expected literal is split before "F", as the compiler would otherwise read that
    // letter as one more hex digit of the escape.
    QTest::keyClicks(Widget(IDC_NAME), QStringLiteral("r_0805 \u00b5f"));
    EXPECT_EQ(Text(IDC_NAME), "R_0805 \xCE\x9C"
                              "F")
        << "typed text is stored as UTF-8";
    EXPECT_TRUE(m_dlg.m_editName.GetModify());
    // Follows the typing, so the flag is set at this point and the next check proves that it is
    // cleared.
    m_dlg.m_editName.SetWindowText("abc");
    EXPECT_FALSE(m_dlg.m_editName.GetModify()) << "setting the text clears the flag";
    EXPECT_EQ(Text(IDC_NAME), "ABC") << "the style converts set text too, as the edit control does";
    m_dlg.m_editName.SetModify(TRUE);
    EXPECT_TRUE(m_dlg.m_editName.GetModify());
}

TEST_F(ControlsTest, EditsGiveBackTheBytesTheyWereGivenUntilTheUserTypes) {
    // One Latin-1 byte, which is not valid UTF-8 here. The widget shows the decoded letter, but
    // reading the text gives back the single byte and not the two bytes of its UTF-8 form.
    const char latin1[] = "caf\xE9";
    m_dlg.SetDlgItemText(IDC_SHORT, latin1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(Widget(IDC_SHORT))->text(),
              QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(Text(IDC_SHORT), latin1);
    m_dlg.GetDlgItem(IDC_SHORT)->SetFocus();
    // End puts the cursor behind the last letter wherever SetFocus left it, so Backspace removes
    // the accented one.
    QTest::keyClick(Widget(IDC_SHORT), Qt::Key_End);
    QTest::keyClick(Widget(IDC_SHORT), Qt::Key_Backspace);
    EXPECT_EQ(Text(IDC_SHORT), "caf");
}

TEST_F(ControlsTest, ReadOnlyAndDisabledEditsRefuseTyping) {
    m_dlg.GetDlgItem(IDC_READONLY)->SetFocus();
    QTest::keyClicks(Widget(IDC_READONLY), QStringLiteral("xyz"));
    EXPECT_EQ(Text(IDC_READONLY), "fixed text");
    EXPECT_FALSE(static_cast<CEdit*>(m_dlg.GetDlgItem(IDC_READONLY))->GetModify());
    EXPECT_FALSE(Widget(IDC_DISABLED)->isEnabled());
    EXPECT_FALSE(m_dlg.GetDlgItem(IDC_DISABLED)->IsWindowEnabled());
}

TEST_F(ControlsTest, AnEditWithoutAutomaticScrollTakesOnlyWhatItShows) {
    m_dlg.GetDlgItem(IDC_SHORT)->SetFocus();
    // Sixty wide letters are more than this edit can show, so it stops accepting them somewhere
    // between 1 and 59. The exact number depends on the font and is left open.
    QTest::keyClicks(Widget(IDC_SHORT), QString(60, QLatin1Char('W')));
    CString shortText = Text(IDC_SHORT);
    EXPECT_GT(shortText.GetLength(), 0);
    EXPECT_LT(shortText.GetLength(), 60);
    m_dlg.m_editName.SetFocus();
    QTest::keyClicks(Widget(IDC_NAME), QString(60, QLatin1Char('W')));
    EXPECT_EQ(Text(IDC_NAME).GetLength(), 60) << "with automatic scrolling the text goes on";
}

TEST_F(ControlsTest, LeavingTheEditSendsKillFocusToTheDialog) {
    m_dlg.m_editName.SetFocus();
    EXPECT_EQ(m_dlg.m_nNameKillFocus, 0);
    QTest::keyClick(Widget(IDC_NAME), Qt::Key_Tab);
    EXPECT_EQ(m_dlg.m_nNameKillFocus, 1);
    // Brings the focus back, so that the next click leaves the edit a second time.
    QTest::mouseClick(Widget(IDC_NAME), Qt::LeftButton);
    EXPECT_EQ(CWnd::GetFocus(), &m_dlg.m_editName);
    Click(IDC_AUTOCHECK);
    EXPECT_EQ(m_dlg.m_nNameKillFocus, 2) << "also when nothing was changed";
}

TEST_F(ControlsTest, TheListBoxKeepsInsertionOrderAndExactBytes) {
    CListBox& list = m_dlg.m_list;
    // The dialog has filled the list with three lines, so the first line added below gets index 3.
    ASSERT_EQ(list.GetCount(), 3);
    CString text;
    list.GetText(0, text);
    EXPECT_EQ(text, "Resistor");
    list.GetText(1, text);
    EXPECT_EQ(text, "Capacitor") << "not sorted";
    // The literal is split because "d" and "e" are hex digits and would be drawn into the escape.
    // The text is five bytes long, the F6 byte counting as one.
    EXPECT_EQ(list.AddString("Di\xF6"
                             "de"),
              3);
    list.GetText(3, text);
    EXPECT_EQ(text, "Di\xF6"
                    "de");
    EXPECT_EQ(list.GetTextLen(3), 5);
    EXPECT_EQ(list.AddString(""), 4);
    EXPECT_EQ(list.GetTextLen(4), 0);
    EXPECT_EQ(list.GetTextLen(9), LB_ERR);
    // A start of -1 searches from the first line; the match ignores case but needs the whole text.
    EXPECT_EQ(list.FindStringExact(-1, "capacitor"), 1);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    // Returns how many lines are left: four of five.
    EXPECT_EQ(list.DeleteString(0), 4);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ControlsTest, ASortedListBoxInsertsInCaseInsensitiveOrder) {
    CListBox sorted;
    ASSERT_TRUE(sorted.Create(WS_CHILD | WS_VISIBLE | LBS_SORT | WS_VSCROLL, CRect(0, 0, 80, 80),
                              &m_dlg, 2000));
    // "Alpha" and "alpha" compare as equal, so the one added later goes behind the earlier one. A
    // case-sensitive order would put "beta" between them and the check would not notice a wrong
    // tie rule.
    for (const char* s : {"beta", "Alpha", "gamma", "alpha"}) {
        sorted.AddString(s);
    }
    std::vector<CString> items;
    for (int i = 0; i < sorted.GetCount(); ++i) {
        CString t;
        sorted.GetText(i, t);
        items.push_back(t);
    }
    std::vector<CString> expected = {"Alpha", "alpha", "beta", "gamma"};
    EXPECT_EQ(items, expected);
    EXPECT_EQ(sorted.InsertString(0, "zeta"), 0) << "InsertString places where told";
}

TEST_F(ControlsTest, TheListBoxShowsBothScrollBarsWhenItsLinesNeedThem) {
    for (int i = 0; i < 40; ++i) {
        m_dlg.m_list.AddString("line");
    }
    auto* list = qobject_cast<QListWidget*>(Widget(IDC_ITEMS));
    ASSERT_NE(list, nullptr);
    // Waits for the bars, as Qt lays out the list's items and scroll bars when events are
    // processed and not within AddString.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->horizontalScrollBar()->isVisible(); }))
        << "the long third line";
}

TEST_F(ControlsTest, ClickingAListItemNotifiesSelectionChange) {
    auto* list = qobject_cast<QListWidget*>(Widget(IDC_ITEMS));
    // The rectangle is in viewport coordinates, so the click has to go to the viewport and not to
    // the list widget around it.
    QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(m_dlg.m_list.GetCurSel(), 1);
    EXPECT_EQ(m_dlg.m_nSelChanges, 1);
}

TEST_F(ControlsTest, TheCustomControlNotifiesItsParentAndHandlesReflectedNotifications) {
    auto* swatch = dynamic_cast<CTestSwatch*>(m_dlg.GetDlgItem(IDC_SWATCH));
    ASSERT_NE(swatch, nullptr);
    // The left click also gives the control the focus, which the key events further down need.
    QTest::mouseClick(swatch->GetQWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(m_dlg.m_nSwatchClicks, 1);
    EXPECT_EQ(CWnd::GetFocus(), swatch);
    QTest::mouseClick(swatch->GetQWidget(), Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(swatch->m_nReflectedRClicks, 1);
    EXPECT_EQ(m_dlg.m_nSwatchRClicksAtParent, 0) << "the reflected handler took it";
    // Sends the notification by hand to see its result: the dialog passes it back to the control,
    // whose handler's value comes out of SendMessage.
    NMHDR nm{swatch->m_hWnd, IDC_SWATCH, NM_RCLICK};
    EXPECT_EQ(m_dlg.SendMessage(WM_NOTIFY, IDC_SWATCH, reinterpret_cast<LPARAM>(&nm)), 1)
        << "the notification's result is the reflected handler's *pResult";

    QTest::keyClick(swatch->GetQWidget(), Qt::Key_Delete);
    // Alt+Z is no mnemonic of the dialog, so its release reaches the control.
    QTest::keyClick(swatch->GetQWidget(), Qt::Key_Z, Qt::AltModifier);
    // Key releases with Alt held arrive as system keys and are recorded apart, so Delete is the
    // one entry in the plain list.
    ASSERT_EQ(swatch->m_keysUp.size(), 1u);
    EXPECT_EQ(swatch->m_keysUp[0], VK_DELETE);
    ASSERT_GE(swatch->m_sysKeysUp.size(), 1u);
    EXPECT_EQ(swatch->m_sysKeysUp[0], static_cast<UINT>('Z'));
}

TEST_F(ControlsTest, EnterPressesTheDefaultButtonOfTheDialog) {
    auto* ok = m_dlg.GetDlgItem(IDOK);
    // The result packs two words: the button's id is in the low one, and the high one has to match
    // as well.
    EXPECT_EQ(m_dlg.GetDefID(), MAKELONG(IDOK, 0x534B));
    m_dlg.GetDlgItem(IDC_SHORT)->SetFocus();
    // Keeps a copy of the handle, since the dialog object no longer holds it once its window is
    // destroyed.
    HWND h = m_dlg.m_hWnd;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(::IsWindow(h)) << "OK ended the modeless dialog";
    (void)ok;
}

} // namespace

namespace {

// An edit that handles its own kill-focus notification (reflection) and its focus messages.
class CSelfEdit : public CEdit {
public:
    int m_nReflectedKillFocus = 0;
    int m_nSetFocus = 0;
    CWnd* m_pLostFocus = nullptr;

protected:
    void OnReflectedKillFocus() { ++m_nReflectedKillFocus; }
    // Records the window that lost the focus, then calls the base class so that the edit still
    // does its own focus handling.
    void OnSetFocus(CWnd* pOldWnd) {
        ++m_nSetFocus;
        m_pLostFocus = pOldWnd;
        CEdit::OnSetFocus(pOldWnd);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfEdit, CEdit)
ON_CONTROL_REFLECT(EN_KILLFOCUS, OnReflectedKillFocus)
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

// Command ranges and commands that may pass routing on.
class CRangeWnd : public CWnd {
public:
    std::vector<UINT> m_handled;
    // Makes OnCommandEx return FALSE, which tells the routing that the command is not finished and
    // may go to another target. The id is recorded in both cases.
    BOOL m_bPassOn = FALSE;

protected:
    BOOL OnCommandEx(UINT nID) {
        m_handled.push_back(nID);
        return !m_bPassOn;
    }
    void OnUpdateRange(CCmdUI* pCmdUI) { pCmdUI->Enable(pCmdUI->m_nID % 2 == 0); }
    DECLARE_MESSAGE_MAP()
};

// The range includes both ends, so ids 50000 to 50003 reach OnUpdateRange and 50004 does not.
BEGIN_MESSAGE_MAP(CRangeWnd, CWnd)
ON_COMMAND_EX(ID_TEST_COMMAND, OnCommandEx)
ON_UPDATE_COMMAND_UI_RANGE(50000, 50003, OnUpdateRange)
END_MESSAGE_MAP()

TEST_F(ControlsTest, AControlCanHandleItsOwnNotificationThroughReflection) {
    CSelfEdit self;
    // Attaches this object to the window the dialog already created for the edit, so its message
    // map sees the messages first.
    ASSERT_TRUE(self.SubclassDlgItem(IDC_SHORT, &m_dlg));
    // The read-only edit comes directly before IDC_SHORT in the tab order, so one Tab moves the
    // focus to the subclassed edit.
    m_dlg.GetDlgItem(IDC_READONLY)->SetFocus();
    QTest::keyClick(Widget(IDC_READONLY), Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), &self);
    EXPECT_EQ(self.m_nSetFocus, 1);
    EXPECT_EQ(self.m_pLostFocus, m_dlg.GetDlgItem(IDC_READONLY))
        << "WM_SETFOCUS names the window that lost it";
    QTest::keyClick(Widget(IDC_SHORT), Qt::Key_Tab);
    EXPECT_EQ(self.m_nReflectedKillFocus, 1);
    m_dlg.m_editName.SetFocus();
    // Compared relative to the count so far, because the focus moves above are not part of this
    // check.
    int before = m_dlg.m_nNameKillFocus;
    QTest::keyClick(Widget(IDC_NAME), Qt::Key_Tab);
    EXPECT_EQ(m_dlg.m_nNameKillFocus, before + 1)
        << "an edit without reflection notifies the dialog";
    EXPECT_EQ(self.m_nReflectedKillFocus, 1);
    // The window outlives this local object and goes only in TearDown, so the object has to let go
    // of it here.
    self.UnsubclassWindow();
}

TEST(CommandMapTest, CommandExMayPassRoutingOnAndUpdateRangesCoverEachId) {
    CRangeWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AFX_WND, "r", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_TRUE(wnd.OnCmdMsg(ID_TEST_COMMAND, CN_COMMAND, nullptr, nullptr));
    wnd.m_bPassOn = TRUE;
    EXPECT_FALSE(wnd.OnCmdMsg(ID_TEST_COMMAND, CN_COMMAND, nullptr, nullptr))
        << "passed on to the next target";
    EXPECT_EQ(wnd.m_handled.size(), 2u);
    for (UINT id = 50000; id <= 50004; ++id) {
        SCOPED_TRACE(id);
        QAction action("x");
        AfxUpdateActionCmdUI(&action, id, &wnd);
        // Even ids in the range are enabled and odd ones disabled: 50000 and 50002 on, 50001 and
        // 50003 off. 50004 is even but has no handler, which leaves the action disabled.
        EXPECT_EQ(action.isEnabled(), id % 2 == 0 && id != 50004);
    }
    wnd.DestroyWindow();
}

} // namespace
