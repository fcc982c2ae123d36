#pragma once

#include <ostream>
#include <string>
#include <vector>

// The command-line tools. Each takes the arguments after its own name, writes its results to out
// and its messages to err, and returns the exit status: 0 success, 1 a refused or failing table,
// 2 a usage error or an unreadable file. None of them needs a display.
int VokFormatCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int VokCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int VokDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int VokMergeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int VokExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int VokImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The text of `vok --help`.
void VokPrintUsage(std::ostream& out);

// Runs the command named by args[0]; -1 when args[0] names no command-line tool.
int VokRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
