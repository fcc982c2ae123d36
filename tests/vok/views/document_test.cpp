/*
 * Drives the editor through its real windows and checks what opening and saving do to files on
 * disk, to the document's state and to what the user is told. A typical test opens a table copied
 * into the test's temporary folder, edits it through menu commands or typed keys, saves, then
 * compares the file with the text the part list writes. Message boxes, file dialogs and modal
 * dialogs are answered and recorded by m_seams, so an answer has to be queued before the call that
 * needs it. Failed writes come from replacement file calls installed around one save, and a killed
 * save runs in a forked child.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../file/kill_seam.h"
#include "afx/ui/tree_ctrl_widget.h"
#include "editor_test_env.h"
#include "vok/check/check_dlg.h"
#include "vok/check/merge_conflicts_dlg.h"
#include "vok/file/file_output.h"
#include "vok/file/merge_conflicts.h"
#include "vok/file/parser.h"
#include "vok/file/safe_save.h"
#include "vok/resources/resource.h"

namespace {

using Document = EditorTest;

// Serialises the part list in memory, so a saved file can be compared byte for byte with what the
// document holds, without spelling the table out in the test.
std::string written(CVokDoc& doc) {
    std::ostringstream out;
    doc.m_partList.Write(out);
    return out.str();
}

// False for a missing path, and also when stat fails for another reason.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The rename matters twice: it makes the document modified, so that the cleared flag proves
// something, and it gives the saved file a name the source table does not have.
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
    // Example() keeps its copy in the examples subfolder, which this listing does not enter. What
    // is left is the saved table, and a check or temporary file that stayed behind would show up
    // here.
    EXPECT_EQ(QDir(m_dir.path()).entryList({"*.vok", "*.chk", "*.tmp*"}, QDir::Files),
              QStringList{"saved.vok"});
}

// Tries the refused save twice, under a new name and over the document's own file, because each
// could do its own harm: a stray new file with a changed path name, or a lost original.
TEST_F(Document, SaveRefusedByTheCheckWritesNothingAndKeepsTheName) {
    std::string original = Path("table.vok");
    QFile::copy(QString::fromStdString(Example("resistors.vok")), QString::fromStdString(original));
    CVokDoc* doc = Open(original);
    ASSERT_NE(doc, nullptr);
    const std::string before = ReadFile(original);
    Command(ID_VOK_NEW_PART);
    // The new part's label is still being edited. Ending the edit with FALSE keeps the part, which
    // has no keys and therefore fails the check.
    Ctrl().EndEditLabelNow(FALSE);
    Pump();
    ASSERT_TRUE(doc->IsModified());

    const std::string other = Path("other.vok");
    EXPECT_FALSE(doc->DoSave(other.c_str()));
    EXPECT_FALSE(exists(other));
    // The path name must not move to the refused target, or the next plain save would go to a file
    // that was never written.
    EXPECT_EQ(doc->GetPathName(), original.c_str());
    EXPECT_FALSE(doc->DoSave(original.c_str()));
    EXPECT_EQ(ReadFile(original), before);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetCheckStatus(), 0);
    ASSERT_NE(LastResults(), nullptr);
    // The line starts with the number of errors. The last 32 characters are exactly the fixed
    // words after it, so the test does not depend on the count.
    EXPECT_EQ(LastResults()->GetLines().back().Right(32), " errors found on running checks.");
}

// The results window of a passing save shows until its check box turns it off (a choice the
// settings keep); then the status bar says it. Problems and Tools > Check always show it.
TEST_F(Document, APassingSaveShowsItsResultsUntilTheWindowsCheckBoxTurnsThemOff) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    const std::string path = Path("saved.vok");
    // Counts the windows still open. Nothing in this test closes one, so every results window that
    // appears adds one to the count.
    auto openDialogs = [] { return CVokCheckDlg::OpenDialogs().size(); };

    ASSERT_TRUE(doc->DoSave(path.c_str()));
    CVokCheckDlg* dlg = LastResults();
    ASSERT_NE(dlg, nullptr) << "on by default";
    EXPECT_EQ(dlg->GetLines().back(), "No errors found.");
    EXPECT_EQ(StatusText(), "File saved");
    EXPECT_FALSE(dlg->GetDlgItem(IDC_VOK_CHECK_OPEN_EDITOR)->IsWindowVisible());
    CWnd* box = dlg->GetDlgItem(IDC_VOK_CHECK_SHOW_PASSED);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_VOK_CHECK_SHOW_PASSED), BST_CHECKED);
    QTest::mouseClick(box->GetQWidget(), Qt::LeftButton);
    Pump();
    EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_VOK_CHECK_SHOW_PASSED), BST_UNCHECKED);
    // The default passed here is 1, so reading 0 proves that the click stored the choice and that
    // this is not just a missing setting.
    EXPECT_EQ(AfxGetApp()->GetProfileInt("Settings", "ShowPassedSaveResults", 1), 0u);

    // The window of the first save is still open and is part of this count, which is why the later
    // checks compare with before, before + 1 and before + 2.
    const size_t before = openDialogs();
    Select("RES_0805");
    TypeRename("RES_0806");
    ASSERT_TRUE(doc->DoSave(path.c_str()));
    EXPECT_EQ(openDialogs(), before) << "nothing new to close";
    // With no window to say that the check passed, the status bar text carries that too. The first
    // save, which showed its window, had the shorter text.
    EXPECT_EQ(StatusText(), "File saved \u2014 no errors found");
    EXPECT_FALSE(doc->IsModified());

    Command(ID_VOK_CHECK);
    ASSERT_EQ(openDialogs(), before + 1) << "Tools > Check shows its results";
    EXPECT_EQ(LastResults()->GetLines().back(), "No errors found.");
    // A window opened later takes its box from the stored setting, so it starts unchecked.
    EXPECT_EQ(LastResults()->IsDlgButtonChecked(IDC_VOK_CHECK_SHOW_PASSED), BST_UNCHECKED);

    // A save that finds problems shows them, from the first line.
    Command(ID_VOK_NEW_PART);
    Ctrl().EndEditLabelNow(FALSE);
    Pump();
    EXPECT_FALSE(doc->DoSave(path.c_str()));
    ASSERT_EQ(openDialogs(), before + 2);
    const std::vector<CString> lines = LastResults()->GetLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Starting to run checks...");
    EXPECT_EQ(lines.back().Right(32), " errors found on running checks.");
    // Find gives 0 when the text starts with the words, so this rules out both forms of the
    // success message.
    EXPECT_NE(StatusText().Find("File saved"), 0);
}

// File calls that fail as a test asks: the open of the file itself, or a write once a number
// of bytes went through.
struct FailingCalls {
    // Zero lets the open through; any other value becomes its errno.
    static inline int openError = 0;
    // A negative value means no limit. From zero up it is the total number of bytes that may pass
    // before the failure.
    static inline long long bytesBeforeFailure = -1;
    // Adds up over all files and calls since it was last reset, so bytes written to a record
    // beside the table use up the same allowance as the table itself.
    static inline long long written = 0;

    // Fails before touching the disk, so the target is neither created nor truncated.
    static int open(const char* path, int flags) {
        if (openError != 0) {
            errno = openError;
            return -1;
        }
        return ::open(path, flags);
    }
    // Writes up to the limit, then fails once with a full disk: putting old bytes back works.
    static ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
        if (bytesBeforeFailure >= 0 &&
            written + static_cast<long long>(size) > bytesBeforeFailure) {
            // Cannot go below zero while a limit is set, since a write that would pass the limit
            // is cut to fit. With a limit of 100 and a first write of 4000 bytes, 100 go through
            // as a short write; the retry with the other 3900 finds no room left and gets the
            // error.
            const auto part = static_cast<size_t>(bytesBeforeFailure - written);
            if (part > 0) {
                const ssize_t n = ::pwrite(fd, data, part, offset);
                // A failed write returns -1, which must not lower the total.
                written += n > 0 ? n : 0;
                return n;
            }
            // Lifts the limit before reporting the failure, so the writes that restore the old
            // contents succeed.
            bytesBeforeFailure = -1;
            errno = ENOSPC;
            return -1;
        }
        const ssize_t n = ::pwrite(fd, data, size, offset);
        written += n > 0 ? n : 0;
        return n;
    }
    // Flushes are passed on unchanged; the cases fail at the open or at a write.
    static int fsync(int fd) { return ::fsync(fd); }
};

// A save that cannot write says which case it was and why, and leaves the file (and its links)
// as it was.
TEST_F(Document, SaveThatCannotWriteLeavesTheOldFileAndReportsTheCase) {
    // start and end are the fixed parts of the message, with the path between them left out. A
    // limit of -2 is a marker: the real limit depends on the table's size and is worked out in the
    // loop.
    const struct {
        const char* label;
        int openError;
        long long bytesBeforeFailure;
        bool hardLink;
        const char* start;
        const char* end;
    } cases[] = {
        {"the file may not be written", EACCES, -1, false, "Failed to open file ",
         " for writing.\nPermission denied."},
        {"the new copy beside it fills the disk", 0, 100, false, "Failed to write the new copy ",
         ": No space left on device. The file is unchanged."},
        {"written in place for its second link, its new text does not fit beside it", 0, 100, true,
         "Failed to write file ",
         ".vok-rewrite first: No space left on device. The file is unchanged."},
        // The record beside the file is its text and a header of some 150 bytes.
        {"written in place for its second link, fails part way", 0, -2, true,
         "Failed to write file ",
         " (written in place because it has 2 hard links, which a new copy would not keep): No "
         "space left on device. Its old contents were put back."},
    };
    const CVokSaveSeam seam{FailingCalls::open, FailingCalls::pwrite, FailingCalls::fsync};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CVokDoc* doc = Open(Example("resistors.vok"));
        ASSERT_NE(doc, nullptr);
        const std::string target = WriteFile("table.vok", "old contents\n");
        // Creating a link fails when its name is taken, so one left by the previous case has to go
        // first. Removing it also leaves the target with a single link when the case wants none.
        const std::string link = Path("link.vok");
        ::unlink(link.c_str());
        if (c.hardLink) {
            ASSERT_EQ(::link(target.c_str(), link.c_str()), 0);
        }
        doc->SetModifiedFlag(TRUE);
        // Cleared after the open, so that a box shown while opening is not taken for the save's
        // own message.
        m_seams.m_messageBoxes.clear();
        FailingCalls::openError = c.openError;
        FailingCalls::bytesBeforeFailure = c.bytesBeforeFailure;
        if (c.bytesBeforeFailure == -2) {
            std::string text;
            CVokStringOutput out(text);
            doc->m_partList.Write(out);
            // Enough for the whole record but not for the table after it. For a text of 1000 bytes
            // the limit is 1900: the record takes about 1150, and the remaining 750 or so end part
            // way through the file itself.
            FailingCalls::bytesBeforeFailure = static_cast<long long>(2 * text.size()) - 100;
        }
        // The total still holds the previous case's bytes and would make this case fail too early.
        FailingCalls::written = 0;
        // Installed for this one call and taken out before any check, so a failed assertion cannot
        // leave later saves with the failing calls or with a pointer to a local that is gone.
        VokSetSaveSeam(&seam);
        const BOOL saved = doc->OnSaveDocument(target.c_str());
        VokSetSaveSeam(nullptr);

        EXPECT_FALSE(saved);
        EXPECT_EQ(ReadFile(target), "old contents\n");
        // Both names must still show the old text. A copy renamed over the target would have left
        // the link on its own.
        if (c.hardLink) {
            EXPECT_EQ(ReadFile(link), "old contents\n");
        }
        EXPECT_TRUE(doc->IsModified());
        ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
        const std::string text = m_seams.m_messageBoxes[0].strText.str();
        EXPECT_EQ(text.substr(0, std::strlen(c.start)), c.start) << text;
        // The min keeps the start position at zero when the message is shorter than the expected
        // ending, so the comparison fails with the text shown and substr does not throw.
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), std::strlen(c.end))), c.end)
            << text;
        EXPECT_EQ(m_seams.m_messageBoxes[0].nType & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
        EXPECT_NE(StatusText(), "File saved");
        // Includes hidden files, so a temporary copy whose name starts with a dot is found as
        // well.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter("vok-save"),
                  QStringList{})
            << "no new copy is left";
    }
}

TEST_F(Document, SaveAsAndTheErrorLogReportFailedWrites) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    const std::string copy = Path("copy.vok");
    EXPECT_TRUE(doc->doSaveAs(copy.c_str()));
    EXPECT_EQ(ReadFile(copy), written(*doc));
    // The parent folder does not exist, so the file cannot be created and the cause is handed back
    // through the exception object.
    CFileException error;
    EXPECT_FALSE(doc->doSaveAs(Path("missing/copy.vok").c_str(), &error));
    EXPECT_NE(error.m_cause, CFileException::none);

    // The list is global and may hold entries from the open above or from an earlier test.
    theParseErrorList.RemoveAll();
    theParseErrorList.AddTail("first");
    theParseErrorList.AddTail("second");
    const std::string log = Path("errors.log");
    EXPECT_TRUE(CVokDoc::writeErrorLog(log.c_str()));
    EXPECT_EQ(ReadFile(log), "first\nsecond\n");
    EXPECT_FALSE(CVokDoc::writeErrorLog(Path("missing/errors.log").c_str()));
    // An empty list still writes the log: the old two lines are replaced by an empty file, not
    // left standing.
    theParseErrorList.RemoveAll();
    EXPECT_TRUE(CVokDoc::writeErrorLog(log.c_str()));
    EXPECT_EQ(ReadFile(log), "");
}

TEST_F(Document, FileWithANulByteIsNotOpenedAndTheResultsNameItsLine) {
    const std::string path =
        WriteFile("nul.vok", std::string("FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P'\nNOTE=a") + '\0' +
                                 "\n:K = I ;\n 'a'(!) = 'c'\nEND_PART\nEND.\n");
    EXPECT_EQ(Open(path), nullptr);
    ASSERT_NE(LastResults(), nullptr);
    const std::vector<CString> lines = LastResults()->GetLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].str(), "Line 3: NUL byte on line 3 (byte 7 of the line): a part table is "
                              "text and cannot hold NUL bytes");
    EXPECT_EQ(lines.back(), CString("Errors found. File '") + path.c_str() + "' not loaded.");
}

// A table that a merge left with conflicts: the base, ours and theirs texts, and the file
// vok merge writes (theirs' clean change to row c, ours' values at the two conflicts).
std::string conflictedTable() {
    const auto table = [](const char* note, const char* a, const char* c) {
        return std::string("FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P'\nNOTE=") + note +
               "\n:K = I ;\n 'a'(!) = '" + a + "'\n 'c'(!) = '" + c + "'\nEND_PART\nEND.\n";
    };
    // Row c is c1 in the base and c2 in the other two texts, so it is not among the conflicts. The
    // last text is the merged table itself, holding o and o1 where the sides disagree.
    return VokConflictText({"part P, NOTE: base 'x', ours 'o', theirs 't'",
                            "part P, row P-a, I: base 'b1', ours 'o1', theirs 't1'"},
                           "conflicted.vok", table("x", "b1", "c1"), table("t", "t1", "c2"),
                           table("o", "o1", "c2"));
}

// Stands in for the user while the dialog is up. The conflicts are indexed in the order they were
// listed, NOTE first, then row P-a. The cast to a reference throws if another dialog is shown.
void chooseTheirsThenTyped(CDialog& dialog, void*) {
    auto& dlg = dynamic_cast<CVokMergeConflictsDlg&>(dialog);
    ASSERT_EQ(dlg.m_listBox.GetCount(), 2);
    dlg.Select(0);
    dlg.Take(CVokMergeConflictsDlg::theirs);
    dlg.Select(1);
    dlg.UseValue("typed");
}

// The conflicts show with their three values; each value chosen is one undo step, and the save
// writes the table without the conflicts.
TEST_F(Document, AConflictedMergeResultOpensWithTheValuesChosenForItsConflicts) {
    const std::string path = WriteFile("conflicted.vok", conflictedTable());
    // Queued before the open, since the dialog runs inside it. The function makes the choices, and
    // IDOK is the result the dialog then returns.
    m_seams.m_dialogAnswers.push_back({IDOK, &chooseTheirsThenTyped, nullptr});
    CVokDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(m_seams.m_dialogs.size(), 1u);
    EXPECT_EQ(m_seams.m_dialogs.back().nIDTemplate, IDD_VOK_MERGE_CONFLICTS);
    EXPECT_TRUE(doc->IsModified());
    CVokDocPartObj* part = VokAsPart(doc->m_partList.GetObjAt(0, 0));
    ASSERT_NE(part, nullptr);
    // Joins NOTE, row a's value and row c's value into one string, read afresh at each call, so
    // one comparison shows the state after every undo and redo.
    const auto values = [&] {
        return VokAsProperty(part->GetHeaderObj()->GetObjAt(0, CVokDocHeaderObj::globalList))
                   ->GetValue()
                   .str() +
               " " +
               part->GetRowObjAt(0)
                   ->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)
                   ->GetValue()
                   .str() +
               " " +
               part->GetRowObjAt(1)
                   ->GetPropertyObjAt(0, CVokDocRowObj::injectedProperty)
                   ->GetValue()
                   .str();
    };
    EXPECT_EQ(values(), "t typed c2");
    EXPECT_EQ(doc->GetUndoHistory().GetUndoName(), CString("Resolve Merge Conflict"));
    Command(ID_EDIT_UNDO);
    // The last choice goes first: the typed value returns to o1, and the next undo turns t back
    // into o. Row c stays c2 throughout, because the merge had already settled it and it is not an
    // undo step.
    EXPECT_EQ(values(), "t o1 c2");
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(values(), "o o1 c2");
    Command(ID_EDIT_REDO);
    Command(ID_EDIT_REDO);
    EXPECT_EQ(values(), "t typed c2");

    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    const std::string saved = ReadFile(path);
    // The file must begin with the table's own first line, so nothing of the conflict text may
    // stand before it.
    EXPECT_EQ(saved.rfind("FILE_TYPE", 0), 0u) << saved;
    EXPECT_NE(saved.find("NOTE=t\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("'typed'"), std::string::npos) << saved;
    EXPECT_NE(saved.find("'c2'"), std::string::npos) << saved;
}

// Cancelled, the table is not opened and the file stays as it is; a damaged section is refused
// with the reason in the results.
TEST_F(Document, AConflictedMergeResultIsNotOpenedWhenCancelledOrDamaged) {
    const std::string text = conflictedTable();
    const std::string path = WriteFile("conflicted.vok", text);
    // No dialog answer is queued this time, which counts as cancelling.
    EXPECT_EQ(Open(path), nullptr);
    EXPECT_EQ(m_seams.m_dialogs.size(), 1u);
    EXPECT_EQ(ReadFile(path), text);

    std::string damaged = text;
    // Takes out nine bytes, the first END_PART with its line break, so the section no longer
    // matches what was written.
    damaged.erase(damaged.find("END_PART"), 9);
    const std::string broken = WriteFile("damaged.vok", damaged);
    EXPECT_EQ(Open(broken), nullptr);
    // Still the one dialog from the cancelled open: the damage is found before any conflict is
    // offered.
    EXPECT_EQ(m_seams.m_dialogs.size(), 1u);
    ASSERT_NE(LastResults(), nullptr);
    const std::vector<CString> lines = LastResults()->GetLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].str(),
              "Line 1: unresolved merge conflicts: its merge conflict section is "
              "damaged (resolve in the editor or with: vok merge --resolve ours|theirs FILE)");
    EXPECT_EQ(lines.back(), CString("Errors found. File '") + broken.c_str() + "' not loaded.");
}

// The frame's title is built from the file name. SetTitle makes the frame rebuild it, which
// replaces the text set just before, while the document's own title stays empty.
TEST_F(Document, SetTitleNamesTheFrameNotTheDocument) {
    CVokDoc* doc = Open(Example("resistors.vok"));
    ASSERT_NE(doc, nullptr);
    Frame()->SetWindowText("something else");
    doc->SetTitle("Another title");
    EXPECT_EQ(doc->GetTitle(), "");
    EXPECT_EQ(Title(), "Vok Editor - resistors.vok");
}

// Opens resistors, capacitors and resistors again, so one table is opened both fresh and after
// another. Parts or tree items kept from the table before would make the two counts differ.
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
    // The folder part depends on what was used before, so the name is accepted with or without
    // one. The 13 characters compared are the slash and Untitled.vok.
    const CString first = m_seams.m_fileDialogs[0].strInitialPath;
    EXPECT_TRUE(first == "Untitled.vok" || first.Right(13) == "/Untitled.vok") << first.GetString();

    // A file chosen in the dialog decides the folder, whether or not the save then passes.
    Command(ID_VOK_NEW_PART);
    // The command leaves the new part's label open for editing, so the name is typed straight into
    // it.
    QLineEdit* editor = Ctrl().GetTreeWidget()->Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Op_Amp");
    QTest::keyClick(editor, Qt::Key_Return);
    Pump();
    QDir(m_dir.path()).mkdir("tables");
    m_seams.m_fileDialogAnswers.push_back(CString(Path("tables/first.vok").c_str()));
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(doc->GetPathName().IsEmpty()); // a part without keys fails its check
    // Still without a path, the document asks again. The proposal joins the folder of the refused
    // save with the part's name in lower case, op_amp for Op_Amp.
    Command(ID_FILE_SAVE);
    ASSERT_EQ(m_seams.m_fileDialogs.size(), 3u);
    EXPECT_EQ(m_seams.m_fileDialogs[2].strInitialPath, CString(Path("tables/op_amp.vok").c_str()));

    // Without this the open would first ask about the unsaved new table.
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
        // The records add up over the loop, and the checks below read entry 0.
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
        // True for plain alone. The file must exist under the completed name and not under the
        // bare one as well.
        if (std::string(c.typed) != c.saved) {
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path(c.typed))));
        }
    }
}

// A file with text after its END. is opened only when the user agrees to lose that text on
// saving: asked once, at open.
TEST_F(Document, OpeningAFileWithTextAfterEndAsksOnceWhetherToLoseIt) {
    const std::string table = ReadFile(Example("resistors.vok"));
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        const std::string path =
            WriteFile("cat.vok", table + "FILE_TYPE = MULTI_PHYS_TABLE;\n\n{ ic }\nPART 'IC'\n");
        m_seams.m_messageBoxes.clear();
        m_seams.m_messageBoxAnswers = {answer};
        CVokDoc* doc = Open(path);
        ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
        const std::string text = m_seams.m_messageBoxes[0].strText.str();
        // Four lines follow END. but one of them is blank, and the message counts three.
        EXPECT_EQ(text.rfind("3 lines after END. will not be saved.\n", 0), 0u) << text;
        EXPECT_EQ(m_seams.m_messageBoxes[0].nType & MB_YESNO, static_cast<UINT>(MB_YESNO));
        if (answer == IDNO) {
            EXPECT_EQ(doc, nullptr);
            continue;
        }
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetPathName(), path.c_str());
        doc->SetModifiedFlag(TRUE);
        ASSERT_TRUE(doc->DoSave(path.c_str()));
        // The saved file ends with the table: the extra text is gone, as agreed to at the open.
        EXPECT_EQ(ReadFile(path), written(*doc));
        EXPECT_EQ(m_seams.m_messageBoxes.size(), 1u) << "asked once";
    }
}

// Killed part way through writing a hard-linked table in place, a save leaves the new text
// beside the file; opening the file completes it and says so.
TEST_F(Document, OpeningAFileThatAKilledSaveLeftHalfWrittenCompletesIt) {
    const std::string path = WriteFile("table.vok", ReadFile(Example("resistors.vok")));
    // The second link makes the save write in place, which is what can leave a file half written;
    // a table with one link gets a new copy.
    ASSERT_EQ(::link(path.c_str(), Path("link.vok").c_str()), 0);
    const std::string newText =
        "FILE_TYPE = MULTI_PHYS_TABLE;\n\nEND.\n\n" + std::string(4000, ' ');
    // The kill has to hit a process of its own, so the child does the save and the parent inspects
    // what is left on disk.
    const pid_t child = ::fork();
    if (child == 0) {
        kill_seam::KillAtCall(4); // the record and its folder flushed, the file half written
        VokSaveFile(path.c_str(), newText);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // If the save finished before the fourth call, the child exits normally and the test stops
    // here, since there would be nothing to complete.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_NE(ReadFile(path), newText);

    m_seams.m_messageBoxes.clear();
    CVokDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ReadFile(path), newText);
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    EXPECT_NE(m_seams.m_messageBoxes[0].strText.Find("had been left half rewritten"), -1)
        << m_seams.m_messageBoxes[0].strText.str();
    // Hidden files are listed too, so this also shows that the record beside the table was removed
    // once it had been used.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter("vok"),
              (QStringList{"link.vok", "table.vok"}));
}

// A FIFO would block the window for good: it is refused at once.
TEST_F(Document, OpeningAFifoIsRefusedAsNotARegularFile) {
    // Opening a FIFO for reading waits until something opens it for writing, and nothing here
    // does. A missing refusal would therefore hang the test.
    const std::string fifo = Path("x.vok");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    m_seams.m_messageBoxes.clear();
    EXPECT_EQ(Open(fifo), nullptr);
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    EXPECT_EQ(m_seams.m_messageBoxes[0].strText.str(),
              "Cannot open the file " + fifo + ".\nIt is not a regular file.");
}

} // namespace
