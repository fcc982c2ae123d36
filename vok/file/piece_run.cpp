/*
 * Cuts a file into pieces and gives them to a work function, on the calling thread alone or with
 * the caller cutting and worker threads doing the work. In a threaded run one mutex guards the
 * waiting pieces and the spare buffers, and one condition variable wakes both sides. Workers may
 * finish pieces out of order, so the work gets each piece's index and whether it is the last. A
 * cut that fails or work that returns false makes the result false.
 */
#include "vok/file/piece_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

#include "vok/file/part_cutter.h"

namespace {

bool runInTurn(const char* path, size_t chunkBytes, const CVokPieceWork& work) {
    CVokFileCutter cutter(chunkBytes);
    if (!cutter.Open(path)) {
        return false;
    }
    std::string piece;
    bool last = false;
    for (size_t index = 0; cutter.Next(piece, last); ++index) {
        if (!work(0, index, piece, last)) {
            return false;
        }
    }
    // Next also returns false on a failed cut, so Failed tells that apart from the file's end.
    return !cutter.Failed();
}

struct Piece {
    size_t index = 0;
    std::string text;
    bool last = false;
};

// The caller cuts, the workers take the pieces in turn; a piece's room comes back to be cut into
// again, so that the file's text is never asked of the system anew.
class PieceRun {
public:
    // The queue holds at most one waiting piece per thread, which bounds the text in memory when
    // cutting outruns the work.
    PieceRun(const CVokPieceWork& work, unsigned threads) : m_work(work), m_capacity(threads) {}
    PieceRun(const PieceRun&) = delete;
    PieceRun& operator=(const PieceRun&) = delete;
    ~PieceRun() {
        stop();
        join();
    }

    // False when not every thread could be started (those that did have ended).
    bool Start(unsigned threads) {
        try {
            for (unsigned i = 0; i < threads; ++i) {
                m_threads.emplace_back([this, i] { serve(i); });
            }
        } catch (const std::system_error&) {
            // No piece has been cut yet, so the caller can still take the whole file in turn.
            stop();
            join();
            return false;
        }
        return true;
    }

    bool Run(CVokFileCutter& cutter) {
        Piece piece;
        while (!m_stopped) {
            {
                const std::lock_guard lock(m_mutex);
                if (!m_spare.empty()) {
                    piece.text = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            bool more = false;
            try {
                // Cut without the lock, so workers go on meanwhile; a throw leaves more false and
                // ends the loop.
                more = cutter.Next(piece.text, piece.last);
            } catch (const std::exception&) {
                stop();
            }
            if (!more) {
                break;
            }
            std::unique_lock lock(m_mutex);
            // m_stopped belongs in the test: once a worker has failed, the queue may stay full and
            // room would never come.
            m_changed.wait(lock, [&] { return m_waiting.size() < m_capacity || m_stopped; });
            if (m_stopped) {
                break;
            }
            const size_t index = piece.index;
            m_waiting.push_back(std::move(piece));
            lock.unlock();
            m_changed.notify_all();
            piece = Piece();
            piece.index = index + 1;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        join();
        return !m_stopped && !cutter.Failed();
    }

private:
    void serve(unsigned worker) {
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return !m_waiting.empty() || m_closed || m_stopped; });
                // Stopping drops the waiting pieces, while closing lets them be served first:
                // closed with 3 waiting, the workers still take all 3.
                if (m_stopped || m_waiting.empty()) {
                    return;
                }
                piece = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
            // All are woken because the cutter waits on the same variable; waking one might reach
            // only another worker.
            m_changed.notify_all();
            bool done = false;
            try {
                done = m_work(worker, piece.index, piece.text, piece.last);
            } catch (const std::exception&) {
                // Out of memory, say: the caller decides the whole way then.
            }
            if (!done) {
                stop();
                return;
            }
            const std::lock_guard lock(m_mutex);
            m_spare.push_back(std::move(piece.text));
        }
    }

    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            // Set under the lock although it is atomic, or a waiter between its test and its sleep
            // could miss the wake-up.
            m_stopped = true;
        }
        m_changed.notify_all();
    }

    void join() {
        for (std::thread& t : m_threads) {
            if (t.joinable()) {
                t.join();
            }
        }
    }

    const CVokPieceWork& m_work;
    const size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_waiting;
    std::vector<std::string> m_spare;
    bool m_closed = false;
    std::atomic<bool> m_stopped{false};
    std::vector<std::thread> m_threads;
};

} // namespace

bool VokForEachPiece(const char* path, size_t chunkBytes, unsigned threads,
                     const CVokPieceWork& work) {
    if (threads > 0) {
        CVokFileCutter cutter(chunkBytes);
        if (!cutter.Open(path)) {
            return false;
        }
        PieceRun run(work, threads);
        if (run.Start(threads)) {
            return run.Run(cutter);
        }
    }
    return runInTurn(path, chunkBytes, work);
}

// Counts the cores the calling thread may run on: pinned to 2 of 16 it gives 2. The fallback may
// report 0 for unknown, hence the floor of 1.
unsigned VokUsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}
