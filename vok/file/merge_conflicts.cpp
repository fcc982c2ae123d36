/*
 * Writes and reads back the text of a table left with merge conflicts. VokConflictText puts the
 * marker lines, the base and theirs tables and the merged table into one string, and
 * VokReadConflictSection takes them apart again in that same order. The reader moves a single
 * position forward through nextLine and sizedBlock, so each step relies on the one before having
 * left it at the start of a line.
 */
#include "vok/file/merge_conflicts.h"

#include <charconv>
#include <fstream>

namespace {

constexpr std::string_view kOpen = "<<<<<<< vok merge";
constexpr std::string_view kConflict = "CONFLICT ";
constexpr std::string_view kBase = "||||||| base ";
constexpr std::string_view kTheirs = "======= theirs ";
constexpr std::string_view kClose = ">>>>>>>";

// Reads one line (without its end) from text at pos; false at the end of the text.
bool nextLine(std::string_view text, size_t& pos, std::string_view& line) {
    if (pos >= text.size()) {
        return false;
    }
    const size_t end = text.find('\n', pos);
    line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // A last line without a line end still counts as a line; the position then stands at the end
    // of the text and the next call returns false.
    pos = end == std::string_view::npos ? text.size() : end + 1;
    return true;
}

// A marker line "PREFIX SIZE", then SIZE bytes and a line end.
bool sizedBlock(std::string_view text, size_t& pos, std::string_view prefix, std::string& out) {
    std::string_view line;
    if (!nextLine(text, pos, line) || !line.starts_with(prefix)) {
        return false;
    }
    const std::string_view digits = line.substr(prefix.size());
    size_t size = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    // The size is compared with what is left before it is added to pos, so a huge number cannot
    // wrap the sum. For "||||||| base 3\nabc\n" pos is 15, the line end is found at 18, and
    // reading goes on at 19.
    if (ec != std::errc() || end != digits.data() + digits.size() || size > text.size() - pos ||
        pos + size >= text.size() || text[pos + size] != '\n') {
        return false;
    }
    out.assign(text.substr(pos, size));
    pos += size + 1;
    return true;
}

} // namespace

bool VokHasConflictSection(std::string_view text) {
    return text.starts_with(kOpen);
}

bool VokFileHasConflictSection(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(kOpen.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the marker, or one that did not open, gives a smaller count and so
    // false.
    return in.gcount() == static_cast<std::streamsize>(head.size()) && VokHasConflictSection(head);
}

std::string VokConflictText(const std::vector<std::string>& conflicts, std::string_view path,
                            std::string_view base, std::string_view theirs,
                            std::string_view merged) {
    std::string out(kOpen);
    out += ": " + std::to_string(conflicts.size()) + " unresolved conflict(s) in " +
           std::string(path) +
           "; resolve them with vok merge --resolve ours|theirs\n";
    for (const std::string& c : conflicts) {
        out += std::string(kConflict) + c + "\n";
    }
    // The byte count lets the reader step over the table without searching it, so lines in it that
    // look like markers do no harm.
    out += std::string(kBase) + std::to_string(base.size()) + "\n";
    out += base;
    out += "\n" + std::string(kTheirs) + std::to_string(theirs.size()) + "\n";
    out += theirs;
    out += "\n" + std::string(kClose) +
           " the merged table: the clean changes of both sides, ours' value at each conflict\n";
    out += merged;
    return out;
}

std::optional<CVokConflictSection> VokReadConflictSection(std::string_view text,
                                                          std::string* error) {
    const auto fail = [&](const char* why) -> std::optional<CVokConflictSection> {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    if (!VokHasConflictSection(text)) {
        return fail("no merge conflicts are recorded in it");
    }
    CVokConflictSection section;
    size_t pos = 0;
    std::string_view line;
    nextLine(text, pos, line);
    // The loop ends by reading one line too many; before keeps the start of that line, so that
    // sizedBlock can read it as the base marker.
    size_t before = pos;
    while (nextLine(text, pos, line) && line.starts_with(kConflict)) {
        section.conflicts.emplace_back(line.substr(kConflict.size()));
        before = pos;
    }
    pos = before;
    if (!sizedBlock(text, pos, kBase, section.base) ||
        !sizedBlock(text, pos, kTheirs, section.theirs) || !nextLine(text, pos, line) ||
        !line.starts_with(kClose)) {
        return fail("its merge conflict section is damaged");
    }
    // The merged table has no size of its own: it is everything after the closing marker's line,
    // and may be empty.
    section.merged.assign(text.substr(pos));
    return section;
}
