#pragma once

#include <vector>

#include "afx/core/afx.h"

// A command line from the environment split into words as a POSIX shell splits a plain word
// list, without running one: blanks separate; '...' holds everything literally; "..." groups,
// with a backslash escaping only \, ", $ and `; a backslash elsewhere escapes the next character.
// Nothing is expanded. FALSE for an unclosed quote.
BOOL VokSplitCommandWords(const char* command, std::vector<CString>& words);

// The argument vector that opens path at line in the user's text editor: the editor of $VISUAL,
// else of $EDITOR (either may be NULL or empty), with its own words, then the line in the form
// the editor takes ("+LINE PATH" for most, "--goto PATH:LINE" for the editors that want that)
// and the path. Empty when neither names an editor that can be split: the desktop's default
// application opens the file then.
std::vector<CString> VokTextEditorCommand(const char* visual, const char* editor,
                                          const CString& path, int line);
