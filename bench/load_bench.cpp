#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "table_generator.h"
#include "vok/file/part_list.h"

namespace {

// Heap bytes in use, mapped blocks included.
size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

const std::string& generatedFile() {
    static const std::string path = [] {
        std::string p = "/tmp/vok-load-bench-" + std::to_string(getpid()) + ".vok";
        CVokPartList list;
        VokGenerateTable(list, VokTableShape{});
        std::ofstream out(p, std::ios::binary);
        list.Write(out);
        VokFreeParts(list);
        return p;
    }();
    return path;
}

// Reads the generated table of 1,000 parts of 200 rows into the model. bytes/s is the read rate;
// heap_x is what the loaded table holds (reader data and model, both alive after a load) as a
// multiple of the file's size.
void BM_LoadGeneratedTable(benchmark::State& state) {
    const std::string& path = generatedFile();
    std::ifstream probe(path, std::ios::binary | std::ios::ate);
    const auto fileSize = static_cast<double>(probe.tellg());
    double held = 0;
    for (auto _ : state) {
        auto* list = new CVokPartList;
        const size_t before = heapInUse();
        if (list->LoadFile(path.c_str()) != 1) {
            state.SkipWithError("the generated table was refused");
        }
        held = static_cast<double>(heapInUse() - before);
        state.PauseTiming();
        VokFreeParts(*list);
        delete list;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fileSize));
    state.counters["file_MB"] = fileSize / 1e6;
    state.counters["heap_x"] = held / fileSize;
}
BENCHMARK(BM_LoadGeneratedTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(generatedFile().c_str());
    return 0;
}
