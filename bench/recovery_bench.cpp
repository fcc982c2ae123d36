#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench_support.h"
#include "table_generator.h"
#include "vok/file/file_identity.h"
#include "vok/file/file_output.h"
#include "vok/file/part_list.h"
#include "vok/file/recovery_store.h"

namespace {

// The generated table of 1,000 parts of 200 rows, made once.
CVokPartList& table() {
    static CVokPartList* list = [] {
        auto* made = new CVokPartList;
        VokGenerateTable(*made, VokTableShape{});
        return made;
    }();
    return *list;
}

std::string tableText(size_t sizeHint = 0) {
    return VokTableText(table(), sizeHint);
}

// What a recovery round costs the user-interface thread: the copy of the table's text, made as
// the editor makes it (with the size of the last copy). Typing
// waits this long once per round (at most every 30 seconds of editing); the goal is < 50 ms.
void BM_RecoveryRoundOnTheWindowThread(benchmark::State& state) {
    table();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = tableText(bytes);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_RecoveryRoundOnTheWindowThread)->Unit(benchmark::kMillisecond);

// What the writer's thread does with that copy: hash it, write it beside the note through the
// safe save, flush both to the disk. Nobody waits for it.
void BM_RecoveryWriteOnTheWriterThread(benchmark::State& state) {
    const std::string text = tableText();
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("vok-recovery-bench-" + std::to_string(::getpid())))
                                   .string();
    const std::string id = VokNewRecoveryId();
    for (auto _ : state) {
        benchmark::DoNotOptimize(VokHashBytes(text));
        if (!VokWriteRecoveryCopy(folder, id, "/tmp/t.vok", text, nullptr)) {
            state.SkipWithError("the recovery copy could not be written");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecoveryWriteOnTheWriterThread)->Unit(benchmark::kMillisecond);

// Remembering the file at open (its bytes hashed), and the save's comparison with an unchanged
// file (a stat) and with one whose time moved (the bytes read again).
void BM_FileIdentity(benchmark::State& state) {
    const std::string& path = VokGeneratedTableFile("recovery-bench");
    const CVokFileIdentity known = VokReadFileIdentity(path);
    CVokFileIdentity touched = known;
    touched.mtimeNs -= 1;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(VokReadFileIdentity(path).hash);
            break;
        case 1:
            benchmark::DoNotOptimize(VokCompareFile(path, known));
            break;
        default:
            benchmark::DoNotOptimize(VokCompareFile(path, touched));
            break;
        }
    }
}
BENCHMARK(BM_FileIdentity)
    ->ArgName("read0_same1_touched2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VokRemoveGeneratedTableFile("recovery-bench");
    return 0;
}
