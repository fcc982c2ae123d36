#include "table_parts.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_set>

#include "kpl/kpl.h"
#include "kpl/part_scan.h"
#include "vok/file/parser.h"
#include "vok/file/part_cutter.h"
#include "vok/file/part_list.h"
#include "vok/model/model_lists.h"

namespace {

// The name a part line "PART 'NAME'" gives, nothing but blanks after its last quote (the name
// ends there); empty otherwise. A comment on the line could end it sooner: the reader's name is
// compared with this one wherever a part is read, and the part by part way is left where they
// differ.
std::string_view plainName(std::string_view text, size_t at) {
    std::string_view line = text.substr(at);
    line = line.substr(0, line.find('\n'));
    const size_t end = line.find_last_not_of(" \t\r\v\f");
    if (end == std::string_view::npos || end < 7 || line[end] != '\'') {
        return {};
    }
    return line.substr(6, end - 6);
}

bool readFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
              static_cast<unsigned long long>(st.st_size) < kVokWholeTextLimit;
    if (ok) {
        text.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        // A file that changed its size while read is read whole by the caller.
        char more;
        ok = done == text.size() && ::read(fd, &more, 1) == 0;
    }
    ::close(fd);
    return ok;
}

// The reader's reports while a piece is read: any but a note means the piece is not read as
// the whole text would be, or that the text is refused.
// Per thread: scans run on threads under one handler.
thread_local unsigned long theReports = 0;
thread_local unsigned long theNotes = 0;

void countReport(const char*, int code) {
    ++(code == kplErrNote ? theNotes : theReports);
}

// The text of the parts at indexes framed as a table of their own.
std::string pieceOf(const CVokTableParts& table, const std::vector<size_t>& indexes,
                    const std::vector<std::string_view>* texts = nullptr) {
    const auto textOf = [&](size_t k) {
        return texts != nullptr ? (*texts)[k] : table.Text(indexes[k]);
    };
    std::string joined;
    size_t size = 0;
    for (size_t k = 0; k < indexes.size(); ++k) {
        size += textOf(k).size();
    }
    joined.reserve(size);
    for (size_t k = 0; k < indexes.size(); ++k) {
        joined += textOf(k);
    }
    std::string piece;
    VokFramePiece(piece, joined, !indexes.empty() && indexes.front() == 0,
                  !indexes.empty() && indexes.back() + 1 == table.Count());
    return piece;
}

// Notes are the reader's words on what follows END.: only the table's last part holds that.
bool quiet(const CVokTableParts& table, const std::vector<size_t>& indexes) {
    return theReports == 0 &&
           (theNotes == 0 || (!indexes.empty() && indexes.back() + 1 == table.Count()));
}

class NameSink : public kplPartSink {
public:
    NameSink(const CVokTableParts& table, const std::vector<size_t>& indexes)
        : m_table(table), m_indexes(indexes) {}
    void part(const kplScanPart& part) override {
        m_same =
            m_same && m_next < m_indexes.size() && part.name == m_table.Names()[m_indexes[m_next]];
        ++m_next;
    }
    bool Same() const { return m_same && m_next == m_indexes.size(); }

private:
    const CVokTableParts& m_table;
    const std::vector<size_t>& m_indexes;
    size_t m_next = 0;
    bool m_same = true;
};

} // namespace

std::string VokUpperName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

bool CVokTableParts::Read(const std::string& path) {
    m_starts.clear();
    m_names.clear();
    if (!readFile(path, m_text)) {
        return false;
    }
    m_starts = VokPartStarts(m_text);
    std::unordered_set<std::string> upper;
    for (size_t i = 0; i < m_starts.size(); ++i) {
        // The first part's line is where its text's first part line is.
        size_t at = m_starts[i];
        if (i == 0 && !std::string_view(m_text).starts_with("PART '")) {
            at = m_text.find("\nPART '") + 1;
        }
        if (i == 0) {
            m_firstLine = at;
        }
        const std::string_view name = plainName(m_text, at);
        if (name.empty() || !upper.insert(VokUpperName(name)).second) {
            m_starts.clear();
            m_names.clear();
            return false;
        }
        m_names.push_back(name);
    }
    return !m_starts.empty();
}

std::string_view CVokTableParts::Text(size_t i) const {
    const size_t end = i + 1 < m_starts.size() ? m_starts[i + 1] : m_text.size();
    return std::string_view(m_text).substr(m_starts[i], end - m_starts[i]);
}

std::string_view CVokTableParts::Head() const {
    return m_starts.empty() ? std::string_view() : Text(0).substr(0, m_firstLine);
}

bool VokReadParts(const CVokTableParts& table, const std::vector<size_t>& indexes,
                  CVokPartList& list, bool* noted, const std::vector<std::string_view>* texts) {
    const std::string piece = pieceOf(table, indexes, texts);
    theReports = theNotes = 0;
    list.SetKeepSourceLines(false);
    CVokParser& parser = list.GetParser();
    bool read;
    {
        const CVokReportHandlerScope handler(countReport);
        read = parser.OpenMemory(piece) == 0 && list.BuildParts() == 1;
    }
    parser.Close();
    if (noted != nullptr) {
        *noted = *noted || theNotes != 0;
    }
    if (!read || !quiet(table, indexes) ||
        static_cast<size_t>(list.GetList(0)->GetCount()) != indexes.size()) {
        return false;
    }
    size_t k = 0;
    for (const CVokDocPartObj* part : VokPartsOf(list)) {
        if (part->GetName().view() != table.Names()[indexes[k++]]) {
            return false;
        }
    }
    return true;
}

namespace {

// VokScanParts under a handler of countReport installed by the caller.
bool scanCounted(const CVokTableParts& table, const std::vector<size_t>& indexes, bool* noted) {
    if (indexes.empty()) {
        return true;
    }
    const std::string piece = pieceOf(table, indexes);
    NameSink sink(table, indexes);
    theReports = theNotes = 0;
    const int read = kplScanPptMemory(piece.data(), piece.size(), "scan", sink);
    if (noted != nullptr) {
        *noted = *noted || theNotes != 0;
    }
    return read == 1 && quiet(table, indexes) && sink.Same();
}

unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return static_cast<unsigned>(std::max(1, n));
}

} // namespace

bool VokScanParts(const CVokTableParts& table, const std::vector<size_t>& indexes, bool* noted) {
    const CVokReportHandlerScope handler(countReport);
    return scanCounted(table, indexes, noted);
}

bool VokScanBatches(const std::vector<CVokScanBatch>& batches) {
    const CVokReportHandlerScope handler(countReport);
    const unsigned threads =
        static_cast<unsigned>(std::min<size_t>({usableCores(), kMaxScanThreads, batches.size()}));
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (size_t b; !failed && (b = next++) < batches.size();) {
            try {
                if (!scanCounted(*batches[b].table, batches[b].indexes, nullptr)) {
                    failed = true;
                }
            } catch (const std::exception&) {
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < threads; ++t) {
            pool.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // Fewer threads: the caller's does the rest.
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
    return !failed;
}
