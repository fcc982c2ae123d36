/*
 * Exercises the services that sit beside the windows: message boxes, the wait cursor, the
 * registry, shell opens, process starts, file deletion, text conversion and file drops. Calls that
 * would reach the user or start programs are mostly caught by a CAfxRecordingSeams object, which a
 * CAfxSeamsScope installs for the length of a block and which both records the call and supplies
 * its scripted result. Other tests run the real path: a queued timer works a real modal box, and a
 * real program creates a file. The registry tests share a fixture that keeps the store in a
 * temporary file, so values can be checked through the API, in the file's text and after a reload.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "afx/ui/qt_text.h"
#include "afx/ui/test_seams.h"
#include "test_app.h"

namespace {

TEST(MessageBoxTest, TheSeamRecordsTextCaptionAndTypeAndGivesTheScriptedAnswer) {
    CAfxRecordingSeams seams;
    CAfxSeamsScope scope(&seams);
    // One scripted answer for five boxes: the first takes it, and the later ones answer with their
    // default button, IDOK for a plain box and IDNO for MB_YESNO with MB_DEFBUTTON2.
    seams.m_messageBoxAnswers = {IDNO};
    EXPECT_EQ(AfxMessageBox("Save changes?", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(AfxMessageBox("Failed to open file x for writing.\n", MB_ICONERROR), IDOK);
    EXPECT_EQ(AfxMessageBox("Second default", MB_YESNO | MB_DEFBUTTON2), IDNO)
        << "the default button answers";
    // The call for code below the window layer ends in the same seam, so it takes its place in the
    // record at index 3.
    EXPECT_EQ(AfxCoreMessageBox("from below the window layer"), IDOK);
    CTestWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AFX_WND, "w", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(wnd.MessageBox("Own caption", "Caption", MB_OKCANCEL), IDOK);
    wnd.DestroyWindow();

    // The ASSERT stops the test before the indexing below could run past the end. Four free calls
    // and one through the window make five.
    ASSERT_EQ(seams.m_messageBoxes.size(), 5u);
    EXPECT_EQ(seams.m_messageBoxes[0].strText, "Save changes?");
    EXPECT_EQ(seams.m_messageBoxes[0].nType, MB_YESNOCANCEL | MB_ICONQUESTION);
    // The mask cuts the icon bits out of the type, so bits for buttons or defaults don't affect
    // the comparison.
    EXPECT_EQ(seams.m_messageBoxes[1].nType & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(seams.m_messageBoxes[3].strText, "from below the window layer");
    EXPECT_EQ(seams.m_messageBoxes[4].strCaption, "Caption");
}

TEST(MessageBoxTest, ARealBoxShowsTheIconAndButtonsAndAnswersWithThePressedOne) {
    // Each row gives a box type, the icon and number of buttons it must show, the button to press
    // and the ID that must come back. Save and Discard have no IDs of their own here: they answer
    // as IDYES and IDNO.
    const struct {
        UINT type;
        QMessageBox::Icon icon;
        int buttons;
        QMessageBox::StandardButton press;
        int answer;
    } cases[] = {
        {MB_OK, QMessageBox::NoIcon, 1, QMessageBox::Ok, IDOK},
        {MB_OK | MB_ICONERROR, QMessageBox::Critical, 1, QMessageBox::Ok, IDOK},
        {MB_OK | MB_ICONWARNING, QMessageBox::Warning, 1, QMessageBox::Ok, IDOK},
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Information, 1, QMessageBox::Ok, IDOK},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, 2, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL, QMessageBox::NoIcon, 3, QMessageBox::Cancel, IDCANCEL},
        {MB_SAVEDISCARDCANCEL, QMessageBox::NoIcon, 3, QMessageBox::Discard, IDNO},
        {MB_SAVEDISCARDCANCEL, QMessageBox::NoIcon, 3, QMessageBox::Save, IDYES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        // No row expects zero buttons, so a callback that found no box can't pass for a good one.
        int seenButtons = 0;
        QString seenText;
        // AfxMessageBox doesn't return until the box closes, so the click has to be queued
        // beforehand. The zero timer fires inside the box's own event loop, notes what is shown
        // and presses the button, which ends that loop. The locals captured by reference are still
        // alive then, because the call below is still running.
        QTimer::singleShot(0, [&]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            seenIcon = box->icon();
            seenButtons = static_cast<int>(box->buttons().size());
            seenText = box->text();
            box->button(c.press)->click();
        });
        // The byte E9 followed by a space is not valid UTF-8, so the text is taken as Latin-1, and
        // the box must show the character whose UTF-8 form is C3 A9.
        EXPECT_EQ(AfxMessageBox("Caf\xE9 closed", c.type), c.answer);
        EXPECT_EQ(seenIcon, c.icon);
        EXPECT_EQ(seenButtons, c.buttons);
        EXPECT_EQ(seenText, QString::fromUtf8("Caf\xC3\xA9 closed"))
            << "Latin-1 text shows as such";
    }
}

TEST(MessageBoxTest, ButtonsWithTextsOfTheirOwnAnswerAsTheTypesButtonsAndEscapeCancels) {
    // The texts go with the buttons of MB_YESNOCANCEL in order: Yes, No, Cancel. The empty middle
    // one checks that No keeps its standard text.
    const std::vector<CString> texts{"&Reload", "", "&Keep Mine"};
    {
        CAfxRecordingSeams seams;
        CAfxSeamsScope scope(&seams);
        seams.m_messageBoxAnswers = {IDNO};
        EXPECT_EQ(AfxMessageBoxButtons("Changed", MB_YESNOCANCEL, texts), IDNO);
        ASSERT_EQ(seams.m_messageBoxes.size(), 1u);
        // The seam gets the list just as it was passed, with the empty text still in it.
        EXPECT_EQ(seams.m_messageBoxes[0].buttons, texts);
    }
    // The first round clicks Yes and expects IDYES. The second presses Escape and expects
    // IDCANCEL, although the Cancel button now has a text of its own.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        QStringList seen;
        // Queued before the blocking call, as in the test above. The texts are read before the
        // click or key, while the box is still open.
        QTimer::singleShot(0, [&]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            for (QMessageBox::StandardButton b :
                 {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
                seen << box->button(b)->text();
            }
            if (escape) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->button(QMessageBox::Yes)->click();
            }
        });
        EXPECT_EQ(AfxMessageBoxButtons("Changed", MB_YESNOCANCEL, texts),
                  escape ? IDCANCEL : IDYES);
        // If the timer found no box, the list is empty, and the ASSERT keeps the indexing below
        // from reading past its end.
        ASSERT_EQ(seen.size(), 3);
        EXPECT_EQ(seen[0], "&Reload");
        EXPECT_NE(seen[1], "") << "an empty text keeps the standard one";
        EXPECT_EQ(seen[2], "&Keep Mine");
    }
}

TEST(WaitCursorTest, TheWaitCursorNestsAndGoesAwayWithTheLastOne) {
    // Qt keeps override cursors on a stack for the whole application, so the test first makes sure
    // that nothing is left on it from elsewhere.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        CWaitCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            CWaitCursor inner;
            EXPECT_TRUE(AfxIsWaitCursorShown());
        }
        // The inner object has been destroyed by now, but the outer one still holds the wait
        // cursor.
        EXPECT_TRUE(AfxIsWaitCursorShown());
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        // Restore shows the wait cursor again and doesn't end the wait.
        outer.Restore();
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_FALSE(AfxIsWaitCursorShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A command target offers the same service as explicit calls, with no destructor to balance
    // them.
    CCmdTarget target;
    target.BeginWaitCursor();
    EXPECT_TRUE(AfxIsWaitCursorShown());
    target.EndWaitCursor();
    // One Begin is followed by two Ends. The second has nothing left to end and must leave the
    // cursor hidden.
    target.EndWaitCursor();
    EXPECT_FALSE(AfxIsWaitCursorShown()) << "an extra end does no harm";
}

// Gives each registry test an empty store of its own: a file path in a fresh temporary directory.
// The store is a setting of the whole process, so SetUp installs it and TearDown replaces it,
// which keeps values from one test out of the next.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its own
        // directory.
        ASSERT_TRUE(m_dir.isValid());
        m_store = AfxFromQString(m_dir.filePath(QStringLiteral("registry.ini")));
        AfxSetRegistryStore(m_store);
    }
    // Runs before the fixture's members are destroyed, so the store no longer points into m_dir
    // when that directory is removed.
    void TearDown() override { AfxSetRegistryStore(CString()); }

    // Written in mixed case on purpose: a test below opens the same key with other capitals.
    static constexpr const char* kBrowserKey = "Software\\Brelant\\qrxcomman\\win\\htmlbrowser";
    QTemporaryDir m_dir;
    // Kept so that a test can switch to another store and come back, which forces a reload from
    // the file.
    CString m_store;
};

TEST_F(RegistryTest, ReadingANeverWrittenValueFailsAndLeavesAnEmptyKey) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // One call creates the whole path, with no need to make the parent keys first. The disposition
    // tells a new key from one that was already there.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kBrowserKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_READ, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    DWORD size = 0;
    DWORD type = 0;
    // A null data pointer asks only for type and size. The value was never written, so even that
    // fails, while the key itself exists.
    EXPECT_EQ(RegQueryValueEx(key, "Browser Path", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Closing ends the handle's life: a second close is refused, not ignored.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\BRELANT\\qrxcomman\\win\\htmlbrowser", 0,
                           KEY_READ, &again),
              ERROR_SUCCESS)
        << "the key stays, and key names ignore case";
    RegCloseKey(again);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &again),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, AStringValueIsStoredWithItsTerminatorAndReadBackBySize) {
    // 28 characters and a terminator, so sizeof path is 29, the size expected at each read below.
    // The blank in the path must survive as well.
    const char path[] = "/opt/web browser/bin/firefox";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kBrowserKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    // For REG_SZ the caller counts the terminator in the size, and the store keeps it as part of
    // the data.
    ASSERT_EQ(RegSetValueEx(key, "Browser Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                            sizeof path),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // Another store and back: the value lives in the file.
    AfxSetRegistryStore(AfxFromQString(m_dir.filePath(QStringLiteral("other.ini"))));
    AfxSetRegistryStore(m_store);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kBrowserKey, 0, nullptr, 0, KEY_READ, nullptr, &key,
                             &disposition),
              ERROR_SUCCESS);
    // The disposition shows that the reloaded store already knew the key, so the create call only
    // opened it.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    DWORD size = 0;
    DWORD type = 0;
    // Value names ignore case as key names do. The null data pointer makes this the usual first
    // call that finds the size for the buffer.
    ASSERT_EQ(RegQueryValueEx(key, "browser path", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof path);
    // Four bytes can't hold 29. The call must report ERROR_MORE_DATA and put the needed 29 into
    // smallSize, so that a caller can allocate and try again.
    char small[4];
    DWORD smallSize = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, "Browser Path", nullptr, &type, reinterpret_cast<LPBYTE>(small),
                              &smallSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(smallSize, sizeof path);
    // The buffer has 30 bytes, one more than needed, all set to 'x'. The returned 29 is therefore
    // the stored size and not the buffer's, and a missing terminator would show up in the string
    // comparison.
    std::vector<char> buf(size + 1, 'x');
    DWORD bufSize = size + 1;
    ASSERT_EQ(RegQueryValueEx(key, "Browser Path", nullptr, &type,
                              reinterpret_cast<LPBYTE>(buf.data()), &bufSize),
              ERROR_SUCCESS);
    EXPECT_EQ(bufSize, sizeof path);
    EXPECT_STREQ(buf.data(), path);
    // Deleting a value leaves the key and its open handle usable, so the next query fails with
    // ERROR_FILE_NOT_FOUND and not with a bad handle.
    EXPECT_EQ(RegDeleteValue(key, "Browser Path"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(key, "Browser Path", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, AnyBytesAndNamesSurvive) {
    HKEY key = nullptr;
    // Only the backslash separates keys, so this path has three levels: Software, A/B and C=D;[E].
    // The other characters have a meaning in settings files and must not disturb the stored form.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\A/B\\C=D;[E]", 0, nullptr, 0, KEY_WRITE,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Every byte value from 0 to 255 once, NUL and line breaks included, so the store can't treat
    // binary data as text.
    std::vector<BYTE> all(256);
    for (int i = 0; i < 256; ++i) {
        all[static_cast<size_t>(i)] = static_cast<BYTE>(i);
    }
    // In a value name, unlike a key path, the backslash is an ordinary character. The E9 byte adds
    // a name that isn't valid UTF-8.
    ASSERT_EQ(RegSetValueEx(key, "name/with\\slashes = and \xE9", 0, REG_BINARY, all.data(),
                            static_cast<DWORD>(all.size())),
              ERROR_SUCCESS);
    std::vector<BYTE> back(256);
    DWORD size = 256;
    DWORD type = 0;
    ASSERT_EQ(
        RegQueryValueEx(key, "name/with\\slashes = and \xE9", nullptr, &type, back.data(), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(back, all);
    RegCloseKey(key);
    // Keys are deleted from the leaf upwards: one with subkeys is refused, while the leaf on the
    // next line goes.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software"), ERROR_ACCESS_DENIED) << "it has subkeys";
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\A/B\\C=D;[E]"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\A/B\\C=D;[E]", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // A null handle is turned away with an error code and never reaches the store.
    EXPECT_EQ(RegSetValueEx(nullptr, "x", 0, REG_SZ, nullptr, 0), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ApplicationProfileSettingsLiveUnderTheRegistryKey) {
    // Constructing the object makes it the one that AfxGetApp returns, and its name becomes part
    // of the path of its settings.
    CWinApp app("afxtest");
    // From here on, profile sections are keys below Software, then this company key, then the
    // application name. The RegOpenKeyEx call below checks that full path.
    app.SetRegistryKey("Vok Tests");
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1", "none"), "none");
    EXPECT_TRUE(app.WriteProfileString("Recent File List", "File1", "/tmp/a.ptf"));
    EXPECT_TRUE(app.WriteProfileInt("Settings", "Count", 7));
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), "/tmp/a.ptf");
    EXPECT_EQ(app.GetProfileInt("Settings", "Count", 0), 7u);
    EXPECT_EQ(app.GetProfileInt("Settings", "Missing", 3), 3u);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vok Tests\\afxtest\\Recent File List", 0,
                           KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // A null string deletes the entry instead of storing an empty one, so the next read falls back
    // to its default.
    EXPECT_TRUE(app.WriteProfileString("Recent File List", "File1", nullptr));
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1", "gone"), "gone");
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(AfxGetAppName(), "afxtest");
}

// The file is for people too: a section per key, its path as written, a line per value. What
// it holds reads back the same after the store is loaded again, however odd the names.
TEST_F(RegistryTest, TheSettingsFileIsPlainTextThatReadsBackWhole) {
    CWinApp app("afxtest");
    app.SetRegistryKey("Vok Tests");
    ASSERT_TRUE(app.WriteProfileString("Help", "Support Site", "https://example.org/a b"));
    ASSERT_TRUE(app.WriteProfileInt("Window", "Width", 1200));
    // A name with a leading blank, an equals sign, a semicolon and a backslash, and a value with a
    // line break and a final backslash. Written unescaped, they would break a format with one
    // name=value line per value.
    ASSERT_TRUE(app.WriteProfileString("Odd", " =name;\\", "line one\nline two\\"));
    HKEY key = nullptr;
    // The profile calls used here write only strings and numbers, so the binary value goes in
    // through the registry API, into the key that the Odd section already created.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Vok Tests\\afxtest\\Odd", 0, nullptr, 0,
                             KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // These four bytes appear in the file as 00,01,ff,0a. The newline is written as hex and so
    // can't end the line early.
    const BYTE bytes[] = {0, 1, 0xFF, '\n'};
    ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, bytes, sizeof bytes), ERROR_SUCCESS);
    RegCloseKey(key);

    // The file is read directly, with no call to save it first, so the writes above must have
    // reached the disk by now.
    QFile file(AfxToQString(m_store));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\Software\\Vok Tests\\afxtest\\Help]\n"
                              "Support Site=https://example.org/a b\n"))
        << text.toStdString();
    // The number after dword: is decimal: 1200 is written as 1200, not as 4b0.
    EXPECT_TRUE(text.contains("Width=dword:1200\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Blob=hex(3):00,01,ff,0a\n")) << text.toStdString();

    // The other store knows none of the values. The "none" below proves that the first store's
    // content is not still answering from memory, so what is read after switching back comes from
    // the file.
    AfxSetRegistryStore(AfxFromQString(m_dir.filePath(QStringLiteral("other.ini"))));
    EXPECT_EQ(app.GetProfileString("Help", "Support Site", "none"), "none");
    AfxSetRegistryStore(m_store);
    EXPECT_EQ(app.GetProfileString("help", "SUPPORT SITE"), "https://example.org/a b");
    EXPECT_EQ(app.GetProfileInt("Window", "Width", 0), 1200u);
    EXPECT_EQ(app.GetProfileString("Odd", " =name;\\"), "line one\nline two\\");
    ASSERT_EQ(
        RegOpenKeyEx(HKEY_CURRENT_USER, "software\\vok tests\\afxtest\\odd", 0, KEY_READ, &key),
        ERROR_SUCCESS);
    // Larger than the value, so size must come back as 4. The comparison below takes its length
    // from size and would fail on a wrong count.
    BYTE back[8] = {};
    DWORD size = sizeof back;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueEx(key, "blob", nullptr, &type, back, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::vector<BYTE>(back, back + size), std::vector<BYTE>(bytes, bytes + 4));
}

// A settings file of the earlier form (groups and names as hex) is read once and rewritten in
// the plain form, keeping every value.
TEST_F(RegistryTest, TheEarlierHexFormIsReadOnceAndRewrittenPlain) {
    {
        // The block matters: QSettings writes its file at the latest when it is destroyed, which
        // must happen before the store is loaded below.
        QSettings old(AfxToQString(m_store), QSettings::IniFormat);
        auto hex = [](const char* text) { return QString::fromLatin1(QByteArray(text).toHex()); };
        // In the earlier form a group is "k" and the hex of the whole lower-case key path. Inside
        // it, "t" and the hex of a value's name holds the type, and "d" and the same hex holds the
        // data.
        const QString group = "k" + hex("hkcu\\software\\vok\\editor\\help");
        // The parent key has only its exists marker and no values.
        old.setValue("k" + hex("hkcu\\software") + "/exists", true);
        old.setValue(group + "/exists", true);
        old.setValue(group + "/t" + hex("support site"), 1u);
        // The type set before is 1, REG_SZ, so the data includes the terminator: 19 characters and
        // a NUL make 20. The explicit length is what keeps that NUL.
        old.setValue(group + "/d" + hex("support site"), QByteArray("https://old.example\0", 20));
        old.setValue(group + "/t" + hex("count"), 4u);
        // Type 4 is REG_DWORD, whose data is the number's four bytes as they lie in memory.
        const DWORD count = 9;
        old.setValue(group + "/d" + hex("count"),
                     QByteArray(reinterpret_cast<const char*>(&count), sizeof count));
    }
    // SetUp had already set this path, but before the file existed. Setting it again makes the
    // store read what was just written.
    AfxSetRegistryStore(m_store);
    CWinApp app("editor");
    app.SetRegistryKey("Vok");
    EXPECT_EQ(app.GetProfileString("Help", "Support Site"), "https://old.example");
    EXPECT_EQ(app.GetProfileInt("Help", "Count", 0), 9u);
    QFile file(AfxToQString(m_store));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The names stay in lower case, since the earlier file held no other spelling. Beginning with
    // this section also shows that the parent key without values puts no section of its own in
    // front.
    EXPECT_TRUE(text.startsWith("[HKEY_CURRENT_USER\\software\\vok\\editor\\help]\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nsupport site=https://old.example\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\ncount=dword:9\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("exists")) << text.toStdString();
}

TEST(ShellTest, OpenGoesToTheShellSeamAndOtherOperationsAreRefused) {
    CAfxRecordingSeams seams;
    CAfxSeamsScope scope(&seams);
    // ShellExecute reports through a fake instance handle: values above 32 mean success, the rest
    // are error codes.
    auto ok = [](HINSTANCE h) { return reinterpret_cast<std::uintptr_t>(h) > 32; };
    EXPECT_TRUE(ok(ShellExecute(nullptr, "open", "https://example.com/support", nullptr, nullptr,
                                SW_SHOWNORMAL)));
    // An operation other than open, and an empty target on the next line, are refused before the
    // seam, which is why neither is in the expected list.
    EXPECT_FALSE(ok(ShellExecute(nullptr, "print", "/tmp/x.pdf", nullptr, nullptr, SW_SHOWNORMAL)));
    EXPECT_FALSE(ok(ShellExecute(nullptr, "open", "", nullptr, nullptr, SW_SHOWNORMAL)));
    seams.m_bShellOpenSucceeds = FALSE;
    // A null operation means open. The seam records the request even though it is told to fail, so
    // this address is expected as the second entry.
    EXPECT_FALSE(ok(ShellExecute(nullptr, nullptr, "https://example.com/edu", nullptr, nullptr,
                                 SW_SHOWNORMAL)));
    std::vector<CString> expected = {"https://example.com/support", "https://example.com/edu"};
    EXPECT_EQ(seams.m_shellOpens, expected);
}

TEST(ProcessTest, ACommandLineSplitsIntoArgumentsWithoutAShell) {
    // Quotes group words and are dropped, and runs of blanks and tabs separate arguments. Shell
    // characters such as ; $ ` and | stay ordinary text. A backslash before a quote makes the
    // quote literal, and two before a closing quote give one backslash. A pair of empty quotes is
    // one empty argument, while an empty line has none.
    const struct {
        const char* line;
        std::vector<CString> argv;
    } cases[] = {
        {"acrord32.exe \"/opt/my docs/share/fet/doc/pl_tut.pdf\"",
         {"acrord32.exe", "/opt/my docs/share/fet/doc/pl_tut.pdf"}},
        {"  lomdoc   -x\t y ", {"lomdoc", "-x", "y"}},
        {"echo hi; rm -rf $HOME `x` | y", {"echo", "hi;", "rm", "-rf", "$HOME", "`x`", "|", "y"}},
        {"a\\\"b \"c\\\\\" d", {"a\"b", "c\\", "d"}},
        {"\"\"", {""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(AfxSplitCommandLine(c.line), c.argv);
    }
}

TEST(ProcessTest, StartsAreRecordedWithTheirArgumentVectorAndDetachment) {
    CAfxRecordingSeams seams;
    CAfxSeamsScope scope(&seams);
    STARTUPINFO si{};
    PROCESS_INFORMATION pi{};
    // CreateProcess takes its command line as a writable buffer, hence an array and not a literal.
    char line[] = "acrord32.exe \"/inst dir/pl_tut.pdf\"";
    EXPECT_TRUE(
        CreateProcess(nullptr, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
    char manuals[] = "/inst/tools/bin/lomdoc";
    EXPECT_TRUE(CreateProcess(nullptr, manuals, nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                              nullptr, &si, &pi));
    // The failing start below is still recorded, as the third entry. The empty command line after
    // it has no program to run and never reaches the seam, so the count stays at 3.
    seams.m_bProcessStartSucceeds = FALSE;
    EXPECT_FALSE(AfxStartProcess({"x"}, TRUE));
    char empty[] = "";
    EXPECT_FALSE(
        CreateProcess(nullptr, empty, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(seams.m_processes.size(), 3u);
    std::vector<CString> first = {"acrord32.exe", "/inst dir/pl_tut.pdf"};
    EXPECT_EQ(seams.m_processes[0].argv, first);
    // The first start passed no creation flags. The second passed DETACHED_PROCESS, and that flag
    // alone sets bDetached.
    EXPECT_FALSE(seams.m_processes[0].bDetached);
    EXPECT_TRUE(seams.m_processes[1].bDetached);
}

TEST(ProcessTest, ARealStartRunsTheProgramWithExactArguments) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A blank, a semicolon and a command substitution: a shell would act on each of them, whereas
    // a direct start passes them on as part of one file name.
    CString target = AfxFromQString(dir.filePath(QStringLiteral("a b;c $(x)")));
    EXPECT_TRUE(AfxStartProcess({"touch", target}, TRUE));
    // The start can return before touch has done its work, so the test polls for the file, for up
    // to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(AfxToQString(target)); }, 10000));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1)
        << "one file: no shell split the name";
    EXPECT_FALSE(AfxStartProcess({"/nonexistent/program"}, TRUE));
}

TEST(FileTest, DeleteFileRemovesAnExistingFileOnly) {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("x.chk"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(DeleteFile(AfxFromQString(path)));
    EXPECT_FALSE(QFile::exists(path));
    // The second delete finds no file and must say so instead of reporting success.
    EXPECT_FALSE(DeleteFile(AfxFromQString(path)));
    EXPECT_FALSE(DeleteFile(""));
}

TEST(TextTest, BytesShowAsUtf8WhenValidElseAsLatin1AndTypedTextIsUtf8) {
    // Bytes go in on the left, and the right column is the UTF-8 form of what must be shown. One
    // invalid sequence turns the whole text to Latin-1, byte by byte: E2 82, a cut-off sequence,
    // becomes two characters, in UTF-8 C3 A2 and C2 82.
    const struct {
        const char* bytes;
        const char* shownUtf8;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E"},
        {"caf\xE9", "caf\xC3\xA9"},
        {"\xC0\x80", "\xC3\x80\xC2\x80"},                         // overlong
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},             // surrogate
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"}, // past U+10FFFF
        {"\xE2\x82", "\xC3\xA2\xC2\x82"},                         // cut short
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        QString shown = AfxToQString(c.bytes);
        EXPECT_EQ(shown, QString::fromUtf8(c.shownUtf8));
        // The way back always gives UTF-8, so text that came in as Latin-1 doesn't return to its
        // old bytes: E9 comes back as C3 A9.
        EXPECT_EQ(AfxFromQString(shown), c.shownUtf8);
    }
    // The cast picks the overload for C strings, where a null pointer must give an empty text.
    EXPECT_TRUE(AfxToQString(static_cast<const char*>(nullptr)).isEmpty());
    // The explicit length makes a string of three characters, a, NUL and b. Anything that measured
    // it as a C string would stop after the first.
    EXPECT_EQ(AfxToQString(CString("a\0b", 3)).size(), 3) << "embedded NUL kept";
}

// Collects the paths that arrive with WM_DROPFILES, so the test can compare them after sending a
// Qt drop event.
class CDropWnd : public CWnd {
public:
    std::vector<CString> m_files;

protected:
    void OnDropFiles(HDROP hDrop) {
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT n = DragQueryFile(hDrop, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            char buf[512];
            DragQueryFile(hDrop, i, buf, sizeof buf);
            m_files.emplace_back(buf);
        }
        // Releases the drop handle, so it must come after the last query.
        DragFinish(hDrop);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDropWnd, CWnd)
ON_WM_DROPFILES()
END_MESSAGE_MAP()

TEST(DropTest, FilesDroppedOnAnAcceptingWindowArriveAsDropFiles) {
    CDropWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AFX_WND, "drop", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    QMimeData mime;
    // One local file and one web address: only the first has a path that a drop handle can carry.
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/one.ptf")),
                  QUrl(QStringLiteral("https://x.org/"))});
    // Sent before DragAcceptFiles, this event must not reach OnDropFiles.
    QDropEvent before(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(wnd.GetQWidget(), &before);
    EXPECT_TRUE(wnd.m_files.empty()) << "not accepting files yet";
    wnd.DragAcceptFiles(TRUE);
    // Qt offers a drag with an enter event first, and the window must accept it for a drop to
    // follow.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(wnd.GetQWidget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(wnd.GetQWidget(), &drop);
    std::vector<CString> expected = {"/data/one.ptf"};
    EXPECT_EQ(wnd.m_files, expected);
    wnd.DestroyWindow();
}

} // namespace
