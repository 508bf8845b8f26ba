# fw_add_asset_table(<target> DIST_DIR <dir> FUNCTION <[ns::]name> [QUALITY <0-11>])
#
# Embeds every file below DIST_DIR into a static library <target>. Its generated source defines
#
#   const fw::AssetTableData& <name>();      (inside namespace <ns> when FUNCTION is qualified)
#
# declared in the generated header "<target>.h", which the library puts on its users' include
# path. The table is regenerated only when a file of the folder, the set of its files or ctxgen
# changes. Needs the ASM language (the compressed streams are linked with .incbin).
function(fw_add_asset_table target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DIST_DIR;FUNCTION;QUALITY" "")
  if(NOT ARG_DIST_DIR OR NOT ARG_FUNCTION)
    message(FATAL_ERROR "fw_add_asset_table(${target}): DIST_DIR and FUNCTION are required")
  endif()
  if(NOT CMAKE_ASM_COMPILER_LOADED)
    message(FATAL_ERROR "fw_add_asset_table(${target}): enable the ASM language in project()")
  endif()
  if(NOT DEFINED ARG_QUALITY)
    set(ARG_QUALITY 11)
  endif()

  get_filename_component(dist "${ARG_DIST_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT IS_DIRECTORY "${dist}")
    message(WARNING "fw_add_asset_table(${target}): ${dist} does not exist yet; "
                    "the build of ${target} fails until it does")
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  file(MAKE_DIRECTORY "${out}")

  # Re-globbed at every build: a file added to or removed from the folder re-runs the configure
  # step, and the list below then changes, which is what makes the table regenerate for a
  # removal (the remaining files' times alone would not).
  file(GLOB_RECURSE files LIST_DIRECTORIES false CONFIGURE_DEPENDS "${dist}/*")
  list(SORT files)
  set(manifest "${out}/${target}.files")
  string(JOIN "\n" manifest_text ${files})
  set(old_text "")
  if(EXISTS "${manifest}")
    file(READ "${manifest}" old_text)
  endif()
  if(NOT old_text STREQUAL manifest_text)
    file(WRITE "${manifest}" "${manifest_text}")
  endif()

  set(generated "${out}/${target}.cpp" "${out}/${target}.h" "${out}/${target}.S"
                "${out}/${target}.bin" "${out}/${target}.txt")
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ctxgen assets --dist "${dist}" --out-dir "${out}" --name "${target}"
            --function "${ARG_FUNCTION}" --quality "${ARG_QUALITY}" --listing
    DEPENDS ctxgen "${manifest}" ${files}
    COMMENT "Embedding the web build ${dist} as ${target}"
    VERBATIM)

  add_library(${target} STATIC "${out}/${target}.cpp" "${out}/${target}.S")
  # The assembler reads the streams through .incbin, which CMake cannot see.
  set_source_files_properties("${out}/${target}.S" PROPERTIES OBJECT_DEPENDS "${out}/${target}.bin")
  target_include_directories(${target} PUBLIC "${out}")
  target_link_libraries(${target} PUBLIC fw)
endfunction()
