#!/usr/bin/env bash
# Checks a built Tervalo package before it goes to a workstation: the files it must hold, its
# control fields, the menu entry, lintian (errors fail, warnings are listed), and that the
# programs it carries start from an unpacked copy and print their version without a display.
#   check-package.sh PACKAGE.deb
set -uo pipefail
deb="$1"
passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@" >/dev/null 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}

contents=$(dpkg-deb -c "$deb") || { echo "FAILED: dpkg-deb -c $deb"; exit 1; }
info=$(dpkg-deb -I "$deb")
field() { dpkg-deb -f "$deb" "$1"; }

for path in ./usr/bin/tervalo ./usr/bin/tervalo-inspect \
  ./usr/share/applications/tervalo.desktop \
  ./usr/share/icons/hicolor/scalable/apps/tervalo.svg \
  ./usr/share/icons/hicolor/16x16/apps/tervalo.png \
  ./usr/share/icons/hicolor/48x48/apps/tervalo.png \
  ./usr/share/icons/hicolor/256x256/apps/tervalo.png \
  ./usr/share/man/man1/tervalo.1.gz ./usr/share/man/man1/tervalo-inspect.1.gz \
  ./usr/bin/tervalo-server ./usr/share/man/man8/tervalo-server.8.gz \
  ./usr/share/tervalo/web/index.html ./usr/share/tervalo/web/board.js ./usr/share/tervalo/web/board.css \
  ./usr/share/tervalo/web/signin.html ./usr/share/tervalo/web/signin.js ./usr/share/tervalo/web/signin.css \
  ./usr/share/tervalo/web/phone.js ./usr/share/tervalo/web/screen.js \
  ./usr/share/tervalo/web/admin.html ./usr/share/tervalo/web/admin.js ./usr/share/tervalo/web/admin.css \
  ./etc/tervalo/server.conf ./usr/lib/systemd/system/tervalo-server.service \
  ./usr/share/doc/tervalo/copyright ./usr/share/doc/tervalo/changelog.gz \
  ./usr/share/doc/tervalo/README ./usr/share/doc/tervalo/examples/vltCatalog.ini; do
  check "the package holds $path" grep -q " $path\$" <<<"$contents"
done
check "the programs are executable" grep -q '^-rwxr-xr-x root/root .* ./usr/bin/tervalo$' <<<"$contents"
check "nothing outside /usr but the server's settings" bash -c '! grep -v " \./usr/\| \./$\| \./etc/$\| \./etc/tervalo/$\| \./etc/tervalo/server\.conf$" <<<"$1"' _ "$contents"
check "the server's settings are a conffile" bash -c 'dpkg-deb --ctrl-tarfile "$1" | tar -xO ./conffiles | grep -qx /etc/tervalo/server.conf' _ "$deb"
check "no build tree paths" bash -c '! grep -q "/build/" <<<"$1"' _ "$contents"
check "Package: tervalo" test "$(field Package)" = tervalo
check "a Version" grep -Eq '^[0-9]+\.[0-9]+\.[0-9]+' <<<"$(field Version)"
check "Architecture of this machine" test "$(field Architecture)" = "$(dpkg --print-architecture)"
check "a Maintainer with an address" grep -Eq '<[^@>]+@[^>]+>' <<<"$(field Maintainer)"
check "Depends on Qt 6 widgets (from shlibdeps)" grep -q 'libqt6widgets6' <<<"$(field Depends)"
check "Depends on Qt's platform plugins" grep -q 'qt6-qpa-plugins' <<<"$(field Depends)"
check "Depends on the C library (from shlibdeps)" grep -q 'libc6' <<<"$(field Depends)"
check "Depends on cpp-httplib (from shlibdeps)" grep -q 'libcpp-httplib0.11' <<<"$(field Depends)"
check "Depends on libsodium (from shlibdeps)" grep -q 'libsodium23' <<<"$(field Depends)"
check "Depends on OpenSSL (from shlibdeps)" grep -q 'libssl3' <<<"$(field Depends)"
check "a Description with a long part" test "$(field Description | wc -l)" -ge 3
check "md5sums" grep -q ' md5sums' <<<"$info"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
check "the menu entry validates" desktop-file-validate "$root/usr/share/applications/tervalo.desktop"
check "the menu entry is in the Office category" grep -q '^Categories=Office;' "$root/usr/share/applications/tervalo.desktop"
check "the man pages format" bash -c 'for m in "$1"/usr/share/man/man1/*.1.gz; do
  out=$(MANWIDTH=80 man --warnings -l "$m" 2>&1 >/dev/null); [ -z "$out" ] || { echo "$out"; exit 1; }; done' _ "$root"
version=$(field Version)
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
check "tervalo --version without a display" test "$("${no_display[@]}" "$root/usr/bin/tervalo" --version)" = "tervalo $version"
check "tervalo-inspect --version" test "$("$root/usr/bin/tervalo-inspect" --version)" = "tervalo-inspect $version"
check "tervalo-server --version" test "$("$root/usr/bin/tervalo-server" --version)" = "tervalo-server $version"
check "tervalo-server --help" bash -c '"$1/usr/bin/tervalo-server" --help | grep -q -- "--listen"' _ "$root"
check "tervalo-server refuses an address other than loopback without accounts" bash -c 'out=$("$1/usr/bin/tervalo-server" --listen 0.0.0.0 --port 0 --accounts "$1/no-accounts" 2>&1); test $? -eq 1 && grep -q "no accounts yet" <<<"$out"' _ "$root"
check "tervalo-server user list without accounts" bash -c '"$1/usr/bin/tervalo-server" --accounts "$1/no-accounts" user list | grep -q "No accounts"' _ "$root"
check "the unit starts the server with its settings" grep -q '^ExecStart=/usr/bin/tervalo-server --config /etc/tervalo/server.conf$' "$root/usr/lib/systemd/system/tervalo-server.service"
check "the unit has a state folder for the accounts" grep -q '^StateDirectory=tervalo$' "$root/usr/lib/systemd/system/tervalo-server.service"
check "tervalo --help without a display" bash -c '"${@:2}" "$1/usr/bin/tervalo" --help | grep -q -- "--screenshot"' _ "$root" "${no_display[@]}"
# The sample catalog configuration has the section and every key the board reads, and each
# program's help names the places the configuration is looked for and the variables that move them.
for key in '^\[Quorvexa\]' '^Server=' '^DataShare=' '^CatalogShare=' '^Directory=' '^TerminalID=' '^CustomerNumber='; do
  check "the sample configuration has $key" grep -q "$key" "$root/usr/share/doc/tervalo/examples/vltCatalog.ini"
done
for program in tervalo tervalo-inspect tervalo-server; do
  for word in /etc/tervalo/ XDG_CONFIG_HOME TMPDIR TERVALO_UNC_ROOT; do
    check "$program --help names $word" bash -c '"${@:4}" "$1/usr/bin/$2" --help | grep -q -- "$3"' _ "$root" "$program" "$word" "${no_display[@]}"
  done
done
check "the README tells how to mount the shares" grep -q 'mount -t cifs' "$root/usr/share/doc/tervalo/README"

if command -v lintian >/dev/null; then
  lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v "running with root privileges")
  if grep -q '^E:' <<<"$lintian_out"; then
    failed=$((failed + 1))
    echo "FAILED: lintian reports errors"
  else
    passed=$((passed + 1))
  fi
  [ -z "$lintian_out" ] || printf 'lintian:\n%s\n' "$lintian_out"
else
  echo "lintian is not installed: skipped"
fi

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
