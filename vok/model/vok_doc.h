#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "afx/ui/document.h"
#include "vok/file/part_list.h"
#include "vok/model/table_edit.h"
#include "vok/model/undo_history.h"

class CBackEndProject;
class CVokFileGuard;
struct CVokRecoveryCopy;

// The document of one part table: owns its parts, opens files through the reader, saves through
// the writer after a passed check, and names itself after its file.
struct CVokCheckProblem;
struct CVokCheckTarget;

class CVokDoc : public CDocument, public CVokUnlinkedKeeper {
    DECLARE_DYNCREATE(CVokDoc)
public:
    CVokDoc();
    ~CVokDoc() override;

    CString m_strProjectFile;
    CBackEndProject* m_pProject = nullptr;
    int m_bProjectFile = 0;

protected:
    int m_checkStatus = 0;

public:
    CVokPartList m_partList;

    void Serialize(CArchive& ar) override;
    void SetTitle(LPCTSTR lpszTitle) override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    virtual void ChangeTitle();

    const CString& GetFileName();
    void SetCheckStatus(int status) { m_checkStatus = status; }
    int GetCheckStatus() const { return m_checkStatus; }
    void CheckDocument();

    // The row's physical property values for the back end (JEDEC_TYPE, ALT_SYMBOLS), and back.
    int GetBackendPropList(CString& partName, CString& rowName, CObArray& list);
    void PropagatePropValues(CString& partName, CString& rowName, CObArray& list);
    int IsBackendProperty(CString& name);
    int IsDuplicateProperty(CString& name, CObArray& list);

    // Writes the parts to path without a check; FALSE (with the cause in pError) when the file
    // could not be written whole, in which case an existing file is left as it was.
    BOOL doSaveAs(CString path, CFileException* pError = nullptr);
    // Writes theParseErrorList to path, one text per line; FALSE when that failed.
    static BOOL writeErrorLog(CString path, CFileException* pError = nullptr);

    // Parts and rows the editing commands unlinked. Nothing may reach them through the model
    // any more, but a view may still hold one during the command, so they are freed only when
    // the document's contents go.
    void KeepUnlinkedPart(CVokDocPartObj* part) override;
    void KeepUnlinkedRow(CVokDocRowObj* row) override;
    // Likewise for a property that a grid unlinked from a header or row list.
    void KeepUnlinkedProperty(CVokPropertyObj* property) override;
    // Likewise for a header that a paste replaced, with its properties.
    void KeepUnlinkedHeader(CVokDocHeaderObj* header) override;

    // The table operations on this document's parts; what they unlink the document keeps.
    CVokTableEdit Edit() { return CVokTableEdit(&m_partList, this); }

    // The table's text as a save would write it.
    std::string WriteTableText();
    // Makes the table the one copy holds, as an unsaved change of the copy's file (untitled
    // for a copy without one), with a fresh history; FALSE when the copy cannot be read, in
    // which case the table stays. The caller shows the table in the views.
    BOOL TakeRecoveredTable(const CVokRecoveryCopy& copy);
    // What guards the table's file and keeps its recovery copy.
    CVokFileGuard& GetFileGuard() { return *m_pGuard; }

    // The document's undo history: empty for a new or opened table, kept across saves. While
    // this document is the one being edited, the model records into it.
    // Reads part table text (a paste) into list as a file is read; FALSE (list empty) when the
    // reader refuses it, the reader's problems in problems.
    static BOOL ReadTableText(const std::string& text, CVokPartList& list,
                              std::vector<CVokCheckProblem>& problems);
    CVokUndoHistory& GetUndoHistory() { return m_history; }
    void MakeUndoRecorder() { CVokUndoHistory::SetRecorder(&m_history); }

private:
    void FreeParts();
    // What points into the table outside the document lets go of it (part of FreeParts).
    static void ForgetTable();
    // The check of CheckDocument; with text, keeps the table's text that the check verified.
    // False when no check could run (no place for the scratch file).
    // bSaving: the check of a save, whose window stays away when it passes and the user chose so.
    bool RunCheck(std::string* text, bool bSaving = false);
    // What a listed check problem names: its object, or else the part and row of its names.
    CVokCheckTarget checkTarget(const CVokCheckProblem& problem);
    void Keep(CObject* obj);
    // Reads the table at path into list, which then holds its parts; FALSE (list empty) when the
    // reader refuses it, the reader's problems in problems.
    static BOOL ReadTable(const char* path, CVokPartList& list,
                          std::vector<CVokCheckProblem>& problems);
    // The check and the write of a save to lpszPathName.
    BOOL SaveChecked(LPCTSTR lpszPathName);
    // Replaces the table with the parts of list (list is left empty) and starts a new history.
    void TakeParts(CVokPartList& list);
    // The results window of a file the reader refused.
    static void ShowRefusedFile(const char* path, const std::vector<CVokCheckProblem>& problems);

    CString m_strFileName;
    // While a save runs, the name it saves under; the check window and tree show it.
    CString m_strSavingPath;
    // Whether the last check showed its results window.
    bool m_bCheckShown = false;
    std::unique_ptr<CVokFileGuard> m_pGuard;
    // What the commands unlinked, each once; undo may link an object back while it is kept,
    // and the history frees it with the table, never twice.
    std::vector<CObject*> m_unlinked;
    std::unordered_set<const void*> m_unlinkedSet;
    CVokUndoHistory m_history;
    std::vector<CVokDocHeaderObj*> m_unlinkedHeaders;

    DECLARE_MESSAGE_MAP()
};

// For a process that is about to end: a document destroyed from now on leaves its table to the
// system instead of freeing it object by object. Builds with AddressSanitizer free it all the
// same, so that their leak check still covers every table.
void VokLeaveTablesAtExit();

// The editor host test: the running application is called "vok" (letter case ignored).
BOOL VokIsEditorHost();
// The message of a save that could not write: the fixed sentence, then the cause in words.
CString VokSaveFailureMessage(const CFileException& error, const CString& path);
