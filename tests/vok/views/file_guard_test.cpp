/*
 * Drives the editor through files that change, vanish or are left behind on disk, and checks what
 * the user is asked, what the table holds and what ends up in the file. The fixture gives each
 * test its own state folder and a fresh r.vok, and the tests play the other program by writing to
 * that file directly. Answers to message boxes and file dialogs are queued in m_seams before the
 * command that raises them, and the boxes shown are then read back from it. The kill test runs
 * this same binary as a second process, which edits a table and waits to be killed while its
 * recovery copy is on disk.
 */
#include <QProcess>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "afx/ui/tree_ctrl_widget.h"
#include "editor/recovery_start.h"
#include "editor_test_env.h"
#include "vok/file/file_identity.h"
#include "vok/file/recovery_store.h"
#include "vok/resources/resource.h"
#include "vok/views/file_guard.h"

namespace {

// An upper limit, not a delay: the waits return as soon as their condition holds, so only a
// failing run takes the full 20 seconds.
constexpr int kWaitMs = 20000;

// Watching and recovery copies on, with the state folder in the test's own folder.
class FileGuard : public EditorTest {
protected:
    // The variable has to be set before the recovery folder is asked for and before the guard is
    // switched on; otherwise copies could land in the state folder of whoever runs the tests.
    void SetUp() override {
        EditorTest::SetUp();
        if (const char* old = std::getenv("XDG_STATE_HOME")) {
            m_oldState = old;
        }
        ::setenv("XDG_STATE_HOME", Path("state").c_str(), 1);
        m_folder = VokRecoveryFolder();
        CVokFileGuard::Enable(true);
        m_table = WriteFile("r.vok", ReadFile(Example("resistors.vok")));
    }
    // The base class closes down first, while the guard and the state folder are still the test's
    // own; only then is the environment put back. An empty m_oldState stands for a variable that
    // was not set, which the XDG rules treat the same as an empty one.
    void TearDown() override {
        EditorTest::TearDown();
        CVokFileGuard::Enable(false);
        if (m_oldState.empty()) {
            ::unsetenv("XDG_STATE_HOME");
        } else {
            ::setenv("XDG_STATE_HOME", m_oldState.c_str(), 1);
        }
    }

    // The same table with one more part, as another program would write it.
    static std::string WithExtraPart(const std::string& text) {
        // The text must contain RES_0603 and its END_PART. The 9 covers the 8 letters of END_PART
        // and the line break after them, so the cut ends at the start of a line.
        const size_t start = text.find("PART 'RES_0603'");
        const size_t end = text.find("END_PART", start) + 9;
        std::string part = text.substr(start, end - start);
        // The 15 characters replaced are exactly PART 'RES_0603', quotes included; the rows of the
        // part stay as they were.
        part.replace(0, 15, "PART 'OUTSIDE'");
        std::string result = text;
        // The copy goes in front of the part it was taken from, so every other byte of the text is
        // kept and the result can be compared with what the editor writes.
        result.insert(start, part + "\n");
        return result;
    }
    // Replaces the file by a rename, as most editors and `vok format -i` save.
    void WriteOutside(const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the new file is
        // complete before the rename puts it in place. A reader sees either the old table or the
        // new one, never half of one.
        std::ofstream(m_table + ".new", std::ios::binary) << text;
        std::filesystem::rename(m_table + ".new", m_table);
    }
    bool HasPart(const char* name) {
        for (const CString& part : partNames(*Doc())) {
            if (part == name) {
                return true;
            }
        }
        return false;
    }
    // The platform's title: the window text with the modified mark where the platform puts it.
    QString ShownTitle() const {
        // Qt puts the modified mark into the title of the native window, while windowTitle()
        // returns the text as it was set. The native window exists only once the widget has been
        // created on the platform, hence the fallback.
        QWidget* window = Frame()->GetQWidget();
        return window->windowHandle() != nullptr ? window->windowHandle()->title()
                                                 : window->windowTitle();
    }
    // Full path of r.vok, the file that the tests open and change from outside.
    std::string m_table;
    // Where recovery copies are kept during the test; a copy is found there as its id followed by
    // .vok.
    std::string m_folder;
    std::string m_oldState;
};

TEST_F(FileGuard, AnOutsideChangeUnderAnUnmodifiedTableReloadsItKeepingTheSelection) {
    CVokDoc* doc = Open(m_table);
    ASSERT_NE(doc, nullptr);
    Select("RES_0805");
    ASSERT_FALSE(doc->IsModified());
    // Built from the file and not from the document, as another program knows only what is on
    // disk.
    const std::string outside = WithExtraPart(ReadFile(m_table));
    WriteOutside(outside);
    // The watcher sees it; nothing is asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasPart("OUTSIDE"); }, kWaitMs));
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());
    EXPECT_FALSE(Doc()->IsModified());
    // Equality to the byte shows that the reload took the whole outside text and that writing it
    // out again adds nothing of its own.
    EXPECT_EQ(Doc()->WriteTableText(), outside);
    EXPECT_EQ(Selection(), "RES_0805");
    EXPECT_EQ(StatusText(), "Reloaded r.vok: it changed on disk");
    // A reload starts a fresh history.
    EXPECT_FALSE(Doc()->GetUndoHistory().CanUndo());
    // The reloaded file is what a save now compares with: no question.
    Select("RES_0805");
    TypeRename("RES_0806");
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());
    EXPECT_NE(ReadFile(m_table).find("PART 'RES_0806'"), std::string::npos);
}

TEST_F(FileGuard, AnOutsideChangeUnderUnsavedChangesAsksOnceAndDoesWhatIsAnswered) {
    // The answers follow the order of the buttons checked below: IDYES is the first, IDNO the
    // second, IDCANCEL the third. The flag reloaded says whether the table from disk wins over the
    // one in the editor.
    const struct {
        const char* name;
        int answer;
        bool reloaded;
    } cases[] = {{"Reload", IDYES, true}, {"Save As", IDNO, false}, {"Keep Mine", IDCANCEL, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from the plain example again, because the round before left the
        // outside version or the user's own in r.vok.
        m_table = WriteFile("r.vok", ReadFile(Example("resistors.vok")));
        // Opened afresh: the file open already would only be shown again.
        ASSERT_NE(NewDocument(), nullptr);
        CVokDoc* doc = Open(m_table);
        ASSERT_NE(doc, nullptr);
        Select("RES_0805");
        TypeRename("MINE");
        ASSERT_TRUE(doc->IsModified());
        // The rename to MINE is not saved yet, so the outside text has OUTSIDE but not MINE. The
        // two names therefore tell below which version the editor ended up with.
        const std::string outside = WithExtraPart(ReadFile(m_table));
        WriteOutside(outside);
        m_seams.m_messageBoxes.clear();
        m_seams.m_messageBoxAnswers.push_back(c.answer);
        const std::string other = Path(std::string("other-") + c.name + ".vok");
        // Only the Save As round uses up the file name queued here; clearing first keeps a name
        // that an earlier round did not need from being taken instead.
        m_seams.m_fileDialogAnswers.clear();
        m_seams.m_fileDialogAnswers.push_back(CString(other.c_str()));
        // Asks for the check directly instead of waiting for the watcher. Should the watcher
        // report the same change during Pump, the count below must still be one.
        VokFileGuardOf(*doc).CheckFile();
        Pump();
        ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
        const auto& box = m_seams.m_messageBoxes[0];
        EXPECT_EQ(box.strCaption, "Vok");
        EXPECT_EQ(box.strText.Find("r.vok has been changed on disk, and the table has unsaved "
                                   "changes."),
                  0)
            << box.strText.GetString();
        EXPECT_EQ(box.buttons, (std::vector<CString>{"&Reload", "Save &As...", "&Keep Mine"}));
        EXPECT_EQ(HasPart("OUTSIDE"), c.reloaded);
        EXPECT_EQ(HasPart("MINE"), !c.reloaded);
        // Reload and Save As both leave a table equal to its file. Only Keep Mine leaves one that
        // differs from it.
        EXPECT_EQ(Doc()->IsModified(), c.answer == IDCANCEL);
        if (c.answer == IDNO) {
            EXPECT_EQ(Doc()->GetPathName(), other.c_str());
            EXPECT_NE(ReadFile(other).find("PART 'MINE'"), std::string::npos);
        }
        // None of the three answers writes to r.vok by itself, not even Keep Mine, which only puts
        // off the decision to the next save.
        EXPECT_EQ(ReadFile(m_table), outside);
        // The same outside state is not asked about twice.
        VokFileGuardOf(*doc).CheckFile();
        EXPECT_EQ(m_seams.m_messageBoxes.size(), 1u);
        if (c.answer == IDCANCEL) {
            // Keep Mine: the next save asks once more before it overwrites.
            m_seams.m_messageBoxAnswers.push_back(IDOK);
            Command(ID_FILE_SAVE);
            ASSERT_EQ(m_seams.m_messageBoxes.size(), 2u);
            EXPECT_EQ(m_seams.m_messageBoxes[1].buttons, (std::vector<CString>{"&Overwrite", ""}));
            EXPECT_NE(ReadFile(m_table).find("PART 'MINE'"), std::string::npos);
        }
        // Whatever the round left behind, NewDocument in the next round must not run into the
        // question about unsaved changes, for which no answer is queued.
        Doc()->SetModifiedFlag(FALSE);
    }
}

TEST_F(FileGuard, SaveAsksBeforeOverwritingAFileChangedSinceItWasReadOrSaved) {
    CVokDoc* doc = Open(m_table);
    ASSERT_NE(doc, nullptr);
    // The watcher is off here: the save alone must notice (a network file system).
    CVokFileGuard::Enable(false);
    Select("RES_0805");
    TypeRename("MINE");
    const std::string outside = WithExtraPart(ReadFile(m_table));
    WriteOutside(outside);

    // Cancel has to leave both sides alone: the outside text stays in the file and the table stays
    // modified, so nothing is lost by backing out.
    m_seams.m_messageBoxAnswers.push_back(IDCANCEL);
    Command(ID_FILE_SAVE);
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    EXPECT_EQ(m_seams.m_messageBoxes[0].strText,
              "r.vok has been changed on disk since it was opened or last saved.\n\n"
              "Overwrite it with the table in the editor?");
    // The second button is the default, so pressing Enter without reading does not overwrite the
    // other program's work.
    EXPECT_EQ(m_seams.m_messageBoxes[0].nType & MB_DEFMASK, MB_DEFBUTTON2);
    EXPECT_EQ(ReadFile(m_table), outside);
    EXPECT_TRUE(doc->IsModified());

    m_seams.m_messageBoxAnswers.push_back(IDOK);
    Command(ID_FILE_SAVE);
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 2u);
    // After Overwrite the file is exactly the editor's table; the OUTSIDE part is gone from it.
    EXPECT_EQ(ReadFile(m_table), doc->WriteTableText());
    EXPECT_FALSE(doc->IsModified());

    // Saved now: the next save compares with what it wrote, and a mere touch changes nothing.
    std::filesystem::last_write_time(m_table, std::filesystem::last_write_time(m_table) +
                                                  std::chrono::seconds(2));
    Select("MINE");
    TypeRename("MINE2");
    Command(ID_FILE_SAVE);
    // The file's time is 2 seconds later than the save left it but its bytes are the same, so the
    // count stays at 2: a newer time alone does not count as a change.
    EXPECT_EQ(m_seams.m_messageBoxes.size(), 2u);
    // A deleted file is written again without a question.
    std::filesystem::remove(m_table);
    // No Select is needed here, as the renamed part is still the selected item.
    TypeRename("MINE3");
    Command(ID_FILE_SAVE);
    EXPECT_EQ(m_seams.m_messageBoxes.size(), 2u);
    EXPECT_EQ(ReadFile(m_table), doc->WriteTableText());
}

TEST_F(FileGuard, ADeletedFileIsReportedAndTheTableKept) {
    CVokDoc* doc = Open(m_table);
    ASSERT_NE(doc, nullptr);
    const std::string before = doc->WriteTableText();
    std::filesystem::remove(m_table);
    // Waits for a fragment of the message while events are processed, then compares the full text,
    // so a wrong wording fails at once with both texts shown instead of as a timeout.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return StatusText().Find("was deleted or moved away on disk") >= 0; }, kWaitMs));
    EXPECT_EQ(StatusText(), "r.vok was deleted or moved away on disk; Save writes it again");
    EXPECT_EQ(Doc()->WriteTableText(), before);
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());
}

TEST_F(FileGuard, TheTitleShowsTheMarkExactlyWhileTheTableDiffersFromItsFile) {
    CVokDoc* doc = Open(m_table);
    ASSERT_NE(doc, nullptr);
    // Shown first so that the native window exists and ShownTitle reads the title with its mark.
    Frame()->ShowWindow(SW_SHOW);
    Pump();
    EXPECT_EQ(Title(), "Vok Editor - r.vok");
    EXPECT_EQ(ShownTitle(), "Vok Editor - r.vok");
    Select("RES_0805");
    TypeRename("RES_0806");
    EXPECT_TRUE(Frame()->GetQWidget()->isWindowModified());
    EXPECT_EQ(ShownTitle(), "Vok Editor - r.vok*");
    // The window text itself stays as the title is defined.
    EXPECT_EQ(Title(), "Vok Editor - r.vok");
    // Undo back to the saved state takes the mark away and redo brings it back, so the mark
    // follows the position in the history and not merely whether an edit was ever made.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(ShownTitle(), "Vok Editor - r.vok");
    Command(ID_EDIT_REDO);
    EXPECT_EQ(ShownTitle(), "Vok Editor - r.vok*");
    Command(ID_FILE_SAVE);
    EXPECT_EQ(ShownTitle(), "Vok Editor - r.vok");
    EXPECT_EQ(StatusText(), "File saved");
    // "File saved" goes with the next change.
    Select("RES_0806");
    TypeRename("RES_0807");
    EXPECT_EQ(ShownTitle(), "Vok Editor - r.vok*");
    EXPECT_EQ(StatusText(), "Ready");
    // Save As names the new file in the title, the tree's top item and the check window.
    const std::string other = Path("other.vok");
    m_seams.m_fileDialogAnswers.push_back(CString(other.c_str()));
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(ShownTitle(), "Vok Editor - other.vok");
    EXPECT_EQ(Ctrl().GetItemText(Ctrl().GetRootItem()), "other.vok");
    // Save As leaves a window with check results, whose caption must carry the new name as well.
    ASSERT_NE(LastResults(), nullptr);
    CString caption;
    LastResults()->GetWindowText(caption);
    EXPECT_EQ(caption, "Error checks on other.vok");
}

TEST_F(FileGuard, TheClosePromptNamesTheFileWithSaveDiscardAndCancel) {
    CVokDoc* doc = Open(m_table);
    ASSERT_NE(doc, nullptr);
    Select("RES_0805");
    TypeRename("MINE");
    m_seams.m_messageBoxAnswers.push_back(IDCANCEL);
    // Starting a new table would drop the edited one, which raises the question; Cancel must then
    // keep the table, as the last check shows.
    Command(ID_FILE_NEW);
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    EXPECT_EQ(m_seams.m_messageBoxes[0].strText, "Save changes to r.vok?");
    EXPECT_EQ(m_seams.m_messageBoxes[0].strCaption, "Vok");
    // The mask singles out the bits for the set of buttons, so the icon and the default button do
    // not matter here.
    EXPECT_EQ(m_seams.m_messageBoxes[0].nType & MB_TYPEMASK, MB_SAVEDISCARDCANCEL);
    EXPECT_TRUE(HasPart("MINE"));
}

TEST_F(FileGuard, ARefusedOpenKeepsTheOpenTableAndItsHistory) {
    CVokDoc* doc = Open(m_table);
    ASSERT_NE(doc, nullptr);
    Select("RES_0805");
    TypeRename("MINE");
    const std::string before = doc->WriteTableText();
    // The file is refused for the NUL byte inside the NOTE value. It is appended as a character
    // because a string literal holding it would be cut off there when converted to std::string.
    const std::string bad =
        WriteFile("nul.vok", std::string("FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P'\nNOTE=a") + '\0' +
                                 "\n:K = I ;\n 'a'(!) = 'c'\nEND_PART\nEND.\n");
    m_seams.m_messageBoxAnswers.push_back(IDNO); // discard the change, then the open fails
    EXPECT_EQ(Open(bad), nullptr);
    // The same document object must survive the failed open, which also keeps doc valid for the
    // checks that follow.
    ASSERT_EQ(Doc(), doc);
    EXPECT_EQ(doc->WriteTableText(), before);
    EXPECT_EQ(doc->GetPathName(), m_table.c_str());
    // The change was given up in the prompt, yet it is still there: giving it up takes effect only
    // if the other file really opens.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Ctrl().GetItemText(Ctrl().GetRootItem()), "r.vok");
    EXPECT_TRUE(HasPart("MINE"));
    EXPECT_NE(Item("MINE"), nullptr);
    ASSERT_NE(LastResults(), nullptr);
    EXPECT_EQ(LastResults()->GetLines().back(),
              CString("Errors found. File '") + bad.c_str() + "' not loaded.");
    // One undo reaches the state last read from disk, so the refused open lost neither the steps
    // nor the knowledge of which state matches the file.
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(HasPart("RES_0805"));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(FileGuard, ARecoveryCopyHoldsTheEditedTableUntilSaveOrDiscard) {
    CVokDoc* doc = Open(m_table);
    ASSERT_NE(doc, nullptr);
    CVokFileGuard& guard = VokFileGuardOf(*doc);
    // Every request to write is followed by a wait for the write to end; reading the copy or its
    // path earlier could meet an unfinished state.
    guard.WriteRecoveryNow();
    guard.WaitForRecoveryWrite();
    EXPECT_TRUE(guard.RecoveryCopyPath().empty()) << "an unmodified table has no copy";

    Select("RES_0805");
    TypeRename("MINE");
    guard.WriteRecoveryNow();
    guard.WaitForRecoveryWrite();
    const std::string copy = guard.RecoveryCopyPath();
    ASSERT_FALSE(copy.empty());
    // With a start position of 0, rfind can match only at the very beginning, so this tests that
    // the path starts with the recovery folder.
    EXPECT_EQ(copy.rfind(m_folder, 0), 0u);
    EXPECT_EQ(ReadFile(copy), doc->WriteTableText());
    // The copy of a running editor is offered to nobody.
    EXPECT_TRUE(VokFindLeftRecoveryCopies(m_folder).empty());

    TypeRename("MINE2");
    guard.WriteRecoveryNow();
    guard.WaitForRecoveryWrite();
    // Later edits replace the copy under the same path, so a table does not gather one copy for
    // each write.
    EXPECT_EQ(guard.RecoveryCopyPath(), copy);
    EXPECT_EQ(ReadFile(copy), doc->WriteTableText());

    Command(ID_FILE_SAVE);
    EXPECT_FALSE(std::filesystem::exists(copy));
    // The whole folder is empty, so nothing that belonged to the copy stays beside it either.
    EXPECT_TRUE(std::filesystem::is_empty(m_folder));

    TypeRename("MINE3");
    guard.WriteRecoveryNow();
    guard.WaitForRecoveryWrite();
    ASSERT_FALSE(guard.RecoveryCopyPath().empty());
    // Taken anew because the save ended the first copy; the path may or may not be the same as
    // before.
    const std::string second = guard.RecoveryCopyPath();
    m_seams.m_messageBoxAnswers.push_back(IDNO); // Discard
    Command(ID_FILE_NEW);
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_TRUE(std::filesystem::is_empty(m_folder));
}

// A copy that an editor left for m_table, holding text.
struct LeftCopy {
    std::string id;
    std::string text;
};

// Recover takes the copy as the table and keeps it on disk, Open As Saved deletes it, and Decide
// Later opens the file but leaves the copy for another time.
TEST_F(FileGuard, OpeningAFileWithALeftCopyOffersItAndDoesWhatIsAnswered) {
    const std::string edited = WithExtraPart(ReadFile(m_table));
    const struct {
        const char* name;
        int answer;
        bool recovered;
        bool copyKept;
    } cases[] = {{"Recover", IDYES, true, true},
                 {"Open As Saved", IDNO, false, false},
                 {"Decide Later", IDCANCEL, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = VokNewRecoveryId();
        // Written under a fresh id with no lock held, which is how a copy looks when its editor is
        // gone.
        ASSERT_TRUE(VokWriteRecoveryCopy(m_folder, id, m_table, edited, nullptr));
        // Moves the table's time back a minute so that the copy is clearly the newer of the two; a
        // copy older than its file would not be offered.
        std::filesystem::last_write_time(m_table, std::filesystem::last_write_time(m_table) -
                                                      std::chrono::seconds(60));
        ASSERT_NE(NewDocument(), nullptr);
        m_seams.m_messageBoxes.clear();
        m_seams.m_messageBoxAnswers.push_back(c.answer);
        CVokDoc* doc = Open(m_table);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
        EXPECT_EQ(m_seams.m_messageBoxes[0].buttons,
                  (std::vector<CString>{"&Recover", "&Open As Saved", "Decide &Later"}));
        EXPECT_EQ(m_seams.m_messageBoxes[0].strText.Find(("The table " + m_table).c_str()), 0);
        // The comparison of the two texts is itself compared with the flag: the table equals the
        // copy when recovered and must differ from it otherwise.
        EXPECT_EQ(doc->WriteTableText() == edited, c.recovered);
        EXPECT_EQ(doc->IsModified(), c.recovered);
        EXPECT_EQ(doc->GetPathName(), m_table.c_str());
        EXPECT_EQ(std::filesystem::exists(m_folder + "/" + id + ".vok"), c.copyKept);
        if (c.recovered) {
            EXPECT_TRUE(HasPart("OUTSIDE"));
            EXPECT_EQ(ShownTitle(), "Vok Editor - r.vok*");
            // Undo cannot make the recovered table look saved.
            EXPECT_FALSE(doc->GetUndoHistory().CanUndo());
            // The recovered copy is this table's copy now, dropped with it.
            EXPECT_EQ(VokFileGuardOf(*doc).RecoveryCopyPath(), m_folder + "/" + id + ".vok");
            m_seams.m_messageBoxAnswers.push_back(IDNO);
            Command(ID_FILE_NEW);
            EXPECT_FALSE(std::filesystem::exists(m_folder + "/" + id + ".vok"));
        } else {
            // Keeps this round's copy from being offered in another one. After Open As Saved it is
            // gone already; after Decide Later it is still there.
            VokRemoveRecoveryCopy(m_folder, id);
        }
    }
}

TEST_F(FileGuard, CopiesOfRunningEditorsAndCopiesOlderThanTheirFileAreNotOffered) {
    // Each copy has one reason to be passed over. This one is newer than the table but its lock is
    // held until the test ends; the other has no lock but is dated 60 seconds before the table.
    const std::string held = VokNewRecoveryId();
    CVokRecoveryLock lock;
    ASSERT_TRUE(lock.Acquire(m_folder, held));
    ASSERT_TRUE(VokWriteRecoveryCopy(m_folder, held, m_table, "FILE_TYPE", nullptr));
    const std::string old = VokNewRecoveryId();
    ASSERT_TRUE(VokWriteRecoveryCopy(m_folder, old, m_table, "FILE_TYPE", nullptr));
    std::filesystem::last_write_time(m_folder + "/" + old + ".vok",
                                     std::filesystem::last_write_time(m_table) -
                                         std::chrono::seconds(60));
    ASSERT_NE(Open(m_table), nullptr);
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(FileGuard, AnUntitledTableIsOfferedAtStartAndRecoveredUntitled) {
    ASSERT_NE(NewDocument(), nullptr);
    const std::string edited = ReadFile(Example("capacitors.vok"));
    const std::string id = VokNewRecoveryId();
    // An empty file path marks the copy of a table that was never saved.
    ASSERT_TRUE(VokWriteRecoveryCopy(m_folder, id, "", edited, nullptr));
    m_seams.m_messageBoxAnswers.push_back(IDYES);
    EXPECT_TRUE(VokOfferRecoveryAtStart(TheEditorApp()));
    Pump();
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    // There is no saved file to open instead, so the second button is Discard here and not Open As
    // Saved.
    EXPECT_EQ(m_seams.m_messageBoxes[0].buttons,
              (std::vector<CString>{"&Recover", "&Discard", "Decide &Later"}));
    EXPECT_EQ(Doc()->WriteTableText(), edited);
    EXPECT_TRUE(Doc()->GetPathName().IsEmpty());
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Ctrl().GetItemText(Ctrl().GetRootItem()), "Untitled.Vok");
    // The tree has been filled from the recovered table, with one item under the root for each
    // part.
    EXPECT_EQ(Labels(Ctrl().GetRootItem()).size(), partNames(*Doc()).size());
}

// The edited process of the test below: opens the table, edits it with real keys, has the
// recovery copy written, writes what the table is then beside it, says so and waits to be killed.
TEST_F(FileGuard, DISABLED_EditsAndWaitsForTheKill) {
    // GoogleTest skips names that begin with DISABLED_, so this runs only when asked for. Without
    // the two variables it fails here instead of waiting forever.
    const char* table = std::getenv("VOK_KILLED_EDITOR_TABLE");
    const char* state = std::getenv("VOK_KILLED_EDITOR_STATE");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(state, nullptr);
    ::setenv("XDG_STATE_HOME", state, 1);
    CVokDoc* doc = Open(table);
    ASSERT_NE(doc, nullptr);
    Select("RES_0805");
    TypeRename("KILLED_EDIT");
    // Deletes the first row of RES_AXIAL, so the copy has to carry a removal as well as a rename.
    const std::vector<CString> rows = Labels(Item("RES_AXIAL/Part Rows"));
    ASSERT_FALSE(rows.empty());
    Select("RES_AXIAL/Part Rows/" + std::string(rows[0]));
    Ctrl().SetFocus();
    Command(ID_VOK_DELETE);
    ASSERT_EQ(Labels(Item("RES_AXIAL/Part Rows")).size(), rows.size() - 1);
    ASSERT_TRUE(doc->IsModified());
    VokFileGuardOf(*doc).WriteRecoveryNow();
    VokFileGuardOf(*doc).WaitForRecoveryWrite();
    // The file is closed at the end of this statement, before READY is printed, so the parent
    // never reads it half written.
    std::ofstream(std::string(table) + ".expected", std::ios::binary) << doc->WriteTableText();
    std::printf("READY\n");
    // Output to a pipe is buffered in blocks; without the flush the parent would wait for a line
    // still held in this process.
    std::fflush(stdout);
    // Never returns, so neither TearDown nor a destructor runs and the copy stays as a crash would
    // leave it. The wait keeps events being processed.
    for (;;) {
        QTest::qWait(1000);
    }
}

TEST_F(FileGuard, AnEditorKilledAfterEditsHasThemOfferedAtTheNextStart) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Passed under a name of its own because SetUp in the child points XDG_STATE_HOME at the
    // child's folder; the child then switches to this one, where the parent will look.
    env.insert("VOK_KILLED_EDITOR_STATE", QString::fromStdString(Path("state")));
    env.insert("VOK_KILLED_EDITOR_TABLE", QString::fromStdString(m_table));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this test program again, limited to the one test that edits and waits.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=FileGuard.DISABLED_EditsAndWaitsForTheKill",
                 "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted(kWaitMs));
    QByteArray out;
    // The marker may arrive in pieces and after GoogleTest's own lines, so the output is gathered
    // until it is complete. The loop also ends when the child exits or stays silent for the whole
    // wait, and the check below then shows what was read.
    while (!out.contains("READY\n") && child.state() == QProcess::Running &&
           child.waitForReadyRead(kWaitMs)) {
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("READY\n")) << out.toStdString();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(kWaitMs));
    // Confirms that the child died by the signal; an orderly exit could have removed the copy and
    // would prove nothing.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    const std::string expected = ReadFile(m_table + ".expected");
    // These two checks make sure that the edit is in the expected text and missing from the file,
    // so the recovery below has something to bring back.
    ASSERT_NE(expected.find("PART 'KILLED_EDIT'"), std::string::npos);
    ASSERT_NE(expected, ReadFile(m_table));
    const auto left = VokFindLeftRecoveryCopies(m_folder);
    // Exactly one copy is offered now that its editor is dead, while the copy of a running one is
    // not.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].filePath, m_table);

    m_seams.m_messageBoxAnswers.push_back(IDYES);
    CVokDoc* doc = Open(m_table);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    EXPECT_EQ(doc->WriteTableText(), expected);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(Item("KILLED_EDIT"), nullptr);
    // The old name is gone from the tree, so the recovered part replaced the original and was not
    // added beside it.
    EXPECT_EQ(Item("RES_0805"), nullptr);
    // Saving makes the file the recovered table, byte for byte, and the copy goes.
    Command(ID_FILE_SAVE);
    EXPECT_EQ(ReadFile(m_table), expected);
    EXPECT_TRUE(VokFindLeftRecoveryCopies(m_folder).empty());
}

} // namespace
