#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "command_input.h"
#include "command_line.h"
#include "command_output.h"
#include "commands.h"
#include "kpl/part_scan.h"
#include "loaded_table.h"
#include "readable_file.h"
#include "table_command_paths.h"
#include "table_io.h"
#include "vok/file/file_output.h"
#include "vok/file/parser.h"
#include "vok/file/table_csv.h"
#include "vok/file/table_json.h"

namespace {

// The comparison is exact in case. The size test comes first because the unsigned subtraction
// would wrap for an s shorter than tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct ExportRequest {
    std::string format;
    std::string partName;
    bool havePart = false;
    std::string output;
};

// Hands the text that write makes to standard output or into the output file; the exit status.
// write returns false when reading the table failed part way: the output file is left as it was.
int writeOutput(const ExportRequest& request, const std::function<bool(std::ostream&)>& write,
                std::ostream& out, std::ostream& err) {
    if (request.output.empty() || request.output == "-") {
        if (!write(out)) {
            err << "vok export: the table could not be read to its end; the output is cut short\n";
            return 2;
        }
        return VokFinishOutput(out, "export", err) ? 0 : 2;
    }
    CFileException error;
    bool abandoned = false;
    if (!VokWriteFileStreamed(request.output.c_str(), write, &error, &abandoned)) {
        if (abandoned) {
            err << "vok export: the table could not be read to its end; '" << request.output
                << "' is unchanged\n";
            return 2;
        }
        err << "vok export: cannot write '" << request.output
            << "': " << error.GetErrorMessage().GetString() << "; the file is unchanged\n";
        return 2;
    }
    return 0;
}

// Writes the loaded table, or only part of it, as the request asks.
int exportLoaded(const ExportRequest& request, CVokPartList& list, CVokDocPartObj* part,
                 std::ostream& out, std::ostream& err) {
    // CSV that import would read back differently is refused before the output is touched.
    CVokRowsCsv csv;
    std::string refusal;
    if (request.format == "csv" && !csv.Plan(list, part, &refusal)) {
        err << "vok export: " << refusal << "; export as JSON to keep it; nothing written\n";
        return 1;
    }
    auto write = [&](std::ostream& stream) {
        if (request.format == "csv") {
            csv.Write(stream);
            return true;
        }
        if (part == nullptr) {
            VokWriteTableJson(list, stream);
            return true;
        }
        // A table of the one part: linked into a list of its own for the time of the write.
        CVokPartList one;
        one.AddObj(part, 0);
        VokWriteTableJson(one, stream);
        one.DeleteAllObjects(0);
        return true;
    };
    return writeOutput(request, write, out, err);
}

int exportByModel(const ExportRequest& request, const VokInput& input, std::ostream& out,
                  std::ostream& err) {
    VokLoadedTable table;
    if (const int status =
            VokLoadTableReporting(table.list, input.path(), err, nullptr, input.name())) {
        return status;
    }
    CVokDocPartObj* part = nullptr;
    if (request.havePart) {
        part = VokFindPartNoCase(table.list, request.partName);
        if (part == nullptr) {
            err << "vok export: '" << input.name() << "' has no part '" << request.partName
                << "'\n";
            return 2;
        }
    }
    return exportLoaded(request, table.list, part, out, err);
}

// What a first scan of the table finds out before anything is written: whether the reader takes
// the file, which part --part names, and for CSV the plan of the columns with the refusal it
// leads to, if any.
class PlanSink : public kplPartSink {
public:
    PlanSink(const ExportRequest& request, CVokRowsCsv& csv)
        : m_request(request), m_csv(csv), m_wanted(request.partName.c_str()) {
        m_csv.Begin(!request.havePart);
    }
    void part(const kplScanPart& part) override {
        const size_t index = m_parts++;
        if (m_request.havePart) {
            // The first part of the name, as the model's search finds it.
            if (m_found || CString(part.name).CompareNoCase(m_wanted) != 0) {
                return;
            }
            m_found = true;
            m_index = index;
            if (csv() && !m_csv.PlanHeader(part, &m_refusal)) {
                m_refused = true;
            } else if (csv() && !m_csv.PlanRows(0, part, &m_refusal)) {
                m_refused = true;
            }
            return;
        }
        if (!csv() || m_headerRefused) {
            return;
        }
        // Every header is planned before any row, so a header's refusal wins over a row's
        // before it, as it does for the whole model.
        if (!m_csv.PlanHeader(part, &m_headerRefusal)) {
            m_headerRefused = true;
            return;
        }
        if (!m_refused && !m_csv.PlanRows(index, part, &m_refusal)) {
            m_refused = true;
        }
    }

    bool found() const { return m_found; }
    size_t index() const { return m_index; }
    // Why the CSV export is refused; empty when it is not.
    std::string refusal() const {
        return m_headerRefused ? m_headerRefusal : m_refused ? m_refusal : std::string();
    }

private:
    bool csv() const { return m_request.format == "csv"; }

    const ExportRequest& m_request;
    CVokRowsCsv& m_csv;
    const CString m_wanted;
    size_t m_parts = 0;
    bool m_found = false;
    size_t m_index = 0;
    bool m_headerRefused = false;
    std::string m_headerRefusal;
    bool m_refused = false;
    std::string m_refusal;
};

// Writes the parts as the reader's scan hands them on: all of them, or only the one at index.
class WriteSink : public kplPartSink {
public:
    WriteSink(const ExportRequest& request, CVokRowsCsv& csv, std::ostream& out,
              const PlanSink& plan)
        : m_request(request), m_csv(csv), m_out(out), m_plan(plan) {
        if (csv_()) {
            m_csv.WriteHeading(out);
        } else {
            m_json = std::make_unique<CVokTableJsonWriter>(out);
        }
    }
    void part(const kplScanPart& part) override {
        const size_t index = m_parts++;
        if (m_request.havePart && index != m_plan.index()) {
            return;
        }
        if (csv_()) {
            m_csv.WriteRows(m_request.havePart ? 0 : index, part, m_out);
        } else {
            m_json->WritePart(part);
        }
    }
    void Finish() {
        if (csv_()) {
            m_csv.Finish(m_out);
        } else {
            m_json->Finish();
        }
    }

private:
    bool csv_() const { return m_request.format == "csv"; }

    const ExportRequest& m_request;
    CVokRowsCsv& m_csv;
    std::ostream& m_out;
    const PlanSink& m_plan;
    std::unique_ptr<CVokTableJsonWriter> m_json;
    size_t m_parts = 0;
};

// The text for standard output while another thread's scan has yet to tell whether the file
// reads: held back up to a bound (then the writer waits for the answer), handed on once the file
// is known to read, dropped when it is refused.
class HeldOutput : public VokRunSink {
public:
    HeldOutput(std::ostream& out, size_t bound, const std::function<bool()>& verdict)
        : m_out(out), m_bound(bound), m_verdict(verdict) {}
    // Whether the file reads; asked once, then known.
    bool Reads() {
        if (!m_known) {
            m_reads = m_verdict();
            m_known = true;
        }
        if (m_reads && !m_held.empty()) {
            m_out.write(m_held.data(), static_cast<std::streamsize>(m_held.size()));
            std::string().swap(m_held);
        }
        return m_reads;
    }
    bool Refused() const { return m_known && !m_reads; }
    void Settle(bool known, bool reads) {
        if (known && !m_known) {
            m_known = true;
            m_reads = reads;
        }
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (m_known && m_reads) {
            Reads();
            m_out.write(s, n);
        } else if (!m_known) {
            m_held.append(s, static_cast<size_t>(n));
            if (m_held.size() >= m_bound) {
                Reads();
            }
        }
        return n;
    }

private:
    std::ostream& m_out;
    const size_t m_bound;
    const std::function<bool()>& m_verdict;
    std::string m_held;
    bool m_known = false;
    bool m_reads = false;
};

// Stops the writing scan once the file is known to be refused; the reader takes it as any
// failure of its own (kpl/part_scan.h), which is why it is a std::exception.
struct RefusedMeanwhile : std::runtime_error {
    RefusedMeanwhile() : std::runtime_error("refused") {}
};

void noReport(const char*, int) {}

// The whole table as JSON to standard output: the scan that tells whether the file reads runs
// on a thread of its own while this one writes, holding the text back until it is told. Returns
// -1 when no thread could be had.
int exportJsonBesideTheCheck(const ExportRequest& request, const VokInput& input,
                             const std::string& text, std::ostream& out, std::ostream& err) {
    struct NoSink : kplPartSink {
        void part(const kplScanPart&) override {}
    };
    const char* path = input.path().c_str();
    std::atomic<int> verdict{-1};
    bool written = false;
    {
        theParseErrorList.RemoveAll();
        // Neither scan's reports are needed: a refused file is exported the model's way.
        const CVokReportHandlerScope handler(noReport);
        std::thread check;
        try {
            check = std::thread([&] {
                NoSink none;
                verdict = kplScanPptMemory(text.data(), text.size(), path, none);
            });
        } catch (const std::system_error&) {
            return -1;
        }
        // However this scope is left, the thread is waited for.
        struct Joined {
            std::thread& thread;
            ~Joined() {
                if (thread.joinable()) {
                    thread.join();
                }
            }
        } joined{check};
        const std::function<bool()> wait = [&] {
            check.join();
            return verdict.load() == 1;
        };
        HeldOutput held(out, std::max(text.size() / 4, size_t{1} << 20), wait);
        {
            std::ostream stream(&held);
            CVokRowsCsv unused;
            PlanSink all(request, unused);
            struct Writer : WriteSink {
                Writer(const ExportRequest& r, CVokRowsCsv& c, std::ostream& o, const PlanSink& p,
                       HeldOutput& h, std::atomic<int>& v)
                    : WriteSink(r, c, o, p), held(h), verdict(v) {}
                void part(const kplScanPart& part) override {
                    const int known = verdict.load();
                    held.Settle(known >= 0, known == 1);
                    if (held.Refused()) {
                        throw RefusedMeanwhile();
                    }
                    WriteSink::part(part);
                }
                HeldOutput& held;
                std::atomic<int>& verdict;
            } sink(request, unused, stream, all, held, verdict);
            written = kplScanPptMemory(text.data(), text.size(), path, sink) != 0;
            if (written && held.Reads()) {
                sink.Finish();
                stream.flush();
            }
        }
        if (check.joinable()) {
            check.join();
        }
        if (verdict.load() != 1) {
            return exportByModel(request, input, out, err);
        }
    }
    if (!written) {
        err << "vok export: the table could not be read to its end; the output is cut short\n";
        return 2;
    }
    return VokFinishOutput(out, "export", err) ? 0 : 2;
}

// Exports from the reader's scan of the file, without the model: a first scan finds out whether
// the reader takes the file and plans what is written, a second one writes each part as the
// reader hands it on. A file the reader refuses is exported the model's way, whose messages say
// why. Only the whole table as JSON into a file is written in one scan.
int exportByScan(const ExportRequest& request, const VokInput& input, std::ostream& out,
                 std::ostream& err) {
    if (!VokCheckReadable(input.path(), err)) {
        return 2;
    }
    // Read once for both scans.
    std::string text;
    if (!VokReadWholeFile(input.path(), text, err)) {
        return 2;
    }
    const char* path = input.path().c_str();
    CVokRowsCsv csv;
    PlanSink plan(request, csv);
    auto write = [&](std::ostream& stream) {
        theParseErrorList.RemoveAll();
        const CVokReportHandlerScope handler(OnParseError);
        WriteSink sink(request, csv, stream, plan);
        const bool read = kplScanPptMemory(text.data(), text.size(), path, sink) != 0;
        sink.Finish();
        return read;
    };
    const bool toFile = !request.output.empty() && request.output != "-";
    if (toFile && request.format != "csv" && !request.havePart) {
        // The whole table as JSON needs no plan: one scan writes it into the file's new copy,
        // which a refused file leaves unused.
        CFileException error;
        bool abandoned = false;
        if (VokWriteFileStreamed(request.output.c_str(), write, &error, &abandoned)) {
            return 0;
        }
        if (abandoned) {
            return exportByModel(request, input, out, err);
        }
        err << "vok export: cannot write '" << request.output
            << "': " << error.GetErrorMessage().GetString() << "; the file is unchanged\n";
        return 2;
    }
    if (!toFile && request.format != "csv" && !request.havePart) {
        if (const int status = exportJsonBesideTheCheck(request, input, text, out, err);
            status >= 0) {
            return status;
        }
    }
    {
        theParseErrorList.RemoveAll();
        const CVokReportHandlerScope handler(OnParseError);
        if (kplScanPptMemory(text.data(), text.size(), path, plan) == 0) {
            return exportByModel(request, input, out, err);
        }
    }
    if (request.havePart && !plan.found()) {
        err << "vok export: '" << input.name() << "' has no part '" << request.partName << "'\n";
        return 2;
    }
    if (const std::string refusal = plan.refusal(); !refusal.empty()) {
        err << "vok export: " << refusal << "; export as JSON to keep it; nothing written\n";
        return 1;
    }
    return writeOutput(request, write, out, err);
}

} // namespace

int VokExportCommandBy(VokTablePath path, const std::vector<std::string>& args, std::ostream& out,
                       std::ostream& err) {
    VokArgs parsed;
    if (const int status = VokParseArgs("export", args, parsed, out, err); status >= 0) {
        return status;
    }
    ExportRequest request;
    request.format = parsed.value("format");
    request.partName = parsed.value("part");
    request.havePart = parsed.has("part");
    request.output = parsed.value("output");
    if (parsed.operands.empty()) {
        return VokUsageError("export", "no table given", err);
    }
    if (parsed.operands.size() > 1) {
        return VokUsageError("export", "one table at a time", err);
    }
    VokInput input;
    if (const int status =
            input.Open(parsed.operands[0], parsed.value("stdin-filename"), "export", err)) {
        return status;
    }
    if (request.format.empty()) {
        request.format = endsWith(request.output, ".csv") ? "csv" : "json";
    }
    return path == VokTablePath::model ? exportByModel(request, input, out, err)
                                       : exportByScan(request, input, out, err);
}

int VokExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return VokExportCommandBy(VokTablePath::parts, args, out, err);
}
