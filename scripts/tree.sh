# What the release's scripts know of the tree they run in, sourced in its top folder:
# its version, whether it is korvel's own git work tree, and its files.

# The version, from the one place that sets it.
version=$(sed -n 's/^project(korvel VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)

# In korvel's own git work tree, rather than in a tree without its history, such as one
# unpacked from the source tarball, or in a folder of another repository.
own_git() { [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; }

# The tree's files as they are now, as a tar stream: the tracked ones, edits included;
# without git, every file but build output and dist/.
tree_files() {
  if own_git; then
    git ls-files -z | tar --null -T - --ignore-failed-read -cf - 2>/dev/null
  else
    tar -cf - --exclude=./build --exclude=./dist --exclude=./.git .
  fi
}

# The source tarball of the tree as it is now, edits included, as a copy of the tree
# without git packs it with its own scripts/tarball, unpacked under folder $1 (which
# holds it and the copy too); prints the unpacked tree. Its files are dated now, not by
# the changelog, which may lie ahead of the clock (a release dated later today), so
# that make sees no clock skew.
unpacked_tarball() {
  mkdir "$1/copy" "$1/src"
  tree_files | tar -xf - -C "$1/copy"
  "$1/copy/scripts/tarball" "$1/korvel-$version.tar.gz"
  tar -xzmf "$1/korvel-$version.tar.gz" -C "$1/src"
  echo "$1/src/korvel-$version"
}
