#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>

#include "bench_support.h"
#include "table_generator.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"

namespace {

// Where the model's memory goes: objects and bytes of each kind, the texts that do not fit in
// place counted at their length (the heap adds its own rounding).
void printModelMemory(CVokPartList& list) {
    struct Kind {
        const char* what;
        std::size_t count = 0;
        std::size_t bytes = 0;
        void add(std::size_t n, std::size_t size) {
            count += n;
            bytes += n * size;
        }
    };
    Kind parts{"parts"}, headers{"headers"}, rows{"rows"}, props{"properties"};
    Kind nodes{"list nodes"}, names{"name texts (shared)"}, values{"value texts (shared)"};
    Kind heap{"texts on the heap"};
    std::unordered_set<const void*> seenNames, seenValues;
    auto text = [&](const CString& t) {
        if (static_cast<std::size_t>(t.GetLength()) > afx_detail::StringRep::kInline) {
            heap.add(1, static_cast<std::size_t>(t.GetLength()) + 1);
        }
    };
    auto name = [&](const CVokNamedObj& obj) {
        if (seenNames.insert(&obj.GetName()).second) {
            // A counted text: the string and its count, as the pool rounds it.
            names.add(1, 32);
            text(obj.GetName());
        }
    };
    auto properties = [&](auto& owner) {
        for (int k = 0; k < 3; ++k) {
            nodes.add(static_cast<std::size_t>(owner.GetList(k)->GetCount()), 2 * sizeof(void*));
            owner.ForEachObj(k, [&](CObject* obj) {
                if (CVokPropertyObj* prop = VokAsProperty(obj)) {
                    props.add(1, sizeof(CVokPropertyObj));
                    name(*prop);
                    if (seenValues.insert(&prop->GetValue()).second) {
                        values.add(1, 32);
                        text(prop->GetValue());
                    }
                }
            });
        }
    };
    nodes.add(static_cast<std::size_t>(list.GetList(0)->GetCount()), 2 * sizeof(void*));
    list.ForEachObj(0, [&](CObject* obj) {
        CVokDocPartObj* part = VokAsPart(obj);
        if (part == nullptr) {
            return;
        }
        parts.add(1, sizeof(CVokDocPartObj));
        name(*part);
        headers.add(1, sizeof(CVokDocHeaderObj));
        properties(*part->GetHeaderObj());
        nodes.add(static_cast<std::size_t>(part->GetList(0)->GetCount()), 2 * sizeof(void*));
        part->ForEachObj(0, [&](CObject* r) {
            CVokDocRowObj* row = VokAsRow(r);
            rows.add(1, sizeof(CVokDocRowObj));
            name(*row);
            text(row->GetSubString());
            properties(*row);
        });
    });
    std::size_t total = 0;
    std::printf("%-22s %10s %10s %8s\n", "model objects", "count", "MB", "bytes");
    for (const Kind* kind : {&props, &nodes, &rows, &names, &values, &heap, &parts, &headers}) {
        std::printf("%-22s %10zu %10.1f %8zu\n", kind->what, kind->count,
                    static_cast<double>(kind->bytes) / (1024.0 * 1024.0),
                    kind->count != 0 ? kind->bytes / kind->count : 0);
        total += kind->bytes;
    }
    std::printf("%-22s %10s %10.1f\n", "together", "",
                static_cast<double>(total) / (1024.0 * 1024.0));
}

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
    const long peak = VokPeakResidentKb();
    std::printf("peak memory of one load: %.1f MB for a %.1f MB file (%.2f times its size)\n",
                static_cast<double>(peak - before) / 1024.0, fileKb / 1024.0,
                static_cast<double>(peak - before) / fileKb);
    // The reader's table lives until the load is done, as in the editor, which closes it then.
    const long withReader = VokResidentKb();
    list->GetParser().Close();
    const long modelOnly = VokResidentKb();
    std::printf("resident after the load: %.1f MB, of which the reader's table %.1f MB\n",
                static_cast<double>(withReader - before) / 1024.0,
                static_cast<double>(withReader - modelOnly) / 1024.0);
    printModelMemory(*list);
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
