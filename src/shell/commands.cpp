/*
 * Holds the name-to-function command table and turns argument problems into error texts for the
 * page. arg_f64 checks in order for a bytes payload, a missing key and a non-numeric value.
 * invalid_args wraps each of these failures into one fixed sentence form.
 */
#include "shell/commands.h"

namespace zorvane::shell {

CommandTable& CommandTable::add(std::string name, CommandFn fn) {
  // Adding a name that already exists replaces its function.
  commands_.insert_or_assign(std::move(name), std::move(fn));
  return *this;
}

const CommandFn* CommandTable::find(std::string_view name) const {
  auto it = commands_.find(name);
  // Null when no command has that name.
  return it == commands_.end() ? nullptr : &it->second;
}

namespace {

// A string as it appears inside double quotes in an error: quote and backslash escaped.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string invalid_args(std::string_view command, std::string_view key, std::string_view detail) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(detail);
  return text;
}

}  // namespace

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return "string " + quoted(value.get<std::string>());
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::null:
      return "null";
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    default:
      return "unknown value";
  }
}

Result<double> arg_f64(const Payload& args, std::string_view command, std::string_view key) {
  std::string detail;
  if (args.is_bytes) {
    detail.append("command ").append(command).append(" expected a value for key ").append(key);
    detail.append(" but the IPC call used a bytes payload");
    return Error(invalid_args(command, key, detail));
  }
  // A payload that is not a JSON object is treated as if the key were missing.
  const auto it = args.json.is_object() ? args.json.find(key) : args.json.end();
  if (it == args.json.end()) {
    detail.append("command ").append(command).append(" missing required key ").append(key);
    return Error(invalid_args(command, key, detail));
  }
  // Any JSON number is accepted, integers included, so 5 reads as 5.0.
  if (it->is_number()) return it->get<double>();
  // For command zoom, key scale and value "x", the error reads: invalid args `scale` for command
  // `zoom`: invalid type: string "x", expected f64.
  detail = "invalid type: " + describe_json_value(*it) + ", expected f64";
  return Error(invalid_args(command, key, detail));
}

}  // namespace zorvane::shell
