# The steps that the recipes making a folder of build/ from Debian's packages share:
# scripts/musl-build, scripts/musl-fetch, e2e/boards/linux.sh and e2e/boards/busybox.sh
# source it after `set -eu` and keep only their source, configuration and build. The
# folder is kept under a key of the versions apt offers and a hash of the recipe and of
# this file, and made again when either changes. Sourcing it moves to the tree's top
# and sources e2e/boards/boards.sh; then, in the order a recipe calls them:
#
#   TAG=...                     what say and die print first
#   recipe OUT KERNEL           waits for OUT's lock; readies the apt configuration of
#                               generation KERNEL's release, which the calls below use
#   candidate PKG               the version of PKG that apt offers
#   source_candidate PKG        the version of the source package PKG that apt offers
#   key TEXT [FILE...]          KEY: TEXT and a hash of the recipe, this file and FILEs
#   current                     whether OUT's stamp holds KEY
#   scratch                     tmp, a folder beside OUT, removed at the end
#   fetch ARGS...               apt-get ARGS in tmp
#   unpack_debs DIR PKG=VER...  the packages, downloaded and unpacked into DIR
#   unpack_source PKG VERSION   the folder of the source package, unpacked in tmp
#   logged MESSAGE CMD...       CMD with its output in tmp/log: its tail and MESSAGE
#                               when it fails; every 20 s the line that the recipe's
#                               progress function prints, if it has one
#   "$build_turn" CMD...        CMD, which compiles, in its turn (scripts/build-turn)
#   place DIR                   DIR, with KEY as its stamp, becomes OUT whole
#
# kernel_of SUITE names the generation of a Debian release.

# Before the cd: the recipe's path may be the caller's folder's.
RECIPE=$(realpath "$0")
FROM_DEBIAN=$(realpath "${BASH_SOURCE[0]}")
cd "$(dirname "$FROM_DEBIAN")/.."
# A build takes the cores itself, not the job server of a make that runs it: in its
# turn with the tree's others, from any folder.
unset MAKEFLAGS MFLAGS MAKELEVEL
build_turn=$PWD/scripts/build-turn
. e2e/boards/boards.sh

TAG=${TAG:-$(basename "$0")}
say() { echo "$TAG: $*" >&2; }
die() { echo "$TAG: error: $*" >&2; exit 1; }

kernel_of() {
  local k
  for k in $KERNELS_ALL; do
    [ "$(suite_of "$k")" != "$1" ] || { echo "$k"; return 0; }
  done
  die "no kernel generation of e2e/boards/boards.sh is $1's ($KERNELS_ALL)"
}

# apt takes one caller at a time, as in e2e/boards/kit.sh; so does each recipe's folder,
# and a caller that waited finds it made.
locked() { flock 9; "$@"; local rc=$?; flock -u 9; return $rc; }
recipe() {
  OUT=$1 APT_KERNEL=$2
  mkdir -p build/e2e "$(dirname "$OUT")"
  exec 8>"$OUT.lock" 9>build/e2e/apt.lock
  flock 8
  locked apt_ready "$APT_KERNEL"
}

candidate() {
  local v
  v=$(locked apt_of "$APT_KERNEL" apt-cache policy "$1" | awk '$1 == "Candidate:" { print $2 }')
  [ -n "$v" ] && [ "$v" != "(none)" ] || die "apt offers no $1"
  echo "$v"
}
source_candidate() {
  local v
  v=$(locked source_version "$APT_KERNEL" "$1")
  [ -n "$v" ] || die "apt offers no $1 source package"
  echo "$v"
}

key() {
  local text=$1
  shift
  KEY="$text $(cat "$RECIPE" "$FROM_DEBIAN" "$@" | sha256sum | cut -c1-16)"
}
current() { [ "$(cat "$OUT/stamp" 2>/dev/null)" = "$KEY" ]; }

scratch() {
  tmp=$(mktemp -d "$PWD/$OUT.XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
}

fetch() {
  (cd "$tmp" && locked apt_of "$APT_KERNEL" apt-get -qq "$@" 2>&1 |
    grep -v 'unsandboxed as root' >&2 || true)
}
unpack_debs() {
  local dir=$1 p file
  shift
  fetch download "$@"
  for p in "$@"; do
    # The file's name starts with the package's, without its architecture and version.
    file=$(ls "$tmp/${p%%[:=]*}"_*.deb 2>/dev/null) || die "download of ${p%%=*} failed"
    dpkg-deb -x "$file" "$dir"
  done
}
unpack_source() {
  local src
  fetch source "$1=$2"
  src=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d -name "$1-*")
  [ -n "$src" ] || die "apt-get source $1=$2 failed"
  echo "$src"
}

logged() {
  local message=$1 pid last=$SECONDS
  shift
  "$@" >"$tmp/log" 2>&1 &
  pid=$!
  # A long build says now and then how far it is: what the recipe's progress prints,
  # or how long it has run.
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if [ $((SECONDS - last)) -ge 20 ] && kill -0 "$pid" 2>/dev/null; then
      last=$SECONDS
      if declare -F progress >/dev/null; then say "$(progress)"; else say "still at it"; fi
    fi
  done
  wait "$pid" || { tail -n 40 "$tmp/log" >&2; die "$message"; }
}

place() {
  echo "$KEY" >"$1/stamp"
  rm -rf "$OUT"
  mv "$1" "$OUT"
}
