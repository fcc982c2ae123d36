#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a table file was when the editor read or wrote it: enough to tell, later, whether
// someone else has changed it since. Size, time and inode are cheap to compare; the hash of the
// bytes decides when only those changed (a `touch`, a tool that wrote the same bytes again).
struct CVokFileIdentity {
    bool exists = false;
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    std::uint64_t hash = 0;

    // Same size, time, inode and device: the file is taken as unchanged without reading it.
    bool SameStat(const CVokFileIdentity& other) const;
};

// A 64-bit FNV-1a hash of the bytes.
std::uint64_t VokHashBytes(std::string_view bytes);

// The file at path as it is now, with the hash of its bytes; exists is false when there is no
// regular file there (or it cannot be read).
CVokFileIdentity VokReadFileIdentity(const std::string& path);
// The file at path as it is now, taking text as its bytes (what was just written to it).
CVokFileIdentity VokFileIdentityOf(const std::string& path, std::string_view text);

// How the file at path stands against known, what was read or written last.
enum class VokFileChange {
    unchanged, // the same bytes (now is refreshed when only its time or inode moved)
    changed,   // other bytes
    removed    // no file there any more (deleted or renamed away)
};
// Compares, reading the bytes only when the cheap comparison differs; with now given, it
// receives the file's identity as it is now.
VokFileChange VokCompareFile(const std::string& path, const CVokFileIdentity& known,
                             CVokFileIdentity* now = nullptr);
