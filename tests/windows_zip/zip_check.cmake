# The Windows zip: exactly the files a user needs, every DLL its programs
# load either inside it or one that Windows itself has, and the same bytes
# when CPack writes it again; and each program with its icon, version
# information and manifest, as wrestool (icoutils) lists them.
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
