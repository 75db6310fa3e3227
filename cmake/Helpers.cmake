include(GoogleTest)

# gallopra_test(<name> SOURCES ... LIBS ...): a GoogleTest program whose cases CTest runs one by one.
function(gallopra_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}"
               ENVIRONMENT "GALLOPRA_SOURCE_DIR=${PROJECT_SOURCE_DIR};GALLOPRA_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
