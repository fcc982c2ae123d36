#!/usr/bin/env bash
# Whole-process figures of every command-line tool and of the editor's open, each beside the
# plain tools that do a like job on the same input in the same run: median wall time of several
# runs, MB/s, the time as a multiple of each peer's, and peak resident memory as a multiple of
# the inputs' size. With more than one size, each command's growth exponent k follows, from
# time ~ size^k between the smallest and the largest size (1 is linear).
#
#   bench/whole_process.sh [-n RUNS] [-b BUILD_DIR] [-s "SIZES"] [-c CPUS]
#
# SIZES are multiples of the generated table of 1,000 parts x 200 rows (about 27 MB); the
# default "1 4 16" is 27, 107 and 430 MB. -c CPUS pins every process (taskset -c CPUS). Tables
# are generated into a temporary folder. Other work on the machine makes single runs noisy; the
# medians are what to compare.
set -euo pipefail

runs=5
build=build/default
sizes="1 4 16"
cpus=
while getopts "n:b:s:c:" opt; do
    case $opt in
    n) runs=$OPTARG ;;
    b) build=$OPTARG ;;
    s) sizes=$OPTARG ;;
    c) cpus=$OPTARG ;;
    *)
        echo "usage: $0 [-n RUNS] [-b BUILD_DIR] [-s SIZES] [-c CPUS]" >&2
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
tiny=$here/examples/resistors.vok
export QT_QPA_PLATFORM=offscreen
pin=()
if [[ -n $cpus ]]; then
    pin=(taskset -c "$cpus")
fi
python=$(command -v python3 || true)

# Runs the command once; prints "seconds peak_kb cpu_seconds" (user plus system time, which other
# work on the machine disturbs less than the wall time). Exit status 1 (tables that differ, a
# merge with conflicts, a table that fails its check) is a result, not an error of the script.
run_once() {
    local start end status=0
    start=$(date +%s%N)
    "${pin[@]}" /usr/bin/time -v -o "$scratch/time.txt" "$@" >/dev/null 2>"$scratch/stderr.txt" ||
        status=$?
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

median_of() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
# Prints "median_seconds median_peak_kb median_cpu_seconds" over the runs.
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

# Peers' median seconds, by name, for the size being measured.
declare -A peer
# Each command's median seconds and input bytes, by "command@size", for the growth exponents.
declare -A took bytes_of
commands=()

# measure_peer NAME COMMAND...: the peer's median time.
measure_peer() {
    local name=$1 s
    shift
    read -r s _ _ < <(measure "$@")
    peer[$name]=$s
}

# report WHAT SIZE INPUT_BYTES SECONDS PEAK_KB CPU PEER...: one line, with the ratio of the
# time to each named peer's (above 1: slower than the peer).
report() {
    local what=$1 size=$2 in_bytes=$3 seconds=$4 peak_kb=$5 cpu=$6
    shift 6
    local ratios="" name
    for name in "$@"; do
        ratios+=$(awk -v n="$name" -v t="$seconds" -v p="${peer[$name]}" \
            'BEGIN { printf "  %s %.2fx", n, t / p }')
    done
    awk -v w="$what" -v t="$seconds" -v kb="$peak_kb" -v b="$in_bytes" -v c="$cpu" -v r="$ratios" \
        'BEGIN { printf "%-26s %8.3f %8.1f %7.2f %6.2f %s\n", w, t, b / 1e6 / t, kb * 1024 / b, c, r }'
    took[$what@$size]=$seconds
    bytes_of[$what@$size]=$in_bytes
    if [[ $size == "${sizes%% *}" ]]; then
        commands+=("$what")
    fi
}

# changed IN OUT ROW: a copy of IN with one row in every 200 lines given other injected values,
# of the same length, so that diff and merge have changes spread over every part.
changed() {
    awk -v row="$3" 'NR % 200 == row { sub(/MPN-/, "CHG-") } { print }' "$1" >"$2"
}

for size in $sizes; do
    dir=$scratch/$size
    mkdir -p "$dir"
    table=$dir/table.vok
    "$build/bin/vok_make_table" "$table" $((1000 * size)) 200
    changed "$table" "$dir/ours.vok" 37
    changed "$table" "$dir/theirs.vok" 137
    "$vok" export "$table" -o "$dir/table.json"
    "$vok" export "$table" --format csv -o "$dir/table.csv"
    first_part=$(awk -F"'" '/^PART / { print $2; exit }' "$table")
    "$vok" export "$table" --part "$first_part" --format csv -o "$dir/part.csv"
    bytes=$(stat -c %s "$table")
    json_bytes=$(stat -c %s "$dir/table.json")
    csv_bytes=$(stat -c %s "$dir/table.csv")
    cat "$table" "$dir/ours.vok" "$dir/theirs.vok" "$dir/table.json" "$dir/table.csv" >/dev/null

    measure_peer wc wc -l "$table"
    measure_peer cat cat "$table"
    measure_peer awk awk -F"|" '{ n += NF } END { print n }' "$table"
    measure_peer diff diff "$table" "$dir/ours.vok"
    measure_peer git-diff git diff --no-index "$table" "$dir/ours.vok"
    measure_peer merge-file git merge-file -p "$dir/ours.vok" "$table" "$dir/theirs.vok"
    py_peers=()
    if [[ -n $python ]]; then
        measure_peer py-json "$python" -c \
            'import json, sys; json.dump(json.load(open(sys.argv[1])), sys.stdout)' "$dir/table.json"
        measure_peer py-csv "$python" -c \
            'import csv, sys; csv.writer(sys.stdout).writerows(csv.reader(open(sys.argv[1], newline="")))' \
            "$dir/table.csv"
        py_peers=(py-json)
    fi

    echo
    awk -v b="$bytes" -v r="$runs" -v c="${cpus:-any}" 'BEGIN {
        printf "table: %.1f MB; %d runs each, medians; cpus: %s\n", b / 1e6, r, c }'
    printf "%-26s %8s %8s %7s %6s  %s\n" "what" "seconds" "MB/s" "peak x" "cpu s" "time x peer's"

    read -r s kb cpu < <(measure "$vok" format "$table")
    report "format" "$size" "$bytes" "$s" "$kb" "$cpu" wc cat awk
    read -r s kb cpu < <(measure "$vok" check "$table")
    report "check" "$size" "$bytes" "$s" "$kb" "$cpu" wc awk
    # The editor's open and paint: a screenshot of the table minus one of a tiny table, so that
    # starting Qt and the window does not count; the peak is the whole process's.
    read -r big_s big_kb big_cpu < <(measure "$vok" --screenshot "$dir/big.png" "$table")
    read -r tiny_s _ tiny_cpu < <(measure "$vok" --screenshot "$dir/tiny.png" "$tiny")
    open_s=$(awk -v a="$big_s" -v b="$tiny_s" 'BEGIN { printf "%.6f", a - b }')
    open_cpu=$(awk -v a="$big_cpu" -v b="$tiny_cpu" 'BEGIN { printf "%.2f", a - b }')
    report "open+paint" "$size" "$bytes" "$open_s" "$big_kb" "$open_cpu" wc
    read -r s kb cpu < <(measure "$vok" diff "$table" "$dir/ours.vok")
    report "diff" "$size" $((2 * bytes)) "$s" "$kb" "$cpu" diff git-diff
    read -r s kb cpu < <(measure "$vok" merge "$table" "$dir/ours.vok" "$dir/theirs.vok" \
        -o "$dir/merged.vok")
    report "merge" "$size" $((3 * bytes)) "$s" "$kb" "$cpu" merge-file
    read -r s kb cpu < <(measure "$vok" export "$table")
    report "export json" "$size" "$bytes" "$s" "$kb" "$cpu" "${py_peers[@]}"
    read -r s kb cpu < <(measure "$vok" export "$table" --format csv)
    report "export csv" "$size" "$bytes" "$s" "$kb" "$cpu" ${python:+py-csv}
    read -r s kb cpu < <(measure "$vok" import "$dir/table.json" -o "$dir/imported.vok")
    report "import json" "$size" "$json_bytes" "$s" "$kb" "$cpu" "${py_peers[@]}"
    # A part's rows replaced from CSV: the whole table is read and written.
    read -r s kb cpu < <(measure "$vok" import "$dir/part.csv" --part "$first_part" \
        --into "$table" -o "$dir/replaced.vok")
    report "import csv (one part)" "$size" "$bytes" "$s" "$kb" "$cpu" ${python:+py-csv}
    echo "  (MB/s and peak of import json are of the JSON, $((json_bytes / 1000000)) MB; diff's of" \
        "both inputs, merge's of all three; the CSV peer reads and writes the whole table's" \
        "CSV, $((csv_bytes / 1000000)) MB)"
    rm -f "$dir"/*.png "$dir/merged.vok" "$dir/imported.vok" "$dir/replaced.vok"
done

read -r -a all <<<"$sizes"
if ((${#all[@]} > 1)); then
    low=${all[0]}
    high=${all[${#all[@]} - 1]}
    echo
    echo "growth exponent k (time ~ size^k) from x$low to x$high:"
    for what in "${commands[@]}"; do
        awk -v w="$what" -v t1="${took[$what@$low]}" -v t2="${took[$what@$high]}" \
            -v b1="${bytes_of[$what@$low]}" -v b2="${bytes_of[$what@$high]}" \
            'BEGIN { printf "  %-26s %.2f\n", w, log(t2 / t1) / log(b2 / b1) }'
    done
fi
