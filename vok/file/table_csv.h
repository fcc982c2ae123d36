#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class CVokDocPartObj;
class CVokDocRowObj;
class CVokPartList;
struct kplScanPart;

// The rows of one part as CSV (RFC 4180, UTF-8, CRLF line ends): a heading line of the key and
// injected property names, then the columns of the added properties, then one line per row. With
// no part given, the rows of every part, each line led by its part's name in a (PART) column. An
// added name has as many columns as the rows need to keep their order and repeats; a cell of an
// added column is empty where the row has no such property and "" for an empty value.
// Refuses, writing nothing, a table with a text that is not UTF-8: error names the part, row and
// property.
bool VokWriteRowsCsv(CVokPartList& parts, CVokDocPartObj* onlyPart, std::ostream& out,
                     std::string* error = nullptr);

// The same in two steps, for a caller that must know the export is possible before it opens its
// output: Plan walks the table and refuses as above; Write writes the planned table, which must
// not change in between.
//
// A table read part by part is planned and written in steps: Begin, then PlanHeader for every
// part and PlanRows for every part (index: the part's place in the table, from 0), then, after
// reading the table once more, WriteHeading, WriteRows for every part and Finish. The parts must
// be the same and in the same order in both passes. Plan refuses with the first header that
// fails, whatever the rows before it hold: a caller that meets both kinds in one pass keeps to
// that order.
class CVokRowsCsv {
public:
    CVokRowsCsv();
    ~CVokRowsCsv();
    CVokRowsCsv(const CVokRowsCsv&) = delete;
    CVokRowsCsv& operator=(const CVokRowsCsv&) = delete;

    bool Plan(CVokPartList& parts, CVokDocPartObj* onlyPart, std::string* error);
    void Write(std::ostream& out);

    // With wholeTable, the lines are led by a (PART) column.
    void Begin(bool wholeTable);
    bool PlanHeader(CVokDocPartObj& part, std::string* error);
    bool PlanRows(size_t index, CVokDocPartObj& part, std::string* error);
    void WriteHeading(std::ostream& out);
    void WriteRows(size_t index, CVokDocPartObj& part, std::ostream& out);
    void Finish(std::ostream& out);
    // The same steps for parts as the reader's scan hands them on (kpl/part_scan.h).
    bool PlanHeader(const kplScanPart& part, std::string* error);
    bool PlanRows(size_t index, const kplScanPart& part, std::string* error);
    void WriteRows(size_t index, const kplScanPart& part, std::ostream& out);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// Replaces the rows of part by the CSV's. A key or injected property takes the first column of
// its exact name, failing that the first free one of its name in other letter case; every other
// column but (PART) belongs to the rows' added properties: a cell that is not empty, or is "",
// adds one, in the order of the columns. A (PART) column keeps the lines of this part only
// (letter case ignored); a first column PART, as earlier exports wrote it, is refused. Every line
// is a row, even one whose cells are all empty; only a line without any text is skipped. A row
// whose key values an old row had keeps that row's naming; the others are named by default. On
// failure the part is unchanged and error says where ("line L, column C: why"). On success the old
// rows are unlinked into removed, for the caller to keep or free.
bool VokReplaceRowsFromCsv(CVokDocPartObj& part, std::string_view text,
                           std::vector<CVokDocRowObj*>& removed, std::string* error);
