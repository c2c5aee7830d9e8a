# zolbarix-server, the score server (docs/server.md): cpp-httplib for HTTP, SQLite and libpq for
# the database, libcrypto for the runs' digests. Its core is a library of its own, which the
# server's tests and the fuzz build link too.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZX_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ZX_LIBPQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(ZX_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(ZX_CRYPTO REQUIRED IMPORTED_TARGET libcrypto)

set(ZX_SERVER_SOURCES
    ${PROJECT_SOURCE_DIR}/src/server/DbSqlite.cpp
    ${PROJECT_SOURCE_DIR}/src/server/DbPostgres.cpp ${PROJECT_SOURCE_DIR}/src/server/Json.cpp
    ${PROJECT_SOURCE_DIR}/src/server/Page.cpp ${PROJECT_SOURCE_DIR}/src/server/Request.cpp
    ${PROJECT_SOURCE_DIR}/src/server/Store.cpp ${PROJECT_SOURCE_DIR}/src/server/Verifier.cpp
    ${PROJECT_SOURCE_DIR}/src/server/Web.cpp ${PROJECT_SOURCE_DIR}/src/server/Worker.cpp)
add_library(zx_server STATIC ${ZX_SERVER_SOURCES})
target_include_directories(zx_server PUBLIC src)
target_link_libraries(zx_server PUBLIC PkgConfig::ZX_SQLITE PkgConfig::ZX_LIBPQ PkgConfig::ZX_HTTPLIB
                                       PkgConfig::ZX_CRYPTO Threads::Threads)

add_executable(zolbarix_server src/server/ServerMain.cpp)
set_target_properties(zolbarix_server PROPERTIES OUTPUT_NAME zolbarix-server RUNTIME_OUTPUT_DIRECTORY ${ZOLBARIX_RUN_DIR})
target_link_libraries(zolbarix_server PRIVATE zx_server)
target_compile_definitions(zolbarix_server PRIVATE ZOLBARIX_VERSION="${PROJECT_VERSION}")
