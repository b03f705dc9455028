# Helpers that keep each folder's CMakeLists.txt to a few lines.
#
# Every library is shared, so a change in one folder relinks quickly. Each library that has
# components lists them in its registration.cpp; programs call those functions (the game in
# app/registration.cpp, each test program in its folder's registration_fixture.cpp).

# parkour_library(NAME FOLDER PUBLIC deps... PRIVATE deps...): one library made of every .cpp in FOLDER.
# Third-party libraries are PRIVATE, so the game never sees their headers (GLM, the math types, is the one exception).
function(parkour_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} ${ARGN})
  target_compile_options(${name} PRIVATE ${PARKOUR_WARNINGS})
endfunction()

# parkour_tests(NAME FOLDER [ALONE GTEST_FILTER] DEPS...): one GoogleTest program made of every
# .cpp in FOLDER, registered with CTest test by test; the tests matching ALONE run with nothing
# else beside them (they start real processes and time real sockets, which a machine busy with
# the rest of the suite can make miss their limits).
function(parkour_tests name folder)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "ALONE" "")
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_UNPARSED_ARGUMENTS} test_support GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE ${PARKOUR_WARNINGS})
  # The tests' environment (assets, a data folder of their own, no sound devices) is set by
  # their main (tests/support/test_main.cpp), so a test program run by hand gets it too.
  if(ARG_ALONE)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_ALONE}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_ALONE}" PROPERTIES RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
  add_dependencies(tests ${name})
endfunction()

# parkour_bench(NAME SOURCE DEPS...)
function(parkour_bench name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN} benchmark::benchmark)
  target_compile_options(${name} PRIVATE ${PARKOUR_WARNINGS})
  add_dependencies(bench ${name})
endfunction()
