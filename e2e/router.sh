#!/bin/bash
# README's steps for the file alone, taken from README and run by busybox's sh on a
# router board, in a folder that holds a release's SHA256SUMS and the board's file
# only, as a user downloads them: a copy with one byte changed answers FAILED and is
# not copied; the released file answers its OK alone, lands in /usr/bin with mode
# 755, and runs there.
#
#   e2e/router.sh BOARD    BOARD: mips or mipsel, with build/mips and build/mipsel built
set -eu
cd "$(dirname "$0")/.."
. e2e/boards/boards.sh
. e2e/boards/targets.sh
. scripts/tree.sh
BOARD=${1:?usage: e2e/router.sh BOARD}
board "$BOARD"
DIR=build/e2e/router/$BOARD
say() { echo "e2e-router[$BOARD]: $*"; }
fail() {
  say "FAIL: $*${log:+ ($log)}"
  exit 1
}

rm -rf "$DIR"
mkdir -p "$DIR/release" "$DIR/bin"
# The release's router files, named, stripped and summed as scripts/release does:
# the mipsel line in SHA256SUMS is the one that a loose match of the mips file takes.
for t in $(targets_where FILE '^mips'); do
  target "$t"
  [ -f "build/$t/korvel" ] || fail "no build/$t/korvel (make $t)"
  "$TRIPLE-objcopy" --strip-all --remove-section=.comment "build/$t/korvel" "$DIR/release/korvel-$version-$FILE"
done
(cd "$DIR/release" && LC_ALL=C sha256sum -- *) >"$DIR/bin/SHA256SUMS"

target "${RUNS%% *}"
file=korvel-$version-$FILE
cp "$DIR/release/$file" "$DIR/bin/$file.released"
cp "$DIR/release/$file" "$DIR/bin/$file.tampered"
off=$(($(wc -c <"$DIR/bin/$file.tampered") / 2))
byte=$(od -An -tu1 -j"$off" -N1 "$DIR/bin/$file.tampered")
printf '%b' "\\0$(printf %o $((byte ^ 1)))" |
  dd of="$DIR/bin/$file.tampered" bs=1 seek="$off" conv=notrunc status=none
[ "$(cmp -l "$DIR/bin/$file.released" "$DIR/bin/$file.tampered" | wc -l)" = 1 ] ||
  fail "the tampered copy does not differ in one byte"

# The steps as README gives them, with the two settings that it asks of the user:
# the release's version and the board's file.
steps=$(sed -n '/^    v=/,/chmod 755 \/usr\/bin\/korvel$/s/^    //p' README.md)
[ -n "$steps" ] || fail "README has no steps from v=... to chmod 755 /usr/bin/korvel"
steps=$(sed -e "1s/^v=[^ ]*\$/v=$version/" -e "2s/^f=korvel-\\\$v-mipsel\$/f=korvel-\$v-$FILE/" <<<"$steps")
[ "$(sed -n 1p <<<"$steps")" = "v=$version" ] && [ "$(sed -n 2p <<<"$steps")" = "f=korvel-\$v-$FILE" ] ||
  fail "README's steps do not start with v=VERSION and f=korvel-\$v-mipsel: $(head -n 2 <<<"$steps" | paste -sd ' ')"
printf '%s\n' "$steps" >"$DIR/bin/router-steps"

# Each case's answer leaves as lines of its own, the state of /usr/bin/korvel after it.
cat >"$DIR/session" <<SESSION
mkdir -p /usr/bin
for c in tampered released; do
  mkdir /tmp/\$c && cd /tmp/\$c
  cp /bin/SHA256SUMS .
  cp /bin/$file.\$c $file
  chmod 644 $file
  echo "@@R \$c"
  sh </bin/router-steps >/tmp/answer 2>&1
  echo "@@S \$?"
  sed 's/^/@@A /' /tmp/answer
  if [ -e /usr/bin/korvel ]; then
    echo "@@I \$(stat -c %a /usr/bin/korvel) \$(cmp -s /usr/bin/korvel /bin/$file.released && echo released)"
    /usr/bin/korvel -D 1 'Test Volume' 2>&1 | sed 's/^/@@K /'
  fi
done
SESSION

say "README's steps for $file"
e2e/boards/boot.sh "$BOARD" "$DIR/session" "$KORVEL_DEFAULT" "$DIR" "$DIR"/bin/*
log=$DIR/console.log
# What a case left: the lines of tag $2 (A, S, I or K) after its @@R line.
got() { awk -v c="$1" -v t="@@$2" '$1 == "@@R" { on = $2 == c; next } on && $1 == t { sub(/^[^ ]* ?/, ""); print }' "$log"; }

[ "$(got tampered S)" != 0 ] || fail "the steps end with status 0 on a tampered file"
got tampered A | grep -qx "$file: FAILED" || fail "no '$file: FAILED' for a tampered file: $(got tampered A | paste -sd '|')"
[ -z "$(got tampered I)" ] || fail "a tampered file is copied to /usr/bin/korvel"
[ "$(got released S)" = 0 ] || fail "the steps end with status $(got released S) on the released file"
[ "$(got released A)" = "$file: OK" ] || fail "the check answers '$(got released A | paste -sd '|')', not '$file: OK' alone"
[ "$(got released I)" = "755 released" ] || fail "/usr/bin/korvel is not the released file with mode 755: $(got released I)"
# card.hpp's values of the control.
[ "$(got released K)" = "Test Volume: 80 35" ] || fail "/usr/bin/korvel answers '$(got released K | paste -sd '|')'"
say "README's steps refuse a file with one byte changed ($file: FAILED, nothing copied), install the released one ($file: OK alone, mode 755) and it runs"
