#!/usr/bin/env bash
# apt_install_purge_test.sh DEB_DIR
# The package as a user installs it: apt-get install ./vantrel_*.deb, the
# programs from /usr/bin, man vantrel and man atrelle, the Ansible collection
# where ansible-core finds it without configuration; then apt-get purge
# leaves none of its files, folders or dpkg records behind. Needs root and
# changes the system, so it is skipped (77) where vantrel is installed
# already (someone's own install is not ours to remove) or a tool is missing.
set -euo pipefail
debdir=$1
skip() {
  echo "skipped: $*" >&2
  exit 77
}
[[ $(id -u) == 0 ]] || skip "not root"
for tool in apt-get dpkg man; do command -v "$tool" >/dev/null || skip "$tool is not installed"; done
debs=("$debdir"/vantrel_*.deb)
[[ -f ${debs[0]} ]] || { echo "FAIL: no package in $debdir" >&2; exit 1; }
deb=$(realpath "${debs[0]}")

# Two test runs on one machine take turns at the system's package database.
exec {lock}>/var/lock/vantrel-package-test.lock
flock "$lock"
if dpkg-query -W -f='${db:Status-Status}' vantrel 2>/dev/null | grep -qv '^not-installed$'; then
  skip "vantrel is installed on this system already"
fi

work=$(mktemp -d)
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
purge() { DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vantrel >"$work/purge.log" 2>&1; }
trap 'purge || true; rm -rf "$work"' EXIT

# What is on the system before: the package's paths that exist already
# (shared folders such as /usr/share/man/man1) must exist after, no more.
paths=$(dpkg-deb -c "$deb" | awk '{sub(/^\./, "", $6); sub(/\/$/, "", $6); print $6}' | grep .)
present() {
  local path
  while read -r path; do
    if [[ -e $path || -L $path ]]; then echo "$path"; fi
  done <<<"$paths"
}
before=$(present)

DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "apt-get install $deb failed"; exit 1; }
for program in atrelle binvane vantrel vantrel-emulator; do
  [[ $(command -v "$program") == /usr/bin/$program ]] ||
    fail "$program is not /usr/bin/$program but '$(command -v "$program")'"
done
/usr/bin/vantrel --help >/dev/null || fail "the installed vantrel --help failed"
for page in vantrel atrelle; do
  [[ $(man -w "$page") == /usr/share/man/man1/$page.1.gz ]] || fail "man -w $page: $(man -w "$page" 2>&1)"
  text=$(MANWIDTH=80 man -P cat "$page" 2>"$work/man.err") || fail "man $page failed: $(cat "$work/man.err")"
  grep -q "^NAME" <<<"$text" && grep -q "^ *$page - " <<<"$text" ||
    fail "man $page shows no NAME section naming $page"
done

# Ansible finds the collection without configuration: no ANSIBLE_* variable, a
# home of its own.
if command -v ansible-doc >/dev/null; then
  collection=/usr/share/ansible/collections/ansible_collections/vantrel/adapters
  for module in vantrel_adapter vantrel_adapter_info; do
    rendered=$(env -i PATH=/usr/bin:/bin HOME="$work" ansible-doc "vantrel.adapters.$module" 2>&1) ||
      fail "ansible-doc vantrel.adapters.$module after install: $rendered"
    grep -qF "$collection/plugins/modules/$module.py" <<<"$rendered" ||
      fail "ansible-doc vantrel.adapters.$module is not the installed one: $(head -1 <<<"$rendered")"
  done
  list=$(env -i PATH=/usr/bin:/bin HOME="$work" ansible-galaxy collection list vantrel.adapters 2>&1) || true
  grep -q "^vantrel\.adapters " <<<"$list" || fail "ansible-galaxy collection list: $list"
fi

purge || { cat "$work/purge.log" >&2; fail "apt-get purge vantrel failed"; }
status=$(dpkg-query -W -f='${db:Status-Status}' vantrel 2>/dev/null || true)
[[ -z $status || $status == not-installed ]] || fail "after purge dpkg still has vantrel as '$status'"
compgen -G "/var/lib/dpkg/info/vantrel.*" >/dev/null && fail "dpkg records left: $(ls /var/lib/dpkg/info/vantrel.*)"
after=$(present)
left=$(comm -13 <(sort <<<"$before") <(sort <<<"$after"))
[[ -z $left ]] || fail "apt-get purge left: $left"
((failures == 0)) || exit 1
echo "installed, ran, read its man pages and purged: $(basename "$deb")"
