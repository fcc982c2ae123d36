// Writes the shell completion scripts of vok at build time: vok_completions SHELL OUT.
#include <fstream>
#include <iostream>

#include "cli/completions.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vok_completions bash|zsh|fish OUT\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    if (!VokWriteCompletion(argv[1], out)) {
        std::cerr << "vok_completions: unknown shell '" << argv[1] << "'\n";
        return 2;
    }
    out.close();
    return out ? 0 : 1;
}
