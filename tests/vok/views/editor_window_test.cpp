/*
 * Drives the real main frame, tree view, forms and check dialog in-process through the EditorTest
 * fixture, and compares what they show with the document behind them. A typical test opens or
 * creates a document, acts on it by command, key press or tree selection, pumps the event loop so
 * Qt catches up, then reads the tree labels, title, status text or results lines. Dialogs and
 * popup menus that would wait for a user are answered from queues in the recording seams, so an
 * answer has to be queued before the action that needs it. The later tests cover the library's
 * classes and resources, the quit key in a child process, and the remembered window placement.
 */
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <cstdlib>

#include "afx/ui/tree_ctrl_widget.h"
#include "editor/host_resources.h"
#include "editor/window_placement.h"
#include "editor_test_env.h"
#include "vok/file/parser.h"
#include "vok/resources/resource.h"
#include "vok/views/header_form_view.h"

namespace {

using EditorWindow = EditorTest;

// Walks the document's parts and rows and looks each one up in the tree by its path, then compares
// the collected names with the tree's labels. Both the content and the order have to agree.
TEST_F(EditorWindow, OpensAGoodFileAsTheTreeOfItsParts) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    HTREEITEM root = Ctrl().GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Ctrl().GetItemText(root), "resistors.vok");
    EXPECT_EQ(Ctrl().GetSelectedItem(), root);
    EXPECT_NE(Ctrl().GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);

    std::vector<CString> parts;
    // The position of the walk is kept in the list, not in a local variable, so InitIteration(0)
    // has to come before the first GetNext(0). The walk ends at the first null.
    doc->m_partList.InitIteration(0);
    while (CVokDocPartObj* part = VokAsPart(doc->m_partList.GetNext(0))) {
        parts.push_back(part->GetName());
        const HTREEITEM item = Item(part->GetName().GetString());
        // A missing item has to stop the test here, because the state and label queries below need
        // a real item.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Ctrl().GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
        EXPECT_EQ(Labels(item), (std::vector<CString>{"Header", "Part Rows"}));
        std::vector<CString> rows;
        // The row position is likewise kept in the part, so it is reset for each part before its
        // rows are read.
        part->InitRowIteration();
        while (CVokDocRowObj* row = part->GetNextRow()) {
            rows.push_back(row->GetName());
        }
        // Without this, a part whose rows were lost from both the document and the tree would
        // still pass, as two empty lists are equal.
        EXPECT_FALSE(rows.empty());
        EXPECT_EQ(Labels(Item(std::string(part->GetName()) + "/Part Rows")), rows);
    }
    EXPECT_EQ(Labels(root), parts);
    EXPECT_EQ(parts.size(), 3u);
    Picture(Frame(), "opened");
    EXPECT_EQ(Title(), "Vok Editor - resistors.vok");
    EXPECT_EQ(StatusText(), "Ready");
    // Row 0, column 1 of the splitter is the form pane; column 0 holds the tree. With the root
    // selected it shows the empty form.
    CWnd* pane = Frame()->GetSplitterWnd()->GetPane(0, 1);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetRuntimeClass(), RUNTIME_CLASS(CVokFormView));
    // Filling the tree and selecting the root must not count as an edit.
    EXPECT_FALSE(doc->IsModified());
}

// A new document has a root but no parts, and its check status starts at 0, the value a failed
// check also leaves.
TEST_F(EditorWindow, NewDocumentShowsOnlyTheUntitledRoot) {
    CVokDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    HTREEITEM root = Ctrl().GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Ctrl().GetItemText(root), "Untitled.Vok");
    EXPECT_EQ(Ctrl().GetChildItem(root), nullptr);
    EXPECT_EQ(Ctrl().GetSelectedItem(), root);
    EXPECT_EQ(Title(), "Vok Editor - Untitled.Vok");
    EXPECT_EQ(doc->GetCheckStatus(), 0);
    EXPECT_EQ(Frame()->GetSplitterWnd()->GetPane(0, 1)->GetRuntimeClass(),
              RUNTIME_CLASS(CVokFormView));
}

// The reader's words as sentences, each at the line of the file it is about, the summary last.
TEST_F(EditorWindow, RefusedFileListsTheReadersProblemsAtTheirLinesAndIsNotLoaded) {
    const std::string path = WriteFile("broken.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n"
                                                     "G=1\nG=2\n:A | B ;\n 'a' 'b' |\n");
    EXPECT_EQ(Open(path), nullptr);
    CVokCheckDlg* dlg = LastResults();
    ASSERT_NE(dlg, nullptr);
    // Five problems come first, then the reader's own summary with the count of 5, a blank line
    // and the closing sentence. The paths are inserted at run time because each test has its own
    // folder.
    const std::vector<CString> expected = {
        "Line 4: Duplicate global property G found for PPT X",
        "Line 5: Injected properties not found on header line 5 (PPT X)",
        "Line 6: Syntax error on line 6: expected a delimiter after the closing quote, found '''",
        "Line 7: END_PART missing for PPT 'X' at the end of the file",
        "Line 7: END. missing at the end of the file (line 7)",
        CString("5 errors found, file ") + path.c_str() + " not loaded",
        "",
        CString("Errors found. File '") + path.c_str() + "' not loaded.",
    };
    Picture(dlg, "refused-file");
    EXPECT_EQ(dlg->GetLines(), expected);
    EXPECT_EQ(dlg->GetTarget(0).fileLine, 4);
    EXPECT_EQ(dlg->GetTarget(2).fileLine, 6);
    EXPECT_EQ(dlg->GetTarget(5).fileLine, 0);
    EXPECT_TRUE(dlg->GetDlgItem(IDC_VOK_CHECK_OPEN_EDITOR)->IsWindowVisible());
}

// The editor button shows only with lines of the refused file to open at; a long message wraps
// inside the window instead of needing a sideways scroll.
TEST_F(EditorWindow, ResultsOfferTheTextEditorOnlyForFileLinesAndWrapLongMessages) {
    auto* dlg = new CVokCheckDlg;
    ASSERT_TRUE(dlg->Create(IDD_VOK_CHECK));
    dlg->ShowInFront();
    dlg->AddLine("Errors found. File 'x.vok' not loaded.");
    // The dialog knows a file here, but its one line was added without a target, so there is still
    // nowhere for the editor to open.
    dlg->SetRefusedFile(Path("x.vok").c_str());
    CWnd* button = dlg->GetDlgItem(IDC_VOK_CHECK_OPEN_EDITOR);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsWindowVisible()) << "no line to open at";
    CVokCheckDlg::Target target;
    target.fileLine = 3;
    // The run of 40 x's has no place to break, like a long name in a real message, while the words
    // after it make the whole line too long for one row.
    const CString longLine =
        "Line 3: " + CString(std::string(40, 'x').c_str()) + " the rest of a long message that " +
        "names a property, a part and a row and says what is wrong with each of them";
    dlg->AddLine(longLine, target);
    dlg->SetRefusedFile(Path("x.vok").c_str());
    EXPECT_TRUE(button->IsWindowVisible());
    // The list has to be laid out before its item rectangles mean anything.
    Pump();
    auto* list = qobject_cast<QListWidget*>(dlg->m_listBox.GetQWidget());
    ASSERT_NE(list, nullptr);
    // Item 0 is a short line that fits on one row, so it serves as the measure: a taller item 1
    // has wrapped.
    EXPECT_GT(list->visualItemRect(list->item(1)).height(),
              list->visualItemRect(list->item(0)).height());
    EXPECT_LE(list->visualItemRect(list->item(1)).width(), list->viewport()->width());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    dlg->DestroyWindow();
}

TEST_F(EditorWindow, TheLoadErrorsOfTheStartFileStayInFrontOfTheWindowShownAfterThem) {
    const std::string path = WriteFile("broken.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n");
    EXPECT_EQ(Open(path), nullptr);
    CVokCheckDlg* dlg = LastResults();
    ASSERT_NE(dlg, nullptr);
    // As at start-up: a new table, whose window appears after the dialog and is given the
    // keyboard, as a window manager does with a window it maps.
    ASSERT_NE(NewDocument(), nullptr);
    ASSERT_NE(Frame(), nullptr);
    Frame()->GetQWidget()->window()->activateWindow();
    Pump();
    // Shows that the main window really took the keyboard. If the dialog were still active here,
    // the check after ShowMainWindow would pass without that call doing anything.
    ASSERT_NE(QApplication::activeWindow(), dlg->GetQWidget()->window());
    TheEditorApp().ShowMainWindow();
    Pump();
    QWidget* results = dlg->GetQWidget()->window();
    EXPECT_EQ(QApplication::activeWindow(), results);
    // A Qt widget has no window handle until its native window exists, so this is checked before
    // the handle is used.
    ASSERT_NE(results->windowHandle(), nullptr);
    EXPECT_EQ(results->windowHandle()->transientParent(),
              Frame()->GetQWidget()->window()->windowHandle());
}

// Whatever brings it up, the results window belongs to the main window, stands above it and
// has the keyboard, also when the main window had it a moment before.
TEST_F(EditorWindow, ResultsComeUpInFrontOfTheMainWindowOnEveryPath) {
    const std::string broken = WriteFile("broken.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n");
    const std::string good = Example("resistors.vok");
    enum Way { openRefused, check, failingSave };
    const std::pair<Way, const char*> cases[] = {
        {openRefused, "open of a refused file"},
        {check, "check"},
        {failingSave, "save that fails its check"},
    };
    for (const auto& [way, name] : cases) {
        SCOPED_TRACE(name);
        // Each turn starts from a good table, because the turn before may have ended with a
        // refused file or a changed document.
        ASSERT_NE(Open(good), nullptr);
        QWidget* main = Frame()->GetQWidget()->window();
        main->activateWindow();
        Pump();
        // The main window must be in front first, otherwise a dialog left active by the previous
        // turn could pass for the new one.
        ASSERT_EQ(QApplication::activeWindow(), main);
        // Dialogs of earlier turns are still open, so the count is compared with its value before
        // the action; exactly one more may appear.
        const size_t before = CVokCheckDlg::OpenDialogs().size();
        switch (way) {
        case openRefused:
            EXPECT_EQ(Open(broken), nullptr);
            break;
        case check:
            Command(ID_VOK_CHECK);
            break;
        case failingSave:
            // A part fresh from New Part does not pass the check, which is what makes the save
            // fail. FALSE ends the label edit without cancelling it.
            Command(ID_VOK_NEW_PART);
            Ctrl().EndEditLabelNow(FALSE);
            EXPECT_FALSE(Doc()->OnSaveDocument(Path("saved.vok").c_str()));
            break;
        }
        Pump();
        ASSERT_EQ(CVokCheckDlg::OpenDialogs().size(), before + 1);
        CVokCheckDlg* dlg = LastResults();
        QWidget* results = dlg->GetQWidget()->window();
        EXPECT_TRUE(results->isVisible());
        // The owner is checked twice, once through the window API and once through Qt's transient
        // parent, which is what a window manager uses to keep a dialog above its main window.
        EXPECT_EQ(::GetWindow(dlg->GetSafeHwnd(), GW_OWNER), Frame()->GetSafeHwnd());
        ASSERT_NE(results->windowHandle(), nullptr);
        EXPECT_EQ(results->windowHandle()->transientParent(), main->windowHandle());
        EXPECT_EQ(QApplication::activeWindow(), results);
        // The picture's name ends in the enum value, 0 to 2, so the three cases do not overwrite
        // each other.
        Picture(Frame(), (std::string("results-in-front-") + std::to_string(way)).c_str());
    }
}

// A check installs its own error handler for its load; the next file the reader refuses must
// list the reader's texts again, not check messages looked up in the check's line map.
TEST_F(EditorWindow, AfterACheckARefusedFileStillListsTheReadersTexts) {
    const std::string path =
        WriteFile("broken.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n:A | B ;\n 'a' 'b' |\n");
    EXPECT_EQ(Open(path), nullptr);
    ASSERT_NE(LastResults(), nullptr);
    // Taken before a check has run in this test, so these lines are the reader's plain texts to
    // compare with at the end.
    const std::vector<CString> expected = LastResults()->GetLines();

    ASSERT_NE(NewDocument(), nullptr);
    Command(ID_VOK_NEW_PART);
    Ctrl().EndEditLabelNow(FALSE);
    Pump();
    Command(ID_VOK_CHECK);
    ASSERT_GE(LastResults()->GetLines().size(), 3u);
    // Proves that the check ran and reported in its own numbered form; otherwise the comparison
    // below would show nothing about what a check leaves behind.
    ASSERT_EQ(LastResults()->GetLines()[2], "Error (#1):");

    // The new part has marked the document as modified. Clearing the flag lets the next open go
    // ahead without a question about saving.
    Doc()->SetModifiedFlag(FALSE);
    EXPECT_EQ(Open(path), nullptr);
    EXPECT_EQ(LastResults()->GetLines(), expected);
}

// How colourful an image is: the mean saturation of its opaque pixels (0 grey to 255).
double meanSaturation(const QImage& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels that are half transparent or more are left out, since the colour stored in an
            // icon's empty background would distort the mean.
            if (c.alpha() > 128) {
                // A negative saturation counts as 0, so it cannot pull the sum down. Two opaque
                // pixels of 255 and 0 give a mean of 127.5.
                sum += c.hsvSaturation() < 0 ? 0 : c.hsvSaturation();
                ++count;
            }
        }
    }
    // An image without opaque pixels counts as grey instead of dividing by zero.
    return count == 0 ? 0 : sum / count;
}

// Every button reads as enabled while it is, and its disabled image is plainly another; the
// images the host draws itself (where the theme's looked disabled) are clearly coloured.
TEST_F(EditorWindow, ToolBarButtonsLookEnabledAndDisabledDifferently) {
    ASSERT_NE(NewDocument(), nullptr);
    CToolBar* bar = DYNAMIC_DOWNCAST(CToolBar, Frame()->GetDescendantWindow(AFX_IDW_TOOLBAR));
    ASSERT_NE(bar, nullptr);
    // Two rows of 24-pixel cells, with the enabled images at y 0 and the disabled ones at y 24.
    // Separators take a cell too, so they appear as white gaps.
    QImage strip(24 * bar->GetCount(), 48, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    int buttons = 0;
    for (int i = 0; i < bar->GetCount(); ++i) {
        QAction* action = bar->GetButtonAction(i);
        // A separator has an index on the bar but no icon, so it is skipped before the count and
        // the icon checks.
        if (action->isSeparator()) {
            continue;
        }
        ++buttons;
        const UINT id = bar->GetItemID(i);
        SCOPED_TRACE(action->text().toStdString());
        ASSERT_FALSE(action->icon().isNull());
        const QImage normal = action->icon().pixmap(QSize(24, 24), QIcon::Normal).toImage();
        const QImage disabled = action->icon().pixmap(QSize(24, 24), QIcon::Disabled).toImage();
        EXPECT_NE(normal, disabled);
        // A disabled image has to be almost grey, and the enabled one at least 10 above it: if the
        // disabled mean is 4, the enabled mean must be 14 or more.
        EXPECT_LE(meanSaturation(disabled), 5.0);
        EXPECT_GE(meanSaturation(normal), meanSaturation(disabled) + 10.0);
        if (id == ID_EDIT_COPY || id == ID_HELP) {
            EXPECT_GE(meanSaturation(normal), 60.0);
        }
        painter.drawImage(24 * i, 0, normal);
        painter.drawImage(24 * i, 24, disabled);
    }
    painter.end();
    EXPECT_EQ(buttons, 11);
    Picture(bar, "tool-bar");
    // The strip is a plain image and not a window, so Picture cannot save it; it goes to the same
    // folder under the same condition.
    if (const char* folder = std::getenv("VOK_TEST_PICTURES")) {
        strip.save(QString::fromLocal8Bit(folder) + "/tool-bar-states.png");
    }
}

TEST_F(EditorWindow, SelectionDecidesTheCurrentPartAndTheForm) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    // The empty form's address is kept so that later selections can be checked for the same
    // object, not merely the same class.
    CVokFormView* empty = Frame()->SwitchToForm(0);
    ASSERT_NE(empty, nullptr);
    struct Case {
        std::string path;
        const char* part;
        CRuntimeClass* form;
    };
    // The depth of the selection decides the form: a part or the root gives the empty form, Header
    // the header form, Part Rows form 2 and a single row form 3. The last case returns to the
    // root, where no part is current.
    const Case cases[] = {
        {"RES_0805", "RES_0805", RUNTIME_CLASS(CVokFormView)},
        {"RES_0805/Header", "RES_0805", RUNTIME_CLASS(CVokHeaderFormView)},
        {"RES_0603/Header", "RES_0603", RUNTIME_CLASS(CVokHeaderFormView)},
        {"RES_0603/Part Rows", "RES_0603", CVokMainFrame::GetFormClass(2)},
        {"RES_0603/Part Rows/RES_0603_SMD-1K,1%", "RES_0603", CVokMainFrame::GetFormClass(3)},
        {"", "", RUNTIME_CLASS(CVokFormView)},
    };
    // Filled by the first Header case. The second Header case belongs to another part but must
    // show this same window.
    CWnd* header = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Select(c.path);
        EXPECT_EQ(Tree()->GetCurrentPartName(), c.part);
        CWnd* pane = Frame()->GetSplitterWnd()->GetPane(0, 1);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetRuntimeClass(), c.form);
        EXPECT_TRUE(pane->IsWindowVisible());
        // Each form is made once and kept.
        if (c.form == RUNTIME_CLASS(CVokFormView)) {
            EXPECT_EQ(pane, empty);
        } else if (c.form == RUNTIME_CLASS(CVokHeaderFormView)) {
            EXPECT_TRUE(header == nullptr || pane == header);
            header = pane;
        }
        // Changing the form must not take the active view from the tree, or commands would stop
        // reaching it while the user moves through the items.
        EXPECT_EQ(Frame()->GetActiveView(), Tree());
    }
    // The empty form is one object, reused.
    EXPECT_EQ(Frame()->GetSplitterWnd()->GetPane(0, 1), empty);
    // The last case left the root selected, so there is no part object, matching the empty name.
    EXPECT_EQ(Tree()->GetCurrentPartObj(), nullptr);
    Select("RES_AXIAL");
    ASSERT_NE(Tree()->GetCurrentPartObj(), nullptr);
    EXPECT_EQ(Tree()->GetCurrentPartObj()->GetName(), "RES_AXIAL");
    EXPECT_EQ(Frame()->SwitchToForm(0), empty);
}

TEST_F(EditorWindow, RowSelectionNamesTheGrandparentPart) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    HTREEITEM row = Ctrl().GetChildItem(Item("RES_0603/Part Rows"));
    ASSERT_NE(row, nullptr);
    Ctrl().SelectItem(row);
    Pump();
    // Levels count from the root at 0: part 1, Part Rows 2, row 3. The part is therefore two steps
    // above the row.
    EXPECT_EQ(Tree()->GetSelectedItemLevel(), 3);
    EXPECT_EQ(Tree()->GetCurrentPartName(), "RES_0603");
    // Positions count from 0, so the first row and the root both give 0; -1 is kept for no item.
    EXPECT_EQ(Tree()->GetItemPosition(row), 0);
    EXPECT_EQ(Tree()->GetItemPosition(Ctrl().GetRootItem()), 0);
    EXPECT_EQ(Tree()->GetItemPosition(nullptr), -1);
}

// Gives the tree the keyboard and presses Tab there, as a user moving to the form.
void tabFromTheTree(QWidget* tree) {
    // A widget gets the keyboard only when its window is active, so the window is activated first,
    // and the pump lets both changes arrive before Tab is pressed.
    tree->window()->activateWindow();
    tree->setFocus();
    EditorTest::Pump();
    QTest::keyClick(tree, Qt::Key_Tab);
    EditorTest::Pump();
}

// What the command update of nID says through the frame's route: TRUE, FALSE, or -1 for none.
int enabledState(CFrameWnd* frame, UINT nID) {
    struct Probe : CCmdUI {
        // Records the answer instead of passing it to a menu item or button, which this probe does
        // not have.
        void Enable(BOOL bOn) override { enabled = bOn; }
        // Stays -1 unless Enable is called.
        int enabled = -1;
    } probe;
    probe.m_nID = nID;
    // TRUE asks for a command without a handler to be disabled, which is how Delete reads as FALSE
    // while a form is active.
    probe.DoUpdate(frame, TRUE);
    return probe.enabled;
}

TEST_F(EditorWindow, TabInTheTreeMovesTheFocusToTheForm) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    QWidget* tree = TreeWidget();
    tabFromTheTree(tree);
    CWnd* pane = Frame()->GetSplitterWnd()->GetPane(0, 1);
    CWnd* focus = CWnd::GetFocus();
    ASSERT_NE(focus, nullptr);
    // The focus may be on the form itself or on a control inside it. The windows are compared by
    // value, which compares their handles, because two CWnd objects can stand for one window.
    EXPECT_TRUE(*focus == *pane || pane->IsChild(focus));
}

TEST_F(EditorWindow, TabFromTheFormBringsTheKeyboardAndTheTreeCommandsBack) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    Select("RES_0805");
    QWidget* tree = TreeWidget();
    tabFromTheTree(tree);
    QWidget* form = QApplication::focusWidget();
    ASSERT_NE(form, nullptr);
    // If Tab had not left the tree, the way back tested below would pass without being taken.
    ASSERT_NE(form, tree);
    // As a display delivers it: the press to the form, the release to whoever has the
    // keyboard by then.
    QTest::keyPress(form, Qt::Key_Tab);
    Pump();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
    Pump();
    EXPECT_EQ(QApplication::focusWidget(), tree);
    // The keyboard focus and the frame's active view are separate states; both have to return to
    // the tree for its commands to work again.
    EXPECT_EQ(Frame()->GetActiveView(), Tree());
    EXPECT_EQ(enabledState(Frame(), ID_VOK_NEW_PART), TRUE);
}

// With the keyboard in a form, New Part still works (the frame hands it to the tree) and opens
// the new part's label for typing; Delete stays with the form, which does not handle it.
TEST_F(EditorWindow, NewPartWorksFromTheFormWhileDeleteStaysThere) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Select("RES_0805");
    tabFromTheTree(TreeWidget());
    // Makes sure the form is the active view, so that New Part really has to be handed over to the
    // tree.
    ASSERT_NE(Frame()->GetActiveView(), Tree());
    EXPECT_EQ(enabledState(Frame(), ID_VOK_NEW_PART), TRUE);
    EXPECT_EQ(enabledState(Frame(), ID_VOK_DELETE), FALSE);

    // RES_0805 is still the selected item, so a Delete that reached the tree would remove it.
    Command(ID_VOK_DELETE);
    EXPECT_NE(Item("RES_0805"), nullptr);
    Command(ID_VOK_NEW_PART);
    QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
    // The editor exists only while a label is being edited; null would mean that New Part did not
    // open the name for typing.
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "opamp");
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
    // The name typed as opamp is stored in capitals, and the new part goes to the end of the list.
    EXPECT_EQ(Labels(Ctrl().GetRootItem()),
              (std::vector<CString>{"RES_0603", "RES_0805", "RES_AXIAL", "OPAMP"}));
    // The list is searched with a named object as the key, so a temporary one carrying just the
    // name is enough.
    CVokNamedObj key(CString("OPAMP"));
    EXPECT_NE(doc->m_partList.FindObj(&key, 0), nullptr);
}

TEST_F(EditorWindow, CheckOfAGoodTableFindsNoErrors) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Command(ID_VOK_CHECK);
    CVokCheckDlg* dlg = LastResults();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetLines(),
              (std::vector<CString>{"Starting to run checks...", "", "No errors found."}));
    CString caption;
    dlg->GetWindowText(caption);
    EXPECT_EQ(caption, "Error checks on resistors.vok");
    Picture(dlg, "check-passed");
    // A check that finds nothing sets the status to 1; the test of failing checks expects 0.
    EXPECT_EQ(doc->GetCheckStatus(), 1);
}

TEST_F(EditorWindow, CheckListsNumberedErrorsAndOKClosesTheDialog) {
    CVokDoc* doc = NewDocument();
    Command(ID_VOK_NEW_PART);
    // Ends the edit with the default name in place, leaving a part the check complains about.
    Ctrl().EndEditLabelNow(FALSE);
    Pump();
    // Runs twice to show that the numbering starts again at #1 and that each run opens a dialog of
    // its own.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Command(ID_VOK_CHECK);
        CVokCheckDlg* dlg = LastResults();
        ASSERT_NE(dlg, nullptr);
        const std::vector<CString> lines = dlg->GetLines();
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0], "Starting to run checks...");
        EXPECT_EQ(lines[2], "Error (#1):");
        EXPECT_EQ(lines[lines.size() - 2], "");
        // The last 32 characters are the fixed part of the sentence, so the number of errors in
        // front of it does not matter.
        EXPECT_EQ(lines.back().Right(32), " errors found on running checks.");
        EXPECT_EQ(doc->GetCheckStatus(), 0);
        Picture(dlg, "check-errors");
    }
    ASSERT_EQ(CVokCheckDlg::OpenDialogs().size(), 2u);
    CVokCheckDlg* last = LastResults();
    // OK must close just the dialog it belongs to, leaving the first run's open, and must not
    // change the check status.
    static_cast<CButton*>(last->GetDlgItem(IDOK))->Click();
    Pump();
    EXPECT_EQ(CVokCheckDlg::OpenDialogs().size(), 1u);
    EXPECT_EQ(doc->GetCheckStatus(), 0);
}

// Restores the host's name when a test played another application.
class OtherHost {
public:
    // The old name is saved before the body replaces it. Only pointers are kept, so the text
    // passed in has to outlive this object, as string literals do.
    explicit OtherHost(const char* name) : m_previous(TheEditorApp().m_pszAppName) {
        TheEditorApp().m_pszAppName = name;
    }
    // Runs also when an ASSERT leaves the test early, so the next test finds the editor's own name
    // again.
    ~OtherHost() { TheEditorApp().m_pszAppName = m_previous; }

private:
    LPCTSTR m_previous;
};

TEST_F(EditorWindow, InAnotherHostTheTitleStaysAndTheTreeIsFoundAmongTheViews) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    // Taken while the program still counts as the editor, to compare with what the frame finds
    // under the other name.
    CView* tree = Tree();
    OtherHost other("Layout Studio");
    EXPECT_FALSE(VokIsEditorHost());
    Frame()->SetWindowText("Layout Studio");
    // In the editor, these two calls would lead to a title made from the document's name; here the
    // host's own title has to survive both.
    Frame()->ChangeTitle();
    doc->SetTitle("ignored");
    EXPECT_EQ(Title(), "Layout Studio");
    EXPECT_EQ(Frame()->GetTreeView(), tree);

    // A refused load in another host keeps what the document held.
    int before = 0;
    doc->m_partList.InitIteration(0);
    while (doc->m_partList.GetNext(0) != nullptr) {
        ++before;
    }
    const std::string bad = WriteFile("bad.vok", "PART\n");
    // Called on the document itself, not through the application, so the refused load acts on the
    // document that already holds the parts.
    EXPECT_FALSE(doc->OnOpenDocument(bad.c_str()));
    int after = 0;
    doc->m_partList.InitIteration(0);
    while (doc->m_partList.GetNext(0) != nullptr) {
        ++after;
    }
    // The count may not fall: with 3 parts before, fewer than 3 would mean the old content was
    // cleared. The first part is checked by name as well.
    EXPECT_GE(after, before);
    doc->m_partList.InitIteration(0);
    EXPECT_EQ(VokAsPart(doc->m_partList.GetNext(0))->GetName(), "RES_0603");
    EXPECT_EQ(Title(), "Layout Studio");
}

TEST_F(EditorWindow, HostNameIsComparedWithoutLetterCase) {
    OtherHost other("VOK");
    EXPECT_TRUE(VokIsEditorHost());
}

} // namespace

namespace {

TEST(LibraryModule, JoinsTheExtensionChainWithItsClassesAndResources) {
    bool found = false;
    for (CDynLinkLibrary* library : AfxGetExtensionModules()) {
        // An earlier match is kept, so libvok may stand anywhere in the chain.
        found = found || CString(AfxGetModuleName(library->m_hModule)) == "libvok";
    }
    EXPECT_TRUE(found);
    for (const char* name :
         {"CVokDoc", "CVokMainFrame", "CVokView", "CVokTreeView", "CVokFormView"}) {
        SCOPED_TRACE(name);
        const CRuntimeClass* cls = CRuntimeClass::FromName(name);
        ASSERT_NE(cls, nullptr);
        // CreateObject gives null for a class that cannot be created dynamically, so this tests
        // more than the name lookup. The caller owns the object and deletes it.
        CObject* object = cls->CreateObject();
        EXPECT_NE(object, nullptr);
        delete object;
    }
    const AFX_DLGTEMPLATE* check = AfxFindDialogTemplate(IDD_VOK_CHECK);
    ASSERT_NE(check, nullptr);
    EXPECT_STREQ(check->lpszCaption, "Performing Part Table Checks...");
    EXPECT_EQ(check->cx, 292);
    EXPECT_EQ(check->cy, 247);
    // Has to stop the test on a wrong count, because the lines below index the items directly.
    ASSERT_EQ(check->items.size(), 4u);
    EXPECT_EQ(check->items[0].nID, IDC_VOK_CHECK_LIST);
    // The list must not sort: the messages rely on the order they were added in, with the summary
    // last.
    EXPECT_EQ(check->items[0].dwStyle & LBS_SORT, 0u);
    EXPECT_EQ(check->items[1].nID, IDOK);
    EXPECT_EQ(check->items[2].nID, IDC_VOK_CHECK_OPEN_EDITOR);
    EXPECT_EQ(check->items[2].dwStyle & WS_VISIBLE, 0u); // shown for refused files only
    EXPECT_EQ(check->items[3].nID, IDC_VOK_CHECK_SHOW_PASSED);
    const AFX_DLGTEMPLATE* empty = AfxFindDialogTemplate(IDD_VOK_EMPTY_FORM);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->items.empty());
    CString text;
    ASSERT_TRUE(text.LoadString(IDS_VOK_USE_HEADER_FORM));
    EXPECT_EQ(text, "Use the header form to modify Key and Injected properties.");
}

// A right click in the tree, answered through the popup menu seam.
class EditorContextMenu : public EditorTest {
protected:
    void RightClick(QContextMenuEvent::Reason reason, QPoint at) {
        QWidget* viewport = Ctrl().GetTreeWidget()->viewport();
        // The event needs the point in both the viewport's and the screen's coordinates; the
        // screen point is kept so a test can compare it with the place where the menu opened.
        m_global = viewport->mapToGlobal(at);
        QContextMenuEvent event(reason, at, m_global);
        // The event is delivered at once and the menu asks for its answer during this call, so the
        // answer must already be in the queue.
        QApplication::sendEvent(viewport, &event);
        Pump();
    }
    QPoint m_global;
};

TEST_F(EditorContextMenu, OffersTheTreeCommandsAndSendsTheChosenOne) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    Select("RES_0805");
    m_seams.m_popupMenuAnswers.push_back(ID_VOK_DELETE);
    RightClick(QContextMenuEvent::Mouse, QPoint(10, 10));
    ASSERT_EQ(m_seams.m_popupMenus.size(), 1u);
    const auto& menu = m_seams.m_popupMenus.front();
    EXPECT_EQ(menu.x, m_global.x());
    EXPECT_EQ(menu.y, m_global.y());
    std::vector<UINT> ids;
    std::vector<CString> texts;
    for (const auto& item : menu.items) {
        ids.push_back(item.nID);
        texts.push_back(item.strText);
        // Nothing to undo or redo in a table just opened.
        const bool history = item.nID == ID_EDIT_UNDO || item.nID == ID_EDIT_REDO;
        // Undo and Redo must be disabled and the other commands enabled. Separators have the id 0
        // and are skipped.
        EXPECT_TRUE(item.nID == 0 || item.bEnabled != history) << item.strText.GetString();
    }
    EXPECT_EQ(ids,
              (std::vector<UINT>{ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_VOK_NEW_PART, ID_VOK_RENAME,
                                 ID_VOK_DELETE, 0, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_VOK_CHECK}));
    EXPECT_EQ(texts, (std::vector<CString>{"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "",
                                           "&New Part\tCtrl+Shift+N", "Ren&ame\tF2", "&Delete\tDel",
                                           "", "&Copy\tCtrl+C", "&Paste\tCtrl+V", "", "C&heck"}));
    // The chosen id has to be sent as a command too: RES_0805 is gone from the tree.
    EXPECT_EQ(Labels(Ctrl().GetRootItem()), (std::vector<CString>{"RES_0603", "RES_AXIAL"}));
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(StatusText(), [] {
        CString text;
        // The expected text is read from the string table, so the test follows a change in its
        // wording.
        text.LoadString(146);
        return text;
    }());

    m_seams.m_popupMenuAnswers.push_back(ID_VOK_NEW_PART);
    RightClick(QContextMenuEvent::Mouse, QPoint(10, 10));
    ASSERT_EQ(m_seams.m_popupMenus.size(), 2u);
    // Now that a part has been deleted, Undo is enabled and its text names the step it would take
    // back.
    const auto& undo = m_seams.m_popupMenus.back().items.front();
    EXPECT_TRUE(undo.bEnabled);
    EXPECT_EQ(undo.strText, "&Undo Delete Part\tCtrl+Z");
    EXPECT_EQ(Labels(Ctrl().GetRootItem()),
              (std::vector<CString>{"RES_0603", "RES_AXIAL", "NEW PART"}));
    // New Part leaves its label open for typing, so the edit is ended before the fixture cleans
    // up.
    Ctrl().GetTreeWidget()->EndEditNow(true);
    Pump();
}

TEST_F(EditorContextMenu, FromTheKeyboardItOpensOverTheTreeAndDismissingItChangesNothing) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    Select("RES_0805");
    // An answer of 0 means that no command was chosen.
    m_seams.m_popupMenuAnswers.push_back(0);
    RightClick(QContextMenuEvent::Keyboard, QPoint(0, 0));
    ASSERT_EQ(m_seams.m_popupMenus.size(), 1u);
    CRect rect;
    Tree()->GetWindowRect(&rect);
    // For a menu opened by key, the exact place is left open; it only has to lie over the tree.
    EXPECT_TRUE(rect.PtInRect(CPoint(m_seams.m_popupMenus[0].x, m_seams.m_popupMenus[0].y)));
    EXPECT_EQ(Labels(Ctrl().GetRootItem()),
              (std::vector<CString>{"RES_0603", "RES_0805", "RES_AXIAL"}));
    EXPECT_FALSE(Doc()->IsModified());
}

} // namespace

// The desktop's standard keys, pressed in the tree: each reaches its command.
TEST_F(EditorWindow, StandardKeysReachTheirCommands) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Select("RES_0805");
    QWidget* tree = TreeWidget();
    tree->window()->activateWindow();
    tree->setFocus();
    Pump();

    // An empty answer stands for a cancelled file dialog, so the test sees that a name was asked
    // for without saving anything.
    m_seams.m_fileDialogAnswers.push_back(std::nullopt);
    QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    Pump();
    ASSERT_EQ(m_seams.m_fileDialogs.size(), 1u) << "Save As asks for a name";
    EXPECT_FALSE(m_seams.m_fileDialogs[0].bOpen);

    QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    Pump();
    QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
    ASSERT_NE(editor, nullptr) << "New Part opens the new part's name for typing";
    QTest::keyClicks(editor, "opamp");
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
    EXPECT_NE(Item("OPAMP"), nullptr);
}

using EditorQuitDeathTest = EditorTest;

TEST_F(EditorQuitDeathTest, CtrlQClosesTheWindow) {
    // In this style the child process starts the program anew and runs the test up to the death
    // statement, instead of carrying on from a bare fork, which is unreliable once a program has
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string table = Example("resistors.vok");
    // The child reports through its exit code: 3 when the main window is gone after Ctrl+Q, 4 when
    // it is still there. _Exit leaves at once, without destructors or TearDown, so nothing in the
    // clean-up can change that code.
    EXPECT_EXIT(
        {
            Open(table);
            QWidget* tree = TreeWidget();
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_Q, Qt::ControlModifier);
            Pump();
            std::_Exit(AfxGetMainWnd() == nullptr ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

// The window comes back as it was left; the first start fills about 70% of the screen with a
// tree that shows the examples' longest row name whole.
class WindowPlacement : public EditorTest {
protected:
    QWidget* Window() const { return Frame()->GetMainWindow()->window(); }
    int TreeWidth() const {
        int cx = 0;
        int cxMin = 0;
        // The call fills in both the width and the minimum; only the width is wanted.
        Frame()->GetSplitterWnd()->GetColumnInfo(0, cx, cxMin);
        return cx;
    }
};

TEST_F(WindowPlacement, TheFirstStartFillsMostOfTheScreenWithATreeWideEnoughForRowNames) {
    ASSERT_NE(Open(Example("ic.vok")), nullptr);
    // Each test has its own registry store, so no placement has been saved yet and the call
    // returns false.
    EXPECT_FALSE(VokRestoreWindowPlacement(TheEditorApp(), *Frame())) << "nothing remembered";
    Window()->show();
    // The size and position are compared with the screen only after the window is really showing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    Pump();
    const QRect screen = Window()->screen()->availableGeometry();
    // The 2 pixels allow for rounding: a screen 1280 wide gives 896, so 894 to 898 pass.
    EXPECT_NEAR(Window()->width(), screen.width() * 0.7, 2);
    EXPECT_NEAR(Window()->height(), screen.height() * 0.7, 2);
    EXPECT_TRUE(screen.contains(Window()->frameGeometry().center()));
    Select("OPAMP_DUAL/Part Rows/OPAMP_DUAL_SOIC8-INDUSTRIAL,-40C..85C");
    QTreeView* tree = Ctrl().GetTreeWidget();
    const QRect item = tree->visualRect(tree->currentIndex());
    ASSERT_TRUE(item.isValid());
    // The text's own width is measured from the font and added to the item's left edge, which
    // includes the indent of the levels above. A left edge of 60 and a text of 250 need a viewport
    // of at least 310.
    const int text =
        tree->fontMetrics().horizontalAdvance(tree->model()->data(tree->currentIndex()).toString());
    EXPECT_LE(item.left() + text, tree->viewport()->width()) << "the row name is cut off";
}

TEST_F(WindowPlacement, SizePositionMaximisedStateAndTreeWidthComeBack) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    Window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    const QRect screen = Window()->screen()->availableGeometry();
    // Unequal offsets and half the screen's size make a rectangle that cannot be mistaken for the
    // one set before the restore.
    const QRect left(screen.left() + 20, screen.top() + 30, screen.width() / 2,
                     screen.height() / 2);
    Window()->setGeometry(left);
    Frame()->GetSplitterWnd()->SetColumnInfo(0, 260, 10);
    // SetColumnInfo only stores the wish; RecalcLayout applies it to the panes.
    Frame()->GetSplitterWnd()->RecalcLayout();
    Pump();
    VokSaveWindowPlacement(TheEditorApp(), *Frame());

    // Size, position and tree width are all changed after saving, so a restore that left one of
    // them alone would be noticed.
    Window()->setGeometry(screen.left(), screen.top(), 300, 200);
    Frame()->GetSplitterWnd()->SetColumnInfo(0, 90, 10);
    Frame()->GetSplitterWnd()->RecalcLayout();
    Pump();
    EXPECT_TRUE(VokRestoreWindowPlacement(TheEditorApp(), *Frame()));
    Pump();
    EXPECT_EQ(Window()->geometry(), left);
    EXPECT_EQ(TreeWidth(), 260);
    EXPECT_FALSE(Window()->isMaximized());

    // Maximised, it keeps the place it goes back to.
    TheEditorApp().WriteProfileInt("Window", "Maximized", 1);
    EXPECT_TRUE(VokRestoreWindowPlacement(TheEditorApp(), *Frame()));
    Pump();
    // The state is a set of flags, so the maximised bit is tested by itself.
    EXPECT_TRUE(Window()->windowState() & Qt::WindowMaximized);
    Window()->setWindowState(Qt::WindowNoState);
    Pump();

    // A place off the screen (a monitor since removed) is brought back onto it.
    TheEditorApp().WriteProfileInt("Window", "Maximized", 0);
    // Left lies far off one side and Top far below the screen, so both directions need correcting.
    // The saved width and height are untouched.
    TheEditorApp().WriteProfileInt("Window", "Left", -5000);
    TheEditorApp().WriteProfileInt("Window", "Top", screen.bottom() + 4000);
    EXPECT_TRUE(VokRestoreWindowPlacement(TheEditorApp(), *Frame()));
    Pump();
    EXPECT_TRUE(screen.contains(Window()->geometry())) << "restored inside the screen";
    // The window must be moved back, not shrunk: the size is still the one saved at the start.
    EXPECT_EQ(Window()->size(), left.size());
}
