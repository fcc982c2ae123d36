/*
 * Rewrites physical property values by an ordered list of rules. Rule text is split into tokens
 * line by line, checked for shape and stored as rules; a lookup then walks them in order and stops
 * at the first match. A run builds a temporary table from the project file and then the project
 * object, and passes each record's value through it once. The caller hands over records, project
 * and file path before starting the run, and the pointers must stay valid until it ends.
 */
#include "services/back_end.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

// The kind is kept beside the text so that a quoted '=' stays a value and is not taken for the
// separator.
struct Token {
    enum Kind { word, quoted, equals } kind;
    CString text;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits a line into words, quoted values and "="; a "#" outside quotes ends it. FALSE with the
// reason for a quote that is not closed.
bool tokenize(std::string_view line, std::vector<Token>& tokens, CString& reason) {
    size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (isBlank(c)) {
            ++at;
        } else if (c == '#') {
            break;
        } else if (c == '=') {
            tokens.push_back({Token::equals, CString("=")});
            ++at;
        } else if (c == '\'' || c == '"') {
            // Only the same quote character closes the value, so "it's" is one token. There is no
            // escape character.
            const size_t end = line.find(c, at + 1);
            if (end == std::string_view::npos) {
                reason.Format("the quote %c is not closed", c);
                return false;
            }
            tokens.push_back(
                {Token::quoted, CString(std::string(line.substr(at + 1, end - at - 1)))});
            at = end + 1;
        } else {
            const size_t start = at;
            // A word also ends at '=' or a quote, so JEDEC_TYPE=SOIC8 gives three tokens without
            // any blanks.
            while (at < line.size() && !isBlank(line[at]) && line[at] != '#' && line[at] != '=' &&
                   line[at] != '\'' && line[at] != '"') {
                ++at;
            }
            tokens.push_back({Token::word, CString(std::string(line.substr(start, at - start)))});
        }
    }
    return true;
}

} // namespace

BOOL CBackEndValueTable::IsPhysicalProperty(const CString& strName) {
    return strName.CompareNoCase("JEDEC_TYPE") == 0 || strName.CompareNoCase("ALT_SYMBOLS") == 0;
}

// The name is stored unchecked here; only Parse tests it with IsPhysicalProperty.
void CBackEndValueTable::AddRule(const CString& strPropName, const CString& strNew) {
    m_rules.push_back({strPropName, TRUE, CString(), strNew});
}

void CBackEndValueTable::AddRule(const CString& strPropName, const CString& strCurrent,
                                 const CString& strNew) {
    m_rules.push_back({strPropName, FALSE, strCurrent, strNew});
}

// The other table must not be this one, since a vector cannot insert a range of its own elements.
void CBackEndValueTable::Append(const CBackEndValueTable& other) {
    m_rules.insert(m_rules.end(), other.m_rules.begin(), other.m_rules.end());
}

BOOL CBackEndValueTable::Apply(const CString& strPropName, const CString& strValue,
                               CString& strResult) const {
    // Order decides: a rule for any value hides later rules for the same property. strResult is
    // left untouched when nothing matches.
    for (const Rule& rule : m_rules) {
        if (rule.strPropName.CompareNoCase(strPropName) == 0 &&
            (rule.bAnyValue || rule.strCurrent.CompareNoCase(strValue) == 0)) {
            strResult = rule.strNew;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CBackEndValueTable::Parse(std::string_view text, const CString& strWhere,
                               CStringList& problems) {
    // A byte order mark of an editor that saved the file as UTF-8 is not part of the first rule.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    // Collected apart from m_rules, so that a bad line further down leaves the table as it was.
    std::vector<Rule> rules;
    BOOL bOk = TRUE;
    int nLine = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Without a final newline, end is npos and substr takes the rest of the text.
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++nLine;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::vector<Token> tokens;
        CString reason;
        // Blank and comment-only lines give no tokens and no reason; they are skipped but still
        // counted in nLine.
        if (tokenize(line, tokens, reason) && !tokens.empty()) {
            size_t equals = 0;
            size_t nEquals = 0;
            for (size_t i = 0; i < tokens.size(); ++i) {
                if (tokens[i].kind == Token::equals && nEquals++ == 0) {
                    equals = i;
                }
            }
            // For JEDEC_TYPE OLD = NEW there are 4 tokens with '=' at index 2, so nAfter is 1.
            // Without any '=' the number means nothing, and the nEquals test below comes before
            // its use.
            const size_t nAfter = tokens.size() - equals - 1;
            // The order of these tests matters: once they pass, '=' is at index 1 or 2 with
            // exactly one token after it, which makes the fixed indexes in the last two branches
            // valid.
            if (tokens[0].kind != Token::word) {
                reason = "a rule starts with the property name";
            } else if (nEquals == 0) {
                reason = "no '=' between the property and its new value";
            } else if (nEquals > 1) {
                reason = "more than one '='; quote a value that holds '='";
            } else if (equals > 2) {
                reason = "more than one current value before '='; quote a value that holds blanks";
            } else if (nAfter == 0) {
                reason = "no new value after '='; write '' for an empty value";
            } else if (nAfter > 1) {
                reason = "more than one new value after '='; quote a value that holds blanks";
            } else if (!IsPhysicalProperty(tokens[0].text)) {
                reason = tokens[0].text +
                         " is not a physical property; the back end knows JEDEC_TYPE and "
                         "ALT_SYMBOLS";
            } else if (equals == 1) {
                rules.push_back({tokens[0].text, TRUE, CString(), tokens[2].text});
            } else {
                rules.push_back({tokens[0].text, FALSE, tokens[1].text, tokens[3].text});
            }
        }
        if (!reason.IsEmpty()) {
            CString problem;
            problem.Format("%s:%d: %s", strWhere.GetString(), nLine, reason.GetString());
            problems.AddTail(problem);
            bOk = FALSE;
        }
    }
    if (bOk) {
        m_rules.insert(m_rules.end(), rules.begin(), rules.end());
    }
    return bOk;
}

BOOL CBackEndValueTable::ReadFile(const CString& strPath, CStringList& problems) {
    std::error_code error;
    // Tested first because opening a folder as a stream can succeed on some platforms and fail
    // only on reading. The error_code form does not throw; a missing path goes on to the open
    // below.
    if (std::filesystem::is_directory(strPath.str(), error)) {
        problems.AddTail("cannot read the project file " + strPath + ": it is a folder");
        return FALSE;
    }
    std::ifstream in(strPath.str(), std::ios::binary);
    if (!in) {
        problems.AddTail("cannot read the project file " + strPath + ": " +
                         CString(std::strerror(errno)));
        return FALSE;
    }
    std::string text;
    char buffer[4096];
    // The last, partly filled read fails but still has a count: 5000 bytes arrive as 4096, then
    // 904, and the next count of 0 ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        // Checked after each block, so an oversized file is dropped at most one buffer past the
        // limit; exactly 1 MiB is accepted.
        if (text.size() > static_cast<size_t>(kMaxFileSize)) {
            problems.AddTail(strPath + ": larger than 1 MiB, which no value table is");
            return FALSE;
        }
    }
    // Reaching the end also sets the fail state, so only bad() tells a read error from a normal
    // finish.
    if (in.bad()) {
        problems.AddTail("cannot read the project file " + strPath);
        return FALSE;
    }
    return Parse(text, strPath, problems);
}

CBackEndMain::CBackEndMain(CString strFeature) : m_strFeature(std::move(strFeature)) {}

void CBackEndMain::SetValues(CObArray* pValues, CBackEndProject* pProject) {
    m_pValues = pValues;
    m_pProject = pProject;
}

// The pointer is only stored for GetToolObject; StartBackEnd does not use it.
int CBackEndMain::SetToolObject(CBackEndToolManager* pToolManager) {
    m_pToolManager = pToolManager;
    return pToolManager != nullptr ? 1 : 0;
}

void CBackEndMain::SetProjectFile(CString strPath) {
    m_strProjectFile = std::move(strPath);
    // A separate flag, so that even an empty path counts as set and is tried.
    m_bProjectFile = TRUE;
}

int CBackEndMain::StartBackEnd() {
    m_problems.RemoveAll();
    // The project file's rules come first, so that the file can override the project.
    CBackEndValueTable table;
    // Returns before any record is visited, which keeps a refused file from causing a partial
    // update.
    if (m_bProjectFile && !table.ReadFile(m_strProjectFile, m_problems)) {
        return -1;
    }
    if (m_pProject != nullptr) {
        table.Append(m_pProject->GetTable());
    }
    if (m_pValues == nullptr) {
        return 0;
    }
    int nChanged = 0;
    for (int i = 0; i < m_pValues->GetSize(); ++i) {
        // The cast gives null for an empty slot as well as for an object of another type.
        auto* pRecord = dynamic_cast<CVokPhysPropValue*>(m_pValues->GetAt(i));
        CString strValue;
        if (pRecord == nullptr ||
            !table.Apply(pRecord->m_strPropName, pRecord->m_strPropValue, strValue)) {
            continue;
        }
        // Rules match without regard to case but this comparison is exact, so turning soic8 into
        // SOIC8 counts as a change, while a rule that gives the value already there does not.
        if (pRecord->m_strPropValue != strValue) {
            pRecord->m_strPropValue = strValue;
            ++nChanged;
        }
    }
    return nChanged;
}
