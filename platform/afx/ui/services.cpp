#include "afx/ui/services.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "afx/ui/dialog.h"
#include "afx/ui/menu.h"
#include "afx/ui/qt_text.h"
#include "afx/ui/test_seams.h"
#include "afx/ui/win_app.h"
#include "afx/ui/window_internal.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CResourceException, CException)

void CException::Delete() {
    // The object may be gone after this call, so a catcher must not touch it again. With the flag
    // set it must have been allocated with new.
    if (m_bAutoDelete) {
        delete this;
    }
}

// The base class has no text, but it still empties the buffer so that a caller who ignores the
// FALSE does not read stale characters.
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT*) const {
    if (lpszError != nullptr && nMaxError > 0) {
        lpszError[0] = '\0';
    }
    return FALSE;
}

BOOL CResourceException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT*) const {
    if (lpszError == nullptr || nMaxError == 0) {
        return FALSE;
    }
    // A short buffer gets a cut but terminated text: with nMaxError 10, the nine characters "A
    // require" remain.
    std::snprintf(lpszError, nMaxError, "%s", "A required resource was unavailable.");
    return TRUE;
}

void AfxThrowResourceException() {
    // One shared object, never freed by the catcher's Delete(), as framework exceptions of this
    // kind are.
    static CResourceException shared;
    // A pointer is thrown, so handlers must catch by pointer. Every throw hands out the same
    // object, so anything stored in it would carry over to the next one.
    throw &shared;
}

namespace {

// Not owned: whoever sets it must keep the object alive until another pointer or nullptr is set.
CAfxTestSeams* g_pSeams = nullptr;
BOOL g_bUnattended = FALSE;

int DefaultAnswer(UINT nType) {
    UINT kind = nType & MB_TYPEMASK;
    UINT def = (nType & MB_DEFMASK) >> 8;
    static const int answers[][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDOK}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDYES},   {IDRETRY, IDCANCEL, IDRETRY},
    };
    if (kind == MB_SAVEDISCARDCANCEL) {
        kind = MB_YESNOCANCEL;
    } else if (kind > 5) {
        kind = 0;
    }
    return answers[kind][def > 2 ? 0 : def];
}

struct Choice {
    QMessageBox::StandardButton button;
    int id;
};

// Fills box with the text, icon and buttons of nType; the buttons and their answers.
std::vector<Choice> SetUpBox(QMessageBox& box, const CString& text, const CString& caption,
                             UINT nType, const std::vector<CString>& buttons) {
    box.setWindowTitle(AfxToQString(caption));
    box.setText(AfxToQString(text));
    box.setTextFormat(Qt::PlainText);
    switch (nType & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    std::vector<Choice> choices;
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        choices = {{QMessageBox::Abort, IDABORT},
                   {QMessageBox::Retry, IDRETRY},
                   {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        choices = {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_SAVEDISCARDCANCEL:
        choices = {{QMessageBox::Save, IDYES},
                   {QMessageBox::Discard, IDNO},
                   {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    for (size_t i = 0; i < choices.size(); ++i) {
        QPushButton* button = box.addButton(choices[i].button);
        if (i < buttons.size() && !buttons[i].IsEmpty()) {
            button->setText(AfxToQString(buttons[i]));
            // The standard button's icon (Yes, No, Cancel) would say something else.
            button->setIcon(QIcon());
        }
    }
    size_t def = (nType & MB_DEFMASK) >> 8;
    box.setDefaultButton(choices[def < choices.size() ? def : 0].button);
    for (const Choice& c : choices) {
        if (c.id == IDCANCEL || (choices.size() == 1 && c.id == IDOK)) {
            box.setEscapeButton(c.button);
        }
    }
    return choices;
}

int AnswerOf(const QMessageBox& box, const std::vector<Choice>& choices, UINT nType) {
    auto* clicked = box.clickedButton();
    for (const Choice& c : choices) {
        if (clicked != nullptr && box.standardButton(clicked) == c.button) {
            return c.id;
        }
    }
    return (nType & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

QWidget* BoxParent(HWND hOwner) {
    QWidget* parent = AfxGetWidget(hOwner);
    if (parent == nullptr) {
        if (CWnd* main = AfxGetMainWnd()) {
            parent = main->GetQWidget();
        }
    }
    return parent != nullptr ? parent->window() : nullptr;
}

// Boxes nobody can answer (no Qt, or an unattended run) answer with their default button.
bool Unattended() {
    return QApplication::instance() == nullptr || g_bUnattended;
}

int SeamAnswer(const CString& text, const CString& caption, UINT nType,
               const std::vector<CString>& buttons) {
    return buttons.empty() ? g_pSeams->OnMessageBox(text, caption, nType)
                           : g_pSeams->OnMessageBoxButtons(text, caption, nType, buttons);
}

int ShowMessageBox(HWND hOwner, const CString& text, const CString& caption, UINT nType,
                   const std::vector<CString>& buttons = {}) {
    if (g_pSeams != nullptr) {
        return SeamAnswer(text, caption, nType, buttons);
    }
    if (Unattended()) {
        std::fprintf(stderr, "%s: %s\n", caption.GetString(), text.GetString());
        return DefaultAnswer(nType);
    }
    QMessageBox box(BoxParent(hOwner));
    const std::vector<Choice> choices = SetUpBox(box, text, caption, nType, buttons);
    AfxDispatchScope scope;
    box.exec();
    return AnswerOf(box, choices, nType);
}

} // namespace

void AfxSetTestSeams(CAfxTestSeams* pSeams) {
    g_pSeams = pSeams;
}
CAfxTestSeams* AfxGetTestSeams() {
    return g_pSeams;
}

void AfxSetUnattended(BOOL bUnattended) {
    g_bUnattended = bUnattended;
}

int MessageBox(HWND hWnd, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT uType) {
    CString caption(lpszCaption != nullptr ? lpszCaption : AfxGetAppName());
    return ShowMessageBox(hWnd, CString(lpszText != nullptr ? lpszText : ""), caption, uType);
}

// The null caption makes MessageBox use the application's name as the title. The help ID is
// ignored.
int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
    CWnd* main = AfxGetMainWnd();
    return MessageBox(main != nullptr ? main->m_hWnd : nullptr, lpszText, nullptr, nType);
}

int AfxMessageBoxButtons(LPCTSTR lpszText, UINT nType, const std::vector<CString>& buttons) {
    CWnd* main = AfxGetMainWnd();
    return ShowMessageBox(main != nullptr ? main->m_hWnd : nullptr,
                          CString(lpszText != nullptr ? lpszText : ""), AfxGetAppName(), nType,
                          buttons);
}

void AfxMessageBoxLater(LPCTSTR lpszText, UINT nType, const std::vector<CString>& buttons,
                        QObject* pContext, std::function<void(int)> onAnswer) {
    const CString text(lpszText != nullptr ? lpszText : "");
    const CString caption(AfxGetAppName());
    if (g_pSeams != nullptr || Unattended()) {
        onAnswer(ShowMessageBox(nullptr, text, caption, nType, buttons));
        return;
    }
    CWnd* main = AfxGetMainWnd();
    auto* box = new QMessageBox(BoxParent(main != nullptr ? main->m_hWnd : nullptr));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    const std::vector<Choice> choices = SetUpBox(*box, text, caption, nType, buttons);
    QObject::connect(box, &QMessageBox::finished, pContext,
                     [box, choices, nType, onAnswer = std::move(onAnswer)](int) {
                         onAnswer(AnswerOf(*box, choices, nType));
                     });
    box->show();
}

namespace {

int CoreMessageBox(const char* text, UINT type, UINT helpId) {
    return AfxMessageBox(text, type, helpId);
}

// Message boxes of the layers below the window layer show as real ones once it is loaded.
const bool g_bCoreHandlerInstalled = [] {
    AfxSetCoreMessageBoxHandler(&CoreMessageBox);
    return true;
}();

} // namespace

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString text;
    // A missing string still produces a box, showing the ID as a number, so prompt 1234 appears as
    // "1234".
    if (!AfxLoadString(nIDPrompt, text)) {
        text.Format("%u", nIDPrompt);
    }
    return AfxMessageBox(text, nType, nIDHelp);
}

namespace {

// Counts the nested wait cursors. It also moves without a GUI, so AfxIsWaitCursorShown works there
// too.
int g_nWaitCursor = 0;

} // namespace

// Only the sign of nCode matters: positive adds one level, negative removes one, and zero shows
// the cursor again without changing the count. Qt keeps override cursors on a stack, so each level
// pushes one and pops one. With two nested CWaitCursor objects the count goes to 2, the inner
// destructor brings it to 1, and the cursor stays until the outer one ends.
void AfxDoWaitCursor(int nCode) {
    if (CWinApp* app = AfxGetApp()) {
        app->DoWaitCursor(nCode);
    }
    bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (nCode > 0) {
        ++g_nWaitCursor;
        if (gui) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        }
    } else if (nCode < 0) {
        // A surplus negative call is ignored; otherwise it would pop an override cursor that this
        // code did not push.
        if (g_nWaitCursor > 0) {
            --g_nWaitCursor;
            if (gui) {
                QGuiApplication::restoreOverrideCursor();
            }
        }
    } else if (g_nWaitCursor > 0 && gui) {
        // Something (a message box) may have changed the cursor: show the wait cursor again.
        QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
    }
}

BOOL AfxIsWaitCursorShown() {
    return g_nWaitCursor > 0;
}

// The constructor and destructor form a pair, so the count is balanced on every way out of the
// scope, including an exception.
CWaitCursor::CWaitCursor() {
    AfxDoWaitCursor(1);
}
CWaitCursor::~CWaitCursor() {
    AfxDoWaitCursor(-1);
}
void CWaitCursor::Restore() {
    AfxDoWaitCursor(0);
}

// Supports only the "open" verb, in any case, or a null one; the owner, parameters, directory and
// show mode are ignored. Win32 callers take a result above 32 as success, so 42 passes that test
// and 2 fails it.
HINSTANCE ShellExecute(HWND, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR, LPCTSTR, int) {
    constexpr std::uintptr_t kFileNotFound = 2;
    constexpr std::uintptr_t kSuccess = 42;
    auto result = [](std::uintptr_t v) { return reinterpret_cast<HINSTANCE>(v); };
    if (lpFile == nullptr || lpFile[0] == '\0') {
        return result(kFileNotFound);
    }
    if (lpOperation != nullptr && CString(lpOperation).CompareNoCase("open") != 0) {
        return result(kFileNotFound);
    }
    CString target(lpFile);
    // Asked only after the argument checks, so a rejected call never reaches the seams.
    if (g_pSeams != nullptr) {
        return result(g_pSeams->OnShellOpen(target) ? kSuccess : kFileNotFound);
    }
    QString s = AfxToQString(target);
    // An absolute path is converted as a file name, so the "#" in "/tmp/a#1.txt" stays part of the
    // name instead of starting a URL fragment. Anything else is interpreted as a user might type
    // it, with or without a scheme.
    QUrl url = s.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(s) : QUrl::fromUserInput(s);
    return result(QDesktopServices::openUrl(url) ? kSuccess : kFileNotFound);
}

// Runs argv[0] with the remaining entries as its arguments. The process ID is written only after a
// real, successful start, not when the seams answer, so the caller must initialize its variable.
// bDetached matters only to the seams.
BOOL AfxStartProcess(const std::vector<CString>& argv, BOOL bDetached, DWORD* pProcessId) {
    if (argv.empty() || argv[0].IsEmpty()) {
        return FALSE;
    }
    if (g_pSeams != nullptr) {
        return g_pSeams->OnStartProcess(argv, bDetached);
    }
    QStringList args;
    for (size_t i = 1; i < argv.size(); ++i) {
        args << AfxToQString(argv[i]);
    }
    // No shell: the program is executed directly with exactly these arguments. Either way the
    // caller never waits for it.
    qint64 pid = 0;
    bool ok = QProcess::startDetached(AfxToQString(argv[0]), args, QString(), &pid);
    if (ok && pProcessId != nullptr) {
        *pProcessId = static_cast<DWORD>(pid);
    }
    return ok ? TRUE : FALSE;
}

// Splits at blanks and tabs outside quotes, so a "b c" d gives three arguments: a, b c and d. A
// pair of quotes standing alone yields an empty argument, and an unclosed quote runs to the end of
// the string. A null or blank command line gives an empty list.
std::vector<CString> AfxSplitCommandLine(LPCTSTR lpCommandLine) {
    std::vector<CString> args;
    if (lpCommandLine == nullptr) {
        return args;
    }
    const char* p = lpCommandLine;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        std::string arg;
        bool quoted = false;
        while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                size_t n = 0;
                while (*p == '\\') {
                    ++n;
                    ++p;
                }
                if (*p == '"') {
                    // 2n backslashes and a quote: n backslashes, the quote toggles; 2n+1: a
                    // literal quote.
                    arg.append(n / 2, '\\');
                    // For an odd count the quote is consumed here; for an even one p stays on it,
                    // and the next turn of the loop handles it. Three backslashes and a quote thus
                    // give one backslash and a literal quote, while two give one backslash and
                    // toggle quoting.
                    if (n % 2 == 1) {
                        arg += '"';
                        ++p;
                    }
                } else {
                    // Backslashes not followed by a quote are ordinary characters, so
                    // Windows-style paths come through unchanged.
                    arg.append(n, '\\');
                }
                continue;
            }
            if (*p == '"') {
                // A doubled quote inside quotes is one literal quote and quoting stays on: "a""b"
                // becomes a"b.
                if (quoted && p[1] == '"') {
                    arg += '"';
                    p += 2;
                    continue;
                }
                quoted = !quoted;
                ++p;
                continue;
            }
            arg += *p++;
        }
        args.emplace_back(std::move(arg));
    }
    return args;
}

BOOL CreateProcess(LPCTSTR lpApplicationName, LPTSTR lpCommandLine, void*, void*, BOOL,
                   DWORD dwCreationFlags, void*, LPCTSTR, STARTUPINFO*,
                   PROCESS_INFORMATION* lpProcessInformation) {
    std::vector<CString> argv = AfxSplitCommandLine(lpCommandLine);
    // The application name replaces the first word of the command line rather than going before
    // it: "/bin/tool" with the line "prog -x" runs /bin/tool with -x. If both are empty,
    // AfxStartProcess receives an empty list and returns FALSE.
    if (lpApplicationName != nullptr && lpApplicationName[0] != '\0') {
        if (argv.empty()) {
            argv.emplace_back(lpApplicationName);
        } else {
            argv[0] = lpApplicationName;
        }
    }
    // Stays 0 when the seams answer, so a successful result can come with process ID 0.
    DWORD pid = 0;
    BOOL ok = AfxStartProcess(argv, (dwCreationFlags & DETACHED_PROCESS) != 0, &pid);
    if (lpProcessInformation != nullptr) {
        *lpProcessInformation = PROCESS_INFORMATION{nullptr, nullptr, ok ? pid : 0, 0};
    }
    return ok;
}

// Nothing is released: the process and thread handles that CreateProcess fills in are null.
BOOL CloseHandle(void*) {
    return TRUE;
}

BOOL DeleteFile(LPCTSTR lpFileName) {
    if (lpFileName == nullptr || lpFileName[0] == '\0') {
        return FALSE;
    }
    // Removes the directory entry only. A symbolic link is removed itself, not its target, and a
    // process that has the file open keeps its data.
    return ::unlink(lpFileName) == 0 ? TRUE : FALSE;
}

int CAfxRecordingSeams::OnMessageBoxButtons(const CString& strText, const CString& strCaption,
                                            UINT nType, const std::vector<CString>& buttons) {
    const int answer = OnMessageBox(strText, strCaption, nType);
    m_messageBoxes.back().buttons = buttons;
    return answer;
}

int CAfxRecordingSeams::OnMessageBox(const CString& strText, const CString& strCaption,
                                     UINT nType) {
    m_messageBoxes.push_back({strText, strCaption, nType});
    // With no answer queued, the box is answered as in an unattended run. A queued answer is
    // returned as it is, without checking that nType offers such a button.
    if (m_messageBoxAnswers.empty()) {
        return DefaultAnswer(nType);
    }
    int answer = m_messageBoxAnswers.front();
    m_messageBoxAnswers.pop_front();
    return answer;
}

std::optional<int> CAfxRecordingSeams::OnModalDialog(CDialog& dlg) {
    CString caption;
    dlg.GetWindowText(caption);
    m_dialogs.push_back({dlg.GetTemplateID(), caption});
    if (m_dialogAnswers.empty()) {
        return IDCANCEL;
    }
    DialogAnswer answer = m_dialogAnswers.front();
    // The answer leaves the queue before the callback runs, so a dialog opened from within the
    // callback takes the next answer and not the same one again.
    m_dialogAnswers.pop_front();
    if (answer.pfnBefore != nullptr) {
        answer.pfnBefore(dlg, answer.pContext);
    }
    return answer.nResult;
}

std::optional<CString> CAfxRecordingSeams::OnFileDialog(BOOL bOpenFileDialog,
                                                        const CString& strTitle,
                                                        const CString& strFilter,
                                                        const CString& strInitialPath) {
    m_fileDialogs.push_back({bOpenFileDialog, strTitle, strFilter, strInitialPath});
    // The request is already recorded at this point, so a call without a queued answer can still
    // be inspected; it returns an empty result.
    if (m_fileDialogAnswers.empty()) {
        return std::nullopt;
    }
    std::optional<CString> answer = m_fileDialogAnswers.front();
    m_fileDialogAnswers.pop_front();
    return answer;
}

// Unlike the dialogs, shell opens and process starts have no queue: one flag answers every call
// until it is changed.
BOOL CAfxRecordingSeams::OnShellOpen(const CString& strTarget) {
    m_shellOpens.push_back(strTarget);
    return m_bShellOpenSucceeds;
}

BOOL CAfxRecordingSeams::OnStartProcess(const std::vector<CString>& argv, BOOL bDetached) {
    m_processes.push_back({argv, bDetached});
    return m_bProcessStartSucceeds;
}

std::optional<UINT> CAfxRecordingSeams::OnPopupMenu(CMenu& menu, int x, int y) {
    PopupMenuRecord record{{}, x, y};
    // Copies the items as they are at this moment, so later changes to the menu do not alter the
    // record. Sub-menus are not entered, separators get an empty text, and a CMenu without a QMenu
    // is recorded with no items.
    if (QMenu* q = menu.GetQMenu()) {
        for (QAction* a : q->actions()) {
            const CString text = a->isSeparator() ? CString() : AfxFromQString(a->text());
            record.items.push_back({AfxActionCommandId(a), text, a->isEnabled() ? TRUE : FALSE});
        }
    }
    m_popupMenus.push_back(std::move(record));
    if (m_popupMenuAnswers.empty()) {
        return std::nullopt;
    }
    const UINT answer = m_popupMenuAnswers.front();
    m_popupMenuAnswers.pop_front();
    return answer;
}

namespace {

class AfxPostedMessage : public QEvent {
public:
    // The type is registered once and then shared by the sender and the receiver, which recognizes
    // its events by it.
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    AfxPostedMessage(HWND h, UINT m, WPARAM w, LPARAM l)
        : QEvent(EventType()), hWnd(h), nMsg(m), wParam(w), lParam(l) {}
    HWND hWnd;
    UINT nMsg;
    WPARAM wParam;
    LPARAM lParam;
};

class AfxPostTarget : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != AfxPostedMessage::EventType()) {
            return QObject::event(e);
        }
        auto* m = static_cast<AfxPostedMessage*>(e);
        // The window may have been destroyed since the message was posted. The message is then
        // dropped, and the event still counts as handled.
        if (::IsWindow(m->hWnd)) {
            AfxDispatchScope scope;
            ::SendMessage(m->hWnd, m->nMsg, m->wParam, m->lParam);
        }
        return true;
    }
};

} // namespace

// Returns before the message is handled, so TRUE means only that it was queued. Data that wParam
// or lParam points to must stay valid until delivery.
BOOL PostMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !::IsWindow(hWnd)) {
        return FALSE;
    }
    // The target is a child of the Qt application, so it goes with it.
    static QPointer<AfxPostTarget> target;
    // The QPointer becomes null when the application deletes its child, so a later application in
    // the same process gets a new target.
    if (target == nullptr) {
        target = new AfxPostTarget;
        target->setParent(app);
    }
    // Qt takes ownership of the event. All messages go to one target with equal priority, so they
    // arrive in posting order even across different windows.
    QCoreApplication::postEvent(target, new AfxPostedMessage(hWnd, nMsg, wParam, lParam));
    return TRUE;
}
