#pragma once

#include <stddef.h>

// The part table reader. Every object is reached through an opaque kplHandle; a handle of the
// wrong kind (or NULL) makes an operation return NULL, "" or 0 instead of failing.
//
// Lifetimes: a view serves one load and is taken over by kplLoadPptFile (released with the file
// it returns, or at once when the load fails). Parts, rows, properties, generators and every
// string handed out belong to their file and stay valid until kplDeleteObj(file, 0). Loads are
// independent of each other; only the error handler is process-wide.
//
// Every problem found goes to the installed handler, synchronously, once: the text's first line
// is "KPL_<tag>: <message>", the code says what kind of problem it is (docs/file-format.md lists
// them). A load that fails closes with a summary (kplErrSummary) and returns NULL.

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kplObj_* kplHandle;
typedef void (*kplErrorHandler)(const char* text, int code);

enum {
    kplPropGlobal = 1,   // a part's global properties
    kplPropKey = 4,      // a part's key properties, or a row's key values
    kplPropAdded = 16,   // a row's added properties
    kplPropInjected = 32 // a part's injected properties, or a row's injected values
};

// The codes of the reports (docs/file-format.md says when each comes).
enum {
    kplErrNoKeys = 14,      // a part without key properties
    kplErrDupInjected = 19, // a row has a property both as injected and as added property
    kplErrDupGlobal = 22,   // a global property named twice
    kplErrSyntax = 24,      // a syntax error
    kplErrRowMismatch = 27, // a row's values do not match its header, or a key is empty
    kplErrFrame = 28,       // not a part table, or its frame is broken
    kplErrDupHeader = 31,   // a header property named twice
    kplErrNoInjected = 37,  // a header without injected properties
    kplErrNote = 47,        // a note about text that is ignored
    kplErrDupRow = 162,     // two rows of one name
    kplErrSummary = 331     // the closing summary of a load that failed
};

enum {
    kplSubtypeName = 1,   // "(~X)": the row is named X
    kplSubtypeSuffix = 2, // "(X)": part, pack type, "-", X
    kplSubtypeDefault = 3 // "(!)" or no suffix: part, pack type, key values
};

// Installs the handler for every later report (NULL: problems are not reported). Returns 0.
int kplErrorSetHandler(kplErrorHandler handler);
// The handler installed now (NULL when none is).
kplErrorHandler kplErrorGetHandler(void);

kplHandle kplSetupPptView(void);
// Directives are accepted and have no effect; scratch is neither read nor written. Returns 0.
int kplSetupPptDirective(kplHandle view, int directive, void* scratch);

// Reads the part table at path. mode is ignored. NULL when the file is refused.
kplHandle kplLoadPptFile(kplHandle view, const char* path, int mode);
// As kplLoadPptFile, on size bytes at data (copied); name stands for the file in the reports.
kplHandle kplLoadPptMemory(kplHandle view, const char* data, size_t size, const char* name);

kplHandle kplStartGenPpts(kplHandle file);
kplHandle kplGenPpts(kplHandle generator);
const char* kplPptName(kplHandle part);

// On a part the classes 1, 4 and 32, on a row the classes 4, 32 and 16; NULL otherwise.
kplHandle kplStartGenProps(kplHandle partOrRow, int propClass);
kplHandle kplGenProps(kplHandle generator);
const char* kplPropName(kplHandle prop);
const char* kplPropValue(kplHandle prop);
// Non-zero for a part key property marked "(OPT)" or "(OPT=...)"; 0 for every other property.
int kplPropIsOpt(kplHandle prop);

kplHandle kplStartGenPptParts(kplHandle part);
kplHandle kplGenPptParts(kplHandle generator);
const char* kplPptPartName(kplHandle row);
const char* kplPptPartSubtypeString(kplHandle row);
int kplPptPartSubtypeClass(kplHandle row);

// The line of the file a part's PART line, its header line or a row was read on; 0 for any other
// handle, and for the header line of a part without one.
int kplPptLine(kplHandle part);
int kplPptHeaderLine(kplHandle part);
int kplPptPartLine(kplHandle row);

// Returns 0. A generator may be stopped before it is exhausted; stopping it twice is harmless.
int kplStopGen(kplHandle generator);
// Releases a file (with everything it handed out) or an unused view; other handles and NULL are
// ignored. Returns 0.
int kplDeleteObj(kplHandle obj, int flags);

#ifdef __cplusplus
}
#endif
