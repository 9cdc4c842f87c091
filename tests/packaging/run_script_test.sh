#!/usr/bin/env bash
# ./run as a newcomer uses it: from a folder of their own, with paths of
# their own, against emulators alone, and the emulators kept between commands.
# usage: run_script_test.sh CHECKOUT BUILD_DIR
set -euo pipefail
checkout=$1
export VANTREL_BUILD_DIR=$2
work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"

# The caller's paths: a profile and a ledger in the caller's folder.
printf 'name = "Shop-7"\n' >shop.toml
"$checkout/run" vantrel apply shop.toml COM1 --ledger led.jsonl >out.txt 2>err.txt ||
  fail "apply: $(cat err.txt)"
grep -q "Shop-7" out.txt || fail "apply did not write the name: $(cat out.txt)"
[[ -s led.jsonl ]] || fail "the ledger is not in the caller's folder"
[[ ! -e $checkout/led.jsonl ]] || fail "the ledger went into the checkout"

# vantrel's own exit status (3: port not opened), and nothing left behind.
status=0
"$checkout/run" vantrel read COM9 >/dev/null 2>err.txt || status=$?
[[ $status == 3 ]] || fail "read COM9 ended with $status: $(cat err.txt)"
folder=$(sed -n 's|^Emulated adapter (generation 1): \(.*\)/vantrel/ports/COM1 .*|\1|p' err.txt)
[[ -n $folder ]] || fail "no emulator line: $(cat err.txt)"
for _ in $(seq 100); do
  [[ -e $folder ]] || break
  sleep 0.1
done
[[ ! -e $folder ]] || fail "the private folder $folder stayed after vantrel ended"

# The emulators alone, whatever serial ports this machine has.
"$checkout/run" vantrel ports --json >ports.json 2>err.txt || fail "ports: $(cat err.txt)"
python3 - ports.json <<'PY' || fail "ports: $(cat ports.json)"
import json, sys
ports = json.load(open(sys.argv[1]))
names = sorted(p["port"] for p in ports)
devices = [p["device"] for p in ports]
assert names == ["COM1", "COM2"], names
assert all(d.startswith("/dev/pts/") for d in devices), devices
PY

# Emulators kept between commands: what one command writes, the next reads.
"$checkout/run" emulators 2>emulators.txt &
pid=$!
for _ in $(seq 100); do
  grep -q "^  export" emulators.txt && break
  sleep 0.1
done
line=$(grep "^  export" emulators.txt) || fail "no export line: $(cat emulators.txt)"
(
  eval "$line"
  cd /
  vantrel write COM2 name=Kept-2 >/dev/null
  vantrel read COM2 --json
) >read.json || fail "write and read through the printed line"
grep -q '"Kept-2"' read.json || fail "the write was gone by the next read: $(cat read.json)"
config=$(sed -n 's/^  export XDG_CONFIG_HOME=\([^ ]*\) .*/\1/p' emulators.txt)
kill -TERM "$pid"
wait "$pid" || true
pid=
[[ ! -e $config ]] || fail "the private folder $config stayed"
echo ok
