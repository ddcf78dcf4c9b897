#!/usr/bin/env bash
# Lints what the compiler does not see: every shell script (bash -n and shellcheck), merge
# conflict markers left in the tree, the menu entry (desktop-file-validate), the AppStream
# data (appstreamcli), the manual pages (mandoc -T lint and man --warnings at 80 columns)
# and the bash completion (loads and completes in a bare bash, without the
# bash-completion package). Prints each finding; exit status 1 when there is one.
#
#   scripts/lint.sh [CHECK...]     CHECK: shell markers desktop appstream man completion
#                                  (default: all)
#   ZV350CTL=build/app/zv350ctl/zv350ctl scripts/lint.sh completion
#                                  also checks the words offered, with that program
# The tools come from `scripts/install-deps.sh tests`. Exit status 77 when a tool a
# chosen check needs is missing (a test runner's "skipped").
# shellcheck disable=SC2317  # the checks are called by their names, at the end
set -euo pipefail
cd "$(dirname "$0")/.."
checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=(shell markers desktop appstream man completion)
failed=0
fail() { echo "lint: $*" >&2; failed=1; }
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    echo "lint: $tool is missing (scripts/install-deps.sh tests installs it)" >&2
    exit 77
  done
}

# Tracked files, or every file when this is no git checkout (an unpacked source tree).
tree_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files
  else
    find . -type f -not -path './build*' -not -path './.git/*' -printf '%P\n'
  fi
}

shell_scripts() {
  tree_files | while IFS= read -r file; do
    [ -f "$file" ] || continue
    case $file in
      *.sh|*.bash-completion|.ci/run) echo "$file" ;;
      *) head -n 1 "$file" 2>/dev/null | grep -qE '^#!.*\b(ba|da)?sh\b' && echo "$file" ;;
    esac
  done
}

check_shell() {
  need shellcheck
  local scripts=()
  mapfile -t scripts < <(shell_scripts)
  for script in "${scripts[@]}"; do
    bash -n "$script" || fail "$script: bash -n found a syntax error"
  done
  shellcheck -x -s bash "${scripts[@]}" || fail "shellcheck reports the findings above"
}

check_markers() {
  local found
  # Only whole marker lines as git writes them, so that a text may still mention them.
  found=$(tree_files | while IFS= read -r file; do
    if [ -f "$file" ]; then grep -IHnE '^(<{7}|>{7})( |$)|^={7}$' "$file" || true; fi
  done)
  [ -z "$found" ] || fail "merge conflict markers:"$'\n'"$found"
}

check_desktop() {
  need desktop-file-validate
  desktop-file-validate data/zv350.desktop || fail "data/zv350.desktop does not validate"
}

check_appstream() {
  need appstreamcli
  appstreamcli validate --no-net data/*.metainfo.xml >/dev/null ||
    fail "$(appstreamcli validate --no-net data/*.metainfo.xml 2>&1)"
}

check_man() {
  need mandoc man
  local output
  for page in data/man/*.[1-8]; do
    output=$(mandoc -T lint -W style "$page" 2>&1) || true
    [ -z "$output" ] || fail "$output"
    # man-db's own run through groff at the width of a common terminal.
    output=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || true
    [ -z "$output" ] || fail "$page at 80 columns: $output"
  done
}

# Sources the completion in a bash without any profile (no bash-completion helpers) and
# presses Tab after `$1`; prints what it offers, one word a line, and any error.
complete_words() {
  # shellcheck disable=SC2016  # the script runs in the inner bash, which expands it
  env -i PATH="$PATH" ZV350CTL="${ZV350CTL:-}" bash --norc --noprofile -c '
    source data/zv350ctl.bash-completion
    complete -p zv350ctl >/dev/null
    program=${ZV350CTL:-zv350ctl}
    read -ra COMP_WORDS <<<"$program $1"
    [[ $1 == *" " || -z $1 ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _zv350ctl
    printf "%s\n" "${COMPREPLY[@]}"' completion "$1" 2>&1
}

check_completion() {
  local words
  for line in "" "--" "scan --" "autoscan "; do
    words=$(complete_words "$line") || fail "completion after '$line' failed: $words"
    grep -q "command not found\|syntax error" <<<"$words" && fail "completion after '$line': $words"
    [ -z "$(sort <<<"$words" | uniq -d)" ] || fail "completion after '$line' offers a word twice: $words"
    grep -qE '[:,]$' <<<"$words" && fail "completion after '$line' offers a bogus word: $words"
  done
  [ -n "${ZV350CTL:-}" ] || return 0
  [ "$(complete_words "sc")" = scan ] || fail "completion of 'sc' is not scan: $(complete_words "sc")"
  grep -qx -- "--nic" <<<"$(complete_words "scan --")" || fail "completion of scan's options lacks --nic"
  [ "$(complete_words "autoscan ")" = $'off\non' ] || [ "$(complete_words "autoscan ")" = $'on\noff' ] ||
    fail "completion of autoscan is not on/off: $(complete_words "autoscan ")"
}

for check in "${checks[@]}"; do
  case $check in
    shell|markers|desktop|appstream|man|completion) "check_$check" ;;
    *) echo "lint: unknown check $check" >&2; exit 2 ;;
  esac
done
[ $failed -eq 0 ] && echo "lint: ${checks[*]}: clean"
exit $failed
