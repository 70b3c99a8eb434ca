# zorvane_embed_file(<target> <file> <namespace> <name> <header>)
# Turns <file> into the generated header <header> (relative to the target's
# generated include folder), holding the bytes as a std::string_view constant
# <namespace>::<name>. The header is regenerated whenever the file changes.
function(zorvane_embed_file target file namespace name header)
  get_filename_component(in "${file}" ABSOLUTE)
  set(gen_dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
  set(out "${gen_dir}/${header}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DIN=${in} -DOUT=${out} -DNAMESPACE=${namespace} -DNAME=${name}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS "${in}" ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
  target_include_directories(${target} PRIVATE "${gen_dir}")
endfunction()
