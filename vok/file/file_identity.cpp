#include "vok/file/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a over eight bytes at a time, the rest byte by byte: a table's file is hashed whole
// each time it is opened, and a byte at a time took a tenth of the open of a large one. The
// result depends on where the text is cut, so a file is hashed in pieces of a multiple of eight
// bytes (readFull) and gives the hash of its text hashed whole.
std::uint64_t hashMore(std::uint64_t hash, const char* data, size_t size) {
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        hash ^= word;
        hash *= kFnvPrime;
    }
    for (; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= kFnvPrime;
    }
    return hash;
}

// Fills buffer as far as the file allows: n bytes read, 0 at the end, -1 on an error.
ssize_t readFull(int fd, std::vector<char>& buffer) {
    size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(filled);
}

void takeStat(const struct stat& st, CVokFileIdentity& id) {
    id.exists = true;
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.device = static_cast<std::uint64_t>(st.st_dev);
}

bool statFile(const std::string& path, CVokFileIdentity& id) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    takeStat(st, id);
    return true;
}

} // namespace

bool CVokFileIdentity::SameStat(const CVokFileIdentity& other) const {
    return exists == other.exists && size == other.size && mtimeNs == other.mtimeNs &&
           inode == other.inode && device == other.device;
}

std::uint64_t VokHashBytes(std::string_view bytes) {
    return hashMore(kFnvOffset, bytes.data(), bytes.size());
}

CVokFileIdentity VokReadFileIdentity(const std::string& path) {
    CVokFileIdentity id;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return id;
    }
    struct stat st {};
    // The stat and the bytes are of the same open file, even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return id;
    }
    std::uint64_t hash = kFnvOffset;
    std::vector<char> buffer(size_t{1} << 20);
    for (;;) {
        const ssize_t n = readFull(fd, buffer);
        if (n < 0) {
            ::close(fd);
            return id;
        }
        hash = hashMore(hash, buffer.data(), static_cast<size_t>(n));
        if (static_cast<size_t>(n) < buffer.size()) {
            break;
        }
    }
    ::close(fd);
    takeStat(st, id);
    id.hash = hash;
    return id;
}

CVokFileIdentity VokFileIdentityOf(const std::string& path, std::string_view text) {
    CVokFileIdentity id;
    if (statFile(path, id)) {
        id.hash = VokHashBytes(text);
    }
    return id;
}

VokFileChange VokCompareFile(const std::string& path, const CVokFileIdentity& known,
                             CVokFileIdentity* now) {
    CVokFileIdentity current;
    if (!statFile(path, current)) {
        if (now != nullptr) {
            *now = current;
        }
        return VokFileChange::removed;
    }
    if (known.exists && current.SameStat(known)) {
        current.hash = known.hash;
    } else {
        current = VokReadFileIdentity(path);
        if (!current.exists) {
            if (now != nullptr) {
                *now = current;
            }
            return VokFileChange::removed;
        }
    }
    if (now != nullptr) {
        *now = current;
    }
    return known.exists && current.hash == known.hash && current.size == known.size
               ? VokFileChange::unchanged
               : VokFileChange::changed;
}
