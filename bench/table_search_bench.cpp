#include <benchmark/benchmark.h>

#include "table_generator.h"
#include "vok/file/part_list.h"
#include "vok/model/table_search.h"

namespace {

// The generated table of 1,000 parts of 200 rows, built once.
CVokPartList& generatedTable() {
    static CVokPartList* list = [] {
        auto* l = new CVokPartList;
        VokGenerateTable(*l, VokTableShape());
        return l;
    }();
    return *list;
}

// Counting every match of a value that many rows hold, and of one that no row holds (the whole
// table is read either way), with the default options and with whole words and match case.
void BM_CountAllMatches(benchmark::State& state, const char* text, CVokFindOptions options) {
    CVokPartList& list = generatedTable();
    size_t matches = 0;
    for (auto _ : state) {
        const CVokTableSearch search(text, options);
        matches = search.FindAll(list).size();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK_CAPTURE(BM_CountAllMatches, common_value, "0805", CVokFindOptions())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CountAllMatches, no_match, "no such text", CVokFindOptions())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CountAllMatches, whole_word_match_case, "SOT23",
                  CVokFindOptions{true, true, vokFindAll})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
