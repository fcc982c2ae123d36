#include "table_file.h"

#include <filesystem>
#include <system_error>

#include "diagnostics.h"
#include "readable_file.h"
#include "vok/file/parser.h"

std::unique_ptr<VokLoadedTable> VokLoadTableFile(const std::string& path, const char* command,
                                                 std::ostream& err, const std::string& name) {
    auto table = std::make_unique<VokLoadedTable>();
    if (path == "/dev/null") {
        return table;
    }
    if (!VokCheckReadable(path, err)) {
        return nullptr;
    }
    // Git's merge gives an empty base to two sides that each added the file.
    std::error_code error;
    if (std::filesystem::file_size(path, error) == 0 && !error) {
        return table;
    }
    if (!VokLoadTableReportingAs(table->list, path, name.empty() ? path : name, err)) {
        err << command << ": '" << (name.empty() ? path : name)
            << "' is not a part table the reader accepts\n";
        return nullptr;
    }
    // The reader's copy of the file is not needed once the model holds it: with two or three
    // tables loaded, it would double what they cost.
    table->list.GetParser().Close();
    return table;
}
