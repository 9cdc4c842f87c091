# VANTREL_SANITIZE: everything built with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), any undefined behaviour fatal.
# VANTREL_FUZZ: the same, plus libFuzzer's coverage on every library, for the
# fuzz targets under fuzz/ (fuzz/run.sh sets it).
option(VANTREL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VANTREL_FUZZ "Build the libFuzzer targets in fuzz/ (clang)" OFF)
if(VANTREL_SANITIZE OR VANTREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VANTREL_SANITIZE and VANTREL_FUZZ need clang (CXX=clang++)")
  endif()
  set(vantrel_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  if(VANTREL_FUZZ)
    list(APPEND vantrel_sanitizers -fsanitize=fuzzer-no-link)
  endif()
  add_compile_options(${vantrel_sanitizers} -fno-omit-frame-pointer)
  add_link_options(${vantrel_sanitizers})
endif()
