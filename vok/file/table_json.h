#pragma once

#include <ostream>
#include <string>
#include <string_view>

class CVokPartList;

// The whole table as JSON, for scripts (docs/json-schema.md). Everything the part table writer
// uses is kept, so reading the JSON back gives the same part table text.
void VokWriteTableJson(CVokPartList& parts, std::ostream& out);

// Appends the parts that the JSON text describes. Outside input: the text is checked against the
// schema as it is read; on failure nothing is appended and error holds "line L, column C: why".
bool VokReadTableJson(std::string_view text, CVokPartList& parts, std::string* error);
