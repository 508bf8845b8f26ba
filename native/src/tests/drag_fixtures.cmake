# The end-to-end test of file drops drags from this stand-in of a file manager's window. It lands
# in a folder of its own, away from the program's resources.
add_executable(drag_source ${CMAKE_CURRENT_LIST_DIR}/fixtures/drag_source.cpp)
target_link_libraries(drag_source PRIVATE PkgConfig::WEBKIT)
set_target_properties(drag_source PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                             "${CMAKE_BINARY_DIR}/test-fixtures")
add_dependencies(vantorel_tests drag_source)
