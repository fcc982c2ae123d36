#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "vok/file/file_identity.h"
#include "vok/file/recovery_store.h"
#include "vok/model/doc_services.h"

class CVokDoc;
class QFileSystemWatcher;

// Keeps what the editor has from being lost outside it. It remembers the file as it was read or
// last saved, watches it (the file and its folder, since a save by rename replaces the file),
// reloads a file that changed under an unmodified table and asks when the table has unsaved
// changes, and asks again before a save overwrites a file that changed since. While the table
// has unsaved changes it keeps a recovery copy of it (see recovery_store.h), written at most
// every 30 seconds and when the application loses the focus, off the user-interface thread.
//
// Watching and recovery copies run only where they are switched on (the editor process, and
// tests that want them); the save-time comparison always runs.
class CVokFileGuard : public QObject, public CVokDocFileWatch {
public:
    explicit CVokFileGuard(CVokDoc& doc);
    ~CVokFileGuard() override;
    CVokFileGuard(const CVokFileGuard&) = delete;
    CVokFileGuard& operator=(const CVokFileGuard&) = delete;

    static void Enable(bool enabled);
    static bool IsEnabled();

    // The table now is the file at path as id describes it (just read), or as text (just written).
    void FileRead(const std::string& path, const CVokFileIdentity& id) override;
    void FileWritten(const std::string& path, std::string_view text) override;
    // The table is no longer that of a file (new, or dropped): no watching, no recovery copy.
    void TableDropped() override;
    const CVokFileIdentity& GetIdentity() const { return m_identity; }

    // Before a save to path: TRUE to write it, FALSE when the file changed since it was read or
    // saved and the user would rather not overwrite it. A deleted file is written again.
    bool ConfirmOverwrite(const std::string& path) override;
    // Looks at the file now: reloads it or asks, as a change seen by the watcher does. The
    // question does not hold up the window; its answer is acted on when it comes.
    void CheckFile();

    // The modified state changed: the recovery rounds run while the table is modified.
    void ModifiedChanged(bool modified) override;
    // One recovery round now: writes the copy when the table has unsaved changes that the copy
    // does not hold yet. The write runs on a thread of its own; a round while the previous
    // write still runs is skipped.
    void WriteRecoveryNow();
    // Waits until a running recovery write has ended.
    void WaitForRecoveryWrite() override;
    // The copy of this table, when one has been written (else empty).
    std::string RecoveryCopyPath() const;
    // From now on copy is this table's recovery copy (the user recovered it).
    void AdoptRecoveryCopy(const CVokRecoveryCopy& copy) override;
    // The copy goes: the table was saved, closed without saving, or the editor ends cleanly.
    void RemoveRecoveryCopy() override;

    // A recovery copy that the next open of its file takes without asking.
    static void SetPendingRecovery(const CVokRecoveryCopy* copy);
    // After the table of path was read: offers a recovery copy of path that an editor left, and
    // on Recover puts it in the table. TRUE when the table is now the recovered one.
    bool OfferRecoveryOf(const std::string& path) override;

private:
    void Watch(const std::string& path);
    void OnWatchedChange();
    void OnRecoveryFailed(const std::string& error);
    void OnOutsideChangeAnswered(const std::string& path, int answer);
    void Reload();
    void ShowStatus(const std::string& text);

    CVokDoc& m_doc;
    std::string m_path;
    CVokFileIdentity m_identity;
    // The outside state already reported or asked about, so that it is asked once.
    std::optional<CVokFileIdentity> m_reported;
    bool m_checking = false;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer m_settle;
    QTimer m_recoveryRound;

    std::string m_recoveryFolder;
    std::string m_recoveryId;
    CVokRecoveryLock m_recoveryLock;
    // The hash of the text the copy holds; 0 for no copy. Written by the writer's thread, read
    // by the next round, which joins that thread first.
    std::atomic<std::uint64_t> m_recoveryHash{0};
    // The size of the last copy of the text, so that the next one is made without regrowing.
    size_t m_textSize = 0;
    std::thread m_writer;
    std::atomic<bool> m_writing{false};
};

// Asks what to do with a recovery copy that an editor left: IDYES recover it, IDNO open the file
// as saved (discard, for an untitled table) and remove the copy, IDCANCEL decide later.
int VokAskAboutRecoveryCopy(const CVokRecoveryCopy& copy);

// The file guard of doc (every document of the editor has one).
CVokFileGuard& VokFileGuardOf(CVokDoc& doc);
