#pragma once

#include "afx/core/afx.h"
#include "services/lom.h"

// The documentation library: help books are folders of HTML pages, shown in the desktop's
// viewer. The "server" is the table of books that lxInit finds; lxShowTag resolves a tag of a
// book to a page (and anchor) and hands its file URL to the open-document hook, which the window
// layer installs (the desktop's "open"). Without a hook nothing can be shown.
//
// Books: in an installation, book NAME is the folder <inst>/share/doc/NAME/manual; in a build
// tree, the folders that the build tree marker names (book "vok" is <source>/docs/manual). A
// book counts only when its folder holds index.html.
//
// Tags of a book, in this order:
//  1. an entry of the book's "tags" file: lines "TAG PAGE" or "TAG PAGE#ANCHOR", "#" starts a
//     comment line; tags compare without regard to ASCII letter case;
//  2. the book's own name (or an empty tag): index.html;
//  3. a page name: "forms" or "forms.html" is forms.html, "forms#key" is forms.html#key.
// Pages are plain file names inside the book folder: "/", "\" and names that start with "."
// never resolve, so a tag cannot reach outside the book.

// Status codes that lxShowTag reports through its status argument.
enum : int {
    LX_STATUS_OK = 0,
    LX_STATUS_NOT_RUNNING = 1,   // lxInit was not called or found no book
    LX_STATUS_BAD_ARGUMENT = 2,  // a null book or tag
    LX_STATUS_UNKNOWN_BOOK = 3,  // no book of that name
    LX_STATUS_UNKNOWN_TAG = 4,   // the book has no such tag
    LX_STATUS_MISSING_PAGE = 5,  // the tag names a page file that is not there
    LX_STATUS_NO_VIEWER = 6,     // no open-document hook is installed
    LX_STATUS_VIEWER_FAILED = 7, // the hook could not show the page
};

// Starts the server: finds the books of the running installation. argc and argv are the calling
// program's (argv[0] its name; at least one entry). *pdwSession, when not null, receives a
// session number that callers need not read. Non-zero when the server runs, that is when at
// least one book was found; calling it again looks for the books again.
int lxInit(int argc, const char* const* argv, DWORD* pdwSession);

// Shows the page of pszTag in book pszBook. The three reserved arguments are passed as 0 and
// ignored. Non-zero on success; on failure 0, and *pnStatus (when not null) holds an
// LX_STATUS_ code. *pnStatus is LX_STATUS_OK on success.
int lxShowTag(const char* pszBook, const char* pszTag, int nReserved1, int nReserved2,
              int nReserved3, int* pnStatus);

// The file URL ("file:///...", with "#anchor" when the tag has one, both percent-encoded) of a tag,
// without showing it; for callers that hand the address to a browser themselves. Returns an
// LX_STATUS_ code; strUrl is set only on LX_STATUS_OK. Needs a running server like lxShowTag.
int lxResolveTag(const char* pszBook, const char* pszTag, CString& strUrl);

// As lxResolveTag, but on the books of the running installation whether the server runs or
// not; for addresses that are settings with defaults in the manual (the help web pages).
// LX_STATUS_NOT_RUNNING when the installation is unknown.
int lxFindTopicUrl(const char* pszBook, const char* pszTag, CString& strUrl);

// The folder of a book of the running server; empty when there is none.
CString lxGetBookFolder(const char* pszBook);

// A short English sentence for an LX_STATUS_ code, for messages that name the cause.
const char* lxStatusText(int nStatus);

// The outside effect: opens a URL in the desktop's viewer and returns TRUE when that started.
// Called synchronously from lxShowTag, with exactly the URL that lxResolveTag gives.
using LxOpenDocumentHook = BOOL (*)(const char* pszUrl);
// Returns the hook that was installed before; nullptr removes the hook.
LxOpenDocumentHook lxSetOpenDocumentHook(LxOpenDocumentHook hook);

// Test seam: starts the server on a given installation instead of the running one; until
// lxShutdown, lxFindTopicUrl also reads that installation.
int lxInitForInstallation(const CVokInstallation& inst);
// Test seam: stops the server (no books) as before the first lxInit, and forgets the
// installation that lxInitForInstallation gave.
void lxShutdown();

// "file://" + the path with every byte outside letters, digits and -._~/ percent-encoded.
CString lxFileUrl(const CString& strPath);
