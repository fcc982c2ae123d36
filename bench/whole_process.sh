#!/usr/bin/env bash
# Whole-process figures of the command-line tools and the editor's open on the generated table
# (1,000 parts x 200 rows): median wall time of several runs, MB/s, the time as a multiple of
# `wc -l` on the same file (the pace of merely reading it), and peak resident memory as a multiple
# of the file's size.
#
#   bench/whole_process.sh [-n RUNS] [-b BUILD_DIR] [-t TABLE]
#
# The table is generated into a temporary folder unless -t names one. Other work on the machine
# makes single runs noisy; the medians are what to compare.
set -euo pipefail

runs=5
build=build/default
table=
while getopts "n:b:t:" opt; do
    case $opt in
    n) runs=$OPTARG ;;
    b) build=$OPTARG ;;
    t) table=$OPTARG ;;
    *)
        echo "usage: $0 [-n RUNS] [-b BUILD_DIR] [-t TABLE]" >&2
        exit 2
        ;;
    esac
done

here=$(cd "$(dirname "$0")/.." && pwd)
vok=$build/bin/vok
if [[ ! -x $vok ]]; then
    echo "$0: no $vok; build first (cmake --build --preset default)" >&2
    exit 2
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [[ -z $table ]]; then
    table=$scratch/big.vok
    "$build/bin/vok_make_table" "$table"
fi
tiny=$here/examples/resistors.vok
bytes=$(stat -c %s "$table")
export QT_QPA_PLATFORM=offscreen

# Runs the command once; prints "seconds peak_kb cpu_seconds" (user plus system time, which other
# work on the machine disturbs less than the wall time). Exit status 1 (a table that fails its check)
# is a result, not an error of the script.
run_once() {
    local start end status=0
    start=$(date +%s%N)
    /usr/bin/time -v -o "$scratch/time.txt" "$@" >/dev/null 2>"$scratch/stderr.txt" || status=$?
    end=$(date +%s%N)
    if ((status > 1)); then
        echo "$0: '$*' failed with status $status:" >&2
        cat "$scratch/stderr.txt" >&2
        exit 2
    fi
    local peak cpu
    peak=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$scratch/time.txt")
    cpu=$(awk -F: '/(User|System) time \(seconds\)/ {t += $2} END {print t}' "$scratch/time.txt")
    awk -v ns=$((end - start)) -v kb="$peak" -v cpu="$cpu" \
        'BEGIN { printf "%.6f %d %.2f\n", ns / 1e9, kb, cpu }'
}

# Prints "median_seconds median_peak_kb median_cpu_seconds" over the runs.
median_of() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
measure() {
    local i
    for ((i = 0; i < runs; i++)); do
        run_once "$@"
    done >"$scratch/runs.txt"
    local column
    for column in 1 2 3; do
        cut -d' ' -f$column "$scratch/runs.txt" | median_of
    done | paste -sd' '

}

cat "$table" >/dev/null # the file comes from the page cache in every run
read -r wc_s _ _ < <(measure wc -l "$table")
mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
echo "table: $table, $mb MB; $runs runs each, medians; wc -l: $(awk -v t="$wc_s" 'BEGIN { printf "%.3f s", t }')"
printf "%-34s %8s %9s %9s %12s %8s\n" "what" "seconds" "MB/s" "x wc -l" "peak x file" "cpu s"

report() {
    local what=$1 seconds=$2 peak_kb=$3 cpu=$4
    awk -v w="$what" -v t="$seconds" -v kb="$peak_kb" -v b="$bytes" -v wc="$wc_s" -v c="$cpu" \
        'BEGIN { printf "%-34s %8.3f %9.1f %9.1f %12.2f %8.2f\n", w, t, b / 1e6 / t, t / wc,
                 kb * 1024 / b, c }'
}

read -r s kb cpu < <(measure "$vok" format "$table")
report "vok format" "$s" "$kb" "$cpu"
read -r s kb cpu < <(measure "$vok" check "$table")
report "vok check" "$s" "$kb" "$cpu"

# The editor's open and paint: a screenshot of the big table minus one of a tiny table, so that
# starting Qt and the window does not count; the peak likewise above the tiny table's.
read -r big_s big_kb big_cpu < <(measure "$vok" --screenshot "$scratch/big.png" "$table")
read -r tiny_s tiny_kb tiny_cpu < <(measure "$vok" --screenshot "$scratch/tiny.png" "$tiny")
open_s=$(awk -v a="$big_s" -v b="$tiny_s" 'BEGIN { printf "%.6f", a - b }')
open_cpu=$(awk -v a="$big_cpu" -v b="$tiny_cpu" 'BEGIN { printf "%.2f", a - b }')
report "vok --screenshot (open + paint)" "$open_s" $((big_kb - tiny_kb)) "$open_cpu"
awk -v a="$big_s" -v b="$tiny_s" -v kb="$big_kb" 'BEGIN {
    printf "  (screenshot of the big table %.3f s, of the tiny one %.3f s; whole process peak %.1f MB)\n",
           a, b, kb / 1024 }'
