#include "vok/file/parsed_table_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <string_view>

#include "kpl/part_scan.h"
#include "vok/file/format_limits.h"
#include "vok/file/parser.h"
#include "vok/file/piece_run.h"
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

class TextSink : public kplPartSink {
public:
    TextSink(CVokTableText& text, size_t keepAtMost) : m_text(text), m_keepAtMost(keepAtMost) {}
    bool TooLong() const { return m_tooLong; }
    bool CannotHold() const { return m_cannotHold; }
    void part(const kplScanPart& part) override {
        // Every part is looked at, also past the text kept, so that nothing is handed out of a
        // table that cannot be written whole.
        if (m_cannotHold || !VokFormatHoldsPart(part)) {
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

// Reports of the reads in this thread: the reader tells the reading thread of its problems.
thread_local unsigned long theReportsHere = 0;

void countReport(const char*, int) {
    ++theReportsHere;
}

// Writes every part of a piece as it is read, from the widths it is given; notes the width
// each column had where the piece first wrote it, and a text that does not read back as
// written, after which nothing more is written.
class PieceSink : public kplPartSink {
public:
    PieceSink(CVokTableText& text, std::string_view piece)
        : m_text(text), m_withoutDoubleQuotes(piece.find('"') == std::string_view::npos) {}
    bool Holds() const { return m_holds; }
    const std::vector<size_t>& FirstWidths() const { return m_first; }
    void part(const kplScanPart& part) override {
        if (!m_holds || !VokFormatHoldsPart(part, m_withoutDoubleQuotes)) {
            m_holds = false;
            return;
        }
        ScannedPart source(part);
        m_text.WritePart(source);
        // The widths are raised before the part's lines are written: these are the ones used.
        const std::vector<size_t>& widths = m_text.Widths();
        const size_t columns = std::min(part.keys.size() + part.injected.size(), widths.size());
        for (size_t c = m_first.size(); c < columns; ++c) {
            m_first.push_back(widths[c]);
        }
    }

private:
    CVokTableText& m_text;
    const bool m_withoutDoubleQuotes;
    bool m_holds = true;
    std::vector<size_t> m_first;
};

// The widths each piece starts at: those that every part before it reached. A piece's own are
// given as soon as it is written; the widths before piece k are known once pieces 0 to k-1 have
// given theirs.
class WidthChain {
public:
    void Give(size_t index, const std::vector<size_t>& widths) {
        const std::lock_guard lock(m_mutex);
        if (m_own.size() <= index) {
            m_own.resize(index + 1);
            m_given.resize(index + 1, false);
        }
        m_own[index] = widths;
        m_given[index] = true;
        while (m_known < m_given.size() && m_given[m_known]) {
            std::vector<size_t> next = m_before.back();
            const std::vector<size_t>& own = m_own[m_known];
            next.resize(std::max(next.size(), own.size()), 0);
            for (size_t c = 0; c < own.size(); ++c) {
                next[c] = std::max(next[c], own[c]);
            }
            m_own[m_known] = std::vector<size_t>();
            m_before.push_back(std::move(next));
            ++m_known;
        }
    }
    // The widths that every part before the pieces given without a gap reached: never more than
    // those before any piece not yet given.
    std::vector<size_t> Known() {
        const std::lock_guard lock(m_mutex);
        return m_before.back();
    }
    // The widths before piece index, when known.
    bool Before(size_t index, std::vector<size_t>& widths) {
        const std::lock_guard lock(m_mutex);
        if (m_known < index) {
            return false;
        }
        widths = m_before[index];
        return true;
    }

private:
    std::mutex m_mutex;
    std::vector<std::vector<size_t>> m_own;
    std::vector<bool> m_given;
    std::vector<std::vector<size_t>> m_before{std::vector<size_t>()}; // before piece k
    size_t m_known = 0; // the pieces whose widths are all given
};

// A piece written before the widths of the pieces before it were all known: kept until they
// are, to be written again if they pad a column wider than the piece did.
struct PendingPiece {
    size_t index = 0;
    bool last = false;
    std::string text; // of the file
    std::vector<size_t> first;
    std::unique_ptr<CVokTableText> written;
};

} // namespace

bool VokFormatTableFileInPieces(const char* path,
                                std::vector<std::unique_ptr<CVokTableText>>& texts,
                                size_t keepAtMost, size_t chunkBytes, unsigned threads) {
    theParseErrorList.RemoveAll();
    texts.clear();
    const CVokReportHandlerScope handler(countReport);
    WidthChain chain;
    std::mutex mutex;
    std::vector<PendingPiece> pending;
    std::atomic<size_t> total{0};
    // Writes the piece from the widths given; its FILE_TYPE line and END. where it has them.
    const auto write = [](const std::string& piece, size_t index, bool last,
                          const std::vector<size_t>& widths, CVokTableText& text,
                          std::vector<size_t>* first) {
        text.RaiseWidths(widths);
        text.Reserve(piece.size() + piece.size() / 8 + 4096);
        if (index == 0) {
            text.Append(kVokFileHeader);
        }
        PieceSink sink(text, piece);
        const unsigned long before = theReportsHere;
        if (kplScanPptMemory(piece.data(), piece.size(), "format", sink) == 0 ||
            theReportsHere != before || !sink.Holds()) {
            return false;
        }
        if (last) {
            text.Append(kVokFileEnd);
        }
        if (first != nullptr) {
            *first = sink.FirstWidths();
        }
        return true;
    };
    // Keeps the text of a piece whose widths before it are known, written again from them where
    // a column the piece wrote first was narrower.
    const auto keep = [&](PendingPiece& p, const std::string& piece,
                          const std::vector<size_t>& before) {
        bool same = true;
        for (size_t c = 0; c < p.first.size() && c < before.size() && same; ++c) {
            same = before[c] <= p.first[c];
        }
        if (!same) {
            p.written = std::make_unique<CVokTableText>();
            if (!write(piece, p.index, p.last, before, *p.written, nullptr)) {
                return false;
            }
        }
        if ((total += p.written->Text().size()) > keepAtMost) {
            return false;
        }
        const std::lock_guard lock(mutex);
        if (texts.size() <= p.index) {
            texts.resize(p.index + 1);
        }
        texts[p.index] = std::move(p.written);
        return true;
    };
    // Keeps every pending piece whose widths before it have become known.
    const auto settle = [&] {
        std::vector<std::pair<PendingPiece, std::vector<size_t>>> ready;
        {
            const std::lock_guard lock(mutex);
            for (size_t i = 0; i < pending.size();) {
                std::vector<size_t> before;
                if (chain.Before(pending[i].index, before)) {
                    ready.emplace_back(std::move(pending[i]), std::move(before));
                    pending[i] = std::move(pending.back());
                    pending.pop_back();
                } else {
                    ++i;
                }
            }
        }
        bool kept = true;
        for (auto& [piece, before] : ready) {
            kept = keep(piece, piece.text, before) && kept;
        }
        return kept;
    };
    // Each piece is written at once from the widths known so far, which are those of the parts
    // before it but where a part not yet read widens a column that the piece pads narrower:
    // then, told by the widths the piece first wrote each column with, it is written again.
    // A piece whose widths before it are not all known yet waits for them without its thread.
    const auto formatPiece = [&](unsigned, size_t index, const std::string& piece, bool last) {
        PendingPiece p;
        p.index = index;
        p.last = last;
        p.written = std::make_unique<CVokTableText>();
        if (!write(piece, index, last, chain.Known(), *p.written, &p.first)) {
            return false;
        }
        chain.Give(index, p.written->Widths());
        std::vector<size_t> before;
        if (chain.Before(index, before)) {
            if (!keep(p, piece, before)) {
                return false;
            }
        } else {
            p.text = piece;
            const std::lock_guard lock(mutex);
            pending.push_back(std::move(p));
        }
        return settle();
    };
    bool done = false;
    try {
        done = VokForEachPiece(path, chunkBytes, threads, formatPiece) && settle() &&
               pending.empty() &&
               std::all_of(texts.begin(), texts.end(), [](const auto& t) { return t != nullptr; });
    } catch (const std::exception&) {
        done = false;
    }
    if (!done) {
        texts.clear();
    }
    return done;
}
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
