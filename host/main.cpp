#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const int status = VokRunCommand(args, std::cout, std::cerr);
    if (status >= 0) {
        return status;
    }
    if (!args.empty() && args[0].size() > 1 && args[0][0] == '-') {
        std::cerr << "vok: unknown option '" << args[0] << "' (see vok --help)\n";
        return 2;
    }
    std::cerr << "vok: this build has no editor window; use a command (see vok --help)\n";
    return 2;
}
