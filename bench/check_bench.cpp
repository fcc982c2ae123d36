#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "table_generator.h"
#include "vok/check/check_run.h"
#include "vok/check/read_back_check.h"
#include "vok/file/line_map.h"
#include "vok/file/part_list.h"

namespace {

// The check a save runs on the generated table of 1,000 parts of 200 rows: the texts the format
// cannot hold, the scratch file written, read back and compared with the table.
void BM_CheckGeneratedTable(benchmark::State& state) {
    CVokPartList list;
    VokGenerateTable(list, VokTableShape{});
    const CString path(("/tmp/vok-check-bench-" + std::to_string(::getpid()) + ".vok").c_str());
    for (auto _ : state) {
        const CVokCheckResult result = VokRunCheck(list, path);
        if (result.outcome != CVokCheckResult::passed) {
            state.SkipWithError("the generated table failed its check");
            break;
        }
    }
    theLineMap.RemoveAll();
    VokFreeParts(list);
}
BENCHMARK(BM_CheckGeneratedTable)->Unit(benchmark::kMillisecond)->MinTime(3);

// The check of a save on the same table: written and read back from memory, no scratch file.
void BM_SaveCheckGeneratedTable(benchmark::State& state) {
    CVokPartList list;
    VokGenerateTable(list, VokTableShape{});
    const CString path(("/tmp/vok-check-bench-" + std::to_string(::getpid()) + ".vok").c_str());
    std::string text;
    for (auto _ : state) {
        const CVokCheckResult result = VokRunSaveCheck(list, path, text);
        if (result.outcome != CVokCheckResult::passed) {
            state.SkipWithError("the generated table failed its check");
            break;
        }
    }
    theLineMap.RemoveAll();
    VokFreeParts(list);
}
BENCHMARK(BM_SaveCheckGeneratedTable)->Unit(benchmark::kMillisecond)->MinTime(3);

// `vok check`'s own way on the same table as a file: read once in pieces on the given number of
// threads beside the one that cuts the file, without the model. Timed by the clock, as the
// caller's thread only cuts.
void BM_ReadBackGeneratedFile(benchmark::State& state) {
    const std::string path = "/tmp/vok-readback-bench-" + std::to_string(::getpid()) + ".vok";
    {
        CVokPartList list;
        VokGenerateTable(list, VokTableShape{});
        std::ofstream out(path, std::ios::binary);
        list.Write(out);
        theLineMap.RemoveAll();
        VokFreeParts(list);
    }
    CVokReadBackOptions options;
    options.threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        if (!VokReadsBackUnchanged(path.c_str(), options)) {
            state.SkipWithError("the generated table did not read back unchanged");
            break;
        }
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadBackGeneratedFile)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

} // namespace

BENCHMARK_MAIN();
