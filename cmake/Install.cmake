# make install: the launcher, the game, its data, the manual page and the desktop files.
#
# By default the layout is the usual one under the prefix (bin/, libexec/zolbarix/), with the
# data in share/zolbarix/data/: a home install (PREFIX=$HOME/.local) puts share/zolbarix where
# the player's own folder is, ~/.local/share/zolbarix, and the installed files must never be among
# the player's. ZOLBARIX_DEBIAN_LAYOUT puts the game where Debian puts games: the command in
# games/, the program in lib/games/zolbarix/, the data in share/games/zolbarix/ (make deb).
include(GNUInstallDirs)
option(ZOLBARIX_DEBIAN_LAYOUT "Install where Debian puts games (games/, lib/games/, share/games/)" OFF)
# The game has no home page of its own; a packager who has one can give it here.
set(ZOLBARIX_HOME_PAGE "" CACHE STRING "The game's home page, when it has one")

if(ZOLBARIX_DEBIAN_LAYOUT)
  set(ZX_BIN_DIR games)
  set(ZX_GAME_DIR lib/games/zolbarix)
  set(ZX_DATA_DIR share/games/zolbarix)
else()
  set(ZX_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(ZX_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/zolbarix)
  set(ZX_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zolbarix/data)
endif()
set(ZX_DIST ${CMAKE_BINARY_DIR}/dist)

# The launcher finds the game and its data from where it lies.
file(RELATIVE_PATH ZX_LAUNCHER_TO_GAME /${ZX_BIN_DIR} /${ZX_GAME_DIR}/zolbarix)
file(RELATIVE_PATH ZX_LAUNCHER_TO_DATA /${ZX_BIN_DIR} /${ZX_DATA_DIR})
configure_file(dist/zolbarix.sh.in ${ZX_DIST}/zolbarix @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
configure_file(docs/zolbarix.6.in ${ZX_DIST}/zolbarix.6 @ONLY)
configure_file(dist/zolbarix.metainfo.xml.in ${ZX_DIST}/zolbarix.metainfo.xml @ONLY)
configure_file(dist/changelog.in ${ZX_DIST}/changelog @ONLY)

# Compressed without a time stamp, so the same sources give the same package.
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${ZX_DIST}/zolbarix.6.gz ${ZX_DIST}/changelog.gz
  COMMAND ${GZIP} -9n -c ${ZX_DIST}/zolbarix.6 > ${ZX_DIST}/zolbarix.6.gz
  COMMAND ${GZIP} -9n -c ${ZX_DIST}/changelog > ${ZX_DIST}/changelog.gz
  DEPENDS ${ZX_DIST}/zolbarix.6 ${ZX_DIST}/changelog
  COMMENT "Compressing the manual page and the change log")
add_custom_target(dist ALL DEPENDS ${ZX_DIST}/zolbarix.6.gz ${ZX_DIST}/changelog.gz)

if(TARGET zx_window)
  install(TARGETS zolbarix RUNTIME DESTINATION ${ZX_GAME_DIR})
endif()
install(PROGRAMS ${ZX_DIST}/zolbarix DESTINATION ${ZX_BIN_DIR})
# The score server goes with the other commands of the system (it is not a game to start from a
# menu) and finds the installed game and archive from where it lies.
if(TARGET zolbarix_server)
  install(TARGETS zolbarix_server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  file(RELATIVE_PATH ZX_SERVER_TO_GAME /${CMAKE_INSTALL_BINDIR} /${ZX_GAME_DIR}/zolbarix)
  file(RELATIVE_PATH ZX_SERVER_TO_DATA /${CMAKE_INSTALL_BINDIR} /${ZX_DATA_DIR}/ZOLBA_PC.WAD)
  target_compile_definitions(zolbarix_server PRIVATE ZOLBARIX_INSTALLED_GAME="${ZX_SERVER_TO_GAME}"
                                                     ZOLBARIX_INSTALLED_ARCHIVE="${ZX_SERVER_TO_DATA}")
endif()
install(FILES ${ZOLBARIX_RUN_DIR}/ZOLBA_PC.WAD assets/StartUp.Ini ${CMAKE_BINARY_DIR}/LEVELS.DAT
        DESTINATION ${ZX_DATA_DIR})
install(FILES ${ZX_DIST}/zolbarix.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES dist/zolbarix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZX_DIST}/zolbarix.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 32 48 64 128 256)
  install(FILES ${ZX_ICON_DIR}/zolbarix-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zolbarix.png)
endforeach()
install(FILES dist/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zolbarix)
install(FILES ${ZX_DIST}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zolbarix)

# make deb: a Debian package of the above, its dependencies read off the binary.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zolbarix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zolbarix developers")
set(CPACK_PACKAGE_CONTACT "Zolbarix developers <zolbarix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "brick-breaking arcade game")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Zolbarix is a brick-breaking arcade game in one small window. Steer the\n"
  "paddle along the bottom of the walled field, keep up to three balls in play\n"
  "and clear 32 walls of bricks. Falling capsules give a firing paddle, a wide\n"
  "paddle or two extra balls; on some levels a spinning wheel roams across the\n"
  "field and knocks balls off course. Keyboard or joystick; F12 saves a\n"
  "screenshot. Each player's settings, levels and pictures live in\n"
  "~/.local/share/zolbarix.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(ZOLBARIX_HOME_PAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZOLBARIX_HOME_PAGE})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by the program when it writes a screenshot, so the shared-library scan does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpng16-16")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
