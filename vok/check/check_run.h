#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "afx/core/afx.h"
#include "vok/check/check_error.h"
#include "vok/file/document_name.h"

class CVokPartList;

// The error handler of a check: translates each report, numbers the listed ones and appends their
// header and message lines to theParseErrorList. The summary code 331 is dropped.
void OnCheckError(const char* text, int code);

// The number of errors listed since the last reset; a new results dialog resets it.
int VokCheckErrorCount();
void VokResetCheckErrorCount();

// The errors OnCheckError listed since the last check began, in order.
const std::vector<CVokCheckProblem>& VokCheckProblems();

extern const char* const kVokNoScratchFileMessage;

struct CVokCheckResult {
    enum Outcome {
        // The scratch file could not be created at either place: nothing was checked and the
        // document keeps its check status. message holds the text for the message box.
        notPerformed,
        // The reader accepted the written table: status 1.
        passed,
        // The reader refused it, or the scratch file could not be written whole: status 0.
        failed
    };

    Outcome outcome = notPerformed;
    int status = 0;
    // What the results dialog lists, from "Starting to run checks..." to the count line.
    std::vector<CString> lines;
    // For each of lines, the index in problems of the problem it lists, or -1.
    std::vector<int> lineProblems;
    std::vector<CVokCheckProblem> problems;
    // notPerformed: the text for the message box. A scratch file not written whole: why no
    // check ran, as its lines list it.
    CString message;
    CString scratchName;
    // Failed because the scratch file could not be written whole (a full disk, a size limit):
    // nothing was read, so nothing is known to be wrong with the table.
    bool scratchNotWritten = false;
};

// Checks a document as a save would: writes parts to a scratch file beside pathName (or in the
// working folder, then the temporary folder, when that fails), loads it with the reader and the
// check handler, compares the table read back with parts, and deletes the file again. Every
// difference fails the check; when the table does not read back whole, the texts that the file
// format cannot hold are listed in the user's terms: before what the reader said, or in place of
// the differences read back. Every problem names the object of parts it is about where one is
// known. An existing file is never used as the scratch file.
// With text, the table's written text is kept there: on a passed check it is exactly what was
// read back and found the same. onReading, when given, is called with the first lines once the
// check is sure to run and before the reader starts, so that a results window is up before the
// reader's message boxes.
CVokCheckResult VokRunCheck(CVokPartList& parts, const CString& pathName,
                            std::string* text = nullptr,
                            const std::function<void(const std::vector<CString>&)>& onReading = {});

// Whether text, the table's written text, reads back from memory without a single report of the
// reader and the same as parts to the letter: the check a passing save needs, without a scratch
// file and without naming what is wrong.
bool VokReadsBackSame(CVokPartList& parts, const CString& pathName, std::string_view text);

// The check of a save: a table whose written text reads back from memory without a single report
// of the reader and the same to the letter passes without a scratch file, with text set to that
// text; any other table is checked by VokRunCheck, which says what is wrong and where. So a
// passing save leaves nothing on the disk however it ends, and needs no room for a copy.
CVokCheckResult
VokRunSaveCheck(CVokPartList& parts, const CString& pathName, std::string& text,
                const std::function<void(const std::vector<CString>&)>& onReading = {});
