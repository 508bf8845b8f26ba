# Small programs the process tests start. They land in a folder of their own, away from the
# program's resources.
add_executable(argv_echo ${CMAKE_CURRENT_LIST_DIR}/fixtures/argv_echo.cpp)
set_target_properties(argv_echo PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                           "${CMAKE_BINARY_DIR}/test-fixtures")
add_dependencies(fw_tests argv_echo)
target_compile_definitions(fw_tests PRIVATE FW_ARGV_ECHO="$<TARGET_FILE:argv_echo>")
