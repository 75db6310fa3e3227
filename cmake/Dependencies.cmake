# Every dependency is a Debian 12 package (scripts/deps.sh installs them).
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
# The PostgreSQL store (libpq-dev).
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
# cpp-httplib is a compiled library in Debian; its Cflags must be used everywhere it is included.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SDL2 IMPORTED_TARGET sdl2 SDL2_ttf SDL2_image)
pkg_check_modules(EPOXY IMPORTED_TARGET epoxy)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
if(GALLOPRA_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Standalone Asio is header only.
add_library(gallopra_asio INTERFACE)
target_compile_definitions(gallopra_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(gallopra_asio INTERFACE Threads::Threads)
