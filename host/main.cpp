#include <csignal>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/command_output.h"
#include "cli/commands.h"
#if VOK_WITH_GUI
#include "editor/editor_library.h"
#endif

int main(int argc, char** argv) {
    // A file size limit then fails the write with EFBIG, which every writer reports and cleans
    // up after, instead of killing the process with its scratch files left.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = -1;
    {
        VokFdOutput standardOutput(STDOUT_FILENO);
        std::ostream out(&standardOutput);
        status = VokRunCommand(args, out, std::cerr);
    }
    if (status >= 0) {
        return status;
    }
#if VOK_WITH_GUI
    // Everything that is not a command opens the editor window; only this path loads the editor's
    // library and creates the Qt application, so the commands above run without a display and
    // start without the toolkit's libraries.
    VokEditorOptions options;
    std::string error;
    if (!VokParseEditorOptions(args, options, error)) {
        std::cerr << "vok: " << error << " (see vok --help)\n";
        return 2;
    }
    return VokStartEditor(argc, argv, options);
#else
    if (!args.empty() && args[0].size() > 1 && args[0][0] == '-') {
        std::cerr << "vok: unknown option '" << args[0] << "' (see vok --help)\n";
        return 2;
    }
    std::cerr << "vok: this build has no editor window; use a command (see vok --help)\n";
    return 2;
#endif
}
