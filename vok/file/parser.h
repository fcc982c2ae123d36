#pragma once

#include "afx/core/afx.h"

// The texts the reader reported, in order; emptied by every new parser and before each load.
extern CStringList theParseErrorList;

// The default error handler: keeps the first line of text, without its "KPL_...:" tag.
void OnParseError(const char* text, int code);

// One pass of the reader over one file. Operations that return int give 0 for success and -1
// for failure; handles stay set until the parser is destroyed.
class CVokParser {
public:
    CVokParser();
    CVokParser(const CVokParser&) = delete;
    CVokParser& operator=(const CVokParser&) = delete;
    ~CVokParser();

    int SetFileName(CString path);
    int Open();
    // Releases what the reader loaded; the handles are unset until the next Open.
    void Close();
    int NextPpt();
    int GetPptName(CString& name);
    // The lines of the file the current part's PART line and header line were read on.
    int GetPptLines(int* partLine, int* headerLine);
    int StartPptProps(int propClass);
    int StartParts();
    int NextPart();
    int GetPartName(CString& name);
    // The line of the file the current row was read on.
    int GetPartLine(int* line);
    int GetPartSubtypeString(CString& text);
    int GetPartSubtypeClass(int* number);
    int StartPartProps(int propClass);
    int NextProp();
    // 0 when the current property is an optional key.
    int IsPropOptional();
    int GetPropName(CString& name);
    int GetPropValue(CString& value);

private:
    CString m_fileName;
    void* m_file = nullptr;
    void* m_partGenerator = nullptr;
    void* m_currentPart = nullptr;
    void* m_propGenerator = nullptr;
    void* m_rowGenerator = nullptr;
    void* m_currentProp = nullptr;
    void* m_currentRow = nullptr;
};
