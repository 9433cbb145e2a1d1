# Debian's source packages, fetched with apt-get source through a private
# list of deb-src lines (the machine's apt configuration is left alone) and
# unpacked with dpkg-source. Source it from a bash script that defines say()
# and sets DEBIAN_SOURCES_NAME (for its messages), apt_dir and sources, then:
#   source_dir PACKAGE   # prints the unpacked PACKAGE-VERSION directory

# The machine's apt sources give binary packages only. A private list of
# deb-src lines, with its own lists and cache in DIR, leaves the system's
# configuration alone. A mirror's moment of trouble is tried again.
apt_options=(-o Acquire::Retries=3 -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
prepare_source_lists() {
  [ -d "$apt_dir/lists" ] && ls "$apt_dir/lists/"*Sources* >/dev/null 2>&1 && return 0
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local found=0 file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    grep -q 'URIs: .*debian' "$file" || continue
    sed 's/^Types: deb$/Types: deb-src/' "$file" >"$apt_dir/parts/$(basename "$file")"
    found=1
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >"$apt_dir/parts/sources.list"
    [ -s "$apt_dir/parts/sources.list" ] && found=1
  fi
  if [ "$found" -eq 0 ]; then
    echo "$DEBIAN_SOURCES_NAME: no Debian archive in /etc/apt to fetch source packages from" >&2
    exit 1
  fi
  say "reading Debian's source package lists (into $apt_dir)"
  apt-get "${apt_options[@]}" update >"$apt_dir/update.log" 2>&1 || {
    cat "$apt_dir/update.log" >&2
    echo "$DEBIAN_SOURCES_NAME: apt-get update of the source lists failed" >&2
    exit 1
  }
}

# Unpacks Debian's source package PACKAGE into $sources and prints its
# directory; it runs in $(…), where set -e does not hold, so each failure
# exits by itself. A mirror may lack the newest upload's files, so the release's
# own version is tried when the candidate cannot be fetched; and one that
# serves the upstream tarball but not the .dsc (seen on Debian 13's) leaves
# that tarball, unpacked without Debian's patches, which these builds do
# not need.
source_dir() {
  local package=$1 existing
  existing=$(find "$sources" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
  if [ -z "$existing" ]; then
    prepare_source_lists
    local codename log=$sources/$package.fetch.log
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    say "fetching the source package $package"
    (cd "$sources" && { apt-get "${apt_options[@]}" source --download-only "$package" >"$log" 2>&1 ||
                          apt-get "${apt_options[@]}" source --download-only "$package/$codename" >>"$log" 2>&1; }) || true
    local dsc orig
    dsc=$(ls -t "$sources/${package}_"*.dsc 2>/dev/null | head -n 1)
    orig=$(ls -t "$sources/${package}_"*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n 1)
    if [ -n "$dsc" ]; then
      (cd "$sources" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null) || {
        echo "$DEBIAN_SOURCES_NAME: dpkg-source could not unpack $dsc" >&2
        exit 1
      }
    elif [ -n "$orig" ]; then
      local version=${orig##*/${package}_}
      version=${version%.orig.tar.*}
      say "the mirror has no .dsc of $package; unpacking its upstream tarball $(basename "$orig")"
      mkdir -p "$sources/$package-$version"
      tar -xf "$orig" -C "$sources/$package-$version" --strip-components=1 || {
        rm -rf "$sources/$package-$version"
        echo "$DEBIAN_SOURCES_NAME: could not unpack $orig" >&2
        exit 1
      }
    else
      grep '^E:' "$log" >&2 || cat "$log" >&2
      echo "$DEBIAN_SOURCES_NAME: could not fetch the source package $package from the mirror (apt-get source; its output is in $log)" >&2
      exit 1
    fi
    existing=$(find "$sources" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
  fi
  if [ -z "$existing" ]; then
    echo "$DEBIAN_SOURCES_NAME: the source package $package unpacked to no $package-VERSION directory in $sources" >&2
    exit 1
  fi
  echo "$existing"
}
