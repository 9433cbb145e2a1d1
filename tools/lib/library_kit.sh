# What web/build-libraries and windows/build-libraries share: Debian's source
# packages, fetched with apt-get source through private deb-src lists (the
# machine's apt configuration is left alone), other suites tried where the
# mirror lacks the release's version; and libraries built from them with the
# caller's cross toolchain into one prefix. Source it from a bash script run
# with set -euo pipefail, then:
#   library_kit_start DIR JOBS BUILD    # sets dir, prefix (DIR/prefix), sources, jobs;
#                                       # BUILD names the build in messages ("the browser build")
#   toolchain_cc=… toolchain_cxx=… toolchain_ar=… toolchain_cxxflags=(…)
#   toolchain_cmake=(COMMAND… OPTIONS…) # the cross toolchain, set by the caller
#   source_dir PACKAGE                  # prints the unpacked PACKAGE-VERSION directory
#   source_lists_with PACKAGE SUITE     # the mirror's SUITE added where the release lacks PACKAGE
#   cmake_library NAME SOURCE OPTIONS…  # a CMake project built and installed into the prefix
#   archive_library NAME SOURCE FILE.c… # C files compiled into PREFIX/lib/libNAME.a
#   zlib_library, minizip_library       # zlib and its minizip, with their headers
#   assimp_source                       # sets assimp: Assimp's source, ready to build without draco
#   assimp_library SOURCE OPTIONS…      # Assimp with its 3DS importer alone, static
#   library_failed NAME                 # a build's failure: the end of its log, and the end
# Progress goes through common.sh's say, to standard error.

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
library_kit_name=$(basename "$0")

# library_failed NAME: the end of NAME's log, where the rest is, and the end.
library_failed() {
  tail -n 30 "$dir/lib-build/$1.log" >&2
  echo "$library_kit_name: $1 failed; its log is $dir/lib-build/$1.log" >&2
  exit 1
}

# The suites asked, after the release's own, for a source package the mirror
# lacks in the release's version (seen on testing: libpng1.6 1.6.59-1 gave
# 404).
other_suites=(unstable testing stable)

library_kit_start() {
  dir=$(realpath -m "$1")
  jobs=$2
  library_kit_build=$3
  prefix=$dir/prefix
  sources=$dir/sources
  apt_dir=$dir/apt
  other_apt_dir=$apt_dir/other-suites
  # The machine's apt sources give binary packages only. Private lists of
  # deb-src lines, with their own lists and cache in DIR, leave the system's
  # configuration alone. A mirror's moment of trouble is tried again.
  apt_options=(-o Acquire::Retries=3 -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
               -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
  other_apt_options=(-o Acquire::Retries=3 -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$other_apt_dir/parts"
                     -o "Dir::State::Lists=$other_apt_dir/lists" -o "Dir::Cache=$other_apt_dir/cache")
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$sources" "$dir/lib-build"
  # Only the prefix's pkg-config files, never the host's.
  export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
  export PKG_CONFIG_PATH=
}

# update_source_lists LOG WHAT APT_OPTION…: apt-get update of one private set
# of lists, its output shown only when it fails.
update_source_lists() {
  local log=$1 what=$2
  shift 2
  apt-get "$@" update >"$log" 2>&1 || {
    cat "$log" >&2
    echo "$library_kit_name: apt-get update of $what failed" >&2
    exit 1
  }
}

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
    echo "$library_kit_name: no Debian archive in /etc/apt to fetch source packages from" >&2
    exit 1
  fi
  say "reading Debian's source package lists (into $apt_dir)"
  update_source_lists "$apt_dir/update.log" "the source lists" "${apt_options[@]}"
}

# The release's own deb-src lines with the other suites in place of its own
# (the security archive left out: it holds the release's suites alone).
prepare_other_suite_lists() {
  [ -d "$other_apt_dir/lists" ] && ls "$other_apt_dir/lists/"*Sources* >/dev/null 2>&1 && return 0
  mkdir -p "$other_apt_dir/parts" "$other_apt_dir/lists/partial" "$other_apt_dir/cache/archives/partial"
  local file
  for file in "$apt_dir/parts/"*.sources; do
    [ -f "$file" ] || continue
    awk -v suites="${other_suites[*]}" '
      function flush() { if (stanza != "" && !security) printf "%s\n", stanza; stanza = ""; security = 0 }
      /^[[:space:]]*$/ { flush(); next }
      /^URIs:/ && /security/ { security = 1 }
      /^Suites:/ { $0 = "Suites: " suites }
      { stanza = stanza $0 "\n" }
      END { flush() }' "$file" >"$other_apt_dir/parts/$(basename "$file")"
  done
  if [ -f "$apt_dir/parts/sources.list" ]; then
    local suite
    for suite in "${other_suites[@]}"; do
      awk -v suite="$suite" '$1 == "deb-src" && !/security/ {
          at = ($2 ~ /^\[/) ? 4 : 3; $at = suite; print }' "$apt_dir/parts/sources.list"
    done >"$other_apt_dir/parts/sources.list"
  fi
  say "reading the source package lists of ${other_suites[*]} (into $other_apt_dir)"
  update_source_lists "$other_apt_dir/update.log" "the other suites' source lists" "${other_apt_options[@]}"
}

# source_lists_with PACKAGE SUITE: makes the source lists name PACKAGE. The
# release's own do where it has the package, and are left as they are (said,
# with its version); where it no longer has it, the mirror's SUITE is added
# to them and they are read again.
source_lists_with() {
  local package=$1 suite=$2 added version mirror
  added=$apt_dir/parts/$package-$suite.list
  prepare_source_lists
  [ -f "$added" ] && return 0
  version=$(apt-cache "${apt_options[@]}" showsrc --only-source "$package" 2>/dev/null |
            sed -n 's/^Version: //p' | sort -V | tail -n 1)
  if [ -n "$version" ]; then
    say "$package $version is in this release's own source lists ($(. /etc/os-release && echo "${VERSION_CODENAME:-}")); they stay as they are"
    return 0
  fi
  mirror=$(grep -hoE 'https?://[^ ]+' "$apt_dir/parts/"* | grep -E '/debian/?$' | head -n 1)
  [ -n "$mirror" ] || return 0  # source_dir then says what it cannot fetch
  say "this release has no source package $package; adding $suite's source lists from $mirror"
  echo "deb-src $mirror $suite main" >"$added"
  update_source_lists "$apt_dir/update.log" "the source lists with $suite" "${apt_options[@]}"
}

# upstream_version VERSION: VERSION without its epoch and Debian revision.
upstream_version() {
  local version=${1#*:}
  echo "${version%-*}"
}

# upstream_major VERSION: the first part of its upstream version (1 of
# 1.6.59-1), within which a library keeps its interface.
upstream_major() {
  upstream_version "$1" | cut -d. -f1
}

# try_versions PACKAGE LOG: downloads into the working directory the first
# version read on standard input (one a line, as "LISTS VERSION", LISTS
# being "release" or "other") that the mirror serves, and prints it.
try_versions() {
  local package=$1 log=$2 lists version options
  while read -r lists version; do
    if [ "$lists" = release ]; then options=("${apt_options[@]}"); else options=("${other_apt_options[@]}"); fi
    # A mirror without the .dsc may still serve the upstream tarball, which is enough.
    if apt-get "${options[@]}" source --download-only "$package=$version" >>"$log" 2>&1 ||
       ls "${package}_$(upstream_version "$version")".orig.tar.* >/dev/null 2>&1; then
      echo "$version"
      return 0
    fi
  done
  return 1
}

# source_versions PACKAGE: every version of PACKAGE the release's source
# lists and the other suites' name, as "LISTS VERSION", the newest first.
source_versions() {
  local package=$1
  { apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null | sed -n 's/^Version: /release /p'
    apt-cache "${other_apt_options[@]}" showsrc "$package" 2>/dev/null | sed -n 's/^Version: /other /p'
  } | sort -k2,2Vr -u
}

# keep_where FUNCTION VALUE: the "LISTS VERSION" lines of standard input
# whose VERSION gives VALUE through FUNCTION, in their order.
keep_where() {
  local lists version
  while read -r lists version; do
    [ -n "$version" ] && [ "$("$1" "$version")" = "$2" ] && echo "$lists $version"
  done
  return 0
}

# fetch_other_version PACKAGE LOG: downloads into the working directory
# another version of PACKAGE when the mirror lacks the release's own: the
# newest with the release's upstream version, from any suite, or else the
# newest of the same upstream major version that the mirror serves (seen on
# testing: no suite's libpng1.6 1.6.59 could be had, the release's lists
# still named 1.6.58-1; nor pugixml 1.16, where stable's 1.14 tarball
# could). These libraries are built into this build's programs alone, so
# only this build sees the difference; it is said on one line.
# Fails, naming the package and version, when none can be had.
fetch_other_version() {
  local package=$1 log=$2 release_version wanted major version others
  release_version=$(apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)
  if [ -z "$release_version" ]; then
    echo "$library_kit_name: the release's source lists have no package $package" >&2
    return 1
  fi
  wanted=$(upstream_version "$release_version")
  major=$(upstream_major "$release_version")
  prepare_other_suite_lists
  others=$(source_versions "$package" | awk -v skip="$release_version" '$2 != skip')
  if version=$({ keep_where upstream_version "$wanted" <<<"$others"; keep_where upstream_major "$major" <<<"$others"; } |
               awk '!seen[$0]++' | try_versions "$package" "$log"); then
    if [ "$(upstream_version "$version")" = "$wanted" ]; then
      say "the mirror has no $package $release_version; fetched $version, the same upstream $wanted"
    else
      say "the mirror has no $package $wanted in any suite (${other_suites[*]} asked); building $version," \
        "the newest $package $major.x it serves, for $library_kit_build alone"
    fi
    return 0
  fi
  grep '^E:' "$log" 2>/dev/null | head -n 3 >&2 || true
  echo "$library_kit_name: the source package $package $wanted cannot be had: the mirror lacks the release's" \
    "$release_version and serves no other $package $major.x in any suite (${other_suites[*]}); its log is $log" >&2
  return 1
}

# fetched_from LOG: "VERSION (SUITE/COMPONENT)" of the last source package
# that apt-get source's LOG says it downloaded, its .dsc or else its tarball.
fetched_from() {
  local got
  got=$(sed -nE 's/^Get:[0-9]+ [^ ]+ ([^ ]+) [^ ]+ ([^ ]+) \(dsc\).*/\2 (\1)/p' "$1" | tail -n 1)
  [ -n "$got" ] || got=$(sed -nE 's/^Get:[0-9]+ [^ ]+ ([^ ]+) [^ ]+ ([^ ]+) \(tar\).*/\2 (\1)/p' "$1" | tail -n 1)
  echo "$got"
}

# Unpacks Debian's source package PACKAGE into $sources and prints its
# directory; it runs in $(…), where set -e does not hold, so each failure
# exits by itself. A mirror may lack the newest upload's files, so the release's
# own version is tried when the candidate cannot be fetched, and then another
# version (fetch_other_version); and one that serves the upstream
# tarball but not the .dsc (seen on Debian 13's) leaves that tarball,
# unpacked without Debian's patches, which these builds do not need.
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
    # Either is enough: a .dsc, or an upstream tarball alone.
    if ! ls "$sources/${package}_"*.dsc >/dev/null 2>&1 && ! ls "$sources/${package}_"*.orig.tar.* >/dev/null 2>&1; then
      (cd "$sources" && fetch_other_version "$package" "$log") || exit 1
    fi
    local dsc orig got
    got=$(fetched_from "$log")
    [ -z "$got" ] || say "fetched $package $got"
    dsc=$(ls -t "$sources/${package}_"*.dsc 2>/dev/null | head -n 1)
    orig=$(ls -t "$sources/${package}_"*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n 1)
    if [ -n "$dsc" ]; then
      (cd "$sources" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null) || {
        echo "$library_kit_name: dpkg-source could not unpack $dsc" >&2
        exit 1
      }
    elif [ -n "$orig" ]; then
      local version=${orig##*/${package}_}
      version=${version%.orig.tar.*}
      say "the mirror has no .dsc of $package; unpacking its upstream tarball $(basename "$orig")"
      mkdir -p "$sources/$package-$version"
      tar -xf "$orig" -C "$sources/$package-$version" --strip-components=1 || {
        rm -rf "$sources/$package-$version"
        echo "$library_kit_name: could not unpack $orig" >&2
        exit 1
      }
    else
      grep '^E:' "$log" >&2 || cat "$log" >&2
      echo "$library_kit_name: could not fetch the source package $package from the mirror (apt-get source; its output is in $log)" >&2
      exit 1
    fi
    existing=$(find "$sources" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
  fi
  if [ -z "$existing" ]; then
    echo "$library_kit_name: the source package $package unpacked to no $package-VERSION directory in $sources" >&2
    exit 1
  fi
  echo "$existing"
}

# cmake_library NAME SOURCE OPTIONS…: the CMake project in SOURCE, static,
# built in DIR/lib-build/NAME and installed into the prefix.
cmake_library() {
  local name=$1 source=$2 log=$dir/lib-build/$1.log
  shift 2
  say "building $name"
  "${toolchain_cmake[@]}" -S "$source" -B "$dir/lib-build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$log" 2>&1 &&
    cmake --build "$dir/lib-build/$name" -j"$jobs" >>"$log" 2>&1 &&
    cmake --install "$dir/lib-build/$name" >>"$log" 2>&1 || library_failed "$name"
}

# archive_library NAME SOURCE FILE.c…: C sources compiled straight into one
# archive, for libraries whose own build would not cross-compile as simply.
archive_library() {
  local name=$1 source=$2 objects=() file object
  shift 2
  say "building $name"
  mkdir -p "$dir/lib-build/$name"
  for file in "$@"; do
    object=$dir/lib-build/$name/${file%.c}.o
    "$toolchain_cc" -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$source/$file" -I"$source" -I"$prefix/include" -o "$object"
    objects+=("$object")
  done
  rm -f "$prefix/lib/lib$name.a"
  "$toolchain_ar" rcs "$prefix/lib/lib$name.a" "${objects[@]}"
}

# zlib from its C files: its CMake build wants the Windows resource file
# Debian's source leaves out.
zlib_library() {
  local zlib
  zlib=$(source_dir zlib)
  archive_library z "$zlib" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c \
    infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
  cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
}

# zlib's minizip, which Assimp reads archives with, and its pkg-config file.
minizip_library() {
  local zlib
  zlib=$(source_dir zlib)
  archive_library minizip "$zlib/contrib/minizip" ioapi.c unzip.c
  mkdir -p "$prefix/include/minizip"
  # Every header: zlib 1.3.2's (Debian testing) has its types in ints.h.
  cp "$zlib"/contrib/minizip/*.h "$prefix/include/minizip/"
  cat >"$prefix/lib/pkgconfig/minizip.pc" <<PC
prefix=$prefix
Name: minizip
Description: zlib's minizip, for $library_kit_build
Version: 1.2.13
Libs: -L\${prefix}/lib -lminizip -lz
Cflags: -I\${prefix}/include/minizip -I\${prefix}/include
PC
}

# assimp_source: sets assimp to Assimp's unpacked source. Debian's drops its
# contrib/ copies: utf8cpp and stb_image come from Debian's headers
# (libutfcpp-dev, libstb-dev), copied into the prefix, and draco, used only
# by the glTF importer, is dropped from the build (Assimp 6, Debian
# testing's, also turns it on after the search, by name).
assimp_source() {
  cp -r /usr/include/utf8cpp/. "$prefix/include/"
  mkdir -p "$prefix/include/stb"
  cp /usr/include/stb/stb_image.h "$prefix/include/stb/"
  assimp=$(source_dir assimp)
  sed -i '/find_package(draco CONFIG REQUIRED)/d; /target_link_libraries(assimp \(PRIVATE \)\?${DRACO_LIBRARIES})/d
          /^set(draco_LIBRARIES "draco::draco")$/d; /^set(ASSIMP_BUILD_DRACO 1)$/d' \
    "$assimp/code/CMakeLists.txt"
}

# Debian 13's Assimp takes pugixml and RapidJSON from the system. pugixml is
# built here, from its own source package, with the exceptions Assimp is
# built with. RapidJSON serves only the glTF importer, left out, so its
# package is a name for Assimp's CMake to find, its headers the prefix's.
pugixml_for_assimp() {
  if [ ! -f "$prefix/lib/libpugixml.a" ]; then
    local pugixml
    pugixml=$(source_dir pugixml)
    say "building pugixml"
    mkdir -p "$dir/lib-build/pugixml"
    "$toolchain_cxx" -O2 "${toolchain_cxxflags[@]}" -c "$pugixml/src/pugixml.cpp" -o "$dir/lib-build/pugixml/pugixml.o"
    rm -f "$prefix/lib/libpugixml.a"
    "$toolchain_ar" rcs "$prefix/lib/libpugixml.a" "$dir/lib-build/pugixml/pugixml.o"
    cp "$pugixml/src/pugixml.hpp" "$pugixml/src/pugiconfig.hpp" "$prefix/include/"
  fi
  mkdir -p "$prefix/lib/cmake/pugixml" "$prefix/lib/cmake/RapidJSON"
  cat >"$prefix/lib/cmake/pugixml/pugixmlConfig.cmake" <<CONFIG
add_library(pugixml STATIC IMPORTED)
set_target_properties(pugixml PROPERTIES IMPORTED_LOCATION "$prefix/lib/libpugixml.a"
  INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
CONFIG
  echo "set(RapidJSON_INCLUDE_DIRS \"$prefix/include\")" >"$prefix/lib/cmake/RapidJSON/RapidJSONConfig.cmake"
}

# assimp_library SOURCE OPTIONS…: Assimp from SOURCE (assimp_source) with the
# one importer tumblebox uses, no exporter, and zlib from the prefix; its
# pugixml the system's (pugixml_for_assimp) where it takes that, or else its
# own contrib/ copy, from pugixml's source package where Debian left it out.
assimp_library() {
  local source=$1 system_packages=()
  shift
  if grep -q '^find_package(pugixml CONFIG REQUIRED)' "$source/code/CMakeLists.txt"; then
    pugixml_for_assimp
    system_packages=(-Dpugixml_DIR="$prefix/lib/cmake/pugixml" -DRapidJSON_DIR="$prefix/lib/cmake/RapidJSON")
  elif [ ! -f "$source/contrib/pugixml/src/pugixml.hpp" ]; then
    local pugixml
    pugixml=$(source_dir pugixml)
    cp "$pugixml/src/pugixml.hpp" "$pugixml/src/pugixml.cpp" "$source/contrib/pugixml/src/"
  fi
  cmake_library assimp "$source" "${system_packages[@]}" -DASSIMP_BUILD_ALL_IMPORTERS_BY_DEFAULT=OFF \
    -DASSIMP_BUILD_3DS_IMPORTER=ON -DASSIMP_BUILD_ALL_EXPORTERS_BY_DEFAULT=OFF -DASSIMP_NO_EXPORT=ON \
    -DASSIMP_BUILD_TESTS=OFF -DASSIMP_BUILD_ASSIMP_TOOLS=OFF -DASSIMP_BUILD_SAMPLES=OFF -DASSIMP_BUILD_ZLIB=OFF \
    -DASSIMP_WARNINGS_AS_ERRORS=OFF -DASSIMP_INSTALL_PDB=OFF -DASSIMP_BUILD_DRACO=OFF -DZLIB_ROOT="$prefix" "$@"
  # Debian's patch has the installed package look for draco too.
  sed -i '/find_package(draco/d' "$prefix"/lib/cmake/assimp-*/assimpConfig.cmake
  ls "$prefix"/lib/libassimp*.a >/dev/null
  [ -f "$prefix/lib/libassimp.a" ] || mv "$(ls "$prefix"/lib/libassimp*.a | head -n 1)" "$prefix/lib/libassimp.a"
}
