#pragma once
// The program's own page-callable commands, and the decoding of their arguments.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/result.h"

namespace zorvane::shell {

using Json = nlohmann::json;

class App;

// A command's arguments as the page sent them: a JSON object, or raw bytes.
struct Payload {
  Json json = Json::object();
  bool is_bytes = false;
  // The URL scope of the grants that let the call through ("https://*", ...):
  // the URLs the command may be asked to act on. Empty when no grant carries one.
  std::vector<std::string_view> scope;

  static Payload object(Json value) { return Payload{std::move(value), false, {}}; }
  static Payload bytes() { return Payload{Json(), true, {}}; }
};

// Runs on the UI thread; returns the JSON result or an error text for the page.
using CommandFn = std::function<Result<Json>(App& app, const Payload& args)>;

class CommandTable {
 public:
  CommandTable& add(std::string name, CommandFn fn);
  const CommandFn* find(std::string_view name) const;
  std::size_t size() const { return commands_.size(); }

 private:
  std::map<std::string, CommandFn, std::less<>> commands_;
};

// How a JSON value describes itself in a wrong-type error: string "text",
// boolean `true`, null, sequence, map, integer `5`, floating point `0.5`.
std::string describe_json_value(const Json& value);

// Reads a required 64-bit float argument. Error texts:
//   invalid args `{key}` for command `{command}`: {detail}
// where detail is the missing-key, bytes-payload or wrong-type text.
Result<double> arg_f64(const Payload& args, std::string_view command, std::string_view key);

}  // namespace zorvane::shell
