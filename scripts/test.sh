#!/bin/sh
# Builds and runs every test in two build trees, side by side: g++ Release with -Werror,
# where the whole-program cases run against the program and against its copy linked as
# one self-contained file (LORVANE_STATIC_DEPS); and clang with AddressSanitizer and
# UndefinedBehaviorSanitizer over the same tests, in the tree that also builds the fuzz
# targets and runs them briefly over their seeds, so they cannot rot.
# Installs missing packages first.
#
# Each configure and build prints one line when it succeeds and its whole log when it
# fails; each test run prints its summary, and every failing test with its whole output.
# The full logs stay in build/logs/.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
logs=build/logs
mkdir -p "$logs"

# step NAME COMMAND...: runs COMMAND with its output in build/logs/NAME.log.
step() {
  name=$1
  shift
  log="$logs/$name.log"
  if "$@" >"$log" 2>&1; then
    echo "ok: $name"
  else
    status=$?
    cat "$log"
    echo "FAILED: $name (status $status, log $log)"
    exit "$status"
  fi
}

# run_tests DIR [CTEST ARGUMENTS...]: the tests of the build tree DIR (every test, unless
# the arguments choose some). The lines of tests that start and pass are left out of what
# is printed; failures, skips and the summary stay.
run_tests() {
  dir=$1
  shift
  log="$logs/$(basename "$dir")-tests.log"
  status=0
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" >"$log" 2>&1 || status=$?
  grep -Ev '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' "$log" ||
    true
  if [ "$status" -ne 0 ]; then
    echo "FAILED: tests of $dir (status $status, log $log)"
    exit "$status"
  fi
}

# g++: the libraries, the program, its unit tests, the benchmarks, and the program once
# more as one self-contained file (LORVANE_STATIC_DEPS); the whole-program cases run
# against both programs.
gcc_tree() {
  step gcc-release-configure cmake -S . -B build/gcc-release -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER=g++ -DLORVANE_WERROR=ON -DLORVANE_STATIC_DEPS=ON
  step gcc-release-build cmake --build build/gcc-release -j "$jobs"
  run_tests build/gcc-release
}

# clang: one tree with AddressSanitizer and UndefinedBehaviorSanitizer for the same tests
# and for the fuzz targets, which then run briefly over their seeds.
clang_tree() {
  step clang-sanitize-configure cmake -S . -B build/clang-sanitize \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DLORVANE_SANITIZE=ON \
    -DLORVANE_FUZZ=ON -DLORVANE_WERROR=ON -DLORVANE_BENCH=OFF
  step clang-sanitize-build cmake --build build/clang-sanitize -j "$jobs"
  run_tests build/clang-sanitize
  scripts/fuzz.sh build/clang-sanitize smoke
}

# The two trees build and test side by side, so that neither waits for the other's last
# links and slowest tests; each one's lines print when it is done, the g++ tree's first.
gcc_tree >"$logs/gcc-tree.out" 2>&1 &
gcc_pid=$!
clang_tree >"$logs/clang-tree.out" 2>&1 &
clang_pid=$!
gcc_status=0
wait "$gcc_pid" || gcc_status=$?
cat "$logs/gcc-tree.out"
clang_status=0
wait "$clang_pid" || clang_status=$?
cat "$logs/clang-tree.out"
[ "$gcc_status" -eq 0 ] && [ "$clang_status" -eq 0 ]
