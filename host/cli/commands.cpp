#include "commands.h"

void VokPrintUsage(std::ostream& out) {
    out << "Usage: vok [FILE...]                  open the editor (a window per FILE)\n"
           "       vok --project PROJECT [FILE]   open the editor with a back-end project file\n"
           "                                      for Tools > Physical Properties\n"
           "       vok --screenshot OUT.png [--select PATH] [FILE]\n"
           "                                      save a picture of the editor window (PATH:\n"
           "                                      PART, PART/Header or PART/Part Rows/ROW)\n"
           "       vok format [-i] FILE           write FILE in the standard layout to standard\n"
           "                                      output, or back into FILE with -i\n"
           "       vok check [-q] [--format json] FILE...\n"
           "                                      check part tables as the editor does; each\n"
           "                                      problem as FILE:LINE: error: MESSAGE, then a\n"
           "                                      summary (-q: the problems only); json: one\n"
           "                                      object with line, part, row, code, message\n"
           "       vok diff [--format json] [--color=WHEN] OLD NEW\n"
           "                                      list the changes part by part, row by row\n"
           "       vok merge [--name NAME] BASE OURS THEIRS [-o OUT]\n"
           "                                      three-way merge of tables (into OURS without\n"
           "                                      -o); conflicts are recorded at the top of OUT\n"
           "       vok merge --resolve ours|theirs FILE [-o OUT]\n"
           "                                      end a conflicted merge, keeping one side at\n"
           "                                      each conflict\n"
           "       vok export FILE [--format json|csv] [--part NAME] [-o OUT]\n"
           "                                      write the table as JSON, or rows as CSV\n"
           "       vok import IN.json -o TABLE.vok\n"
           "       vok import IN.csv --part NAME --into TABLE.vok [-o OUT.vok]\n"
           "                                      write a table from JSON, or replace a part's\n"
           "                                      rows by a CSV's\n"
           "       vok --version                  print the version\n"
           "       vok --help                     show this text\n"
           "\n"
           "Exit status: 0 success, 1 a table was refused or failed its check, 2 usage error or\n"
           "unreadable file; vok diff: 1 the tables differ, vok merge: 1 conflicts.\n";
}

int VokRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        return -1;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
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
    if (args[0] == "--version") {
        out << "vok " << VOK_VERSION << "\n";
        return 0;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        VokPrintUsage(out);
        return 0;
    }
    return -1;
}
