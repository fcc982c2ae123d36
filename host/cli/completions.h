#pragma once

#include <ostream>
#include <string>

// The completion script of shell ("bash", "zsh" or "fish") for every command and option of the
// program's table; false for another shell.
bool VokWriteCompletion(const std::string& shell, std::ostream& out);
