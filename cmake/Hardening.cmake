# Hardened as Debian builds its packages (dpkg-buildflags' hardening=+all),
# in every native build, so that the bit-exact tests run the code that is
# installed. Optimisation and debugging stay the build type's: none of these
# flags touches floating point.

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()  # then executables also link with -pie
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time)
if(NOT DEMOS_SANITIZE AND NOT DEMOS_FUZZ)
  # _FORTIFY_SOURCE needs optimisation; the sanitizers check these calls their own way.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
