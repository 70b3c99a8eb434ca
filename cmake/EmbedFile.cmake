# Script mode: writes a header holding a file's bytes, unchanged, as a
# std::string_view constant. Inputs: IN, OUT, NAMESPACE, NAME.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hex_length)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(source_name "${IN}" NAME)
if(hex_length EQUAL 0)
  set(bytes "'\\\\0'")
  set(size 0)
else()
  math(EXPR size "${hex_length} / 2")
endif()
file(WRITE "${OUT}.tmp"
"// Generated from ${source_name}; do not edit.
#pragma once
#include <string_view>

namespace ${NAMESPACE} {
inline constexpr char ${NAME}_bytes[] = {
    ${bytes}};
inline constexpr std::string_view ${NAME}{${NAME}_bytes, ${size}};
}  // namespace ${NAMESPACE}
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
