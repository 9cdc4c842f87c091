#!/usr/bin/env bash
# packages_test.sh REPO
# Once ./test has installed the packages, every name in scripts/packages.sh
# must read as installed, or ./test and ./run would call apt-get on every
# start (as a virtual package name does: it is never installed itself). The
# check itself then runs no package tool, also with none on the PATH.
set -euo pipefail
repo=$1
# shellcheck source=/dev/null
source "$repo/scripts/packages.sh"
if ! command -v dpkg-query >/dev/null; then
  echo "skipped: no dpkg-query here" >&2
  exit 77
fi
failures=0
for pkg in "${VANTREL_RUN_PACKAGES[@]}"; do
  [[ " ${VANTREL_PACKAGES[*]} " == *" $pkg "* ]] || {
    echo "FAIL: $pkg is needed by ./run but missing from VANTREL_PACKAGES" >&2
    failures=$((failures + 1))
  }
done
missing=$(missing_packages "${VANTREL_PACKAGES[@]}")
if [[ -n $missing ]]; then
  echo "FAIL: listed but not installed (virtual, misspelt, or not installed yet): $missing" >&2
  failures=$((failures + 1))
fi
# No apt-get, no sudo: nothing missing, so nothing to call.
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
for tool in dpkg-query id; do ln -s "$(command -v "$tool")" "$tools/$tool"; done
if ! out=$(PATH=$tools install_missing_packages 2>&1) || [[ -n $out ]]; then
  echo "FAIL: with everything installed the check said: $out" >&2
  failures=$((failures + 1))
fi
((failures == 0))
