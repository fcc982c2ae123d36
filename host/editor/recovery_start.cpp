/*
 * Goes through the recovery copies left behind, asks about the first one newer than its file, and
 * carries out the answer. Older copies are passed over without a question and stay in the folder.
 */
#include "editor/recovery_start.h"

#include "vok/file/recovery_store.h"
#include "vok/model/vok_doc.h"
#include "vok/views/afx_views.h"
#include "vok/views/file_guard.h"

bool VokOfferRecoveryAtStart(CWinApp& app) {
    if (!CVokFileGuard::IsEnabled()) {
        return false;
    }
    const std::string folder = VokRecoveryFolder();
    for (const CVokRecoveryCopy& copy : VokFindLeftRecoveryCopies(folder)) {
        if (!copy.NewerThanFile()) {
            continue;
        }
        const bool fileThere = !copy.filePath.empty() && CFile::Exists(copy.filePath.c_str());
        switch (VokAskAboutRecoveryCopy(copy)) {
        case IDYES:
            if (fileThere) {
                // The open takes the copy in place of asking again.
                CVokFileGuard::SetPendingRecovery(&copy);
                const bool opened = app.OpenDocumentFile(copy.filePath.c_str()) != nullptr;
                // Cleared whether or not the open worked: the pointer is to this loop's copy,
                // which is gone after the return.
                CVokFileGuard::SetPendingRecovery(nullptr);
                return opened;
            }
            // With no file to open, the recovered table goes into the document already active in
            // the main frame.
            if (auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd)) {
                auto* doc = dynamic_cast<CVokDoc*>(frame->GetActiveDocument());
                if (doc != nullptr && doc->TakeRecoveredTable(copy)) {
                    doc->GetDocTemplate()->InitialUpdateFrame(frame, doc, TRUE);
                    return true;
                }
            }
            return false;
        case IDNO:
            VokRemoveRecoveryCopy(folder, copy.id);
            if (fileThere) {
                app.OpenDocumentFile(copy.filePath.c_str());
            }
            return false;
        // Any other answer leaves the copy in place.
        default:
            return false;
        }
    }
    return false;
}
