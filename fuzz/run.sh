#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/
# and runs each for SECONDS (default 60) from its seeds in corpus/<name>/.
# New inputs go to build-fuzz/corpus/<name>/, never into the seeds; a
# finding is kept in build-fuzz/findings/<name>/ and makes the run exit 1.
# Copy a finding into corpus/<name>/ once fixed, so ./test replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${JOBS:-$(nproc)}
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTREL_FUZZ=ON -DBUILD_TESTING=OFF -DVANTREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  target=$build/fuzz/fuzz_$name
  [[ -x $target ]] || { echo "no fuzz target for corpus/$name" >&2; failed+=("$name"); continue; }
  work=$build/corpus/$name findings=$build/findings/$name
  mkdir -p "$work" "$findings"
  echo "== $name: $seconds s"
  # -timeout: an input that takes this long is a hang, and a finding.
  if ! "$target" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$work" "$seeds" >"$build/$name.log" 2>&1; then
    failed+=("$name")
    tail -40 "$build/$name.log" >&2
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$build/$name.log" || true
done
for target in "$build"/fuzz/fuzz_*; do
  [[ -d fuzz/corpus/${target##*/fuzz_} ]] || { echo "no seeds for ${target##*/}" >&2; failed+=("${target##*/}"); }
done
if ((${#failed[@]})); then
  echo "findings or failures in: ${failed[*]} (see $build/findings/)" >&2
  exit 1
fi
echo "every fuzz target ran $seconds s without a finding"
