// The reader alone on a generated table of 1,000 parts of 200 rows (about 30 MB): read from a
// file, then every string walked as the loader walks them. Reports MB/s, the peak memory of a
// load and the memory the loaded file holds afterwards, as multiples of the file's size.

#include "kpl/kpl.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

// Fills a cell with spaces up to its column width and leaves a longer one as it is: '1%'(!) has 7
// characters and gets 3 spaces in a column of 10, while 'THT_AXIAL' with its quotes has 11 and
// pushes the rest of its row one place right.
std::string padded(std::string cell, size_t width) {
    if (cell.size() < width) {
        cell.append(width - cell.size(), ' ');
    }
    return cell;
}

// Builds the whole table as one string. Every cell comes from the part and row indices, so equal
// arguments give the same bytes on every run.
std::string generateTable(int parts, int rows) {
    std::string out = "FILE_TYPE = MULTI_PHYS_TABLE;\n\n";
    const std::string banner = "{" + std::string(88, '=') + "}\n";
    static const char* const kPacks[] = {"SMD_0402", "SMD_0603", "SMD_0805", "THT_AXIAL"};
    static const char* const kTols[] = {"1%", "2%", "5%", "10%"};
    for (int p = 0; p < parts; ++p) {
        const std::string part = "RES_FAMILY_" + std::to_string(p);
        out += "PART '" + part + "'\nCLASS=DISCRETE\nDESCRIPTION=Generated resistor family " +
               std::to_string(p) + "\nNOTE=''\n\n" + banner;
        // The cells of each row below must follow the order of these columns: three before the
        // equals sign, four after it.
        out += ":PACK_TYPE  | VALUE      | TOL(OPT)   = PART_NUMBER          | POWER      | "
               "MAKER                | DESCRIPTION                    ;\n" +
               banner;
        for (int r = 0; r < rows; ++r) {
            // The row index makes the value differ between the rows of a part, which matters
            // because pack and tolerance repeat every 4 rows. Part 12, row 0 gives 1.2K.
            const std::string value = std::to_string(r + 1) + "." + std::to_string(p % 10) + "K";
            const std::string tol = kTols[r % 4];
            std::string line = " " + padded("'" + std::string(kPacks[r % 4]) + "'", 10) + " | " +
                               padded("'" + value + "'", 10) + " | " +
                               padded("'" + tol + "'(!)", 10) + " = ";
            line += padded("'RF" + std::to_string(p) + "-" + std::to_string(r) + "-A'", 20) +
                    " | " + padded("'0.125W'", 10) + " | " + padded("'Norwell Passive'", 20) +
                    " | " + padded("'Thick film, " + value + " " + tol + "'", 30);
            // Every third row gets two extra properties after a colon; with 200 rows that is 67 of
            // them, r = 0 to 198.
            if (r % 3 == 0) {
                line += " : TCR = '100ppm/K' , HEIGHT = '0.45mm'";
            }
            out += line + "\n";
        }
        out += "\nEND_PART\n\n";
    }
    out += "END.\n\n";
    return out;
}

// Summing the lengths makes strlen read each name and value to its end. The generator yields a
// null handle when it is done and is stopped afterwards.
size_t walkProps(kplHandle object, int propClass) {
    size_t n = 0;
    kplHandle gen = kplStartGenProps(object, propClass);
    while (kplHandle prop = kplGenProps(gen)) {
        n += std::strlen(kplPropName(prop)) + std::strlen(kplPropValue(prop));
    }
    kplStopGen(gen);
    return n;
}

// Generators are nested here: the one over the parts stays open while each part's properties and
// rows are walked with their own.
size_t walk(kplHandle file) {
    size_t n = 0;
    kplHandle parts = kplStartGenPpts(file);
    while (kplHandle part = kplGenPpts(parts)) {
        n += std::strlen(kplPptName(part));
        n += walkProps(part, kplPropGlobal) + walkProps(part, kplPropKey) +
             walkProps(part, kplPropInjected);
        kplHandle rows = kplStartGenPptParts(part);
        while (kplHandle row = kplGenPptParts(rows)) {
            n += std::strlen(kplPptPartName(row)) + std::strlen(kplPptPartSubtypeString(row));
            n += walkProps(row, kplPropKey) + walkProps(row, kplPropInjected) +
                 walkProps(row, kplPropAdded);
        }
        kplStopGen(rows);
    }
    kplStopGen(parts);
    return n;
}

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matches only at the start of the line. For a line such as "VmRSS: 5120 kB", stol skips
        // the blanks, stops at the unit and gives 5120.
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::strlen(field)));
        }
    }
    return 0;
}

// Starts a new peak from the current resident size (Linux: writing 5 to clear_refs).
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void failOnReport(const char* text, int code) {
    if (code != 47) {
        std::fprintf(stderr, "unexpected report %d: %s\n", code, text);
        std::abort();
    }
}

void BM_ReadGeneratedTable(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "kpl_read_bench.vok").string();
    size_t size = 0;
    {
        // The text lives only in this block, so its memory is released before the baseline is
        // taken.
        const std::string text = generateTable(1000, 200);
        size = text.size();
        std::ofstream(path, std::ios::binary) << text;
    }
    kplErrorSetHandler(failOnReport);
    // The memory of one load, measured before the timed loads have left freed memory behind.
    malloc_trim(0);
    // The peak is reset before the baseline is read and the load comes last, so earlier peaks do
    // not count.
    resetPeak();
    const long before = statusKb("VmRSS:");
    kplHandle first = kplLoadPptFile(kplSetupPptView(), path.c_str(), 1);
    benchmark::DoNotOptimize(walk(first));
    const double added = static_cast<double>(statusKb("VmHWM:") - before) * 1024.0;
    // Read while the first file is still loaded; after the delete below it would no longer show
    // what a loaded file holds.
    const double held = static_cast<double>(statusKb("VmRSS:") - before) * 1024.0;
    kplDeleteObj(first, 0);
    for (auto _ : state) {
        kplHandle file = kplLoadPptFile(kplSetupPptView(), path.c_str(), 1);
        if (!file) {
            state.SkipWithError("the generated table was refused");
            break;
        }
        benchmark::DoNotOptimize(walk(file));
        // Deleting is inside the timed loop, so the rate covers load, walk and release together.
        kplDeleteObj(file, 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
    state.counters["peak_rss_x_file"] = added / static_cast<double>(size);
    state.counters["held_rss_x_file"] = held / static_cast<double>(size); // while the loader reads
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadGeneratedTable)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
