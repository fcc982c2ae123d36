/*
 * Wraps the table reader's C-style calls in a cursor that callers step through: open a file or a
 * text, move to a part, walk its properties, then its rows and their properties. Each generator
 * call stores a current handle as an untyped pointer, and the getters read from that handle. A
 * walk must be started before it is stepped, and a getter has something to read only after a
 * successful step. Properties of parts and of rows share one generator and one current property,
 * so only one property walk runs at a time. Reports from the reader collect in one global list.
 */
#include "vok/file/parser.h"

#include <cstring>
#include <vector>

#include "kpl/kpl.h"

CStringList theParseErrorList;

namespace {

// The reader's handle types, whatever they are; the parser keeps them opaque.
using FileHandle = decltype(kplLoadPptFile(nullptr, nullptr, 1));
using PartGen = decltype(kplStartGenPpts(FileHandle{}));
using PartHandle = decltype(kplGenPpts(PartGen{}));
using PropGen = decltype(kplStartGenProps(PartHandle{}, 0));
using PropHandle = decltype(kplGenProps(PropGen{}));
using RowGen = decltype(kplStartGenPptParts(PartHandle{}));
using RowHandle = decltype(kplGenPptParts(RowGen{}));

// Nothing checks the cast: H must be the type the pointer had when opaque stored it.
template <class H>
H as(void* p) {
    return static_cast<H>(p);
}

// A static_cast to void* cannot drop const, so const is taken off first: a const T* becomes T* and
// then void*. This lets handles to const objects sit in the same kind of member as the rest.
template <class H>
void* opaque(H h) {
    return static_cast<void*>(const_cast<std::remove_const_t<std::remove_pointer_t<H>>*>(h));
}

// Reader strings can be NULL for "none".
CString text(const char* s) {
    return CString(s != nullptr ? s : "");
}

// The null test comes first because building a string_view from a null pointer is undefined.
std::string_view textView(const char* s) {
    return s != nullptr ? std::string_view(s) : std::string_view();
}

// The getters into a CString are the ones into a view, with a copy.
template <class Get>
int copied(CString& out, Get get) {
    std::string_view view;
    // When get fails, out keeps what it held before.
    if (get(view) != 0) {
        return -1;
    }
    out = CString(view);
    return 0;
}

} // namespace

// Cuts text at its first line feed, then, if KPL_ occurs anywhere in that line, drops everything
// up to the line's first colon. "KPL_E: bad row\nmore" is kept as " bad row", with the space after
// the colon; a line without a colon is kept whole. A null text adds no entry.
void OnParseError(const char* text, int) {
    if (text == nullptr) {
        return;
    }
    const char* end = std::strchr(text, '\n');
    CString line(text, end != nullptr ? static_cast<int>(end - text)
                                      : static_cast<int>(std::strlen(text)));
    if (line.Find("KPL_") >= 0) {
        const int colon = line.Find(':');
        if (colon >= 0) {
            line = line.Mid(colon + 1);
        }
    }
    theParseErrorList.AddTail(line);
}

// The former handler is fetched in the initializer list, before the body replaces it. Nested
// scopes must end in reverse order, or an older handler is put back too early.
CVokReportHandlerScope::CVokReportHandlerScope(void (*handler)(const char* text, int code))
    : m_previous(kplErrorGetHandler()) {
    kplErrorSetHandler(handler);
}

CVokReportHandlerScope::~CVokReportHandlerScope() {
    kplErrorSetHandler(m_previous);
}

// This replaces whatever handler is installed and the destructor does not put it back, so a
// CVokReportHandlerScope meant to cover a parser's read has to begin after the parser is
// constructed.
CVokParser::CVokParser() {
    kplErrorSetHandler(OnParseError);
    theParseErrorList.RemoveAll();
}

CVokParser::~CVokParser() {
    kplDeleteObj(as<FileHandle>(m_file), 0);
}

int CVokParser::SetFileName(CString path) {
    m_fileName = path;
    return 0;
}

// Clears every handle along with the file, so that later steps and getters stop at their null
// tests instead of using a handle from the deleted file. The file name stays for the next Open.
void CVokParser::Close() {
    kplDeleteObj(as<FileHandle>(m_file), 0);
    m_file = m_partGenerator = m_currentPart = m_propGenerator = nullptr;
    m_rowGenerator = m_currentProp = m_currentRow = nullptr;
}

int CVokParser::Open() {
    // A parser that opens again releases the file it read before, so repeated loads do not grow.
    Close();
    // Long paths get a buffer of their own length instead of being cut at 1023 bytes.
    std::vector<char> buffer(
        std::max<size_t>(1024, static_cast<size_t>(m_fileName.GetLength()) + 1), '\0');
    // Copies no terminator: the buffer is zero-filled and at least one byte longer than the name,
    // which ends the string. A name of 1023 bytes gets 1024, one of 2000 gets 2001.
    std::memcpy(buffer.data(), m_fileName.GetString(), static_cast<size_t>(m_fileName.GetLength()));
    auto view = kplSetupPptView();
    char scratch[12] = {};
    kplSetupPptDirective(view, 32, scratch);
    FileHandle file = kplLoadPptFile(view, buffer.data(), 1);
    m_file = opaque(file);
    // On failure the part generator is still null from Close, so NextPpt answers -1.
    if (file == nullptr) {
        return -1;
    }
    m_partGenerator = opaque(kplStartGenPpts(file));
    return 0;
}

// The length is passed along, so text needs no terminating null.
int CVokParser::OpenMemory(std::string_view text) {
    Close();
    FileHandle file =
        kplLoadPptMemory(kplSetupPptView(), text.data(), text.size(), m_fileName.GetString());
    m_file = opaque(file);
    if (file == nullptr) {
        return -1;
    }
    m_partGenerator = opaque(kplStartGenPpts(file));
    return 0;
}

// Moving on leaves the row and property walks as they were; call StartPptProps or StartParts again
// for the new part. At the end the current part becomes null, and so its getters fail.
int CVokParser::NextPpt() {
    if (m_file == nullptr || m_partGenerator == nullptr) {
        return -1;
    }
    PartHandle part = kplGenPpts(as<PartGen>(m_partGenerator));
    m_currentPart = opaque(part);
    if (part == nullptr) {
        kplStopGen(as<PartGen>(m_partGenerator));
        m_partGenerator = nullptr; // a stopped generator is never asked again
        return -1;
    }
    return 0;
}

int CVokParser::GetPptName(CString& name) {
    // The lambda's string_view argument selects the overload without a copy, so this does not call
    // itself.
    return copied(name, [&](std::string_view& v) { return GetPptName(v); });
}

int CVokParser::GetPptLines(int* partLine, int* headerLine) {
    if (m_currentPart == nullptr || partLine == nullptr || headerLine == nullptr) {
        return -1;
    }
    *partLine = kplPptLine(as<PartHandle>(m_currentPart));
    *headerLine = kplPptHeaderLine(as<PartHandle>(m_currentPart));
    return 0;
}

int CVokParser::GetPartLine(int* line) {
    if (m_currentRow == nullptr || line == nullptr) {
        return -1;
    }
    *line = kplPptPartLine(as<RowHandle>(m_currentRow));
    return 0;
}

int CVokParser::StartPptProps(int propClass) {
    if (m_currentPart == nullptr) {
        return -1;
    }
    // The current property stays the old one until NextProp is called.
    m_propGenerator = opaque(kplStartGenProps(as<PartHandle>(m_currentPart), propClass));
    return 0;
}

int CVokParser::StartParts() {
    if (m_currentPart == nullptr) {
        return -1;
    }
    m_rowGenerator = opaque(kplStartGenPptParts(as<PartHandle>(m_currentPart)));
    return 0;
}

int CVokParser::NextPart() {
    if (m_rowGenerator == nullptr) {
        return -1;
    }
    RowHandle row = kplGenPptParts(as<RowGen>(m_rowGenerator));
    m_currentRow = opaque(row);
    if (row == nullptr) {
        kplStopGen(as<RowGen>(m_rowGenerator));
        m_rowGenerator = nullptr;
        return -1;
    }
    return 0;
}

int CVokParser::GetPartName(CString& name) {
    if (m_currentRow == nullptr) {
        return -1;
    }
    name = text(kplPptPartName(as<RowHandle>(m_currentRow)));
    return 0;
}

int CVokParser::GetPartSubtypeString(CString& subString) {
    return copied(subString, [&](std::string_view& v) { return GetPartSubtypeString(v); });
}

int CVokParser::GetPartSubtypeClass(int* number) {
    if (m_currentRow == nullptr || number == nullptr) {
        return -1;
    }
    *number = kplPptPartSubtypeClass(as<RowHandle>(m_currentRow));
    return 0;
}

// Takes over the generator StartPptProps uses, so finish a walk over the part's own properties
// before starting one over a row's.
int CVokParser::StartPartProps(int propClass) {
    if (m_currentRow == nullptr) {
        return -1;
    }
    // Row handles are accepted wherever the reader takes an object with properties.
    m_propGenerator = opaque(kplStartGenProps(as<PartHandle>(m_currentRow), propClass));
    return 0;
}

int CVokParser::NextProp() {
    if (m_propGenerator == nullptr) {
        return -1;
    }
    PropHandle prop = kplGenProps(as<PropGen>(m_propGenerator));
    m_currentProp = opaque(prop);
    if (prop == nullptr) {
        kplStopGen(as<PropGen>(m_propGenerator));
        m_propGenerator = nullptr;
        return -1;
    }
    return 0;
}

int CVokParser::IsPropOptional() {
    return m_currentProp != nullptr && kplPropIsOpt(as<PropHandle>(m_currentProp)) != 0 ? 0 : -1;
}

int CVokParser::GetPropName(CString& name) {
    return copied(name, [&](std::string_view& v) { return GetPropName(v); });
}

int CVokParser::GetPropValue(CString& value) {
    return copied(value, [&](std::string_view& v) { return GetPropValue(v); });
}

// A null name from the reader gives an empty view and still 0; -1 means only that there is no
// current part.
int CVokParser::GetPptName(std::string_view& name) {
    if (m_currentPart == nullptr) {
        return -1;
    }
    name = textView(kplPptName(as<PartHandle>(m_currentPart)));
    return 0;
}

int CVokParser::GetPartSubtypeString(std::string_view& subString) {
    if (m_currentRow == nullptr) {
        return -1;
    }
    subString = textView(kplPptPartSubtypeString(as<RowHandle>(m_currentRow)));
    return 0;
}

int CVokParser::GetPropName(std::string_view& name) {
    if (m_currentProp == nullptr) {
        return -1;
    }
    name = textView(kplPropName(as<PropHandle>(m_currentProp)));
    return 0;
}

int CVokParser::GetPropValue(std::string_view& value) {
    if (m_currentProp == nullptr) {
        return -1;
    }
    value = textView(kplPropValue(as<PropHandle>(m_currentProp)));
    return 0;
}

namespace {
std::string_view view(const char* s) {
    return s != nullptr ? std::string_view(s) : std::string_view();
}
} // namespace

std::string_view CVokParser::PptNameText() const {
    return m_currentPart != nullptr ? view(kplPptName(as<PartHandle>(m_currentPart)))
                                    : std::string_view();
}

std::string_view CVokParser::PartNameText() const {
    return m_currentRow != nullptr ? view(kplPptPartName(as<RowHandle>(m_currentRow)))
                                   : std::string_view();
}

std::string_view CVokParser::PartSubtypeText() const {
    return m_currentRow != nullptr ? view(kplPptPartSubtypeString(as<RowHandle>(m_currentRow)))
                                   : std::string_view();
}

// Gives 0 without a current row, which a caller cannot tell from a row whose subtype class is 0.
int CVokParser::PartSubtypeNumber() const {
    return m_currentRow != nullptr ? kplPptPartSubtypeClass(as<RowHandle>(m_currentRow)) : 0;
}

std::string_view CVokParser::PropNameText() const {
    return m_currentProp != nullptr ? view(kplPropName(as<PropHandle>(m_currentProp)))
                                    : std::string_view();
}

std::string_view CVokParser::PropValueText() const {
    return m_currentProp != nullptr ? view(kplPropValue(as<PropHandle>(m_currentProp)))
                                    : std::string_view();
}

const char* CVokParser::PropNameAddress() const {
    return m_currentProp != nullptr ? kplPropName(as<PropHandle>(m_currentProp)) : nullptr;
}
