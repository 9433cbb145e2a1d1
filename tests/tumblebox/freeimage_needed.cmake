# cmake -DPROGRAM=FILE -DWITH_FREEIMAGE=ON|OFF -P freeimage_needed.cmake:
# fails unless FILE's dynamic section names libfreeimage among the libraries
# it needs exactly when WITH_FREEIMAGE is on.
execute_process(COMMAND readelf -d "${PROGRAM}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf -d ${PROGRAM} failed")
endif()
string(REGEX MATCH "\\(NEEDED\\)[^\n]*libfreeimage" needed "${dynamic}")
if(WITH_FREEIMAGE AND NOT needed)
  message(FATAL_ERROR "${PROGRAM} is built with FreeImage but does not need libfreeimage:\n${dynamic}")
elseif(NOT WITH_FREEIMAGE AND needed)
  message(FATAL_ERROR "${PROGRAM} is built without FreeImage but needs libfreeimage:\n${dynamic}")
endif()
message(STATUS "${PROGRAM}: libfreeimage needed: ${WITH_FREEIMAGE}")
