# The stand-in tool the process runner tests start. It lands in a folder of its own, away from
# the program's resources (and so outside every folder run_bin may start programs from).
add_executable(engine_fixture ${CMAKE_CURRENT_LIST_DIR}/fixtures/engine_fixture.cpp)
set_target_properties(engine_fixture PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                "${CMAKE_BINARY_DIR}/test-fixtures")
add_dependencies(vantorel_tests engine_fixture)
target_compile_definitions(vantorel_tests
                           PRIVATE VANTOREL_ENGINE_FIXTURE="$<TARGET_FILE:engine_fixture>")

# Writes the turned HEIF and AVIF pictures and the camera raw files of the end-to-end tests.
add_executable(picture_fixture ${CMAKE_CURRENT_LIST_DIR}/fixtures/picture_fixture.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/picture_fixtures.cpp)
target_include_directories(picture_fixture PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(picture_fixture PRIVATE PkgConfig::TEST_HEIF fw)
target_compile_definitions(picture_fixture PRIVATE VANTOREL_STAND_IN_DIR="${CMAKE_BINARY_DIR}/bin/bin")
set_target_properties(picture_fixture PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                 "${CMAKE_BINARY_DIR}/test-fixtures")
add_dependencies(vantorel_tests picture_fixture)
