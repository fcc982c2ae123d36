// Feeds arbitrary bytes to the back end's value table reader and checks what it promises: a
// table with any bad line is refused whole, with one problem per bad line, and looking values up
// in whatever was read is safe.

#include "services/back_end.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "value_table_fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t lines = text.empty() ? 0 : 1;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    CBackEndValueTable table;
    CStringList problems;
    const BOOL ok = table.Parse(text, CString("fuzz"), problems);
    check(ok == (problems.GetCount() == 0), "result and problems disagree");
    check(ok || table.GetCount() == 0, "a refused table kept rules");
    check(static_cast<size_t>(table.GetCount()) <= lines, "more rules than lines");
    check(static_cast<size_t>(problems.GetCount()) <= lines, "more problems than lines");
    for (POSITION pos = problems.GetHeadPosition(); pos != nullptr;) {
        check(problems.GetNext(pos).Left(5) == "fuzz:", "a problem that names no line");
    }
    CString result;
    for (const char* name : {"JEDEC_TYPE", "alt_symbols"}) {
        table.Apply(CString(name), CString(""), result);
        table.Apply(CString(name), CString(std::string(text.substr(0, 16))), result);
    }
    return 0;
}
