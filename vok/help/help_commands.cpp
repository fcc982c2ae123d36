/*
 * Carries out the main window's help commands. The contents, context and index commands share one
 * path through OnHelp and lmanWinHelp to StartLibryx, which starts the documentation server on
 * first use and asks it for a topic. The tutorial, manuals and web commands try a local document,
 * a program or a configured address first, and fall back to a manual page found by lxFindTopicUrl.
 * Those pages open in StartWebBrowser through the desktop's "open", and failures end in message
 * boxes that tell the user what to do next. Help settings and the registered browser path live
 * under two separate per-user registry keys.
 */
#include <sys/stat.h>

#include "services/lom.h"
#include "services/lx.h"
#include "vok/views/afx_views.h"
#include "vok/views/main_frame.h"

const char* const kVokSettingsKey = "Software\\Vok\\Editor\\Help";

namespace {

const char* const kBrowserKey = "Software\\Brelant\\qrxcomman\\win\\htmlbrowser";
const char* const kBrowserValue = "Browser Path";
const char* const kTutorialProgram = "acrord32.exe";

// The documentation server is started at most once per process, also when that failed.
bool theHelpServerStarted = false;

// Gives an empty string when the key or value is missing, is not a REG_SZ or cannot be read.
// Callers take that as "not set" and use their default.
CString readSetting(const char* pszEntry) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kVokSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return CString();
    }
    CString value;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first query, without a buffer, asks for type and size; the second fetches the text.
    if (RegQueryValueEx(key, pszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ && size > 0) {
        // The extra zero byte ends the text even when the registry holds it without a terminator:
        // 3 stored bytes get a buffer of 4.
        std::string buffer(size + 1, '\0');
        DWORD got = size;
        if (RegQueryValueEx(key, pszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()),
                            &got) == ERROR_SUCCESS) {
            value = buffer.c_str();
        }
    }
    RegCloseKey(key);
    return value;
}

// A directory of that name does not count, as S_ISREG accepts regular files alone.
bool fileExists(const CString& path) {
    struct stat st {};
    return ::stat(path.GetString(), &st) == 0 && S_ISREG(st.st_mode);
}

// The desktop's "open" of a page the documentation library resolved.
BOOL openDocument(const char* pszUrl) {
    // ShellExecute reports success by a value above 32; values up to 32 are error codes.
    return ShellExecute(nullptr, "open", pszUrl, nullptr, nullptr, SW_SHOWNORMAL) >
           reinterpret_cast<HINSTANCE>(32);
}

// Returns -1 for anything but a hex digit, which lets localFile test both digits before it decodes
// them.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The file behind a "file://" address, as a user would type it: decoded, without the anchor.
// Empty for any other address.
CString localFile(const CString& address) {
    if (address.Left(7) != "file://") {
        return CString();
    }
    CString path;
    const CString rest = address.Mid(7);
    for (int i = 0; i < rest.GetLength() && rest[i] != '#'; ++i) {
        // A '%' without two hex digits after it is kept as it stands, so "50%" stays "50%".
        if (rest[i] == '%' && i + 2 < rest.GetLength() && hexDigit(rest[i + 1]) >= 0 &&
            hexDigit(rest[i + 2]) >= 0) {
            path += static_cast<char>(hexDigit(rest[i + 1]) * 16 + hexDigit(rest[i + 2]));
            // Skips the two digits; the loop's own step passes the '%'.
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

// What to do about a page that no program could show, naming the page.
CString unshownPageAdvice(const CString& address) {
    const CString file = localFile(address);
    if (!file.IsEmpty()) {
        return "The page is the file\n" + file +
               "\nInstall a web browser, or open that file in one yourself.";
    }
    return "The page is\n" + address +
           "\nInstall a web browser, or open that address in one yourself.";
}

// A page of the manual that cannot be found: the manual is missing or incomplete.
void reportMissingManualPage(const char* pszTitle, const char* pszPage, int nStatus,
                             const char* pszSetting) {
    // pszSetting may be null, for pages whose address has no setting; the advice then stops at
    // installing the manual.
    CString text;
    text.Format("The %s page could not be shown: %s\nIt is the page %s of Vok's manual. "
                "Install Vok together with its manual",
                pszTitle, lxStatusText(nStatus), pszPage);
    if (pszSetting != nullptr) {
        text.AppendFormat(", or set the address \"%s\" in the editor's help settings", pszSetting);
    }
    text += ".";
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// Makes the next StartLibryx set the hook and call InitLibryx again. It does not stop a server
// that is running.
void VokResetHelpServerFlag() {
    theHelpServerStarted = false;
}

void CVokMainFrame::OnHelp() {
    // Help is shown by the application's main frame when there is one, and by this frame when the
    // main window is missing or of another class.
    if (CWnd* main = AfxGetMainWnd()) {
        if (auto* frame = dynamic_cast<CVokMainFrame*>(main)) {
            frame->lmanWinHelp(kHelpContents);
            return;
        }
    }
    lmanWinHelp(kHelpContents);
}

void CVokMainFrame::OnContextHelp() {
    OnHelp();
}

void CVokMainFrame::OnHelpIndex() {
    OnHelp();
}

void CVokMainFrame::lmanWinHelp(DWORD dwData) {
    if (dwData != kHelpContents) {
        return;
    }
    // Writable arrays, because StartLibryx takes char* and a string literal does not convert to
    // that.
    char book[] = "vok";
    char topic[] = "vok";
    StartLibryx(book, topic);
}

void CVokMainFrame::InitLibryx() {
    static const char* const argv[] = {"vok.exe", nullptr};
    DWORD session = 0;
    // Zero means failure here. It is reported but not returned, so the caller goes on to ask for
    // the page all the same.
    if (lxInit(1, argv, &session) == 0) {
        AfxMessageBox("Failed to start Libryx server", MB_OK);
    }
}

void CVokMainFrame::StartLibryx(char* book, char* topic) {
    if (!theHelpServerStarted) {
        // Pages open through the desktop's "open", which the test seams can record.
        lxSetOpenDocumentHook(&openDocument);
        InitLibryx();
        theHelpServerStarted = true;
    }
    int status = 0;
    // Zero is failure for this call and the reason comes back in status, whereas lxResolveTag
    // below returns the status itself.
    if (lxShowTag(book, topic, 0, 0, 0, &status) == 0) {
        CString text;
        text.Format("Help could not be launched, because libryx server returned failure status "
                    "'%d'",
                    status);
        text += "\n";
        text += lxStatusText(status);
        CString url;
        // When the page's address can still be resolved, the message names it so that the user can
        // open it without the server.
        if (lxResolveTag(book, topic, url) == LX_STATUS_OK) {
            text += "\n" + unshownPageAdvice(url);
        } else {
            text += "\nInstall Vok together with its manual.";
        }
        AfxMessageBox(text, MB_OK);
    }
}

void CVokMainFrame::OnHelpTutorial() {
    const char* folder = lomGetInstPath("/share/fet/doc");
    if (folder == nullptr) {
        return;
    }
    CString document = CString(folder) + "/pl_tut.pdf";
    // Read on each call, so a changed viewer setting takes effect with the next tutorial command.
    CString program = readSetting("Tutorial Viewer");
    if (program.IsEmpty()) {
        program = kTutorialProgram;
    }
    // Checked before the viewer starts, so that a missing document is not reported as a missing
    // viewer.
    if (!fileExists(document)) {
        // Without the PDF the manual's tutorial page stands in for it; it needs no server.
        CString url;
        const int status = lxFindTopicUrl("vok", "tutorial", url);
        if (status == LX_STATUS_OK) {
            StartWebBrowser(url);
        } else {
            reportMissingManualPage("Tutorial", "tutorial.html", status, nullptr);
        }
        return;
    }
    if (!AfxStartProcess({program, document}, FALSE)) {
        AfxMessageBox(CString("Can not start Acrobat Reader. Required executable ") + program +
                          " not found in the path.\nInstall a PDF viewer, or open the file\n" +
                          document + "\nin one yourself.",
                      MB_OK | MB_ICONERROR);
    }
}

void CVokMainFrame::OnHelpManuals() {
    const char* program = lomGetInstPath("/tools/bin/lomdoc");
    // Both an unknown program path and a failed start lead on to the manual page below.
    if (program != nullptr && AfxStartProcess({CString(program)}, TRUE)) {
        return;
    }
    // Where no documentation program is installed the manual's index page stands in for it,
    // as the manual's pages do for the other help commands.
    CString url;
    const int status = lxFindTopicUrl("vok", "vok", url);
    if (status == LX_STATUS_OK) {
        StartWebBrowser(url);
    } else {
        reportMissingManualPage("Manuals", "index.html", status, nullptr);
    }
}

// pszEntry is the name of the setting and also the source of the message's title; pszDefaultTag
// names the manual page used when the setting is empty.
CString CVokMainFrame::WebAddress(const char* pszEntry, const char* pszDefaultTag) {
    CString address = readSetting(pszEntry);
    if (!address.IsEmpty()) {
        return address;
    }
    // The defaults are pages of the manual, found without the documentation server.
    CString page;
    const int status = lxFindTopicUrl("vok", pszDefaultTag, page);
    if (status != LX_STATUS_OK) {
        CString title = pszEntry;
        // "Support Site" is titled "Support" in the message, while the full name is passed on as
        // the setting the user can fill in.
        title.Replace(" Site", "");
        reportMissingManualPage(title, CString(pszDefaultTag) + ".html", status, pszEntry);
        return CString();
    }
    return page;
}

void CVokMainFrame::OnHelpWebResSource() {
    // The temporary string lives until the call returns, so the address stays valid throughout
    // StartWebBrowser.
    StartWebBrowser(WebAddress("Support Site", "support"));
}

void CVokMainFrame::OnHelpWebResEdu() {
    StartWebBrowser(WebAddress("Training Site", "training"));
}

void CVokMainFrame::OnHelpWebResPcb() {
    StartWebBrowser(WebAddress("Community Site", "community"));
}

void CVokMainFrame::StartWebBrowser(const char* address) {
    // An empty address was already reported by whoever looked it up.
    if (address == nullptr || *address == '\0') {
        return;
    }
    if (!openDocument(address)) {
        AfxMessageBox("No program could show the page.\n" + unshownPageAdvice(address),
                      MB_OK | MB_ICONEXCLAMATION);
    }
}

// Returns 1 when the path was stored and 0 otherwise. The key is created if it does not exist yet.
int CVokMainFrame::RegisterBrowser(CString path) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kBrowserKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_WRITE, nullptr, &key, &disposition) != ERROR_SUCCESS) {
        return 0;
    }
    // The size counts the terminating zero, as REG_SZ data should: a path of 10 characters is
    // written as 11 bytes.
    const LONG rc = RegSetValueEx(key, kBrowserValue, 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(path.GetString()),
                                  static_cast<DWORD>(path.GetLength() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

int CVokMainFrame::GetRegisteredBrowser(CString& path) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Opens the key or creates it, so a first call on a new account finds an empty key and returns
    // 0 for lack of the value.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kBrowserKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_READ, nullptr, &key, &disposition) != ERROR_SUCCESS) {
        return 0;
    }
    DWORD type = REG_NONE;
    DWORD size = 0;
    int result = 0;
    if (RegQueryValueEx(key, kBrowserValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        // One byte more than the stored size, so that the text is terminated whatever was stored.
        std::string buffer(size + 1, '\0');
        DWORD got = size;
        if (RegQueryValueEx(key, kBrowserValue, nullptr, &type,
                            reinterpret_cast<LPBYTE>(buffer.data()), &got) == ERROR_SUCCESS) {
            path = buffer.c_str();
            // An empty stored path counts as no browser. When the value cannot be read, the
            // caller's path is left as it was.
            result = path.IsEmpty() ? 0 : 1;
        }
    }
    RegCloseKey(key);
    return result;
}
