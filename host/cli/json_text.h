#pragma once

#include <ostream>
#include <string_view>

// Writes s as a JSON string: valid UTF-8 passes through, every other byte and every control
// character is escaped, so that any table text gives valid JSON.
void VokWriteJsonString(std::ostream& out, std::string_view s);
