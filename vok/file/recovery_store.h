#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Recovery copies of tables with unsaved changes, in the user's state folder
// ($XDG_STATE_HOME/vok/recovery, else ~/.local/state/vok/recovery). A copy is three files named
// after its id: <id>.vok holds the table's text, <id>.note the file it belongs to, and
// <id>.lock, locked while the editor that writes the copy runs, that editor's process id. A copy
// whose lock nobody holds was left by an editor that ended without cleaning up: a crash, a kill.
struct CVokRecoveryCopy {
    std::string id;
    std::string tablePath;
    // The table's file; empty for an untitled table.
    std::string filePath;
    long pid = 0;
    // When the copy's text was written, and the table's file last changed (0 for none).
    std::int64_t writtenNs = 0;
    std::int64_t fileChangedNs = 0;

    // A copy is worth offering when its file is gone or older than the copy.
    bool NewerThanFile() const { return fileChangedNs == 0 || writtenNs > fileChangedNs; }
};

// The folder, or empty when neither XDG_STATE_HOME nor HOME is set.
std::string VokRecoveryFolder();
// A name no other copy has: the process id, the time and a count.
std::string VokNewRecoveryId();

// The lock of one copy, held by this process while it is the copy's writer.
class CVokRecoveryLock {
public:
    CVokRecoveryLock() = default;
    CVokRecoveryLock(const CVokRecoveryLock&) = delete;
    CVokRecoveryLock& operator=(const CVokRecoveryLock&) = delete;
    ~CVokRecoveryLock() { Release(); }

    // False when another process holds it (or the folder cannot be written).
    bool Acquire(const std::string& folder, const std::string& id);
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Writes the table's text, then the note that names filePath, each through the safe save
// (a crash leaves the copy before or after, never a mix). False with the cause in error.
bool VokWriteRecoveryCopy(const std::string& folder, const std::string& id,
                          const std::string& filePath, std::string_view text, std::string* error);
// Removes the copy's files.
void VokRemoveRecoveryCopy(const std::string& folder, const std::string& id);
// The copies that no running editor holds, newest first.
std::vector<CVokRecoveryCopy> VokFindLeftRecoveryCopies(const std::string& folder);
