/*
 * Implements the registry calls on an in-memory map of keys that mirrors one settings file. Each
 * call except RegCloseKey first runs Load, which reads the file once per store, then turns the
 * handle into a lower-cased full path and works on the map entry of that path. A call that changes
 * keys or values writes the whole file again through Save before it returns. Handles hold paths,
 * not pointers, so they stay usable while keys come and go. All of this lives in one shared state
 * without a lock, so calls must not overlap between threads.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "afx/ui/qt_text.h"
#include "afx/ui/services.h"

// The registry of the current user in a settings file that people can read and edit: one
// section per key, named by its full path, and one line per value, as in
//
//     [HKEY_CURRENT_USER\Software\Vok\Editor\Help]
//     Support Site=https://example.org/support
//     Show Results=dword:1
//
// A string is written as its text, a DWORD as "dword:" and its number, anything else as
// "hex(TYPE):" and its bytes. Lookups ignore ASCII case; the file keeps the case a key or value
// was first written with. Files of the earlier form (sections named by the hex of their paths)
// are read once and rewritten in this one.

namespace {

// One named value. Its data is kept as the raw bytes the caller passed, whatever the type, and is
// turned into text only by ValueText when the file is written.
struct Value {
    CString strName;
    DWORD dwType = REG_NONE;
    // Includes the terminator of a string, so "abc" set with its terminator is four bytes here and
    // is reported as four by RegQueryValueEx.
    std::string bytes;
};

// A key with a section of its own. A key that is only part of a longer path has no Key, see
// KeyExists.
struct Key {
    CString strPath; // as first written: "HKEY_CURRENT_USER\Software\..."
    std::vector<Value> values;
};

// What an open handle refers to. Since it is a path, each use looks the key up afresh.
struct KeyHandle {
    CString strPath; // lower-cased
};

struct RegistryState {
    // Path of the settings file; empty selects the default place, see StorePath.
    CString strStore;
    // Set by the first Load and reset by AfxSetRegistryStore, which makes the next call read the
    // file again.
    bool bLoaded = false;
    // By lower-cased path; ordered, so that the file lists a key's subkeys after it.
    std::map<std::string, Key> keys;
    std::unordered_map<std::uintptr_t, KeyHandle> handles;
    std::uintptr_t nNext = 0x1000;
};

// The state is allocated once and never freed, so registry calls made from destructors of static
// objects at exit still find it.
RegistryState& State() {
    static RegistryState* state = new RegistryState;
    return *state;
}

// Null becomes the empty string, so a null value name and "" mean the same unnamed value.
CString Lower(const char* psz) {
    CString s(psz != nullptr ? psz : "");
    s.MakeLower();
    return s;
}

QString StorePath() {
    const RegistryState& s = State();
    if (!s.strStore.IsEmpty()) {
        return AfxToQString(s.strStore);
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vok/registry.ini");
}

// Backslash escapes keep every byte of a name or text on its one line; '=' is escaped in names
// only, where it would end the name.
std::string Escape(std::string_view text, bool bName) {
    // With bName set, "a=b" becomes "a\x3Db"; as a value's text it stays "a=b", because Load
    // splits a line at the first free '='. A leading '[', ';' or '#' is escaped in names because
    // Load would take the line for a section or a comment. A space is escaped only at either end,
    // as "\x20".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        const bool edge = i == 0 || i + 1 == text.size();
        if (ch == '\\') {
            out += "\\\\";
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch < 0x20 || ch == 0x7F || (bName && ch == '=') ||
                   (bName && i == 0 && (ch == '[' || ch == ';' || ch == '#')) ||
                   (edge && ch == ' ')) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", ch);
            out += hex;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

// Returns -1 for anything but a hex digit, which the unescape functions use to tell an escape from
// plain text.
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

// Reverses Escape and accepts hand-written forms too: a backslash before any other character
// yields that character, so "\=" gives "=". A lone backslash at the end is kept as it is.
std::string Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'n') {
            out += '\n';
        } else if (next == 'r') {
            out += '\r';
        } else if (next == 't') {
            out += '\t';
        } else if (next == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += next;
        }
    }
    return out;
}

// The end of a name: the first '=' that no backslash escapes.
size_t NameEnd(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // Skips the character after a backslash, so an escaped backslash or '=' cannot end the
        // name: in "a\=b=c" the name ends at the second '='.
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == '=') {
            return i;
        }
    }
    return std::string_view::npos;
}

// Picks the most readable form the bytes allow. A REG_SZ value "abc" with its terminator becomes
// abc; without a terminator, or with a zero byte inside, it falls through to the hex form, which
// records type and bytes exactly.
std::string ValueText(const Value& v) {
    const std::string_view bytes = v.bytes;
    // A string ends with its one terminator; other bytes in it make it binary.
    if (v.dwType == REG_SZ && !bytes.empty() && bytes.back() == '\0' &&
        bytes.find('\0') == bytes.size() - 1) {
        return Escape(bytes.substr(0, bytes.size() - 1), false);
    }
    // A DWORD of another size than four bytes also goes to the hex form, since a number could not
    // record its length.
    if (v.dwType == REG_DWORD && bytes.size() == sizeof(DWORD)) {
        DWORD n = 0;
        std::memcpy(&n, bytes.data(), sizeof n);
        return "dword:" + std::to_string(n);
    }
    std::string out = "hex(" + std::to_string(v.dwType) + "):";
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i == 0 ? "%02x" : ",%02x",
                      static_cast<unsigned char>(bytes[i]));
        out += hex;
    }
    return out;
}

// Reads what ValueText writes, choosing by the prefix. Text that starts with "hex(" but has no
// "):" is taken as a string.
Value ParseValue(std::string name, std::string_view text) {
    Value v;
    v.strName = CString(name.data(), static_cast<int>(name.size()));
    if (text.starts_with("dword:")) {
        const DWORD n =
            static_cast<DWORD>(std::strtoul(std::string(text.substr(6)).c_str(), nullptr, 10));
        v.dwType = REG_DWORD;
        v.bytes.assign(reinterpret_cast<const char*>(&n), sizeof n);
        return v;
    }
    if (text.starts_with("hex(")) {
        const size_t close = text.find("):");
        if (close != std::string_view::npos) {
            v.dwType = static_cast<DWORD>(
                std::strtoul(std::string(text.substr(4, close - 4)).c_str(), nullptr, 10));
            // For "01,ff" the loop takes the pairs at 0 and 3 and stops at 6; nothing after the
            // colon gives an empty value.
            const std::string_view hex = text.substr(close + 2);
            // Pairs of digits, separated by commas.
            for (size_t i = 0; i + 1 < hex.size(); i += 3) {
                v.bytes += static_cast<char>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]));
            }
            return v;
        }
    }
    v.dwType = REG_SZ;
    v.bytes = Unescape(text);
    // Puts back the terminator that ValueText left out.
    v.bytes += '\0';
    return v;
}

// A section name keeps the path readable: only bytes that would break the line are escaped,
// as %XX (with '%' itself); a backslash is the path's separator, never part of a key's name.
std::string EscapePath(std::string_view path) {
    // A key named "100%" is written as "100%25". A ']' needs no escape, because Load looks only at
    // the last character of the line for the end of a section.
    std::string out;
    for (const char c : path) {
        const auto ch = static_cast<unsigned char>(c);
        if (ch < 0x20 || ch == 0x7F || ch == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", ch);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// A '%' without two hex digits after it stays as it is, so a path typed by hand with a bare '%'
// still reads.
std::string UnescapePath(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Short root names of the earlier form beside the full ones; Spelled also takes the capital
// spelling of the roots from here.
const char* const kRoots[][2] = {
    {"hkcu", "HKEY_CURRENT_USER"},
    {"hklm", "HKEY_LOCAL_MACHINE"},
    {"hkcr", "HKEY_CLASSES_ROOT"},
};

// The earlier form: groups "k" + hex of the lower-cased path (roots "hkcu", ...), each with
// "exists", and per value "t" + hex of the name (its type) and "d" + hex (its bytes).
bool LoadOldForm(const QString& file, RegistryState& s) {
    QSettings old(file, QSettings::IniFormat);
    const QStringList groups = old.childGroups();
    // Accepts the file only if every group is 'k' followed by hex. Returning false here leaves the
    // map untouched, so Load can go on and parse the file in the present form.
    if (groups.isEmpty() || !std::all_of(groups.begin(), groups.end(), [](const QString& g) {
            return g.startsWith('k') && !QByteArray::fromHex(g.mid(1).toLatin1()).isEmpty();
        })) {
        return false;
    }
    for (const QString& group : groups) {
        QByteArray path = QByteArray::fromHex(group.mid(1).toLatin1());
        for (const auto& root : kRoots) {
            // The root must be the whole path or be followed by a backslash: "hkcu\software"
            // becomes "HKEY_CURRENT_USER\software", while "hkcux" is left alone. The rest of the
            // path stays in lower case, as the earlier form kept no other spelling.
            if (path.startsWith(root[0]) &&
                (path.size() == static_cast<qsizetype>(std::strlen(root[0])) ||
                 path[std::strlen(root[0])] == '\\')) {
                path = QByteArray(root[1]) + path.mid(static_cast<qsizetype>(std::strlen(root[0])));
            }
        }
        const CString strPath(path.constData(), static_cast<int>(path.size()));
        Key key{strPath, {}};
        old.beginGroup(group);
        for (const QString& entry : old.childKeys()) {
            // Only the type entries drive the loop; each fetches its data from the "d" entry with
            // the same hex name.
            if (!entry.startsWith('t')) {
                continue;
            }
            const QByteArray name = QByteArray::fromHex(entry.mid(1).toLatin1());
            const QByteArray data = old.value(QLatin1Char('d') + entry.mid(1)).toByteArray();
            Value v;
            v.strName = CString(name.constData(), static_cast<int>(name.size()));
            v.dwType = static_cast<DWORD>(old.value(entry).toUInt());
            v.bytes.assign(data.constData(), static_cast<size_t>(data.size()));
            key.values.push_back(std::move(v));
        }
        old.endGroup();
        s.keys[Lower(strPath).str()] = std::move(key);
    }
    // The old markers of the keys on a path are implied by the path now.
    for (auto it = s.keys.begin(); it != s.keys.end();) {
        // Taken before the erase, which invalidates the iterator. An empty key is dropped only
        // when the next key lies below it; an empty key without subkeys stays, as its section is
        // the only sign that it exists.
        auto next = std::next(it);
        const std::string prefix = it->first + "\\";
        if (it->second.values.empty() && next != s.keys.end() &&
            next->first.compare(0, prefix.size(), prefix) == 0) {
            s.keys.erase(it);
        }
        it = next;
    }
    return true;
}

// Declared early because Load rewrites a file of the earlier form.
bool Save();

void Load() {
    RegistryState& s = State();
    if (s.bLoaded) {
        return;
    }
    // Set before reading, so a file that cannot be opened counts as an empty registry and is not
    // tried again on each call.
    s.bLoaded = true;
    s.keys.clear();
    const QString path = StorePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray all = file.readAll();
    file.close();
    // A quick test that can also match the present form, for instance through a value named
    // "exists"; LoadOldForm makes the real decision.
    if (all.contains("\nexists=") || all.startsWith("[k")) {
        if (LoadOldForm(path, s)) {
            Save();
            return;
        }
    }
    Key* current = nullptr;
    for (QByteArray raw : all.split('\n')) {
        // Accepts files saved by an editor with CR LF line ends. A carriage return that belongs to
        // a value is escaped, so this one can only be part of the line end.
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        const std::string_view line(raw.constData(), static_cast<size_t>(raw.size()));
        // Comments and blank lines are not kept in the map, so the next Save drops them.
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line[0] == '[' && line.back() == ']') {
            const std::string keyPath = UnescapePath(line.substr(1, line.size() - 2));
            const CString strPath(keyPath.data(), static_cast<int>(keyPath.size()));
            // Sections whose paths differ only in case share one entry, and the first spelling is
            // kept.
            Key& key = s.keys[Lower(strPath).str()];
            if (key.strPath.IsEmpty()) {
                key.strPath = strPath;
            }
            // The pointer stays valid while more sections are added, because a std::map does not
            // move its elements.
            current = &key;
            continue;
        }
        const size_t end = NameEnd(line);
        // Lines before the first section and lines without a free '=' are ignored.
        if (current == nullptr || end == std::string_view::npos) {
            continue;
        }
        current->values.push_back(ParseValue(Unescape(line.substr(0, end)), line.substr(end + 1)));
    }
}

// Writes all keys, also those without values, since an empty section is what records an empty key.
// Returns false when the file could not be written.
bool Save() {
    const RegistryState& s = State();
    const QString path = StorePath();
    // QSaveFile does not create missing directories.
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::string out;
    for (const auto& [lower, key] : s.keys) {
        if (!out.empty()) {
            out += '\n';
        }
        out += "[" + EscapePath(key.strPath.view()) + "]\n";
        for (const Value& v : key.values) {
            out += Escape(v.strName.view(), true) + "=" + ValueText(v) + "\n";
        }
    }
    // QSaveFile writes to a temporary file and replaces the real one only in commit, so a failed
    // write leaves the previous file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(out.data(), static_cast<qint64>(out.size()));
    return file.commit();
}

// The names are in lower case because they begin the paths used as map keys. Null means that the
// handle is not a root.
const char* RootName(HKEY hKey) {
    if (hKey == HKEY_CURRENT_USER) {
        return "hkey_current_user";
    }
    if (hKey == HKEY_LOCAL_MACHINE) {
        return "hkey_local_machine";
    }
    if (hKey == HKEY_CLASSES_ROOT) {
        return "hkey_classes_root";
    }
    return nullptr;
}

// The full lower-cased path of a key handle, or nothing for an unknown handle.
bool PathOf(HKEY hKey, CString& path) {
    if (const char* root = RootName(hKey)) {
        path = root;
        return true;
    }
    auto& handles = State().handles;
    auto it = handles.find(reinterpret_cast<std::uintptr_t>(hKey));
    if (it == handles.end()) {
        return false;
    }
    path = it->second.strPath;
    return true;
}

// The path as the caller spelled it below base, for the file; base as first written.
CString Spelled(const CString& lowerBase, LPCTSTR lpSubKey) {
    CString base;
    const auto& keys = State().keys;
    if (auto it = keys.find(lowerBase.str()); it != keys.end()) {
        base = it->second.strPath;
    } else {
        // The base has no section of its own: a root gets its usual capitals, and a key that
        // exists only as part of a path keeps the lower-cased form.
        base = lowerBase;
        for (const auto& root : kRoots) {
            if (lowerBase == Lower(root[1])) {
                base = root[1];
            }
        }
    }
    CString sub(lpSubKey != nullptr ? lpSubKey : "");
    sub.Trim('\\');
    return sub.IsEmpty() ? base : base + "\\" + sub;
}

// Builds the map key of a subkey: "hkey_current_user" and "\Software\Vok\" give
// "hkey_current_user\software\vok". A null or empty subkey gives the base itself.
CString Join(const CString& base, LPCTSTR lpSubKey) {
    CString sub = Lower(lpSubKey);
    sub.Trim('\\');
    if (sub.IsEmpty()) {
        return base;
    }
    return base + "\\" + sub;
}

bool HasSubkey(const CString& path) {
    const auto& keys = State().keys;
    // The trailing backslash keeps "a\bc" from counting as a subkey of "a\b". In the ordered map
    // the first entry not below the prefix is a subkey if there is one at all, so one look is
    // enough.
    const std::string prefix = path.str() + "\\";
    auto it = keys.lower_bound(prefix);
    return it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// A key exists once it was created, and so does every key on its path.
bool KeyExists(const CString& path) {
    if (path.Find('\\') < 0) {
        return true; // a root
    }
    const auto& keys = State().keys;
    if (keys.count(path.str()) != 0) {
        return true;
    }
    return HasSubkey(path);
}

// Finds only keys with a section of their own. Null therefore does not mean that the key is
// missing; KeyExists answers that.
Key* FindKey(const CString& path) {
    auto& keys = State().keys;
    auto it = keys.find(path.str());
    return it != keys.end() ? &it->second : nullptr;
}

// The result points into the key's vector and is good only until values are added or removed. If
// the file lists a name twice, the first one is found.
Value* FindValue(Key& key, LPCTSTR lpValueName) {
    const CString name = Lower(lpValueName);
    for (Value& v : key.values) {
        if (Lower(v.strName) == name) {
            return &v;
        }
    }
    return nullptr;
}

// Every call gives a new number, even for a path that is already open, so each handle is closed on
// its own.
HKEY NewHandle(const CString& path) {
    RegistryState& st = State();
    std::uintptr_t id = st.nNext;
    st.nNext += 4;
    st.handles.emplace(id, KeyHandle{path});
    return reinterpret_cast<HKEY>(id);
}

} // namespace

// Drops the keys in memory without writing them; the new file is read on the next call. Open
// handles remain and then refer to the same paths in the new store.
void AfxSetRegistryStore(const CString& strIniPath) {
    RegistryState& s = State();
    s.strStore = strIniPath;
    s.bLoaded = false;
    s.keys.clear();
}

CString AfxGetRegistryStore() {
    return AfxFromQString(StorePath());
}

// Opens the key, creating it if needed. Keys missing on the way to it get no section, as the
// longer path implies them. The unnamed parameters are ignored.
LONG RegCreateKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD, LPTSTR, DWORD, REGSAM, void*,
                    PHKEY phkResult, LPDWORD lpdwDisposition) {
    Load();
    CString base;
    if (phkResult == nullptr || !PathOf(hKey, base)) {
        return ERROR_INVALID_HANDLE;
    }
    CString path = Join(base, lpSubKey);
    // Must be asked before the insertion below, which would make the answer true every time.
    bool existed = KeyExists(path);
    // A key that existed only through its subkeys gets its section here, so it remains when they
    // are deleted, though it is still reported as opened. A root needs no section to exist.
    if (FindKey(path) == nullptr && path.Find('\\') >= 0) {
        State().keys[path.str()] = Key{Spelled(base, lpSubKey), {}};
        if (!Save()) {
            // Takes the new key out again, so that memory does not show a key the file lacks.
            State().keys.erase(path.str());
            return ERROR_ACCESS_DENIED;
        }
    }
    if (lpdwDisposition != nullptr) {
        *lpdwDisposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    }
    *phkResult = NewHandle(path);
    return ERROR_SUCCESS;
}

// Never changes the store. A key implied by a longer path opens like any other.
LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    Load();
    CString base;
    if (phkResult == nullptr || !PathOf(hKey, base)) {
        return ERROR_INVALID_HANDLE;
    }
    CString path = Join(base, lpSubKey);
    if (!KeyExists(path)) {
        return ERROR_FILE_NOT_FOUND;
    }
    *phkResult = NewHandle(path);
    return ERROR_SUCCESS;
}

// Stores exactly cbData bytes, so the caller counts a string's terminator: "abc" with 4 is written
// as text, with 3 as hex bytes.
LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                   DWORD cbData) {
    Load();
    CString path;
    if (!PathOf(hKey, path)) {
        return ERROR_INVALID_HANDLE;
    }
    if (lpData == nullptr && cbData != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    Key* key = FindKey(path);
    if (key == nullptr) {
        // A key that exists as a path only gets its own section now.
        key = &State().keys[path.str()];
        key->strPath = Spelled(path, nullptr);
    }
    Value* value = FindValue(*key, lpValueName);
    if (value == nullptr) {
        // The name's spelling is fixed here; a later call with other case replaces only type and
        // data.
        key->values.push_back(
            Value{CString(lpValueName != nullptr ? lpValueName : ""), REG_NONE, {}});
        value = &key->values.back();
    }
    value->dwType = dwType;
    value->bytes.assign(reinterpret_cast<const char*>(lpData), cbData);
    return Save() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// A null lpData asks for the size alone, so a caller can query, allocate and call again.
LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData) {
    Load();
    CString path;
    if (!PathOf(hKey, path)) {
        return ERROR_INVALID_HANDLE;
    }
    Key* key = FindKey(path);
    const Value* value = key != nullptr ? FindValue(*key, lpValueName) : nullptr;
    if (value == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (lpType != nullptr) {
        *lpType = value->dwType;
    }
    auto size = static_cast<DWORD>(value->bytes.size());
    if (lpData == nullptr) {
        if (lpcbData != nullptr) {
            *lpcbData = size;
        }
        return ERROR_SUCCESS;
    }
    if (lpcbData == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // Nothing is copied when the buffer is too small: for a DWORD and a buffer of 2, *lpcbData
    // becomes 4 and the type has already been set.
    if (*lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    std::memcpy(lpData, value->bytes.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName) {
    Load();
    CString path;
    if (!PathOf(hKey, path)) {
        return ERROR_INVALID_HANDLE;
    }
    Key* key = FindKey(path);
    Value* value = key != nullptr ? FindValue(*key, lpValueName) : nullptr;
    if (value == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    // The pointer's distance from the start of the vector gives the index to erase. The key itself
    // stays, even with no values left.
    key->values.erase(key->values.begin() + (value - key->values.data()));
    Save();
    return ERROR_SUCCESS;
}

LONG RegDeleteKey(HKEY hKey, LPCTSTR lpSubKey) {
    Load();
    CString base;
    if (!PathOf(hKey, base)) {
        return ERROR_INVALID_HANDLE;
    }
    CString path = Join(base, lpSubKey);
    // An empty subkey name would mean the handle's own key, which cannot be deleted this way; this
    // also protects the roots.
    if (path == base || !KeyExists(path)) {
        return ERROR_FILE_NOT_FOUND;
    }
    // A key with subkeys stays, as the registry refuses to delete it.
    if (HasSubkey(path)) {
        return ERROR_ACCESS_DENIED;
    }
    // The key exists and has no subkeys, so it must have a section of its own to erase. Its values
    // go with it.
    State().keys.erase(path.str());
    Save();
    return ERROR_SUCCESS;
}

// Roots are not in the handle table, so closing one does nothing and succeeds. Closing another
// handle twice fails the second time.
LONG RegCloseKey(HKEY hKey) {
    if (RootName(hKey) != nullptr) {
        return ERROR_SUCCESS;
    }
    auto& handles = State().handles;
    if (handles.erase(reinterpret_cast<std::uintptr_t>(hKey)) == 0) {
        return ERROR_INVALID_HANDLE;
    }
    return ERROR_SUCCESS;
}
