/*
 * Runs a text or a file through two readers, the load and the scan, and turns what each gives into
 * text that can be compared. The load returns a handle, which dumpFile and dumpLines walk with the
 * kpl generators; the scan pushes its parts into DumpSink, which writes the same format. Reports
 * reach collect through the shared pointer theReports, so it is set before the handler goes in and
 * cleared after the handler comes out. The load runs first, and its Loaded is the measure for the
 * scan.
 */
#include "kpl_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "kpl/part_scan.h"
#include "kpl/row_name.h"

namespace kpltest {
namespace {

// Set only while a load or scan runs; collect uses it without a check. Being shared, it allows one
// such run at a time.
std::vector<Report>* theReports = nullptr;

// Keeps the text before the first line feed, or all of it when there is none: "a\nb" with code 5
// becomes {5, "a"}.
void collect(const char* text, int code) {
    std::string line(text);
    line = line.substr(0, line.find('\n'));
    theReports->push_back(Report{code, line});
}

// Appends one line per property, in the generator's order, such as " K VALUE=<1K> opt". The
// brackets make an empty value or outer blanks visible.
void dumpProps(std::string& out, kplHandle object, int propClass, const char* label,
               bool askOptional) {
    kplHandle gen = kplStartGenProps(object, propClass);
    while (kplHandle prop = kplGenProps(gen)) {
        out += label;
        out += kplPropName(prop);
        out += "=<";
        out += kplPropValue(prop);
        out += '>';
        if (askOptional && kplPropIsOpt(prop)) {
            out += " opt";
        }
        out += '\n';
    }
    kplStopGen(gen);
}

// The order of globals, keys, injected names and rows must stay that of DumpSink::part, because
// the two strings are compared whole.
std::string dumpFile(kplHandle file) {
    std::string out;
    kplHandle parts = kplStartGenPpts(file);
    while (kplHandle part = kplGenPpts(parts)) {
        out += "P ";
        out += kplPptName(part);
        out += '\n';
        dumpProps(out, part, kplPropGlobal, " G ", false);
        dumpProps(out, part, kplPropKey, " K ", true);
        dumpProps(out, part, kplPropInjected, " I ", false);
        kplHandle rows = kplStartGenPptParts(part);
        while (kplHandle row = kplGenPptParts(rows)) {
            out += " R ";
            out += kplPptPartName(row);
            out += " " + std::to_string(kplPptPartSubtypeClass(row)) + " <";
            out += kplPptPartSubtypeString(row);
            out += ">\n";
            dumpProps(out, row, kplPropKey, "  k ", false);
            dumpProps(out, row, kplPropInjected, "  i ", false);
            dumpProps(out, row, kplPropAdded, "  a ", false);
        }
        kplStopGen(rows);
    }
    kplStopGen(parts);
    return out;
}

std::string dumpLines(kplHandle file) {
    std::string out;
    kplHandle parts = kplStartGenPpts(file);
    while (kplHandle part = kplGenPpts(parts)) {
        out += "P " + std::to_string(kplPptLine(part)) + " " +
               std::to_string(kplPptHeaderLine(part)) + "\n";
        kplHandle rows = kplStartGenPptParts(part);
        while (kplHandle row = kplGenPptParts(rows)) {
            out += " R " + std::to_string(kplPptPartLine(row)) + "\n";
        }
        kplStopGen(rows);
    }
    kplStopGen(parts);
    return out;
}

// The parts as the scan hands them on, written as dumpFile writes the same parts once loaded.
class DumpSink : public kplPartSink {
public:
    std::string dump;
    std::string lines;

    void part(const kplScanPart& part) override {
        lines += "P " + std::to_string(part.line) + " " + std::to_string(part.headerLine) + "\n";
        for (const kplScanRow& row : part.rows) {
            lines += " R " + std::to_string(row.line) + "\n";
        }
        line("P ", part.name);
        for (const kplScanProp& global : part.globals) {
            prop(" G ", global.name, global.value, false);
        }
        for (const kplScanKey& key : part.keys) {
            prop(" K ", key.name, key.value, key.optional);
        }
        for (std::string_view name : part.injected) {
            prop(" I ", name, "", false);
        }
        for (const kplScanRow& row : part.rows) {
            // The rows share one cell array, and firstCell is where this row starts. Its cells are
            // the key values, the injected values, then a name and a value for each added
            // property: with 2 keys, 1 injected and 1 added that is 2 + 1 + 2 = 5 cells.
            const std::string_view* cells = part.cells.data() + row.firstCell;
            std::vector<kplRowKey> keys;
            for (size_t i = 0; i < part.keys.size(); ++i) {
                keys.push_back(kplRowKey{part.keys[i].name, cells[i]});
            }
            // The row's name is worked out here from the part name, keys and subtype; it has to
            // equal what kplPptPartName gives after a load.
            dump += " R " + kplRowName(part.name, keys, row.subClass, row.subString) + " " +
                    std::to_string(row.subClass) + " <" + std::string(row.subString) + ">\n";
            for (const kplRowKey& key : keys) {
                prop("  k ", key.name, key.value, false);
            }
            cells += part.keys.size();
            for (std::string_view name : part.injected) {
                // Uses up one cell per injected name, which leaves cells at the first added pair.
                prop("  i ", name, *cells++, false);
            }
            for (uint32_t i = 0; i < row.nAdded; ++i, cells += 2) {
                prop("  a ", cells[0], cells[1], false);
            }
        }
    }

private:
    void line(std::string_view label, std::string_view text) {
        dump += label;
        dump += text;
        dump += '\n';
    }
    // Must write the same format as dumpProps; change both together.
    void prop(std::string_view label, std::string_view name, std::string_view value, bool opt) {
        dump += label;
        dump += name;
        dump += "=<";
        dump += value;
        dump += '>';
        if (opt) {
            dump += " opt";
        }
        dump += '\n';
    }
};

// Every load is read by the scan too, which must say the same and hand on the same parts.
template <typename ScanFn>
void expectTheScanAgrees(const Loaded& loaded, ScanFn scan) {
    std::vector<Report> reports;
    theReports = &reports;
    kplErrorSetHandler(collect);
    DumpSink sink;
    const bool ok = scan(sink) != 0;
    kplErrorSetHandler(nullptr);
    theReports = nullptr;
    EXPECT_EQ(ok, loaded.ok) << "the scan and the load disagree";
    EXPECT_EQ(reports, loaded.reports) << "the scan and the load report differently";
    // A failed load leaves dump and lines empty, while the sink keeps whatever it was handed
    // before the scan failed, so these are compared on success only.
    if (loaded.ok) {
        EXPECT_EQ(sink.dump, loaded.dump) << "the scan hands on other parts than the load keeps";
        EXPECT_EQ(sink.lines, loaded.lines) << "the scan and the load place the lines otherwise";
    }
}

template <typename LoadFn>
Loaded run(LoadFn load) {
    Loaded result;
    theReports = &result.reports;
    kplErrorSetHandler(collect);
    kplHandle view = kplSetupPptView();
    char scratch[12] = {};
    kplSetupPptDirective(view, 32, scratch);
    kplHandle file = load(view);
    // The handler comes out before the dumps, so reports holds only what the load itself said.
    kplErrorSetHandler(nullptr);
    theReports = nullptr;
    result.ok = file != nullptr;
    if (file) {
        result.dump = dumpFile(file);
        result.lines = dumpLines(file);
    }
    // The dumps are copies, so the file can go now, but not before them.
    kplDeleteObj(file, 0);
    return result;
}

} // namespace

Loaded loadText(std::string_view text) {
    Loaded loaded = run([&](kplHandle view) {
        return kplLoadPptMemory(view, text.data(), text.size(), "test.vok");
    });
    expectTheScanAgrees(loaded, [&](kplPartSink& sink) {
        return kplScanPptMemory(text.data(), text.size(), "test.vok", sink);
    });
    return loaded;
}

Loaded loadFile(const std::string& path) {
    Loaded loaded = run([&](kplHandle view) { return kplLoadPptFile(view, path.c_str(), 1); });
    expectTheScanAgrees(loaded,
                        [&](kplPartSink& sink) { return kplScanPptFile(path.c_str(), sink); });
    return loaded;
}

// Binary mode keeps the line ends as they are on disk. A file that can't be opened gives an empty
// string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string dataPath(const std::string& name) {
    return std::string(VOK_TEST_DATA_DIR) + "/kpl/" + name;
}

} // namespace kpltest
