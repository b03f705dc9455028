# Every third-party library comes from a Debian package (scripts/bootstrap installs them).
# Each is wrapped in a deps:: target so the engine's folders link by name and nothing else
# needs to know how a package is found.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(glm REQUIRED)
add_library(deps::glm INTERFACE IMPORTED)
target_link_libraries(deps::glm INTERFACE glm::glm)
target_compile_definitions(deps::glm INTERFACE GLM_ENABLE_EXPERIMENTAL)

find_package(nlohmann_json REQUIRED)
add_library(deps::json INTERFACE IMPORTED)
target_link_libraries(deps::json INTERFACE nlohmann_json::nlohmann_json)

find_package(SQLite3 REQUIRED)
add_library(deps::sqlite INTERFACE IMPORTED)
target_link_libraries(deps::sqlite INTERFACE SQLite::SQLite3)

find_package(msgpack REQUIRED)
add_library(deps::msgpack INTERFACE IMPORTED)
target_link_libraries(deps::msgpack INTERFACE msgpackc-cxx)
target_compile_definitions(deps::msgpack INTERFACE MSGPACK_NO_BOOST)

pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
add_library(deps::enet INTERFACE IMPORTED)
target_link_libraries(deps::enet INTERFACE PkgConfig::ENET)

# Key exchange, sealing and password hashing for room passwords (the net engine library only).
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
add_library(deps::sodium INTERFACE IMPORTED)
target_link_libraries(deps::sodium INTERFACE PkgConfig::SODIUM)

# The cluster directory of the multiplayer server (server/ only: the game never sees Redis).
pkg_check_modules(HIREDIS REQUIRED IMPORTED_TARGET hiredis)
add_library(deps::hiredis INTERFACE IMPORTED)
target_link_libraries(deps::hiredis INTERFACE PkgConfig::HIREDIS)

# Bullet's CMake config is broken in Debian's package; its pkg-config file is fine.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
add_library(deps::bullet INTERFACE IMPORTED)
target_link_libraries(deps::bullet INTERFACE PkgConfig::BULLET)

find_package(OpenAL REQUIRED)
add_library(deps::openal INTERFACE IMPORTED)
target_link_libraries(deps::openal INTERFACE OpenAL::OpenAL)

find_package(SDL2 CONFIG REQUIRED)
add_library(deps::sdl2 INTERFACE IMPORTED)
target_link_libraries(deps::sdl2 INTERFACE SDL2::SDL2)

pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
add_library(deps::epoxy INTERFACE IMPORTED)
target_link_libraries(deps::epoxy INTERFACE PkgConfig::EPOXY)

pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
add_library(deps::imgui INTERFACE IMPORTED)
target_link_libraries(deps::imgui INTERFACE PkgConfig::IMGUI)
target_include_directories(deps::imgui INTERFACE /usr/include/imgui/backends)

pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
add_library(deps::stb INTERFACE IMPORTED)
target_link_libraries(deps::stb INTERFACE PkgConfig::STB)

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
