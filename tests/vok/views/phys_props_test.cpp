/*
 * Drives the Physical Properties command on part rows and checks what it leaves behind: property
 * values, message boxes, refresh hints, the modified flag and the document's project. A test
 * builds a row with ShowRow or opens an example table, selects a row, and sends the command
 * through the frame. Values then reads the row back, RightPane gives the form that counted the
 * hints, and m_seams holds the message boxes. The project path sits on the application object, so
 * a test that needs another one sets it before it makes or opens its document.
 */
#include "afx/ui/services.h"
#include "editor_test_env.h"
#include "recording_form.h"
#include "services/back_end.h"
#include "vok/model/hint_object.h"
#include "vok/resources/resource.h"

namespace {

struct Prop {
    const char* name;
    const char* value;
};

// One row of part Q_NPN, with its properties by kind.
struct RowSetup {
    const char* name;
    std::vector<Prop> keys;
    std::vector<Prop> injected;
    std::vector<Prop> added;
};

// The base class is set up first and torn down first, so m_forms is still alive while the base
// tear-down runs.
class PhysProps : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        m_forms = std::make_unique<CRecordingFormsScope>();
        m_project = WriteFile("board.prj", "# the board library's package names\n"
                                           "JEDEC_TYPE SOT23 = SOT-23\n"
                                           "JEDEC_TYPE sot-23 = SOT-23\n"
                                           "ALT_SYMBOLS OLD = 'Q_ALT1, Q_ALT2'\n");
        TheEditorApp().SetProjectFile(m_project);
    }
    void TearDown() override {
        EditorTest::TearDown();
        // The path is kept by the application object, not the fixture; clearing it keeps a later
        // test from starting with this test's file.
        TheEditorApp().SetProjectFile("");
        m_forms.reset();
    }

    // A new table with part Q_NPN and the given row, shown in the tree with the row selected.
    CVokDocRowObj* ShowRow(const RowSetup& setup) {
        // The returned row is borrowed: tests read it while its document is open and do not delete
        // it.
        CVokDoc* doc = NewDocument();
        // A table as if read from a file: built outside the history and named after a path,
        // so that only what the command changes can mark it.
        const CVokUndoSuspend building;
        // FALSE keeps the path off the recent file list.
        doc->SetPathName(WriteFile("q_npn.vok", "").c_str(), FALSE);
        CString partName = "Q_NPN";
        auto* part = new CVokDocPartObj(partName);
        doc->m_partList.AddObj(part, 0);
        CString rowName = setup.name;
        auto* row = new CVokDocRowObj(rowName);
        part->AddRowObj(row);
        row->SetSubType(CVokDocRowObj::subTypeName);
        row->SetSubString(rowName);
        const std::pair<const std::vector<Prop>*, CVokDocRowObj::propertyKind> lists[] = {
            {&setup.keys, CVokDocRowObj::keyProperty},
            {&setup.injected, CVokDocRowObj::injectedProperty},
            {&setup.added, CVokDocRowObj::addedProperty}};
        // Properties keep the order the setup gives them within a kind, and the expected lists
        // depend on that.
        for (const auto& [props, kind] : lists) {
            for (const Prop& p : *props) {
                CString name = p.name, value = p.value;
                row->AddPropertyObj(new CVokPropertyObj(name, value), kind, 0);
            }
        }
        // The part was put straight into the document, so the tree is filled again here; Select
        // below needs the new row's item to exist.
        Tree()->OnInitialUpdate();
        Pump();
        Select(std::string("Q_NPN/Part Rows/") + setup.name);
        return row;
    }
    // Lists 0, 1 and 2 are the key, injected and added properties, so the result has that order
    // whatever order the setup added them in. For Q2 it gives JEDEC_TYPE (injected) before
    // ALT_SYMBOLS (added).
    static std::vector<std::string> Values(CVokDocRowObj& row) {
        std::vector<std::string> out;
        for (int k = 0; k < 3; ++k) {
            CObList& list = *row.GetList(k);
            for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
                auto* prop = VokAsProperty(list.GetNext(pos));
                out.push_back(prop->GetName().str() + "=" + prop->GetValue().str());
            }
        }
        return out;
    }
    // Null when the pane holds some other kind of view. Fetch it after selecting, because it
    // returns whatever form the pane shows at that moment.
    CRecordingFormView* RightPane() const {
        return dynamic_cast<CRecordingFormView*>(Frame()->GetSplitterWnd()->GetPane(0, 1));
    }
    // Whether Tools > Physical Properties is enabled for the current selection.
    BOOL Enabled() {
        struct Recording : CCmdUI {
            void Enable(BOOL bOn) override { enabled = bOn; }
            // Neither TRUE nor FALSE, so an update that never calls Enable fails both
            // expectations.
            BOOL enabled = -1;
        } ui;
        ui.m_nID = ID_VOK_PHYS_PROPS;
        ui.DoUpdate(Frame(), TRUE);
        return ui.enabled;
    }

    std::string m_project;
    std::unique_ptr<CRecordingFormsScope> m_forms;
};

TEST_F(PhysProps, EnabledOnAPartRowOnly) {
    // The row has a value the project file would change, so a disabled command is due to the
    // selection and not to a lack of work.
    ShowRow({"Q1", {}, {{"JEDEC_TYPE", "SOT23"}}, {}});
    const struct {
        const char* path;
        BOOL enabled;
    } cases[] = {{"", FALSE},
                 {"Q_NPN", FALSE},
                 {"Q_NPN/Header", FALSE},
                 {"Q_NPN/Part Rows", FALSE},
                 {"Q_NPN/Part Rows/Q1", TRUE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Select(c.path);
        EXPECT_EQ(Enabled(), c.enabled);
    }
    // The menu's command on a disabled item does nothing.
    Select("Q_NPN");
    Command(ID_VOK_PHYS_PROPS);
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());
    EXPECT_NE(Doc()->m_pProject, nullptr);
}

TEST_F(PhysProps, RowValuesGoThroughTheBackEndAndBack) {
    struct Case {
        const char* what;
        RowSetup row;
        const char* message; // nullptr: none
        // In the order Values returns them, untouched properties included.
        std::vector<std::string> after;
        // Counts hints, not changed values: one run that changes two values still sends one.
        int refreshes;
        bool consumed; // the back end ran and took the project
    };
    // Q2 shows both rules at work: SOT23 becomes SOT-23, and OLD becomes Q_ALT1, Q_ALT2 without
    // the file's quotes. For Q3 the file maps sot-23 to SOT-23, but the two are equal apart from
    // case, so nothing is written and the document stays unmodified although the back end ran.
    const Case cases[] = {
        {"a lower-case name is sent and written back as it is",
         {"Q1", {{"PACK_TYPE", "SOT23"}}, {{"jedec_type", "SOT23"}, {"PART_NUMBER", "Q1"}}, {}},
         nullptr,
         {"PACK_TYPE=SOT23", "jedec_type=SOT-23", "PART_NUMBER=Q1"},
         1,
         true},
        {"two changes, one refresh",
         {"Q2", {}, {{"JEDEC_TYPE", "SOT23"}}, {{"ALT_SYMBOLS", "OLD"}}},
         nullptr,
         {"JEDEC_TYPE=SOT-23", "ALT_SYMBOLS=Q_ALT1, Q_ALT2"},
         1,
         true},
        {"a value differing only in letter case is not written",
         {"Q3", {}, {{"JEDEC_TYPE", "sot-23"}}, {}},
         nullptr,
         {"JEDEC_TYPE=sot-23"},
         0,
         true},
        {"a value the table does not name comes back unchanged",
         {"Q4", {}, {{"JEDEC_TYPE", "TO-92"}}, {{"ALT_SYMBOLS", "KEEP"}}},
         nullptr,
         {"JEDEC_TYPE=TO-92", "ALT_SYMBOLS=KEEP"},
         0,
         true},
        {"injected and added",
         {"Q5", {}, {{"JEDEC_TYPE", "SOT23"}}, {{"JEDEC_TYPE", "SOT23"}}},
         "ERROR:Duplicate physical properties found",
         {"JEDEC_TYPE=SOT23", "JEDEC_TYPE=SOT23"},
         0,
         false},
        {"twice in other letter case",
         {"Q6", {}, {{"ALT_SYMBOLS", "OLD"}}, {{"alt_symbols", "OLD"}}},
         "ERROR:Duplicate physical properties found",
         {"ALT_SYMBOLS=OLD", "alt_symbols=OLD"},
         0,
         false},
        {"a key property is never sent",
         {"Q7", {{"JEDEC_TYPE", "SOT23"}}, {{"PART_NUMBER", "Q7"}}, {}},
         "No physical properties found",
         {"JEDEC_TYPE=SOT23", "PART_NUMBER=Q7"},
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_seams.m_messageBoxes.clear();
        CVokDocRowObj* row = ShowRow(c.row);
        CVokDoc* doc = Doc();
        ASSERT_NE(doc->m_pProject, nullptr);
        // A rule of the project's own, to tell it from the fresh one the host gives afterwards.
        doc->m_pProject->GetTable().AddRule(CString("NO_SUCH"), CString("X"));
        const int ownRules = doc->m_pProject->GetTable().GetCount();
        CRecordingFormView* form = RightPane();
        ASSERT_NE(form, nullptr);
        // Drops the hints that showing the row may have sent, so only the command's own are
        // counted.
        form->m_hints.clear();
        EXPECT_EQ(form->GetRuntimeClass(), RUNTIME_CLASS(CRecordingRowPropsForm));
        doc->SetModifiedFlag(FALSE);

        Command(ID_VOK_PHYS_PROPS);

        if (c.message != nullptr) {
            ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
            EXPECT_EQ(m_seams.m_messageBoxes[0].strText, c.message);
        } else {
            EXPECT_TRUE(m_seams.m_messageBoxes.empty());
        }
        EXPECT_EQ(Values(*row), c.after);
        EXPECT_EQ(form->Count(CVokHintObject::hintPhysPropsPropagated), c.refreshes);
        EXPECT_EQ(doc->IsModified(), c.refreshes > 0);
        ASSERT_NE(doc->m_pProject, nullptr);
        // The fresh project has an empty rule table, while the rule added above makes the old
        // count at least 1. The duplicate and nothing-to-send cases stop before the back end and
        // keep the old project.
        EXPECT_EQ(doc->m_pProject->GetTable().GetCount(), c.consumed ? 0 : ownRules);
        EXPECT_EQ(doc->m_strProjectFile, m_project);
        EXPECT_EQ(doc->m_bProjectFile, 1);
        // Checked for every case, so the early exits with a message must restore the cursor too.
        EXPECT_FALSE(AfxIsWaitCursorShown());
        // The next case replaces this document, which should not hold unsaved changes by then.
        doc->SetModifiedFlag(FALSE);
    }
}

TEST_F(PhysProps, ARefusedValueTableSaysWhyAndChangesNothing) {
    WriteFile("board.prj", "JEDEC_TYPE SOT23 = SOT-23\nJEDEC_TYPE = TO 92\n");
    CVokDocRowObj* row = ShowRow({"Q1", {}, {{"JEDEC_TYPE", "SOT23"}}, {}});
    Command(ID_VOK_PHYS_PROPS);
    ASSERT_EQ(m_seams.m_messageBoxes.size(), 1u);
    EXPECT_EQ(m_seams.m_messageBoxes[0].strText,
              "The back end refused the project file and changed no value:\n" + m_project +
                  ":2: more than one new value after '='; quote a value that holds blanks");
    EXPECT_EQ(Values(*row), std::vector<std::string>{"JEDEC_TYPE=SOT23"});
    EXPECT_EQ(RightPane()->Count(CVokHintObject::hintPhysPropsPropagated), 0);
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(PhysProps, WithoutAProjectTheStatusBarSaysWhatIsMissing) {
    TheEditorApp().SetProjectFile("");
    CVokDocRowObj* row = ShowRow({"Q1", {}, {{"JEDEC_TYPE", "SOT23"}}, {}});
    CVokDoc* doc = Doc();
    delete doc->m_pProject;
    // Cleared after the delete so that neither the command nor the document's clean-up meets a
    // dangling pointer.
    doc->m_pProject = nullptr;
    Command(ID_VOK_PHYS_PROPS);
    EXPECT_TRUE(m_seams.m_messageBoxes.empty());
    EXPECT_EQ(Values(*row), std::vector<std::string>{"JEDEC_TYPE=SOT23"});
    CString expected;
    // Taken from the string resource, so rewording the text does not break the test; the assertion
    // stops a failed load from comparing against an empty string.
    ASSERT_TRUE(expected.LoadString(IDS_VOK_NEEDS_PROJECT));
    EXPECT_EQ(StatusText(), expected);
    EXPECT_EQ(doc->m_pProject, nullptr);
}

TEST_F(PhysProps, TheExampleProjectFillsInTheExampleTable) {
    TheEditorApp().SetProjectFile(Example("board.prj"));
    CVokDoc* doc = Open(Example("transistors.vok"));
    ASSERT_NE(doc, nullptr);
    // The cases share one open document and run in order; the last depends on the values the one
    // before it wrote.
    const struct {
        const char* row;
        std::vector<std::string> after;
        int refreshes;
    } cases[] = {
        {"NPN_SMALL/Part Rows/NPN_SMALL_TO92-B",
         {"PACK_TYPE=TO92", "GAIN=B", "PART_NUMBER=QN547B", "JEDEC_TYPE=TO-92",
          "ALT_SYMBOLS=NPN_ALT", "MAKER=Halvard Components"},
         1},
        {"MOSFET_N/Part Rows/MOSFET_N_DPAK-55V",
         {"PACK_TYPE=DPAK", "VDS=55V", "PART_NUMBER=QM55N03", "JEDEC_TYPE=TO-252",
          "MAKER=Corvale Semiconductor", "ALT_SYMBOLS=MOSFET_N_ALT, MOSFET_N_ALT2"},
         1},
        // Run twice: the second run finds nothing left to change.
        {"MOSFET_N/Part Rows/MOSFET_N_DPAK-55V",
         {"PACK_TYPE=DPAK", "VDS=55V", "PART_NUMBER=QM55N03", "JEDEC_TYPE=TO-252",
          "MAKER=Corvale Semiconductor", "ALT_SYMBOLS=MOSFET_N_ALT, MOSFET_N_ALT2"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Select(c.row);
        CRecordingFormView* form = RightPane();
        ASSERT_NE(form, nullptr);
        // Without this, the repeated row could still show the first run's hint and count 1 instead
        // of 0.
        form->m_hints.clear();
        Command(ID_VOK_PHYS_PROPS);
        EXPECT_TRUE(m_seams.m_messageBoxes.empty());
        HTREEITEM item = Item(c.row);
        CVokDocPartObj* part = Tree()->GetCurrentPartObj();
        ASSERT_NE(part, nullptr);
        // The item's position in the tree serves as the row's index in its part.
        CVokDocRowObj* row = part->GetRowObjAt(Tree()->GetItemPosition(item));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Values(*row), c.after);
        EXPECT_EQ(form->Count(CVokHintObject::hintPhysPropsPropagated), c.refreshes);
    }
    // The last run changed nothing, but the flag set by the earlier ones must survive it.
    EXPECT_TRUE(doc->IsModified());
}

} // namespace
