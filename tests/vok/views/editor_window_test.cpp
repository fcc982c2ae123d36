#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QWindow>

#include "afx/ui/tree_ctrl_widget.h"
#include "editor_test_env.h"
#include "vok/file/parser.h"
#include "vok/resources/resource.h"
#include "vok/views/header_form_view.h"

namespace {

using EditorWindow = EditorTest;

TEST_F(EditorWindow, OpensAGoodFileAsTheTreeOfItsParts) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    HTREEITEM root = Ctrl().GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Ctrl().GetItemText(root), "resistors.vok");
    EXPECT_EQ(Ctrl().GetSelectedItem(), root);
    EXPECT_NE(Ctrl().GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);

    std::vector<CString> parts;
    doc->m_partList.InitIteration(0);
    while (CVokDocPartObj* part = VokAsPart(doc->m_partList.GetNext(0))) {
        parts.push_back(part->GetName());
        const HTREEITEM item = Item(part->GetName().GetString());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Ctrl().GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
        EXPECT_EQ(Labels(item), (std::vector<CString>{"Header", "Part Rows"}));
        std::vector<CString> rows;
        part->InitRowIteration();
        while (CVokDocRowObj* row = part->GetNextRow()) {
            rows.push_back(row->GetName());
        }
        EXPECT_FALSE(rows.empty());
        EXPECT_EQ(Labels(Item(std::string(part->GetName()) + "/Part Rows")), rows);
    }
    EXPECT_EQ(Labels(root), parts);
    EXPECT_EQ(parts.size(), 3u);
    Picture(Frame(), "opened");
    EXPECT_EQ(Title(), "Vok Editor - resistors.vok");
    EXPECT_EQ(StatusText(), "Ready");
    CWnd* pane = Frame()->GetSplitterWnd()->GetPane(0, 1);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetRuntimeClass(), RUNTIME_CLASS(CVokFormView));
    EXPECT_FALSE(doc->IsModified());
}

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
    ASSERT_NE(QApplication::activeWindow(), dlg->GetQWidget()->window());
    TheEditorApp().ShowMainWindow();
    Pump();
    QWidget* results = dlg->GetQWidget()->window();
    EXPECT_EQ(QApplication::activeWindow(), results);
    ASSERT_NE(results->windowHandle(), nullptr);
    EXPECT_EQ(results->windowHandle()->transientParent(),
              Frame()->GetQWidget()->window()->windowHandle());
}

TEST_F(EditorWindow, SelectionDecidesTheCurrentPartAndTheForm) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    CVokFormView* empty = Frame()->SwitchToForm(0);
    ASSERT_NE(empty, nullptr);
    struct Case {
        std::string path;
        const char* part;
        CRuntimeClass* form;
    };
    const Case cases[] = {
        {"RES_0805", "RES_0805", RUNTIME_CLASS(CVokFormView)},
        {"RES_0805/Header", "RES_0805", RUNTIME_CLASS(CVokHeaderFormView)},
        {"RES_0603/Header", "RES_0603", RUNTIME_CLASS(CVokHeaderFormView)},
        {"RES_0603/Part Rows", "RES_0603", CVokMainFrame::GetFormClass(2)},
        {"RES_0603/Part Rows/RES_0603_SMD-1K,1%", "RES_0603", CVokMainFrame::GetFormClass(3)},
        {"", "", RUNTIME_CLASS(CVokFormView)},
    };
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
        EXPECT_EQ(Frame()->GetActiveView(), Tree());
    }
    // The empty form is one object, reused.
    EXPECT_EQ(Frame()->GetSplitterWnd()->GetPane(0, 1), empty);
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
    EXPECT_EQ(Tree()->GetSelectedItemLevel(), 3);
    EXPECT_EQ(Tree()->GetCurrentPartName(), "RES_0603");
    EXPECT_EQ(Tree()->GetItemPosition(row), 0);
    EXPECT_EQ(Tree()->GetItemPosition(Ctrl().GetRootItem()), 0);
    EXPECT_EQ(Tree()->GetItemPosition(nullptr), -1);
}

TEST_F(EditorWindow, TabInTheTreeMovesTheFocusToTheForm) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    QWidget* tree = TreeWidget();
    tree->window()->activateWindow();
    tree->setFocus();
    Pump();
    QTest::keyClick(tree, Qt::Key_Tab);
    Pump();
    CWnd* pane = Frame()->GetSplitterWnd()->GetPane(0, 1);
    CWnd* focus = CWnd::GetFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(*focus == *pane || pane->IsChild(focus));
}

TEST_F(EditorWindow, TabFromTheFormBringsTheKeyboardAndTheTreeCommandsBack) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    Select("RES_0805");
    QWidget* tree = TreeWidget();
    tree->window()->activateWindow();
    tree->setFocus();
    Pump();
    QTest::keyClick(tree, Qt::Key_Tab);
    Pump();
    QWidget* form = QApplication::focusWidget();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form, tree);
    // As a display delivers it: the press to the form, the release to whoever has the
    // keyboard by then.
    QTest::keyPress(form, Qt::Key_Tab);
    Pump();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
    Pump();
    EXPECT_EQ(QApplication::focusWidget(), tree);
    EXPECT_EQ(Frame()->GetActiveView(), Tree());
    struct Probe : CCmdUI {
        void Enable(BOOL bOn) override { enabled = bOn; }
        int enabled = -1;
    } newPart;
    newPart.m_nID = ID_VOK_NEW_PART;
    newPart.DoUpdate(Frame(), TRUE);
    EXPECT_EQ(newPart.enabled, TRUE);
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
    EXPECT_EQ(doc->GetCheckStatus(), 1);
}

TEST_F(EditorWindow, CheckListsNumberedErrorsAndOKClosesTheDialog) {
    CVokDoc* doc = NewDocument();
    Command(ID_VOK_NEW_PART);
    Ctrl().EndEditLabelNow(FALSE);
    Pump();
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
        EXPECT_EQ(lines.back().Right(32), " errors found on running checks.");
        EXPECT_EQ(doc->GetCheckStatus(), 0);
        Picture(dlg, "check-errors");
    }
    ASSERT_EQ(CVokCheckDlg::OpenDialogs().size(), 2u);
    CVokCheckDlg* last = LastResults();
    static_cast<CButton*>(last->GetDlgItem(IDOK))->Click();
    Pump();
    EXPECT_EQ(CVokCheckDlg::OpenDialogs().size(), 1u);
    EXPECT_EQ(doc->GetCheckStatus(), 0);
}

// Restores the host's name when a test played another application.
class OtherHost {
public:
    explicit OtherHost(const char* name) : m_previous(TheEditorApp().m_pszAppName) {
        TheEditorApp().m_pszAppName = name;
    }
    ~OtherHost() { TheEditorApp().m_pszAppName = m_previous; }

private:
    LPCTSTR m_previous;
};

TEST_F(EditorWindow, InAnotherHostTheTitleStaysAndTheTreeIsFoundAmongTheViews) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    CView* tree = Tree();
    OtherHost other("Layout Studio");
    EXPECT_FALSE(VokIsEditorHost());
    Frame()->SetWindowText("Layout Studio");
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
    EXPECT_FALSE(doc->OnOpenDocument(bad.c_str()));
    int after = 0;
    doc->m_partList.InitIteration(0);
    while (doc->m_partList.GetNext(0) != nullptr) {
        ++after;
    }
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
        found = found || CString(AfxGetModuleName(library->m_hModule)) == "libvok";
    }
    EXPECT_TRUE(found);
    for (const char* name :
         {"CVokDoc", "CVokMainFrame", "CVokView", "CVokTreeView", "CVokFormView"}) {
        SCOPED_TRACE(name);
        const CRuntimeClass* cls = CRuntimeClass::FromName(name);
        ASSERT_NE(cls, nullptr);
        CObject* object = cls->CreateObject();
        EXPECT_NE(object, nullptr);
        delete object;
    }
    const AFX_DLGTEMPLATE* check = AfxFindDialogTemplate(IDD_VOK_CHECK);
    ASSERT_NE(check, nullptr);
    EXPECT_STREQ(check->lpszCaption, "Performing Part Table Checks...");
    EXPECT_EQ(check->cx, 292);
    EXPECT_EQ(check->cy, 247);
    ASSERT_EQ(check->items.size(), 3u);
    EXPECT_EQ(check->items[0].nID, IDC_VOK_CHECK_LIST);
    EXPECT_EQ(check->items[0].dwStyle & LBS_SORT, 0u);
    EXPECT_EQ(check->items[1].nID, IDOK);
    EXPECT_EQ(check->items[2].nID, IDC_VOK_CHECK_OPEN_EDITOR);
    EXPECT_EQ(check->items[2].dwStyle & WS_VISIBLE, 0u); // shown for refused files only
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
        m_global = viewport->mapToGlobal(at);
        QContextMenuEvent event(reason, at, m_global);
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
        EXPECT_TRUE(item.nID == 0 || item.bEnabled) << item.strText.GetString();
    }
    EXPECT_EQ(ids, (std::vector<UINT>{ID_VOK_NEW_PART, ID_VOK_DELETE, 0, ID_EDIT_COPY,
                                      ID_EDIT_PASTE, 0, ID_VOK_CHECK}));
    EXPECT_EQ(texts,
              (std::vector<CString>{"&New Part", "&Delete", "", "&Copy", "&Paste", "", "C&heck"}));
    EXPECT_EQ(Labels(Ctrl().GetRootItem()), (std::vector<CString>{"RES_0603", "RES_AXIAL"}));
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(StatusText(), [] {
        CString text;
        text.LoadString(146);
        return text;
    }());

    m_seams.m_popupMenuAnswers.push_back(ID_VOK_NEW_PART);
    RightClick(QContextMenuEvent::Mouse, QPoint(10, 10));
    EXPECT_EQ(Labels(Ctrl().GetRootItem()),
              (std::vector<CString>{"RES_0603", "RES_AXIAL", "NEW PART"}));
    Ctrl().GetTreeWidget()->EndEditNow(true);
    Pump();
}

TEST_F(EditorContextMenu, FromTheKeyboardItOpensOverTheTreeAndDismissingItChangesNothing) {
    ASSERT_NE(Open(Example("resistors.vok")), nullptr);
    Select("RES_0805");
    m_seams.m_popupMenuAnswers.push_back(0);
    RightClick(QContextMenuEvent::Keyboard, QPoint(0, 0));
    ASSERT_EQ(m_seams.m_popupMenus.size(), 1u);
    CRect rect;
    Tree()->GetWindowRect(&rect);
    EXPECT_TRUE(rect.PtInRect(CPoint(m_seams.m_popupMenus[0].x, m_seams.m_popupMenus[0].y)));
    EXPECT_EQ(Labels(Ctrl().GetRootItem()),
              (std::vector<CString>{"RES_0603", "RES_0805", "RES_AXIAL"}));
    EXPECT_FALSE(Doc()->IsModified());
}

} // namespace
