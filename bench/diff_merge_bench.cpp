#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_support.h"
#include "cli/commands.h"
#include "table_generator.h"
#include "vok/file/part_list.h"

namespace {

// The generated table with changes scattered over it: one value in one row of every part (of
// every stride-th part, from the first-th), the row and the property picked by the part's index
// and the offset.
std::string writeChanged(const std::string& path, int offset, int stride = 1, int first = 0) {
    CVokPartList list;
    VokGenerateTable(list, VokTableShape{});
    int p = 0;
    list.InitIteration(0);
    while (CVokDocPartObj* part = VokAsPart(list.GetNext(0))) {
        if (p % stride != first) {
            ++p;
            continue;
        }
        CVokDocRowObj* row = part->GetRowObjAt((p * 37 + offset) % 200);
        const int kind =
            p % 2 == 0 ? CVokDocRowObj::injectedProperty : CVokDocRowObj::addedProperty;
        if (CVokPropertyObj* prop =
                row->GetPropertyObjAt(0, static_cast<CVokDocRowObj::propertyKind>(kind))) {
            prop->SetValue(("CHANGED-" + std::to_string(offset) + "-" + std::to_string(p)).c_str());
        }
        ++p;
    }
    const std::string out =
        path + ".changed" + std::to_string(offset) + "-" + std::to_string(stride) + ".vok";
    std::ofstream file(out, std::ios::binary);
    list.Write(file);
    VokFreeParts(list);
    return out;
}

struct Files {
    std::string base, ours, theirs, merged;
    // Copies with ten parts changed each, other parts on either side: most parts of a table
    // stay as they are between two commits.
    std::string oursTen, theirsTen;
};

const Files& files() {
    static const Files f = [] {
        Files x;
        x.base = VokGeneratedTableFile("diff-bench");
        x.ours = writeChanged(x.base, 1);
        x.theirs = writeChanged(x.base, 101);
        x.merged = x.base + ".merged.vok";
        x.oursTen = writeChanged(x.base, 1, 100, 0);
        x.theirsTen = writeChanged(x.base, 101, 100, 50);
        return x;
    }();
    return f;
}

int runCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    return VokRunCommand(args, out, err);
}

// vok diff of the generated table against the copy with 1,000 changes, report included.
void BM_DiffThousandChanges(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        if (runCommand({"diff", f.base, f.ours}) != 1) {
            state.SkipWithError("vok diff did not report the changes");
        }
    }
}
BENCHMARK(BM_DiffThousandChanges)->Unit(benchmark::kMillisecond)->MinTime(3);

// vok merge of two copies with 1,000 changes each in other rows: three loads, the merge, the
// check that the result reads back, and the safe write.
void BM_MergeTwiceThousandChanges(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        if (runCommand({"merge", f.base, f.ours, f.theirs, "-o", f.merged}) != 0) {
            state.SkipWithError("vok merge did not merge cleanly");
        }
    }
}
BENCHMARK(BM_MergeTwiceThousandChanges)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same with ten parts changed on each side: only those are built.
void BM_DiffTenParts(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        if (runCommand({"diff", f.base, f.oursTen}) != 1) {
            state.SkipWithError("vok diff did not report the changes");
        }
    }
}
BENCHMARK(BM_DiffTenParts)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_MergeTenParts(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        if (runCommand({"merge", f.base, f.oursTen, f.theirsTen, "-o", f.merged}) != 0) {
            state.SkipWithError("vok merge did not merge cleanly");
        }
    }
}
BENCHMARK(BM_MergeTenParts)->Unit(benchmark::kMillisecond)->MinTime(3);

// In a fresh process: the peak memory of one command, against that of one load of the table.
int measurePeak(const char* what, const Files& f) {
    const long before = VokResidentKb();
    int status = 0;
    if (std::strcmp(what, "load") == 0) {
        auto* list = new CVokPartList;
        status = list->LoadFile(f.base.c_str()) == 1 ? 0 : 1;
    } else if (std::strcmp(what, "diff") == 0) {
        status = runCommand({"diff", f.base, f.ours}) == 1 ? 0 : 1;
    } else if (std::strcmp(what, "diff-ten") == 0) {
        status = runCommand({"diff", f.base, f.oursTen}) == 1 ? 0 : 1;
    } else if (std::strcmp(what, "merge-ten") == 0) {
        status = runCommand({"merge", f.base, f.oursTen, f.theirsTen, "-o", f.merged});
    } else {
        status = runCommand({"merge", f.base, f.ours, f.theirs, "-o", f.merged});
    }
    std::printf("peak memory of %s: %.1f MB\n", what,
                static_cast<double>(VokPeakResidentKb() - before) / 1024.0);
    return status;
}

void runPeakChild(const char* self, const char* what, const Files& f) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        execl(self, self, "--peak", what, f.base.c_str(), f.ours.c_str(), f.theirs.c_str(),
              f.merged.c_str(), f.oursTen.c_str(), f.theirsTen.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 9 && std::strcmp(argv[1], "--peak") == 0) {
        return measurePeak(argv[2], Files{argv[3], argv[4], argv[5], argv[6], argv[7], argv[8]});
    }
    const Files& f = files();
    for (const char* what : {"load", "diff", "merge", "diff-ten", "merge-ten"}) {
        runPeakChild(argv[0], what, f);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& path : {f.ours, f.theirs, f.merged, f.oursTen, f.theirsTen}) {
        std::remove(path.c_str());
    }
    VokRemoveGeneratedTableFile("diff-bench");
    return 0;
}
