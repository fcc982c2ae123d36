/*
 * Implements the window classes STATIC, BUTTON, EDIT and LISTBOX on Qt widgets, together with the
 * C++ wrappers for them. AfxRegisterControlClasses pairs each class name with a factory, which
 * builds the widget from the creation styles, and a window procedure, which carries out messages
 * on that widget. The wrapper methods mostly just send such messages. In the other direction, Qt
 * signals connected in the factories reach the parent as WM_COMMAND through NotifyParent. State is
 * kept in the widget, its dynamic properties, the remembered text and the style in the window
 * record.
 */
#include "afx/ui/controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "afx/ui/qt_text.h"
#include "afx/ui/window_internal.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)

namespace {

// Sends the notification synchronously, so the parent's handler has run by the time this returns
// and may have destroyed the control. Code that goes on using the window afterwards has to check
// it again.
void NotifyParent(HWND hWnd, UINT nCode) {
    HWND parent = ::GetParent(hWnd);
    if (parent == nullptr) {
        return;
    }
    AfxDispatchScope scope;
    ::SendMessage(parent, WM_COMMAND,
                  MAKEWPARAM(static_cast<WORD>(::GetDlgCtrlID(hWnd)), static_cast<WORD>(nCode)),
                  reinterpret_cast<LPARAM>(hWnd));
}

HWND HwndOf(const QWidget* w) {
    return AfxWindowFromWidget(w);
}

void ApplyFocusPolicy(QWidget* w, DWORD style, bool bCanFocus) {
    if (!bCanFocus) {
        w->setFocusPolicy(Qt::NoFocus);
    } else {
        // Both policies accept a mouse click; WS_TABSTOP adds reaching the control with the Tab
        // key.
        w->setFocusPolicy((style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// Text set by the program comes back byte for byte while the widget still shows it unchanged.
struct TextMemory {
    // The exact bytes the program set, which a conversion to QString and back might not reproduce.
    CString bytes;
    // What the widget displayed for those bytes; a different current text means that bytes is out
    // of date.
    QString shown;
};
// Entries are keyed by widget address and erased when the widget is destroyed, so a later widget
// at the same address does not inherit old text. The erase is connected on first use alone, once
// per widget. References into the map stay valid while other entries are added.
TextMemory& Memory(QWidget* w) {
    static std::unordered_map<const QWidget*, TextMemory> memories;
    auto [it, inserted] = memories.try_emplace(w);
    if (inserted) {
        QObject::connect(w, &QObject::destroyed, [w]() { memories.erase(w); });
    }
    return it->second;
}

void Remember(QWidget* w, LPCTSTR psz, const QString& shown) {
    TextMemory& m = Memory(w);
    // A null text is remembered as an empty one.
    m.bytes = psz != nullptr ? psz : "";
    m.shown = shown;
}

// Returns the remembered bytes while the text is unchanged and converts the current text
// otherwise. Typing a character and deleting it again brings the original bytes back, since just
// the text is compared.
CString Recall(QWidget* w, const QString& current) {
    TextMemory& m = Memory(w);
    if (m.shown == current) {
        return m.bytes;
    }
    return AfxFromQString(current);
}

LRESULT CopyText(const CString& text, WPARAM wParam, LPARAM lParam) {
    auto* buf = reinterpret_cast<LPTSTR>(lParam);
    if (buf == nullptr || wParam == 0) {
        return 0;
    }
    // wParam is the buffer size including the terminator: "hello" with a size of 4 copies "hel",
    // writes the zero at index 3 and returns 3.
    int n = std::min<int>(text.GetLength(), static_cast<int>(wParam) - 1);
    std::memcpy(buf, text.GetString(), static_cast<size_t>(n));
    buf[n] = '\0';
    return n;
}

// ----- static -----

QString StripMnemonic(const QString& s) {
    // Removes mnemonic marks and turns a doubled ampersand into a single one: "&Save && Exit"
    // becomes "Save & Exit". A lone ampersand at the end is dropped.
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&')) {
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                // Steps over the second ampersand of the pair, which would otherwise be read as
                // the start of another mark.
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

QString EscapeAmpersands(QString s) {
    // Doubling makes a label that has a buddy show the ampersand instead of taking it as a
    // mnemonic.
    return s.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// QLabel interprets ampersands just while it has a buddy, so the text depends on both the style
// and the buddy. SS_NOPREFIX must show them literally, which needs escaping with a buddy; without
// that style, a label with no buddy needs its marks stripped. Call this again whenever the text or
// the buddy changes.
void ShowStaticText(QLabel* label, DWORD style, const QString& raw) {
    if ((style & SS_NOPREFIX) != 0) {
        label->setText(label->buddy() != nullptr ? EscapeAmpersands(raw) : raw);
    } else {
        label->setText(label->buddy() != nullptr ? raw : StripMnemonic(raw));
    }
}

QWidget* StaticFactory(const CREATESTRUCT& cs, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Without this QLabel guesses the format, and text that looks like markup would be rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    // The type is a number in the low bits, not a set of flags, so it is masked out and compared
    // as a whole.
    DWORD type = static_cast<DWORD>(cs.style) & SS_TYPEMASK;
    Qt::Alignment align = Qt::AlignTop;
    align |= type == SS_CENTER  ? Qt::AlignHCenter
             : type == SS_RIGHT ? Qt::AlignRight
                                : Qt::AlignLeft;
    label->setAlignment(align);
    // Only the three plain alignments wrap; other static types keep their text on its lines.
    label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    if ((static_cast<DWORD>(cs.style) & SS_SUNKEN) != 0 || (cs.dwExStyle & WS_EX_STATICEDGE) != 0) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    label->setFocusPolicy(Qt::NoFocus);
    QString raw = AfxToQString(cs.lpszName);
    // The shown text may have lost its ampersands, so the original is kept for AfxSetStaticBuddy
    // to format again.
    label->setProperty("afxRawText", raw);
    ShowStaticText(label, static_cast<DWORD>(cs.style), raw);
    return label;
}

// The window procedures of the built-in control classes (STATIC, BUTTON, EDIT, LISTBOX): what
// a control answers to the messages sent to it, on its Qt widget; anything else is the default.
LRESULT StaticWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    auto* label = qobject_cast<QLabel*>(AfxGetWidget(hWnd));
    if (label != nullptr) {
        switch (nMsg) {
        case WM_SETTEXT: {
            QString raw = AfxToQString(reinterpret_cast<LPCTSTR>(lParam));
            // Updated along with the display, or a buddy set later would bring back the old text.
            label->setProperty("afxRawText", raw);
            ShowStaticText(label, static_cast<DWORD>(::GetWindowLongPtr(hWnd, GWL_STYLE)), raw);
            break;
        }
        default:
            break;
        }
    }
    return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
}

// ----- buttons -----

class AfxCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    // False for BS_CHECKBOX and BS_3STATE: a click then leaves the mark alone, and the program
    // changes it with BM_SETCHECK.
    bool m_bAuto = true;

protected:
    // Qt calls this during a click, before it emits clicked. Skipping the base call keeps the
    // state but the parent still receives BN_CLICKED.
    void nextCheckState() override {
        if (m_bAuto) {
            QCheckBox::nextCheckState();
        }
    }
};

class AfxRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;
    // False for BS_RADIOBUTTON, with the same effect on clicks as in AfxCheckBox.
    bool m_bAuto = true;

protected:
    void nextCheckState() override {
        if (m_bAuto) {
            QRadioButton::nextCheckState();
        }
    }
};

QWidget* ButtonFactory(const CREATESTRUCT& cs, QWidget* parent) {
    DWORD style = static_cast<DWORD>(cs.style);
    // Button types are consecutive values and not flags, so they have to be compared after
    // masking.
    DWORD type = style & BS_TYPEMASK;
    QString text = AfxToQString(cs.lpszName);
    QAbstractButton* button = nullptr;
    switch (type) {
    case BS_GROUPBOX: {
        auto* box = new QGroupBox(text, parent);
        box->setFocusPolicy(Qt::NoFocus);
        // Returns early because a QGroupBox is not a QAbstractButton: it gets no click
        // notification and no focus policy from its style.
        return box;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new AfxCheckBox(text, parent);
        box->m_bAuto = type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE;
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        button = box;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new AfxRadioButton(text, parent);
        radio->m_bAuto = type == BS_AUTORADIOBUTTON;
        // Exclusivity comes from the template's groups (a QButtonGroup per group).
        radio->setAutoExclusive(false);
        button = radio;
        break;
    }
    // Any type not listed above becomes a push button as well.
    default: {
        auto* push = new QPushButton(text, parent);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        // Automatic default handling is turned on when the direct parent is a QDialog.
        push->setAutoDefault(qobject_cast<QDialog*>(parent) != nullptr);
        button = push;
        break;
    }
    }
    ApplyFocusPolicy(button, style, true);
    // clicked is emitted for user clicks and for click(), but not for setChecked, so BM_CLICK
    // notifies the parent while BM_SETCHECK stays silent.
    QObject::connect(button, &QAbstractButton::clicked, button, [button]() {
        if (HWND h = HwndOf(button)) {
            NotifyParent(h, BN_CLICKED);
        }
    });
    return button;
}

void SetButtonCheck(QAbstractButton* button, int nCheck) {
    auto* box = qobject_cast<QCheckBox*>(button);
    QButtonGroup* group = button->group();
    bool exclusive = group != nullptr && group->exclusive();
    // An exclusive group refuses to uncheck its checked button, so exclusivity is suspended for
    // the change. Meanwhile checking one button does not clear the others; a caller moving the
    // selection has to uncheck the old one itself.
    if (exclusive) {
        group->setExclusive(false);
    }
    // Only a three-state box can show BST_INDETERMINATE; on other buttons any nonzero value means
    // checked.
    if (box != nullptr && box->isTristate()) {
        box->setCheckState(nCheck == BST_INDETERMINATE ? Qt::PartiallyChecked
                           : nCheck != 0               ? Qt::Checked
                                                       : Qt::Unchecked);
    } else {
        button->setChecked(nCheck != 0);
    }
    if (exclusive) {
        group->setExclusive(true);
    }
}

LRESULT ButtonWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    QWidget* w = AfxGetWidget(hWnd);
    auto* button = qobject_cast<QAbstractButton*>(w);
    auto* box = qobject_cast<QGroupBox*>(w);
    switch (nMsg) {
    case WM_SETTEXT:
        if (button != nullptr) {
            button->setText(AfxToQString(reinterpret_cast<LPCTSTR>(lParam)));
        } else if (box != nullptr) {
            box->setTitle(AfxToQString(reinterpret_cast<LPCTSTR>(lParam)));
        }
        break;
    case BM_GETCHECK:
        // Push buttons are not checkable here and report unchecked.
        if (button == nullptr || !button->isCheckable()) {
            return BST_UNCHECKED;
        }
        if (auto* cb = qobject_cast<QCheckBox*>(button); cb != nullptr && cb->isTristate()) {
            return cb->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                   : cb->checkState() == Qt::Checked        ? BST_CHECKED
                                                            : BST_UNCHECKED;
        }
        return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        if (button != nullptr && button->isCheckable()) {
            SetButtonCheck(button, static_cast<int>(wParam));
        }
        return 0;
    case BM_GETSTATE: {
        LRESULT state = 0;
        if (button != nullptr) {
            state |= button->isChecked() ? BST_CHECKED : 0;
            state |= button->hasFocus() ? BST_FOCUS : 0;
            state |= button->isDown() ? 0x0004 : 0;
        }
        return state;
    }
    case BM_SETSTATE:
        if (button != nullptr) {
            button->setDown(wParam != 0);
        }
        return 0;
    case BM_CLICK:
        // Goes through Qt's own click path, so an automatic box changes state and BN_CLICKED is
        // sent. A disabled button ignores the message.
        if (button != nullptr && button->isEnabled()) {
            button->click();
        }
        return 0;
    case BM_SETSTYLE: {
        auto style = static_cast<DWORD>(::GetWindowLongPtr(hWnd, GWL_STYLE));
        // Replaces the type bits and keeps all others, such as WS_TABSTOP. The widget's kind was
        // fixed by ButtonFactory; of the new type, just the default mark of a push button is
        // applied to it.
        DWORD newStyle = (style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            push->setDefault((newStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        }
        if (AfxWindowRecord* rec = AfxLookupWindow(hWnd)) {
            rec->dwStyle = newStyle;
        }
        // lParam is the redraw flag that SetButtonStyle passes on.
        if (lParam != 0 && w != nullptr) {
            w->update();
        }
        return 0;
    }
    case WM_STYLECHANGED:
        if (button != nullptr) {
            // WS_TABSTOP may have changed, and the focus policy is derived from it.
            ApplyFocusPolicy(button, static_cast<DWORD>(::GetWindowLongPtr(hWnd, GWL_STYLE)), true);
        }
        break;
    default:
        break;
    }
    return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
}

// ----- edit -----

// Applies the edit styles to typed text: case conversion, digits only, and, without automatic
// horizontal scrolling, no more text than the box shows.
class AfxEditValidator : public QValidator {
public:
    // The edit is the validator's QObject parent and deletes it, so m_pEdit is not owned here.
    AfxEditValidator(QLineEdit* edit, DWORD style)
        : QValidator(edit), m_dwStyle(style), m_pEdit(edit) {}
    // Public so that ApplyEditStyle can pass on later style changes without installing a new
    // validator.
    DWORD m_dwStyle;

    State validate(QString& input, int&) const override {
        // The input is rewritten in place, and QLineEdit takes the changed text over. If both case
        // styles are set, upper case wins.
        if ((m_dwStyle & ES_UPPERCASE) != 0) {
            for (QChar& c : input) {
                c = c.toUpper();
            }
        } else if ((m_dwStyle & ES_LOWERCASE) != 0) {
            for (QChar& c : input) {
                c = c.toLower();
            }
        }
        if ((m_dwStyle & ES_NUMBER) != 0) {
            for (QChar c : input) {
                // isDigit accepts decimal digits of any script, not just 0 to 9. One other
                // character makes the whole text invalid, which rejects the edit that brought it
                // in.
                if (!c.isDigit()) {
                    return Invalid;
                }
            }
        }
        // The width test waits until the edit is visible, because a hidden widget may not have its
        // final size yet.
        if ((m_dwStyle & ES_AUTOHSCROLL) == 0 && m_pEdit->isVisible()) {
            QMargins m = m_pEdit->textMargins();
            // With a contents width of 100 and side margins of 1 each, 94 pixels are left for
            // text: 100 - 1 - 1 - 4.
            int room = m_pEdit->contentsRect().width() - m.left() - m.right() - 4;
            if (m_pEdit->fontMetrics().horizontalAdvance(input) > room) {
                return Invalid;
            }
        }
        return Acceptable;
    }

private:
    QLineEdit* m_pEdit;
};

// Derives each property from the given styles instead of toggling it, so it can be applied
// repeatedly: at creation, on EM_SETREADONLY and on WM_STYLECHANGED.
void ApplyEditStyle(QLineEdit* edit, DWORD style, DWORD exStyle) {
    bool readOnly = (style & ES_READONLY) != 0;
    edit->setReadOnly(readOnly);
    // A read-only edit shows on the dialog's face colour, as desktop dialogs draw it.
    QPalette pal = edit->palette();
    // The normal base colour comes from the application palette, since the edit's own may still
    // hold the read-only colour from an earlier call.
    QPalette standard = QApplication::palette(edit);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setBrush(g, QPalette::Base,
                     readOnly ? pal.brush(g, QPalette::Window) : standard.brush(g, QPalette::Base));
    }
    edit->setPalette(pal);
    edit->setEchoMode((style & ES_PASSWORD) != 0 ? QLineEdit::Password : QLineEdit::Normal);
    edit->setFrame((style & WS_BORDER) != 0 || (exStyle & WS_EX_CLIENTEDGE) != 0);
    edit->setAlignment(((style & ES_RIGHT) != 0    ? Qt::AlignRight
                        : (style & ES_CENTER) != 0 ? Qt::AlignHCenter
                                                   : Qt::AlignLeft) |
                       Qt::AlignVCenter);
    // The validator class has no Q_OBJECT macro, so qobject_cast cannot be used. The const_cast is
    // needed because validator() returns a const pointer.
    if (auto* v = dynamic_cast<AfxEditValidator*>(const_cast<QValidator*>(edit->validator()))) {
        v->m_dwStyle = style;
    }
    ApplyFocusPolicy(edit, style, true);
}

QWidget* EditFactory(const CREATESTRUCT& cs, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    DWORD style = static_cast<DWORD>(cs.style);
    edit->setValidator(new AfxEditValidator(edit, style));
    ApplyEditStyle(edit, style, cs.dwExStyle);
    edit->setTextMargins(1, 0, 1, 0);
    QString text = AfxToQString(cs.lpszName);
    // Set before textChanged is connected, so the initial text neither notifies the parent nor
    // marks the edit as modified.
    edit->setText(text);
    Remember(edit, cs.lpszName, text);
    edit->setModified(false);
    // QLineEdit forgets its modified flag when a validator rewrites typed text; ours does not.
    edit->setProperty("afxModified", false);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit]() {
        // afxSetting is true while WM_SETTEXT runs: text set by the program still sends both
        // notifications but does not count as a user change.
        if (!edit->property("afxSetting").toBool()) {
            edit->setProperty("afxModified", true);
        }
        if (HWND h = HwndOf(edit)) {
            NotifyParent(h, EN_UPDATE);
            // The EN_UPDATE handler may have destroyed the window, so it is checked before the
            // second notification.
            if (::IsWindow(h)) {
                NotifyParent(h, EN_CHANGE);
            }
        }
    });
    return edit;
}

LRESULT EditWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    auto* edit = qobject_cast<QLineEdit*>(AfxGetWidget(hWnd));
    if (edit == nullptr) {
        return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
    switch (nMsg) {
    case WM_SETTEXT: {
        auto psz = reinterpret_cast<LPCTSTR>(lParam);
        QString text = AfxToQString(psz);
        // Done before setText, whose textChanged signal runs the parent's EN_CHANGE handler at
        // once; a WM_GETTEXT from there already gets the new bytes.
        Remember(edit, psz, text);
        edit->setProperty("afxSetting", true);
        edit->setText(text);
        edit->setProperty("afxSetting", false);
        edit->setModified(false);
        edit->setProperty("afxModified", false);
        ::DefWindowProc(hWnd, nMsg, wParam, lParam);
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyText(Recall(edit, edit->text()), wParam, lParam);
    case WM_GETTEXTLENGTH:
        // Measured on the same bytes WM_GETTEXT copies, not on the QString, whose length can
        // differ. A buffer of this length plus one holds the full text.
        return Recall(edit, edit->text()).GetLength();
    case WM_SETFOCUS:
        NotifyParent(hWnd, EN_SETFOCUS);
        break;
    case WM_KILLFOCUS:
        NotifyParent(hWnd, EN_KILLFOCUS);
        break;
    case WM_CONTEXTMENU:
        // The edit's own menu (cut, copy, paste).
        AfxRequestQtDefault(hWnd, nMsg);
        return 0;
    case EM_GETMODIFY:
        return edit->property("afxModified").toBool() ? TRUE : FALSE;
    case EM_SETMODIFY:
        edit->setModified(wParam != 0);
        edit->setProperty("afxModified", wParam != 0);
        return 0;
    case EM_SETREADONLY: {
        AfxWindowRecord* rec = AfxLookupWindow(hWnd);
        if (rec != nullptr) {
            // The flag goes into the record first and the widget is then set from it, so a later
            // WM_STYLECHANGED keeps the read-only state.
            rec->dwStyle =
                wParam != 0 ? (rec->dwStyle | ES_READONLY) : (rec->dwStyle & ~ES_READONLY);
            ApplyEditStyle(edit, rec->dwStyle, rec->dwExStyle);
        }
        return TRUE;
    }
    case EM_LIMITTEXT:
        // Zero selects the limit 32767. Larger values are capped at 0x7FFFFFFF because
        // setMaxLength takes an int.
        edit->setMaxLength(wParam == 0 ? 32767
                                       : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
        return 0;
    case EM_GETSEL: {
        // Without a selection both ends are the cursor position: a cursor after the second
        // character gives 2 and 2.
        int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
        if (wParam != 0) {
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        }
        if (lParam != 0) {
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        }
        // The packed result has 16 bits for each end, so positions above 65535 are complete just
        // through the pointers.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end)));
    }
    case EM_SETSEL: {
        // Going through a signed type recovers -1 from the unsigned wParam.
        auto start = static_cast<int>(static_cast<std::intptr_t>(wParam));
        auto end = static_cast<int>(lParam);
        int len = static_cast<int>(edit->text().size());
        // A negative start removes the selection, whatever the end is.
        if (start < 0) {
            edit->deselect();
            return 0;
        }
        // A negative or too large end means the end of the text: 0 and -1 on "hello" select all 5
        // characters.
        if (end < 0 || end > len) {
            end = len;
        }
        start = std::min(start, len);
        // The length may be negative: start 4 and end 2 give -2, which selects backwards and
        // leaves the cursor at 2.
        edit->setSelection(start, end - start);
        return 0;
    }
    case EM_REPLACESEL:
        // insert replaces the selection, or inserts at the cursor, and runs the validator. The
        // change counts as a modification because afxSetting is not set. The undo flag in wParam
        // is not read.
        edit->insert(AfxToQString(reinterpret_cast<LPCTSTR>(lParam)));
        return 0;
    case WM_STYLECHANGED: {
        AfxWindowRecord* rec = AfxLookupWindow(hWnd);
        if (rec != nullptr) {
            ApplyEditStyle(edit, rec->dwStyle, rec->dwExStyle);
        }
        break;
    }
    default:
        break;
    }
    return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
}

// ----- list box -----

constexpr int kBytesRole = Qt::UserRole + 1;

QWidget* ListBoxFactory(const CREATESTRUCT& cs, QWidget* parent) {
    auto* list = new QListWidget(parent);
    DWORD style = static_cast<DWORD>(cs.style);
    // Without WS_VSCROLL there is no bar at all. With it, LBS_DISABLENOSCROLL keeps the bar in
    // view even when the items fit; the horizontal bar follows the same rule.
    list->setVerticalScrollBarPolicy((style & WS_VSCROLL) == 0            ? Qt::ScrollBarAlwaysOff
                                     : (style & LBS_DISABLENOSCROLL) != 0 ? Qt::ScrollBarAlwaysOn
                                                                          : Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy((style & WS_HSCROLL) == 0 ? Qt::ScrollBarAlwaysOff
                                       : (style & LBS_DISABLENOSCROLL) != 0
                                           ? Qt::ScrollBarAlwaysOn
                                           : Qt::ScrollBarAsNeeded);
    list->setFrameShape((style & WS_BORDER) != 0 || (cs.dwExStyle & WS_EX_CLIENTEDGE) != 0
                            ? QFrame::StyledPanel
                            : QFrame::NoFrame);
    list->setSelectionMode((style & LBS_MULTIPLESEL) != 0 ? QAbstractItemView::MultiSelection
                                                          : QAbstractItemView::SingleSelection);
    // Long items are not shortened with dots, so their full width can be scrolled into view.
    list->setTextElideMode(Qt::ElideNone);
    ApplyFocusPolicy(list, style, true);
    // The signal follows the current row however it changes, so LB_SETCURSEL with a new row
    // notifies the parent too. The style is read at that moment, which lets LBS_NOTIFY be changed
    // after creation.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [list]() {
        HWND h = HwndOf(list);
        if (h != nullptr && (::GetWindowLongPtr(h, GWL_STYLE) & LBS_NOTIFY) != 0) {
            NotifyParent(h, LBN_SELCHANGE);
        }
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [list]() {
        HWND h = HwndOf(list);
        if (h != nullptr && (::GetWindowLongPtr(h, GWL_STYLE) & LBS_NOTIFY) != 0) {
            NotifyParent(h, LBN_DBLCLK);
        }
    });
    return list;
}

QListWidgetItem* MakeItem(LPCTSTR psz) {
    auto* item = new QListWidgetItem(AfxToQString(psz));
    // The original bytes travel with the item, so reading, comparing and measuring do not depend
    // on the conversion for display.
    item->setData(kBytesRole, QByteArray(psz != nullptr ? psz : ""));
    return item;
}

CString ItemBytes(const QListWidgetItem* item) {
    QByteArray b = item->data(kBytesRole).toByteArray();
    return CString(b.constData(), static_cast<int>(b.size()));
}

LRESULT ListBoxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    auto* list = qobject_cast<QListWidget*>(AfxGetWidget(hWnd));
    if (list == nullptr) {
        return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
    // Converted to signed so that -1 survives. Messages that carry no index in wParam do not use
    // it.
    auto index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    // The count before the message is handled; for LB_ADDSTRING it is therefore the position at
    // the end.
    int count = list->count();
    switch (nMsg) {
    case LB_ADDSTRING: {
        auto psz = reinterpret_cast<LPCTSTR>(lParam);
        int pos = count;
        if ((::GetWindowLongPtr(hWnd, GWL_STYLE) & LBS_SORT) != 0) {
            // Sorted boxes keep items in case-insensitive order; equal items go after.
            pos = 0;
            // Adding "pear" to "apple", "Pear" passes both and inserts at 2. The scan relies on
            // the items already being in order.
            while (pos < count &&
                   ItemBytes(list->item(pos)).CompareNoCase(psz != nullptr ? psz : "") <= 0) {
                ++pos;
            }
        }
        list->insertItem(pos, MakeItem(psz));
        return pos;
    }
    case LB_INSERTSTRING: {
        // -1 and count both append; anything outside that span is refused. LBS_SORT is not
        // consulted, so inserting at a position can break the sorted order.
        if (index < -1 || index > count) {
            return LB_ERR;
        }
        int pos = index == -1 ? count : index;
        list->insertItem(pos, MakeItem(reinterpret_cast<LPCTSTR>(lParam)));
        return pos;
    }
    case LB_DELETESTRING:
        if (index < 0 || index >= count) {
            return LB_ERR;
        }
        // takeItem hands the item over to the caller, so it must be deleted here. The count is
        // read again for the result because the local one is now one too high.
        delete list->takeItem(index);
        return list->count();
    case LB_RESETCONTENT:
        list->clear();
        return 0;
    case LB_GETCOUNT:
        return count;
    case LB_GETCURSEL: {
        int row = list->currentRow();
        // The current row can exist without being selected, so both are checked before it is
        // reported.
        return row >= 0 && list->item(row)->isSelected() ? row : LB_ERR;
    }
    case LB_SETCURSEL:
        // Clearing the selection also returns LB_ERR, so for -1 that result does not mean failure.
        // It is tested ahead of the range check, which would reject it.
        if (index == -1) {
            list->setCurrentRow(-1);
            list->clearSelection();
            return LB_ERR;
        }
        if (index < 0 || index >= count) {
            return LB_ERR;
        }
        list->setCurrentRow(index);
        list->scrollToItem(list->item(index));
        return index;
    case LB_GETTEXT: {
        if (index < 0 || index >= count) {
            return LB_ERR;
        }
        // The message carries no buffer size: the caller must provide the length from
        // LB_GETTEXTLEN plus one byte for the terminator, which is copied too.
        CString text = ItemBytes(list->item(index));
        if (lParam != 0) {
            std::memcpy(reinterpret_cast<char*>(lParam), text.GetString(),
                        static_cast<size_t>(text.GetLength()) + 1);
        }
        return text.GetLength();
    }
    case LB_GETTEXTLEN:
        if (index < 0 || index >= count) {
            return LB_ERR;
        }
        return ItemBytes(list->item(index)).GetLength();
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
        auto psz = reinterpret_cast<LPCTSTR>(lParam);
        CString find(psz != nullptr ? psz : "");
        // Searches in a circle from the item after index and tests index itself last: with 3
        // items, index 1 visits 2, 0, 1, and index -1 visits 0, 1, 2. Adding count keeps the
        // dividend from going negative for -1. An empty list skips the loop, so there is no
        // division by zero.
        for (int step = 1; step <= count; ++step) {
            int i = (index + step + count) % count;
            CString text = ItemBytes(list->item(i));
            // Both searches ignore case; LB_FINDSTRING compares just the start of each item, so an
            // empty search text matches the first one visited.
            bool match = nMsg == LB_FINDSTRINGEXACT
                             ? text.CompareNoCase(find) == 0
                             : text.Left(find.GetLength()).CompareNoCase(find) == 0;
            if (match) {
                return i;
            }
        }
        return LB_ERR;
    }
    case LB_GETTOPINDEX: {
        // Looks up the item just inside the top left corner of the view; an empty list reports 0.
        QModelIndex top = list->indexAt(QPoint(1, 1));
        return top.isValid() ? top.row() : 0;
    }
    case LB_SETTOPINDEX:
        if (index < 0 || index >= count) {
            return LB_ERR;
        }
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
        return 0;
    case LB_SETHORIZONTALEXTENT:
        // Qt sizes the horizontal range from the items itself.
        return 0;
    default:
        break;
    }
    return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
}

} // namespace

// Picks the wrapper type by class name, ignoring case, with a plain CWnd for other names. The
// object comes from new and is handed to the caller; no window is created or attached here.
CWnd* AfxCreateTemporaryWnd(const CString& strClassName) {
    if (strClassName.CompareNoCase("BUTTON") == 0) {
        return new CButton;
    }
    if (strClassName.CompareNoCase("EDIT") == 0) {
        return new CEdit;
    }
    if (strClassName.CompareNoCase("STATIC") == 0) {
        return new CStatic;
    }
    if (strClassName.CompareNoCase("LISTBOX") == 0) {
        return new CListBox;
    }
    return new CWnd;
}

// Has to run before the first of these controls is created, since the Create methods refer to the
// classes by name.
void AfxRegisterControlClasses() {
    struct Builtin {
        const char* name;
        WNDPROC proc;
        AfxWidgetFactory factory;
    };
    const Builtin builtins[] = {
        {"STATIC", &StaticWndProc, &StaticFactory},
        {"BUTTON", &ButtonWndProc, &ButtonFactory},
        {"EDIT", &EditWndProc, &EditFactory},
        {"LISTBOX", &ListBoxWndProc, &ListBoxFactory},
    };
    for (const Builtin& b : builtins) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = b.proc;
        wc.lpszClassName = b.name;
        AfxRegisterWidgetClass(&wc, b.factory);
    }
}

// Sets a label's buddy (the control its mnemonic moves to) and shows its mnemonic.
void AfxSetStaticBuddy(HWND hStatic, HWND hBuddy) {
    auto* label = qobject_cast<QLabel*>(AfxGetWidget(hStatic));
    QWidget* buddy = AfxGetWidget(hBuddy);
    if (label == nullptr) {
        return;
    }
    // Must come before the text is shown again, because ShowStaticText looks at the buddy to
    // decide about the ampersands.
    label->setBuddy(buddy);
    ShowStaticText(label, static_cast<DWORD>(::GetWindowLongPtr(hStatic, GWL_STYLE)),
                   label->property("afxRawText").toString());
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

int CButton::GetCheck() const {
    return static_cast<int>(SendMessage(BM_GETCHECK));
}
void CButton::SetCheck(int nCheck) {
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}
UINT CButton::GetState() const {
    return static_cast<UINT>(SendMessage(BM_GETSTATE));
}
void CButton::SetState(BOOL bHighlight) {
    SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight));
}
UINT CButton::GetButtonStyle() const {
    // The low word holds the button's own style bits, including its type; the general window
    // styles lie above it.
    return GetStyle() & 0xFFFF;
}
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
    SendMessage(BM_SETSTYLE, nStyle, bRedraw);
}
void CButton::Click() {
    SendMessage(BM_CLICK);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CEdit::GetModify() const {
    return static_cast<BOOL>(SendMessage(EM_GETMODIFY));
}
void CEdit::SetModify(BOOL bModified) {
    SendMessage(EM_SETMODIFY, static_cast<WPARAM>(bModified));
}
BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(bReadOnly)));
}
void CEdit::LimitText(int nChars) {
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars));
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD start = 0;
    DWORD end = 0;
    // Passes pointers so that the ends are not cut to 16 bits as in the packed form.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}

DWORD CEdit::GetSel() const {
    // Start is in the low word and end in the high word, each limited to 16 bits.
    return static_cast<DWORD>(SendMessage(EM_GETSEL));
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) {
    // SetSel(0, -1) selects everything and SetSel(-1, 0) removes the selection. The unnamed third
    // parameter has no effect.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<std::intptr_t>(nStartChar)), nEndChar);
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(bCanUndo),
                reinterpret_cast<LPARAM>(lpszNewText));
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListBox::AddString(LPCTSTR lpszItem) {
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem)));
}

int CListBox::InsertString(int nIndex, LPCTSTR lpszItem) {
    return static_cast<int>(SendMessage(LB_INSERTSTRING,
                                        static_cast<WPARAM>(static_cast<std::intptr_t>(nIndex)),
                                        reinterpret_cast<LPARAM>(lpszItem)));
}

int CListBox::DeleteString(UINT nIndex) {
    // An int of -1 passed here arrives as 4294967295, which the window procedure turns back into
    // -1 and answers with LB_ERR.
    return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex));
}
void CListBox::ResetContent() {
    SendMessage(LB_RESETCONTENT);
}
int CListBox::GetCount() const {
    return static_cast<int>(SendMessage(LB_GETCOUNT));
}
int CListBox::GetCurSel() const {
    return static_cast<int>(SendMessage(LB_GETCURSEL));
}

int CListBox::SetCurSel(int nSelect) {
    return static_cast<int>(
        SendMessage(LB_SETCURSEL, static_cast<WPARAM>(static_cast<std::intptr_t>(nSelect))));
}

int CListBox::GetText(int nIndex, LPTSTR lpszBuffer) const {
    return static_cast<int>(SendMessage(LB_GETTEXT,
                                        static_cast<WPARAM>(static_cast<std::intptr_t>(nIndex)),
                                        reinterpret_cast<LPARAM>(lpszBuffer)));
}

void CListBox::GetText(int nIndex, CString& rString) const {
    int n = GetTextLen(nIndex);
    // A bad index gives LB_ERR, which is negative; the string is then emptied instead of keeping
    // its old content.
    if (n < 0) {
        rString.Empty();
        return;
    }
    // One byte more than the length, for the terminator that LB_GETTEXT copies: a text of 5 needs
    // 6. The resize below drops it again so that it does not become part of the string.
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    GetText(nIndex, buf.data());
    buf.resize(static_cast<size_t>(n));
    rString = CString(std::move(buf));
}

int CListBox::GetTextLen(int nIndex) const {
    return static_cast<int>(
        SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(static_cast<std::intptr_t>(nIndex))));
}

int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    // The search begins after nIndexStart, so pass -1 to start with the first item. It wraps
    // round, so a result can lie before the start.
    return static_cast<int>(SendMessage(
        LB_FINDSTRINGEXACT, static_cast<WPARAM>(static_cast<std::intptr_t>(nIndexStart)),
        reinterpret_cast<LPARAM>(lpszFind)));
}

int CListBox::GetTopIndex() const {
    return static_cast<int>(SendMessage(LB_GETTOPINDEX));
}

int CListBox::SetTopIndex(int nIndex) {
    return static_cast<int>(
        SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(static_cast<std::intptr_t>(nIndex))));
}

void CListBox::SetHorizontalExtent(int cxExtent) {
    // The list's window procedure accepts this without acting on it, so the value has no effect on
    // scrolling.
    SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(cxExtent));
}
