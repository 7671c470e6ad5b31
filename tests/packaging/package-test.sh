#!/bin/sh
# Builds the Debian package from a build folder, as `cpack -G DEB` does, and
# opens it: the program, the udev rule, the desktop entry (which must pass
# desktop-file-validate) and the icons are in it, each where the system looks
# for it, and it depends on the libraries the program needs.
#   package-test.sh BUILD-DIR SOURCE-DIR
# Exits 77 (skipped) where the Debian package tools are missing.
build=$1
source=$2
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is missing (Debian packages cmake, dpkg-dev, desktop-file-utils)" >&2
    exit 77
  fi
done
set -e
out="$build/package-test"
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/tiro47-editor_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -c "$deb" | awk '{print $1, $6}' | sed 's|\./|/|'
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

failed=0
fail() { echo "FAILED: $*"; failed=1; }

contents=$(dpkg-deb -c "$deb" | awk '{print $1 " " $6}')
has() {  # mode-prefix path
  printf '%s\n' "$contents" | grep -q "^$1[^ ]* \./$2\$" || fail "the package has no $2 ($1)"
}
has -rwxr-xr-x usr/bin/tiro47-editor
has -rw-r--r-- usr/lib/udev/rules.d/70-tiro47-editor.rules
has -rw-r--r-- usr/share/applications/tiro47-editor.desktop
for size in 32 48 64 128 256; do
  has -rw-r--r-- "usr/share/icons/hicolor/${size}x${size}/apps/tiro47-editor.png"
done
# Nothing of the build (tests, libraries, headers) comes along.
extra=$(printf '%s\n' "$contents" | awk '{print $2}' | grep -v -E '/$' |
  grep -v -E '^\./usr/(bin/tiro47-editor|lib/udev/rules.d/70-tiro47-editor.rules|share/applications/tiro47-editor.desktop|share/icons/hicolor/[0-9]+x[0-9]+/apps/tiro47-editor.png)$' || true)
[ -z "$extra" ] || fail "the package holds more than the editor: $extra"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libhidapi-hidraw0 fonts-wine libc6 libstdc++6; do
  printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" || fail "Depends lacks $package"
done

dpkg-deb -x "$deb" "$out/root"
cmp "$out/root/usr/lib/udev/rules.d/70-tiro47-editor.rules" "$source/packaging/70-tiro47-editor.rules" ||
  fail "the packed udev rule differs from packaging/"
desktop-file-validate "$out/root/usr/share/applications/tiro47-editor.desktop" || fail "desktop-file-validate"
grep -q '^Exec=tiro47-editor$' "$out/root/usr/share/applications/tiro47-editor.desktop" ||
  fail "the desktop entry does not start the packed program"
# The program is packed without its debugging information.
if command -v file >/dev/null 2>&1; then
  file "$out/root/usr/bin/tiro47-editor" | grep -q 'stripped' && ! file "$out/root/usr/bin/tiro47-editor" | grep -q 'not stripped' ||
    fail "the program is not stripped"
fi
# The maintainer script is the one in packaging/, and executable.
dpkg-deb -e "$deb" "$out/control"
cmp "$out/control/postinst" "$source/packaging/postinst" || fail "postinst differs from packaging/"
[ -x "$out/control/postinst" ] || fail "postinst is not executable"
exit $failed
