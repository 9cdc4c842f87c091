include(GoogleTest)
# vantrel_tests(<prefix> TESTS <x_test.cpp...> LIBS <libs...> [SOURCES <extra...>]
#               [INCLUDES <dirs...>] [ENVIRONMENT <vars...>])
# One test binary per file of TESTS, each registered with ctest as
# <prefix>.<Suite>.<Case>, so `ctest -R <prefix>` picks a folder out.
function(vantrel_tests prefix)
  cmake_parse_arguments(ARG "" "" "TESTS;LIBS;SOURCES;INCLUDES;ENVIRONMENT" ${ARGN})
  # A test that forgets its own configuration folder writes into the build
  # tree, never into the home of whoever runs the tests.
  set(private_config "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/tests/config-home")
  foreach(src ${ARG_TESTS})
    get_filename_component(name ${src} NAME_WE)
    set(target ${prefix}_${name})
    add_executable(${target} ${src} ${ARG_SOURCES})
    target_include_directories(${target} PRIVATE ${ARG_INCLUDES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # NO_PRETTY_VALUES: case names, not a byte dump of each table row.
    gtest_discover_tests(${target} TEST_PREFIX ${prefix}. NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30
      PROPERTIES TIMEOUT 120 ENVIRONMENT "${private_config};${ARG_ENVIRONMENT}")
  endforeach()
endfunction()
