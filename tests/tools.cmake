# The tools' tests: the level checker's cases and library, the packer.
set(ZX_LEVEL_FIXTURES ${PROJECT_SOURCE_DIR}/tests/levelcheck)

function(zx_levelcheck_case name status expect)
  add_test(NAME levelcheck.${name}
           COMMAND ${CMAKE_COMMAND} -DLEVELCHECK=$<TARGET_FILE:levelcheck>
             "-DARGS=${ARGN}" -DSTATUS=${status} "-DEXPECT=${expect}"
             -P ${ZX_LEVEL_FIXTURES}/RunCase.cmake)
endfunction()

# The shipped levels pass the checker (the source keeps LF line ends).
zx_levelcheck_case(shipped_levels 0 "32 levels checked, 0 problems" --lf ${PROJECT_SOURCE_DIR}/assets/levels.txt)
# Each broken fixture is refused with status 1 and its problem named.
zx_levelcheck_case(bad_cell 1 "row 3: no cell code at column 5 'x'" ${ZX_LEVEL_FIXTURES}/bad_cell.lvl)
zx_levelcheck_case(long_row 1 "row 2 has 15 characters after trimming" ${ZX_LEVEL_FIXTURES}/long_row.lvl)
zx_levelcheck_case(short_row 1 "row 16 has 13 cells; 14 are needed" ${ZX_LEVEL_FIXTURES}/short_row.lvl)
zx_levelcheck_case(no_header 1 "level  2: .*header line is empty" ${ZX_LEVEL_FIXTURES}/no_header.lvl)
zx_levelcheck_case(bad_enemy 1 "enemy \"d\" is none of D, C, T, N" ${ZX_LEVEL_FIXTURES}/bad_enemy.lvl)
zx_levelcheck_case(bad_name 1 "name \"Ab-1\" has characters the font cannot show: 'b', '-'" ${ZX_LEVEL_FIXTURES}/bad_name.lvl)
zx_levelcheck_case(long_name 1 "name \"SIXSIX\" is 6 characters long" ${ZX_LEVEL_FIXTURES}/long_name.lvl)
zx_levelcheck_case(nothing_to_break 1 "has no breakable brick" ${ZX_LEVEL_FIXTURES}/nothing_to_break.lvl)
zx_levelcheck_case(walled_off 1 "2 brick\\(s\\) walled off by unbreakable ones.*\\(7,8\\), \\(8,8\\)" ${ZX_LEVEL_FIXTURES}/walled_off.lvl)
zx_levelcheck_case(lf_line_ends 1 "line feed without a carriage return" ${ZX_LEVEL_FIXTURES}/lf_line_ends.lvl)
zx_levelcheck_case(short_file 1 "level 32: .*the file ends before this level" ${ZX_LEVEL_FIXTURES}/short_file.lvl)
zx_levelcheck_case(usage_error 2 "usage: levelcheck")
zx_levelcheck_case(missing_file 2 "cannot open" ${ZX_LEVEL_FIXTURES}/no_such_file.lvl)

# mkwad gives the same bytes on every run.
add_test(NAME mkwad.same_bytes_every_run
         COMMAND ${CMAKE_COMMAND}
           -DMKWAD=$<TARGET_FILE:mkwad> -DASSETS=${PROJECT_SOURCE_DIR}/assets
           -DOUT=${CMAKE_CURRENT_BINARY_DIR}/repeat
           -P ${CMAKE_CURRENT_SOURCE_DIR}/mkwad/SameBytes.cmake)

add_executable(zx_tools_tests levelcheck/LevelCheckTest.cpp mkwad/MkwadTest.cpp)
target_link_libraries(zx_tools_tests PRIVATE zx_mkwad zx_platform GTest::gtest_main)
target_compile_definitions(zx_tools_tests PRIVATE
  ZX_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets" ZX_LEVEL_FIXTURES="${ZX_LEVEL_FIXTURES}")
gtest_discover_tests(zx_tools_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)

# The score server's suites.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/server ${CMAKE_CURRENT_BINARY_DIR}/server)
