# The hardening Debian builds its packages with (PIE, RELRO and BIND_NOW,
# FORTIFY, stack protector), as dpkg-buildflags gives it, so that the tests
# run what the package ships. Off by default under the sanitizers (FORTIFY's
# checks would stand in for theirs) and in Debug builds (FORTIFY needs -O).
find_program(VANTREL_DPKG_BUILDFLAGS dpkg-buildflags)
set(vantrel_debian_flags_default OFF)
if(VANTREL_DPKG_BUILDFLAGS AND NOT VANTREL_SANITIZE AND NOT VANTREL_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(vantrel_debian_flags_default ON)
endif()
option(VANTREL_DEBIAN_FLAGS "Build with dpkg-buildflags' hardening flags (hardening=+all)"
       ${vantrel_debian_flags_default})
if(NOT VANTREL_DEBIAN_FLAGS)
  return()
endif()
if(NOT VANTREL_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "VANTREL_DEBIAN_FLAGS needs dpkg-buildflags (package dpkg-dev)")
endif()

# Asked once per build tree and kept in the cache: a later re-run of CMake
# (after a pull, from a build with another PATH) keeps the flags it built with.
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  if(DEFINED CACHE{VANTREL_DEBIAN_${kind}})
    continue()
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${VANTREL_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed: ${status}")
  endif()
  # The build type brings -g and -O already; the file prefix map would take
  # the source paths out of the debug symbols.
  string(REGEX REPLACE "(^| )(-g|-O[0-9s]?|-ffile-prefix-map=[^ ]*|-fdebug-prefix-map=[^ ]*)( |$)"
                       " " flags " ${flags} ")
  string(REGEX REPLACE "(^| )(-g|-O[0-9s]?)( |$)" " " flags "${flags}")
  string(STRIP "${flags}" flags)
  set(VANTREL_DEBIAN_${kind} "${flags}" CACHE STRING "${kind} from dpkg-buildflags (hardening=+all)")
  mark_as_advanced(VANTREL_DEBIAN_${kind})
endforeach()
message(STATUS "dpkg-buildflags: ${VANTREL_DEBIAN_CPPFLAGS} ${VANTREL_DEBIAN_CXXFLAGS}; "
               "linker: ${VANTREL_DEBIAN_LDFLAGS}")
string(APPEND CMAKE_CXX_FLAGS " ${VANTREL_DEBIAN_CPPFLAGS} ${VANTREL_DEBIAN_CXXFLAGS}")
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${VANTREL_DEBIAN_LDFLAGS}")
endforeach()
# Debian's GCC makes position-independent executables by default; clang 14
# does not, so ask for them.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
