#!/usr/bin/env bash
# The build of scripts/run in a fresh build folder: its commands build the
# program and what it loads at its start, no test or benchmark program, and
# --jobs 1 runs one step at a time.
#   tst_runbuild.sh <source folder>
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ -x $src/scripts/run && -x $src/scripts/build ]] || fail "$src has no scripts"
grep -q -- '--program' "$src/scripts/run" || fail "scripts/run does not build with --program"

# One step at a time: the code generators of four libraries, ready together,
# and none of them beside another in the log.
"$src/scripts/build" --dir "$work/build" --jobs 1 \
    --target lumetra_base_autogen --target lumetra_shell_autogen \
    --target lumetra_desktop_single_autogen --target lumetra_render_icon_autogen >/dev/null \
    || fail "scripts/build --jobs 1 of the code generators failed"
# A step of several outputs logs each of them with the same times.
overlaps=$(awk '!/^#/ { print $1, $2 }' "$work/build/.ninja_log" | sort -n -u \
    | awk 'NR > 1 && $1 < end { n++ } { if ($2 > end) end = $2 } END { print n + 0 }')
[[ $overlaps == 0 ]] || fail "$overlaps build steps ran beside another with --jobs 1"

# The plan, the way scripts/run builds: every command of its targets
# (ninja -t commands; a dry run stops at the check of the globbed sources).
plan=$("$src/scripts/build" --dir "$work/build" --program --jobs 1 -- -t commands 2>&1) \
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
