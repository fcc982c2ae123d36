#!/usr/bin/env bash
# Runs every command line that README.md, docs/*.md and docs/manual/*.html show, and compares
# what it prints and its exit status with what the document shows, so that the documents cannot
# drift from the program.
#
#   scripts/check_docs.sh VOK [DOCUMENT...]
#
# VOK is the built executable; without DOCUMENTs every document is checked. With VOK_DOCS_NO_GUI
# set (a build without the editor) the lines that take a picture of the window are not run. Exit status 0 when
# every command does what its document shows, 1 otherwise (each difference is listed with the
# document's file and line), 2 for a usage error.
#
# What counts as a command line, in a code block (a ``` fence or a 4-space indented block in
# Markdown, <pre><code> in HTML; <pre><samp> is a picture of a window, not a command):
# - a line that begins with "$ ": the command; the lines after it, up to the next "$ " line or
#   the end of the block, are what it prints (standard output and standard error, in order).
#   Nothing shown means it prints nothing. Trailing empty lines do not count.
# - in a block without "$ " lines: every line of a ```sh fence (but comments), and elsewhere each
#   line that begins with "vok " or "git ": a command whose output is not shown, so only its
#   exit status is checked.
# A command must exit with 0, unless the next one is "echo $?": that one prints the status, to
# be compared like any output. Code blocks without a "$ " line (file contents, settings) are
# not run.
#
# Each document runs in a scratch folder of its own, in order, as a reader would type the lines:
# `vok` and `build/default/bin/vok` are VOK, examples/ and parts/ hold the example tables, and
# the files of tests/data/docs/ (the tables the documents name, such as broken.vok) lie at its
# top. A line that opens the editor window is listed as not run: the window waits for its user. The folder is a git repository, for the set-up lines of the git pages. Nothing is written
# outside it. To cover a new example, put the files it reads into tests/data/docs/.
set -uo pipefail

if [ $# -lt 1 ]; then
    echo "usage: scripts/check_docs.sh VOK [DOCUMENT...]" >&2
    exit 2
fi
vok=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
if [ ! -x "$vok" ]; then
    echo "check_docs: '$vok' is not an executable" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
documents=("$@")
if [ ${#documents[@]} -eq 0 ]; then
    documents=("$source_dir/README.md" "$source_dir"/docs/*.md "$source_dir"/docs/manual/*.html)
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vok-docs-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The command lines of a document, one record per line: "C<TAB>LINE<TAB>COMMAND" for a command
# whose output is compared, "O<TAB>TEXT" for each line it is shown to print, and
# "S<TAB>LINE<TAB>COMMAND" for one whose exit status alone is checked.
extract() {
    awk '
    function decode(s) {
        gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
        gsub(/&#x27;/, "'"'"'", s); gsub(/&#39;/, "'"'"'", s); gsub(/&amp;/, "\\&", s)
        return s
    }
    function keep(s) { lines[++count] = s; at[count] = FNR; if (s ~ /^\$ /) prompted = 1 }
    function open_block(sh) { block = 1; count = 0; prompted = 0; shell = sh }
    # A block with "$ " lines shows commands and their output; one without shows bare command
    # lines (every line of a sh fence, else those that begin with vok or git) or no command.
    function close_block(   i, command) {
        command = 0
        for (i = 1; i <= count; ++i) {
            if (prompted) {
                if (lines[i] ~ /^\$ /) {
                    printf "C\t%d\t%s\n", at[i], substr(lines[i], 3)
                    command = 1
                } else if (command) {
                    printf "O\t%s\n", lines[i]
                }
            } else if (gitsection) {
                # The git section works in a repository with history: the git test of the
                # command line (GitManual) runs each of its lines there.
                continue
            } else if (shell ? lines[i] !~ /^[ \t]*(#|$)/ : lines[i] ~ /^(vok|git) /) {
                printf "S\t%d\t%s\n", at[i], lines[i]
            }
        }
        block = 0; indented = 0
    }
    html {
        s = $0
        if (!block && s ~ /<h2/) gitsection = (s ~ /<h2 id="git">/)
        if (!block) {
            start = index(s, "<pre><code>")
            if (start == 0) next
            s = substr(s, start + 11)
            open_block(0)
        }
        end = index(s, "</code></pre>")
        if (end > 0) {
            if (end > 1) keep(decode(substr(s, 1, end - 1)))
            close_block()
            next
        }
        keep(decode(s))
        next
    }
    {
        if (block && !indented) {
            if ($0 ~ /^[ ]*```/) { close_block(); next }
            keep($0)
            next
        }
        if ($0 ~ /^[ ]*```/) {
            open_block($0 ~ /^[ ]*```(sh|bash|shell)[ ]*$/)
            next
        }
        if (indented && $0 !~ /^    /) close_block()
        if (!block && $0 ~ /^    (\$|vok|git) /) { open_block(0); indented = 1 }
        if (indented) keep(substr($0, 5))
    }
    END { if (block) close_block() }
    ' html="$2" "$1"
}

# A scratch folder as the document's reader would have it.
prepare() {
    local dir=$1
    mkdir -p "$dir/work/build/default/bin" "$dir/bin" "$dir/home/.config" "$dir/home/run" \
        "$dir/tmp" "$dir/work/parts"
    chmod 700 "$dir/home/run"
    ln -s "$vok" "$dir/bin/vok"
    ln -s "$vok" "$dir/work/build/default/bin/vok"
    cp -R "$source_dir/examples" "$dir/work/examples"
    cp "$source_dir"/examples/*.vok "$dir/work/parts/"
    if [ -d "$source_dir/tests/data/docs" ]; then
        cp -R "$source_dir/tests/data/docs/." "$dir/work/"
    fi
    git -C "$dir/work" init -q 2>/dev/null
}

# Whether the command starts the editor (vok without a tool, --help, --version or --screenshot).
opens_window() {
    local -a words
    read -r -a words <<<"$1"
    [[ ${words[0]-} =~ ^(\./)?(build/default/bin/)?vok$ ]] || return 1
    case ${words[1]-} in
    format | check | diff | merge | export | import | --help | --version | -h)
        return 1 ;;
    --screenshot*)
        # A build without the editor has no window to take a picture of.
        [ -n "${VOK_DOCS_NO_GUI-}" ] && return 0
        return 1 ;;
    esac
    return 0
}

failures=0
commands=0
skipped=()
fail() {
    echo "$1" >&2
    failures=$((failures + 1))
}

# Compares what a command printed (file $3) with what the document shows ($4, one line each).
compare() {
    local where=$1 command=$2 actual_file=$3 expected=$4
    local actual
    actual=$(cat "$actual_file")
    # $(...) drops trailing line feeds; so does the comparison, on both sides.
    expected=$(printf '%s' "$expected" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
    if [ "$actual" == "$expected" ]; then
        return
    fi
    local n=1 a e
    local -a al el
    mapfile -t al <<<"$actual"
    mapfile -t el <<<"$expected"
    [ -z "$actual" ] && al=()
    [ -z "$expected" ] && el=()
    while :; do
        a=${al[n - 1]-}
        e=${el[n - 1]-}
        if [ $n -gt ${#al[@]} ] && [ $n -gt ${#el[@]} ]; then
            break
        fi
        if [ $n -gt ${#el[@]} ]; then
            fail "$where: \$ $command
  prints more than the document shows, from line $n of its output:
  program:  $a"
            return
        fi
        if [ $n -gt ${#al[@]} ]; then
            fail "$where: \$ $command
  prints less than the document shows, from line $n of its output:
  document: $e"
            return
        fi
        if [ "$a" != "$e" ]; then
            fail "$where: \$ $command
  line $n of its output differs:
  document: $e
  program:  $a"
            return
        fi
        n=$((n + 1))
    done
}

for document in "${documents[@]}"; do
    name=${document#"$source_dir/"}
    html=0
    [[ $document == *.html ]] && html=1
    mapfile -t records < <(extract "$document" "$html")
    [ ${#records[@]} -eq 0 ] && continue
    dir=$(mktemp -d "$scratch/doc-XXXXXX")
    prepare "$dir"
    # The commands with their shown output, in order.
    cmd_lines=()
    cmd_texts=()
    cmd_outputs=()
    cmd_shown=()
    for record in "${records[@]}"; do
        if [[ $record == [CS]$'\t'* ]]; then
            rest=${record#?$'\t'}
            cmd_lines+=("${rest%%$'\t'*}")
            cmd_texts+=("${rest#*$'\t'}")
            cmd_outputs+=("")
            cmd_shown+=("${record:0:1}")
        else
            last=$((${#cmd_outputs[@]} - 1))
            cmd_outputs[last]+="${record#O$'\t'}"$'\n'
        fi
    done
    status=0
    for i in "${!cmd_texts[@]}"; do
        command=${cmd_texts[i]}
        where="$name:${cmd_lines[i]}"
        commands=$((commands + 1))
        if [ "$command" == 'echo $?' ]; then
            echo "$status" >"$dir/out"
        elif opens_window "$command"; then
            # The editor waits for its user: such a line is shown, not run.
            skipped+=("$where: \$ $command")
            continue
        else
            (cd "$dir/work" && env -i PATH="$dir/bin:/usr/bin:/bin" HOME="$dir/home" \
                XDG_CONFIG_HOME="$dir/home/.config" XDG_RUNTIME_DIR="$dir/home/run" \
                TMPDIR="$dir/tmp" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
                GIT_CONFIG_NOSYSTEM=1 bash -c "$command") >"$dir/out" 2>&1 </dev/null
            status=$?
            next=$((i + 1))
            if [ $status -ne 0 ] && [ "${cmd_texts[next]-}" != 'echo $?' ]; then
                fail "$where: \$ $command
  exits with $status; the document shows no status, so 0 is expected
  (show it with a following \"\$ echo \$?\" line)"
            fi
        fi
        if [ "${cmd_shown[i]}" == C ]; then
            compare "$where" "$command" "$dir/out" "${cmd_outputs[i]}"
        fi
    done
done

for line in "${skipped[@]}"; do
    echo "check_docs: not run, it opens the editor: $line"
done
if [ $failures -gt 0 ]; then
    echo "check_docs: $failures of $commands documented commands differ from the documents" >&2
    exit 1
fi
echo "check_docs: $commands documented commands do what the documents show"
