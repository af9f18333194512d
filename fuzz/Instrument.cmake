# The flags of the fuzz build, for every target it compiles: libFuzzer's coverage instrumentation,
# AddressSanitizer and UndefinedBehaviorSanitizer. The top-level CMakeLists.txt includes this when
# VELUNA_FUZZ is on; the C++ standard stays the project's own.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
  message(FATAL_ERROR "VELUNA_FUZZ needs clang 16 or later (fuzz/run installs and selects it)")
endif()
add_compile_options(-g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
                    -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)
# libstdc++ 12 offers std::expected only to a compiler that announces the C++20 concepts of 2020;
# clang implements everything std::expected needs from 16 on but announces the older value.
if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
  add_compile_options(-D__cpp_concepts=202002L -Wno-macro-redefined)
endif()
