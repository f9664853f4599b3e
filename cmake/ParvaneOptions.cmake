# SPDX-License-Identifier: MIT
# Compiler flags shared by every target of the project.
add_library(parvane_flags INTERFACE)
target_compile_options(parvane_flags INTERFACE -Wall -Wextra)
if(PARVANE_WERROR)
  target_compile_options(parvane_flags INTERFACE -Werror)
endif()
if(PARVANE_SANITIZE)
  # g++'s -fsanitize=undefined leaves out float-cast-overflow: (int)1e308 would pass silently.
  set(parvane_sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${parvane_sanitizers})
  add_link_options(${parvane_sanitizers})
  # Line tables are all a sanitizer's report needs; full debug information more than doubled this
  # build's size on disk (1.7 GB against 0.74 GB), and CI builds it beside the normal build.
  add_compile_options(-g1)
  # g++ 12 warns wrongly about code the sanitizers instrumented (in Qt's headers too); the normal
  # build still treats these warnings as errors.
  target_compile_options(parvane_flags INTERFACE -Wno-error=array-bounds -Wno-error=maybe-uninitialized
    -Wno-error=stringop-overflow)
endif()
if(PARVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PARVANE_FUZZ needs clang (configure with CC=clang-14 CXX=clang++-14)")
  endif()
  # Every library is instrumented for libFuzzer's coverage and checked by ASan and UBSan; only the
  # fuzz targets link libFuzzer itself (fuzz/CMakeLists.txt). A UBSan report stops the run, so
  # the fuzzer sees it as a crash.
  set(parvane_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(-fsanitize=fuzzer-no-link ${parvane_fuzz_sanitizers})
  # The macro fuzzing builds define by convention: checks that only stop mutations (a zip
  # member's checksum) are left out of this build alone.
  add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
  add_link_options(${parvane_fuzz_sanitizers})
endif()
