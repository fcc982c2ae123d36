#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "table_command_paths.h"

class CVokPartList;

// taken, when given, tells which way the inputs were read in the end.
int VokDiffCommandBy(VokTablePath path, const std::vector<std::string>& args, std::ostream& out,
                     std::ostream& err, VokTablePath* taken = nullptr);
int VokMergeCommandBy(VokTablePath path, const std::vector<std::string>& args, std::ostream& out,
                      std::ostream& err, VokTablePath* taken = nullptr);

// Thrown where the part by part way finds what it cannot be sure of; the caller reads its inputs
// whole then.
struct CVokPartsUnsure {};

// A part table's text held whole and cut before its part lines (vok/file/part_cutter.h), with the
// name each part line gives: for the commands that build only the parts whose texts differ
// between their inputs (in real use most parts are byte for byte the same) and take the others
// as they stand. Every part is still read by the reader, once, so that a refused table is known.
class CVokTableParts {
public:
    // Reads the file at path whole and cuts it. False when its parts cannot be told this way: no
    // regular file, an empty one, one near the reader's limit, no part line, a part line that
    // does not end with the quote closing its name, two parts whose names differ only in letter
    // case or not at all. The caller then reads the file whole, which says what is wrong with
    // it, if anything.
    bool Read(const std::string& path);

    size_t Count() const { return m_starts.size(); }
    // The size of the whole text.
    size_t Size() const { return m_text.size(); }
    // The text of part i: from its part line (from the start of the file for the first) to the
    // next part line, or to the end of the file for the last.
    std::string_view Text(size_t i) const;
    const std::vector<std::string_view>& Names() const { return m_names; }
    // What stands before the first part line: the FILE_TYPE line, as a rule.
    std::string_view Head() const;

private:
    std::string m_text;
    std::vector<size_t> m_starts;
    std::vector<std::string_view> m_names;
    size_t m_firstLine = 0;
};

// The name in capitals, as the check tells two parts of one name (CString::MakeUpper: ASCII only).
std::string VokUpperName(std::string_view name);

// Whether parts a and b of two tables hold the same text.
inline bool VokSamePartText(const CVokTableParts& a, size_t i, const CVokTableParts& b, size_t j) {
    return a.Text(i) == b.Text(j);
}

// Reads the parts of table at indexes (ascending) as a table of their own into list. False when
// the reader says anything about them (but a note about what follows the table's END., which the
// last part holds), or reads other parts or names than those; list then holds what was read.
// noted, when given, is set when the reader noted text after END. texts, when given, are read
// in place of the parts' own (one for each of indexes): the same parts cut shorter.
bool VokReadParts(const CVokTableParts& table, const std::vector<size_t>& indexes,
                  CVokPartList& list, bool* noted = nullptr,
                  const std::vector<std::string_view>* texts = nullptr);

// Whether the reader reads the parts of table at indexes (ascending) as VokReadParts asks,
// without building them.
bool VokScanParts(const CVokTableParts& table, const std::vector<size_t>& indexes,
                  bool* noted = nullptr);

// Parts of a table to scan together.
struct CVokScanBatch {
    const CVokTableParts* table = nullptr;
    std::vector<size_t> indexes;
};

// Whether every batch reads as VokScanParts asks (notes aside, whoever has them), the batches
// scanned on as many threads as the process may use, up to kMaxScanThreads.
inline constexpr size_t kMaxScanThreads = 8;
bool VokScanBatches(const std::vector<CVokScanBatch>& batches);
