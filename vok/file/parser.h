#pragma once

#include <string_view>

#include "afx/core/afx.h"

// The texts the reader reported, in order; emptied by every new parser and before each load.
extern CStringList theParseErrorList;

// The default error handler: keeps the first line of text, without its "KPL_...:" tag.
void OnParseError(const char* text, int code);

// Installs handler for the reader's reports while it lives and puts back the one that was
// installed before, however the scope ends: a reader's own handler never outlives its read.
class CVokReportHandlerScope {
public:
    explicit CVokReportHandlerScope(void (*handler)(const char* text, int code));
    CVokReportHandlerScope(const CVokReportHandlerScope&) = delete;
    CVokReportHandlerScope& operator=(const CVokReportHandlerScope&) = delete;
    ~CVokReportHandlerScope();

private:
    void (*m_previous)(const char* text, int code);
};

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
    // As Open, on text (copied) in place of the file; the reports name the file set.
    int OpenMemory(std::string_view text);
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
    // Succeeds like the others: 0 (success) when the current property is an optional key, -1
    // when it is not or there is none. Mind the sense: 0 means optional.
    int IsPropOptional();
    int GetPropName(CString& name);
    int GetPropValue(CString& value);

    // The same texts without a copy, for writing a table straight from what the reader holds;
    // they stay valid until the parser closes or opens another file.
    int GetPptName(std::string_view& name);
    int GetPartSubtypeString(std::string_view& text);
    int GetPropName(std::string_view& name);
    int GetPropValue(std::string_view& value);

    // The texts of the current part, row and property as the reader holds them ("" where there is
    // none), valid until Close: for callers that compare them without keeping a copy.
    std::string_view PptNameText() const;
    std::string_view PartNameText() const;
    std::string_view PartSubtypeText() const;
    int PartSubtypeNumber() const;
    std::string_view PropNameText() const;
    std::string_view PropValueText() const;
    // Where the reader keeps the current property's name (NULL when there is none): the reader
    // hands out one text for a column's name in the header and in every row, so an equal address
    // means an equal name without measuring it.
    const char* PropNameAddress() const;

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
