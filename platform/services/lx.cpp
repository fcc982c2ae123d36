/*
 * Resolves a book name and a tag to the file URL of a help page, and passes that URL to a
 * replaceable hook for display. Starting the server scans an installation for books and keeps the
 * table in theServer; lxShowTag goes through lxResolveTag, which searches that table with
 * ResolveIn. lxFindTopicUrl shares ResolveIn but scans for the books anew on each call, so it
 * works before lxInit. The server state and the hook are plain globals without a lock.
 */
#include "services/lx.h"

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

struct Book {
    CString m_strName;
    CString m_strFolder;
};

struct Server {
    BOOL m_bRunning = FALSE;
    DWORD m_dwSession = 0;
    std::vector<Book> m_books;
    // Set by the test seam: the installation that stands for the running one.
    std::optional<CVokInstallation> m_installation;
};

Server theServer;
LxOpenDocumentHook theOpenDocumentHook = nullptr;

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsBookFolder(const std::string& folder) {
    return IsRegularFile(folder + "/index.html");
}

// A page name must stay inside the book folder.
bool IsSafePageName(const std::string& page) {
    // An empty page fails here as well, which is how a target of only "#key" ends as an unknown
    // tag. Refusing a leading dot covers ".." and hidden files in one test.
    return !page.empty() && page[0] != '.' && page.find('/') == std::string::npos &&
           page.find('\\') == std::string::npos;
}

// The result points into the given vector, so it holds only while that vector lives and is not
// changed.
const Book* FindBook(const std::vector<Book>& books, const char* pszBook) {
    for (const Book& book : books) {
        if (book.m_strName == pszBook) {
            return &book;
        }
    }
    return nullptr;
}

// Splits "PAGE#ANCHOR"; a page without ".html" gets it.
void SplitTarget(const std::string& target, std::string& page, std::string& anchor) {
    const size_t hash = target.find('#');
    // Without a "#" the position is npos and substr takes the whole text as the page.
    page = target.substr(0, hash);
    anchor = hash == std::string::npos ? std::string() : target.substr(hash + 1);
    // Only the exact ending ".html" counts: "forms" becomes "forms.html", and "forms.htm" becomes
    // "forms.htm.html".
    if (!page.empty() && (page.size() < 5 || page.compare(page.size() - 5, 5, ".html") != 0)) {
        page += ".html";
    }
}

// The first matching line wins. A tags file that cannot be opened yields no lines, so the book
// then works with its own name and page names alone.
bool LookUpTagsFile(const Book& book, const CString& strTag, std::string& target) {
    std::ifstream in(book.m_strFolder.str() + "/tags", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        CString strLine(line);
        strLine.Trim();
        if (strLine.IsEmpty() || strLine[0] == '#') {
            continue;
        }
        const int gap = strLine.FindOneOf(" \t");
        // A line of a single word has no gap and names no page, so it is skipped.
        if (gap <= 0) {
            continue;
        }
        // For "keys  forms#key" the gap is 4: the name is "keys", and the rest is trimmed to
        // "forms#key".
        CString strName = strLine.Left(gap);
        CString strTarget = strLine.Mid(gap);
        strTarget.Trim();
        if (strName.CompareNoCase(strTag) == 0 && !strTarget.IsEmpty()) {
            target = strTarget.str();
            return true;
        }
    }
    return false;
}

void AddBook(std::vector<Book>& books, const CString& strName, const CString& strFolder) {
    if (strName.IsEmpty() || !IsBookFolder(strFolder.str())) {
        return;
    }
    // The first book of a name stays, and later ones with the same name are dropped.
    for (const Book& book : books) {
        if (book.m_strName == strName) {
            return;
        }
    }
    books.push_back(Book{strName, strFolder});
}

std::vector<Book> FindBooks(const CVokInstallation& inst) {
    std::vector<Book> books;
    // A build tree uses the marker's books alone, even when none of them qualifies; share/doc is
    // not searched as a second choice.
    if (inst.m_bBuildTree) {
        for (const auto& [strName, strFolder] : inst.m_books) {
            AddBook(books, strName, strFolder);
        }
        return books;
    }
    const std::string docRoot = inst.m_strRoot.str() + "/share/doc";
    if (DIR* dir = opendir(docRoot.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (!name.empty() && name[0] != '.') {
                AddBook(books, CString(name), CString(docRoot + "/" + name + "/manual"));
            }
        }
        closedir(dir);
    }
    return books;
}

} // namespace

namespace {

// Replaces the whole book table, and counts the session up even when no book was found and the
// server does not run.
int StartOn(const CVokInstallation& inst) {
    theServer.m_books = FindBooks(inst);
    theServer.m_bRunning = !theServer.m_books.empty();
    ++theServer.m_dwSession;
    return theServer.m_bRunning ? 1 : 0;
}

} // namespace

int lxInitForInstallation(const CVokInstallation& inst) {
    theServer.m_installation = inst;
    return StartOn(inst);
}

void lxShutdown() {
    // The hook is not part of Server, so it stays installed. The session number starts again from
    // 0.
    theServer = Server();
}

int lxInit(int argc, const char* const* argv, DWORD* pdwSession) {
    // Bad arguments return before any state is touched, so a server that was running keeps
    // running.
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) {
        return 0;
    }
    CVokInstallation inst;
    int nResult = 0;
    if (VokCurrentInstallation(inst)) {
        nResult = StartOn(inst);
    } else {
        // Books from an earlier start are dropped here, otherwise lookups would go on with a table
        // that this failed start did not confirm.
        lxShutdown();
    }
    if (pdwSession != nullptr) {
        *pdwSession = theServer.m_dwSession;
    }
    return nResult;
}

CString lxGetBookFolder(const char* pszBook) {
    const Book* book = pszBook != nullptr ? FindBook(theServer.m_books, pszBook) : nullptr;
    return book != nullptr ? book->m_strFolder : CString();
}

namespace {

// Percent-encodes every byte outside letters, digits, -._~ and the extra characters given.
CString PercentEncoded(std::string_view text, const char* pszAlsoPlain) {
    static const char kHex[] = "0123456789ABCDEF";
    CString strOut;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        // strchr also finds the terminating NUL of its string, so byte 0 is tested first; without
        // that it would pass as plain.
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~' ||
                           (byte != 0 && std::strchr(pszAlsoPlain, ch) != nullptr);
        if (plain) {
            strOut += ch;
        } else {
            // The unsigned byte is split into two hex digits: 0xC3 gives 12 and 3, so "%C3". A
            // signed char would make the index negative for bytes from 0x80 up.
            strOut += '%';
            strOut += kHex[byte >> 4];
            strOut += kHex[byte & 0x0F];
        }
    }
    return strOut;
}

int ResolveIn(const std::vector<Book>& books, const char* pszBook, const char* pszTag,
              CString& strUrl) {
    const Book* book = FindBook(books, pszBook);
    if (book == nullptr) {
        return LX_STATUS_UNKNOWN_BOOK;
    }
    CString strTag(pszTag);
    strTag.Trim();
    std::string target;
    // The tags file is asked first, so an entry there can redirect even the book's own name or
    // shadow a page of the same name.
    const bool listed = LookUpTagsFile(*book, strTag, target);
    if (!listed) {
        target = strTag.IsEmpty() || strTag == book->m_strName ? "index.html" : strTag.str();
    }
    std::string page;
    std::string anchor;
    SplitTarget(target, page, anchor);
    // Targets from the tags file pass the same test as page names typed by a caller.
    if (!IsSafePageName(page)) {
        return LX_STATUS_UNKNOWN_TAG;
    }
    const std::string path = book->m_strFolder.str() + "/" + page;
    if (!IsRegularFile(path)) {
        // A listed tag whose page is not there is a broken book; any other name is simply not
        // a tag of this book.
        return listed ? LX_STATUS_MISSING_PAGE : LX_STATUS_UNKNOWN_TAG;
    }
    strUrl = lxFileUrl(CString(path));
    // The "#" is added outside the encoding, which would turn it into "%23". Anchor "a b" on
    // forms.html ends as "forms.html#a%20b", while a "#" in the folder name is encoded and cannot
    // start the anchor early.
    if (!anchor.empty()) {
        strUrl += "#";
        strUrl += PercentEncoded(anchor, "/?");
    }
    return LX_STATUS_OK;
}

} // namespace

int lxResolveTag(const char* pszBook, const char* pszTag, CString& strUrl) {
    if (pszBook == nullptr || pszTag == nullptr) {
        return LX_STATUS_BAD_ARGUMENT;
    }
    if (!theServer.m_bRunning) {
        return LX_STATUS_NOT_RUNNING;
    }
    return ResolveIn(theServer.m_books, pszBook, pszTag, strUrl);
}

int lxFindTopicUrl(const char* pszBook, const char* pszTag, CString& strUrl) {
    if (pszBook == nullptr || pszTag == nullptr) {
        return LX_STATUS_BAD_ARGUMENT;
    }
    // Neither branch changes theServer. The table from FindBooks is a temporary that lives until
    // ResolveIn has returned, so the book pointer used inside stays valid.
    CVokInstallation inst;
    if (theServer.m_installation.has_value()) {
        inst = *theServer.m_installation;
    } else if (!VokCurrentInstallation(inst)) {
        return LX_STATUS_NOT_RUNNING;
    }
    return ResolveIn(FindBooks(inst), pszBook, pszTag, strUrl);
}

int lxShowTag(const char* pszBook, const char* pszTag, int, int, int, int* pnStatus) {
    CString strUrl;
    // A status other than OK goes straight to the caller, so the hook is called only with a
    // resolved URL.
    int nStatus = lxResolveTag(pszBook, pszTag, strUrl);
    if (nStatus == LX_STATUS_OK) {
        if (theOpenDocumentHook == nullptr) {
            nStatus = LX_STATUS_NO_VIEWER;
        } else if (!theOpenDocumentHook(strUrl)) {
            nStatus = LX_STATUS_VIEWER_FAILED;
        }
    }
    if (pnStatus != nullptr) {
        *pnStatus = nStatus;
    }
    return nStatus == LX_STATUS_OK ? 1 : 0;
}

const char* lxStatusText(int nStatus) {
    switch (nStatus) {
    case LX_STATUS_OK:
        return "The page is shown.";
    case LX_STATUS_NOT_RUNNING:
        return "The manual was not found in Vok's installation.";
    case LX_STATUS_BAD_ARGUMENT:
        return "No help book or topic was named.";
    case LX_STATUS_UNKNOWN_BOOK:
        return "There is no help book of that name.";
    case LX_STATUS_UNKNOWN_TAG:
        return "The help book has no such topic.";
    case LX_STATUS_MISSING_PAGE:
        return "The page of this topic is missing from the help book.";
    case LX_STATUS_NO_VIEWER:
        return "No viewer for help pages is available.";
    case LX_STATUS_VIEWER_FAILED:
        return "The viewer for help pages could not be started.";
    default:
        return "Unknown documentation status.";
    }
}

// Handing back the previous hook lets a caller put its own in place for a while and restore the
// old one.
LxOpenDocumentHook lxSetOpenDocumentHook(LxOpenDocumentHook hook) {
    LxOpenDocumentHook previous = theOpenDocumentHook;
    theOpenDocumentHook = hook;
    return previous;
}

CString lxFileUrl(const CString& strPath) {
    return "file://" + PercentEncoded(strPath.view(), "/");
}
