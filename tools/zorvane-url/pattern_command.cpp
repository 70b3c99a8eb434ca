// zorvane-url pattern [--ignore-case] PATTERN [BASEURL] INPUT [BASEURL]
//
// Every argument is a JSON text: a string, or an object with the members of a URLPatternInit
// (protocol, username, password, hostname, port, pathname, search, hash, baseURL).
//   2 arguments: PATTERN INPUT
//   3 arguments: PATTERN BASEURL INPUT when PATTERN and the second are both strings,
//                otherwise PATTERN INPUT BASEURL
//   4 arguments: PATTERN BASEURL INPUT BASEURL
// Prints what exec() returns: one object per component (protocol, username, password,
// hostname, port, pathname, search, hash) with "input" and "groups" (exit 0), or null (exit 1).
// Prints "error" (exit 2) when the pattern cannot be built or the input is refused.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "url/url_pattern.h"

namespace zorvane::tools {

namespace {

using nlohmann::ordered_json;

constexpr const char* kUsage =
    "usage: zorvane-url pattern [--ignore-case] PATTERN [BASEURL] INPUT [BASEURL]\n"
    "  Arguments are JSON texts: a string, or a URLPatternInit object such as\n"
    "  {\"hostname\":\"*.zorvane.app\"}. With 3 arguments the second is the pattern's base URL\n"
    "  when it and PATTERN are both strings, else the third is the input's base URL.\n"
    "  Prints the exec() result as JSON (exit 0), null when it does not match (exit 1),\n"
    "  or error when the pattern cannot be built or the input is refused (exit 2).\n";

// The command line after parsing: JSON values for the pattern and the input, their optional base
// URLs as plain strings, and the options.
struct Arguments {
  ordered_json pattern;
  std::optional<std::string> pattern_base;
  ordered_json input;
  std::optional<std::string> input_base;
  url::UrlPatternOptions options;
};

// A string is used as it is. An object's members are copied into the init by name. Any other
// member name, a member value that is not a string, or any other JSON type throws.
url::UrlPatternInput to_input(const ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (!value.is_object()) throw std::invalid_argument("expected a JSON string or object");
  url::UrlPatternInit init;
  for (const auto& [key, member] : value.items()) {
    std::optional<std::string>* slot = nullptr;
    if (key == "protocol") slot = &init.protocol;
    if (key == "username") slot = &init.username;
    if (key == "password") slot = &init.password;
    if (key == "hostname") slot = &init.hostname;
    if (key == "port") slot = &init.port;
    if (key == "pathname") slot = &init.pathname;
    if (key == "search") slot = &init.search;
    if (key == "hash") slot = &init.hash;
    if (key == "baseURL") slot = &init.base_url;
    if (slot == nullptr) throw std::invalid_argument("unknown URLPatternInit member: " + key);
    *slot = member.get<std::string>();
  }
  return init;
}

std::string base_string(const ordered_json& value) {
  if (!value.is_string()) throw std::invalid_argument("a base URL must be a JSON string");
  return value.get<std::string>();
}

Arguments read_arguments(std::span<const std::string> raw) {
  Arguments a;
  std::vector<ordered_json> args;
  for (const std::string& arg : raw) {
    if (arg == "--ignore-case") {
      a.options.ignore_case = true;
    } else {
      args.push_back(ordered_json::parse(arg));
    }
  }
  if (args.size() < 2 || args.size() > 4) throw std::invalid_argument("expected 2 to 4 arguments");
  a.pattern = args[0];
  if (args.size() == 2) {
    a.input = args[1];
  } else if (args.size() == 3 && args[0].is_string() && args[1].is_string()) {
    a.pattern_base = base_string(args[1]);
    a.input = args[2];
  } else if (args.size() == 3) {
    a.input = args[1];
    a.input_base = base_string(args[2]);
  } else {
    a.pattern_base = base_string(args[1]);
    a.input = args[2];
    a.input_base = base_string(args[3]);
  }
  return a;
}

// Groups keep their order, and a group with no value prints as null.
ordered_json component_json(const url::UrlPatternComponentResult& component) {
  ordered_json groups = ordered_json::object();
  for (const auto& [name, value] : component.groups) {
    groups[name] = value ? ordered_json(*value) : ordered_json(nullptr);
  }
  return {{"input", component.input}, {"groups", std::move(groups)}};
}

int pattern_command(std::span<const std::string> args, std::ostream& out) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  Arguments a;
  url::UrlPatternInput pattern_input;
  url::UrlPatternInput input;
  // Every argument error lands here with status 2 and a pointer to --help: bad JSON, wrong types,
  // unknown members or a wrong count.
  try {
    a = read_arguments(args);
    pattern_input = to_input(a.pattern);
    input = to_input(a.input);
  } catch (const std::exception& e) {
    out << "error: " << e.what() << "; see zorvane-url pattern --help\n";
    return 2;
  }
  // create reports a pattern it cannot build by returning nothing, while exec reports a refused
  // input by throwing. Both print the same error line.
  const std::optional<url::UrlPattern> pattern =
      url::UrlPattern::create(pattern_input, a.pattern_base, a.options);
  if (!pattern) {
    out << "error\n";
    return 2;
  }
  std::optional<url::UrlPatternResult> result;
  try {
    result = pattern->exec(input, a.input_base);
  } catch (const url::UrlPatternError&) {
    out << "error\n";
    return 2;
  }
  if (!result) {
    out << "null\n";
    return 1;
  }
  // A fixed component order, so equal results always print the same text.
  const ordered_json json = {{"protocol", component_json(result->protocol)},
                             {"username", component_json(result->username)},
                             {"password", component_json(result->password)},
                             {"hostname", component_json(result->hostname)},
                             {"port", component_json(result->port)},
                             {"pathname", component_json(result->pathname)},
                             {"search", component_json(result->search)},
                             {"hash", component_json(result->hash)}};
  // -1 keeps the object on one line, and invalid UTF-8 becomes U+FFFD instead of throwing.
  out << json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  return 0;
}

// Runs during static initialization and adds pattern to the table that main dispatches from.
const CommandRegistration kPattern{"pattern", pattern_command};

}  // namespace

}  // namespace zorvane::tools
