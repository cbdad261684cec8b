#!/usr/bin/env bash
# Builds the Debian packages of the release build and checks them as a user's
# machine would see them: each package unpacked into a temporary root, every
# command's --help (and --version where --help offers it) run from there,
# lintian (errors fail), the desktop entry and the AppStream metainfo
# validated, the libraries built against, and the setup library registered
# for the SQLite driver in a temporary ODBC configuration that then gets a
# data source. Quiet unless something fails; everything it makes goes away.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
work=$(mktemp -d "${TMPDIR:-/tmp}/check-packages.XXXXXX")
trap 'rm -rf "$work"' EXIT
log=$work/log

fail() {
  echo "check-packages: $*" >&2
  [ -s "$log" ] && sed 's/^/  /' "$log" >&2
  exit 1
}

# Runs a command with a deadline in seconds, its output kept in the log.
run_within() {
  local seconds=$1
  shift
  timeout "$seconds" "$@" >"$log" 2>&1 || fail "failed ($?): $*"
}
run() {
  run_within 60 "$@"
}

# After ./test.sh's release build only the packaging runs; alone, the build may
# have more to do.
rm -f "$build"/*.deb
run_within 1800 cmake --build --preset release --target package
packages=(quillmoor tessel quarto)
for package in "${packages[@]}"; do
  deb=$(ls "$build/${package}_"*.deb 2>/dev/null) || fail "no package $package in $build"
  mkdir -p "$work/root"
  run dpkg-deb -x "$deb" "$work/root"
done
root=$work/root
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
app_id=org.quillmoor.Quillmoor

# Each package's files where the desktop and the linker look for them.
expected=(
  usr/bin/quillmoor usr/bin/quillmoor-localsite usr/bin/tessel usr/bin/quarto
  "usr/lib/$multiarch/odbc/libquarto-odbc-setup.so"
  "usr/lib/$multiarch/libtessel.a" "usr/lib/$multiarch/libquarto.a"
  "usr/lib/$multiarch/pkgconfig/tessel.pc" "usr/lib/$multiarch/pkgconfig/quarto.pc"
  usr/include/tessel/number_to_text.h usr/include/quarto/cls_database.h
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml"
  "usr/share/icons/hicolor/48x48/apps/$app_id.png" "usr/share/icons/hicolor/256x256/apps/$app_id.png"
  usr/share/quillmoor/flows/classic.yaml usr/share/quillmoor/flows/today.yaml
)
for page in quillmoor quillmoor-localsite tessel quarto; do
  expected+=("usr/share/man/man1/$page.1.gz")
done
for package in "${packages[@]}"; do
  expected+=("usr/share/doc/$package/copyright" "usr/share/doc/$package/changelog.gz")
done
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "no /$file in the packages"
done

# The dependencies the binaries need at run time, beyond what dpkg-shlibdeps sees.
declare -A needs=(
  [quillmoor]="libreoffice-calc libqt6webenginecore6-bin libqt6webenginewidgets6 libuno-cppu3"
  [tessel]="libicu72"
  [quarto]="libodbc2 libodbcinst2"
)
for package in "${packages[@]}"; do
  depends=$(dpkg-deb -f "$build/${package}_"*.deb Depends)
  for need in ${needs[$package]}; do
    [[ ", $depends," == *", $need"[\ ,]* ]] || fail "$package does not depend on $need: $depends"
  done
done

# Every command answers --help from the unpacked root, and --version when offered.
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QUILLMOOR_BROWSER_PROFILE=throwaway
for command in quillmoor quillmoor-localsite tessel quarto; do
  run "$root/usr/bin/$command" --help
  grep -q "usage: $command" "$log" || fail "$command --help shows no usage"
  if grep -q -- '--version' "$log"; then
    run "$root/usr/bin/$command" --version
    grep -q '1\.0' "$log" || fail "$command --version does not name 1.0"
  fi
done

# The installed copy of the built-in flow reads as a flow file.
run "$root/usr/bin/quillmoor" --flow "$root/usr/share/quillmoor/flows/classic.yaml" --help
grep -q "usage: quillmoor" "$log" || fail "the installed classic flow does not load"

run lintian --fail-on error \
  "$build/quillmoor_"*.deb "$build/tessel_"*.deb "$build/quarto_"*.deb
run desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
run appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"

# The setup library registered for the SQLite driver, and a data source made
# through it, all in an ODBC configuration of our own.
export ODBCSYSINI=$work/odbc ODBCINI=$work/odbc/odbc.ini
mkdir -p "$ODBCSYSINI"
printf '[SQLite3]\nDriver=/usr/lib/%s/odbc/libsqlite3odbc.so\n' "$multiarch" >"$ODBCSYSINI/odbcinst.ini"
quarto=$root/usr/bin/quarto
# Without --setup the installed setup library is found beside the drivers'.
run "$quarto" register-driver SQLite3 --as 0
grep -q "^Setup=$root/usr/lib/$multiarch/odbc/libquarto-odbc-setup.so" "$ODBCSYSINI/odbcinst.ini" ||
  fail "register-driver did not find the installed setup library"
run "$quarto" create-dsn Books 0 books.db "$work/"
grep -q '^\[Books\]' "$ODBCINI" || fail "create-dsn wrote no [Books] to $ODBCINI"
run "$quarto" exec Books "CREATE TABLE book (id INTEGER PRIMARY KEY, title TEXT)"
run "$quarto" exec --transaction Books "INSERT INTO book VALUES (1, 'Kim'), (2, 'Emma')"

# The libraries build against the unpacked headers, archives and pkg-config files.
export PKG_CONFIG_SYSROOT_DIR=$root
export PKG_CONFIG_LIBDIR=$root/usr/lib/$multiarch/pkgconfig:/usr/lib/$multiarch/pkgconfig:/usr/share/pkgconfig
for library in tessel quarto; do
  # shellcheck disable=SC2046 # pkg-config's flags are words
  run g++ -std=c++20 -o "$work/$library-consumer" "packaging/consumers/${library}_consumer.cpp" \
    $(pkg-config --cflags --libs "$library")
done
run "$work/tessel-consumer"
run "$work/quarto-consumer" Books
run "$quarto" query Books "SELECT id, title FROM book ORDER BY id"
[ "$(cat "$log")" = $'id,title\n1,Kim\n2,Emma\n3,Ivanhoe' ] || fail "the data source holds other rows"
