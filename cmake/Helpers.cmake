include(GoogleTest)

# gallopra_test(<name> SOURCES ... LIBS ... [LABELS ...]): a GoogleTest program whose cases CTest runs
# one by one. Test code finds the source and build folders through GALLOPRA_TEST_SOURCE_DIR and
# GALLOPRA_TEST_BINARY_DIR (compiled in) or the environment variables of the same names without TEST_.
function(gallopra_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    GALLOPRA_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    GALLOPRA_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Each property is one argument; an empty label list must not shift the pairs.
  set(props ENVIRONMENT "GALLOPRA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(T_LABELS)
    list(JOIN T_LABELS "\\;" labels)
    list(APPEND props LABELS "${labels}")
  endif()
  # SERIAL: the program's cases run alone, not beside other tests (a lockstep count of messages
  # that a loaded machine can upset).
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
