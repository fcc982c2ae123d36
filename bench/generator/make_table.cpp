/*
 * Parses the optional counts into a table shape, generates the table in memory and writes it out,
 * returning 2 on bad usage or a failed write.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "table_generator.h"
#include "vok/file/part_list.h"

// Writes the generated table to a file, for the whole-process benchmarks:
// vok_make_table OUT [PARTS [ROWS_PER_PART]].
int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: vok_make_table OUT [PARTS [ROWS_PER_PART]]\n");
        return 2;
    }
    VokTableShape shape;
    // Omitted counts keep the shape's defaults, so "OUT 10" makes 10 parts of 200 rows.
    if (argc > 2) {
        shape.parts = std::atoi(argv[2]);
    }
    if (argc > 3) {
        shape.rowsPerPart = std::atoi(argv[3]);
    }
    if (shape.parts < 0 || shape.rowsPerPart < 0) {
        std::fprintf(stderr, "vok_make_table: counts must not be negative\n");
        return 2;
    }
    CVokPartList list;
    VokGenerateTable(list, shape);
    std::ofstream out(argv[1], std::ios::binary);
    list.Write(out);
    // Closing flushes the buffer, so a late write error shows in the stream state tested below.
    out.close();
    VokFreeParts(list);
    if (!out) {
        std::fprintf(stderr, "vok_make_table: cannot write %s\n", argv[1]);
        return 2;
    }
    return 0;
}
