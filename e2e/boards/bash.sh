#!/bin/bash
# Prints the path of Debian's bash-static for a board's architecture, fetched with
# apt-get download into build/e2e/bash/ARCH-RELEASE and fetched anew when apt offers
# another, through the apt configuration that e2e/boards/kit.sh makes for the release of
# the board's default generation.
#
#   e2e/boards/bash.sh BOARD
set -eu
cd "$(dirname "$0")/../.."
. e2e/boards/boards.sh
board "$1" >&2
dir=build/e2e/bash/$ARCH-$(suite_of "$KERNEL_DEFAULT")
version=$(apt_of "$KERNEL_DEFAULT" apt-cache policy "bash-static:$ARCH" | awk '$1 == "Candidate:" { print $2 }')
[ -n "$version" ] && [ "$version" != "(none)" ] ||
  { echo "e2e[$1]: apt offers no bash-static:$ARCH" >&2; exit 1; }
if [ ! -x "$dir/bash-static" ] || [ "$(cat "$dir/stamp" 2>/dev/null)" != "$version" ]; then
  mkdir -p build/e2e
  tmp=$(mktemp -d "build/e2e/bash-$ARCH.XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
  # apt and dpkg take one caller at a time, as in e2e/boards/kit.sh.
  (cd "$tmp" && exec 9>../apt.lock && flock 9 &&
    apt_of "$KERNEL_DEFAULT" apt-get download -qq "bash-static:$ARCH" 2>&1 |
    grep -v 'unsandboxed as root' >&2 || true)
  dpkg-deb -x "$tmp"/bash-static_*.deb "$tmp/x"
  mkdir -p "$dir"
  # Trixie's is in usr/bin.
  mv "$(find "$tmp/x" -path "*/bin/bash-static" -type f)" "$dir/bash-static"
  echo "$version" >"$dir/stamp"
fi
echo "$dir/bash-static"
