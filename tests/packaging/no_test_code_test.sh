#!/usr/bin/env bash
# The programs carry no test code: neither the port layer's registry of
# in-process devices nor the emulator's in-process adapter is linked in.
# usage: no_test_code_test.sh BIN_DIR
set -euo pipefail
bin=$1
command -v nm >/dev/null || { echo "nm is missing"; exit 77; }
fail=0
for program in atrelle binvane vantrel vantrel-emulator; do
  found=$(nm -C "$bin/$program" | grep -E 'RegisterInProcessDevice|FindInProcessDevice|InProcessAdapter' || true)
  [[ -z $found ]] || { echo "$program links test code:"; echo "$found" | head -5; fail=1; }
done
exit $fail
