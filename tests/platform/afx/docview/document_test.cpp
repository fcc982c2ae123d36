/*
 * Drives a small document/view program through its menu commands, drops and start-up arguments,
 * and checks the document, tree, title, registry and files on disk after each step. The tests
 * share a fixture whose seams record each dialog and message box and take the answers from queues
 * filled beforehand. An answer therefore has to be queued before the command that raises the
 * prompt. Steps within a test build on each other: names, path, modified flag and recent list
 * carry over from one command to the next.
 */
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include "afx/ui/qt_text.h"
#include "docview_app.h"

namespace {

using DocumentTest = DocViewTest;

// Converts the names to std::string so that a test can compare the whole list, order included,
// with a literal vector.
std::vector<std::string> Names(const CNamesDoc* doc) {
    std::vector<std::string> names;
    for (const CString& n : doc->m_names) {
        names.push_back(n.str());
    }
    return names;
}

// Flattens the tree into one list in display order: each top-level label is followed by its
// children, indented by two spaces. A file a.names holding Alpha gives {"a.names", "  Alpha"}, so
// one comparison checks text, order and level. Deeper levels are not visited, and an empty tree
// gives an empty list.
std::vector<std::string> TreeLabels(CNamesTreeView* view) {
    CTreeCtrl& tree = view->GetTreeCtrl();
    std::vector<std::string> labels;
    for (HTREEITEM h = tree.GetRootItem(); h != nullptr; h = tree.GetNextSiblingItem(h)) {
        labels.push_back(tree.GetItemText(h).str());
        for (HTREEITEM c = tree.GetChildItem(h); c != nullptr; c = tree.GetNextSiblingItem(c)) {
            labels.push_back("  " + tree.GetItemText(c).str());
        }
    }
    return labels;
}

CString Title(CWnd* wnd) {
    CString title;
    wnd->GetWindowText(title);
    return title;
}

// Finds the menu by its title including the mnemonic ampersand. Returns nullptr when there is
// none, so callers assert on the result before using it.
QMenu* FileMenu(CFrameWnd* frame) {
    for (QAction* a : frame->GetMainWindow()->menuBar()->actions()) {
        if (a->menu() != nullptr && a->menu()->title() == "&File") {
            return a->menu();
        }
    }
    return nullptr;
}

TEST_F(DocumentTest, OpenNewAndSaveAsRunThePromptsAndReuseTheOneDocument) {
    ASSERT_TRUE(Start());
    // Kept to show by pointer comparison that Open and New refill this same object instead of
    // making another.
    CNamesDoc* const doc = Doc();
    const CString a = WriteNames("a.names", {"Alpha", "Beta"});
    const CString b = WriteNames("b.names", {"Gamma"});

    m_seams.m_fileDialogAnswers.push_back(std::optional<CString>(a));
    Command(ID_FILE_OPEN);
    // Asserted, not merely expected, because the next lines index into the recorded dialogs.
    ASSERT_EQ(m_seams.m_fileDialogs.size(), 1u);
    EXPECT_TRUE(m_seams.m_fileDialogs[0].bOpen);
    EXPECT_EQ(m_seams.m_fileDialogs[0].strFilter, "Name Lists (*.names);;All Files (*)");
    EXPECT_EQ(Doc(), doc);
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(TreeLabels(Tree()), (std::vector<std::string>{"a.names", "  Alpha", "  Beta"}));
    EXPECT_EQ(Title(Frame()), "a.names - DocView Test");
    // The counter has been running since the start, so opening the file brings it to 2 on the same
    // view.
    EXPECT_EQ(Tree()->m_nInitialUpdates, 2);
    EXPECT_FALSE(doc->IsModified());

    // Modified, then New: "No" discards the change and leaves the file alone.
    Command(ID_NAME_ADD);
    EXPECT_TRUE(doc->IsModified());
    m_seams.m_messageBoxAnswers.push_back(IDNO);
    Command(ID_FILE_NEW);
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    EXPECT_EQ(m_seams.m_messageBoxes[0].strText, "Save changes to a.names?");
    // The mask leaves only the button set, so icon bits in nType do not matter.
    EXPECT_EQ(m_seams.m_messageBoxes[0].nType & MB_TYPEMASK, MB_SAVEDISCARDCANCEL);
    EXPECT_EQ(Doc(), doc);
    EXPECT_TRUE(doc->m_names.empty());
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    EXPECT_EQ(Title(Frame()), "Names - DocView Test");
    EXPECT_EQ(ReadFile(a), "Alpha\nBeta\n");

    // Cancel at the prompt keeps everything as it was, the file dialog included.
    m_seams.m_fileDialogAnswers.push_back(std::optional<CString>(a));
    // New has emptied the document, so a.names is loaded again. Nothing is modified at this point,
    // and only the file dialog needs an answer.
    Command(ID_FILE_OPEN);
    Command(ID_NAME_ADD);
    m_seams.m_messageBoxAnswers.push_back(IDCANCEL);
    m_seams.m_fileDialogAnswers.push_back(std::optional<CString>(b));
    Command(ID_FILE_OPEN);
    // An added name is numbered by its place in the list: two names were loaded, so the third is
    // "Name 3".
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"Alpha", "Beta", "Name 3"}));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), a);

    // "Yes" saves the file before the next one is opened.
    m_seams.m_messageBoxAnswers.push_back(IDYES);
    // One command goes through both the save prompt and the file dialog before it returns, so both
    // answers must already be waiting.
    m_seams.m_fileDialogAnswers.push_back(std::optional<CString>(b));
    Command(ID_FILE_OPEN);
    EXPECT_EQ(ReadFile(a), "Alpha\nBeta\nName 3\n");
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"Gamma"}));
    EXPECT_EQ(doc->GetPathName(), b);

    // Save As of a new document asks for the name; Cancel saves nothing.
    Command(ID_FILE_NEW);
    Command(ID_NAME_ADD);
    // Earlier opens have recorded dialogs too, so later checks count from here: one more for the
    // cancelled Save, two after Save As.
    const size_t dialogs = m_seams.m_fileDialogs.size();
    m_seams.m_fileDialogAnswers.push_back(std::nullopt);
    Command(ID_FILE_SAVE);
    ASSERT_EQ(m_seams.m_fileDialogs.size(), dialogs + 1);
    EXPECT_FALSE(m_seams.m_fileDialogs.back().bOpen);
    EXPECT_EQ(m_seams.m_fileDialogs.back().strTitle, "Save As");
    // The proposed name stands in the folder of the file chosen last.
    EXPECT_EQ(m_seams.m_fileDialogs.back().strInitialPath,
              AfxFromQString(m_dir.filePath("Names.names")));
    EXPECT_TRUE(doc->IsModified());
    const CString c = AfxFromQString(m_dir.filePath("c.names"));
    m_seams.m_fileDialogAnswers.push_back(std::optional<CString>(c));
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(ReadFile(c), "Name 1\n");
    EXPECT_EQ(doc->GetPathName(), c);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Title(Frame()), "c.names - DocView Test");

    // Save of a named document writes without asking.
    Command(ID_NAME_ADD);
    Command(ID_FILE_SAVE);
    // Still two, the number already reached by Save As: this Save raised no dialog.
    EXPECT_EQ(m_seams.m_fileDialogs.size(), dialogs + 2);
    EXPECT_EQ(ReadFile(c), "Name 1\nName 2\n");
}

// A bare name is proposed in the folder used last: that of the file chosen last in a dialog,
// before that the newest recent file's; a name with a folder is left as it is.
TEST_F(DocumentTest, ABareNameIsProposedInTheFolderUsedLast) {
    CStdDocManager manager;
    // Returns the path the dialog was opened with, not the file chosen in it; the outcome of the
    // prompt is ignored.
    const auto prompt = [&](const char* name) {
        CString fileName = name;
        manager.DoPromptFileName(fileName, 0, 0, FALSE, nullptr);
        return m_seams.m_fileDialogs.back().strInitialPath;
    };
    EXPECT_EQ(prompt("a.names"), "a.names");
    manager.LoadStdProfileSettings(4);
    manager.AddToRecentFileList("/data/recent/old.names");
    EXPECT_EQ(prompt("a.names"), "/data/recent/a.names");
    m_seams.m_fileDialogAnswers.push_back(CString("/data/chosen/b.names"));
    // The proposal is made before the dialog is answered, so this call still shows the recent
    // file's folder. Its answer, in /data/chosen, takes effect from the next call on.
    EXPECT_EQ(prompt("b.names"), "/data/recent/b.names");
    EXPECT_EQ(prompt("c.names"), "/data/chosen/c.names");
    EXPECT_EQ(prompt("/elsewhere/d.names"), "/elsewhere/d.names");
}

TEST_F(DocumentTest, RecentFilesLiveInTheRegistryAndTheFileMenu) {
    ASSERT_TRUE(Start());
    const CString a = WriteNames("a.names", {"Alpha"});
    const CString b = WriteNames("b.names", {"Beta"});
    ASSERT_NE(m_app->OpenDocumentFile(a), nullptr);
    ASSERT_NE(m_app->OpenDocumentFile(b), nullptr);
    // The newest file comes first, so b, opened last, is File1 and a is File2.
    EXPECT_EQ(m_app->GetProfileString("Recent File List", "File1"), b);
    EXPECT_EQ(m_app->GetProfileString("Recent File List", "File2"), a);

    QMenu* file = FileMenu(Frame());
    ASSERT_NE(file, nullptr);
    // Stands for the user opening the menu, as no real click takes place here.
    emit file->aboutToShow();
    std::vector<std::pair<UINT, QString>> entries;
    for (QAction* a2 : file->actions()) {
        const UINT id = AfxActionCommandId(a2);
        // Keeps only the visible entries in the recent-file id range, leaving out other commands
        // and hidden slots.
        if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST && a2->isVisible()) {
            entries.emplace_back(id, a2->text());
        }
    }
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, ID_FILE_MRU_FILE1);
    EXPECT_TRUE(entries[0].second.startsWith("&1 ")) << entries[0].second.toStdString();
    EXPECT_TRUE(entries[0].second.endsWith("b.names"));
    EXPECT_TRUE(entries[1].second.startsWith("&2 "));
    emit file->aboutToHide();

    // The second entry is a. Opening it moves it to the front and pushes b to second place, which
    // is why the same id below means b.
    Command(ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(Doc()->GetPathName(), a);
    EXPECT_EQ(m_app->GetProfileString("Recent File List", "File1"), a);

    // An entry whose file is gone is dropped when it fails to open.
    QFile::remove(AfxToQString(b));
    Command(ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(Doc()->GetPathName(), a);
    ASSERT_FALSE(m_seams.m_messageBoxes.empty());
    EXPECT_EQ(m_app->GetProfileString("Recent File List", "File2"), "");

    // The next start reads the list back.
    Frame()->DestroyWindow();
    m_app->ExitInstance();
    m_app.reset();
    ASSERT_TRUE(Start());
    CStdDocManager* manager = AfxGetStdDocManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetRecentFileList()->GetCount(), 1);
    EXPECT_EQ((*manager->GetRecentFileList())[0], a);
}

TEST_F(DocumentTest, FilesComeFromTheCommandLineAndFromDrops) {
    const CString a = WriteNames("a.names", {"Alpha", "Beta"});
    const CString b = WriteNames("b.names", {"Gamma"});
    ASSERT_TRUE(Start({a.str()}));
    EXPECT_EQ(Doc()->GetPathName(), a);
    EXPECT_EQ(TreeLabels(Tree()), (std::vector<std::string>{"a.names", "  Alpha", "  Beta"}));

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(AfxToQString(b))});
    QWidget* window = Frame()->GetQWidget();
    // A drop is preceded by an enter event, and accepting that event is what tells the source that
    // a drop is welcome.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    // Lets work posted to the event loop finish before the document is examined.
    QApplication::processEvents();
    EXPECT_EQ(Doc()->GetPathName(), b);
    EXPECT_EQ(Names(Doc()), (std::vector<std::string>{"Gamma"}));
}

TEST_F(DocumentTest, AStartWithAMissingFileFails) {
    EXPECT_FALSE(Start({AfxFromQString(m_dir.filePath("missing.names")).str()}));
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    // Position 0 means the message begins with this text; the file name must then follow somewhere
    // after it.
    EXPECT_EQ(m_seams.m_messageBoxes[0].strText.Find("Cannot open the file "), 0);
    EXPECT_GT(m_seams.m_messageBoxes[0].strText.Find("missing.names"), 0);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST_F(DocumentTest, AFailedOpenNeverLeavesAnEmptiedDocumentUnderTheOldName) {
    const CString a = WriteNames("a.names", {"Alpha"});
    // The line starting with '!' makes the document refuse this file, but only after reading it.
    const CString bad = WriteNames("bad.names", {"Beta", "!broken"});
    ASSERT_TRUE(Start({a.str()}));
    CNamesDoc* doc = Doc();

    // The file cannot be opened at all: the document is untouched, changes included.
    Command(ID_NAME_ADD);
    // Answering No permits the changes to be discarded, yet they must survive because the new file
    // never opens.
    m_seams.m_messageBoxAnswers.push_back(IDNO);
    EXPECT_EQ(m_app->OpenDocumentFile(AfxFromQString(m_dir.filePath("gone.names"))), nullptr);
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"Alpha", "Name 2"}));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), a);

    // The file is read and then refused: the old contents are gone, so the document becomes
    // a new one; saving can no longer overwrite a.names with what is left.
    m_seams.m_messageBoxAnswers.push_back(IDNO);
    EXPECT_EQ(m_app->OpenDocumentFile(bad), nullptr);
    EXPECT_EQ(Doc(), doc);
    EXPECT_TRUE(doc->m_names.empty());
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Title(Frame()), "Names - DocView Test");
    EXPECT_EQ(TreeLabels(Tree()), (std::vector<std::string>{"Names"}));
    // "Name 2" was added but never saved, so the file still holds only its first name.
    EXPECT_EQ(ReadFile(a), "Alpha\n");
}

TEST_F(DocumentTest, ClosingAskedToSaveAndCancelKeepsTheWindow) {
    ASSERT_TRUE(Start());
    Command(ID_NAME_ADD);
    // The handle is taken while the frame exists, so that it can still be tested after the window
    // is destroyed.
    const HWND hFrame = Frame()->GetSafeHwnd();
    m_seams.m_messageBoxAnswers.push_back(IDCANCEL);
    Frame()->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(hFrame));
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    EXPECT_EQ(m_seams.m_messageBoxes[0].strText, "Save changes to Names?");

    // The document is still modified after the cancelled close, so leaving through the Exit
    // command needs an answer as well.
    m_seams.m_messageBoxAnswers.push_back(IDNO);
    Command(ID_APP_EXIT);
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

} // namespace
