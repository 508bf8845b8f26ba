# The fixture web build, embedded the way the program embeds its own, for the asset tests.
set(FW_FIXTURE_DIST "${CMAKE_CURRENT_LIST_DIR}/../../../tests/fixtures/dist")
get_filename_component(FW_FIXTURE_DIST "${FW_FIXTURE_DIST}" ABSOLUTE)
fw_add_asset_table(fw_fixture_assets DIST_DIR "${FW_FIXTURE_DIST}" FUNCTION fw_test::fixture_assets)
# ctxgen_core: the generator's parts are tested here too, against the run-time lookup they feed.
target_link_libraries(fw_tests PRIVATE fw_fixture_assets ctxgen_core)
target_compile_definitions(fw_tests PRIVATE FW_FIXTURE_DIST_DIR="${FW_FIXTURE_DIST}")
