/*
 * Turns the user's editor settings into an argument vector that opens a file at a line. The first
 * setting that splits into at least one word wins; the base name of its first word then decides
 * how line and path are appended. No program is started here.
 */
#include "vok/check/text_editor_command.h"

#include <cstring>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

CString baseName(const CString& program) {
    const int slash = program.ReverseFind('/');
    return slash < 0 ? program : program.Mid(slash + 1);
}

} // namespace

BOOL VokSplitCommandWords(const char* command, std::vector<CString>& words) {
    words.clear();
    if (command == nullptr) {
        return TRUE;
    }
    std::string word;
    // Kept apart from word being empty, because a pair of quotes with nothing between them is
    // still a word: a '' b gives three words.
    bool inWord = false;
    for (const char* p = command; *p != '\0'; ++p) {
        const char c = *p;
        if (isBlank(c)) {
            if (inWord) {
                words.emplace_back(word.c_str(), static_cast<int>(word.size()));
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const char* close = std::strchr(p + 1, '\'');
            if (close == nullptr) {
                return FALSE;
            }
            word.append(p + 1, close);
            // Stands on the closing quote, and the loop steps past it. The word goes on, so a'b
            // c'd is the single word ab cd.
            p = close;
        } else if (c == '"') {
            for (++p;; ++p) {
                if (*p == '\0') {
                    return FALSE;
                }
                if (*p == '"') {
                    break;
                }
                // Before any other character the backslash itself is kept, so "\n" stays two
                // characters.
                if (*p == '\\' && (p[1] == '\\' || p[1] == '"' || p[1] == '$' || p[1] == '`')) {
                    ++p;
                }
                word += *p;
            }
        } else if (c == '\\') {
            if (p[1] != '\0') {
                word += *++p;
            }
        } else {
            word += c;
        }
    }
    if (inWord) {
        words.emplace_back(word.c_str(), static_cast<int>(word.size()));
    }
    return TRUE;
}

std::vector<CString> VokTextEditorCommand(const char* visual, const char* editor,
                                          const CString& path, int line) {
    std::vector<CString> argv;
    for (const char* setting : {visual, editor}) {
        if (VokSplitCommandWords(setting, argv) && !argv.empty()) {
            break;
        }
        // A failed split leaves the words before the open quote behind; they must not pass for a
        // command.
        argv.clear();
    }
    if (argv.empty()) {
        return argv;
    }
    // A path that begins like an option must not be taken for one.
    CString file = path;
    if (!file.IsEmpty() && (file[0] == '-' || file[0] == '+')) {
        file = "./" + file;
    }
    // Compared without its directory, so /usr/bin/code is treated like code.
    const CString program = baseName(argv[0]);
    CString number;
    number.Format("%d", line > 0 ? line : 1);
    if (program == "code" || program == "codium" || program == "code-insiders") {
        argv.push_back("--goto");
        argv.push_back(file + ":" + number);
    } else if (program == "subl" || program == "zed") {
        argv.push_back(file + ":" + number);
    } else {
        argv.push_back("+" + number);
        argv.push_back(file);
    }
    return argv;
}
