#pragma once

#include "afx/core/afx.h"

// The back end that fills in physical property values of a part row.
//
// The editor hands it a list of value records (one per physical property of the row), the
// host's project object and tool manager, and optionally a project file; StartBackEnd then
// writes the value to apply into each record. This back end takes the values from a value
// table: first the project object's own table, then the project file's, which wins where both
// name a property. A record whose property the table does not name keeps its value.
//
// Project file: text, one entry per line, NAME=VALUE. Blanks and tabs around NAME and VALUE
// are dropped; a VALUE enclosed in a pair of ' or " keeps what is between them exactly (so
// '' is the empty value and ' 1 ' keeps its blanks). Lines that are empty or start with "#"
// are comments. NAME compares without regard to ASCII letter case, like the property names;
// a later line for the same NAME replaces an earlier one. A line without "=" or with an empty
// NAME is skipped and reported in GetProblems. Line ends may be LF or CR LF.

// One physical property value exchanged with the back end. The field order, their types and the
// section numbers are the contract between the editor and the back end.
class CVokPhysPropValue : public CObject {
public:
    enum : int { sectionNone = 0, sectionInjected = 2, sectionAdded = 3 };

    CString m_strPropName;
    CString m_strPropValue;
    int m_nSection = sectionNone;
};

// The host's project: here, a named value table that the host may fill.
class CBackEndProject : public CObject {
public:
    explicit CBackEndProject(const CString& strName = CString()) : m_strName(strName) {}

    const CString& GetName() const { return m_strName; }
    void SetValue(const CString& strPropName, const CString& strValue);
    // The value for a property name (ASCII case ignored); FALSE when the table has none.
    BOOL LookUp(const CString& strPropName, CString& strValue) const;
    int GetCount() const { return m_values.GetSize(); }

private:
    CString m_strName;
    CStringArray m_names;
    CStringArray m_values;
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
    // Applies the value table to the records and returns the number of records whose value
    // changed, or -1 when a project file was set but could not be read (then no record is
    // changed). Records that are not CVokPhysPropValue, and empty slots, are left alone.
    int StartBackEnd();

    const CString& GetFeature() const { return m_strFeature; }
    CBackEndToolManager* GetToolObject() const { return m_pToolManager; }
    // What the last StartBackEnd found wrong in the project file, one text per problem, each
    // naming the file and the line ("project.txt:3: ...").
    const CStringList& GetProblems() const { return m_problems; }

    // Reads a project file into a table; FALSE when the file cannot be read. Problems of single
    // lines are appended to problems and do not fail the read.
    static BOOL ReadProjectFile(const CString& strPath, CBackEndProject& table,
                                CStringList& problems);

private:
    CString m_strFeature;
    CObArray* m_pValues = nullptr;
    CBackEndProject* m_pProject = nullptr;
    CBackEndToolManager* m_pToolManager = nullptr;
    CString m_strProjectFile;
    BOOL m_bProjectFile = FALSE;
    CStringList m_problems;
};
