#!/bin/sh
# Runs one row of the table of hostile inputs (table.sh; see tests/README.md):
#   sh run.sh ROW PEAK_MIB SCRATCH
# with LORVANE, COUNT, PEAK_RSS and SOURCE set as for a case folder. The row's function
# runs in a fresh work folder under SCRATCH. Every run of the program must stay under
# PEAK_MIB of resident memory; every failed expectation is reported, and any makes the
# row fail.
set -u
row=$1
peak_bound=$2
scratch=$3

rm -rf "$scratch"
mkdir -p "$scratch/work"
runs=$scratch/runs
mkdir -p "$runs"
STDOUT=$runs/stdout
STDERR=$runs/stderr
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The rows' declarations: CMake reads them; here they do nothing.
row() { :; }

# lorvane_status STATUS ARGUMENT...: runs the program with ARGUMENTs; it must exit with
# STATUS, write nothing on standard output and stay under the row's bound on memory. Its
# standard error is left in $STDERR for the expectations that follow.
lorvane_status() {
  want=$1
  shift
  # The shell becomes the program, with its standard error apart from the tool's line.
  STDERR=$STDERR "$PEAK_RSS" sh -c 'exec "$0" "$@" 2>"$STDERR"' "$LORVANE" "$@" \
    >"$STDOUT" 2>"$runs/peak"
  got=$?
  peak=$(sed -n 's/^peak \([0-9]*\) MiB$/\1/p' "$runs/peak")
  echo "ran lorvane $*: status $got, peak ${peak:-?} MiB"
  [ "$got" = "$want" ] || fail "lorvane $*: exit status $got, want $want"
  [ -s "$STDOUT" ] && fail "lorvane $*: wrote to standard output: $(head -c 300 "$STDOUT")"
  if [ -z "$peak" ]; then
    fail "lorvane $*: no peak memory reported"
  elif [ "$peak" -ge "$peak_bound" ]; then
    fail "lorvane $*: peak memory $peak MiB, bound $peak_bound MiB"
  fi
}

# lorvane ARGUMENT...: a run that must succeed and write nothing on either stream.
lorvane() {
  lorvane_status 0 "$@"
  [ -s "$STDERR" ] && fail "lorvane $*: wrote to standard error: $(head -c 300 "$STDERR")"
  return 0
}

# expect_stderr TEXT: the last run's standard error is TEXT and a line end, exactly.
expect_stderr() {
  printf '%s\n' "$1" >"$runs/want"
  cmp -s "$runs/want" "$STDERR" ||
    fail "standard error: want '$1', got '$(head -c 1000 "$STDERR")'"
}

# expect_count FILE TEXT N [TEXT N]...: each TEXT occurs N times in FILE ($COUNT's count).
expect_count() {
  file=$1
  shift
  while [ $# -ge 2 ]; do
    got=$("$COUNT" "$file" "$1")
    [ "$got" = "$2" ] || fail "$file: '$1' $got times, want $2"
    shift 2
  done
}

# expect_count_in FILE TEXT MIN MAX: TEXT occurs from MIN to MAX times in FILE.
expect_count_in() {
  got=$("$COUNT" "$1" "$2")
  [ "$got" -ge "$3" ] && [ "$got" -le "$4" ] || fail "$1: '$2' $got times, want $3 to $4"
}

# expect_lines FILE REGEX N: N lines of FILE match the extended REGEX.
expect_lines() {
  got=$(grep -cE "$2" "$1")
  [ "$got" = "$3" ] || fail "$1: $got lines match '$2', want $3"
}

# expect_size_in FILE MIN MAX: FILE holds from MIN to MAX bytes.
expect_size_in() {
  got=$(wc -c <"$1")
  [ "$got" -ge "$2" ] && [ "$got" -le "$3" ] || fail "$1: $got bytes, want $2 to $3"
}

# expect_within_budget PAGE INPUT_BYTES [BLOCKS]: the page is no larger than the render's
# bound allows for inputs of INPUT_BYTES in all and BLOCKS blocks (its first copies of the
# inputs themselves, the renderer's own markup of at most 1 KiB a block, and 16 times what
# it is made of, plus 64 MiB).
expect_within_budget() {
  expect_size_in "$1" 0 $((17 * $2 + 1024 * ${3:-0} + 67108864))
}

# bytes FILE...: the size of the FILEs together.
bytes() {
  cat "$@" | wc -c
}

. "$(dirname "$0")/table.sh"

cd "$scratch/work" || exit 1
"$row"
if [ "$failures" -gt 0 ]; then
  echo "$failures failed expectation(s) in row $row (files kept in $scratch)"
  exit 1
fi
cd / && rm -rf "$scratch"
