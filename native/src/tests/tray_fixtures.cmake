# Programs the end-to-end tests of the tray icon and the global shortcut start: a stand-in for
# the desktop's StatusNotifierWatcher and a program holding a key combination on the X display.
# They land in a folder of their own, away from the program's resources.
pkg_check_modules(TRAY_FIXTURE_X11 REQUIRED IMPORTED_TARGET x11)
add_executable(sni_watcher ${CMAKE_CURRENT_LIST_DIR}/fixtures/sni_watcher.cpp)
target_link_libraries(sni_watcher PRIVATE PkgConfig::WEBKIT)
add_executable(x_key_holder ${CMAKE_CURRENT_LIST_DIR}/fixtures/x_key_holder.cpp)
target_link_libraries(x_key_holder PRIVATE PkgConfig::TRAY_FIXTURE_X11)
set_target_properties(sni_watcher x_key_holder PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                          "${CMAKE_BINARY_DIR}/test-fixtures")
add_dependencies(vantorel_tests sni_watcher x_key_holder)
