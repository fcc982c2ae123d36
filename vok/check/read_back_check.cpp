#include "vok/check/read_back_check.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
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

// Part blocks of the written text as a table of their own, and the parts read from the file that
// they were written from. The reader keeps nothing from one part to the next but the line number
// (which the comparison does not look at), so each piece reads as it would within the whole.
// Pieces are used again once read back, so that their room is not asked of the system anew.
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

// Reads pieces back on threads of its own, a bounded number of them waiting, so that only the
// pieces in hand are ever held. Without threads each piece is read back at once.
class PieceChecker {
public:
    explicit PieceChecker(unsigned threads) : m_capacity(2 * static_cast<size_t>(threads)) {
        for (unsigned i = 0; i < threads; ++i) {
            try {
                m_threads.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break; // fewer threads, or none: the caller's own does the rest
            }
        }
    }
    PieceChecker(const PieceChecker&) = delete;
    PieceChecker& operator=(const PieceChecker&) = delete;
    ~PieceChecker() { Finish(); }

    // Takes piece and leaves an empty one in its place (with the room of one read back before).
    // False once any piece has been found to differ: the rest need not be written.
    bool Check(Piece& piece) {
        if (m_threads.empty()) {
            if (!readsBack(piece, m_readBack)) {
                m_differs = true;
            }
            piece.count = 0;
            return !m_differs;
        }
        std::unique_lock lock(m_mutex);
        m_space.wait(lock, [&] { return m_waiting.size() < m_capacity || m_differs; });
        if (m_differs) {
            return false;
        }
        m_waiting.push_back(std::move(piece));
        if (m_spare.empty()) {
            piece = Piece();
        } else {
            piece = std::move(m_spare.back());
            m_spare.pop_back();
        }
        lock.unlock();
        m_work.notify_one();
        piece.count = 0;
        return true;
    }

    // Waits for every piece; true when each read back the same.
    bool Finish() {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_work.notify_all();
        for (std::thread& t : m_threads) {
            if (t.joinable()) {
                t.join();
            }
        }
        return !m_differs;
    }

private:
    void work() {
        CVokReadPart readBack;
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [&] { return !m_waiting.empty() || m_closed; });
                if (m_waiting.empty()) {
                    return;
                }
                piece = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
            m_space.notify_one();
            bool same = false;
            try {
                same = !m_differs && readsBack(piece, readBack);
            } catch (const std::exception&) {
                // Out of memory, say: the whole check decides then.
            }
            {
                const std::lock_guard lock(m_mutex);
                m_differs = m_differs || !same;
                m_spare.push_back(std::move(piece));
            }
            if (!same) {
                m_space.notify_all();
            }
        }
    }

    const size_t m_capacity;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_space;
    std::deque<Piece> m_waiting;
    std::vector<Piece> m_spare;
    bool m_closed = false;
    std::atomic<bool> m_differs{false};
    CVokReadPart m_readBack;
};

// Writes the text of file piece by piece, each handed to the checker once it is complete.
bool writeAndReadBack(kplHandle file, const CVokReadBackOptions& options) {
    PieceChecker checker(options.threads);
    std::string text;
    CVokStringOutput out(text);
    Piece piece;
    size_t total = kVokFileHeader.size() + kVokFileEnd.size();
    bool same = true;
    bool sent = false;
    text.assign(kVokFileHeader);
    const auto send = [&] {
        total += text.size() - kVokFileHeader.size();
        text += kVokFileEnd;
        std::swap(piece.text, text);
        same = total < kWholeTextLimit && checker.Check(piece);
        sent = true;
        std::swap(piece.text, text);
        text.assign(kVokFileHeader);
    };
    {
        // One writer for the whole table: its column widths carry over from part to part.
        CVokTableText writer(out);
        kplHandle parts = kplStartGenPpts(file);
        while (same) {
            kplHandle part = kplGenPpts(parts);
            if (part == nullptr) {
                break;
            }
            CVokReadPart& read = piece.next();
            read.Read(part);
            writer.WritePart(read);
            // The piece ends where the part does.
            writer.Flush();
            if (text.size() >= options.chunkBytes) {
                send();
            }
        }
        kplStopGen(parts);
    }
    if (same && (piece.count > 0 || !sent)) {
        send();
    }
    return checker.Finish() && same;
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
            same = writeAndReadBack(file, options) && theReadBackReports.load() == reportsBefore;
        } catch (const std::exception&) {
            same = false;
        }
        kplDeleteObj(file, 0);
    }
    kplErrorSetHandler(OnParseError);
    return same;
}
