/*
 * Creates dialogs and a form view from templates and checks placement, focus order, mnemonics,
 * data exchange and lifetime. Dialogs run in three ways: modeless with simulated Qt input, modal
 * with a timer that types into the running loop, and modal with answers queued in recording seams,
 * which are used up in order. The swatch class counts its live objects and logs its first messages
 * in static members, so the fixture clears the log before a test and checks afterwards that no
 * swatch is left. The last test runs a whole application from start to exit code.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "afx/ui/form_view.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/test_seams.h"
#include "test_app.h"

namespace {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTestApp();
        CTestSwatch::s_firstMessages.clear();
    }
    // Runs after the test's local dialogs are destroyed, so a swatch still counted here was left
    // behind by its window.
    void TearDown() override {
        EXPECT_EQ(CTestSwatch::s_nLiveObjects, 0) << "every swatch went with its window";
    }

    // Shows a modeless test dialog and waits until it can take keys.
    void ShowModeless(CTestDialog& dlg) {
        // The ASSERT macros return from the function they stand in, so this helper has to be void.
        // A failure ends the helper and is recorded, but the calling test goes on.
        ASSERT_TRUE(dlg.Create(IDD_TEST_DIALOG));
        dlg.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.GetQWidget()));
    }
};

CRect ExpectedPixels(const CDialog& dlg, int x, int y, int cx, int cy) {
    CRect r(x, y, x + cx, y + cy);
    dlg.MapDialogRect(&r);
    return r;
}

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsOfTheTemplateFont) {
    CTestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DIALOG));
    QFont font = dlg.GetQWidget()->font();
    EXPECT_EQ(font.pointSize(), 8);
    font.setStretch(QFont::Unstretched); // the units are those of the face at normal width
    QFontMetrics fm(font);
    // Dividing the width of 52 letters by 26 gives twice the average letter; adding 1 and halving
    // rounds it. A width of 338 gives 13, then 14 / 2 = 7 for an average of 6.5.
    int avg = (fm.horizontalAdvance(
                   QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                   26 +
               1) /
              2;
    // Four horizontal units make one average letter width and eight vertical units one line
    // height, so this rectangle yields the two base units directly.
    CRect du(0, 0, 4, 8);
    dlg.MapDialogRect(&du);
    EXPECT_EQ(du.Width(), avg);
    EXPECT_EQ(du.Height(), fm.height());

    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(client.Size(), ExpectedPixels(dlg, 0, 0, 260, 159).Size());
    const struct {
        int id;
        int x, y, cx, cy;
    } cases[] = {{IDC_NAME, 55, 7, 115, 12},
                 {IDC_ITEMS, 180, 17, 73, 114},
                 {IDOK, 148, 138, 50, 14},
                 {IDC_SWATCH, 7, 138, 60, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CWnd* item = dlg.GetDlgItem(c.id);
        ASSERT_NE(item, nullptr);
        CRect r;
        item->GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        EXPECT_EQ(r, ExpectedPixels(dlg, c.x, c.y, c.cx, c.cy));
    }
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_EQ(caption, "Framework Test Dialog");
    dlg.DestroyWindow();
}

TEST_F(DialogTest, TextsLaidOutForTheTemplateFaceFitTheirControls) {
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_CONFIRM));
    for (CWnd* w = dlg.GetWindow(GW_CHILD); w != nullptr; w = w->GetWindow(GW_HWNDNEXT)) {
        QWidget* widget = w->GetQWidget();
        SCOPED_TRACE(widget->metaObject()->className());
        // A label may wrap, so what counts is the height it needs at its actual width. The other
        // controls are measured by the width they ask for, with two pixels to spare.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "both lines show";
        } else {
            EXPECT_LE(widget->sizeHint().width(), widget->width() + 2) << "the caption is not cut";
        }
    }
    dlg.DestroyWindow();
}

TEST_F(DialogTest, TheCustomControlIsMadeByItsClassProcedureOnItsFirstMessage) {
    CTestDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DIALOG));
    ASSERT_EQ(CTestSwatch::s_firstMessages.size(), 1u);
    EXPECT_EQ(CTestSwatch::s_firstMessages[0], WM_NCCREATE);
    // The cast succeeds only if the lookup returns the swatch object itself and not a plain CWnd
    // wrapper for its handle.
    auto* swatch = dynamic_cast<CTestSwatch*>(dlg.GetDlgItem(IDC_SWATCH));
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(swatch->m_hWnd), swatch);
    EXPECT_EQ(CTestSwatch::s_nLiveObjects, 1);
    EXPECT_TRUE(swatch->GetQWidget()->autoFillBackground()) << "its OnCreate ran";
    dlg.DestroyWindow();
    EXPECT_EQ(CTestSwatch::s_nLiveObjects, 0) << "the swatch deleted itself in PostNcDestroy";
}

TEST_F(DialogTest, ATemplateWithAnUnknownClassFailsAsAWhole) {
    CDialog dlg(IDD_BROKEN);
    EXPECT_FALSE(dlg.Create(IDD_BROKEN));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    // With no window made, DoModal returns -1, which cannot be mistaken for IDOK or IDCANCEL.
    // Template number 9999 below ends the same way.
    EXPECT_EQ(dlg.DoModal(), -1);
    CDialog missing(9999);
    EXPECT_EQ(missing.DoModal(), -1);
}

// Plays the user in the scripted tests: it runs while the dialog's controls exist and edits three
// kinds of them. The pointer that comes with the answer is not needed here.
void TickAutoCheckAndType(CDialog& dlg, void*) {
    static_cast<CButton*>(dlg.GetDlgItem(IDC_AUTOCHECK))->SetCheck(BST_CHECKED);
    dlg.CheckRadioButton(IDC_FIRST, IDC_SECOND, IDC_SECOND);
    dlg.SetDlgItemText(IDC_NAME, "R1");
}

TEST_F(DialogTest, ScriptedOkRunsTheDataExchangeAndCancelDoesNot) {
    CAfxRecordingSeams seams;
    CAfxSeamsScope scope(&seams);
    seams.m_dialogAnswers.push_back({IDOK, &TickAutoCheckAndType});
    // The same edits under the other answer, so a difference in the members afterwards can come
    // only from OK or Cancel.
    seams.m_dialogAnswers.push_back({IDCANCEL, &TickAutoCheckAndType});

    CTestDialog ok;
    EXPECT_EQ(ok.DoModal(), IDOK);
    EXPECT_TRUE(ok.m_bInitDialogRan);
    EXPECT_EQ(ok.m_bAuto, BST_CHECKED);
    // The group's member holds the position of the checked button counted from 0, so IDC_SECOND
    // gives 1.
    EXPECT_EQ(ok.m_nMode, 1);
    EXPECT_EQ(ok.m_strName, "R1");
    EXPECT_EQ(ok.m_hWnd, nullptr) << "the dialog's window is gone after DoModal";
    EXPECT_EQ(ok.m_list.m_hWnd, nullptr);

    CTestDialog cancel;
    EXPECT_EQ(cancel.DoModal(), IDCANCEL);
    EXPECT_EQ(cancel.m_bAuto, FALSE);
    EXPECT_EQ(cancel.m_nMode, 0);
    EXPECT_TRUE(cancel.m_strName.IsEmpty());

    ASSERT_EQ(seams.m_dialogs.size(), 2u);
    EXPECT_EQ(seams.m_dialogs[0].nIDTemplate, IDD_TEST_DIALOG);
    EXPECT_EQ(seams.m_dialogs[0].strCaption, "Framework Test Dialog");
}

TEST_F(DialogTest, DataExchangeLoadsTheMembersIntoTheControls) {
    CAfxRecordingSeams seams;
    CAfxSeamsScope scope(&seams);
    struct Seen {
        // -1 is neither checked nor unchecked, so a callback that did not run fails the
        // expectations below.
        int autoCheck = -1;
        int first = -1;
        int second = -1;
        CString name;
    } seen;
    seams.m_dialogAnswers.push_back(
        {IDCANCEL,
         [](CDialog& dlg, void* p) {
             // The state arrives through the pointer queued with the answer, so "seen" has to live
             // until DoModal has returned.
             auto* s = static_cast<Seen*>(p);
             s->autoCheck = static_cast<int>(dlg.IsDlgButtonChecked(IDC_AUTOCHECK));
             s->first = static_cast<int>(dlg.IsDlgButtonChecked(IDC_FIRST));
             s->second = static_cast<int>(dlg.IsDlgButtonChecked(IDC_SECOND));
             dlg.GetDlgItemText(IDC_NAME, s->name);
         },
         &seen});
    CTestDialog dlg;
    dlg.m_bAuto = TRUE;
    dlg.m_nMode = 1;
    dlg.m_strName = "C7";
    dlg.DoModal();
    EXPECT_EQ(seen.autoCheck, 1);
    EXPECT_EQ(seen.first, 0);
    EXPECT_EQ(seen.second, 1);
    EXPECT_EQ(seen.name, "C7");
}

TEST_F(DialogTest, TheModalLoopEndsWithEnterOnTheDefaultButtonOrEscape) {
    struct Case {
        Qt::Key key;
        INT_PTR result;
    };
    for (const Case& c : {Case{Qt::Key_Return, IDOK}, Case{Qt::Key_Escape, IDCANCEL}}) {
        SCOPED_TRACE(c.key);
        CTestDialog dlg;
        bool pressed = false;
        // DoModal does not return until the dialog ends, so the key press is queued beforehand and
        // runs inside the modal loop. The window is fetched only then, because it does not exist
        // yet at this point.
        QTimer::singleShot(0, [&]() {
            QWidget* w = dlg.GetQWidget();
            if (w != nullptr && QTest::qWaitForWindowActive(w)) {
                // The focus goes to a text field so that Enter has to find the default button
                // instead of pressing a focused one.
                dlg.GetDlgItem(IDC_SHORT)->SetFocus();
                QTest::keyClick(QApplication::focusWidget(), c.key);
                pressed = true;
            }
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_TRUE(pressed);
    }
}

TEST_F(DialogTest, AModelessDialogEndsAndDestroysItsWindowOnOk) {
    CTestDialog dlg;
    ShowModeless(dlg);
    HWND h = dlg.m_hWnd;
    QTest::mouseClick(qobject_cast<QPushButton*>(dlg.GetDlgItem(IDOK)->GetQWidget()),
                      Qt::LeftButton);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogTest, TabMovesThroughTheTabStopsInTemplateOrder) {
    CTestDialog dlg;
    ShowModeless(dlg);
    dlg.GetDlgItem(IDC_NAME)->SetFocus();
    // The disabled edit and the unchecked radio buttons of each group are skipped; each group's
    // checked button takes the focus.
    dlg.CheckRadioButton(IDC_FIRST, IDC_SECOND, IDC_FIRST);
    dlg.CheckRadioButton(IDC_LEFT, IDC_RIGHT, IDC_RIGHT);
    // Twelve presses starting from IDC_NAME go once round the dialog and end at IDC_NAME again,
    // which also checks the wrap from the last control to the first.
    const int expected[] = {IDC_READONLY, IDC_SHORT, IDC_AUTOCHECK, IDC_MANUALCHECK,
                            IDC_FIRST,    IDC_RIGHT, IDC_ITEMS,     IDC_SWATCH,
                            IDC_APPLY,    IDOK,      IDCANCEL,      IDC_NAME};
    for (int id : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        CWnd* focus = CWnd::GetFocus();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->GetDlgCtrlID(), id);
    }
    dlg.DestroyWindow();
}

// A form view on the test form's template.
class CTestForm : public CFormView {
public:
    CTestForm() : CFormView(IDD_TEST_FORM) {}
};

// Dialogs and form views made from templates follow one rule for automatic radio buttons: a
// click checks one button of its group, and the group's tab stop moves to it, so that Tab
// reaches the group at its checked button.
TEST_F(DialogTest, RadioGroupsOfDialogsAndFormsMoveTheirTabStopWithTheCheck) {
    CTestDialog dlg;
    ShowModeless(dlg);
    auto* form = new CTestForm; // a view deletes itself with its window
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 80), &dlg,
                             AFX_IDW_PANE_FIRST));
    const std::pair<const char*, CWnd*> owners[] = {{"dialog", &dlg}, {"form", form}};
    for (const auto& [what, owner] : owners) {
        SCOPED_TRACE(what);
        CWnd* first = owner->GetDlgItem(IDC_FIRST);
        CWnd* second = owner->GetDlgItem(IDC_SECOND);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // With this order each button is seen both gaining and losing the check, whatever was
        // checked at the start.
        for (CWnd* clicked : {second, first, second}) {
            CWnd* other = clicked == first ? second : first;
            auto* button = qobject_cast<QAbstractButton*>(clicked->GetQWidget());
            ASSERT_NE(button, nullptr);
            button->click();
            EXPECT_EQ(::SendMessage(clicked->GetSafeHwnd(), BM_GETCHECK, 0, 0), BST_CHECKED);
            EXPECT_EQ(::SendMessage(other->GetSafeHwnd(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
            EXPECT_NE(clicked->GetStyle() & WS_TABSTOP, 0u);
            EXPECT_EQ(other->GetStyle() & WS_TABSTOP, 0u);
        }
    }
    form->DestroyWindow();
    dlg.DestroyWindow();
}

TEST_F(DialogTest, MnemonicsAreShownAndMoveTheFocusOrPressTheButton) {
    CTestDialog dlg;
    ShowModeless(dlg);
    // Reached as the sibling just before the edit: a static's mnemonic leads to the control that
    // follows it.
    auto* label =
        qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_NAME)->GetWindow(GW_HWNDPREV)->GetQWidget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), dlg.GetDlgItem(IDC_NAME)->GetQWidget());
    EXPECT_EQ(label->text(), QStringLiteral("&Name:")) << "Qt underlines the letter after &";
    // "Disabled:" has no mnemonic; a static without a buddy never shows a stray '&'.
    dlg.GetDlgItem(IDC_APPLY)->SetFocus();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), IDC_SHORT);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), IDC_ITEMS);
    // A button's mnemonic clicks it, with the short press animation Qt shows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::AltModifier);
    // Waits because the click comes at the end of the press animation, after keyClick has
    // returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.m_nApplied == 1; })) << "Alt+Y clicks Appl&y";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return dlg.IsDlgButtonChecked(IDC_AUTOCHECK) == BST_CHECKED;
    })) << "Alt+A toggles &Automatic check";
    // Still 1: Alt+A toggled the check box and did not press "Appl&y", whose caption also starts
    // with A.
    EXPECT_EQ(dlg.m_nApplied, 1);
    dlg.DestroyWindow();
}

TEST_F(DialogTest, PictureOfTheDialog) {
    CTestDialog dlg;
    ShowModeless(dlg);
    dlg.CheckRadioButton(IDC_FIRST, IDC_SECOND, IDC_FIRST);
    dlg.CheckRadioButton(IDC_LEFT, IDC_RIGHT, IDC_LEFT);
    dlg.SetDlgItemText(IDC_NAME, "R_0805");
    dlg.GetDlgItem(IDC_NAME)->SetFocus();
    QPixmap picture = dlg.GetQWidget()->grab();
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(picture.width(), client.Width());
    EXPECT_EQ(picture.height(), client.Height());
    // Set AFX_UI_PICTURE to a file name to look at the dialog.
    if (const char* path = std::getenv("AFX_UI_PICTURE")) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(path)));
    }
    dlg.DestroyWindow();
}

} // namespace

namespace {

// The test dialog with a number field that must validate.
class CCountDialog : public CTestDialog {
public:
    int m_nCount = 5;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CTestDialog::DoDataExchange(pDX);
        DDX_Text(pDX, IDC_SHORT, m_nCount);
    }
};

TEST_F(DialogTest, AFailedValidationKeepsTheDialogOpenAndTheMembersUnchanged) {
    CAfxRecordingSeams seams;
    CAfxSeamsScope scope(&seams);
    auto typeInto = [](CDialog& dlg, void* text) {
        dlg.SetDlgItemText(IDC_SHORT, static_cast<const char*>(text));
    };
    // The answer carries a plain void pointer, so const is cast away here; the callback turns it
    // back into const char* and only reads it.
    seams.m_dialogAnswers.push_back({IDOK, typeInto, const_cast<char*>("12x")});
    seams.m_dialogAnswers.push_back({IDOK, typeInto, const_cast<char*>(" 42 ")});
    CCountDialog bad;
    // "12x" fails the conversion on OK: one message box is recorded, the member keeps 5 and the
    // scripted run returns IDCANCEL. The second answer stays queued for the next dialog, where "
    // 42 " shows that blanks around the number are accepted.
    EXPECT_EQ(bad.DoModal(), IDCANCEL);
    EXPECT_EQ(bad.m_nCount, 5);
    ASSERT_EQ(seams.m_messageBoxes.size(), 1u);
    EXPECT_EQ(seams.m_messageBoxes[0].strText, "Please enter an integer.");
    CCountDialog good;
    EXPECT_EQ(good.DoModal(), IDOK);
    EXPECT_EQ(good.m_nCount, 42);
}

class CRunApp : public CWinApp {
public:
    CRunApp() : CWinApp("runapp") {}
    BOOL m_bInitSucceeds = TRUE;
    BOOL m_bExited = FALSE;
    CTestWnd m_main;
    BOOL InitInstance() override {
        if (!m_bInitSucceeds) {
            return FALSE;
        }
        if (!m_main.CreateEx(0, AFX_WND, "main", WS_OVERLAPPEDWINDOW, 0, 0, 80, 60, nullptr,
                             nullptr)) {
            return FALSE;
        }
        // Tells the framework which window's end is to end the message loop.
        m_pMainWnd = &m_main;
        m_main.ShowWindow(SW_SHOW);
        // The timer fires once events are processed, so the close arrives in the running loop and
        // not during start-up.
        QTimer::singleShot(0, [this]() { m_main.SendMessage(WM_CLOSE); });
        return TRUE;
    }
    int ExitInstance() override {
        m_bExited = TRUE;
        // A failed start-up answers 0 here, so the non-zero result the test expects has to come
        // from AfxWinMain itself.
        return m_bInitSucceeds ? 3 : 0;
    }
};

TEST(WinMainTest, WinMainRunsInitInstanceRunAndExitInstance) {
    char prog[] = "runapp";
    char* argv[] = {prog, nullptr};
    {
        // AfxWinMain takes no application argument and works on the one that exists, so each
        // object lives in a block of its own and is gone before the next is made.
        CRunApp app;
        EXPECT_EQ(AfxWinMain(1, argv), 3) << "the exit code is ExitInstance's";
        EXPECT_TRUE(app.m_bExited);
        EXPECT_EQ(app.m_main.m_hWnd, nullptr) << "closing the main window ended the loop";
        EXPECT_STREQ(app.m_pszExeName, "runapp");
    }
    {
        CRunApp failing;
        failing.m_bInitSucceeds = FALSE;
        EXPECT_NE(AfxWinMain(1, argv), 0) << "a failed start-up is reported";
        EXPECT_TRUE(failing.m_bExited);
    }
}

} // namespace
