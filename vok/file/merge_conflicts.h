#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A table that a merge left with conflicts opens with a conflict section, before FILE_TYPE, so
// that the reader refuses it (nothing reads ours' values as settled) and git's checks for left-over
// conflict markers find it:
//
//   <<<<<<< vok merge: N unresolved conflict(s) in PATH ...
//   CONFLICT part P, row R, PROPERTY: base 'B', ours 'O', theirs 'T'      (one line each)
//   ||||||| base SIZE
//   the base table's text, SIZE bytes, then a line end
//   ======= theirs SIZE
//   theirs' table text, SIZE bytes, then a line end
//   >>>>>>> ...
//   the merged table: the clean changes of both sides, ours' value at each conflict
//
// The two tables are kept whole, so that a resolution can merge again and keep the other side.
struct CVokConflictSection {
    std::vector<std::string> conflicts; // the lines after "CONFLICT "
    int firstConflictLine = 2;          // the file line of the first of them
    std::string base;
    std::string theirs;
    std::string merged;
};

// Whether the text (or the first bytes of a file) opens a conflict section.
bool VokHasConflictSection(std::string_view text);
// Whether the file at path opens with one; false for a file that cannot be read.
bool VokFileHasConflictSection(const char* path);

// The section followed by the merged table's text.
std::string VokConflictText(const std::vector<std::string>& conflicts, std::string_view path,
                            std::string_view base, std::string_view theirs,
                            std::string_view merged);

// The parts of a conflicted table's text, or nullopt with error set when the text opens no
// section or a damaged one.
std::optional<CVokConflictSection> VokReadConflictSection(std::string_view text,
                                                          std::string* error);
