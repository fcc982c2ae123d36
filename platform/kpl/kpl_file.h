#pragma once

// The reader's own representation of a loaded file; only the reader's sources include this.

#include "kpl/kpl.h"
#include "kpl/part_scan.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Every handle points at an object that begins with this tag, so that an operation can tell a
// part from a row and refuse a handle of the wrong kind.
struct kplObj_ {
    uint32_t tag;
};

namespace kpl {

enum Tag : uint32_t {
    tagView = 0x6b504c01,
    tagFile,
    tagPart,
    tagRow,
    tagProp,
    tagOptProp, // a header key property marked optional
    tagGenPpts,
    tagGenRows,
    tagGenProps,
    tagGenStopped,
};

// Files are refused from this size on, so that any two places in one text differ by an int32.
inline constexpr size_t kMaxTextSize = 0x7ffffff0;

struct File;

struct View {
    kplObj_ obj{tagView};
    int directive = 0;
};

// Name and value both point into the file's text; the name is kept as its distance from the
// value to fit a property in 16 bytes.
struct Prop {
    kplObj_ obj;
    int32_t nameDelta;
    const char* value;
    const char* name() const { return value + nameDelta; }
};
static_assert(sizeof(Prop) == 16);

// A part's properties lie in File::props as its globals, then its header keys, then its header
// injected properties.
struct Part {
    kplObj_ obj{tagPart};
    uint32_t firstGlobal = 0;
    File* file = nullptr;
    const char* name = nullptr;
    uint32_t nGlobal = 0;
    uint32_t firstKey = 0;
    uint32_t nKey = 0;
    uint32_t nInjected = 0;
    uint32_t firstRow = 0;
    uint32_t nRow = 0;
    uint32_t line = 0;       // the PART line
    uint32_t headerLine = 0; // the header line, 0 without one
};

// A row's properties lie in File::props as its key values, injected values, added properties;
// a loaded row always has as many key and injected values as its part's header.
struct Row {
    kplObj_ obj{tagRow};
    int32_t subClass = kplSubtypeDefault;
    const Part* part = nullptr;
    const char* name = nullptr;
    const char* subString = nullptr;
    uint32_t firstProp = 0;
    uint32_t nAdded = 0;
};
static_assert(sizeof(Row) == 40);

struct Generator {
    kplObj_ obj{tagGenStopped};
    File* file = nullptr;
    const char* next = nullptr;
    const char* end = nullptr;
    size_t stride = 0;
};

// The strings read from the text, each followed by a NUL, in one block mapped for the text's
// size (the strings never need more) of which only the part written is ever resident.
class StringBlock {
public:
    StringBlock() = default;
    StringBlock(const StringBlock&) = delete;
    StringBlock& operator=(const StringBlock&) = delete;
    ~StringBlock();

    void reserve(size_t textSize); // throws std::bad_alloc
    const char* empty() const { return m_data; }
    const char* add(std::string_view s); // throws std::length_error beyond the reservation
    void shrink();                       // gives back the pages that stayed unused

private:
    char* m_data = nullptr;
    size_t m_mapped = 0;
    size_t m_used = 0;
};

// Row names are not in the text; they are kept in blocks that never move.
class NameArena {
public:
    const char* store(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0;
    size_t m_capacity = 0;
};

struct File {
    kplObj_ obj{tagFile};
    StringBlock strings;
    std::vector<Part> parts;
    std::vector<Row> rows;
    // The line each row was read on, beside rows so that a row stays small for the scan.
    std::vector<uint32_t> rowLines;
    std::vector<Prop> props;
    NameArena names;
    std::unique_ptr<View> view;
    std::vector<std::unique_ptr<Generator>> generators;
    std::vector<Generator*> idleGenerators;
};

// Parses size bytes of text, which the file does not keep, and reports every problem to handler.
// Returns the file, or nullptr after the closing summary. With releaseRead, text is a private
// anonymous mapping of the reader's own whose pages are given back (and read as zeros
// afterwards) once the parser is past them. With a sink, each part goes to the sink when its
// END_PART is read and the file returned holds no part.
std::unique_ptr<File> parseText(const char* text, size_t size, std::string_view fileName,
                                kplErrorHandler handler, bool releaseRead = false,
                                kplPartSink* sink = nullptr);

// Reports a problem found before parsing (an unreadable file) with its closing summary.
void reportUnreadable(const std::string& message, std::string_view fileName,
                      kplErrorHandler handler);

} // namespace kpl
