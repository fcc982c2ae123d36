#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "afx/ui/tree_ctrl_widget.h"
#include "editor_test_env.h"
#include "vok/file/parser.h"
#include "vok/resources/resource.h"

namespace {

using Document = EditorTest;

std::string written(CVokDoc& doc) {
    std::ostringstream out;
    doc.m_partList.Write(out);
    return out.str();
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

TEST_F(Document, SaveWritesTheCheckedTableAndSaysSo) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Select("RES_0805");
    TypeRename("RES_0806");
    ASSERT_TRUE(doc->IsModified());
    const std::string path = Path("saved.vok");
    ASSERT_TRUE(doc->DoSave(path.c_str()));
    EXPECT_EQ(ReadFile(path), written(*doc));
    EXPECT_NE(ReadFile(path).find("PART 'RES_0806'"), std::string::npos);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetCheckStatus(), 1);
    EXPECT_EQ(StatusText(), "File saved");
    EXPECT_EQ(doc->GetPathName(), path.c_str());
    EXPECT_EQ(QDir(m_dir.path()).entryList({"*.vok", "*.chk", "*.tmp*"}, QDir::Files),
              QStringList{"saved.vok"});
}

TEST_F(Document, SaveRefusedByTheCheckWritesNothingAndKeepsTheName) {
    std::string original = Path("table.vok");
    QFile::copy(QString::fromStdString(Example("resistors.vok")), QString::fromStdString(original));
    CVokDoc* doc = Open(original);
    ASSERT_NE(doc, nullptr);
    const std::string before = ReadFile(original);
    Command(ID_VOK_NEW_PART);
    Ctrl().EndEditLabelNow(FALSE);
    Pump();
    ASSERT_TRUE(doc->IsModified());

    const std::string other = Path("other.vok");
    EXPECT_FALSE(doc->DoSave(other.c_str()));
    EXPECT_FALSE(exists(other));
    EXPECT_EQ(doc->GetPathName(), original.c_str());
    EXPECT_FALSE(doc->DoSave(original.c_str()));
    EXPECT_EQ(ReadFile(original), before);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetCheckStatus(), 0);
    ASSERT_NE(LastResults(), nullptr);
    EXPECT_EQ(LastResults()->GetLines().back().Right(32), " errors found on running checks.");
}

// A folder this process cannot create files in, holding table.vok. As root, permissions do not
// stop writes, so a read-only file system stands in for the read-only folder.
std::string unwritableTable(const std::string& dir) {
    if (::geteuid() != 0) {
        const std::string path = dir + "/table.vok";
        std::ofstream(path) << "old contents\n";
        ::chmod(dir.c_str(), 0555);
        return path;
    }
    return "/proc/version";
}

TEST_F(Document, SaveThatCannotWriteLeavesTheOldFileAndReportsTheCause) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    QDir(m_dir.path()).mkdir("locked");
    const std::string locked = Path("locked");
    const std::string target = unwritableTable(locked);
    const std::string before = ReadFile(target);
    doc->SetModifiedFlag(TRUE);

    EXPECT_FALSE(doc->OnSaveDocument(target.c_str()));
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(ReadFile(target), before);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    const CString& text = m_seams.m_messageBoxes[0].strText;
    const CString start = CString("Failed to open file ");
    EXPECT_EQ(text.Left(start.GetLength()), start);
    const int cut = text.Find(" for writing.\n");
    ASSERT_GT(cut, 0);
    EXPECT_GT(text.GetLength(), cut + 14) << "the cause follows the sentence";
    EXPECT_EQ(m_seams.m_messageBoxes[0].nType & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    EXPECT_NE(StatusText(), "File saved");
}

TEST_F(Document, SaveAsAndTheErrorLogReportFailedWrites) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    const std::string copy = Path("copy.vok");
    EXPECT_TRUE(doc->doSaveAs(copy.c_str()));
    EXPECT_EQ(ReadFile(copy), written(*doc));
    CFileException error;
    EXPECT_FALSE(doc->doSaveAs(Path("missing/copy.vok").c_str(), &error));
    EXPECT_NE(error.m_cause, CFileException::none);

    theParseErrorList.RemoveAll();
    theParseErrorList.AddTail("first");
    theParseErrorList.AddTail("second");
    const std::string log = Path("errors.log");
    EXPECT_TRUE(CVokDoc::writeErrorLog(log.c_str()));
    EXPECT_EQ(ReadFile(log), "first\nsecond\n");
    EXPECT_FALSE(CVokDoc::writeErrorLog(Path("missing/errors.log").c_str()));
    theParseErrorList.RemoveAll();
    EXPECT_TRUE(CVokDoc::writeErrorLog(log.c_str()));
    EXPECT_EQ(ReadFile(log), "");
}

TEST_F(Document, SetTitleNamesTheFrameNotTheDocument) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Frame()->SetWindowText("something else");
    doc->SetTitle("Another title");
    EXPECT_EQ(doc->GetTitle(), "");
    EXPECT_EQ(Title(), "Vok Editor - resistors.vok");
}

TEST_F(Document, ReopeningReplacesTheParts) {
    for (int i = 0; i < 3; ++i) {
        CVokDoc* doc = Open(Example(i % 2 == 0 ? "resistors.vok" : "capacitors.vok"));
        ASSERT_NE(doc, nullptr);
        int parts = 0;
        doc->m_partList.InitIteration(0);
        while (doc->m_partList.GetNext(0) != nullptr) {
            ++parts;
        }
        EXPECT_EQ(static_cast<size_t>(parts), Labels(Ctrl().GetRootItem()).size());
        EXPECT_EQ(Ctrl().GetItemText(Ctrl().GetRootItem()),
                  i % 2 == 0 ? "resistors.vok" : "capacitors.vok");
    }
}

} // namespace

namespace {

// A new table's Save proposes "Untitled.vok", or its first part's name in lower case, in the
// folder used last; a table with a file proposes that file.
TEST_F(Document, SaveOfANewTableProposesANameInTheFolderUsedLast) {
    CVokDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    Command(ID_FILE_SAVE); // cancelled
    ASSERT_EQ(m_seams.m_fileDialogs.size(), 1u);
    const CString first = m_seams.m_fileDialogs[0].strInitialPath;
    EXPECT_TRUE(first == "Untitled.vok" || first.Right(13) == "/Untitled.vok") << first.GetString();

    // A file chosen in the dialog decides the folder, whether or not the save then passes.
    Command(ID_VOK_NEW_PART);
    QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Op_Amp");
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
    QDir(m_dir.path()).mkdir("tables");
    m_seams.m_fileDialogAnswers.push_back(CString(Path("tables/first.vok").c_str()));
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(doc->GetPathName().IsEmpty()); // a part without keys fails its check
    Command(ID_FILE_SAVE);
    ASSERT_EQ(m_seams.m_fileDialogs.size(), 3u);
    EXPECT_EQ(m_seams.m_fileDialogs[2].strInitialPath, CString(Path("tables/op_amp.vok").c_str()));

    doc->SetModifiedFlag(FALSE);
    CVokDoc* opened = Open(Example("capacitors.vok"));
    ASSERT_NE(opened, nullptr);
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(m_seams.m_fileDialogs.size(), 4u);
    EXPECT_EQ(m_seams.m_fileDialogs[3].strInitialPath, opened->GetPathName());
    EXPECT_EQ(Title(), "Vok Editor - capacitors.vok");
}

TEST_F(Document, SaveAsOffersPartTablesAndSavesUnderTheChosenName) {
    // A name typed without an extension gets the part table extension.
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {{"chosen.vok", "chosen.vok"}, {"plain", "plain.vok"}, {"notes.txt", "notes.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CVokDoc* doc = Open(Example("capacitors.vok"));
        ASSERT_NE(doc, nullptr);
        m_seams.m_fileDialogs.clear();
        m_seams.m_fileDialogAnswers.push_back(CString(Path(c.typed).c_str()));
        Command(ID_FILE_SAVE_AS);
        ASSERT_EQ(m_seams.m_fileDialogs.size(), 1u);
        const CString& filter = m_seams.m_fileDialogs[0].strFilter;
        EXPECT_GE(filter.Find("Part tables (*.vok)"), 0) << filter.GetString();
        EXPECT_GE(filter.Find("*)"), 0) << "all files are offered too: " << filter.GetString();
        EXPECT_FALSE(m_seams.m_fileDialogs[0].bOpen);
        const std::string path = Path(c.saved);
        EXPECT_EQ(ReadFile(path), written(*doc));
        EXPECT_EQ(doc->GetPathName(), path.c_str());
        EXPECT_EQ(Title(), CString("Vok Editor - ") + c.saved);
        if (std::string(c.typed) != c.saved) {
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path(c.typed))));
        }
    }
}

} // namespace
