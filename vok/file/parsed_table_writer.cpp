#include "vok/file/parsed_table_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "kpl/part_scan.h"
#include "vok/file/format_limits.h"
#include "vok/file/parser.h"
#include "vok/file/table_text.h"

namespace {

// A row as the reader hands it on, as the table text reads it.
class ScannedRow {
public:
    ScannedRow(const kplScanPart& part, const kplScanRow& row)
        : m_part(part), m_row(row), m_cells(part.cells.data() + row.firstCell) {}

    template <class Fn>
    void Keys(Fn fn) const {
        for (size_t i = 0; i < m_part.keys.size(); ++i) {
            fn(m_part.keys[i].name, m_cells[i]);
        }
    }
    int SubType() const { return m_row.subClass; }
    std::string_view SubString() const { return m_row.subString; }
    template <class Fn>
    void Injected(Fn fn) const {
        const std::string_view* cells = m_cells + m_part.keys.size();
        for (size_t i = 0; i < m_part.injected.size(); ++i) {
            fn(cells[i]);
        }
    }
    template <class Fn>
    void Added(Fn fn) const {
        const std::string_view* cells = m_cells + m_part.keys.size() + m_part.injected.size();
        for (uint32_t i = 0; i < m_row.nAdded; ++i) {
            fn(cells[2 * i], cells[2 * i + 1]);
        }
    }

private:
    const kplScanPart& m_part;
    const kplScanRow& m_row;
    const std::string_view* m_cells;
};

// A part as the reader hands it on: the texts the loader would put into the model, in the same
// order and classes, so that the widths and the text come from the same values.
class ScannedPart {
public:
    explicit ScannedPart(const kplScanPart& part) : m_part(part) {}

    std::string_view Name() const { return m_part.name; }
    bool HasHeader() const { return true; }
    template <class Fn>
    void Globals(Fn fn) const {
        for (const kplScanProp& global : m_part.globals) {
            fn(global, global.name, global.value);
        }
    }
    template <class Fn>
    void Keys(Fn fn) const {
        for (const kplScanKey& key : m_part.keys) {
            fn(key.name, key.value, key.optional);
        }
    }
    // A header's injected properties have no value in the file.
    template <class Fn>
    void Injected(Fn fn) const {
        for (std::string_view name : m_part.injected) {
            fn(name, std::string_view());
        }
    }
    template <class Fn>
    void Rows(Fn fn) const {
        for (const kplScanRow& row : m_part.rows) {
            ScannedRow r(m_part, row);
            fn(r);
        }
    }

    // No line map: nothing of the model is written.
    void PartLine() {}
    void GlobalLine(const kplScanProp&) {}
    void HeaderLine() {}
    void RowLine(const ScannedRow&) {}
    void NoneLines(int) {}

private:
    const kplScanPart& m_part;
};

// Whether every name and value of the part reads back as the writer writes it, by the rules of
// format_limits (which the model's check applies too): a text that does not is never handed out.
bool holdsEveryText(const kplScanPart& part) {
    using P = CVokTextPlace;
    const auto holds = [](P place, std::string_view text) {
        return VokFormatCannotHold(place, text).empty();
    };
    const auto holdsName = [&](P place, std::string_view name) {
        return !name.empty() && holds(place, name);
    };
    if (!holds(P::partName, part.name)) {
        return false;
    }
    for (const kplScanProp& global : part.globals) {
        if (!holdsName(P::globalName, global.name) || !holds(P::globalValue, global.value)) {
            return false;
        }
    }
    for (const kplScanKey& key : part.keys) {
        if (!holdsName(P::headerName, key.name) ||
            (key.optional && !key.value.empty() && !holds(P::optionalValue, key.value))) {
            return false;
        }
    }
    for (std::string_view name : part.injected) {
        if (!holdsName(P::headerName, name)) {
            return false;
        }
    }
    const size_t keys = part.keys.size();
    const size_t values = keys + part.injected.size();
    for (const kplScanRow& row : part.rows) {
        const std::string_view* cells = part.cells.data() + row.firstCell;
        for (size_t i = 0; i < values; ++i) {
            // The first key value begins the row's line.
            if (!holds(i == 0 && keys > 0 ? P::firstRowValue : P::rowValue, cells[i])) {
                return false;
            }
        }
        for (uint32_t i = 0; i < row.nAdded; ++i) {
            if (!holdsName(P::addedName, cells[values + 2 * i]) ||
                !holds(P::rowValue, cells[values + 2 * i + 1])) {
                return false;
            }
        }
        if ((row.subClass == kplSubtypeName && !holds(P::nameText, row.subString)) ||
            (row.subClass == kplSubtypeSuffix && !holds(P::suffixText, row.subString))) {
            return false;
        }
    }
    return true;
}

class TextSink : public kplPartSink {
public:
    TextSink(CVokTableText& text, size_t keepAtMost) : m_text(text), m_keepAtMost(keepAtMost) {}
    bool TooLong() const { return m_tooLong; }
    bool CannotHold() const { return m_cannotHold; }
    void part(const kplScanPart& part) override {
        // Every part is looked at, also past the text kept, so that nothing is handed out of a
        // table that cannot be written whole.
        if (m_cannotHold || !holdsEveryText(part)) {
            m_cannotHold = true;
            return;
        }
        if (m_tooLong) {
            return;
        }
        ScannedPart source(part);
        m_text.WritePart(source);
        m_tooLong = m_text.Text().size() > m_keepAtMost;
    }

private:
    CVokTableText& m_text;
    const size_t m_keepAtMost;
    bool m_tooLong = false;
    bool m_cannotHold = false;
};

} // namespace

VokFormatOutcome VokFormatTableFile(const char* path, CVokTableText& text, size_t keepAtMost) {
    theParseErrorList.RemoveAll();
    const CVokReportHandlerScope handler(OnParseError);
    // The formatted text of a table is about as long as the file, whose room is taken at once.
    struct stat st {};
    if (::stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<size_t>(st.st_size);
        text.Reserve(text.Text().size() + std::min(size + size / 8 + 4096, keepAtMost));
    }
    text.Append(kVokFileHeader);
    TextSink sink(text, keepAtMost);
    if (kplScanPptFile(path, sink) == 0) {
        return VokFormatOutcome::refused;
    }
    if (sink.CannotHold()) {
        return VokFormatOutcome::cannotHold;
    }
    if (sink.TooLong()) {
        return VokFormatOutcome::tooLong;
    }
    text.Append(kVokFileEnd);
    return VokFormatOutcome::written;
}

void VokWriteScannedPart(CVokTableText& text, const kplScanPart& part) {
    ScannedPart source(part);
    text.WritePart(source);
}
