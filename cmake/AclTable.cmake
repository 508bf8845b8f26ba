# fw_add_acl_table(<target> CONFIG_DIR <dir> FUNCTION <[ns::]name> [DUMP <file>])
#
# Resolves the access-control sources below CONFIG_DIR (permissions/, scopes/, capabilities/)
# into a static library <target>. Its generated source defines
#
#   std::string_view <name>();      (inside namespace <ns> when FUNCTION is qualified)
#
# declared in the generated header "<target>.h": the resolved tables as JSON, for
# fw::parse_acl_tables. The readable JSON lands beside it as "<target>.json"; DUMP names a file
# that receives one line per command key (key, window labels, scope names). A fault in the
# sources fails the build with the file and key named.
include_guard(GLOBAL)

function(fw_add_acl_table target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "CONFIG_DIR;FUNCTION;DUMP" "")
  if(NOT ARG_CONFIG_DIR OR NOT ARG_FUNCTION)
    message(FATAL_ERROR "fw_add_acl_table(${target}): CONFIG_DIR and FUNCTION are required")
  endif()
  get_filename_component(config "${ARG_CONFIG_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  file(MAKE_DIRECTORY "${out}")

  # A source added or removed re-runs the configure step, which changes this list.
  file(GLOB sources LIST_DIRECTORIES false CONFIGURE_DEPENDS
       "${config}/permissions/*.json" "${config}/scopes/*.json" "${config}/capabilities/*.json")
  list(SORT sources)

  set(generated "${out}/${target}.cpp" "${out}/${target}.h" "${out}/${target}.json")
  set(dump_args "")
  if(ARG_DUMP)
    get_filename_component(dump "${ARG_DUMP}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    list(APPEND generated "${dump}")
    set(dump_args --dump "${dump}")
  endif()
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ctxgen acl --config "${config}" --out-dir "${out}" --name "${target}"
            --function "${ARG_FUNCTION}" ${dump_args}
    DEPENDS ctxgen ${sources}
    COMMENT "Resolving the access-control tables of ${config}"
    VERBATIM)

  add_library(${target} STATIC "${out}/${target}.cpp")
  target_include_directories(${target} PUBLIC "${out}")
endfunction()
