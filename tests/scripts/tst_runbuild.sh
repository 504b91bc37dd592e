#!/usr/bin/env bash
# The build of scripts/run in a fresh copy of the sources: its commands build the
# program and what it loads at its start, no test or benchmark program, and
# --jobs 1 runs one compiler at a time.
#   tst_runbuild.sh <source folder>
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The sources as a clone has them: the files git knows of, as they stand.
mkdir "$work/src"
git -C "$src" ls-files -z --cached --others --exclude-standard \
    | (cd "$src" && xargs -0 cp --parents -t "$work/src")
[[ -x $work/src/scripts/run && -x $work/src/scripts/build ]] || fail "the copy of $src has no scripts"
grep -q -- '--program' "$work/src/scripts/run" || fail "scripts/run does not build with --program"

# One compiler at a time: no two steps of the log overlap.
"$work/src/scripts/build" --dir "$work/build" --target lumetra_base --jobs 1 >/dev/null \
    || fail "scripts/build --target lumetra_base --jobs 1 failed"
# A step of several outputs logs each of them with the same times.
overlaps=$(awk '!/^#/ { print $1, $2 }' "$work/build/.ninja_log" | sort -n -u \
    | awk 'NR > 1 && $1 < end { n++ } { if ($2 > end) end = $2 } END { print n + 0 }')
[[ $overlaps == 0 ]] || fail "$overlaps build steps ran beside another with --jobs 1"

# The plan, the way scripts/run builds: every command of its targets
# (ninja -t commands; a dry run stops at the check of the globbed sources).
plan=$("$work/src/scripts/build" --dir "$work/build" --program --jobs 1 -- -t commands 2>&1) \
    || fail "the plan of scripts/build --program failed: $plan"
for needed in bin/Lumetra lib/lumetra/libVkZrmLib.so lib/libLumetraSimVisa.so bin/sensordb.bin; do
    grep -q -- "$needed" <<<"$plan" || fail "the plan builds no $needed"
done
if grep -E 'bin/tst_|bench/|bin/fuzz_|lumetra_tests' <<<"$plan"; then
    fail "the plan builds a test or benchmark program (lines above)"
fi
steps=$(grep -vc '^-- ' <<<"$plan")
echo "scripts/run's build: $steps commands"

echo "PASS"
