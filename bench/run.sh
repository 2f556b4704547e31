#!/usr/bin/env bash
# Runs every benchmark: bench/bench_*.py with the built package, and the C++
# benchmark executables the build left in <build>/bench/.
set -uo pipefail
build=${1:-build}
export PYTHONPATH="$build/python" QT_QPA_PLATFORM=offscreen
# A bench that fails (an unexpected refusal, a missed limit, a crash) makes
# the run exit non-zero after the others have run, and is named at the end.
failed=()
for b in bench/bench_*.py; do
  [ -f "$b" ] || continue
  echo "== $b"
  /usr/bin/python3 "$b" || failed+=("$b")
done
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" || failed+=("$b")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "== FAILED: ${failed[*]}"
  exit 1
fi
exit 0
