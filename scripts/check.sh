#!/usr/bin/env bash
# Format and static checks: clang-format (no difference allowed) on every C++ file of the tree, and
# clang-tidy (no finding allowed, the checks in .clang-tidy) on the files that differ from the base:
# what a branch adds to origin/main, or on main itself the last commit (HEAD~1). Uncommitted
# changes count too. Uses the dev build's compile_commands.json (configures it when missing).
#   scripts/check.sh            check the files changed since the base
#   scripts/check.sh FILE...    check these files
# Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in clang-format clang-tidy; do
  command -v "$tool" >/dev/null || { echo "check: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done

if [ $# -gt 0 ]; then
  files=("$@")
else
  # On a branch: what it adds to main. On main itself (a fresh clone, CI): the last commit.
  if base=$(git merge-base HEAD origin/main 2>/dev/null) && [ "$base" != "$(git rev-parse HEAD)" ]; then
    what="origin/main"
  elif base=$(git rev-parse --verify --quiet HEAD~1); then
    what="HEAD~1"
  elif [ "$(git rev-parse --is-shallow-repository)" = "true" ]; then
    echo "check: a shallow clone without HEAD~1 has no base to compare with; name the files to check" >&2
    exit 0
  else
    base=$(git hash-object -t tree /dev/null)  # a single commit: everything is new
    what="the empty tree"
  fi
  mapfile -t files < <(git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.hpp')
  echo "check: ${#files[@]} C++ file(s) changed since $what (${base:0:12})"
fi

status=0
echo "== clang-format"
if [ $# -gt 0 ]; then
  formatted=("${files[@]}")
else
  mapfile -t formatted < <(git ls-files -- '*.cpp' '*.hpp')
fi
clang-format --dry-run -Werror "${formatted[@]}" || status=1

echo "== clang-tidy"
if [ ${#files[@]} -eq 0 ]; then
  [ $status -eq 0 ] && echo "check: no findings"
  exit $status
fi
db=build/dev
if [ ! -f "$db/compile_commands.json" ]; then
  cmake --preset dev >/dev/null
fi
# Sources are checked as they are compiled; a changed header through the source of the same name, or
# else through the first source that includes it. Findings count only in the changed files.
sources=()
headers=()
for f in "${files[@]}"; do
  case "$f" in
    *.cpp) sources+=("$f") ;;
    *.hpp)
      headers+=("$f")
      pair="${f%.hpp}.cpp"
      if [ -f "$pair" ]; then
        sources+=("$pair")
      else
        user=$(git grep -l --fixed-strings "#include \"$f\"" -- '*.cpp' | sed -n 1p || true)
        if [ -n "$user" ]; then
          sources+=("$user")
        else
          echo "check: no source includes $f; clang-tidy skips it"
        fi
      fi
      ;;
  esac
done
filter='^$'
if [ ${#headers[@]} -gt 0 ]; then
  filter="$(printf '%s|' "${headers[@]}" | sed 's/[.]/\\./g; s/|$//')"
  filter="/(${filter})\$"
fi
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u)
known=$(python3 -c 'import json,sys; print("\n".join(e["file"] for e in json.load(open(sys.argv[1]))))' \
  "$db/compile_commands.json")
for src in "${sources[@]}"; do
  if ! grep -qxF "$PWD/$src" <<<"$known"; then
    echo "check: $src is not in the build; clang-tidy skips it"
    continue
  fi
  # Asio enables coroutines under clang only with libc++'s headers; the build's libstdc++ has them too.
  # The compiler's own warnings are the build's business (-Werror in CI), not clang's here.
  clang-tidy -p "$db" --quiet --header-filter="$filter" --extra-arg=-DASIO_HAS_CO_AWAIT=1 --extra-arg=-Wno-error \
    "$src" 2>/dev/null || status=1
done
[ $status -eq 0 ] && echo "check: no findings"
exit $status
