#!/usr/bin/env bash
# The README and the pages in docs/ hold together: every relative link leads
# to a file that exists, every #anchor to a heading of that file (as GitHub
# makes anchors of headings), and every page in docs/ is linked from the
# README, so text moved between them cannot leave a reader at a dead end.
set -euo pipefail

source_dir=${1:?usage: docs_links_test.sh SOURCE_DIR}
cd "$source_dir"
failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }

# anchors FILE: GitHub's anchor of each heading, one a line.
anchors() {
  grep -E '^#{1,6} ' "$1" | sed -E 's/^#+ +//' | tr '[:upper:]' '[:lower:]' |
    sed -E 's/[^a-z0-9 _-]//g; s/ /-/g'
}

pages=(README.md docs/*.md)
checked=0
for page in "${pages[@]}"; do
  dir=$(dirname "$page")
  # Each "](target)" of a Markdown link or picture, outside code blocks.
  while IFS= read -r target; do
    case "$target" in http://* | https://* | mailto:*) continue ;; esac
    checked=$((checked + 1))
    file=${target%%#*}
    anchor=
    [[ $target == *'#'* ]] && anchor=${target#*#}
    [ -n "$file" ] && path="$dir/$file" || path=$page
    if [ ! -e "$path" ]; then fail "$page links to $target: no such file"; continue; fi
    if [ -n "$anchor" ] && ! anchors "$path" | grep -qxF -- "$anchor"; then
      fail "$page links to $target: $path has no heading with that anchor"
    fi
  done < <(awk '/^```/ { code = !code; next } !code' "$page" | grep -oE '\]\([^) ]+\)' | sed -E 's/^\]\(//; s/\)$//')
done
for page in docs/*.md; do
  grep -qF "]($page)" README.md || fail "README.md does not link to $page"
done
[ "$checked" -gt 0 ] || fail "no links found"
[ "$failures" -eq 0 ] && echo "docs_links: $checked links lead where they say, and the README links every page in docs/"
exit "$failures"
