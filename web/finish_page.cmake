# Run by the build (cmake -P) once a demo is linked: writes each of its files
# precompressed beside it (FILE.gz, and FILE.br where brotli is there), for
# servers that send them to browsers asking for them, and the demo's page with
# the files' sizes, which its progress bar counts against.
#
# -DDEMO=NAME -DDIR=BUILD_DIR -DPAGE=web/NAME.html -DFILES="a;b" -DGZIP=PATH [-DBROTLI=PATH]
foreach(variable DEMO DIR PAGE FILES GZIP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "finish_page.cmake needs -D${variable}")
  endif()
endforeach()

set(sizes "")
foreach(file IN LISTS FILES)
  # -n: no name nor time in the header, so a rebuild gives the same bytes.
  execute_process(COMMAND ${GZIP} -9 -n -k -f ${file} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${DIR}/${file}")
  endif()
  if(BROTLI)
    execute_process(COMMAND ${BROTLI} -f -q 11 ${file} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "brotli could not compress ${DIR}/${file}")
    endif()
  endif()
  file(SIZE ${DIR}/${file} size)
  list(APPEND sizes "\"${file}\": ${size}")
endforeach()
list(JOIN sizes ", " DEMO_FILES)
set(DEMO_FILES "{${DEMO_FILES}}")
configure_file(${PAGE} ${DIR}/${DEMO}.html @ONLY)
