// Feeds arbitrary bytes to the part table reader, through the memory entry and, for a quarter of
// the inputs, through a file, and checks what the reader promises about its reports.

#include "kpl/kpl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int theErrors = 0;
int theSummaries = 0;
int theLastCode = 0;
size_t theBytesSeen = 0; // keeps the string walks from being optimised away

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "kpl_fuzz: %s\n", what);
        std::abort();
    }
}

void onReport(const char* text, int code) {
    check(text != nullptr, "NULL report text");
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
    case 47:
        break;
    case 331:
        ++theSummaries;
        break;
    default:
        check(false, "unknown report code");
    }
    theLastCode = code;
}

size_t walkProps(kplHandle object, int propClass, bool header) {
    size_t n = 0;
    kplHandle gen = kplStartGenProps(object, propClass);
    check(gen != nullptr, "no property generator");
    while (kplHandle prop = kplGenProps(gen)) {
        n += std::strlen(kplPropName(prop)) + std::strlen(kplPropValue(prop));
        if (!header) {
            check(kplPropIsOpt(prop) == 0, "a row value claims to be optional");
        }
        ++n;
    }
    kplStopGen(gen);
    return n;
}

void walk(kplHandle file) {
    kplHandle parts = kplStartGenPpts(file);
    while (kplHandle part = kplGenPpts(parts)) {
        theBytesSeen += std::strlen(kplPptName(part));
        theBytesSeen += walkProps(part, kplPropGlobal, false);
        theBytesSeen += walkProps(part, kplPropKey, true);
        theBytesSeen += walkProps(part, kplPropInjected, false);
        kplHandle rows = kplStartGenPptParts(part);
        while (kplHandle row = kplGenPptParts(rows)) {
            theBytesSeen += std::strlen(kplPptPartName(row));
            theBytesSeen += std::strlen(kplPptPartSubtypeString(row));
            const int subClass = kplPptPartSubtypeClass(row);
            check(subClass >= 1 && subClass <= 3, "sub type out of range");
            theBytesSeen += walkProps(row, kplPropKey, false);
            theBytesSeen += walkProps(row, kplPropInjected, false);
            theBytesSeen += walkProps(row, kplPropAdded, false);
        }
        kplStopGen(rows);
    }
    kplStopGen(parts);
}

void checkLoad(kplHandle file) {
    if (file) {
        check(theErrors == 0 && theSummaries == 0, "a file with errors was loaded");
        walk(file);
        kplDeleteObj(file, 0);
    } else {
        check(theErrors > 0, "a file was refused without an error");
        check(theSummaries == 1 && theLastCode == 331, "a refused load without its summary");
    }
    theErrors = 0;
    theSummaries = 0;
    theLastCode = 0;
}

std::string theTempPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char path[] = "/tmp/kpl_fuzz_XXXXXX";
    const int fd = mkstemp(path);
    check(fd >= 0, "no temporary file");
    close(fd);
    theTempPath = path;
    std::atexit([] { std::remove(theTempPath.c_str()); });
    kplErrorSetHandler(onReport);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    checkLoad(kplLoadPptMemory(kplSetupPptView(), text, size, "fuzz.vok"));
    if (size % 4 == 0) {
        FILE* out = std::fopen(theTempPath.c_str(), "wb");
        check(out != nullptr, "cannot write the temporary file");
        if (size) {
            std::fwrite(data, 1, size, out);
        }
        std::fclose(out);
        checkLoad(kplLoadPptFile(kplSetupPptView(), theTempPath.c_str(), 1));
    }
    return 0;
}
