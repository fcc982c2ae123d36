#include "kpl_test_util.h"

#include <fstream>
#include <sstream>

namespace kpltest {
namespace {

std::vector<Report>* theReports = nullptr;

void collect(const char* text, int code) {
    std::string line(text);
    line = line.substr(0, line.find('\n'));
    theReports->push_back(Report{code, line});
}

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

template <typename LoadFn>
Loaded run(LoadFn load) {
    Loaded result;
    theReports = &result.reports;
    kplErrorSetHandler(collect);
    kplHandle view = kplSetupPptView();
    char scratch[12] = {};
    kplSetupPptDirective(view, 32, scratch);
    kplHandle file = load(view);
    kplErrorSetHandler(nullptr);
    theReports = nullptr;
    result.ok = file != nullptr;
    if (file) {
        result.dump = dumpFile(file);
    }
    kplDeleteObj(file, 0);
    return result;
}

} // namespace

Loaded loadText(std::string_view text) {
    return run([&](kplHandle view) {
        return kplLoadPptMemory(view, text.data(), text.size(), "test.vok");
    });
}

Loaded loadFile(const std::string& path) {
    return run([&](kplHandle view) { return kplLoadPptFile(view, path.c_str(), 1); });
}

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
