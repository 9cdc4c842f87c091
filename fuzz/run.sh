#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/
# and runs each for SECONDS (default 60) from its seeds in corpus/<name>/.
# New inputs go to build-fuzz/corpus/<name>/, never into the seeds; a
# finding is kept in build-fuzz/findings/<name>/ and makes the run exit 1.
# Copy a finding into corpus/<name>/ once fixed, so ./test replays it.
# Each target ends with one line: its executions, coverage and longest input.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${JOBS:-$(nproc)}
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTREL_FUZZ=ON -DBUILD_TESTING=OFF -DVANTREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzzers

# "name: N executions, coverage C (features F), corpus K, longest input L of M"
summarise() {
  local name=$1 log=$2 limit=$3 work=$4
  local execs cov ft longest
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  # The last status line of the run carries its final coverage.
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  longest=$(find "$work" -type f -printf '%s\n' | sort -n | tail -1)
  printf '%s: %s executions, coverage %s (features %s), corpus %s, longest input %s of %s\n' \
    "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$(find "$work" -type f | wc -l)" \
    "${longest:-0}" "$limit"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The session targets play a whole session from one input (up to their step
# limit, each step a byte and a piece of up to 255): their inputs may be that
# long, and are tried long from the start rather than grown slowly. So are
# the profile files, up to the 1 MiB the tool reads of a file.
declare -A max_len=([atrelle_session]=65536 [binvane_receive]=131072 [hive_file]=65536
  [com_names]=8192 [profile_files]=1048576)
session_targets=" ${!max_len[*]} "
failed=()
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  target=$build/fuzz/fuzz_$name
  [[ -x $target ]] || { echo "no fuzz target for corpus/$name" >&2; failed+=("$name"); continue; }
  work=$build/corpus/$name findings=$build/findings/$name
  mkdir -p "$work" "$findings"
  len=${max_len[$name]:-4096}
  len_control=()
  [[ $session_targets == *" $name "* ]] && len_control=(-len_control=0)
  log=$build/$name.log
  # -timeout: an input that takes this long is a hang, and a finding.
  if ! "$target" -max_total_time="$seconds" -timeout=10 -max_len="$len" "${len_control[@]}" \
      -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$seeds" >"$log" 2>&1; then
    failed+=("$name")
    tail -40 "$log" >&2
  fi
  summarise "$name" "$log" "$len" "$work"
done
for target in "$build"/fuzz/fuzz_*; do
  [[ -d fuzz/corpus/${target##*/fuzz_} ]] || { echo "no seeds for ${target##*/}" >&2; failed+=("${target##*/}"); }
done
if ((${#failed[@]})); then
  echo "findings or failures in: ${failed[*]} (see $build/findings/)" >&2
  exit 1
fi
echo "every fuzz target ran $seconds s without a finding"
