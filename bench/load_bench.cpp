#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_support.h"
#include "table_generator.h"
#include "vok/file/part_list.h"

namespace {

// Run in a fresh process: the peak resident memory that one load adds, as a multiple of the
// file's size. The reader's data and the model are both alive at the end of a load.
int measurePeak(const char* path) {
    std::ifstream probe(path, std::ios::binary | std::ios::ate);
    const double fileKb = static_cast<double>(probe.tellg()) / 1024.0;
    const long before = VokResidentKb();
    auto* list = new CVokPartList;
    if (list->LoadFile(path) != 1) {
        std::fprintf(stderr, "the generated table was refused\n");
        return 1;
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of one load: %.1f MB for a %.1f MB file (%.2f times its size)\n",
                static_cast<double>(usage.ru_maxrss - before) / 1024.0, fileKb / 1024.0,
                static_cast<double>(usage.ru_maxrss - before) / fileKb);
    return 0;
}

// Reads the generated table of 1,000 parts of 200 rows into the model; bytes/s is the read rate.
void BM_LoadGeneratedTable(benchmark::State& state) {
    const std::string& path = VokGeneratedTableFile("load-bench");
    std::ifstream probe(path, std::ios::binary | std::ios::ate);
    const auto fileSize = static_cast<double>(probe.tellg());
    for (auto _ : state) {
        auto* list = new CVokPartList;
        if (list->LoadFile(path.c_str()) != 1) {
            state.SkipWithError("the generated table was refused");
        }
        state.PauseTiming();
        VokFreeParts(*list);
        delete list;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fileSize));
    state.counters["file_MB"] = fileSize / 1e6;
}
BENCHMARK(BM_LoadGeneratedTable)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        return measurePeak(argv[2]);
    }
    VokRunPeakChild(argv[0], VokGeneratedTableFile("load-bench"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VokRemoveGeneratedTableFile("load-bench");
    return 0;
}
