# The Windows zip: exactly the files a user needs, every DLL its programs
# load either inside it or one that Windows itself has, and the same bytes
# when CPack writes it again; each program with its icon, version
# information and manifest, as wrestool (icoutils) lists them; and no path
# of the machine that built it in any file, nor a time stamp in SDL.dll.
#   cmake -DBUILD=<Windows build dir> -DFOLDER=<unpacked zip folder> -DOBJDUMP=<mingw objdump>
#         -DWRESTOOL=<wrestool> -DSCRATCH=<dir> -P zip_check.cmake
cmake_minimum_required(VERSION 3.16)
set(expected LICENSE.txt README.txt SDL.dll pinchos.3ds pinchos.png spiralgrove.exe tumblebox.exe)
# What Windows (and Wine) ship in system32.
set(system_dlls advapi32.dll gdi32.dll glu32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll winmm.dll)

file(GLOB files RELATIVE "${FOLDER}" "${FOLDER}/*")
list(SORT files)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the zip holds [${files}], not [${expected}]")
endif()

foreach(binary tumblebox.exe spiralgrove.exe SDL.dll)
  execute_process(COMMAND "${OBJDUMP}" -p "${FOLDER}/${binary}" OUTPUT_VARIABLE headers RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${binary}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" lower)
    if(NOT lower IN_LIST system_dlls AND NOT EXISTS "${FOLDER}/${dll}")
      message(FATAL_ERROR "${binary} needs ${dll}, which is neither in the zip nor part of Windows")
    endif()
  endforeach()
  message(STATUS "${binary}: every DLL it imports is there")
endforeach()

# wrestool's names for the resource types: an icon group, the version
# information and the manifest (type 24, which it does not name).
foreach(program tumblebox.exe spiralgrove.exe)
  execute_process(COMMAND "${WRESTOOL}" -l "${FOLDER}/${program}" OUTPUT_VARIABLE resources RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${WRESTOOL} cannot read ${program}'s resources")
  endif()
  foreach(type "--type=14" "--type=16" "--type=24")
    if(NOT resources MATCHES "${type}")
      message(FATAL_ERROR "${program} has no resource of ${type} (14 icon group, 16 version, 24 manifest): ${resources}")
    endif()
  endforeach()
  message(STATUS "${program}: an icon group, version information and a manifest")
endforeach()

# Nothing of the machine that built it: no path of the source tree, the
# build or the libraries' cache in any file, and SDL.dll's PE time stamp 0
# (mingw's strip writes the time unless told). tools/compare-windows-zips
# checks the whole of it against a second machine's build.
load_cache("${BUILD}" READ_WITH_PREFIX built_ CMAKE_HOME_DIRECTORY DEMOS_MINGW_PREFIX)
get_filename_component(library_cache "${built_DEMOS_MINGW_PREFIX}" DIRECTORY)
foreach(file IN LISTS expected)
  foreach(path "${built_CMAKE_HOME_DIRECTORY}" "${BUILD}" "${library_cache}")
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${path}")
    file(STRINGS "${FOLDER}/${file}" found REGEX "${pattern}" LIMIT_COUNT 1)
    if(found)
      message(FATAL_ERROR "${file} holds the build's path ${path}: ${found}")
    endif()
  endforeach()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${OBJDUMP}" -p "${FOLDER}/SDL.dll" OUTPUT_VARIABLE headers)
if(NOT headers MATCHES "Time/Date[ \t]+Thu Jan  1 00:00:00 1970")
  string(REGEX MATCH "Time/Date[^\n]*" stamp "${headers}")
  message(FATAL_ERROR "SDL.dll carries a time stamp: ${stamp}")
endif()
message(STATUS "no file holds a path of the build, and SDL.dll no time stamp")

file(GLOB first "${BUILD}/*-windows-x86_64.zip")
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND cpack --config "${BUILD}/CPackConfig.cmake" -B "${SCRATCH}"
  WORKING_DIRECTORY "${BUILD}" OUTPUT_QUIET RESULT_VARIABLE status)
file(GLOB second "${SCRATCH}/*-windows-x86_64.zip")
if(NOT status EQUAL 0 OR NOT second)
  message(FATAL_ERROR "cpack could not write the zip again")
endif()
file(SHA256 "${first}" first_hash)
file(SHA256 "${second}" second_hash)
file(REMOVE_RECURSE "${SCRATCH}")
if(NOT first_hash STREQUAL second_hash)
  message(FATAL_ERROR "the zip written again differs: ${first_hash} then ${second_hash}")
endif()
message(STATUS "written twice, the zip is the same: ${first_hash}")
