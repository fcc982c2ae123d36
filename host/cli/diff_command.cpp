/*
 * Compares two tables and reports the changes as text or JSON, either for a user or as git's
 * external diff driver. The arguments are sorted into options and file names first, and the number
 * of names then decides which of the two callers it is. Both tables are loaded before anything is
 * compared, and the exit status depends on the caller as well as on the changes.
 */
#include <iostream>
#include <memory>
#include <unistd.h>

#include "commands.h"
#include "table_file.h"
#include "table_report.h"

namespace {

const char* const kUsage = "usage: vok diff [--format text|json] [--color=auto|always|never] "
                           "OLD NEW";

} // namespace

int VokDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    std::string color = "auto";
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The value must follow as a word of its own; a --format in last place falls through to
        // the unknown-option branch.
        if (arg == "--format" && i + 1 < args.size()) {
            const std::string& format = args[++i];
            if (format != "json" && format != "text") {
                err << "vok diff: unknown format '" << format << "' (" << kUsage << ")\n";
                return 2;
            }
            json = format == "json";
        } else if (arg.starts_with("--color=")) {
            // 8 is the length of "--color=", so "--color=never" leaves "never".
            color = arg.substr(8);
            if (color != "auto" && color != "always" && color != "never") {
                err << "vok diff: unknown colour mode '" << color << "' (" << kUsage << ")\n";
                return 2;
            }
        } else if (arg == "--color") {
            // A bare --color takes no value from the next word, which is still read as an option
            // or a file.
            color = "always";
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            err << "vok diff: unknown option '" << arg << "' (" << kUsage << ")\n";
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    // As GIT_EXTERNAL_DIFF: path old-file old-hex old-mode new-file new-hex new-mode. Git stops a
    // diff whose driver exits non-zero, so differences are reported with status 0 there.
    // A renamed path adds the new path and git's note of the rename; an unmerged path comes alone.
    if (files.size() == 1) {
        out << "* Unmerged path " << files[0] << "\n";
        return 0;
    }
    // Seven names are git's plain form; the nine of a rename add the new path at index 7.
    const bool gitDriver = files.size() == 7 || files.size() == 9;
    std::string label, newLabel;
    if (gitDriver) {
        label = files[0];
        newLabel = files.size() == 9 ? files[7] : files[0];
        // The labels are taken before this, as the list is replaced by its old-file and new-file
        // entries. From here on both callers have exactly two names.
        files = {files[1], files[4]};
    }
    if (files.size() != 2) {
        err << "vok diff: two files are compared (" << kUsage << ")\n";
        return 2;
    }

    // A table that fails to load gives 2, because 1 already means that the tables differ.
    const std::unique_ptr<VokLoadedTable> oldTable = VokLoadTableFile(files[0], "vok diff", err);
    if (oldTable == nullptr) {
        return 2;
    }
    const std::unique_ptr<VokLoadedTable> newTable = VokLoadTableFile(files[1], "vok diff", err);
    if (newTable == nullptr) {
        return 2;
    }
    CVokCompareOptions options;
    options.matchRowsByKeys = true;
    options.columnsByHeader = true;
    const std::vector<CVokTableChange> changes =
        VokReviewChanges(VokCompareTables(oldTable->list, newTable->list, options));

    // In auto mode the escape codes need both out to be std::cout itself and standard output to be
    // a terminal, so a report captured in another stream stays plain.
    const bool useColor =
        color == "always" || (color == "auto" && &out == &std::cout && isatty(STDOUT_FILENO));
    // JSON is written even without changes, whereas the text form then prints nothing, not even
    // the header line.
    if (json) {
        VokWriteChangeJson(changes, out);
    } else if (!changes.empty()) {
        if (gitDriver) {
            out << (useColor ? "\x1b[1m" : "") << "diff --vok a/" << label << " b/" << newLabel
                << (useColor ? "\x1b[0m" : "") << "\n";
        }
        VokWriteChangeReport(changes, out, useColor);
    }
    // Flushing first brings out a write error that buffering would otherwise hide from the test
    // below.
    out.flush();
    if (!out) {
        err << "vok diff: cannot write the report\n";
        return 2;
    }
    return gitDriver || changes.empty() ? 0 : 1;
}
