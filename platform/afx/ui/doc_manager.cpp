/*
 * Keeps the list of document templates and carries out the application's file commands through it.
 * To open a path, every template is asked how well it matches until one reports the file as
 * already open, and the best match does the opening; saving, closing and counting walk the same
 * list. The file prompt builds its filter from the templates and remembers the folder last chosen.
 * The recent file list exists only after LoadStdProfileSettings has run with a nonzero size, and
 * until then the methods that use it do nothing or treat it as empty.
 */
#include "afx/ui/doc_manager.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <algorithm>

#include "afx/ui/doc_template.h"
#include "afx/ui/document.h"
#include "afx/ui/menu.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/services.h"
#include "afx/ui/test_seams.h"

namespace {

CDocManager* CreateStdDocManager() {
    return new CStdDocManager;
}

// The document/view part supplies the application's file commands from the moment the library
// is loaded.
const bool g_registered = [] {
    // Runs during static initialization, so the factory is set before main starts and no explicit
    // setup call is needed.
    AfxSetDocManagerFactory(&CreateStdDocManager);
    return true;
}();

const char* const kMruProperty = "afxMruEntry";
const char* const kRecentSection = "Recent File List";

} // namespace

// Null when there is no application object yet, or when its manager is of another class, so
// callers must check the result.
CStdDocManager* AfxGetStdDocManager() {
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? dynamic_cast<CStdDocManager*>(pApp->m_pDocManager) : nullptr;
}

CStdDocManager::CStdDocManager() {
    (void)g_registered;
}

// The manager owns its templates: each must come from new and must not be deleted elsewhere.
CStdDocManager::~CStdDocManager() {
    for (CDocTemplate* pTemplate : m_templates) {
        delete pTemplate;
    }
}

// Takes ownership of the template. Null and a template already in the list are ignored; a second
// entry for the same pointer would be deleted twice by the destructor.
void CStdDocManager::AddDocTemplate(CDocTemplate* pTemplate) {
    if (pTemplate == nullptr ||
        std::find(m_templates.begin(), m_templates.end(), pTemplate) != m_templates.end()) {
        return;
    }
    pTemplate->LoadTemplate();
    m_templates.push_back(pTemplate);
}

POSITION CStdDocManager::GetFirstDocTemplatePosition() const {
    // A position is the template's index plus one, which leaves null free to mean that there is
    // nothing more.
    return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(1);
}

CDocTemplate* CStdDocManager::GetNextDocTemplate(POSITION& pos) const {
    // For a null position the subtraction wraps round, but the test below catches it before the
    // index is used. With two templates, position 1 yields index 0 and moves on to 2; position 2
    // yields index 1 and becomes null, which ends the walk.
    const auto index = reinterpret_cast<std::uintptr_t>(pos) - 1;
    if (pos == nullptr || index >= m_templates.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = index + 1 < m_templates.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
    return m_templates[index];
}

// The template registered first supplies new documents, so the order of AddDocTemplate calls
// matters.
void CStdDocManager::OnFileNew() {
    if (m_templates.empty()) {
        AfxMessageBox("No document types are registered.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_templates.front()->OpenDocumentFile(nullptr);
}

void CStdDocManager::OnFileOpen() {
    CString newName;
    if (!DoPromptFileName(newName, AFX_IDS_OPENFILE, 0, TRUE, nullptr)) {
        return;
    }
    AfxGetApp()->OpenDocumentFile(newName);
}

CDocument* CStdDocManager::OpenDocumentFile(LPCTSTR lpszFileName) {
    if (lpszFileName == nullptr || *lpszFileName == '\0' || m_templates.empty()) {
        return nullptr;
    }
    CDocTemplate* pBest = nullptr;
    CDocTemplate::Confidence best = CDocTemplate::noAttempt;
    CDocument* pOpen = nullptr;
    for (CDocTemplate* pTemplate : m_templates) {
        CDocument* pMatch = nullptr;
        const CDocTemplate::Confidence c = pTemplate->MatchDocType(lpszFileName, pMatch);
        // The strict comparison lets the earlier template win a tie and leaves out one that
        // answers noAttempt. pOpen is set together with pBest, so both stem from the same answer.
        if (c > best) {
            best = c;
            pBest = pTemplate;
            pOpen = pMatch;
        }
        if (c == CDocTemplate::yesAlreadyOpen) {
            break;
        }
    }
    if (best == CDocTemplate::yesAlreadyOpen && pOpen != nullptr) {
        // The file is the open document already: show it, do not read it again.
        if (CWnd* pMain = AfxGetMainWnd()) {
            pMain->SetActiveWindow();
        }
        return pOpen;
    }
    return pBest != nullptr ? pBest->OpenDocumentFile(lpszFileName) : nullptr;
}

// Stops at the first template that refuses. Templates asked before it keep whatever they have
// saved, and later ones are not asked.
BOOL CStdDocManager::SaveAllModified() {
    for (CDocTemplate* pTemplate : m_templates) {
        if (!pTemplate->SaveAllModified()) {
            return FALSE;
        }
    }
    return TRUE;
}

void CStdDocManager::CloseAllDocuments(BOOL bEndSession) {
    for (CDocTemplate* pTemplate : m_templates) {
        pTemplate->CloseAllDocuments(bEndSession);
    }
}

int CStdDocManager::GetOpenDocumentCount() {
    int count = 0;
    for (CDocTemplate* pTemplate : m_templates) {
        for (POSITION pos = pTemplate->GetFirstDocPosition(); pos != nullptr;) {
            pTemplate->GetNextDoc(pos);
            ++count;
        }
    }
    return count;
}

// Entries are separated by ";;" as Qt expects. A template named "Plan" with extension ".pln" gives
// "Plan (*.pln);;All Files (*)". A name that already holds a parenthesis is taken to include its
// own pattern and is added unchanged.
CString CStdDocManager::BuildFilter(CDocTemplate* pTemplate) const {
    CString filter;
    auto add = [&filter](CDocTemplate* t) {
        CString name;
        CString ext;
        if (t->GetDocString(name, CDocTemplate::filterName) && !name.IsEmpty() &&
            t->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
            if (!filter.IsEmpty()) {
                filter += ";;";
            }
            filter += name;
            if (name.Find('(') < 0) {
                filter += CString(" (*") + ext + ")";
            }
        }
    };
    if (pTemplate != nullptr) {
        add(pTemplate);
    } else {
        for (CDocTemplate* t : m_templates) {
            add(t);
        }
    }
    if (!filter.IsEmpty()) {
        filter += ";;";
    }
    filter += "All Files (*)";
    return filter;
}

// fileName is both the proposal and the result. It may gain a folder even if the user cancels, so
// use it only after TRUE.
BOOL CStdDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD,
                                      BOOL bOpenFileDialog, CDocTemplate* pTemplate) {
    CString title;
    if (nIDSTitle == 0 || !title.LoadString(nIDSTitle)) {
        title = bOpenFileDialog                     ? "Open"
                : nIDSTitle == AFX_IDS_SAVEFILECOPY ? "Save Copy As"
                                                    : "Save As";
    }
    const CString filter = BuildFilter(pTemplate);
    // A name typed without an extension is saved with the template's, as the real save dialog
    // below does with its default suffix; otherwise the file would not show in the template's
    // own filter.
    auto withDefaultExtension = [bOpenFileDialog, pTemplate](CString name) {
        CString ext;
        if (bOpenFileDialog || pTemplate == nullptr ||
            !pTemplate->GetDocString(ext, CDocTemplate::filterExt) || ext.IsEmpty()) {
            return name;
        }
        // Only the part after the last slash is searched, so a dot in a folder name does not
        // count: "/a.b/plan" with ".pln" becomes "/a.b/plan.pln". Without a slash, -1 + 1 starts
        // the search at the beginning.
        const int slash = name.ReverseFind('/');
        if (name.Mid(slash + 1).Find('.') < 0) {
            name += ext;
        }
        return name;
    };
    // A name without a folder is proposed in the folder used last: the one of the last file
    // chosen here, else that of the newest recent file.
    if (fileName.Find('/') < 0) {
        CString folder = m_strLastFolder;
        if (folder.IsEmpty() && m_pRecentFileList != nullptr && m_pRecentFileList->GetCount() > 0) {
            const CString& recent = (*m_pRecentFileList)[0];
            // ReverseFind gives -1 when there is no slash; raising it to 0 yields an empty folder,
            // and the name is then left as it is.
            folder = recent.Left(std::max(recent.ReverseFind('/'), 0));
        }
        if (!folder.IsEmpty()) {
            fileName = folder + "/" + fileName;
        }
    }
    auto remember = [this](const CString& chosen) {
        const int slash = chosen.ReverseFind('/');
        if (slash > 0) {
            m_strLastFolder = chosen.Left(slash);
        }
    };
    // When test seams are installed they answer in place of the dialog; no value or an empty one
    // counts as cancel.
    if (CAfxTestSeams* pSeams = AfxGetTestSeams()) {
        std::optional<CString> chosen =
            pSeams->OnFileDialog(bOpenFileDialog, title, filter, fileName);
        if (!chosen.has_value() || chosen->IsEmpty()) {
            return FALSE;
        }
        fileName = withDefaultExtension(*chosen);
        remember(fileName);
        return TRUE;
    }
    CWnd* pMain = AfxGetMainWnd();
    QWidget* parent = pMain != nullptr ? pMain->GetQWidget() : nullptr;
    QString path;
    if (bOpenFileDialog) {
        path = QFileDialog::getOpenFileName(parent, AfxToQString(title), AfxToQString(fileName),
                                            AfxToQString(filter));
    } else {
        // The dialog adds the extension itself, so that it also asks before replacing that file.
        QFileDialog dialog(parent, AfxToQString(title), AfxToQString(fileName),
                           AfxToQString(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        CString ext;
        if (pTemplate != nullptr && pTemplate->GetDocString(ext, CDocTemplate::filterExt)) {
            ext.TrimLeft('.');
            dialog.setDefaultSuffix(AfxToQString(ext));
        }
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            path = dialog.selectedFiles().constFirst();
        }
    }
    if (path.isEmpty()) {
        return FALSE;
    }
    fileName = AfxFromQString(QDir::toNativeSeparators(path));
    remember(fileName);
    return TRUE;
}

// The list is written at once, so a new entry does not depend on a later SaveStdProfileSettings.
void CStdDocManager::AddToRecentFileList(LPCTSTR lpszPathName) {
    if (m_pRecentFileList != nullptr) {
        m_pRecentFileList->Add(lpszPathName);
        m_pRecentFileList->WriteList();
    }
}

// FALSE means the command is not an entry of the list. A file that fails to open still gives TRUE,
// since the command was handled, and its entry is dropped.
BOOL CStdDocManager::OnOpenRecentFile(UINT nID) {
    if (m_pRecentFileList == nullptr || nID < ID_FILE_MRU_FILE1) {
        return FALSE;
    }
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (index >= m_pRecentFileList->GetCount()) {
        return FALSE;
    }
    // A copy, because opening the file may reorder the list and a reference could then show
    // another entry.
    const CString path = (*m_pRecentFileList)[index];
    if (AfxGetApp()->OpenDocumentFile(path) == nullptr) {
        // The entry may have moved meanwhile; remove the path, not the position.
        for (int i = 0; i < m_pRecentFileList->GetCount(); ++i) {
            if ((*m_pRecentFileList)[i] == path) {
                m_pRecentFileList->Remove(i);
                break;
            }
        }
        m_pRecentFileList->WriteList();
    }
    return TRUE;
}

// Zero turns the list off; larger requests are capped at AFX_MAX_MRU.
void CStdDocManager::LoadStdProfileSettings(UINT nMaxMRU) {
    if (nMaxMRU == 0) {
        m_pRecentFileList.reset();
        return;
    }
    m_pRecentFileList =
        std::make_unique<CRecentFileList>(ID_FILE_MRU_FILE1, kRecentSection, "File%d",
                                          static_cast<int>(std::min(nMaxMRU, AFX_MAX_MRU)));
    m_pRecentFileList->ReadList();
}

void CStdDocManager::SaveStdProfileSettings() {
    if (m_pRecentFileList != nullptr) {
        m_pRecentFileList->WriteList();
    }
}

// Rebuilds the recent entries in front of a placeholder action, which stays in the menu, hidden
// while there are entries, to mark the spot for the next update. A menu without it gets no
// entries.
void CStdDocManager::UpdateRecentFileMenu(QMenu* pMenu) const {
    QAction* placeholder = nullptr;
    for (QAction* a : pMenu->actions()) {
        // This test must come first: the first recent entry has the same command ID as the
        // placeholder and would otherwise be mistaken for it. actions() returns its own list, so
        // deleting inside the loop does not disturb the iteration.
        if (a->property(kMruProperty).toBool()) {
            pMenu->removeAction(a);
            delete a;
        } else if (AfxActionCommandId(a) == ID_FILE_MRU_FILE1) {
            placeholder = a;
        }
    }
    if (placeholder == nullptr) {
        return;
    }
    const int count = m_pRecentFileList != nullptr ? m_pRecentFileList->GetCount() : 0;
    placeholder->setVisible(count == 0);
    placeholder->setEnabled(false);
    const CString curDir = AfxFromQString(QDir::currentPath());
    for (int i = 0; i < count; ++i) {
        CString name;
        m_pRecentFileList->GetDisplayName(name, i, curDir);
        // A file name may hold '&'; doubled it shows as itself.
        name.Replace("&", "&&");
        CString text;
        // The single '&' makes the digit the shortcut key, so it is added after the doubling:
        // "R&D.txt" in first place becomes "&1 R&&D.txt".
        text.Format("&%d %s", i + 1, name.GetString());
        auto* a = new QAction(AfxToQString(text), pMenu);
        a->setProperty(kMruProperty, true);
        // OnOpenRecentFile subtracts the same base to get back the index, so the IDs must follow
        // the list order.
        AfxSetActionCommandId(a, ID_FILE_MRU_FILE1 + static_cast<UINT>(i));
        pMenu->insertAction(placeholder, a);
    }
}
