#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

class CVokDocPartObj;
class CVokPartList;
struct kplScanPart;

// The whole table as JSON, for scripts (docs/json-schema.md). Everything the part table writer
// uses is kept, so reading the JSON back gives the same part table text.
void VokWriteTableJson(CVokPartList& parts, std::ostream& out);

// The same text made part by part, for a table read one part at a time: the document opens with
// the writer, takes the parts in table order and closes with Finish.
class CVokTableJsonWriter {
public:
    explicit CVokTableJsonWriter(std::ostream& out);
    ~CVokTableJsonWriter();
    CVokTableJsonWriter(const CVokTableJsonWriter&) = delete;
    CVokTableJsonWriter& operator=(const CVokTableJsonWriter&) = delete;

    void WritePart(CVokDocPartObj& part);
    // A part as the reader's scan hands it on (kpl/part_scan.h).
    void WritePart(const kplScanPart& part);
    void Finish();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_first = true;
};

// Appends the parts that the JSON text describes. Outside input: the text is checked against the
// schema as it is read; on failure nothing is appended and error holds "line L, column C: why".
bool VokReadTableJson(std::string_view text, CVokPartList& parts, std::string* error);

// As VokReadTableJson, each part handed to take as soon as it is read whole and destroyed after:
// the table never stands whole. take returns false to stop: the reading then fails with error
// left as it was. Parts already taken stay taken when the text fails later.
bool VokReadTableJsonParts(std::string_view text, const std::function<bool(CVokDocPartObj&)>& take,
                           std::string* error);
