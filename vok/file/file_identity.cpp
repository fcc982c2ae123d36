#include "vok/file/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::uint64_t hashMore(std::uint64_t hash, const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= kFnvPrime;
    }
    return hash;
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
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return id;
        }
        if (n == 0) {
            break;
        }
        hash = hashMore(hash, buffer.data(), static_cast<size_t>(n));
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
