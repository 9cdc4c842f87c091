#!/usr/bin/env bash
# install_and_deb_test.sh BUILD_DIR CMAKE DEB_DIR [HARDENED: 1 checks the hardening, 0 not]
# Installs the build into a temporary DESTDIR and checks the tree: every
# program in bin/ with its compressed man page, a desktop entry, icons at
# every size and AppStream metadata for each desktop program, all of them
# validated, the licence and the changelogs. Then checks the .deb that cpack
# made in DEB_DIR: its control data, that it holds exactly the install tree
# (the Ansible collection vantrel.adapters too),
# hardened programs, its debug-symbols package, and lintian --pedantic with
# no error and no warning. Exit 77 (skipped) when a tool is missing.
set -euo pipefail
build=$1 cmake=$2 debdir=$3 hardened=${4:-1}

for tool in desktop-file-validate appstreamcli dpkg-deb lintian readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed" >&2
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

dest=$work/dest
DESTDIR=$dest "$cmake" --install "$build" --prefix /usr >"$work/install.log"
usr=$dest/usr

# Programs and their man pages.
programs=(atrelle binvane vantrel-emulator)
[[ -x $build/bin/vantrel ]] && programs+=(vantrel)
for program in "${programs[@]}"; do
  [[ -x $usr/bin/$program ]] || fail "bin/$program is not installed"
  page=$usr/share/man/man1/$program.1.gz
  if [[ ! -f $page ]]; then
    fail "no man page share/man/man1/$program.1.gz"
  elif command -v groff >/dev/null; then
    warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
    [[ -z $warnings ]] || fail "$program.1: $warnings"
    grep -q "^$program \\\\- " <(zcat "$page" | sed -n '/^\.SH NAME/{n;p}') ||
      fail "$program.1: its NAME line does not name $program"
  fi
done
# Compressed as Debian Policy has it: gzip -9n, so no name and no time inside.
for gz in "$usr"/share/man/man1/*.gz "$usr"/share/doc/vantrel/changelog*.gz; do
  [[ $(od -An -tu1 -j4 -N4 "$gz" | tr -d ' ') == 0000 ]] || fail "$gz holds a time stamp"
  (($(od -An -tu1 -j3 -N1 "$gz") & 8)) && fail "$gz holds a file name"
  (($(od -An -tu1 -j8 -N1 "$gz") == 2)) || fail "$gz is not compressed at level 9"
done
doc=$usr/share/doc/vantrel
for file in copyright changelog.gz changelog.Debian.gz; do
  [[ -f $doc/$file ]] || fail "no share/doc/vantrel/$file"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
  fail "share/doc/vantrel/copyright is not in the machine-readable format"
# Every option the command-line programs' --help names is in their man page.
options_in_help() { "$@" | grep -o -- '--[a-z][a-z-]*' | sort -u; }
undocumented() {  # PAGE HELP-COMMAND...
  local text option
  text=$(sed 's/\\-/-/g' "$1")
  shift
  for option in $(options_in_help "$@"); do
    grep -qF -- "$option" <<<"$text" || echo "$option"
  done
}
man1=$usr/share/man/man1
missing=$(undocumented <(zcat "$man1/vantrel-emulator.1.gz") "$usr/bin/vantrel-emulator" --help)
[[ -z $missing ]] || fail "vantrel-emulator.1 does not document:" $missing
if [[ -x $usr/bin/vantrel ]]; then
  vantrel_help() { for c in "" ports detect read write; do "$usr/bin/vantrel" $c --help; done; }
  missing=$(undocumented <(zcat "$man1/vantrel.1.gz") vantrel_help)
  [[ -z $missing ]] || fail "vantrel.1 does not document:" $missing
  # Help is where the README says: --help names every command and where the
  # keys are, and that place lists those of both generations.
  help=$("$usr/bin/vantrel" --help)
  for text in "  ports " "  detect " "  read " "  write " "vantrel write --help" "vantrel(1)"; do
    grep -qF -- "$text" <<<"$help" || fail "vantrel --help does not name '$text'"
  done
  write_help=$("$usr/bin/vantrel" write --help)
  for key in DN PC UR name pin uart_baud; do
    grep -qw -- "$key" <<<"$write_help" || fail "vantrel write --help does not list the key $key"
  done
fi
for installed in "$usr"/bin/*; do
  [[ -f $usr/share/man/man1/$(basename "$installed").1.gz ]] ||
    fail "bin/$(basename "$installed") has no man page"
done

# PNG width and height from the IHDR chunk.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }

# The desktop programs: entry, icons, metainfo.
desktops=("$usr"/share/applications/*.desktop)
((${#desktops[@]} == 2)) || fail "expected 2 desktop entries, found: ${desktops[*]}"
for desktop in "${desktops[@]}"; do
  id=$(basename "$desktop" .desktop)
  # It exits 0 on hints too: any output is a finding.
  if ! out=$(desktop-file-validate "$desktop" 2>&1) || [[ -n $out ]]; then fail "$id.desktop: $out"; fi
  # The installed program by its absolute path: no PATH needed to start it.
  exec_path=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  exec_name=$(basename "$exec_path")
  [[ $exec_path == /usr/bin/$exec_name && -x $dest$exec_path ]] ||
    fail "$id.desktop runs $exec_path, not a program in /usr/bin"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [[ -f $usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no scalable icon $icon.svg"
  for size in 16 22 24 32 48 64 128 256; do
    png=$usr/share/icons/hicolor/${size}x$size/apps/$icon.png
    if [[ ! -f $png ]]; then
      fail "no ${size}x$size icon $icon.png"
    elif [[ $(png_size "$png") != "${size}x$size" ]]; then
      fail "${size}x$size/$icon.png is $(png_size "$png")"
    fi
  done
  metainfo=$usr/share/metainfo/$id.metainfo.xml
  if [[ ! -f $metainfo ]]; then
    fail "no metainfo for $id"
  else
    out=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1) || fail "$id.metainfo.xml: $out"
    grep -q "<id>$id</id>" "$metainfo" || fail "$id.metainfo.xml has another id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
      fail "$id.metainfo.xml does not launch $id.desktop"
    grep -q "<binary>$exec_name</binary>" "$metainfo" || fail "$id.metainfo.xml does not provide $exec_name"
  fi
done
out=$(appstreamcli validate-tree --no-net "$usr" 2>&1) || fail "the tree: $out"

# The Ansible collection, as ansible-galaxy installs it, where ansible-core
# looks without configuration; ansible-doc renders both modules from there.
collection=$usr/share/ansible/collections/ansible_collections/vantrel/adapters
if command -v ansible-galaxy >/dev/null; then
  for file in MANIFEST.json FILES.json meta/runtime.yml plugins/module_utils/vantrel.py \
    plugins/modules/vantrel_adapter.py plugins/modules/vantrel_adapter_info.py; do
    [[ -f $collection/$file ]] || fail "the collection has no $file"
  done
  for module in vantrel_adapter vantrel_adapter_info; do
    rendered=$(HOME=$work ANSIBLE_HOME=$work/.ansible ANSIBLE_COLLECTIONS_PATH=$usr/share/ansible/collections \
      ansible-doc "vantrel.adapters.$module" 2>&1) || fail "ansible-doc $module: $rendered"
    grep -qF "$collection/plugins/modules/$module.py" <<<"$rendered" || fail "ansible-doc $module: $rendered"
  done
fi

# The Debian package.
debs=("$debdir"/*.deb)
if [[ ! -f ${debs[0]} ]]; then
  fail "cpack made no .deb in $debdir"
else
  deb=${debs[0]}
  field() { dpkg-deb -f "$deb" "$1"; }
  [[ $(field Package) == vantrel ]] || fail "package name $(field Package)"
  [[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "architecture $(field Architecture)"
  [[ -n $(field Maintainer) && -n $(field Version) && -n $(field Description) ]] ||
    fail "control data incomplete: $(dpkg-deb -I "$deb")"
  for program in atrelle binvane vantrel vantrel-emulator; do
    grep -qiw -- "$program" <(field Description) || fail "the Description does not name $program"
  done
  zcat "$doc/changelog.Debian.gz" | head -1 | grep -qF "vantrel ($(field Version)) " ||
    fail "changelog.Debian.gz does not begin with version $(field Version)"
  # One version everywhere: the package, the tool, the man pages' headers, the
  # AppStream releases.
  version=$(field Version)
  version=${version%-*}  # upstream's, without the packaging's revision
  if [[ -x $usr/bin/vantrel ]]; then
    [[ $("$usr/bin/vantrel" --version) == "vantrel $version" ]] ||
      fail "vantrel --version says $("$usr/bin/vantrel" --version), the package $version"
  fi
  for page in "$man1"/*.1.gz; do
    zcat "$page" | head -1 | grep -qF "\"vantrel $version\"" ||
      fail "$(basename "$page") header is not version $version: $(zcat "$page" | head -1)"
  done
  if [[ -f $collection/MANIFEST.json ]]; then
    # Galaxy's versions have three parts.
    [[ $version == *.*.* ]] && galaxy=$version || galaxy=$version.0
    grep -qF "\"version\": \"$galaxy\"" "$collection/MANIFEST.json" ||
      fail "the collection's MANIFEST.json is not version $galaxy"
  fi
  for metainfo in "$usr"/share/metainfo/*.metainfo.xml; do
    grep -qF "<release version=\"$version\"" "$metainfo" ||
      fail "$(basename "$metainfo") has no release $version"
  done
  depends=$(field Depends)
  # From dpkg-shlibdeps: the libraries the programs link; and the platform
  # plugin that Qt loads at run time.
  for needed in libc6 libstdc++6 libqt6core6 libqt6widgets6 qt6-qpa-plugins; do
    [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] ||
      fail "Depends lacks $needed: $depends"
  done
  # Exactly the install tree, as root-owned files under /usr.
  diff <(cd "$dest" && find . -type f | sort) \
    <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort) >"$work/diff" ||
    fail "the package differs from the install tree: $(cat "$work/diff")"
  dpkg-deb -c "$deb" | awk '$2 != "root/root"' | grep -q . && fail "files not owned by root"
  dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '^\./usr/' | grep -q . &&
    fail "files outside /usr: $(dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '^\./usr/')"
  # The programs in the package run: stripped, but whole.
  dpkg-deb -x "$deb" "$work/unpacked"
  "$work/unpacked/usr/bin/vantrel-emulator" --help | grep -q -- '--generation 1|2' ||
    fail "the packaged vantrel-emulator does not run"
  # Hardened as Debian builds: PIE, RELRO and BIND_NOW, stack protector, FORTIFY.
  for program in "$work"/unpacked/usr/bin/*; do
    name=$(basename "$program")
    readelf -SW "$program" | grep -q '\.debug_info' && fail "$name in the package is not stripped"
    [[ $hardened == 1 ]] || continue
    readelf -hW "$program" | grep -q 'Type: *DYN' || fail "$name is not a position-independent executable"
    readelf -lW "$program" | grep -q GNU_RELRO || fail "$name has no RELRO segment"
    readelf -dW "$program" | grep -q 'FLAGS.*BIND_NOW\|FLAGS_1.*NOW' || fail "$name is not linked with BIND_NOW"
    symbols=$(readelf -sW --dyn-syms "$program")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
    grep -q '__[a-z]*_chk@' <<<"$symbols" || fail "$name calls no fortified function"
  done
  # The debug symbols: one file per program, by its build id.
  ddebs=("$debdir"/*.ddeb)
  if [[ ! -f ${ddebs[0]} ]]; then
    fail "cpack made no debug-symbols package in $debdir"
  else
    ddeb=${ddebs[0]}
    [[ $(dpkg-deb -f "$ddeb" Package) == vantrel-dbgsym ]] || fail "debug package $(dpkg-deb -f "$ddeb" Package)"
    [[ $(dpkg-deb -f "$ddeb" Depends) == "vantrel (= $(field Version))" ]] ||
      fail "vantrel-dbgsym depends on $(dpkg-deb -f "$ddeb" Depends)"
    debug_files=$(dpkg-deb -c "$ddeb" | awk '{print $6}')
    for program in "$work"/unpacked/usr/bin/*; do
      id=$(readelf -nW "$program" | sed -n 's/.*Build ID: *//p')
      grep -qx "\./usr/lib/debug/\.build-id/${id:0:2}/${id:2}\.debug" <<<"$debug_files" ||
        fail "no debug symbols for $(basename "$program") (build id $id)"
    done
  fi
  # Debian Policy as lintian reads it: no error, no warning.
  status=0
  lintian --pedantic --display-info "$deb" "${ddebs[@]}" >"$work/lintian" 2>"$work/lintian.err" || status=$?
  cat "$work/lintian"
  # 1 is "found an error"; more is lintian itself failing.
  ((status <= 1)) || fail "lintian failed ($status): $(cat "$work/lintian.err")"
  grep -qE '^[EW]: ' "$work/lintian" && fail "lintian reports errors or warnings"
fi

((failures == 0)) || exit 1
echo "install tree and package checked: ${programs[*]}, ${#desktops[@]} desktop entries"
