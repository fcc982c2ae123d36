/*
 * Picks what a command line runs and holds the general usage text. The first word is compared with
 * the tool names, and a match hands the remaining words to that tool, whose exit status is passed
 * back unchanged. Anything else is parsed as the program's own options, which ends in a status for
 * help, version or a usage error, or in -1, telling the caller to open the editor.
 */
#include "commands.h"

#include "command_line.h"
#include "command_output.h"

// The text is written by hand and not built from VokCommandSpecs(), so a changed option or command
// has to be changed here as well. Nothing is flushed or checked here; the caller follows up with
// VokFinishOutput() to learn whether the text arrived.
void VokPrintUsage(std::ostream& out) {
    out << "Usage: vok [FILE...]                  open the editor (a window per FILE)\n"
           "       vok --project PROJECT [FILE]   open the editor with a back-end project file\n"
           "                                      for Tools > Physical Properties\n"
           "       vok --screenshot OUT.png [--select PATH] [FILE]\n"
           "                                      save a picture of the editor window (PATH:\n"
           "                                      PART, PART/Header or PART/Part Rows/ROW)\n"
           "       vok format [-i [--drop-ignored] | --check] FILE...\n"
           "                                      write FILE in the standard layout to standard\n"
           "                                      output, or back into each FILE with -i;\n"
           "                                      --check lists the files not so written\n"
           "       vok check [-q] [--format json] FILE|DIR...\n"
           "                                      check part tables as the editor does (every\n"
           "                                      *.vok below a DIR); each problem as\n"
           "                                      FILE:LINE: error: MESSAGE, then a summary\n"
           "                                      (-q: the problems only); json: one object\n"
           "       vok diff [--format json] [--color[=WHEN]] OLD NEW\n"
           "                                      list the changes part by part, row by row\n"
           "       vok merge [--name NAME] [--drop-ignored] BASE OURS THEIRS\n"
           "                 [-o OUT]\n"
           "                                      three-way merge of tables (into OURS without\n"
           "                                      -o); conflicts are recorded at the top of OUT\n"
           "       vok merge --resolve ours|theirs FILE [-o OUT]\n"
           "                                      end a conflicted merge, keeping one side at\n"
           "                                      each conflict\n"
           "       vok export FILE [--format json|csv] [--part NAME] [-o OUT]\n"
           "                                      write the table as JSON, or rows as CSV\n"
           "       vok import IN.json -o TABLE.vok\n"
           "       vok import IN.csv --part NAME --into TABLE.vok [-o OUT.vok] [--drop-ignored]\n"
           "                                      write a table from JSON, or replace a part's\n"
           "                                      rows by a CSV's\n"
           "       vok --version                  print the version\n"
           "       vok --help                     show this text\n"
           "       vok COMMAND --help             the options of a command\n"
           "\n"
           "A FILE, OLD, NEW or IN given as - is standard input; --stdin-filename NAME gives the\n"
           "name its messages show. Options take their value as --opt=VALUE or --opt VALUE.\n"
           "\n"
           "Exit status: 0 success, 1 a table was refused or failed its check, 2 usage error,\n"
           "unreadable file or failed write; vok diff: 1 the tables differ, vok merge: 1\n"
           "conflicts, vok format --check: 1 a file is not formatted.\n"
           "Writing a table back refuses to drop text after its END. (exit 1) unless\n"
           "--drop-ignored is given.\n";
}

int VokRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // No words at all means a plain start of the editor. Returning here also makes args[0] and
    // begin() + 1 below valid.
    if (args.empty()) {
        return -1;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // A tool is recognised only as the first word: "vok check a.vok" runs the check with rest
    // holding just a.vok, while "vok --project P check" goes to the option parser below.
    if (args[0] == "format") {
        return VokFormatCommand(rest, out, err);
    }
    if (args[0] == "check") {
        return VokCheckCommand(rest, out, err);
    }
    if (args[0] == "diff") {
        return VokDiffCommand(rest, out, err);
    }
    if (args[0] == "merge") {
        return VokMergeCommand(rest, out, err);
    }
    if (args[0] == "export") {
        return VokExportCommand(rest, out, err);
    }
    if (args[0] == "import") {
        return VokImportCommand(rest, out, err);
    }
    // Words after help are ignored. Exit status 2 stands for a failed write, as it does for
    // --version below.
    if (args[0] == "help") {
        VokPrintUsage(out);
        return VokFinishOutput(out, "", err) ? 0 : 2;
    }
    // The program's own options, and the editor's, read as every command's are; what is left is
    // the editor's to open.
    VokArgs parsed;
    // The toolkit's options are removed first, since getopt_long would read a word like -style as
    // the combined short options s, t, y, l and e. A status of 0 (help printed) or 2 (usage error)
    // ends the run; -1 means the options were accepted.
    if (const int status = VokParseArgs("", VokWithoutToolkitOptions(args), parsed, out, err);
        status >= 0) {
        return status;
    }
    if (parsed.has("version")) {
        out << "vok " << VOK_VERSION << "\n";
        return VokFinishOutput(out, "", err) ? 0 : 2;
    }
    // parsed ends with this function, so -1 tells the caller only that the editor is to open; the
    // options and files have to be read from the arguments again.
    return -1;
}
