#include "services/back_end.h"

#include <fstream>
#include <string>
#include <utility>

void CBackEndProject::SetValue(const CString& strPropName, const CString& strValue) {
    for (int i = 0; i < m_names.GetSize(); ++i) {
        if (m_names[i].CompareNoCase(strPropName) == 0) {
            m_values[i] = strValue;
            return;
        }
    }
    m_names.Add(strPropName);
    m_values.Add(strValue);
}

BOOL CBackEndProject::LookUp(const CString& strPropName, CString& strValue) const {
    for (int i = 0; i < m_names.GetSize(); ++i) {
        if (m_names[i].CompareNoCase(strPropName) == 0) {
            strValue = m_values[i];
            return TRUE;
        }
    }
    return FALSE;
}

CBackEndMain::CBackEndMain(CString strFeature) : m_strFeature(std::move(strFeature)) {}

void CBackEndMain::SetValues(CObArray* pValues, CBackEndProject* pProject) {
    m_pValues = pValues;
    m_pProject = pProject;
}

int CBackEndMain::SetToolObject(CBackEndToolManager* pToolManager) {
    m_pToolManager = pToolManager;
    return pToolManager != nullptr ? 1 : 0;
}

void CBackEndMain::SetProjectFile(CString strPath) {
    m_strProjectFile = std::move(strPath);
    m_bProjectFile = TRUE;
}

BOOL CBackEndMain::ReadProjectFile(const CString& strPath, CBackEndProject& table,
                                   CStringList& problems) {
    std::ifstream in(strPath.str(), std::ios::binary);
    if (!in) {
        return FALSE;
    }
    std::string line;
    int nLine = 0;
    while (std::getline(in, line)) {
        ++nLine;
        CString strLine(line);
        strLine.TrimRight("\r");
        CString strTrimmed = strLine;
        strTrimmed.Trim();
        if (strTrimmed.IsEmpty() || strTrimmed[0] == '#') {
            continue;
        }
        CString strWhere;
        strWhere.Format("%s:%d: ", strPath.GetString(), nLine);
        const int eq = strLine.Find('=');
        if (eq < 0) {
            problems.AddTail(strWhere + "no '=' between name and value; line skipped");
            continue;
        }
        CString strName = strLine.Left(eq);
        strName.Trim();
        if (strName.IsEmpty()) {
            problems.AddTail(strWhere + "no property name before '='; line skipped");
            continue;
        }
        CString strValue = strLine.Mid(eq + 1);
        strValue.Trim();
        const int n = strValue.GetLength();
        if (n >= 2 && (strValue[0] == '\'' || strValue[0] == '"') &&
            strValue[n - 1] == strValue[0]) {
            strValue = strValue.Mid(1, n - 2);
        }
        table.SetValue(strName, strValue);
    }
    return !in.bad();
}

int CBackEndMain::StartBackEnd() {
    m_problems.RemoveAll();
    CBackEndProject table;
    if (m_pProject != nullptr) {
        // The project's own table first, so that the project file can override it.
        table = *m_pProject;
    }
    if (m_bProjectFile && !ReadProjectFile(m_strProjectFile, table, m_problems)) {
        m_problems.AddTail("cannot read the project file " + m_strProjectFile);
        return -1;
    }
    if (m_pValues == nullptr) {
        return 0;
    }
    int nChanged = 0;
    for (int i = 0; i < m_pValues->GetSize(); ++i) {
        CObject* pObject = m_pValues->GetAt(i);
        auto* pRecord = dynamic_cast<CVokPhysPropValue*>(pObject);
        CString strValue;
        if (pRecord == nullptr || !table.LookUp(pRecord->m_strPropName, strValue)) {
            continue;
        }
        if (pRecord->m_strPropValue != strValue) {
            pRecord->m_strPropValue = strValue;
            ++nChanged;
        }
    }
    return nChanged;
}
