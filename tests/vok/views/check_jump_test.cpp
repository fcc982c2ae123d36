#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QWidget>

#include "editor_test_env.h"
#include "vok/model/header_obj.h"
#include "vok/model/part_obj.h"
#include "vok/model/row_obj.h"
#include "vok/resources/resource.h"
#include "vok/views/header_form_view.h"
#include "vok/views/row_props_form_view.h"

namespace {

const char* const kTable = "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                           "PART 'A'\n"
                           ":VALUE = PN ;\n"
                           " '1' = 'a'\n"
                           "END_PART\n"
                           "PART 'B'\n"
                           "CLASS=X\n"
                           ":K = PN ;\n"
                           " 'x' = 'b1'\n"
                           " 'y' = 'b2'\n"
                           "END_PART\n"
                           "END.\n";

class CheckJump : public EditorTest {
protected:
    // The base SetUp comes first because WriteFile needs its folder. A failed ASSERT here keeps
    // the test body from running, so the tests can use m_pDlg without a null check.
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_NE(Open(WriteFile("jump.vok", kTable)), nullptr);
        QWidget* window = Frame()->GetQWidget()->window();
        window->show();
        // Mouse and key events are sent to real widgets later, so the window has to be on screen
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // B gets a global named twice and a row that adds its injected PN again.
        CVokDocPartObj* b = Part("B");
        b->GetHeaderObj()->AddObj(new CVokPropertyObj(CString("CLASS"), CString("Y")),
                                  CVokDocHeaderObj::globalList);
        m_pRow = b->GetRowObjAt(1);
        m_pRow->AddPropertyObj(new CVokPropertyObj(CString("PN"), CString("c")),
                               CVokDocRowObj::addedProperty, 0);
        // The double-click test relies on this: A is selected beforehand, so B/Header afterwards
        // comes from the click.
        Select("A");
        Command(ID_VOK_CHECK);
        m_pDlg = LastResults();
        ASSERT_NE(m_pDlg, nullptr);
    }

    CVokDocPartObj* Part(const char* name) {
        CVokNamedObj key{CString(name)};
        return VokAsPart(Doc()->m_partList.FindObj(&key, 0));
    }
    // The first listed line that contains text.
    int LineWith(const char* text) const {
        const std::vector<CString> lines = m_pDlg->GetLines();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].Find(text) >= 0) {
                return static_cast<int>(i);
            }
        }
        // A miss fails the test but does not stop it; the caller goes on with -1 as the line.
        ADD_FAILURE() << "no line with " << text;
        return -1;
    }
    QListWidget* List() const { return qobject_cast<QListWidget*>(m_pDlg->m_listBox.GetQWidget()); }
    CRuntimeClass* FormClass() const {
        return Frame()->GetSplitterWnd()->GetPane(0, 1)->GetRuntimeClass();
    }

    CVokDocRowObj* m_pRow = nullptr;
    CVokCheckDlg* m_pDlg = nullptr;
};

TEST_F(CheckJump, EachMessageGoesToWhatItNamesAndTheDialogStaysOpen) {
    const std::string row = "B/Part Rows/" + std::string(m_pRow->GetName());
    struct Case {
        const char* text;
        std::string selection;
    };
    const Case cases[] = {
        {"Duplicate global property 'CLASS'", "B/Header"}, // a part's message
        {"row '", row},                                    // the row's message, a later line of it
        {"Description: A part entry", "B/Header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Two cases expect B/Header, so going back to A before each one keeps an earlier jump from
        // passing for a new one.
        Select("A");
        m_pDlg->GoToLine(LineWith(c.text));
        Pump();
        EXPECT_EQ(Selection(), c.selection);
    }
    ASSERT_EQ(CVokCheckDlg::OpenDialogs().size(), 1u);

    // Lines that name nothing leave the selection alone.
    Select("A");
    for (const char* text : {"Starting to run checks...", "errors found on running checks."}) {
        m_pDlg->GoToLine(LineWith(text));
        Pump();
        EXPECT_EQ(Selection(), "A");
    }
}

// A real double click, and Enter on the selected line, which does not close the dialog.
TEST_F(CheckJump, DoubleClickAndEnterOnAMessageGoThere) {
    const int dup = LineWith("Duplicate global property 'CLASS'");
    QListWidgetItem* item = List()->item(dup);
    ASSERT_NE(item, nullptr);
    // visualItemRect is in viewport coordinates, so the events go to the viewport and not to the
    // list itself.
    const QPoint at = List()->visualItemRect(item).center();
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, at);
    Pump();
    EXPECT_EQ(Selection(), "B/Header");
    EXPECT_EQ(FormClass(), RUNTIME_CLASS(CVokHeaderFormView));

    const int rowLine = LineWith("row '");
    m_pDlg->m_listBox.SetCurSel(rowLine);
    m_pDlg->GetQWidget()->activateWindow();
    List()->setFocus();
    Pump();
    QTest::keyClick(List(), Qt::Key_Return);
    Pump();
    EXPECT_EQ(Selection(), "B/Part Rows/" + std::string(m_pRow->GetName()));
    EXPECT_EQ(FormClass(), RUNTIME_CLASS(CVokRowPropsFormView));
    EXPECT_EQ(CVokCheckDlg::OpenDialogs().size(), 1u);
}

// The dialog outlives what it names: a deleted row, and a document opened afresh.
TEST_F(CheckJump, AMessageWhoseObjectIsGoneDoesNothing) {
    // The path is built while the row still exists; after the delete m_pRow is not read again.
    Select("B/Part Rows/" + std::string(m_pRow->GetName()));
    Command(ID_VOK_DELETE);
    Select("A");
    m_pDlg->GoToLine(LineWith("row '"));
    Pump();
    EXPECT_EQ(Selection(), "A");

    Doc()->SetModifiedFlag(FALSE);
    // The same table text under another name has a part B again, so a lookup by name would find
    // it. The null target shows that the message is bound to the old object.
    ASSERT_NE(Open(WriteFile("other.vok", kTable)), nullptr);
    EXPECT_EQ(m_pDlg->GetTarget(LineWith("Duplicate global property")).object, nullptr);
    m_pDlg->GoToLine(LineWith("Duplicate global property"));
    Pump();
    EXPECT_EQ(Selection(), "");
}

// A problem found in the table before anything is written names its part, and goes there: A's
// optional key value holds "')|", which a part table file cannot hold.
TEST_F(CheckJump, AMessageAboutATextTheFileCannotHoldGoesToItsPart) {
    Doc()->SetModifiedFlag(FALSE);
    ASSERT_NE(Open(WriteFile("quote.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'A'\n"
                                          ":VALUE(OPT=\"a')|\") = PN ;\n '1' = 'a'\n"
                                          "END_PART\nEND.\n")),
              nullptr);
    Select("A");
    Command(ID_VOK_CHECK);
    // LineWith reads m_pDlg, so it has to move from the fixture's results to the new ones before
    // the lookup.
    m_pDlg = LastResults();
    ASSERT_NE(m_pDlg, nullptr);
    m_pDlg->GoToLine(LineWith("cannot be saved"));
    Pump();
    EXPECT_EQ(Selection(), "A/Header");
}

// The refused file's button starts the text editor from $VISUAL at the selected line, with the
// path as one argument.
TEST_F(CheckJump, TheRefusedFilesButtonOpensTheTextEditorAtTheLine) {
    const std::string path =
        WriteFile("it's a \"draft\".vok", "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\nG=1\nG=2\n");
    ::setenv("VISUAL", "'/opt/my vim/vim' -p", 1);
    // The set-up's changes are not to be saved: no prompt before the open.
    Doc()->SetModifiedFlag(FALSE);
    EXPECT_EQ(Open(path), nullptr);
    CVokCheckDlg* dlg = LastResults();
    ASSERT_NE(dlg, nullptr);
    dlg->m_listBox.SetCurSel(0);
    CWnd* button = dlg->GetDlgItem(IDC_VOK_CHECK_OPEN_EDITOR);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button->GetQWidget(), Qt::LeftButton);
    Pump();
    ::unsetenv("VISUAL");
    ASSERT_EQ(m_seams.m_processes.size(), 1u);
    const std::vector<CString> expected = {"/opt/my vim/vim", "-p", "+4", CString(path.c_str())};
    EXPECT_EQ(m_seams.m_processes[0].argv, expected);
}

} // namespace
