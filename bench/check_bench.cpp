#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>

#include "table_generator.h"
#include "vok/check/check_run.h"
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

} // namespace

BENCHMARK_MAIN();
