#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS] [TARGET...]: builds the libFuzzer targets of tests/fuzz (clang,
# ASan+UBSan), runs each for SECONDS (default 180) on one core, several at once (FUZZ_JOBS,
# default all cores), and prints per target its execs, execs per second, coverage (cov and
# ft, libFuzzer's edges and features) and findings. Exit 1 when any target found
# something, kept in build-fuzz/findings/<target>/ (add each to tests/fuzz/corpus/<target>/
# once mended).

# Seeds: the committed corpus, plus data/, resources/, the test fixtures and
# ../shared/testdata, copied at run time into build-fuzz/corpus/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-180}
shift || true
build=$(realpath -m "${FUZZ_BUILD_DIR:-$root/build-fuzz}")
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
all_targets=(level levelfile levelstart levelcheck settings desktop bmp bmp8 bmp16 bmp24 bmp32 ico wav soundpack cd mci midi rc aud webwav demo)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

"$root/scripts/install-deps.sh"
"$root/scripts/install-deps.sh" clang-14 libclang-rt-14-dev
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DTUBLO_FUZZ=ON -DTUBLO_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

shared=$root/../shared/testdata
fixtures=$root/tests/platform/win32/fixtures
seeds_for() {
  case $1 in
    level) echo "$root/data/levels.dat" ;;
    levelfile | levelstart | levelcheck) echo "$root/data/levels.dat" "$root/tests/tools/level/small.dat" ;;
    settings) echo "$root/data/tublo.ini" ;;
    bmp*) echo "$root"/resources/*.bmp "$fixtures/tiny.bmp" "$shared"/bmpsuite/[gbq]/*.bmp ;;
    ico) echo "$root/resources/tublo.ico" "$fixtures/tiny.ico" ;;
    wav | cd | webwav) echo "$root/data/tublo.wav" ;;
    soundpack | aud) echo "$root/data/tublo.aud" ;;
    midi) echo "$root/data/TUBLO.MID" ;;
    rc) echo "$root/resources/tublo.rc" "$fixtures/fixture.rc" ;;
    demo) echo "$root/tests/tools/replay/playthrough.demo" "$root/tests/tools/replay/playthrough.txt" ;;
  esac
}

# Leak checking after every input that allocated more than it freed: where the target keeps
# something from one input to the next (the settings' values, a sound device), that check
# runs on every input and costs more than the input; those targets' memory is watched by
# the sanitizer build's tests instead, and by the check at the end of each run here.
# The level check loads every level of the file with the game's loader, a byte at a time:
# its inputs are cut to 768 bytes, room for ten levels of short rows, a level a screen wide
# or a hundred monsters (each check's case), at a fraction of the time of a whole file.
flags_for() {
  case $1 in
    settings | wav | soundpack | cd | midi | mci) echo "-detect_leaks=0" ;;
    levelcheck) echo "-max_len=768" ;;
  esac
}

# The committed seeds of a target: the bitmap targets share the bitmap's, the level file's
# start and check targets the level file's.
committed_seeds() {
  case $1 in
    bmp*) echo "$root/tests/fuzz/corpus/bmp" ;;
    levelstart | levelcheck) echo "$root/tests/fuzz/corpus/levelfile" ;;
    *) echo "$root/tests/fuzz/corpus/$1" ;;
  esac
}

run_one() {
  local t=$1 work=$build/corpus/$1 found=$build/findings/$1
  mkdir -p "$work" "$found"
  for f in $(seeds_for "$t"); do
    [ -f "$f" ] && cp -f "$f" "$work/seed-$(basename "$f")"
  done
  # Each input gets 10 s and 2 GB; inputs are cut to 64 KB (the music WAV seed is larger).
  # shellcheck disable=SC2046  # the flags are words
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$found/" $(flags_for "$t") \
    "$work" "$(committed_seeds "$t")" >"$build/fuzz_$t.log" 2>&1 || true
}

# The targets write each input to a file in a scratch folder: in memory where the system
# has a folder there (a disk's file system writes files rewritten in place out to the disk).
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

mkdir -p "$build/findings"
running=0
for t in "${targets[@]}"; do
  rm -rf "$build/findings/$t"
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
printf '%-10s %10s %8s %6s %6s %9s\n' target execs execs/s cov ft findings
for t in "${targets[@]}"; do
  log=$build/fuzz_$t.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | sed 's/cov: //')
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | sed 's/ft: //')
  findings=$(find "$build/findings/$t" -type f | wc -l)
  # A target that died without libFuzzer's closing statistics counts as a finding too.
  if [ -z "$execs" ] && [ "$findings" -eq 0 ]; then findings=1; fi
  printf '%-10s %10s %8s %6s %6s %9s\n' "$t" "${execs:--}" "${rate:--}" "${cov:--}" "${ft:--}" "$findings"
  if [ "$findings" -gt 0 ]; then failed=1; fi
done
if [ "$failed" -ne 0 ]; then
  for t in "${targets[@]}"; do
    if [ -n "$(find "$build/findings/$t" -type f)" ] || ! grep -q '^stat::number_of_executed_units' "$build/fuzz_$t.log"; then
      echo "---- fuzz_$t: $(ls "$build/findings/$t" | tr '\n' ' ')"
      grep -A25 -m1 -E '^==[0-9]+==|runtime error|ERROR: libFuzzer' "$build/fuzz_$t.log" || tail -20 "$build/fuzz_$t.log"
    fi
  done
fi
exit "$failed"
