#include "vok/file/part_cutter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vok/file/table_text.h"

namespace {

constexpr std::string_view kPartLine = "\nPART '";

} // namespace

namespace {

// The next part line's line feed at or after from, or npos: memmem passes over a table's many
// lines much faster than a search that stops at each line feed.
size_t findPartLine(std::string_view text, size_t from) {
    if (from >= text.size()) {
        return std::string_view::npos;
    }
    const void* at =
        memmem(text.data() + from, text.size() - from, kPartLine.data(), kPartLine.size());
    return at != nullptr ? static_cast<size_t>(static_cast<const char*>(at) - text.data())
                         : std::string_view::npos;
}

} // namespace

std::vector<size_t> VokPartStarts(std::string_view text) {
    std::vector<size_t> starts;
    size_t first = 0;
    if (!text.starts_with(kPartLine.substr(1))) {
        first = findPartLine(text, 0);
        if (first == std::string_view::npos) {
            return starts;
        }
        ++first;
    }
    starts.push_back(0);
    for (size_t at = findPartLine(text, first); at != std::string_view::npos;
         at = findPartLine(text, at + 1)) {
        starts.push_back(at + 1);
    }
    return starts;
}

void VokFramePiece(std::string& piece, std::string_view text, bool first, bool last) {
    piece.clear();
    if (!first) {
        piece += kVokFileHeader;
    }
    piece += text;
    if (!last) {
        piece += "END.\n";
    }
}

CVokFileCutter::CVokFileCutter(size_t chunkBytes)
    : m_chunk(chunkBytes), m_block(std::max<size_t>(chunkBytes, 64)) {}

CVokFileCutter::~CVokFileCutter() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool CVokFileCutter::Open(const char* path) {
    m_fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<unsigned long long>(st.st_size) < kVokWholeTextLimit;
}

// The file is read straight into the piece after its frame, and only what follows the cut is
// carried over to the next piece: the text is copied once from the file and not again.
bool CVokFileCutter::Next(std::string& piece, bool& last) {
    if (m_ended || m_failed) {
        return false;
    }
    piece.clear();
    if (!m_first) {
        piece += kVokFileHeader;
    }
    const size_t begin = piece.size();
    piece += m_carry;
    m_carry.clear();
    for (;;) {
        const bool more = readBlock(piece);
        if (m_failed) {
            return false;
        }
        if (!more) {
            m_first = false;
            m_ended = last = true;
            return true;
        }
        const size_t size = piece.size() - begin;
        if (size < m_chunk) {
            continue;
        }
        // A part line can begin in the last bytes searched before.
        const size_t from = begin + (m_searched > 6 ? m_searched - 6 : 0);
        m_searched = size;
        const size_t at = std::string_view(piece).substr(from).rfind(kPartLine);
        if (at == std::string_view::npos) {
            continue;
        }
        const size_t cut = from + at + 1;
        m_carry.assign(piece, cut, std::string::npos);
        piece.resize(cut);
        piece += "END.\n";
        m_first = false;
        m_searched = m_carry.size();
        last = false;
        return true;
    }
}

bool CVokFileCutter::readBlock(std::string& to) {
    const size_t at = to.size();
    to.resize(at + m_block);
    ssize_t n;
    do {
        n = ::read(m_fd, to.data() + at, m_block);
    } while (n < 0 && errno == EINTR);
    to.resize(at + (n > 0 ? static_cast<size_t>(n) : 0));
    m_total += n > 0 ? static_cast<size_t>(n) : 0;
    m_failed = n < 0 || m_total >= kVokWholeTextLimit;
    return n > 0;
}
