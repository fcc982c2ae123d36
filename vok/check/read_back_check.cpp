#include "vok/check/read_back_check.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

#include "kpl/part_scan.h"
#include "vok/file/format_limits.h"
#include "vok/file/parser.h"
#include "vok/file/part_cutter.h"
#include "vok/file/piece_run.h"
#include "vok/file/table_text.h"

namespace {

// Reports of the reads in this thread: the reader tells the reading thread of its problems while
// it reads, so each read knows its own.
thread_local unsigned long theReportsHere = 0;

// Whether a read of this check noted text after END., in any thread.
std::atomic<bool> theNoteSeen{false};

void countReport(const char*, int code) {
    ++theReportsHere;
    if (code == kplErrNote) {
        theNoteSeen = true;
    }
}

// More than the text a table's writer writes: the reader refuses a text near 2 GB, and a long
// value pads its column in every later row, so a file well short of the limit can be written
// past it. Column widths carry over from part to part, so each part is reckoned with the widest
// column of the whole file, and every cell as wide as its column.
class WrittenSize {
public:
    void Add(const kplScanPart& part) {
        const size_t keys = part.keys.size();
        const size_t columns = keys + part.injected.size();
        if (m_widths.size() < columns) {
            m_widths.resize(columns, 0);
            m_lines.resize(columns, 0);
        }
        size_t fixed = 2 * 128 + part.name.size();
        for (const kplScanProp& global : part.globals) {
            fixed += global.name.size() + global.value.size() + 4;
        }
        for (size_t c = 0; c < keys; ++c) {
            const kplScanKey& key = part.keys[c];
            raise(c, key.name.size() + key.value.size() + 10);
        }
        for (size_t c = keys; c < columns; ++c) {
            raise(c, part.injected[c - keys].size() + 2);
        }
        const std::string_view lastKey = keys > 0 ? part.keys[keys - 1].name : std::string_view();
        for (const kplScanRow& row : part.rows) {
            const std::string_view* cells = part.cells.data() + row.firstCell;
            for (size_t c = 0; c < columns; ++c) {
                raise(c, cells[c].size() + 2);
            }
            // The sub type suffix widens the last key column and follows its value.
            if (keys > 0) {
                raise(keys - 1, lastKey.size() + row.subString.size() + 3);
            }
            fixed += row.subString.size() + 3 + 8;
            for (uint32_t i = 0; i < row.nAdded; ++i) {
                fixed += cells[columns + 2 * i].size() + cells[columns + 2 * i + 1].size() + 8;
            }
        }
        // The header line and every row: each cell padded to its column, and its separator.
        for (size_t c = 0; c < columns; ++c) {
            m_lines[c] += part.rows.size() + 1;
        }
        m_fixed += fixed + 8;
    }

    void Merge(const WrittenSize& other) {
        if (m_widths.size() < other.m_widths.size()) {
            m_widths.resize(other.m_widths.size(), 0);
            m_lines.resize(other.m_widths.size(), 0);
        }
        for (size_t c = 0; c < other.m_widths.size(); ++c) {
            m_widths[c] = std::max(m_widths[c], other.m_widths[c]);
            m_lines[c] += other.m_lines[c];
        }
        m_fixed += other.m_fixed;
    }

    // At most the bytes of the whole text written.
    size_t Bound() const {
        size_t bytes = m_fixed + kVokFileHeader.size() + kVokFileEnd.size();
        for (size_t c = 0; c < m_widths.size(); ++c) {
            bytes += m_lines[c] * (m_widths[c] + 3);
        }
        return bytes;
    }

private:
    void raise(size_t column, size_t width) {
        m_widths[column] = std::max(m_widths[column], width);
    }

    std::vector<size_t> m_widths; // the widest each column is in any part
    std::vector<size_t> m_lines;  // the lines with a cell in each column
    size_t m_fixed = 0;           // all the rest
};

// The parts of one piece as the reader hands them on: whether each reads back as written, their
// names and the size of their text.
class PieceParts : public kplPartSink {
public:
    explicit PieceParts(std::string_view text)
        : m_withoutDoubleQuotes(text.find('"') == std::string_view::npos) {}

    void part(const kplScanPart& part) override {
        if (!m_holds) {
            return;
        }
        // A text that does not read back as written is the whole check's to name.
        if (!VokFormatHoldsPart(part, m_withoutDoubleQuotes)) {
            m_holds = false;
            return;
        }
        std::string name(part.name);
        for (char& c : name) {
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        m_names.push_back(std::move(name));
        m_size.Add(part);
    }

    bool Holds() const { return m_holds; }
    std::vector<std::string>& Names() { return m_names; }
    const WrittenSize& Size() const { return m_size; }

private:
    const bool m_withoutDoubleQuotes;
    bool m_holds = true;
    std::vector<std::string> m_names;
    WrittenSize m_size;
};

size_t textSize(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

} // namespace

bool VokReadsBackUnchanged(const char* path, const CVokReadBackOptions& options, bool* notes) {
    theNoteSeen = false;
    const CVokReportHandlerScope handler(countReport);
    std::mutex mutex;
    std::unordered_set<std::string> names;
    bool sameNames = false;
    WrittenSize written;
    const auto readPiece = [&](unsigned, size_t, const std::string& piece, bool last) {
        const unsigned long before = theReportsHere;
        PieceParts parts(piece);
        // A piece read with nothing to say, but the last one's notes (a text with nothing but
        // notes still loads).
        if (kplScanPptMemory(piece.data(), piece.size(), "check", parts) == 0 ||
            (theReportsHere != before && !last) || !parts.Holds()) {
            return false;
        }
        const std::lock_guard lock(mutex);
        for (std::string& name : parts.Names()) {
            // The model's check reports two parts of one name, letter case ignored.
            sameNames = !names.insert(std::move(name)).second || sameNames;
        }
        written.Merge(parts.Size());
        return !sameNames;
    };
    bool same = false;
    try {
        // A table of a piece or two gains nothing from threads but the cost of starting them.
        const unsigned threads = textSize(path) < 2 * options.chunkBytes ? 0 : options.threads;
        same = VokForEachPiece(path, options.chunkBytes, threads, readPiece) && !sameNames &&
               written.Bound() < kVokWholeTextLimit;
    } catch (const std::exception&) {
        same = false;
    }
    if (notes != nullptr) {
        *notes = theNoteSeen;
    }
    return same;
}
