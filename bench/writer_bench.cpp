#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>
#include <vector>

#include "bench_support.h"
#include "table_generator.h"
#include "vok/file/parsed_table_writer.h"
#include "vok/file/part_list.h"
#include "vok/file/table_text.h"

namespace {

// Collects the text in a buffer that keeps its capacity between runs, so that the figure is the
// writer's and not the string stream's reallocation.
class BufferSink : public std::streambuf {
public:
    void clear() { m_data.clear(); }
    size_t size() const { return m_data.size(); }
    const char* data() const { return m_data.data(); }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        m_data.insert(m_data.end(), s, s + n);
        return n;
    }
    int_type overflow(int_type ch) override {
        if (ch != traits_type::eof()) {
            m_data.push_back(static_cast<char>(ch));
        }
        return ch;
    }

private:
    std::vector<char> m_data;
};

// Writes the generated table of 1,000 parts of 200 rows; bytes/s is the figure.
void BM_WriteGeneratedTable(benchmark::State& state) {
    CVokPartList list;
    VokGenerateTable(list, VokTableShape{});
    BufferSink sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        sink.clear();
        list.Write(out);
        benchmark::DoNotOptimize(sink.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(sink.size()));
    state.counters["file_MB"] = static_cast<double>(sink.size()) / 1e6;
    VokFreeParts(list);
}
BENCHMARK(BM_WriteGeneratedTable)->Unit(benchmark::kMillisecond);

// What `vok format` does with the generated table: read it and write each part as the reader
// reads it, without the model, keeping the text until the whole file has read.
void BM_FormatGeneratedTableFromReader(benchmark::State& state) {
    const std::string& path = VokGeneratedTableFile("writer-bench");
    size_t bytes = 0;
    for (auto _ : state) {
        CVokTableText text;
        if (VokFormatTableFile(path.c_str(), text) != VokFormatOutcome::written) {
            state.SkipWithError("the generated table was refused");
            break;
        }
        bytes = text.Text().size();
        benchmark::DoNotOptimize(text.Text().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FormatGeneratedTableFromReader)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VokRemoveGeneratedTableFile("writer-bench");
    return 0;
}
