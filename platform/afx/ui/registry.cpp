/*
 * Implements the registry calls on top of one QSettings INI file. A handle is only a number that
 * the shared state maps to a lower-cased path; a call turns it into that path with PathOf(), then
 * into a group name with Group(), and works on that group. Settings() opens the file at first use.
 * Since handles hold paths and not an open file, they stay valid when AfxSetRegistryStore()
 * changes the store. Calls that change the store sync it before they return.
 */
#include <QSettings>
#include <QStandardPaths>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "afx/ui/qt_text.h"
#include "afx/ui/services.h"

// The registry of the current user in a settings file. Each key is a group named by the hex of
// its lower-cased full path, so any bytes survive and lookups ignore ASCII case; a group holds
// a marker that the key exists, and per value its type and its bytes.

namespace {

struct KeyHandle {
    CString strPath; // "HKCU\\Software\\..." lower-cased
};

struct RegistryState {
    CString strStore;
    std::unique_ptr<QSettings> settings;
    std::unordered_map<std::uintptr_t, KeyHandle> handles;
    std::uintptr_t nNext = 0x1000;
};

// Allocated once and never deleted, so calls from static destructors still find it. No destructor
// flushes its QSettings at exit either, so the calls that write must sync themselves.
RegistryState& State() {
    static RegistryState* state = new RegistryState;
    return *state;
}

QSettings& Settings() {
    RegistryState& s = State();
    if (s.settings == nullptr) {
        if (s.strStore.IsEmpty()) {
            s.settings =
                std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("vok"), QStringLiteral("registry"));
        } else {
            s.settings =
                std::make_unique<QSettings>(AfxToQString(s.strStore), QSettings::IniFormat);
        }
    }
    return *s.settings;
}

// Hex keeps characters with a meaning to QSettings, such as the slash between groups, out of the
// names: "a/b" becomes "612f62".
QString Hex(const CString& s) {
    QByteArray bytes(s.GetString(), s.GetLength());
    return QString::fromLatin1(bytes.toHex());
}

CString Lower(const char* psz) {
    CString s(psz != nullptr ? psz : "");
    s.MakeLower();
    return s;
}

const char* RootName(HKEY hKey) {
    if (hKey == HKEY_CURRENT_USER) {
        return "hkcu";
    }
    if (hKey == HKEY_LOCAL_MACHINE) {
        return "hklm";
    }
    if (hKey == HKEY_CLASSES_ROOT) {
        return "hkcr";
    }
    return nullptr;
}

// The full path of a key handle, or nothing for an unknown handle.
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

// Outer backslashes are dropped: "hkcu" and "\Software\App\" give "hkcu\software\app". A subkey
// with nothing left after the trim names the base key itself.
CString Join(const CString& base, LPCTSTR lpSubKey) {
    CString sub = Lower(lpSubKey);
    sub.Trim('\\');
    if (sub.IsEmpty()) {
        return base;
    }
    return base + "\\" + sub;
}

// Each byte of the path becomes two hex digits, so the group name of a key is a prefix of the
// group names of its subkeys. RegDeleteKey() depends on this.
QString Group(const CString& path) {
    return QStringLiteral("k") + Hex(path);
}

bool KeyExists(const CString& path) {
    if (path.Find('\\') < 0) {
        return true; // a root
    }
    return Settings().value(Group(path) + QStringLiteral("/exists")).toBool();
}

// Marks each level below the root, so that the parents can be opened too: "hkcu\software\app"
// marks "hkcu\software" first and then the full path.
void CreateKeyPath(const CString& path) {
    QSettings& s = Settings();
    int pos = path.Find('\\');
    while (pos >= 0) {
        int next = path.Find('\\', pos + 1);
        CString prefix = next < 0 ? path : path.Left(next);
        s.setValue(Group(prefix) + QStringLiteral("/exists"), true);
        pos = next;
    }
}

// Each call gives out a new number (0x1000, 0x1004, ...), even for a path that is already open, so
// each handle has to be closed on its own.
HKEY NewHandle(const CString& path) {
    RegistryState& st = State();
    std::uintptr_t id = st.nNext;
    st.nNext += 4;
    st.handles.emplace(id, KeyHandle{path});
    return reinterpret_cast<HKEY>(id);
}

} // namespace

void AfxSetRegistryStore(const CString& strIniPath) {
    RegistryState& s = State();
    if (s.settings != nullptr) {
        // Pending changes must reach the old file before it is let go; the next call of Settings()
        // opens the new one.
        s.settings->sync();
    }
    s.settings.reset();
    s.strStore = strIniPath;
}

CString AfxGetRegistryStore() {
    // Goes through Settings(), which opens the store if needed, so the default location is
    // reported as well.
    return AfxFromQString(Settings().fileName());
}

LONG RegCreateKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD, LPTSTR, DWORD, REGSAM, void*,
                    PHKEY phkResult, LPDWORD lpdwDisposition) {
    CString base;
    if (phkResult == nullptr || !PathOf(hKey, base)) {
        return ERROR_INVALID_HANDLE;
    }
    CString path = Join(base, lpSubKey);
    bool existed = KeyExists(path);
    if (!existed) {
        CreateKeyPath(path);
        // Syncing now brings out a store that cannot be written while the call can still fail,
        // before a handle is made.
        Settings().sync();
        if (Settings().status() != QSettings::NoError) {
            return ERROR_ACCESS_DENIED;
        }
    }
    if (lpdwDisposition != nullptr) {
        *lpdwDisposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    }
    *phkResult = NewHandle(path);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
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

LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                   DWORD cbData) {
    CString path;
    if (!PathOf(hKey, path)) {
        return ERROR_INVALID_HANDLE;
    }
    // Null data with a count of zero is accepted and stores an empty value.
    if (lpData == nullptr && cbData != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    // The type is kept under "t" and the bytes under "d", each followed by the hex name. Neither
    // can collide with the marker "exists", and an empty name simply gives "t" and "d".
    QString name = Hex(Lower(lpValueName));
    QSettings& s = Settings();
    s.beginGroup(Group(path));
    s.setValue(QStringLiteral("t") + name, static_cast<uint>(dwType));
    s.setValue(QStringLiteral("d") + name,
               QByteArray(reinterpret_cast<const char*>(lpData), static_cast<qsizetype>(cbData)));
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData) {
    CString path;
    if (!PathOf(hKey, path)) {
        return ERROR_INVALID_HANDLE;
    }
    QString name = Hex(Lower(lpValueName));
    QSettings& s = Settings();
    s.beginGroup(Group(path));
    QVariant type = s.value(QStringLiteral("t") + name);
    QByteArray data = s.value(QStringLiteral("d") + name).toByteArray();
    // The group is closed before any return: the QSettings object is shared, and a group left open
    // would be put before the names used by later calls.
    s.endGroup();
    // The type entry decides whether the value exists, because a value may rightly have no bytes.
    if (!type.isValid()) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (lpType != nullptr) {
        *lpType = static_cast<DWORD>(type.toUInt());
    }
    auto size = static_cast<DWORD>(data.size());
    // Without a buffer only the type and size are reported, so a caller can ask for the size,
    // allocate and call again.
    if (lpData == nullptr) {
        if (lpcbData != nullptr) {
            *lpcbData = size;
        }
        return ERROR_SUCCESS;
    }
    if (lpcbData == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // Nothing is copied into a buffer that is too small: 4 bytes offered for a value of 10 give
    // ERROR_MORE_DATA and a count of 10.
    if (*lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    std::memcpy(lpData, data.constData(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName) {
    CString path;
    if (!PathOf(hKey, path)) {
        return ERROR_INVALID_HANDLE;
    }
    QString name = Hex(Lower(lpValueName));
    QSettings& s = Settings();
    s.beginGroup(Group(path));
    // Has to be asked before the removal, as the result tells whether there was a value to delete.
    bool had = s.contains(QStringLiteral("t") + name);
    s.remove(QStringLiteral("t") + name);
    s.remove(QStringLiteral("d") + name);
    s.endGroup();
    s.sync();
    return had ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegDeleteKey(HKEY hKey, LPCTSTR lpSubKey) {
    CString base;
    if (!PathOf(hKey, base)) {
        return ERROR_INVALID_HANDLE;
    }
    CString path = Join(base, lpSubKey);
    // Only a key below the handle can be deleted, not the handle's own key, and so never a root.
    if (path == base || !KeyExists(path)) {
        return ERROR_FILE_NOT_FOUND;
    }
    QSettings& s = Settings();
    // A key with subkeys stays, as the registry refuses to delete it.
    QString prefix = Group(path + "\\");
    // The prefix ends in the hex of the backslash, 5c, so "app\view" blocks the deletion of "app"
    // but "app2" does not. No group is open here, so childGroups() lists the groups of all keys.
    for (const QString& g : s.childGroups()) {
        if (g.startsWith(prefix)) {
            return ERROR_ACCESS_DENIED;
        }
    }
    s.remove(Group(path));
    s.sync();
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
    // Roots are not in the handle table, so closing one succeeds and changes nothing. Any other
    // number must be in it, and closing the same handle twice fails the second time.
    if (RootName(hKey) != nullptr) {
        return ERROR_SUCCESS;
    }
    auto& handles = State().handles;
    if (handles.erase(reinterpret_cast<std::uintptr_t>(hKey)) == 0) {
        return ERROR_INVALID_HANDLE;
    }
    Settings().sync();
    return ERROR_SUCCESS;
}
