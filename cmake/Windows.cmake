# The Windows build's package (make windows): build-win/zolbarix-<version>-windows-x64.zip, one
# folder holding the program (its C and C++ runtimes, SDL2, libpng and zlib linked in), the
# archive, the default settings, a short README.txt and the licences. No installer: the game
# keeps its files in its own folder.
set(ZX_ZIP_NAME zolbarix-${PROJECT_VERSION}-windows-x64)
set(ZX_ZIP_STAGE ${CMAKE_BINARY_DIR}/package)
set(ZX_ZIP ${CMAKE_BINARY_DIR}/${ZX_ZIP_NAME}.zip)
# The day of this version, midnight UTC, in seconds since 1970.
execute_process(COMMAND date -u -d ${ZOLBARIX_RELEASE_DATE} +%s OUTPUT_VARIABLE ZX_RELEASE_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The texts with Windows' line ends.
configure_file(dist/windows/README.txt.in ${CMAKE_BINARY_DIR}/dist/README.txt @ONLY NEWLINE_STYLE CRLF)
# LICENSE.txt: the game's licence, then the notice of every library whose code is inside the
# program, each in its authors' own words (tests/windows/notices.sh checks the link map against
# the headings). A part is a whole file, or the text of a file from the first FROM to the end of
# the line holding the first TO after it (a notice in a source's opening comment).
file(GLOB ZX_SDL_SOURCE LIST_DIRECTORIES true ${ZOLBARIX_WIN_DEPS}/src/libsdl2-*)
file(GLOB ZX_PNG_SOURCE LIST_DIRECTORIES true ${ZOLBARIX_WIN_DEPS}/src/libpng1.6-*)
file(GLOB ZX_MINGW_SOURCE LIST_DIRECTORIES true ${ZOLBARIX_WIN_DEPS}/src/mingw-w64-*)
foreach(source ZX_SDL_SOURCE ZX_PNG_SOURCE ZX_MINGW_SOURCE)
  list(LENGTH ${source} found)
  if(NOT found EQUAL 1)
    message(FATAL_ERROR "${source}: ${found} folders in ${ZOLBARIX_WIN_DEPS}/src (scripts/setup-windows.sh makes one)")
  endif()
endforeach()
set(ZX_LICENCE_TEXT "")
function(zx_notice heading file)
  cmake_parse_arguments(PART "" "FROM;TO;BEFORE" "" ${ARGN})
  file(READ ${file} text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  if(DEFINED PART_FROM)
    string(FIND "${text}" "${PART_FROM}" from)
    if(from LESS 0)
      message(FATAL_ERROR "${file} has no '${PART_FROM}': its notice moved")
    endif()
    # From the start of its line: a notice in a comment keeps the comment's margin.
    string(SUBSTRING "${text}" 0 ${from} before)
    string(FIND "${before}" "\n" line REVERSE)
    math(EXPR from "${line} + 1")
    string(SUBSTRING "${text}" ${from} -1 text)
    string(FIND "${text}" "${PART_TO}" to)
    if(to LESS 0)
      message(FATAL_ERROR "${file} has no '${PART_TO}' after '${PART_FROM}': its notice moved")
    endif()
    string(LENGTH "${PART_TO}" length)
    math(EXPR to "${to} + ${length}")
    string(SUBSTRING "${text}" 0 ${to} text)
    string(APPEND text "\n")
  endif()
  set(part "")
  if(NOT heading STREQUAL "")
    set(part "\n\n==== ${heading} ====\n\n")
    if(DEFINED PART_BEFORE)
      string(APPEND part "${PART_BEFORE}\n\n")
    endif()
  endif()
  set(ZX_LICENCE_TEXT "${ZX_LICENCE_TEXT}${part}${text}" PARENT_SCOPE)
endfunction()
set(ZX_SDL_SRC ${ZX_SDL_SOURCE}/src)
zx_notice("" ${PROJECT_SOURCE_DIR}/dist/copyright)
zx_notice("SDL2: the window, input, timers and sound" ${ZX_SDL_SOURCE}/LICENSE.txt)
zx_notice("HIDAPI, inside SDL2: game controllers"
  ${ZX_SDL_SRC}/hidapi/LICENSE-bsd.txt
  BEFORE "HIDAPI may be used under one of three licences; this program uses it under\nthe BSD-style one:")
zx_notice("The YUV to RGB converter, inside SDL2" ${ZX_SDL_SRC}/video/yuv2rgb/LICENSE)
zx_notice("SDL2's maths functions (libm)" ${ZX_SDL_SRC}/libm/e_atan2.c
  FROM "Copyright (C) 1993 by Sun Microsystems" TO "is preserved.")
zx_notice("SDL2's rotation of surfaces (from SDL_gfx)" ${ZX_SDL_SRC}/render/software/SDL_rotate.c
  FROM "Copyright (C) 2001-2011  Andreas Schiffler" TO "Andreas Schiffler -- aschiffler at ferzkopp dot net")
zx_notice("SDL2's table of game controller types" ${ZX_SDL_SRC}/joystick/controller_type.c
  FROM "Copyright (C) Valve Corporation" TO "altered from any source distribution.")
zx_notice("SDL2's sort (qsort)" ${ZX_SDL_SRC}/stdlib/SDL_qsort.c
  FROM "Copyright (c) 1998-2016 Gareth McCaughan" TO "distribution.")
zx_notice("libpng: the PNG writer of the screenshots and icons" ${ZX_PNG_SOURCE}/LICENSE)
zx_notice("zlib: the compression inside libpng" /usr/${ZX_MINGW}/include/zlib.h
  FROM "Copyright (C) 1995-" TO "madler@alumni.caltech.edu")
zx_notice("The MinGW-w64 runtime: the C runtime and the system's import libraries"
  ${ZX_MINGW_SOURCE}/COPYING.MinGW-w64-runtime/COPYING.MinGW-w64-runtime.txt)
zx_notice("winpthreads: the POSIX threads under the C++ runtime"
  ${ZX_MINGW_SOURCE}/mingw-w64-libraries/winpthreads/COPYING)
zx_notice("libstdc++ and libgcc: the C++ and compiler runtimes of GCC"
  /usr/share/doc/gcc-mingw-w64-base/copyright
  BEFORE "Copyright (C) Free Software Foundation, Inc.\n\nThese libraries are under the GNU General Public License, version 3, with\nthe GCC Runtime Library Exception, which lets a program compiled with GCC\ncarry them under terms of its own choice:"
  FROM "GCC RUNTIME LIBRARY EXCEPTION" TO "requirements of the license of GCC.")
# With Windows' line ends, and written as it is (no variables replaced in it).
string(REPLACE "\r\n" "\n" ZX_LICENCE_TEXT "${ZX_LICENCE_TEXT}")
string(REPLACE "\n" "\r\n" ZX_LICENCE_TEXT "${ZX_LICENCE_TEXT}")
file(WRITE ${CMAKE_BINARY_DIR}/dist/LICENSE.txt.new "${ZX_LICENCE_TEXT}")
file(COPY_FILE ${CMAKE_BINARY_DIR}/dist/LICENSE.txt.new ${CMAKE_BINARY_DIR}/dist/LICENSE.txt ONLY_IF_DIFFERENT)
file(REMOVE ${CMAKE_BINARY_DIR}/dist/LICENSE.txt.new)

add_custom_command(
  OUTPUT ${ZX_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZX_ZIP_STAGE} ${ZX_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZX_ZIP_STAGE}/${ZX_ZIP_NAME}
  # strip writes the time into the program it writes, or the one it is given.
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZX_RELEASE_EPOCH}
          ${CMAKE_STRIP} -o ${ZX_ZIP_STAGE}/${ZX_ZIP_NAME}/zolbarix.exe $<TARGET_FILE:zolbarix>
  COMMAND ${CMAKE_COMMAND} -E copy ${ZOLBARIX_RUN_DIR}/ZOLBA_PC.WAD ${PROJECT_SOURCE_DIR}/assets/StartUp.Ini
          ${CMAKE_BINARY_DIR}/dist/README.txt ${CMAKE_BINARY_DIR}/dist/LICENSE.txt ${ZX_ZIP_STAGE}/${ZX_ZIP_NAME}/
  # Fixed times, permissions and order and no extra fields: the same sources make the same zip,
  # whatever the clock, the time zone and the umask.
  COMMAND sh -c "cd '${ZX_ZIP_STAGE}' && chmod 0755 ${ZX_ZIP_NAME} ${ZX_ZIP_NAME}/zolbarix.exe && find ${ZX_ZIP_NAME} -type f ! -name zolbarix.exe -exec chmod 0644 {} + && find ${ZX_ZIP_NAME} -exec env TZ=UTC touch -d ${ZOLBARIX_RELEASE_DATE}T00:00:00 {} + && find ${ZX_ZIP_NAME} | LC_ALL=C sort | TZ=UTC zip -X -q -9 -@ '${ZX_ZIP}'"
  DEPENDS zolbarix wad ${PROJECT_SOURCE_DIR}/assets/StartUp.Ini ${CMAKE_BINARY_DIR}/dist/README.txt
          ${CMAKE_BINARY_DIR}/dist/LICENSE.txt ${ZOLBARIX_RUN_DIR}/ZOLBA_PC.WAD
  COMMENT "Packing ${ZX_ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(windows-zip ALL DEPENDS ${ZX_ZIP})
