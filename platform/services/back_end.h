#pragma once

#include <string_view>
#include <vector>

#include "afx/core/afx.h"

// The back end that fills in physical property values of a part row.
//
// The editor hands it a list of value records (one per physical property of the row), the
// host's project object and tool manager, and optionally a project file; StartBackEnd then
// writes the value to apply into each record. This back end takes the values from a value
// table: the rules of the project file, then those of the project object. Without either, or
// for a record that no rule names, the value comes back unchanged.
//
// Value table text (docs/back-end-values.md): one rule per line,
//     PROPERTY [CURRENT] = NEW        # optional comment
// where a rule with CURRENT applies only to that value (letter case ignored) and one without
// applies to any value; the first rule that applies wins. A value holding blanks, "=", "#" or a
// quote is written in ' or " quotes ('' is the empty value). PROPERTY is JEDEC_TYPE or
// ALT_SYMBOLS, letter case ignored. A table with a bad line is refused as a whole.

// One physical property value exchanged with the back end. The field order, their types and the
// section numbers are the contract between the editor and the back end.
class CVokPhysPropValue : public CObject {
public:
    enum : int { sectionNone = 0, sectionInjected = 2, sectionAdded = 3 };

    CString m_strPropName;
    CString m_strPropValue;
    int m_nSection = sectionNone;
};

// The rules that turn a property's current value into the value to apply.
class CBackEndValueTable {
public:
    // The two property names the back end knows (ASCII letter case ignored).
    static BOOL IsPhysicalProperty(const CString& strName);

    // A rule for any value of strPropName.
    void AddRule(const CString& strPropName, const CString& strNew);
    // A rule for the value strCurrent of strPropName.
    void AddRule(const CString& strPropName, const CString& strCurrent, const CString& strNew);
    // Appends the other table's rules after this one's.
    void Append(const CBackEndValueTable& other);
    // The value that the first applicable rule gives; FALSE when none applies.
    BOOL Apply(const CString& strPropName, const CString& strValue, CString& strResult) const;
    int GetCount() const { return static_cast<int>(m_rules.size()); }

    // Adds the rules of a table's text. Every bad line is reported in problems as
    // "WHERE:LINE: reason"; with any bad line, no rule of the text is added and the result is
    // FALSE.
    BOOL Parse(std::string_view text, const CString& strWhere, CStringList& problems);
    // Reads a table file with Parse; FALSE, with the reason in problems, when the file cannot be
    // read, is too large to be a table, or has a bad line.
    BOOL ReadFile(const CString& strPath, CStringList& problems);

    // Larger files are not value tables; reading them whole would only cost memory.
    static constexpr long kMaxFileSize = 1 << 20;

private:
    struct Rule {
        CString strPropName;
        BOOL bAnyValue = TRUE;
        CString strCurrent;
        CString strNew;
    };
    std::vector<Rule> m_rules;
};

// The host's project: here, a name and a value table that the host may fill.
class CBackEndProject : public CObject {
public:
    explicit CBackEndProject(const CString& strName = CString()) : m_strName(strName) {}

    const CString& GetName() const { return m_strName; }
    CBackEndValueTable& GetTable() { return m_table; }
    const CBackEndValueTable& GetTable() const { return m_table; }

private:
    CString m_strName;
    CBackEndValueTable m_table;
};

// The host application's tool manager, handed to the back end unchanged.
class CBackEndToolManager : public CObject {
public:
    explicit CBackEndToolManager(const CString& strToolName = CString("vok"))
        : m_strToolName(strToolName) {}
    const CString& GetToolName() const { return m_strToolName; }

private:
    CString m_strToolName;
};

class CBackEndMain {
public:
    explicit CBackEndMain(CString strFeature);
    CBackEndMain(const CBackEndMain&) = delete;
    CBackEndMain& operator=(const CBackEndMain&) = delete;
    // Touches neither the records nor the project: the caller may have destroyed them already.
    ~CBackEndMain() = default;

    // The records (CVokPhysPropValue*) and the project are kept for the run, not owned.
    void SetValues(CObArray* pValues, CBackEndProject* pProject);
    // 1 when a tool manager was given, else 0.
    int SetToolObject(CBackEndToolManager* pToolManager);
    void SetProjectFile(CString strPath);
    // Applies the value tables to the records and returns the number of records whose value
    // changed, or -1 when a project file was set but was refused (then no record is changed).
    // Records that are not CVokPhysPropValue, and empty slots, are left alone.
    int StartBackEnd();

    const CString& GetFeature() const { return m_strFeature; }
    CBackEndToolManager* GetToolObject() const { return m_pToolManager; }
    // What the last StartBackEnd found wrong with the project file, one text per problem.
    const CStringList& GetProblems() const { return m_problems; }

private:
    CString m_strFeature;
    CObArray* m_pValues = nullptr;
    CBackEndProject* m_pProject = nullptr;
    CBackEndToolManager* m_pToolManager = nullptr;
    CString m_strProjectFile;
    BOOL m_bProjectFile = FALSE;
    CStringList m_problems;
};
