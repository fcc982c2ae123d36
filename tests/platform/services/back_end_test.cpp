/*
 * Tests the rules that give physical properties new values, first in the value table alone and
 * then in the back end that applies them to a list of records. Rules come from parsed text, from a
 * project file or from the project object, and the first one that matches property and current
 * value decides. The back end tests hand over the values and the project, name a project file
 * where one is needed, and then start the run, which changes the records in place. Its result is
 * the number of values changed, or -1 when the project file is refused.
 */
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
        // The list gets the bare pointer before the move below leaves record empty. The address
        // stays good when m_records grows, because only the owning pointers move, not the records.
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
    // GetNext returns the current entry and moves pos on, so the loop needs no step of its own.
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        out.push_back(list.GetNext(pos).str());
    }
    return out;
}

// What the table makes of a property value: the new value, or "(no rule)".
std::string applied(const CBackEndValueTable& table, const char* pszName, const char* pszValue) {
    CString strResult;
    // The return value must decide, not the text, since an empty string is a valid new value:
    // R_ALT for ALT_SYMBOLS becomes "", which differs from having no rule.
    return table.Apply(CString(pszName), CString(pszValue), strResult) ? strResult.str()
                                                                       : "(no rule)";
}

TEST(ValueTable, RulesMatchPropertyAndCurrentValueFirstRuleWinning) {
    CBackEndValueTable table;
    CStringList problems;
    // The text mixes a byte order mark, both kinds of line end, blank lines, comments, both kinds
    // of quote and a last line without an end. Four rules for JEDEC_TYPE and two for ALT_SYMBOLS
    // remain, which makes the count of 6.
    ASSERT_TRUE(table.Parse("\xEF\xBB\xBF# package names of the board library\r\n"
                            "JEDEC_TYPE SOT23 = SOT-23      # the library's spelling\r\n"
                            "\n"
                            "   \t\n"
                            "jedec_type 'TO 92'='TO-92'\n"
                            "JEDEC_TYPE '' = UNKNOWN\n"
                            "JEDEC_TYPE = \"#OTHER = 'x'\"\n"
                            "ALT_SYMBOLS R_ALT=''\n"
                            "ALT_SYMBOLS = ' R_ALT, R_ALT2 '",
                            CString("table"), problems));
    EXPECT_EQ(problems.GetCount(), 0);
    EXPECT_EQ(table.GetCount(), 6);
    // SOT223 matches none of the three specific rules and falls through to the one without a
    // current value. The double quotes there keep the #, the = and the single quotes as part of
    // the new value.
    const struct {
        const char* name;
        const char* value;
        const char* expected;
    } cases[] = {
        {"JEDEC_TYPE", "SOT23", "SOT-23"},
        {"jedec_type", "sot23", "SOT-23"}, // names and current values ignore letter case
        {"JEDEC_TYPE", "TO 92", "TO-92"},
        {"JEDEC_TYPE", "", "UNKNOWN"},
        {"JEDEC_TYPE", "SOT223", "#OTHER = 'x'"}, // the catch-all after the specific rules
        {"ALT_SYMBOLS", "R_ALT", ""},
        {"Alt_Symbols", "ANY", " R_ALT, R_ALT2 "},
        {"PACK_TYPE", "SOT23", "(no rule)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        EXPECT_EQ(applied(table, c.name, c.value), c.expected);
    }
}

TEST(ValueTable, ABadLineIsReportedWithItsNumberAndRefusesTheWholeTable) {
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"JEDEC_TYPE SOT23", "no '=' between the property and its new value"},
        {"= SOT-23", "a rule starts with the property name"},
        {"'JEDEC_TYPE' = SOT-23", "a rule starts with the property name"},
        {"JEDEC_TYPE =", "no new value after '='; write '' for an empty value"},
        {"JEDEC_TYPE = # nothing", "no new value after '='; write '' for an empty value"},
        {"JEDEC_TYPE TO 92 = TO-92",
         "more than one current value before '='; quote a value that holds blanks"},
        {"JEDEC_TYPE = TO 92",
         "more than one new value after '='; quote a value that holds blanks"},
        {"JEDEC_TYPE A = B = C", "more than one '='; quote a value that holds '='"},
        {"JEDEC_TYPE = 'SOT-23", "the quote ' is not closed"},
        {"JEDEC-TYPE = SOT-23",
         "JEDEC-TYPE is not a physical property; the back end knows JEDEC_TYPE and ALT_SYMBOLS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CBackEndValueTable table;
        CStringList problems;
        const std::string text = std::string("# first line\nALT_SYMBOLS = FINE\n") + c.line + "\n";
        EXPECT_FALSE(table.Parse(text, CString("p.txt"), problems));
        EXPECT_EQ(Problems(problems),
                  std::vector<std::string>{std::string("p.txt:3: ") + c.reason});
        EXPECT_EQ(table.GetCount(), 0);
    }
    // Every bad line is named, not only the first.
    CBackEndValueTable table;
    CStringList problems;
    EXPECT_FALSE(
        table.Parse("JEDEC_TYPE\nJEDEC_TYPE = A\nALT_SYMBOLS =\n", CString("p.txt"), problems));
    EXPECT_EQ(
        Problems(problems),
        (std::vector<std::string>{"p.txt:1: no '=' between the property and its new value",
                                  "p.txt:3: no new value after '='; write '' for an empty value"}));
    EXPECT_EQ(applied(table, "JEDEC_TYPE", "X"), "(no rule)");
}

TEST(ValueTable, FilesThatAreNoTablesAreRefused) {
    TempDir tmp;
    const std::string large = tmp.path() + "/large.txt";
    // One byte over the limit. The content is a single long comment, so it is the size and not a
    // bad rule that gets the file refused.
    WriteFile(large, std::string(CBackEndValueTable::kMaxFileSize + 1, '#'));
    const std::string good = tmp.path() + "/good.txt";
    WriteFile(good, "JEDEC_TYPE = SOT-23\n");
    const struct {
        std::string path;
        std::string problem;
    } cases[] = {
        {"/nonexistent/project.txt",
         "cannot read the project file /nonexistent/project.txt: No such file or directory"},
        {tmp.path(), "cannot read the project file " + tmp.path() + ": it is a folder"},
        {large, large + ": larger than 1 MiB, which no value table is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CBackEndValueTable table;
        CStringList problems;
        EXPECT_FALSE(table.ReadFile(CString(c.path), problems));
        EXPECT_EQ(Problems(problems), std::vector<std::string>{c.problem});
    }
    CBackEndValueTable table;
    CStringList problems;
    // A file of one valid rule shows that ReadFile does accept tables, so the refusals above come
    // from the files themselves.
    EXPECT_TRUE(table.ReadFile(CString(good), problems));
    EXPECT_EQ(applied(table, "JEDEC_TYPE", "SOT23"), "SOT-23");
}

TEST(BackEnd, AppliesTheProjectFileAndKeepsNamesAndSections) {
    TempDir tmp;
    const std::string path = tmp.path() + "/project.txt";
    WriteFile(path, "JEDEC_TYPE OLD = SOT23\nALT_SYMBOLS = R_ALT\n");
    ValueList values;
    // The name is in lower case while the rule has it in capitals: the rule must match, yet the
    // record keeps its own spelling.
    CVokPhysPropValue* jedec = values.Add("jedec_type", "OLD", CVokPhysPropValue::sectionInjected);
    CVokPhysPropValue* alt = values.Add("ALT_SYMBOLS", "R_ALT", CVokPhysPropValue::sectionAdded);
    values.list()->Add(nullptr); // empty slots are left alone
    CBackEndProject project("board");
    CBackEndToolManager tools;

    // Declared after the values, the project and the tools, so it is destroyed before them.
    CBackEndMain backEnd(CString("NO_FEATURE"));
    backEnd.SetValues(values.list(), &project);
    EXPECT_EQ(backEnd.SetToolObject(&tools), 1);
    backEnd.SetProjectFile(CString(path));
    // Both records match a rule, but only a value that really changes is counted: OLD becomes
    // SOT23, while R_ALT is replaced by itself.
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

TEST(BackEnd, ProjectFileRulesComeBeforeTheProjectsOwn) {
    TempDir tmp;
    const std::string path = tmp.path() + "/project.txt";
    WriteFile(path, "ALT_SYMBOLS = FROM_FILE\n");
    ValueList values;
    CVokPhysPropValue* jedec = values.Add("JEDEC_TYPE", "", CVokPhysPropValue::sectionAdded);
    CVokPhysPropValue* alt = values.Add("ALT_SYMBOLS", "", CVokPhysPropValue::sectionAdded);
    CBackEndProject project;
    project.GetTable().AddRule(CString("JEDEC_TYPE"), CString("FROM_PROJECT"));
    // Matches ALT_SYMBOLS whatever the letter case, so this rule would win if the project's rules
    // were tried before those of the file.
    project.GetTable().AddRule(CString("alt_symbols"), CString("FROM_PROJECT"));

    CBackEndMain backEnd(CString("NO_FEATURE"));
    backEnd.SetValues(values.list(), &project);
    backEnd.SetProjectFile(CString(path));
    // One value is filled from each source. The file has no rule for JEDEC_TYPE, so the search
    // goes on to the project's rules.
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
    // With neither a project nor a project file there are no rules, which is a run with 0 changes
    // and not a failure.
    EXPECT_EQ(backEnd.StartBackEnd(), 0);
    EXPECT_EQ(jedec->m_strPropValue, "SOT23");
}

TEST(BackEnd, RefusedProjectFileChangesNothing) {
    TempDir tmp;
    const std::string bad = tmp.path() + "/bad.txt";
    // The first line is a valid rule that would turn SOT23 into SOT-23. The record must stay as it
    // is, so a bad second line stops the first from being applied too.
    WriteFile(bad, "JEDEC_TYPE = SOT-23\nALT_SYMBOLS R1 R2 = X\n");
    const struct {
        std::string path;
        std::string problem;
    } cases[] = {
        {bad, bad + ":2: more than one current value before '='; quote a value that holds blanks"},
        {"/nonexistent/project.txt",
         "cannot read the project file /nonexistent/project.txt: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ValueList values;
        CVokPhysPropValue* jedec =
            values.Add("JEDEC_TYPE", "SOT23", CVokPhysPropValue::sectionInjected);
        CBackEndProject project;
        // This rule would match the record, so an unchanged value shows that a refused file also
        // keeps the project's own rules from running.
        project.GetTable().AddRule(CString("JEDEC_TYPE"), CString("FROM_PROJECT"));
        CBackEndMain backEnd(CString("NO_FEATURE"));
        backEnd.SetValues(values.list(), &project);
        backEnd.SetProjectFile(CString(c.path));
        // -1 sets a refused file apart from a run that had nothing to change, which gives 0.
        EXPECT_EQ(backEnd.StartBackEnd(), -1);
        EXPECT_EQ(jedec->m_strPropValue, "SOT23");
        EXPECT_EQ(Problems(backEnd.GetProblems()), std::vector<std::string>{c.problem});
    }
}

TEST(BackEnd, OutlivesTheProjectAndTheRecords) {
    // All three objects are held by pointer so that the test can choose the order of their
    // destruction; as plain locals the back end, declared last, would go first.
    auto values = std::make_unique<ValueList>();
    values->Add("JEDEC_TYPE", "", CVokPhysPropValue::sectionInjected);
    auto project = std::make_unique<CBackEndProject>();
    project->GetTable().AddRule(CString("JEDEC_TYPE"), CString("SOT23"));
    auto backEnd = std::make_unique<CBackEndMain>(CString("NO_FEATURE"));
    backEnd->SetValues(values->list(), project.get());
    // The run has to use the project's rule and the record once, so that the back end has really
    // worked with both before they are destroyed.
    EXPECT_EQ(backEnd->StartBackEnd(), 1);
    // The command destroys the project and the records before the back end; the sanitizers
    // catch any use of them from the destructor.
    project.reset();
    values.reset();
    backEnd.reset();
}

} // namespace
