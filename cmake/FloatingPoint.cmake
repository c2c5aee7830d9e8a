# The rules' arithmetic must round the same on every machine: each multiply and each add of a
# ball's step is one IEEE double operation of its own. Included by the main build (every build
# type, the benchmarks' build too) and by the fuzz build (fuzz/CMakeLists.txt).
#
# -ffp-contract=off: no compiler may fuse a multiply and an add into one rounding (clang does by
# default, g++ does wherever the machine has a fused multiply-add, as ARM64 has).
add_compile_options(-ffp-contract=off)
# 32-bit x86 would compute in the x87 unit's longer registers: SSE2 there, as on x86-64 (not in
# WebAssembly, 32-bit too, whose doubles round each operation as it is).
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND NOT EMSCRIPTEN AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|X86|AMD64|x86_64)$")
  add_compile_options(-msse2 -mfpmath=sse)
endif()
# Flags that give the compiler leave to reorder, fuse or approximate floating-point operations.
set(ZX_FP_FORBIDDEN -ffast-math -Ofast -funsafe-math-optimizations -ffp-contract=fast -ffp-contract=on
    -ffp-model=fast -fassociative-math -freciprocal-math -mfpmath=387)
set(ZX_FP_GIVEN "${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS}")
if(CMAKE_BUILD_TYPE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" ZX_FP_TYPE)
  string(APPEND ZX_FP_GIVEN " ${CMAKE_CXX_FLAGS_${ZX_FP_TYPE}} ${CMAKE_C_FLAGS_${ZX_FP_TYPE}}")
endif()
separate_arguments(ZX_FP_GIVEN UNIX_COMMAND "${ZX_FP_GIVEN}")
foreach(flag ${ZX_FP_GIVEN})
  if(flag IN_LIST ZX_FP_FORBIDDEN)
    message(FATAL_ERROR "${flag}: the game's rules must round every floating-point operation on its own "
                        "(docs/behaviour.md, \"The same game on every machine\")")
  endif()
endforeach()
# The compile commands, for the check that every source is compiled that way
# (cmake/CheckFloatingPoint.cmake).
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
