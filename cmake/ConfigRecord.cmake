# zorvane_config_record(<target>)
# Generates the compiled-in configuration record from config/zorvane.json and the
# build's settings (site origin, Community URLs), and adds it to <target>:
#   <build>/include/app/generated/config_values.h  constants (engine arguments, URLs)
#   <build>/config_data.cpp                          the record's data, icon and pages
# The packaged pages, as served and as compressed, land in <build>/app-shell/.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(ZORVANE_BROTLI brotli REQUIRED)

function(zorvane_config_record target)
  set(gen "${CMAKE_CURRENT_BINARY_DIR}")
  set(settings "${gen}/config_settings.json")
  zorvane_json_string(origin "${ZORVANE_SITE_ORIGIN}")
  string(JSON json SET "{}" site_origin "${origin}")
  string(JSON json SET "${json}" community "{}")
  foreach(name youtube instagram tiktok x threads)
    string(TOUPPER ${name} upper)
    zorvane_json_string(value "${ZORVANE_URL_${upper}}")
    string(JSON json SET "${json}" community ${name} "${value}")
  endforeach()
  # Written only when a setting changes, so the record is regenerated exactly then.
  file(CONFIGURE OUTPUT "${settings}" CONTENT "${json}\n")

  set(tool "${PROJECT_SOURCE_DIR}/tools/configgen")
  set(out_source "${gen}/config_data.cpp")
  set(out_header "${gen}/include/app/generated/config_values.h")
  file(GLOB pages CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/app-shell/*")
  add_custom_command(
    OUTPUT "${out_source}" "${out_header}"
    COMMAND Python3::Interpreter "${tool}/generate_config.py"
            --config "${PROJECT_SOURCE_DIR}/config/zorvane.json"
            --source-dir "${PROJECT_SOURCE_DIR}"
            --settings "${settings}"
            --brotli "${ZORVANE_BROTLI}"
            --out-source "${out_source}"
            --out-header "${out_header}"
            --out-page-dir "${gen}/app-shell"
    DEPENDS "${PROJECT_SOURCE_DIR}/config/zorvane.json" "${settings}" ${pages}
            "${tool}/generate_config.py" "${tool}/ball.py"
    COMMENT "Generating the configuration record"
    VERBATIM)
  target_sources(${target} PRIVATE "${out_source}" "${out_header}")
  target_include_directories(${target} PUBLIC "${gen}/include")
endfunction()

# A JSON string literal holding text.
function(zorvane_json_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()
