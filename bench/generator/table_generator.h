#pragma once

#include <cstdint>

class CVokPartList;

// Fills a part list with a synthetic but realistic table, the same for the same options. The
// objects it creates belong to the caller (see VokFreeParts).
struct VokTableShape {
    int parts = 1000;
    int rowsPerPart = 200;
    int keys = 4; // the first is PACK_TYPE
    int injected = 3;
    int added = 2;
    std::uint32_t seed = 1;
};

void VokGenerateTable(CVokPartList& list, const VokTableShape& shape);

// Destroys every part of the list with its header, rows and properties, and empties the list.
void VokFreeParts(CVokPartList& list);
