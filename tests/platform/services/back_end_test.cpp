#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "services/back_end.h"
#include "services_test_util.h"

namespace {

// A value list as the physical-properties command builds it; owns its records.
class ValueList {
public:
    CVokPhysPropValue* Add(const char* pszName, const char* pszValue, int nSection) {
        auto record = std::make_unique<CVokPhysPropValue>();
        record->m_strPropName = pszName;
        record->m_strPropValue = pszValue;
        record->m_nSection = nSection;
        m_list.Add(record.get());
        m_records.push_back(std::move(record));
        return m_records.back().get();
    }
    CObArray* list() { return &m_list; }

private:
    CObArray m_list;
    std::vector<std::unique_ptr<CVokPhysPropValue>> m_records;
};

std::vector<std::string> Problems(const CStringList& list) {
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        out.push_back(list.GetNext(pos).str());
    }
    return out;
}

TEST(ProjectFile, ReadsNameValueLines) {
    TempDir tmp;
    const std::string path = tmp.path() + "/project.txt";
    WriteFile(path, "# physical values of the board\r\n"
                    "JEDEC_TYPE = SOT23\r\n"
                    "\n"
                    "  alt_symbols=R_ALT,R_ALT2  \n"
                    "QUOTED = ' two  blanks '\n"
                    "EMPTY=''\n"
                    "EQUALS=a=b\n"
                    "no equals sign here\n"
                    " = no name\n"
                    "jedec_type=SOT23-5\n");
    CBackEndProject table;
    CStringList problems;
    ASSERT_TRUE(CBackEndMain::ReadProjectFile(CString(path), table, problems));
    const struct {
        const char* name;
        const char* value;
    } expected[] = {{"JEDEC_TYPE", "SOT23-5"}, // the later line wins, letter case ignored
                    {"ALT_SYMBOLS", "R_ALT,R_ALT2"},
                    {"quoted", " two  blanks "},
                    {"EMPTY", ""},
                    {"EQUALS", "a=b"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        CString strValue("unset");
        ASSERT_TRUE(table.LookUp(CString(e.name), strValue));
        EXPECT_EQ(strValue, e.value);
    }
    EXPECT_EQ(table.GetCount(), 5);
    EXPECT_EQ(Problems(problems),
              (std::vector<std::string>{path + ":8: no '=' between name and value; line skipped",
                                        path + ":9: no property name before '='; line skipped"}));
}

TEST(ProjectFile, MissingFileCannotBeRead) {
    CBackEndProject table;
    CStringList problems;
    EXPECT_FALSE(
        CBackEndMain::ReadProjectFile(CString("/nonexistent/project.txt"), table, problems));
    EXPECT_EQ(table.GetCount(), 0);
}

TEST(BackEnd, AppliesTheProjectFileAndKeepsNamesAndSections) {
    TempDir tmp;
    const std::string path = tmp.path() + "/project.txt";
    WriteFile(path, "JEDEC_TYPE=SOT23\nALT_SYMBOLS=R_ALT\nOTHER=ignored\n");
    ValueList values;
    CVokPhysPropValue* jedec = values.Add("jedec_type", "OLD", CVokPhysPropValue::sectionInjected);
    CVokPhysPropValue* alt = values.Add("ALT_SYMBOLS", "R_ALT", CVokPhysPropValue::sectionAdded);
    values.list()->Add(nullptr); // empty slots are left alone
    CBackEndProject project("board");
    CBackEndToolManager tools;

    CBackEndMain backEnd(CString("NO_FEATURE"));
    backEnd.SetValues(values.list(), &project);
    EXPECT_EQ(backEnd.SetToolObject(&tools), 1);
    backEnd.SetProjectFile(CString(path));
    EXPECT_EQ(backEnd.StartBackEnd(), 1); // ALT_SYMBOLS already had its value

    EXPECT_EQ(jedec->m_strPropName, "jedec_type");
    EXPECT_EQ(jedec->m_strPropValue, "SOT23");
    EXPECT_EQ(jedec->m_nSection, CVokPhysPropValue::sectionInjected);
    EXPECT_EQ(alt->m_strPropValue, "R_ALT");
    EXPECT_EQ(alt->m_nSection, CVokPhysPropValue::sectionAdded);
    EXPECT_EQ(backEnd.GetFeature(), "NO_FEATURE");
    EXPECT_EQ(backEnd.GetToolObject(), &tools);
    EXPECT_TRUE(Problems(backEnd.GetProblems()).empty());
}

TEST(BackEnd, ProjectFileOverridesTheProjectTable) {
    TempDir tmp;
    const std::string path = tmp.path() + "/project.txt";
    WriteFile(path, "ALT_SYMBOLS=FROM_FILE\n");
    ValueList values;
    CVokPhysPropValue* jedec = values.Add("JEDEC_TYPE", "", CVokPhysPropValue::sectionAdded);
    CVokPhysPropValue* alt = values.Add("ALT_SYMBOLS", "", CVokPhysPropValue::sectionAdded);
    CBackEndProject project;
    project.SetValue(CString("JEDEC_TYPE"), CString("FROM_PROJECT"));
    project.SetValue(CString("alt_symbols"), CString("FROM_PROJECT"));

    CBackEndMain backEnd(CString("NO_FEATURE"));
    backEnd.SetValues(values.list(), &project);
    backEnd.SetProjectFile(CString(path));
    EXPECT_EQ(backEnd.StartBackEnd(), 2);
    EXPECT_EQ(jedec->m_strPropValue, "FROM_PROJECT");
    EXPECT_EQ(alt->m_strPropValue, "FROM_FILE");
}

TEST(BackEnd, WithoutTableReturnsTheValuesUnchanged) {
    ValueList values;
    CVokPhysPropValue* jedec =
        values.Add("JEDEC_TYPE", "SOT23", CVokPhysPropValue::sectionInjected);
    CBackEndMain backEnd(CString("NO_FEATURE"));
    backEnd.SetValues(values.list(), nullptr);
    EXPECT_EQ(backEnd.SetToolObject(nullptr), 0);
    EXPECT_EQ(backEnd.StartBackEnd(), 0);
    EXPECT_EQ(jedec->m_strPropValue, "SOT23");
}

TEST(BackEnd, UnreadableProjectFileChangesNothing) {
    ValueList values;
    CVokPhysPropValue* jedec =
        values.Add("JEDEC_TYPE", "SOT23", CVokPhysPropValue::sectionInjected);
    CBackEndProject project;
    project.SetValue(CString("JEDEC_TYPE"), CString("FROM_PROJECT"));
    CBackEndMain backEnd(CString("NO_FEATURE"));
    backEnd.SetValues(values.list(), &project);
    backEnd.SetProjectFile(CString("/nonexistent/project.txt"));
    EXPECT_EQ(backEnd.StartBackEnd(), -1);
    EXPECT_EQ(jedec->m_strPropValue, "SOT23");
    EXPECT_EQ(Problems(backEnd.GetProblems()),
              std::vector<std::string>{"cannot read the project file /nonexistent/project.txt"});
}

TEST(BackEnd, OutlivesTheProjectAndTheRecords) {
    auto values = std::make_unique<ValueList>();
    values->Add("JEDEC_TYPE", "", CVokPhysPropValue::sectionInjected);
    auto project = std::make_unique<CBackEndProject>();
    project->SetValue(CString("JEDEC_TYPE"), CString("SOT23"));
    auto backEnd = std::make_unique<CBackEndMain>(CString("NO_FEATURE"));
    backEnd->SetValues(values->list(), project.get());
    EXPECT_EQ(backEnd->StartBackEnd(), 1);
    // The command destroys the project and the records before the back end; the sanitizers
    // catch any use of them from the destructor.
    project.reset();
    values.reset();
    backEnd.reset();
}

} // namespace
