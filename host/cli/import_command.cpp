#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "command_input.h"
#include "command_line.h"
#include "command_output.h"
#include "commands.h"
#include "diagnostics.h"
#include "kpl/kpl_file.h"
#include "loaded_table.h"
#include "readable_file.h"
#include "table_command_paths.h"
#include "table_io.h"
#include "vok/check/check_run.h"
#include "vok/file/file_output.h"
#include "vok/file/parser.h"
#include "vok/file/safe_save.h"
#include "vok/file/table_csv.h"
#include "vok/file/table_json.h"
#include "vok/file/table_text.h"
#include "vok/model/model_delete.h"

namespace {

// Only s is lowered, and only its ASCII letters, so tail must be given in lower case: "ROWS.CSV"
// matches ".csv", but no name would match ".CSV".
bool endsWith(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) {
        return false;
    }
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = s[s.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != tail[i]) {
            return false;
        }
    }
    return true;
}

int importJson(const VokInput& in, const std::string& output, std::ostream& err) {
    const std::string& input = in.path();
    VokLoadedTable table;
    {
        std::string text;
        if (!VokReadWholeFile(input, text, err)) {
            return 2;
        }
        std::string error;
        if (!VokReadTableJson(text, table.list, &error)) {
            err << VokInputProblemLine(in.name(), error) << "\n";
            err << "vok import: nothing written\n";
            return 1;
        }
    } // the text goes before the check reads the table again
    return VokCheckAndWriteTable(table.list, output, "import", err, in.name());
}

// A table written into a file's new copy one part at a time, the table never standing whole in
// the model: each part is written as it stands in the table's text and checked as a save checks
// a table (read back from memory without a report of the reader and the same), before it is
// handed on. False from Take or Finish: a problem of some kind, for the whole table's way to
// name; the new copy is then to be given up.
class CheckedParts {
public:
    CheckedParts(std::ostream& file, const std::string& output)
        : m_file(file), m_checkName(output.c_str()), m_textOut(m_text), m_writer(m_textOut) {
        m_file << m_text;
        m_size = m_text.size();
    }

    bool Take(CVokDocPartObj& part) {
        // Two parts of one name, letter case ignored, fail the check of the whole table.
        CString upper = part.GetName();
        upper.MakeUpper();
        if (!m_names.insert(upper.str()).second) {
            return false;
        }
        m_text.clear();
        m_writer.WritePart(part);
        m_alone.assign(kVokFileHeader);
        m_alone += m_text;
        m_alone += kVokFileEnd;
        CVokPartList one;
        one.AddObj(&part, 0);
        const bool same = VokReadsBackSame(one, m_checkName, m_alone);
        one.DeleteAllObjects(0);
        m_size += m_text.size();
        // The reader takes no file of the limit's size, however well its parts read.
        if (!same || m_size + kVokFileEnd.size() >= kpl::kMaxTextSize) {
            return false;
        }
        m_file << m_text;
        return static_cast<bool>(m_file);
    }

    bool Finish() {
        // A table of no parts is left to the whole check.
        if (m_names.empty()) {
            return false;
        }
        m_text.clear();
        m_writer.Finish();
        m_file << m_text;
        return static_cast<bool>(m_file);
    }

private:
    std::ostream& m_file;
    const CString m_checkName;
    std::string m_text;
    CVokStringOutput m_textOut;
    CVokPartTextWriter m_writer;
    std::string m_alone;
    size_t m_size = 0;
    std::unordered_set<std::string> m_names;
};

// Writes output through write part by part (CheckedParts); when write gives up, the file is left
// as it was and whole() imports the table the whole table's way, to say what is wrong.
int writeByParts(const std::string& output, const std::function<bool(std::ostream&)>& write,
                 const std::function<int()>& whole, std::ostream& err) {
    bool abandoned = false;
    const CVokSaveResult saved = VokSaveFileWrittenBy(output.c_str(), write, &abandoned);
    if (abandoned) {
        return whole();
    }
    if (!saved.Succeeded()) {
        CFileException error = saved.error;
        err << "vok import: cannot write '" << output
            << "': " << error.GetErrorMessage().GetString() << "; the file is unchanged\n";
        return 2;
    }
    return 0;
}

// Imports the JSON part by part: each part, once read, goes through CheckedParts into the
// output's new copy and is freed.
int importJsonByParts(const VokInput& in, const std::string& output, std::ostream& err) {
    std::string json;
    if (!VokReadWholeFile(in.path(), json, err)) {
        return 2;
    }
    auto write = [&](std::ostream& file) {
        CheckedParts parts(file, output);
        std::string error;
        return VokReadTableJsonParts(
                   json, [&](CVokDocPartObj& part) { return parts.Take(part); }, &error) &&
               parts.Finish();
    };
    return writeByParts(
        output, write,
        [&] {
            std::string().swap(json);
            return importJson(in, output, err);
        },
        err);
}

unsigned long theReportsOfTheTable = 0;
void countReport(const char*, int) {
    ++theReportsOfTheTable;
}

int importCsv(const VokInput& in, const std::string& partName, const std::string& into,
              const std::string& output, bool dropIgnored, std::ostream& err) {
    const std::string& input = in.path();
    VokLoadedTable table;
    std::vector<CVokCheckProblem> ignored;
    if (const int status = VokLoadTableReporting(table.list, into, err, &ignored)) {
        return status;
    }
    if (const int status = VokRefuseToDropIgnoredText(into, ignored, dropIgnored, "import", err)) {
        return status;
    }
    CVokDocPartObj* part = VokFindPartNoCase(table.list, partName);
    if (part == nullptr) {
        err << "vok import: '" << into << "' has no part '" << partName << "'; nothing written\n";
        return 1;
    }
    std::vector<CVokDocRowObj*> removed;
    {
        std::string text;
        if (!VokReadWholeFile(input, text, err)) {
            return 2;
        }
        std::string error;
        if (!VokReplaceRowsFromCsv(*part, text, removed, &error)) {
            err << VokInputProblemLine(in.name(), error) << "\n";
            err << "vok import: nothing written\n";
            return 1;
        }
    }
    for (CVokDocRowObj* row : removed) {
        VokDeleteRow(row);
    }
    return VokCheckAndWriteTable(table.list, output, "import", err, into);
}

// Imports the CSV into the table part by part: the reader's table is loaded, but the model holds
// one part at a time, each going through CheckedParts into the output's new copy; the part
// named gets the CSV's rows first. A table the reader says anything about (text after END.
// included), a part that is not there, CSV it refuses or any other problem goes the whole
// table's way.
int importCsvByParts(const VokInput& in, const std::string& partName, const std::string& into,
                     const std::string& output, bool dropIgnored, std::ostream& err) {
    auto whole = [&] { return importCsv(in, partName, into, output, dropIgnored, err); };
    if (!VokCheckReadable(into, err)) {
        return 2;
    }
    std::string csv;
    {
        std::ostringstream unread; // the whole table's way says it, in its turn
        if (!VokReadWholeFile(in.path(), csv, unread)) {
            return whole();
        }
    }
    auto table = std::make_unique<VokLoadedTable>();
    CVokParser& parser = table->list.GetParser();
    theParseErrorList.RemoveAll();
    theReportsOfTheTable = 0;
    int opened;
    {
        const CVokReportHandlerScope handler(countReport);
        parser.SetFileName(CString(into.c_str()));
        opened = parser.Open();
    }
    if (opened != 0 || theReportsOfTheTable != 0) {
        return whole();
    }
    const CString wanted(partName.c_str());
    auto write = [&](std::ostream& file) {
        CheckedParts parts(file, output);
        bool found = false;
        int read;
        for (;;) {
            VokDeleteAllParts(table->list);
            if ((read = table->list.ReadNextPart()) != 1) {
                break;
            }
            CVokDocPartObj& part = *VokAsPart(table->list.GetList(0)->GetHead());
            if (!found && part.GetName().CompareNoCase(wanted) == 0) {
                found = true;
                std::vector<CVokDocRowObj*> removed;
                std::string error;
                if (!VokReplaceRowsFromCsv(part, csv, removed, &error)) {
                    return false;
                }
                for (CVokDocRowObj* row : removed) {
                    VokDeleteRow(row);
                }
            }
            if (!parts.Take(part)) {
                return false;
            }
        }
        return read == 0 && found && parts.Finish();
    };
    return writeByParts(
        output, write,
        [&] {
            table.reset();
            std::string().swap(csv);
            return whole();
        },
        err);
}

} // namespace

int VokImportCommandBy(VokTablePath path, const std::vector<std::string>& args, std::ostream& out,
                       std::ostream& err) {
    VokArgs parsed;
    if (const int status = VokParseArgs("import", args, parsed, out, err); status >= 0) {
        return status;
    }
    std::string format = parsed.value("format");
    const std::string partName = parsed.value("part");
    const std::string into = parsed.value("into");
    const std::string output = parsed.value("output");
    if (parsed.operands.empty()) {
        return VokUsageError("import", "no input given", err);
    }
    if (parsed.operands.size() > 1) {
        return VokUsageError("import", "one input at a time", err);
    }
    const std::string& input = parsed.operands[0];
    const std::string stdinName = parsed.value("stdin-filename");
    const std::string named = VokIsStandardInputName(input) ? stdinName : input;
    if (format.empty()) {
        format = endsWith(named, ".csv") ? "csv" : endsWith(named, ".json") ? "json" : "";
    }
    if (format != "json" && format != "csv") {
        return VokUsageError("import",
                             "give --format json or csv, or an input ending in .json or .csv", err);
    }
    if (format == "json" && (output.empty() || !partName.empty() || !into.empty())) {
        return VokUsageError("import", "JSON input takes -o TABLE.vok only", err);
    }
    if (format == "csv" && (partName.empty() || into.empty())) {
        return VokUsageError("import", "CSV input needs --part NAME and --into TABLE.vok", err);
    }
    VokInput in;
    if (const int status = in.Open(input, stdinName, "import", err)) {
        return status;
    }
    if (format == "json") {
        return path == VokTablePath::model ? importJson(in, output, err)
                                           : importJsonByParts(in, output, err);
    }
    const std::string target = output.empty() ? into : output;
    const bool dropIgnored = parsed.has("drop-ignored");
    return path == VokTablePath::model
               ? importCsv(in, partName, into, target, dropIgnored, err)
               : importCsvByParts(in, partName, into, target, dropIgnored, err);
}

int VokImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return VokImportCommandBy(VokTablePath::parts, args, out, err);
}
