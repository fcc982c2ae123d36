#include "vok/check/read_back_check.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "kpl/kpl.h"
#include "vok/check/read_part.h"
#include "vok/file/file_output.h"
#include "vok/file/parser.h"
#include "vok/file/part_cutter.h"
#include "vok/file/table_text.h"

namespace {

// A file or a written table near the reader's limit is left to the whole check, which reads it
// whole.
constexpr size_t kWholeTextLimit = kVokWholeTextLimit;

// Reports of the loads in this thread: the reader tells the loading thread of its problems while
// it loads, so each load knows its own.
thread_local unsigned long theReportsHere = 0;

// Whether a load of this check noted text after END., in any thread.
std::atomic<bool> theNoteSeen{false};

void countReport(const char*, int code) {
    ++theReportsHere;
    if (code == kplErrNote) {
        theNoteSeen = true;
    }
}

// Loads text; NULL when the reader refuses it or says anything at all about it, but for notes
// where allowNotes (a text with nothing but notes still loads).
kplHandle loadQuietly(const std::string& text, bool allowNotes) {
    const unsigned long before = theReportsHere;
    kplHandle file = kplLoadPptMemory(kplSetupPptView(), text.data(), text.size(), "check");
    if (file != nullptr && theReportsHere != before && !allowNotes) {
        kplDeleteObj(file, 0);
        return nullptr;
    }
    return file;
}

// The file in pieces cut before its part lines, each framed as a table of its own: the pieces
// read as the whole file does, or one of them has something to say, and the whole check decides.
using FileCutter = CVokFileCutter;

// Part blocks of the written text framed as a table of their own, and the parts read from the
// file that they were written from. The reader keeps nothing from one part to the next but the
// line number (which the comparison does not look at), so each piece reads as it would within
// the whole text. Pieces are used again once read back, so that their room is not asked of the
// system anew.
struct Piece {
    std::string text;
    // The first count are the piece's parts; the others keep their room for later pieces.
    std::vector<CVokReadPart> parts;
    size_t count = 0;

    CVokReadPart& next() {
        if (count == parts.size()) {
            parts.emplace_back();
        }
        return parts[count++];
    }
};

// Takes the parts of the tables that next gives, in turn, into pieces of about chunkBytes of
// text each.
class PartSource {
public:
    PartSource(std::function<kplHandle()> next, size_t chunkBytes)
        : m_next(std::move(next)), m_chunkBytes(chunkBytes) {}
    PartSource(const PartSource&) = delete;
    PartSource& operator=(const PartSource&) = delete;
    ~PartSource() { kplStopGen(m_parts); }

    // Fills piece with the next parts; false when none was left. The first piece of a table
    // without parts is an empty one: even the bare frame is read back.
    bool Fill(Piece& piece) {
        piece.count = 0;
        size_t bytes = 0;
        while (bytes < m_chunkBytes && !m_ended) {
            kplHandle part = m_parts != nullptr ? kplGenPpts(m_parts) : nullptr;
            if (part == nullptr) {
                kplStopGen(m_parts);
                kplHandle table = m_next();
                m_parts = table != nullptr ? kplStartGenPpts(table) : nullptr;
                m_ended = table == nullptr;
                continue;
            }
            CVokReadPart& read = piece.next();
            read.Read(part);
            bytes += read.TextBytes();
            if (!m_names.insert(upper(read.Name())).second) {
                // The model's check reports two parts of one name; this one cannot pass.
                m_sameNames = true;
                m_ended = true;
                return false;
            }
        }
        const bool first = !m_filled;
        m_filled = true;
        return piece.count > 0 || first;
    }

    // Whether two parts had one name, letter case ignored.
    bool SameNames() const { return m_sameNames; }

private:
    static std::string upper(std::string_view name) {
        std::string out(name);
        for (char& c : out) {
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        return out;
    }

    std::function<kplHandle()> m_next;
    kplHandle m_parts = nullptr;
    const size_t m_chunkBytes;
    bool m_filled = false;
    bool m_ended = false;
    bool m_sameNames = false;
    std::unordered_set<std::string> m_names;
};

// The tables of a file's pieces, kept until the check is done: the parts compared point into
// them.
class Tables {
public:
    Tables() = default;
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;
    ~Tables() {
        for (kplHandle table : m_tables) {
            kplDeleteObj(table, 0);
        }
    }
    kplHandle Keep(kplHandle table) {
        m_tables.push_back(table);
        return table;
    }

private:
    std::vector<kplHandle> m_tables;
};

// Writes the text of the pieces in turn with one writer: its column widths carry over from part
// to part, as they do when the whole table is written at once.
class PieceWriter {
public:
    PieceWriter() : m_out(m_text), m_writer(m_out) {}

    // False when the table has grown too large to be read back in pieces.
    bool Write(Piece& piece) {
        m_text.assign(kVokFileHeader);
        for (size_t i = 0; i < piece.count; ++i) {
            m_writer.WritePart(piece.parts[i]);
        }
        m_writer.Flush();
        m_total += m_text.size() - kVokFileHeader.size();
        m_text += kVokFileEnd;
        std::swap(piece.text, m_text);
        return m_total < kWholeTextLimit;
    }

private:
    std::string m_text;
    CVokStringOutput m_out;
    CVokTableText m_writer;
    size_t m_total = kVokFileHeader.size() + kVokFileEnd.size();
};

// Whether the piece reads back without a report to exactly its parts.
bool readsBack(const Piece& piece, CVokReadPart& readBack) {
    kplHandle file = loadQuietly(piece.text, false);
    if (file == nullptr) {
        return false;
    }
    bool same = true;
    size_t i = 0;
    kplHandle parts = kplStartGenPpts(file);
    while (same) {
        kplHandle part = kplGenPpts(parts);
        if (part == nullptr) {
            same = i == piece.count;
            break;
        }
        if (i == piece.count) {
            same = false;
            break;
        }
        readBack.Read(part);
        same = readBack == piece.parts[i++];
    }
    kplStopGen(parts);
    kplDeleteObj(file, 0);
    return same;
}

// A bounded queue from one stage to the next. A stage that finds a difference stops
// them all: nothing after it needs to be done.
template <class T>
class WorkQueue {
public:
    WorkQueue(size_t capacity, std::atomic<bool>& stopped)
        : m_capacity(capacity), m_stopped(stopped) {}

    // False once the check has stopped.
    bool Put(T&& item) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_waiting.size() < m_capacity || m_stopped; });
        if (m_stopped) {
            return false;
        }
        m_waiting.push_back(std::move(item));
        lock.unlock();
        m_changed.notify_all();
        return true;
    }
    // False when the queue is closed and empty, or the check has stopped.
    bool Take(T& item) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_waiting.empty() || m_closed || m_stopped; });
        if (m_stopped || m_waiting.empty()) {
            return false;
        }
        item = std::move(m_waiting.front());
        m_waiting.pop_front();
        lock.unlock();
        m_changed.notify_all();
        return true;
    }
    void Close() {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
    }
    // Wakes whoever waits, once the check has stopped. The lock is taken so that a stage that
    // has just found the check going on is waiting by the time it is woken.
    void Wake() {
        m_mutex.lock();
        m_mutex.unlock();
        m_changed.notify_all();
    }

private:
    const size_t m_capacity;
    std::atomic<bool>& m_stopped;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<T> m_waiting;
    bool m_closed = false;
};

// A piece of the file, to be read by the reader.
struct FilePiece {
    size_t index = 0;
    std::string text;
    bool last = false;
};

// The check in stages, each on threads of its own but the writer, which is the caller's: one
// thread cuts the file into pieces, threads read them into tables, one takes their parts into
// pieces to be written, the caller writes them and threads read those back. Only the pieces in
// the queues are held at a time, and the pieces read back come round again to be filled.
class PipelinedCheck {
public:
    PipelinedCheck(const char* path, const CVokReadBackOptions& options)
        : m_cutter(options.chunkBytes),
          m_source([this] { return nextTable(); }, options.chunkBytes),
          m_cut(options.threads + 1, m_stopped), m_filled(2, m_stopped),
          m_written(options.threads, m_stopped) {
        if (!m_cutter.Open(path)) {
            return;
        }
        try {
            m_threads.emplace_back([this] { cut(); });
            for (unsigned i = 0; i < options.threads; ++i) {
                m_threads.emplace_back([this] { read(); });
            }
            m_threads.emplace_back([this] { fill(); });
            for (unsigned i = 0; i < options.threads; ++i) {
                m_threads.emplace_back([this] { readBack(); });
            }
            m_started = true;
        } catch (const std::system_error&) {
            // No threads to be had: those that started end, and the caller checks in turn.
            stop();
            join();
        }
    }
    PipelinedCheck(const PipelinedCheck&) = delete;
    PipelinedCheck& operator=(const PipelinedCheck&) = delete;
    ~PipelinedCheck() {
        stop();
        join();
    }

    // False when the file could not be opened, or no threads could be started.
    bool Started() const { return m_started; }

    // Writes the pieces as they come; true when every one has read back the same.
    bool Run() {
        PieceWriter writer;
        Piece piece;
        while (m_filled.Take(piece)) {
            if (!writer.Write(piece) || !m_written.Put(std::move(piece))) {
                stop();
                break;
            }
            piece = Piece();
        }
        m_written.Close();
        join();
        return !m_stopped;
    }

private:
    void cut() {
        FilePiece piece;
        try {
            while (m_cutter.Next(piece.text, piece.last)) {
                const size_t index = piece.index;
                if (!m_cut.Put(std::move(piece))) {
                    break;
                }
                piece = FilePiece();
                piece.index = index + 1;
            }
        } catch (const std::exception&) {
            stop();
        }
        if (m_cutter.Failed()) {
            stop();
        }
        {
            const std::lock_guard lock(m_tableMutex);
            m_tableCount = piece.index;
        }
        m_tableReady.notify_all();
        m_cut.Close();
    }

    void read() {
        FilePiece piece;
        while (m_cut.Take(piece)) {
            kplHandle table = nullptr;
            try {
                table = loadQuietly(piece.text, piece.last);
            } catch (const std::exception&) {
            }
            if (table == nullptr) {
                stop();
                break;
            }
            {
                const std::lock_guard lock(m_tableMutex);
                m_kept.Keep(table);
                if (m_tables.size() <= piece.index) {
                    m_tables.resize(piece.index + 1, nullptr);
                }
                m_tables[piece.index] = table;
            }
            m_tableReady.notify_all();
        }
    }

    // The tables in the file's order, each once it has been read; NULL after the last.
    kplHandle nextTable() {
        std::unique_lock lock(m_tableMutex);
        m_tableReady.wait(lock, [&] {
            return m_stopped || m_nextTable >= m_tableCount ||
                   (m_nextTable < m_tables.size() && m_tables[m_nextTable] != nullptr);
        });
        if (m_stopped || m_nextTable >= m_tableCount) {
            return nullptr;
        }
        return m_tables[m_nextTable++];
    }

    void fill() {
        try {
            for (;;) {
                Piece piece = spare();
                if (!m_source.Fill(piece) || !m_filled.Put(std::move(piece))) {
                    break;
                }
            }
        } catch (const std::exception&) {
            stop();
        }
        if (m_source.SameNames()) {
            stop();
        }
        m_filled.Close();
    }

    void readBack() {
        CVokReadPart readBack;
        Piece piece;
        while (m_written.Take(piece)) {
            bool same = false;
            try {
                same = readsBack(piece, readBack);
            } catch (const std::exception&) {
                // Out of memory, say: the whole check decides then.
            }
            if (!same) {
                stop();
                break;
            }
            const std::lock_guard lock(m_spareMutex);
            m_spare.push_back(std::move(piece));
        }
    }

    Piece spare() {
        const std::lock_guard lock(m_spareMutex);
        if (m_spare.empty()) {
            return Piece();
        }
        Piece piece = std::move(m_spare.back());
        m_spare.pop_back();
        return piece;
    }

    void stop() {
        m_stopped = true;
        m_cut.Wake();
        m_filled.Wake();
        m_written.Wake();
        m_tableMutex.lock();
        m_tableMutex.unlock();
        m_tableReady.notify_all();
    }

    void join() {
        for (std::thread& t : m_threads) {
            if (t.joinable()) {
                t.join();
            }
        }
    }

    std::atomic<bool> m_stopped{false};
    bool m_started = false;
    FileCutter m_cutter;
    // Freed last: every piece compared points into them.
    Tables m_kept;
    std::mutex m_tableMutex;
    std::condition_variable m_tableReady;
    std::vector<kplHandle> m_tables; // by piece of the file, NULL until read
    size_t m_tableCount = SIZE_MAX;  // known once the file is cut
    size_t m_nextTable = 0;
    PartSource m_source;
    WorkQueue<FilePiece> m_cut;
    WorkQueue<Piece> m_filled;
    WorkQueue<Piece> m_written;
    std::mutex m_spareMutex;
    std::vector<Piece> m_spare;
    std::vector<std::thread> m_threads;
};

// The same stages one after the other, in the caller's thread.
bool checkInTurn(const char* path, const CVokReadBackOptions& options) {
    FileCutter cutter(options.chunkBytes);
    if (!cutter.Open(path)) {
        return false;
    }
    Tables kept;
    bool refused = false;
    FilePiece filePiece;
    PartSource source(
        [&]() -> kplHandle {
            if (refused || !cutter.Next(filePiece.text, filePiece.last)) {
                return nullptr;
            }
            kplHandle table = loadQuietly(filePiece.text, filePiece.last);
            refused = table == nullptr;
            return table != nullptr ? kept.Keep(table) : nullptr;
        },
        options.chunkBytes);
    PieceWriter writer;
    CVokReadPart readBack;
    Piece piece;
    while (source.Fill(piece)) {
        if (refused || !writer.Write(piece) || !readsBack(piece, readBack)) {
            return false;
        }
    }
    return !refused && !cutter.Failed() && !source.SameNames();
}

size_t textSize(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

} // namespace

bool VokReadsBackUnchanged(const char* path, const CVokReadBackOptions& options, bool* notes) {
    theNoteSeen = false;
    const CVokReportHandlerScope handler(countReport);
    bool same = false;
    try {
        // A table of a piece or two gains nothing from threads but the cost of starting them.
        bool inTurn = options.threads == 0 || textSize(path) < 2 * options.chunkBytes;
        if (!inTurn) {
            PipelinedCheck check(path, options);
            inTurn = !check.Started();
            same = !inTurn && check.Run();
        }
        if (inTurn) {
            same = checkInTurn(path, options);
        }
    } catch (const std::exception&) {
        same = false;
    }
    if (notes != nullptr) {
        *notes = theNoteSeen;
    }
    return same;
}
