# DORVEL_SANITIZE=ON builds every target with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/test --sanitize, in a build folder of its own).
option(DORVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(NOT DORVEL_SANITIZE)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "DORVEL_SANITIZE needs clang")
endif()

# The runtime is shared: the libraries link with -z defs, so they cannot leave its symbols to
# the program, and a library opened later must find the one runtime already loaded.
# "function" is left out: clang 14 fails on the coroutine frames with it. Address reports can go
# on (ASAN_OPTIONS=halt_on_error=0) to see every report of one run.
set(DORVEL_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize=function -fsanitize-recover=address
    -shared-libsan)
add_compile_options(${DORVEL_SANITIZE_FLAGS} -fno-omit-frame-pointer)
add_link_options(${DORVEL_SANITIZE_FLAGS})

# clang 14 does not record where its shared runtime lives: every program and library finds it
# there without LD_LIBRARY_PATH.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
  OUTPUT_VARIABLE DORVEL_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS "${DORVEL_ASAN_RUNTIME}")
  message(FATAL_ERROR "The sanitizer runtime is missing (Debian package libclang-rt-14-dev)")
endif()
get_filename_component(DORVEL_SANITIZER_RUNTIME_DIR ${DORVEL_ASAN_RUNTIME} DIRECTORY)
add_link_options(-Wl,-rpath,${DORVEL_SANITIZER_RUNTIME_DIR})
