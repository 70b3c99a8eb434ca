// WHATWG URL parsing and serialisation (https://url.spec.whatwg.org/).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/host.h"
#include "url/percent_encode.h"

namespace zorvane::url {

// https://url.spec.whatwg.org/#concept-basic-url-parser (the parser's states)
enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Hostname,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment
};

// https://url.spec.whatwg.org/#concept-url
struct Url {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;  // serialised host: domain, IPv4 dotted, "[v6]", opaque or empty
  std::optional<std::uint16_t> port;
  std::vector<std::string> path;  // segments; when opaque_path, path[0] holds the opaque path
  bool opaque_path = false;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // https://url.spec.whatwg.org/#concept-url-serializer
  std::string serialize(bool exclude_fragment = false) const;
  std::string href() const { return serialize(false); }
  // https://url.spec.whatwg.org/#concept-url-origin, serialised
  // (https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin);
  // "null" for an opaque origin.
  std::string origin() const;
  // https://url.spec.whatwg.org/#url-path-serializer
  std::string serialize_path() const;
  // Appends the URL path serialisation to `output`.
  void append_path(std::string& output) const;

  // Getters of the URL class (https://url.spec.whatwg.org/#urlutils-members).
  std::string protocol() const;      // scheme + ":"
  std::string username_str() const;  // username
  std::string password_str() const;  // password
  std::string host_str() const;      // host[:port]
  std::string hostname() const;      // host
  std::string port_str() const;      // port or ""
  std::string pathname() const;      // path serialised
  std::string search() const;        // "?" + query, or "" when null or empty
  std::string hash() const;          // "#" + fragment, or "" when null or empty

  bool is_special() const;
  // https://url.spec.whatwg.org/#include-credentials
  bool includes_credentials() const { return !username.empty() || !password.empty(); }
  // https://url.spec.whatwg.org/#cannot-have-a-username-password-port
  bool cannot_have_username_password_port() const {
    return !host || host->empty() || scheme == "file";
  }
  // https://url.spec.whatwg.org/#shorten-a-urls-path
  void shorten_path();

  bool operator==(const Url&) const = default;
};

// https://url.spec.whatwg.org/#special-scheme
bool is_special_scheme(std::string_view scheme);
// https://url.spec.whatwg.org/#default-port
std::optional<std::uint16_t> default_port(std::string_view scheme);

// The basic URL parser (https://url.spec.whatwg.org/#concept-basic-url-parser).
// Returns std::nullopt on failure.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
// With a state override it edits `url` in place and returns whether it succeeded (a plain "return"
// counts as success). Without one, `url` should be a default Url and is filled in.
bool basic_parse(std::string_view input, const Url* base, Url& url,
                 std::optional<State> state_override);

}  // namespace zorvane::url
