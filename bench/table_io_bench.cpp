/*
 * Measures converting a generated part table between the model and its JSON and CSV forms, first
 * in memory and then through the export and import commands with their files. Before the
 * benchmarks, main starts this same program once for each of load, export and import, and each
 * child prints the peak memory of its one operation. Parent and children work on the same table
 * file and JSON file, whose paths go over on the command line. The parent removes both files after
 * the last benchmark.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "bench_support.h"
#include "cli/commands.h"
#include "table_generator.h"
#include "vok/file/part_list.h"
#include "vok/file/table_csv.h"
#include "vok/file/table_json.h"
#include "vok/model/model_delete.h"

namespace {

// Opening at the end makes tellg the file's size. The result is in units of 1,000,000 bytes, and a
// file that cannot be opened gives -1 / 1e6.
double fileMb(const std::string& path) {
    std::ifstream probe(path, std::ios::binary | std::ios::ate);
    return static_cast<double>(probe.tellg()) / 1e6;
}

const std::string& jsonFile() {
    // Runs on the first call only; later calls return the same path. The stream closes as the
    // lambda returns, so the JSON is flushed before a caller reads it.
    static const std::string path = [] {
        const std::string p = "/tmp/vok-table-io-" + std::to_string(getpid()) + ".json";
        CVokPartList list;
        list.LoadFile(VokGeneratedTableFile("table-io").c_str());
        std::ofstream out(p, std::ios::binary);
        VokWriteTableJson(list, out);
        VokFreeParts(list);
        return p;
    }();
    return path;
}

// The stream-buffer iterators take the bytes as they are, whitespace included; a file that cannot
// be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The command's output goes into strings, so it does not mix with the benchmark's report; its
// error text is printed only when the status is not 0.
int runCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = VokRunCommand(args, out, err);
    if (status != 0) {
        std::fprintf(stderr, "%s", err.str().c_str());
    }
    return status;
}

// The model to JSON text in memory; bytes/s counts the table file's bytes.
void BM_ExportJson(benchmark::State& state) {
    CVokPartList list;
    list.LoadFile(VokGeneratedTableFile("table-io").c_str());
    // Declared outside the loop because the last text's size is reported after it.
    std::string text;
    for (auto _ : state) {
        std::ostringstream out;
        VokWriteTableJson(list, out);
        text = out.str();
        benchmark::DoNotOptimize(text.data());
    }
    // The rate counts the table's bytes, not the JSON's, so export and import can be compared: 10
    // rounds of a 40 MB table count as 10 * 40 * 1e6 = 400,000,000 bytes.
    const double table = fileMb(VokGeneratedTableFile("table-io"));
    state.SetBytesProcessed(
        static_cast<int64_t>(static_cast<double>(state.iterations()) * table * 1e6));
    state.counters["table_MB"] = table;
    state.counters["json_MB"] = static_cast<double>(text.size()) / 1e6;
    VokFreeParts(list);
}
BENCHMARK(BM_ExportJson)->Unit(benchmark::kMillisecond)->MinTime(2);

// JSON text to the model.
void BM_ImportJson(benchmark::State& state) {
    const std::string text = readAll(jsonFile());
    for (auto _ : state) {
        CVokPartList list;
        std::string error;
        if (!VokReadTableJson(text, list, &error)) {
            state.SkipWithError(error.c_str());
        }
        // Freeing the parts is kept off the clock, so that the time is that of reading.
        state.PauseTiming();
        VokFreeParts(list);
        state.ResumeTiming();
    }
    const double table = fileMb(VokGeneratedTableFile("table-io"));
    state.SetBytesProcessed(
        static_cast<int64_t>(static_cast<double>(state.iterations()) * table * 1e6));
    state.counters["table_MB"] = table;
    state.counters["json_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ImportJson)->Unit(benchmark::kMillisecond)->MinTime(2);

// The rows of every part as CSV.
void BM_ExportCsv(benchmark::State& state) {
    CVokPartList list;
    list.LoadFile(VokGeneratedTableFile("table-io").c_str());
    size_t size = 0;
    for (auto _ : state) {
        std::ostringstream out;
        VokWriteRowsCsv(list, nullptr, out);
        size = out.str().size();
    }
    const double table = fileMb(VokGeneratedTableFile("table-io"));
    state.SetBytesProcessed(
        static_cast<int64_t>(static_cast<double>(state.iterations()) * table * 1e6));
    state.counters["csv_MB"] = static_cast<double>(size) / 1e6;
    VokFreeParts(list);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->MinTime(2);

// 200,000 rows of one part replaced from CSV; bytes/s counts the CSV's bytes.
void BM_ImportCsv(benchmark::State& state) {
    CVokPartList list;
    // Only these two counts are set; the rest of the shape keeps its defaults.
    VokTableShape shape;
    shape.parts = 1;
    shape.rowsPerPart = 200000;
    VokGenerateTable(list, shape);
    CVokDocPartObj* part = VokAsPart(list.GetObjAt(0, 0));
    // The CSV comes from the part it will replace, so every round brings in the same rows.
    std::ostringstream out;
    VokWriteRowsCsv(list, part, out);
    const std::string text = out.str();
    for (auto _ : state) {
        std::vector<CVokDocRowObj*> removed;
        std::string error;
        if (!VokReplaceRowsFromCsv(*part, text, removed, &error)) {
            state.SkipWithError(error.c_str());
        }
        state.PauseTiming();
        // The replaced rows come back in the vector and are the caller's to delete; otherwise they
        // would pile up with every round.
        for (CVokDocRowObj* row : removed) {
            VokDeleteRow(row);
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["csv_MB"] = static_cast<double>(text.size()) / 1e6;
    VokFreeParts(list);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->MinTime(2);

// The commands as a user runs them, files included: `vok export` (load, write JSON) and
// `vok import` (read JSON, check, write the table).
void BM_ExportCommand(benchmark::State& state) {
    const std::string& table = VokGeneratedTableFile("table-io");
    // Calling jsonFile here also makes the JSON file, if need be, before timing starts. The suffix
    // keeps the output from overwriting it.
    const std::string out = jsonFile() + ".out";
    for (auto _ : state) {
        if (runCommand({"export", table, "-o", out}) != 0) {
            state.SkipWithError("vok export failed");
        }
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(static_cast<double>(state.iterations()) * fileMb(table) * 1e6));
    std::remove(out.c_str());
}
BENCHMARK(BM_ExportCommand)->Unit(benchmark::kMillisecond)->MinTime(3);

// Each round writes the same output file again, and the rate counts the table's bytes as in the
// export.
void BM_ImportCommand(benchmark::State& state) {
    const std::string out = jsonFile() + ".vok";
    for (auto _ : state) {
        if (runCommand({"import", jsonFile(), "-o", out}) != 0) {
            state.SkipWithError("vok import failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(state.iterations()) *
                                                 fileMb(VokGeneratedTableFile("table-io")) * 1e6));
    state.counters["json_MB"] = fileMb(jsonFile());
    std::remove(out.c_str());
}
BENCHMARK(BM_ImportCommand)->Unit(benchmark::kMillisecond)->MinTime(3);

// In a fresh process: the peak resident memory of a load, of `vok export` and of `vok import`.
int measurePeak(const char* what, const std::string& table, const std::string& json) {
    // Taken before any work, so the printed figure leaves out what the process already held. The
    // values are in KB: 10,240 before and 112,640 at the peak print as 100.0 MB.
    const long before = VokResidentKb();
    int status = 0;
    if (std::strcmp(what, "load") == 0) {
        // Not freed: the process ends right after the report, and freeing could not lower a peak
        // already reached.
        auto* list = new CVokPartList;
        status = list->LoadFile(table.c_str()) == 1 ? 0 : 1;
    } else if (std::strcmp(what, "export") == 0) {
        status = runCommand({"export", table, "-o", json + ".peak"});
    } else {
        status = runCommand({"import", json, "-o", json + ".peak.vok"});
    }
    std::printf("peak memory of %s: %.1f MB\n", what,
                static_cast<double>(VokPeakResidentKb() - before) / 1024.0);
    // Both names are tried whichever operation ran; removing a file that does not exist merely
    // fails.
    std::remove((json + ".peak").c_str());
    std::remove((json + ".peak.vok").c_str());
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Checked first, so that a child uses the parent's files and runs no benchmarks.
    if (argc == 5 && std::strcmp(argv[1], "--peak") == 0) {
        return measurePeak(argv[2], argv[3], argv[4]);
    }
    // One process each, because a peak never falls: after a large operation, a smaller one in the
    // same process would show the larger figure.
    for (const char* what : {"load", "export", "import"}) {
        // Empties the parent's buffer before the child prints, which keeps the lines in order when
        // the output goes to a file or pipe.
        std::fflush(stdout);
        const std::string command = std::string(argv[0]) + " --peak " + what + " " +
                                    VokGeneratedTableFile("table-io") + " " + jsonFile();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "the peak run of %s failed\n", what);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(jsonFile().c_str());
    VokRemoveGeneratedTableFile("table-io");
    return 0;
}
