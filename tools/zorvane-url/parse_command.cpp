// zorvane-url parse INPUT [BASE]: the components of new URL(INPUT, BASE) as one JSON object,
// or "failure" (exit status 1).
#include <nlohmann/json.hpp>
#include <optional>

#include "commands.h"
#include "url/url.h"

namespace zorvane::tools {

namespace {

// Parses the optional BASE first. A BASE that fails to parse makes the result failure without
// INPUT being parsed.
int parse_command(std::span<const std::string> args, std::ostream& out) {
  if (args.empty() || args.size() > 2) {
    out << "error: usage: zorvane-url parse INPUT [BASE]\n";
    return 2;
  }
  std::optional<url::Url> base;
  if (args.size() == 2) base = url::parse(args[1]);
  const std::optional<url::Url> parsed =
      args.size() == 2 && !base ? std::nullopt : url::parse(args[0], base ? &*base : nullptr);
  if (!parsed) {
    out << "failure\n";
    return 1;
  }
  nlohmann::ordered_json result;
  result["href"] = parsed->href();
  result["origin"] = parsed->origin();
  result["protocol"] = parsed->protocol();
  result["username"] = parsed->username_str();
  result["password"] = parsed->password_str();
  result["host"] = parsed->host_str();
  result["hostname"] = parsed->hostname();
  result["port"] = parsed->port_str();
  result["pathname"] = parsed->pathname();
  result["search"] = parsed->search();
  result["hash"] = parsed->hash();
  // The replace handler turns invalid UTF-8 into U+FFFD instead of throwing, and -1 keeps the
  // object on one line, which --lines depends on.
  out << result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  return 0;
}

const CommandRegistration kParse{"parse", parse_command};

}  // namespace

}  // namespace zorvane::tools
