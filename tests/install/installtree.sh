#!/usr/bin/env bash
# installtree.sh BUILD CMAKE: `cmake --install` into a temporary prefix, then
# each installed program runs from there, with every store in the same folder.
set -euo pipefail
build=$1
cmake=${2:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install_tree: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
bin=$work/prefix/bin
for program in stowmaster shelfwarden stowpack; do
  [ -x "$bin/$program" ] || fail "$program was not installed into $bin"
done

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
  XDG_CACHE_HOME=$work/cache XDG_CONFIG_DIRS=$work/system XDG_RUNTIME_DIR=$work/runtime \
  ALLUSERSPROFILE=$work/allusers
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_DIRS" "$ALLUSERSPROFILE"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$bin/stowpack" --help > "$work/help.txt" || fail "stowpack --help failed"
grep -q "stowpack" "$work/help.txt" || fail "stowpack --help printed no usage"

# A small package made by the installed stowpack, checked by it too.
mkdir -p "$work/src/Keys"
head -c 50000 /dev/urandom > "$work/src/Keys/grand.bin"
"$bin/stowpack" build --quiet --title "Install Check" --product "Install Check" \
  "$work/src" "$work/media" || fail "stowpack build failed"
"$bin/stowpack" verify "$work/media" >/dev/null || fail "stowpack verify failed"

# A command-line action runs to its end without a window.
"$bin/shelfwarden" -rescan || fail "shelfwarden -rescan exited with $?"
[ -s "$ALLUSERSPROFILE/.pxoscantool_dornwick_path" ] || fail "shelfwarden did not record its path"

# Without a package.info beside it Stowmaster asks for one and waits: still
# running after a few seconds means it started (a missing library or a crash
# ends it at once).
status=0
timeout 5 "$bin/stowmaster" || status=$?
[ "$status" -eq 124 ] || fail "stowmaster ended with $status instead of waiting for package.info"
echo "install_tree: stowmaster, shelfwarden and stowpack run from $bin"
