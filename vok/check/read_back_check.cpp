#include "vok/check/read_back_check.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

#include "kpl/kpl.h"
#include "vok/check/read_part.h"
#include "vok/file/file_output.h"
#include "vok/file/parser.h"
#include "vok/file/table_text.h"

namespace {

// The reader refuses a text just short of 2 GB; a written table that comes anywhere near that is
// left to the whole check, which reads the text at once as the save does.
constexpr size_t kWholeTextLimit = size_t{1} << 30;

// Reports while pieces are read back, from any thread; a single one means the check has more to
// say than "passed".
std::atomic<unsigned long> theReadBackReports{0};

void countReport(const char*, int) {
    theReadBackReports.fetch_add(1, std::memory_order_relaxed);
}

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

// Takes the parts of a reader file into pieces of about chunkBytes of text each.
class PartSource {
public:
    PartSource(kplHandle file, size_t chunkBytes)
        : m_parts(kplStartGenPpts(file)), m_chunkBytes(chunkBytes) {}
    PartSource(const PartSource&) = delete;
    PartSource& operator=(const PartSource&) = delete;
    ~PartSource() { kplStopGen(m_parts); }

    // Fills piece with the next parts; false when none was left. The first piece of a table
    // without parts is an empty one: even the bare frame is read back.
    bool Fill(Piece& piece) {
        piece.count = 0;
        size_t bytes = 0;
        while (bytes < m_chunkBytes) {
            kplHandle part = m_parts != nullptr ? kplGenPpts(m_parts) : nullptr;
            if (part == nullptr) {
                kplStopGen(m_parts);
                m_parts = nullptr;
                break;
            }
            CVokReadPart& read = piece.next();
            read.Read(part);
            bytes += read.TextBytes();
        }
        const bool first = !m_filled;
        m_filled = true;
        return piece.count > 0 || first;
    }

private:
    kplHandle m_parts;
    const size_t m_chunkBytes;
    bool m_filled = false;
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
    const unsigned long reportsBefore = theReadBackReports.load(std::memory_order_relaxed);
    kplHandle file =
        kplLoadPptMemory(kplSetupPptView(), piece.text.data(), piece.text.size(), "check");
    if (file == nullptr) {
        return false;
    }
    bool same = theReadBackReports.load(std::memory_order_relaxed) == reportsBefore;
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

// A bounded queue of pieces from one stage to the next. A stage that finds a difference stops
// them all: nothing after it needs to be done.
class PieceQueue {
public:
    PieceQueue(size_t capacity, std::atomic<bool>& stopped)
        : m_capacity(capacity), m_stopped(stopped) {}

    // False once the check has stopped.
    bool Put(Piece&& piece) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_waiting.size() < m_capacity || m_stopped; });
        if (m_stopped) {
            return false;
        }
        m_waiting.push_back(std::move(piece));
        lock.unlock();
        m_changed.notify_all();
        return true;
    }
    // False when the queue is closed and empty, or the check has stopped.
    bool Take(Piece& piece) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_waiting.empty() || m_closed || m_stopped; });
        if (m_stopped || m_waiting.empty()) {
            return false;
        }
        piece = std::move(m_waiting.front());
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
    std::deque<Piece> m_waiting;
    bool m_closed = false;
};

// The check in three stages: one thread takes the parts into pieces, the caller's writes their
// text, the others read the pieces back. Only the pieces in the queues are held at a time, and
// the pieces read back come round again to be filled.
class PipelinedCheck {
public:
    PipelinedCheck(kplHandle file, const CVokReadBackOptions& options)
        : m_source(file, options.chunkBytes), m_filled(2, m_stopped),
          m_written(options.threads, m_stopped) {
        try {
            m_threads.emplace_back([this] { fill(); });
            for (unsigned i = 0; i < options.threads; ++i) {
                m_threads.emplace_back([this] { readBack(); });
            }
        } catch (const std::system_error&) {
            // No threads to be had: those that started end, and the caller checks in turn.
            stop();
            join();
            m_threads.clear();
        }
    }
    PipelinedCheck(const PipelinedCheck&) = delete;
    PipelinedCheck& operator=(const PipelinedCheck&) = delete;
    ~PipelinedCheck() {
        stop();
        join();
    }

    bool Started() const { return !m_threads.empty(); }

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
        m_filled.Wake();
        m_written.Wake();
    }

    void join() {
        for (std::thread& t : m_threads) {
            if (t.joinable()) {
                t.join();
            }
        }
    }

    std::atomic<bool> m_stopped{false};
    PartSource m_source;
    PieceQueue m_filled;
    PieceQueue m_written;
    std::mutex m_spareMutex;
    std::vector<Piece> m_spare;
    std::vector<std::thread> m_threads;
};

// The same stages one after the other, in the caller's thread.
bool checkInTurn(kplHandle file, const CVokReadBackOptions& options) {
    PartSource source(file, options.chunkBytes);
    PieceWriter writer;
    CVokReadPart readBack;
    Piece piece;
    while (source.Fill(piece)) {
        if (!writer.Write(piece) || !readsBack(piece, readBack)) {
            return false;
        }
    }
    return true;
}

size_t textSize(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

} // namespace

bool VokReadsBackUnchanged(const char* path, const CVokReadBackOptions& options) {
    // What the reader says about the file itself is not the check's to report: a refused file is
    // left to the whole check, and notes do not change what a loaded file checks as.
    kplErrorSetHandler(nullptr);
    kplHandle file = kplLoadPptFile(kplSetupPptView(), path, 1);
    bool same = false;
    if (file != nullptr) {
        const unsigned long reportsBefore = theReadBackReports.load();
        kplErrorSetHandler(countReport);
        try {
            // A table of a piece or two gains nothing from threads but the cost of starting them.
            bool inTurn = options.threads == 0 || textSize(path) < 2 * options.chunkBytes;
            if (!inTurn) {
                PipelinedCheck check(file, options);
                inTurn = !check.Started();
                same = !inTurn && check.Run();
            }
            if (inTurn) {
                same = checkInTurn(file, options);
            }
            same = same && theReadBackReports.load() == reportsBefore;
        } catch (const std::exception&) {
            same = false;
        }
        kplDeleteObj(file, 0);
    }
    kplErrorSetHandler(OnParseError);
    return same;
}
