/*
 * Times one command over a folder tree that is written before the timed loop and removed after it,
 * so building the tables adds nothing to the measurement. The process id in the folder's name
 * keeps simultaneous runs apart.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "cli/commands.h"
#include "table_generator.h"
#include "vok/file/line_map.h"
#include "vok/file/part_list.h"

namespace {

// `vok check DIR` on a folder of 1,000 tables of 5 parts of 40 rows each (about 30 KB each), in
// ten subfolders: the files are found, sorted and checked in worker processes.
void BM_CheckFolderOfThousandTables(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("vok-check-folder-bench-" + std::to_string(::getpid()));
    for (int i = 0; i < 1000; ++i) {
        CVokPartList list;
        VokTableShape shape;
        shape.parts = 5;
        shape.rowsPerPart = 40;
        // Each file gets its own seed, 1 to 1000, because equal options would generate equal
        // tables.
        shape.seed = static_cast<std::uint32_t>(i + 1);
        VokGenerateTable(list, shape);
        // Table 237 goes to group7, so each subfolder ends up with 100 files.
        const fs::path sub = dir / ("group" + std::to_string(i % 10));
        fs::create_directories(sub);
        std::ofstream out(sub / ("table" + std::to_string(i) + ".vok"), std::ios::binary);
        list.Write(out);
        theLineMap.RemoveAll();
        VokFreeParts(list);
    }
    for (auto _ : state) {
        std::ostringstream out, err;
        if (VokRunCommand({"check", "-q", dir.string()}, out, err) != 0) {
            state.SkipWithError(
                ("the generated tables failed their check: " + err.str() + out.str().substr(0, 500))
                    .c_str());
            break;
        }
    }
    state.counters["tables"] = 1000;
    // Reached after a failed check too, since the loop is left by break.
    fs::remove_all(dir);
}
BENCHMARK(BM_CheckFolderOfThousandTables)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

BENCHMARK_MAIN();
