#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "kpl/kpl.h"

// Reading a part table part by part, for a caller that needs each part once and never the whole
// table (`vok format`): the same reading and the same reports, to the installed handler, as
// kplLoadPptFile and kplLoadPptMemory, but a part is handed to the sink as soon as its END_PART
// is read and nothing of it is kept afterwards. The texts are views into the file's text, with no
// NUL after them, valid only during the call that hands them on.

struct kplScanProp {
    std::string_view name;
    std::string_view value;
};

struct kplScanKey {
    std::string_view name;
    std::string_view value; // the "(OPT=...)" value
    bool optional;
};

struct kplScanRow {
    // The row's cells begin at this index of kplScanPart::cells: one key value per key of the
    // header, one injected value per injected property of the header, then the name and the
    // value of each added property.
    uint32_t firstCell;
    uint32_t nAdded;
    int subClass; // kplSubtypeName, kplSubtypeSuffix or kplSubtypeDefault
    std::string_view subString;
    uint32_t line; // the line of the file the row was read on
};

struct kplScanPart {
    std::string_view name;
    std::span<const kplScanProp> globals;
    std::span<const kplScanKey> keys;
    std::span<const std::string_view> injected;
    std::span<const kplScanRow> rows;
    std::span<const std::string_view> cells;
    uint32_t line;       // the PART line
    uint32_t headerLine; // the header line, 0 without one
};

class kplPartSink {
public:
    // Called for each part in file order, while the file still reads without a problem. An
    // exception thrown here ends the scan as the reader's own failures do: it is reported (out
    // of memory, or "The reader failed: " and its text) and the file is refused.
    virtual void part(const kplScanPart& part) = 0;

protected:
    ~kplPartSink() = default;
};

// 1 when the file reads without a problem (it would load; the sink has seen every part), 0 when
// it is refused (the reports and their summary have gone to the handler; the sink may have seen
// the parts before the first problem).
int kplScanPptFile(const char* path, kplPartSink& sink);
// The same on size bytes at data; name stands for the file in the reports.
int kplScanPptMemory(const char* data, size_t size, const char* name, kplPartSink& sink);
