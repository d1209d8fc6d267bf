# The libraries the host's code uses, found once for the g++ build (CMakeLists.txt) and for the fuzzers' clang
# build (fuzz/CMakeLists.txt); ZELMO_HOST_LIBRARIES is what a library of the host's sources links.
find_package(Threads REQUIRED)
find_package(Boost 1.81 REQUIRED CONFIG)
find_package(nlohmann_json 3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlidec libbrotlienc)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
# The link opener's file types: GIO's by the name, libmagic's by the contents.
pkg_check_modules(FILE_TYPES REQUIRED IMPORTED_TARGET gio-2.0 libmagic)
set(ZELMO_HOST_LIBRARIES
  Threads::Threads Boost::headers nlohmann_json::nlohmann_json OpenSSL::SSL OpenSSL::Crypto
  SQLite::SQLite3 CURL::libcurl PkgConfig::BROTLI PkgConfig::LIBSECRET PkgConfig::FILE_TYPES)
