# Read by cpack for each generator. Without dpkg-shlibdeps CPack would make a
# package that names none of the libraries the programs link: refuse instead.
# Looked up on PATH alone, as the shell would find it.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(VANTREL_DPKG_SHLIBDEPS dpkg-shlibdeps NO_CMAKE_SYSTEM_PATH)
  if(NOT VANTREL_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is not on the PATH (package dpkg-dev): without it the "
                        "package's Depends would lack the libraries the programs need")
  endif()
endif()
