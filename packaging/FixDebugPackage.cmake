# Run by cpack after it made the packages. CPack's debug-symbols package
# lists its files in md5sums by their paths in CPack's scratch folder, and
# has no /usr/share/doc entry; rebuild it as Debian's dbgsym packages are:
# md5sums of the installed paths, and the doc folder linked to the main
# package's (whose copyright and changelogs it shares, as it depends on it).
foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.ddeb$")
    continue()
  endif()
  set(root "${package}.tree")
  file(REMOVE_RECURSE "${root}")
  execute_process(COMMAND dpkg-deb -R "${package}" "${root}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -R ${package} failed")
  endif()
  execute_process(COMMAND dpkg-deb -f "${package}" Depends OUTPUT_VARIABLE depends)
  string(REGEX MATCH "^[^ ,(]+" main_package "${depends}")
  execute_process(COMMAND dpkg-deb -f "${package}" Package OUTPUT_VARIABLE name
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(MAKE_DIRECTORY "${root}/usr/share/doc")
  file(CREATE_LINK "${main_package}" "${root}/usr/share/doc/${name}" SYMBOLIC)
  execute_process(
    COMMAND sh -c "find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums"
    WORKING_DIRECTORY "${root}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "md5sums of ${package} failed")
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group --build "${root}" "${package}"
                  OUTPUT_QUIET RESULT_VARIABLE status)
  file(REMOVE_RECURSE "${root}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --build ${package} failed")
  endif()
endforeach()
