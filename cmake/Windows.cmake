# The Windows build's package (make windows): build-win/zolbarix-<version>-windows-x64.zip, one
# folder holding the program (its C and C++ runtimes, SDL2, libpng and zlib linked in), the
# archive, the default settings, a short README.txt and the licences. No installer: the game
# keeps its files in its own folder.
set(ZX_ZIP_NAME zolbarix-${PROJECT_VERSION}-windows-x64)
set(ZX_ZIP_STAGE ${CMAKE_BINARY_DIR}/package)
set(ZX_ZIP ${CMAKE_BINARY_DIR}/${ZX_ZIP_NAME}.zip)

# The texts with Windows' line ends.
configure_file(dist/windows/README.txt.in ${CMAKE_BINARY_DIR}/dist/README.txt @ONLY NEWLINE_STYLE CRLF)
# The game's licence, then those of the libraries inside the program.
set(ZX_LICENCES ${PROJECT_SOURCE_DIR}/dist/copyright)
file(GLOB ZX_SDL_LICENCE ${ZOLBARIX_WIN_DEPS}/src/libsdl2-*/LICENSE.txt)
file(GLOB ZX_PNG_LICENCE ${ZOLBARIX_WIN_DEPS}/src/libpng1.6-*/LICENSE)
list(APPEND ZX_LICENCES ${ZX_SDL_LICENCE} ${ZX_PNG_LICENCE} /usr/share/doc/libz-mingw-w64/copyright)
set(ZX_LICENCE_TEXT "")
foreach(part ${ZX_LICENCES})
  file(READ ${part} text)
  get_filename_component(dir ${part} DIRECTORY)
  get_filename_component(dir ${dir} NAME)
  if(NOT ZX_LICENCE_TEXT STREQUAL "")
    string(APPEND ZX_LICENCE_TEXT "\n\n==== The licence of ${dir}, linked into zolbarix.exe ====\n\n")
  endif()
  string(APPEND ZX_LICENCE_TEXT "${text}")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/dist/LICENSE.txt CONTENT "${ZX_LICENCE_TEXT}" NEWLINE_STYLE CRLF)

add_custom_command(
  OUTPUT ${ZX_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZX_ZIP_STAGE} ${ZX_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZX_ZIP_STAGE}/${ZX_ZIP_NAME}
  COMMAND ${CMAKE_STRIP} -o ${ZX_ZIP_STAGE}/${ZX_ZIP_NAME}/zolbarix.exe $<TARGET_FILE:zolbarix>
  COMMAND ${CMAKE_COMMAND} -E copy ${ZOLBARIX_RUN_DIR}/ZOLBA_PC.WAD ${PROJECT_SOURCE_DIR}/assets/StartUp.Ini
          ${CMAKE_BINARY_DIR}/dist/README.txt ${CMAKE_BINARY_DIR}/dist/LICENSE.txt ${ZX_ZIP_STAGE}/${ZX_ZIP_NAME}/
  # Fixed times and no extra fields: the same sources make the same zip.
  COMMAND sh -c "cd '${ZX_ZIP_STAGE}' && find ${ZX_ZIP_NAME} -exec touch -d ${ZOLBARIX_RELEASE_DATE} {} + && find ${ZX_ZIP_NAME} | LC_ALL=C sort | zip -X -q -9 -@ '${ZX_ZIP}'"
  DEPENDS zolbarix wad ${PROJECT_SOURCE_DIR}/assets/StartUp.Ini ${CMAKE_BINARY_DIR}/dist/README.txt
          ${CMAKE_BINARY_DIR}/dist/LICENSE.txt ${ZOLBARIX_RUN_DIR}/ZOLBA_PC.WAD
  COMMENT "Packing ${ZX_ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(windows-zip ALL DEPENDS ${ZX_ZIP})
