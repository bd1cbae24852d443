#!/usr/bin/env bash
# Fails when a source of app/ includes a header of a folder above its own. The order of the
# folders is the README's, lowest first: the folders it lists under "The code" as
# "  - `folder/` – …". A folder missing from that list fails too, so that the list stays whole.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}

floors=$(sed -n '/^## The code/,/^## /p' "$root/README.md" \
         | sed -nE 's#^  - `([a-z_/]+)/(<feature>/)?` .*#\1#p')
if (($(wc -l <<<"$floors") < 5)); then
  echo "include_order: the README's list of folders under \"The code\" was not found" >&2
  exit 1
fi

cd "$root/app"
# Every source alone, then each source with a header it includes by a path ("source header"),
# each judged by the rank of the longest listed folder holding it.
{
  find . \( -name '*.h' -o -name '*.cpp' \) -printf '%P\n'
  grep -rE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/[^"]+"' . \
    | sed -E 's#^\./([^:]+):[^"]*"([^"]+)".*#\1 \2#'
} | awk -v floors="$floors" '
  BEGIN { count = split(floors, floor, "\n") }
  function rank(path,    i, best, length_) {
    best = -1; length_ = 0
    for (i = 1; i <= count; i++)
      if (index(path, floor[i] "/") == 1 && length(floor[i]) > length_) { best = i; length_ = length(floor[i]) }
    return best
  }
  {
    own = rank($1)
    if (own < 0) {
      if (!($1 in reported)) print "include_order: app/" $1 " lies in no folder of the README'"'"'s list" > "/dev/stderr"
      reported[$1] = 1; failed = 1; next
    }
    if (NF < 2) next
    r = rank($2)
    if (r < 0) {
      print "include_order: app/" $1 " includes " $2 ", of no folder of the README'"'"'s list" > "/dev/stderr"; failed = 1
    } else if (r > own) {
      print "include_order: app/" $1 " (" floor[own] "/) includes " $2 ", of " floor[r] "/ above it" > "/dev/stderr"; failed = 1
    }
  }
  END { exit failed }'
