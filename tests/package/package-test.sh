#!/usr/bin/env bash
# The two packages as a packager and a user meet them: built from the build folder, read with
# dpkg-deb, the simulator unpacked into a scratch root (never this machine's own) and run from
# there, away from the source tree and the build folder.
#   package-test.sh build|device|simulator|installed|window BUILDDIR SOURCEDIR WORKDIR VERSION
set -uo pipefail
export LC_ALL=C
step=$1 build=$2 source=$3 work=$4 version=$5
debs=$work/debs
root=$work/root
architecture=$(dpkg --print-architecture)
device_deb=$debs/com.quillmoor.quillmoor_${version}_${architecture}.deb
simulator_deb=$debs/quillmoor_${version}_${architecture}.deb
status=0
fail() { echo "FAIL: $*"; status=1; }

# A control field of a package.
field() { dpkg-deb -f "$1" "$2"; }
# The files (not the folders) a package installs, one path a line, sorted, without the leading ".".
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\.||' | sort; }

# Fields every package must carry, then those of each.
check_common_fields() {
  local deb=$1 name
  for name in Package Version Architecture Maintainer Description Depends Installed-Size; do
    [ -n "$(field "$deb" "$name")" ] || fail "$(basename "$deb") has no $name field"
  done
  [ "$(field "$deb" Version)" = "$version" ] || fail "$(basename "$deb") is version $(field "$deb" Version), the project $version"
  [ "$(field "$deb" Architecture)" = "$architecture" ] || fail "$(basename "$deb") is for $(field "$deb" Architecture), built for $architecture"
  # Everything in the package belongs to root, whoever built it.
  dpkg-deb -c "$deb" | awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' || fail "$(basename "$deb") holds files not owned by root"
  # Every folder open to all, whatever the umask of the one who built it.
  dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print; bad = 1 } END { exit bad }' || fail "$(basename "$deb") holds folders that are not 0755"
}

case "$step" in
  build)
    rm -rf "$work"
    mkdir -p "$work"
    # Built with the strictest umask a packager may have.
    (umask 077 && cmake -DOUT="$debs" -P "$build/make-packages.cmake") || exit 1
    for deb in "$device_deb" "$simulator_deb"; do
      [ -f "$deb" ] || fail "no $deb"
    done
    [ -z "$(find "$debs" -mindepth 1 -name '.staging-*')" ] || fail "a staging folder was left in $debs"
    ;;

  device)
    check_common_fields "$device_deb"
    [ "$(field "$device_deb" Package)" = com.quillmoor.quillmoor ] || fail "the device package is named $(field "$device_deb" Package)"
    depends=$(field "$device_deb" Depends)
    for wanted in mobilesubstrate preferenceloader; do
      grep -qw "$wanted" <<<"$depends" || fail "the device package does not depend on $wanted: $depends"
    done
    diff <(files "$device_deb") "$source/tests/package/device-files.txt" || fail "the device package's files differ from tests/package/device-files.txt (< package, > list)"
    # The gate and the bundle are libraries of the build's own machine, stripped.
    mkdir -p "$work/device"
    dpkg-deb -x "$device_deb" "$work/device"
    for library in Library/MobileSubstrate/DynamicLibraries/Quillmoor.so Library/PreferenceBundles/QuillmoorBundle.bundle/QuillmoorBundle.so; do
      readelf -h "$work/device/$library" >/dev/null 2>&1 || fail "$library is no library"
      readelf -S "$work/device/$library" | grep -q '\.debug_info' && fail "$library is not stripped"
      readelf -d "$work/device/$library" | grep -qE 'R(UN)?PATH' && fail "$library carries a search path: $(readelf -d "$work/device/$library" | grep -E 'R(UN)?PATH')"
    done
    grep -A1 '<key>Bundles</key>' -A2 "$work/device/Library/MobileSubstrate/DynamicLibraries/Quillmoor.plist" | grep -q '<string>com.apple.springboard</string>' \
      || fail "the gate's filter does not name the home screen"
    for key in CFBundleShortVersionString CFBundleVersion; do
      grep -A1 "<key>$key</key>" "$work/device/Library/PreferenceBundles/QuillmoorBundle.bundle/Info.plist" | grep -q "<string>$version</string>" \
        || fail "the bundle's Info.plist has no $key $version"
    done
    ;;

  simulator)
    check_common_fields "$simulator_deb"
    [ "$(field "$simulator_deb" Package)" = quillmoor ] || fail "the simulator package is named $(field "$simulator_deb" Package)"
    depends=$(field "$simulator_deb" Depends)
    for wanted in libc6 'libstdc\+\+6' libcairo2 libpango-1.0-0 libpangocairo-1.0-0 libgdk-pixbuf-2.0-0 libgtk-4-1 'libplist[-0-9.]*' libpugixml1v5 fonts-liberation2 fonts-wqy-microhei heif-gdk-pixbuf 'libjpeg62-turbo'; do
      grep -qE "(^|, )$wanted( |,|$)" <<<"$depends" || fail "the simulator package does not depend on $wanted: $depends"
    done
    simulator_files=$(files "$simulator_deb")
    for wanted in /usr/bin/quillmoor /usr/bin/quillmoor-play /usr/lib/quillmoor/quillmoor-springboard /usr/lib/quillmoor/quillmoor-settings \
        /usr/lib/quillmoor/libQuillmoorPlatform.so /usr/share/doc/quillmoor/README.md /usr/share/doc/quillmoor/docs/scenario-reference.md \
        /usr/share/quillmoor/examples/tour.qms /usr/share/quillmoor/examples/pictures/background.jpg \
        /usr/share/quillmoor/system/Applications/com.example.notes.app/Icon.png; do
      grep -qx "$wanted" <<<"$simulator_files" || fail "the simulator package has no $wanted"
    done
    # The device package's payload, file for file.
    diff <(sed -n 's|^/usr/share/quillmoor/device/|/|p' <<<"$simulator_files") <(files "$device_deb") \
      || fail "/usr/share/quillmoor/device differs from the device package (< simulator, > device package)"
    ;;

  installed)
    rm -rf "$root" "$work/elsewhere"
    mkdir -p "$root" "$work/elsewhere"
    dpkg-deb -x "$simulator_deb" "$root" || exit 1
    # Nothing installed looks into the build folder for its libraries.
    for program in "$root"/usr/bin/* "$root"/usr/lib/quillmoor/*; do
      paths=$(readelf -d "$program" | grep -E 'R(UN)?PATH')
      grep -q "$build" <<<"$paths" && fail "$program searches the build folder: $paths"
    done
    quillmoor=$root/usr/bin/quillmoor
    [ "$("$quillmoor" --version)" = "quillmoor $version" ] || fail "quillmoor --version says $("$quillmoor" --version)"
    "$quillmoor" play --help >/dev/null 2>&1 || fail "quillmoor play --help does not start the window program"
    cd "$work/elsewhere" || exit 1
    # A device laid out by the installed program holds the device package's files.
    "$quillmoor" install --root device 2>"$work/install.err" || fail "quillmoor install failed: $(cat "$work/install.err")"
    [ -s "$work/install.err" ] && fail "quillmoor install warned: $(cat "$work/install.err")"
    while read -r path; do
      cmp -s "device$path" "$root/usr/share/quillmoor/device$path" || fail "the device root's $path is not the package's"
    done < "$source/tests/package/device-files.txt"
    # A whole road through both hosts, then the example tour with its snapshots, run from here.
    "$quillmoor" run "$source/tests/scenarios/road_settings_to_launch_gate.qms" || fail "the road does not pass with the installed programs"
    "$quillmoor" run --out tour "$root/usr/share/quillmoor/examples/tour.qms" || fail "the example tour does not pass with the installed programs"
    [ -s tour/0-home-screen.png ] && [ -s tour/30-bank-pattern-lock.png ] || fail "the example tour wrote no snapshots"
    ;;

  window)
    # The installed window, driven by a person's clicks and drags (exits 77 without a display).
    rm -rf "$work/window-root"
    mkdir -p "$work/window-root"
    dpkg-deb -x "$simulator_deb" "$work/window-root" || exit 1
    cd "$work" || exit 1
    exec "$source/tests/window/window-test.sh" "$work/window-root/usr/bin" "$source" "$work/window" notes_pattern
    ;;

  *)
    echo "usage: package-test.sh build|device|simulator|installed|window BUILDDIR SOURCEDIR WORKDIR VERSION" >&2
    exit 2
    ;;
esac
[ $status -eq 0 ] && echo "PASS package.$step"
exit $status
