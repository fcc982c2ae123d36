#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "../../source_tree_guard.h"
#include "afx/ui/test_seams.h"
#include "editor/editor_app.h"
#include "vok/check/check_dlg.h"
#include "vok/model/vok_doc.h"
#include "vok/views/form_view.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"

class QWidget;

// The names of the document's parts, and of a part's rows, in list order.
std::vector<CString> partNames(CVokDoc& doc);
std::vector<CString> rowNames(const CVokDocPartObj& part);

// The one editor host of the test program, set up like the real one.
CVokEditorApp& TheEditorApp();

// Every test gets its own folder, registry store and recording seams, and leaves no document,
// window or results dialog behind.
class EditorTest : public ::testing::Test {
public:
    static void Pump();

protected:
    void SetUp() override;
    void TearDown() override;

    CVokMainFrame* Frame() const;
    CVokTreeView* Tree() const;
    CTreeCtrl& Ctrl() const { return Tree()->GetTreeCtrl(); }
    CVokDoc* Doc() const;
    CString StatusText() const;
    CString Title() const;

    // Opens a file through the application, as File Open does; null when refused.
    CVokDoc* Open(const std::string& path);
    CVokDoc* NewDocument();
    std::string WriteFile(const std::string& name, const std::string& text) const;
    std::string Path(const std::string& name) const;
    // A copy of the example in the test's folder (examples/NAME): opening, checking or saving
    // it never writes beside the original.
    std::string Example(const char* name) const;
    static std::string ReadFile(const std::string& path);

    std::vector<CString> Labels(HTREEITEM parent) const;
    HTREEITEM Item(const std::string& path) const;
    void Select(const std::string& path);
    // The selected item as Select takes it: its labels below the file's, joined by '/'.
    std::string Selection() const;
    QWidget* TreeWidget() const;
    // Runs command nID through the frame, as a menu item does.
    void Command(UINT nID);
    // Renames the selected item by keys: F2, the text, Enter.
    void TypeRename(const char* text, bool cancel = false);

    // With VOK_TEST_PICTURES set to a folder, saves a picture of the window there.
    static void Picture(CWnd* wnd, const char* name);

    // The results dialog shown last, or null.
    static CVokCheckDlg* LastResults();

    CAfxRecordingSeams m_seams;
    std::unique_ptr<CAfxSeamsScope> m_scope;
    QTemporaryDir m_dir;
    VokSourceTreeSnapshot m_sourceTree;
};
