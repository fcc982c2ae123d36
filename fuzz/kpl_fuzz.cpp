// Feeds arbitrary bytes to the part table reader, through the memory entry and, for a quarter of
// the inputs, through a file, and checks what the reader promises about its reports; the scan of
// the same bytes part by part must report the same and hand on the parts the load keeps.

#include "kpl/kpl.h"
#include "kpl/part_scan.h"
#include "kpl/row_name.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// State of one load or scan, filled by onReport and the dump functions. checkLoad and checkScan
// clear it when they finish, so the next call starts from zero.
int theErrors = 0;
int theSummaries = 0;
int theLastCode = 0;
std::string theReports; // every report of one load or scan, with its code
std::string theDump;    // every part, property and row of one load or scan

// Aborts instead of returning a failure, because the fuzzer takes the abort as a crash and keeps
// the input that led to it.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "kpl_fuzz: %s\n", what);
        std::abort();
    }
}

void onReport(const char* text, int code) {
    check(text != nullptr, "NULL report text");
    // Only the first line has to carry the tag and the colon. The whole text still goes into
    // theReports for the comparison.
    const std::string line(text, std::strcspn(text, "\n"));
    check(line.rfind("KPL_", 0) == 0 && line.find(": ") != std::string::npos,
          "report without a KPL_ tag");
    switch (code) {
    case 14:
    case 19:
    case 22:
    case 24:
    case 27:
    case 28:
    case 31:
    case 37:
    case 162:
        check(theSummaries == 0, "report after the summary");
        ++theErrors;
        break;
    // Counts neither as an error nor as the summary, so a file that causes only this report must
    // still load.
    case 47:
        break;
    case 331:
        ++theSummaries;
        break;
    default:
        check(false, "unknown report code");
    }
    theLastCode = code;
    theReports += std::to_string(code) + " " + text + "\n";
}

// Both walk and DumpSink write through this function, so equal tables give equal strings.
void dumpProp(const char* label, std::string_view name, std::string_view value) {
    theDump += label;
    theDump += name;
    theDump += '=';
    theDump += value;
    theDump += '\n';
}

void walkProps(kplHandle object, int propClass, const char* label, bool header) {
    kplHandle gen = kplStartGenProps(object, propClass);
    check(gen != nullptr, "no property generator");
    while (kplHandle prop = kplGenProps(gen)) {
        dumpProp(label, kplPropName(prop), kplPropValue(prop));
        // Header keys get an extra line, "opt" or empty, which DumpSink writes as well. Elsewhere
        // the optional mark must be absent.
        if (header) {
            theDump += kplPropIsOpt(prop) ? "opt\n" : "\n";
        } else {
            check(kplPropIsOpt(prop) == 0, "a row value claims to be optional");
        }
    }
    kplStopGen(gen);
}

// The order here, globals, keys, injected names and then rows with their three property classes,
// has to match DumpSink::part. A change to one without the other makes every file with such
// content fail the comparison.
void walk(kplHandle file) {
    kplHandle parts = kplStartGenPpts(file);
    while (kplHandle part = kplGenPpts(parts)) {
        dumpProp("P ", kplPptName(part), "");
        walkProps(part, kplPropGlobal, " G ", false);
        walkProps(part, kplPropKey, " K ", true);
        walkProps(part, kplPropInjected, " I ", false);
        kplHandle rows = kplStartGenPptParts(part);
        while (kplHandle row = kplGenPptParts(rows)) {
            const int subClass = kplPptPartSubtypeClass(row);
            check(subClass >= 1 && subClass <= 3, "sub type out of range");
            dumpProp(" R ", kplPptPartName(row), kplPptPartSubtypeString(row));
            theDump += std::to_string(subClass) + "\n";
            walkProps(row, kplPropKey, "  k ", false);
            walkProps(row, kplPropInjected, "  i ", false);
            walkProps(row, kplPropAdded, "  a ", false);
        }
        kplStopGen(rows);
    }
    kplStopGen(parts);
}

// The parts as the scan hands them on, dumped as walk dumps the loaded file.
class DumpSink : public kplPartSink {
public:
    void part(const kplScanPart& part) override {
        // Parts may be handed on before the scan meets its first error, but none may follow it.
        check(theErrors == 0, "a part was handed on after a problem");
        dumpProp("P ", part.name, "");
        for (const kplScanProp& global : part.globals) {
            dumpProp(" G ", global.name, global.value);
        }
        for (const kplScanKey& key : part.keys) {
            dumpProp(" K ", key.name, key.value);
            theDump += key.optional ? "opt\n" : "\n";
        }
        for (std::string_view name : part.injected) {
            dumpProp(" I ", name, "");
        }
        for (const kplScanRow& row : part.rows) {
            // This check comes first because the subtraction below is unsigned and would wrap if
            // firstCell lay past the end.
            check(row.firstCell <= part.cells.size(), "row cells out of range");
            const std::string_view* cells = part.cells.data() + row.firstCell;
            // A row takes one cell per key, one per injected name and two per added property. With
            // 2 keys, 1 injected name and 2 added properties that is 2 + 1 + 4 = 7 cells from
            // firstCell on.
            check(part.cells.size() - row.firstCell >=
                      part.keys.size() + part.injected.size() + 2 * size_t{row.nAdded},
                  "row cells out of range");
            std::vector<kplRowKey> keys;
            for (size_t i = 0; i < part.keys.size(); ++i) {
                keys.push_back(kplRowKey{part.keys[i].name, cells[i]});
            }
            // The scanned row carries no name, so it is built from the part name, keys and sub
            // type, and must equal the name the loaded row gives.
            dumpProp(" R ", kplRowName(part.name, keys, row.subClass, row.subString),
                     row.subString);
            theDump += std::to_string(row.subClass) + "\n";
            for (const kplRowKey& key : keys) {
                dumpProp("  k ", key.name, key.value);
            }
            cells += part.keys.size();
            for (std::string_view name : part.injected) {
                dumpProp("  i ", name, *cells++);
            }
            // Added properties have no header entry, so each brings its name and value as a pair
            // of cells.
            for (uint32_t i = 0; i < row.nAdded; ++i, cells += 2) {
                dumpProp("  a ", cells[0], cells[1]);
            }
        }
    }
};

struct Outcome {
    bool loaded;
    std::string reports;
    std::string dump;
};

// A loaded file must have no error and no summary; a refused one needs at least one error and
// exactly one summary, as the last report. The returned copies outlive the reset of the shared
// state.
Outcome checkLoad(kplHandle file) {
    if (file) {
        check(theErrors == 0 && theSummaries == 0, "a file with errors was loaded");
        walk(file);
        kplDeleteObj(file, 0);
    } else {
        check(theErrors > 0, "a file was refused without an error");
        check(theSummaries == 1 && theLastCode == 331, "a refused load without its summary");
    }
    Outcome outcome{file != nullptr, theReports, theDump};
    // Has to happen before the scan runs, since DumpSink requires theErrors to be zero for each
    // part.
    theErrors = 0;
    theSummaries = 0;
    theLastCode = 0;
    theReports.clear();
    theDump.clear();
    return outcome;
}

// The scan says what the load said; what it hands on of a refused file is not compared.
void checkScan(const Outcome& load, int scanned) {
    check((scanned != 0) == load.loaded, "the scan and the load disagree");
    // Compares codes, texts and order, including reports on a file that was accepted.
    check(theReports == load.reports, "the scan reports differently from the load");
    check(!load.loaded || theDump == load.dump, "the scan hands on other parts than the load");
    theErrors = 0;
    theSummaries = 0;
    theLastCode = 0;
    theReports.clear();
    theDump.clear();
}

std::string theTempPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char path[] = "/tmp/kpl_fuzz_XXXXXX";
    const int fd = mkstemp(path);
    check(fd >= 0, "no temporary file");
    close(fd);
    theTempPath = path;
    // Registered after theTempPath was constructed, so at exit it runs before that string is
    // destroyed.
    std::atexit([] { std::remove(theTempPath.c_str()); });
    kplErrorSetHandler(onReport);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    // The load goes first because its outcome is what the scan is measured against. Both get the
    // same file name, so a report quoting it reads the same.
    const Outcome loaded = checkLoad(kplLoadPptMemory(kplSetupPptView(), text, size, "fuzz.vok"));
    {
        DumpSink sink;
        checkScan(loaded, kplScanPptMemory(text, size, "fuzz.vok", sink));
    }
    if (size % 4 == 0) {
        // Opening with "wb" empties the file, so nothing of a longer earlier input remains. An
        // input of size 0 also takes this path and is read as an empty file.
        FILE* out = std::fopen(theTempPath.c_str(), "wb");
        check(out != nullptr, "cannot write the temporary file");
        if (size) {
            std::fwrite(data, 1, size, out);
        }
        // Closing flushes the bytes, which the load and the scan below read by path.
        std::fclose(out);
        const Outcome fromFile =
            checkLoad(kplLoadPptFile(kplSetupPptView(), theTempPath.c_str(), 1));
        DumpSink sink;
        // Compared with the load from the same file, not with the result from memory.
        checkScan(fromFile, kplScanPptFile(theTempPath.c_str(), sink));
    }
    return 0;
}
