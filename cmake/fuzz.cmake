# Fuzz targets: a function LLVMFuzzerTestOneInput over the bytes of one outside file, with a seed
# corpus committed beside it.
#
# archiv_fuzz_target(NAME SOURCE file LIBS libraries... CORPUS folder)
# - every build: NAME_fuzz_replay (in build/fuzz) feeds each file of the corpus to the target
#   once, as the CTest test NAME_fuzz_corpus;
# - with ARCHIV_FUZZ=ON (clang): NAME_fuzz (in build/fuzz), the libFuzzer binary, built by the
#   target `fuzz` and listed in build/fuzz/targets.txt ("name binary corpus" a line), which
#   scripts/fuzz runs for a fixed time.
# With ARCHIV_FUZZ every library is built with -fsanitize=fuzzer-no-link (and with the sanitizers),
# so that libFuzzer sees the coverage of the code under test, not only of the target.

set(ARCHIV_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(ARCHIV_FUZZ_LIST ${ARCHIV_FUZZ_DIR}/targets.txt)
file(WRITE ${ARCHIV_FUZZ_LIST} "")
add_library(archiv_fuzz_replay OBJECT ${CMAKE_SOURCE_DIR}/tests/fuzz/replay.cpp)

if(ARCHIV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ARCHIV_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++-16)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_custom_target(fuzz)
endif()

# Lists a libFuzzer binary for scripts/fuzz and builds it with the target `fuzz`.
function(archiv_fuzz_register name binary corpus)
  if(ARCHIV_FUZZ)
    file(APPEND ${ARCHIV_FUZZ_LIST} "${name} ${binary} ${corpus}\n")
    add_dependencies(fuzz ${name})
  endif()
endfunction()

function(archiv_fuzz_target name)
  cmake_parse_arguments(F "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  get_filename_component(corpus ${F_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${name}_fuzz_target OBJECT ${F_SOURCE})
  target_link_libraries(${name}_fuzz_target PUBLIC ${F_LIBS})

  add_executable(${name}_fuzz_replay $<TARGET_OBJECTS:archiv_fuzz_replay>)
  target_link_libraries(${name}_fuzz_replay PRIVATE ${name}_fuzz_target)
  set_target_properties(${name}_fuzz_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARCHIV_FUZZ_DIR})
  add_test(NAME ${name}_fuzz_corpus COMMAND ${name}_fuzz_replay ${corpus})

  if(ARCHIV_FUZZ)
    add_executable(${name}_fuzz $<TARGET_OBJECTS:${name}_fuzz_target>)
    target_link_libraries(${name}_fuzz PRIVATE ${F_LIBS})
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARCHIV_FUZZ_DIR})
    archiv_fuzz_register(${name}_fuzz ${ARCHIV_FUZZ_DIR}/${name}_fuzz ${corpus})
  endif()
endfunction()
