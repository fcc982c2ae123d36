/*
 * Guards one document against changes made to its file by other programs and against losing
 * unsaved edits. The guard remembers the identity of the file as last read or written; watcher
 * events, settled by a timer, and activation of the application lead to CheckFile, which reloads
 * an unmodified table and asks about a modified one. While the table is modified, a second timer
 * writes recovery copies on a worker thread, and these are removed after a save or when the table
 * is dropped. The document has to report reads, writes, drops and modified changes, as all
 * decisions rest on that state.
 */
#include "vok/views/file_guard.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>

#include <filesystem>
#include <system_error>
#include <vector>

#include "afx/ui/qt_text.h"
#include "vok/file/file_output.h"
#include "vok/model/vok_doc.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"

namespace {

// One switch for the whole process, off at the start. It governs watching, recovery copies and the
// search for left copies, but not ConfirmOverwrite, which compares the file in any case.
bool theGuardEnabled = false;
// Not owned: the copy has to stay alive until OfferRecoveryOf uses it or SetPendingRecovery
// replaces it.
const CVokRecoveryCopy* thePendingRecovery = nullptr;

// A tool that writes a file in pieces fires many changes; the file is looked at once they stop.
constexpr int kSettleMs = 300;
constexpr int kRecoveryRoundMs = 30 * 1000;

// Null when there is no main window or it is of another class, so callers test the result.
CVokMainFrame* mainFrame() {
    return dynamic_cast<CVokMainFrame*>(AfxGetMainWnd());
}

// Paths as the document keeps them (absolute, without "." or ".."), so that they compare.
std::string normalPath(const std::string& path) {
    // An untitled table has an empty path, which must stay empty and not be resolved against the
    // current directory.
    if (path.empty()) {
        return path;
    }
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    // "/a/b/../c.vok" becomes "/a/c.vok". The step is purely textual, so symbolic links are not
    // resolved; if no absolute path can be made, the path stays as given.
    return ec ? path : p.lexically_normal().string();
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameOutsideState(const CVokFileIdentity& a, const CVokFileIdentity& b) {
    return a.SameStat(b) && a.hash == b.hash;
}

// The labels from the root's child down to the selected item.
std::vector<CString> selectedLabels(CTreeCtrl& tree) {
    std::vector<CString> labels;
    for (HTREEITEM item = tree.GetSelectedItem(); item != nullptr && item != tree.GetRootItem();
         item = tree.GetParentItem(item)) {
        // The walk goes upwards, so inserting at the front puts the topmost label first. With the
        // root or nothing selected the list stays empty.
        labels.insert(labels.begin(), tree.GetItemText(item));
    }
    return labels;
}

// Selects the deepest item that the labels still lead to.
void selectLabels(CTreeCtrl& tree, const std::vector<CString>& labels) {
    // With labels A, B, C and B gone, A is selected; if even A is gone, the root is. Among
    // siblings with equal labels the first one wins.
    HTREEITEM item = tree.GetRootItem();
    for (const CString& label : labels) {
        HTREEITEM child = tree.GetChildItem(item);
        while (child != nullptr && tree.GetItemText(child) != label) {
            child = tree.GetNextSiblingItem(child);
        }
        if (child == nullptr) {
            break;
        }
        item = child;
    }
    if (item != nullptr) {
        for (HTREEITEM up = tree.GetParentItem(item); up != nullptr; up = tree.GetParentItem(up)) {
            tree.Expand(up, TVE_EXPAND);
        }
        tree.SelectItem(item);
        tree.EnsureVisible(item);
    }
}

} // namespace

CVokFileGuard::CVokFileGuard(CVokDoc& doc) : m_doc(doc) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    QObject::connect(&m_settle, &QTimer::timeout, this, [this] { CheckFile(); });
    m_recoveryRound.setInterval(kRecoveryRoundMs);
    QObject::connect(&m_recoveryRound, &QTimer::timeout, this, [this] { WriteRecoveryNow(); });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, this,
                         [this](Qt::ApplicationState state) {
                             // Tested when the event comes, not when connecting, because the
                             // switch can change after the guard is made.
                             if (!theGuardEnabled) {
                                 return;
                             }
                             if (state == Qt::ApplicationActive) {
                                 CheckFile();
                             } else {
                                 WriteRecoveryNow();
                             }
                         });
    }
}

CVokFileGuard::~CVokFileGuard() {
    // The writer's thread uses this object, and destroying a std::thread that is still joinable
    // ends the program.
    WaitForRecoveryWrite();
}

void CVokFileGuard::Enable(bool enabled) {
    theGuardEnabled = enabled;
}

bool CVokFileGuard::IsEnabled() {
    return theGuardEnabled;
}

void CVokFileGuard::Watch(const std::string& path) {
    if (!theGuardEnabled) {
        return;
    }
    if (m_watcher == nullptr) {
        m_watcher = new QFileSystemWatcher(this);
        QObject::connect(m_watcher, &QFileSystemWatcher::fileChanged, this,
                         [this](const QString&) { OnWatchedChange(); });
        QObject::connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
                         [this](const QString&) { OnWatchedChange(); });
    }
    const QStringList old = m_watcher->files() + m_watcher->directories();
    // Qt prints a warning when removePaths gets an empty list.
    if (!old.isEmpty()) {
        m_watcher->removePaths(old);
    }
    if (path.empty()) {
        return;
    }
    const QString file = QString::fromStdString(path);
    if (QFileInfo::exists(file)) {
        m_watcher->addPath(file);
    }
    // The folder is watched too, so that a file replaced by a rename or created again after
    // deletion is noticed. Events caused by other files in it are sorted out by the comparison in
    // CheckFile.
    m_watcher->addPath(QFileInfo(file).absolutePath());
}

void CVokFileGuard::OnWatchedChange() {
    // A file replaced by a rename is no longer watched under its name.
    const QString file = QString::fromStdString(m_path);
    if (m_watcher != nullptr && !m_path.empty() && !m_watcher->files().contains(file) &&
        QFileInfo::exists(file)) {
        m_watcher->addPath(file);
    }
    // Starting again restarts the wait: changes at 0, 100 and 250 ms lead to one check at about
    // 550 ms.
    m_settle.start();
}

// Sets the state that later checks compare against, and forgets what was reported about the file
// before.
void CVokFileGuard::FileRead(const std::string& path, const CVokFileIdentity& id) {
    m_path = normalPath(path);
    m_identity = id;
    m_reported.reset();
    Watch(path);
}

void CVokFileGuard::FileWritten(const std::string& path, std::string_view text) {
    // The identity is taken from the text just saved, so the watcher event caused by our own save
    // compares as unchanged.
    FileRead(path, VokFileIdentityOf(path, text));
    RemoveRecoveryCopy();
}

// Clearing the path makes CheckFile return early, and the answer to a question still open is
// ignored because its path no longer matches.
void CVokFileGuard::TableDropped() {
    m_settle.stop();
    m_path.clear();
    m_identity = CVokFileIdentity{};
    m_reported.reset();
    Watch(std::string());
    RemoveRecoveryCopy();
}

bool CVokFileGuard::ConfirmOverwrite(const std::string& path) {
    // Save As to another file: the file dialog has asked about that one.
    if (normalPath(path) != m_path) {
        return true;
    }
    CVokFileIdentity now;
    // Only a changed file is asked about; a removed one has nothing left to overwrite.
    if (VokCompareFile(path, m_identity, &now) != VokFileChange::changed) {
        return true;
    }
    const std::string text = fileNameOf(path) +
                             " has been changed on disk since it was opened or last saved.\n\n"
                             "Overwrite it with the table in the editor?";
    // Cancel is the default button, so pressing Enter by habit does not overwrite the file.
    const bool overwrite =
        AfxMessageBoxButtons(text.c_str(), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2,
                             {"&Overwrite", ""}) == IDOK;
    // Asked now; the watcher does not ask about the same state again.
    m_reported = now;
    return overwrite;
}

void CVokFileGuard::CheckFile() {
    // m_checking covers a reload and an open question, during which events may call this again.
    if (m_path.empty() || m_checking) {
        return;
    }
    CVokFileIdentity now;
    const VokFileChange change = VokCompareFile(m_path, m_identity, &now);
    if (change == VokFileChange::unchanged) {
        // Only its time or inode moved: remembered, so that the bytes are not read next time.
        m_identity = now;
        return;
    }
    // After "Keep Mine", returning to the window does not ask again until the file changes once
    // more.
    if (m_reported && sameOutsideState(now, *m_reported)) {
        return;
    }
    m_reported = now;
    const std::string name = fileNameOf(m_path);
    if (change == VokFileChange::removed) {
        ShowStatus(name + " was deleted or moved away on disk; Save writes it again");
        return;
    }
    // What is being typed counts as an unsaved change, not as something a reload may drop.
    if (CVokMainFrame* frame = mainFrame()) {
        frame->EndOpenCellEdit();
    }
    // Tested only after the open cell edit has ended, since ending it can make the table modified.
    if (!m_doc.IsModified()) {
        m_checking = true;
        Reload();
        m_checking = false;
        return;
    }
    // Asked without holding up the window; nothing else is asked until it is answered.
    m_checking = true;
    const std::string text =
        name + " has been changed on disk, and the table has unsaved changes.\n\n"
               "Reload the file and lose your changes, keep your changes (a save then asks "
               "before it overwrites the file), or save your table under another name?";
    // Returns before there is an answer, so m_checking stays set until OnOutsideChangeAnswered
    // clears it. The path is captured by value to tell later whether the table is still the same
    // one.
    AfxMessageBoxLater(
        text.c_str(), MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3,
        {"&Reload", "Save &As...", "&Keep Mine"}, this,
        [this, path = m_path](int answer) { OnOutsideChangeAnswered(path, answer); });
}

void CVokFileGuard::OnOutsideChangeAnswered(const std::string& path, int answer) {
    // Cleared before the early return below; otherwise no later check would run.
    m_checking = false;
    // The table may have been saved, closed or replaced while the question was up.
    if (path != m_path || VokCompareFile(m_path, m_identity) == VokFileChange::unchanged) {
        return;
    }
    m_checking = true;
    switch (answer) {
    case IDYES:
        Reload();
        break;
    case IDNO:
        // As in MFC, a null path makes DoSave ask for a file name.
        m_doc.DoSave(nullptr);
        break;
    default:
        // m_identity is left as it was, so the next save to this path still finds the file changed
        // and asks in ConfirmOverwrite.
        ShowStatus("Kept your changes; " + fileNameOf(path) + " changed on disk");
        break;
    }
    m_checking = false;
    // A change that came while the question was up is looked at now.
    if (theGuardEnabled) {
        m_settle.start();
    }
}

void CVokFileGuard::Reload() {
    CVokMainFrame* frame = mainFrame();
    auto* tree = frame != nullptr ? dynamic_cast<CVokTreeView*>(frame->GetTreeView()) : nullptr;
    // Kept as labels and taken before loading, because item handles do not outlast a rebuilt tree.
    const std::vector<CString> labels =
        tree != nullptr ? selectedLabels(tree->GetTreeCtrl()) : std::vector<CString>();
    // A copy, since loading can assign m_path while its characters are still in use.
    const std::string path = m_path;
    // The user chose to lose the changes; the template must not ask to save them.
    m_doc.SetModifiedFlag(FALSE);
    CDocTemplate* docTemplate = m_doc.GetDocTemplate();
    if (docTemplate == nullptr || docTemplate->OpenDocumentFile(path.c_str()) == nullptr) {
        // The reader refused the new bytes: the table stays, and the results window says why.
        ShowStatus(fileNameOf(path) + " changed on disk and could not be read again");
        return;
    }
    if (tree != nullptr && !labels.empty()) {
        selectLabels(tree->GetTreeCtrl(), labels);
    }
    ShowStatus("Reloaded " + fileNameOf(path) + ": it changed on disk");
}

void CVokFileGuard::ShowStatus(const std::string& text) {
    if (CVokMainFrame* frame = mainFrame()) {
        if (CStatusBar* bar = frame->GetStatusBar(); bar->GetSafeHwnd() != nullptr) {
            bar->SetPaneText(0, text.c_str());
        }
    }
}

void CVokFileGuard::ModifiedChanged(bool modified) {
    if (modified && theGuardEnabled) {
        // A running timer is not restarted, so steady editing cannot keep putting off the next
        // copy.
        if (!m_recoveryRound.isActive()) {
            m_recoveryRound.start();
        }
    } else {
        m_recoveryRound.stop();
    }
}

// Runs every 30 seconds while the table is modified and when the application loses activation. If
// the last write is still going on, this round is skipped and a later one takes the newer text.
void CVokFileGuard::WriteRecoveryNow() {
    if (!theGuardEnabled || !m_doc.IsModified() || m_writing) {
        return;
    }
    // The last thread has finished its work but may not be joined yet, and assigning to a joinable
    // std::thread ends the program.
    if (m_writer.joinable()) {
        m_writer.join();
    }
    // The id is made once and kept, so later rounds replace the same copy instead of adding new
    // ones.
    if (m_recoveryId.empty()) {
        m_recoveryFolder = VokRecoveryFolder();
        m_recoveryId = VokNewRecoveryId();
    }
    if (!m_recoveryLock.Held() && !m_recoveryLock.Acquire(m_recoveryFolder, m_recoveryId)) {
        ShowStatus("No recovery copy: cannot write to " + m_recoveryFolder);
        return;
    }
    // Only the copy of the text is made here, where nothing edits the table meanwhile; hashing,
    // writing and flushing, which may wait for the disk, happen on the writer's thread.
    auto text = std::make_shared<std::string>(m_doc.WriteTableText(m_textSize));
    // Handed to the next WriteTableText call as the expected size.
    m_textSize = text->size();
    m_writing = true;
    // Folder, id and path are copied into the thread, so it does not read members that the
    // window's thread may change. m_recoveryHash is shared, but other methods touch it only after
    // joining the writer.
    m_writer =
        std::thread([this, text, folder = m_recoveryFolder, id = m_recoveryId, path = m_path] {
            const std::uint64_t hash = VokHashBytes(*text);
            std::string error;
            bool ok = true;
            // The same text as the copy holds: nothing to write this round.
            if (hash != m_recoveryHash) {
                ok = VokWriteRecoveryCopy(folder, id, path, *text, &error);
                // 0 after a failure makes the next round try again even if the text is the same.
                m_recoveryHash = ok ? hash : 0;
            }
            if (!ok) {
                // Queued, because the status bar may only be touched from the window's thread.
                QMetaObject::invokeMethod(
                    this, [this, error] { OnRecoveryFailed(error); }, Qt::QueuedConnection);
            }
            m_writing = false;
        });
}

void CVokFileGuard::OnRecoveryFailed(const std::string& error) {
    ShowStatus("The recovery copy could not be written: " + error);
}

void CVokFileGuard::WaitForRecoveryWrite() {
    if (m_writer.joinable()) {
        m_writer.join();
    }
}

std::string CVokFileGuard::RecoveryCopyPath() const {
    return m_recoveryId.empty() ? std::string() : m_recoveryFolder + "/" + m_recoveryId + ".vok";
}

// Takes over a left copy so that further rounds write under its id. If the lock cannot be had, the
// id stays empty and the next round makes a new one.
void CVokFileGuard::AdoptRecoveryCopy(const CVokRecoveryCopy& copy) {
    RemoveRecoveryCopy();
    const std::string folder = VokRecoveryFolder();
    if (!m_recoveryLock.Acquire(folder, copy.id)) {
        return; // another editor took it meanwhile; this table writes a copy of its own
    }
    m_recoveryFolder = folder;
    m_recoveryId = copy.id;
    // No text is known to match the adopted copy, so the first round writes it anew.
    m_recoveryHash = 0;
}

void CVokFileGuard::RemoveRecoveryCopy() {
    // A writer still running could otherwise put the file back after its removal.
    WaitForRecoveryWrite();
    if (!m_recoveryId.empty()) {
        // Removed while the lock is still held, so no other editor can take the copy in between.
        VokRemoveRecoveryCopy(m_recoveryFolder, m_recoveryId);
        m_recoveryLock.Release();
    }
    m_recoveryId.clear();
    m_recoveryHash = 0;
}

void CVokFileGuard::SetPendingRecovery(const CVokRecoveryCopy* copy) {
    thePendingRecovery = copy;
}

// Returns true only if the document took over a recovery copy. A pending copy for this path is
// used without asking, even with the guard off; otherwise the first left copy that is newer than
// the file is asked about, and no further ones.
bool CVokFileGuard::OfferRecoveryOf(const std::string& pathGiven) {
    const std::string path = normalPath(pathGiven);
    if (thePendingRecovery != nullptr && thePendingRecovery->filePath == path) {
        const CVokRecoveryCopy copy = *thePendingRecovery;
        // Cleared before the table is taken, so that the same copy cannot be offered twice.
        thePendingRecovery = nullptr;
        return m_doc.TakeRecoveredTable(copy) != FALSE;
    }
    if (!theGuardEnabled) {
        return false;
    }
    for (const CVokRecoveryCopy& copy : VokFindLeftRecoveryCopies(VokRecoveryFolder())) {
        if (copy.filePath != path || !copy.NewerThanFile()) {
            continue;
        }
        switch (VokAskAboutRecoveryCopy(copy)) {
        case IDYES:
            return m_doc.TakeRecoveredTable(copy) != FALSE;
        case IDNO:
            VokRemoveRecoveryCopy(VokRecoveryFolder(), copy.id);
            return false;
        // Decided later: the copy stays on disk and is offered again at the next opening.
        default:
            return false;
        }
    }
    return false;
}

// Returns IDYES to recover and IDNO to drop the copy; callers treat any other answer as "later".
// An empty file path means an untitled table and changes the wording and the second button.
int VokAskAboutRecoveryCopy(const CVokRecoveryCopy& copy) {
    const bool untitled = copy.filePath.empty();
    const std::string text =
        (untitled ? std::string("An untitled table") : "The table " + copy.filePath) +
        " has unsaved changes from an editor that ended without saving them.\n\n"
        "Recover them, " +
        (untitled ? "discard them" : "open the file as it was saved") +
        ", or decide later (the changes are kept until then)?";
    return AfxMessageBoxButtons(
        text.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION,
        {"&Recover", untitled ? "&Discard" : "&Open As Saved", "Decide &Later"});
}

std::unique_ptr<CVokDocFileWatch> VokMakeFileWatch(CVokDoc& doc) {
    return std::make_unique<CVokFileGuard>(doc);
}

CVokFileGuard& VokFileGuardOf(CVokDoc& doc) {
    // The cast is unchecked and holds only if the document's file watch came from
    // VokMakeFileWatch.
    return static_cast<CVokFileGuard&>(doc.GetFileWatch());
}
