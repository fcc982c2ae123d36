#!/usr/bin/env bash
# Checks a built Debian package of Vok: its control fields, its list of contents, and that the
# program runs from an unpacked copy (`vok --version`, `vok check` on an example, the editor
# window's picture, the manual page).
# Usage: scripts/check_package.sh PACKAGE.deb VERSION
set -euo pipefail
deb=$1
version=$2
fail() {
    echo "check_package: $*" >&2
    exit 1
}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vok ] || fail "the package is named '$(field Package)', not vok"
[ "$(field Version)" = "$version" ] || fail "version '$(field Version)', not $version"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ -n "$(field Description)" ] || fail "no description"
# dpkg-shlibdeps ran: the C library and the toolkit are named with their versions.
depends=$(field Depends)
for lib in libc6 libstdc++6 libqt6widgets6; do
    [[ $depends == *"$lib ("* ]] || fail "Depends lacks $lib: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./#/#')
for path in /usr/bin/vok \
    /usr/lib/vok/libafx.so /usr/lib/vok/libkpl.so /usr/lib/vok/libgridkit.so \
    /usr/lib/vok/libvok.so /usr/lib/vok/libvok_core.so /usr/lib/vok/libvok_editor.so \
    /usr/share/man/man1/vok.1.gz \
    /usr/share/bash-completion/completions/vok \
    /usr/share/zsh/vendor-completions/_vok \
    /usr/share/fish/vendor_completions.d/vok.fish \
    /usr/share/applications/vok.desktop \
    /usr/share/mime/packages/vok.xml \
    /usr/share/metainfo/example.vok.Vok.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/vok.svg \
    /usr/share/doc/vok/manual/index.html \
    /usr/share/doc/vok/examples/resistors.vok \
    /usr/share/doc/vok/vok-check.schema.json /usr/share/doc/vok/vok-diff.schema.json; do
    grep -qx -- "$path" <<<"$contents" || fail "$path is missing"
done
# Nothing in the public library folder, no headers, archives or build tools.
if unexpected=$(grep -E '^/usr/lib/[^/]+\.so|\.a$|^/usr/include/|_tests$|vok_completions|bench' <<<"$contents"); then
    fail "unexpected files: $unexpected"
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
vok=$root/usr/bin/vok
# The program and the editor's library find the project's libraries in the unpacked copy by
# their RPATH, not in the build tree; the program itself, which runs the commands, needs no Qt.
project_libraries() {
    ldd "$1" | awk '$1 ~ /^lib(afx|kpl|gridkit|vok)/ {print $3}' | xargs -r realpath
}
check_loaded() {
    local file=$1 least=$2 loaded outside
    loaded=$(project_libraries "$file")
    [ "$(wc -l <<<"$loaded")" -ge "$least" ] || fail "$file does not load the project's libraries: $loaded"
    if outside=$(grep -v -- "^$(realpath "$root")/usr/lib/vok/" <<<"$loaded"); then
        fail "$file loads the project's libraries from outside the package: $outside"
    fi
}
check_loaded "$vok" 3
check_loaded "$root/usr/lib/vok/libvok_editor.so" 5
if qt=$(ldd "$vok" | grep -i 'libqt'); then
    fail "vok needs Qt to start: $qt"
fi
[ "$(env -u LD_LIBRARY_PATH "$vok" --version)" = "vok $version" ] || fail "vok --version"
out=$(env -u LD_LIBRARY_PATH "$vok" check "$root/usr/share/doc/vok/examples/resistors.vok") ||
    fail "vok check of an example failed: $out"
[ "$out" = "1 file checked: 1 passed, 0 failed, 0 refused; 0 errors" ] || fail "vok check: $out"
# The window comes from the editor's library, which vok loads from the package's folder.
home=$root/home
mkdir -p "$home"
shot=$home/shot.png
window() {
    env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/config" \
        QT_QPA_PLATFORM=offscreen "$vok" --screenshot "$shot" \
        "$root/usr/share/doc/vok/examples/resistors.vok" 2>&1
}
out=$(window) || fail "the editor's picture from the package failed: $out"
[ -s "$shot" ] || fail "the editor wrote no picture"
# Without its library the window says which one it could not load, and fails with status 2.
rm "$root/usr/lib/vok/libvok_editor.so"
status=0
out=$(window) || status=$?
[ "$status" = 2 ] || fail "without libvok_editor.so the window exits with $status: $out"
[[ $out == *"cannot load the editor window: $(realpath "$root")/usr/lib/vok/libvok_editor.so"* ]] ||
    fail "without libvok_editor.so: $out"
man -l "$root/usr/share/man/man1/vok.1.gz" 2>/dev/null | grep -q 'vok check' || fail "man -l vok.1.gz"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/example.vok.Vok.metainfo.xml" >/dev/null ||
        fail "appstreamcli validate"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/vok.desktop" || fail "desktop-file-validate"
fi
bash -n "$root/usr/share/bash-completion/completions/vok" || fail "bash completion syntax"
if command -v zsh >/dev/null; then
    zsh -n "$root/usr/share/zsh/vendor-completions/_vok" || fail "zsh completion syntax"
fi
if command -v fish >/dev/null; then
    fish -n "$root/usr/share/fish/vendor_completions.d/vok.fish" || fail "fish completion syntax"
fi
echo "check_package: $deb is good"
