#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class CVokDocPartObj;
class CVokDocRowObj;
class CVokPartList;

// The rows of one part as CSV (RFC 4180, UTF-8, CRLF line ends): a heading line of the key,
// injected and added property names, then one line per row. With no part given, the rows of
// every part, each line led by its part's name in a PART column.
void VokWriteRowsCsv(CVokPartList& parts, CVokDocPartObj* onlyPart, std::ostream& out);

// Replaces the rows of part by the CSV's. Columns match the header's key and injected properties
// by name, letter case ignored; other columns become added properties of the rows where their
// cell is not empty. A PART column (when the header has no such property) keeps the lines of
// this part only. Lines whose cells are all empty are skipped. A row whose key values an old row
// had keeps that row's naming; the others are named by default.
// On failure the part is unchanged and error says where ("line L, column C: why"). On success the
// old rows are unlinked into removed, for the caller to keep or free.
bool VokReplaceRowsFromCsv(CVokDocPartObj& part, std::string_view text,
                           std::vector<CVokDocRowObj*>& removed, std::string* error);
