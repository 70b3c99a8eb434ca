#include "url/pattern_canonicalize.h"

#include "url/pattern_tokenizer.h"
#include "url/url.h"

namespace zorvane::url::pattern {

namespace {

// https://urlpattern.spec.whatwg.org/#create-a-dummy-url
Url create_dummy_url() {
  // 1-2. Parse "https://dummy.invalid/".
  std::optional<Url> url = parse("https://dummy.invalid/");
  if (!url) throw PatternError("the URL parser rejected the dummy URL");
  return *std::move(url);
}

[[noreturn]] void fail(std::string_view what, std::string_view value) {
  throw PatternError("invalid " + std::string(what) + " '" + std::string(value) + "'");
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#canonicalize-a-protocol
std::string canonicalize_protocol(std::string_view value) {
  // 1.
  if (value.empty()) return {};
  // 2. Parse value followed by "://dummy.invalid/".
  const std::optional<Url> parse_result = parse(std::string(value) + "://dummy.invalid/");
  // 3.
  if (!parse_result) fail("protocol", value);
  // 4.
  return parse_result->scheme;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-username
std::string canonicalize_username(std::string_view value) {
  // 1.
  if (value.empty()) return {};
  // 2-4. Set the username (https://url.spec.whatwg.org/#set-the-username) of a dummy URL.
  return percent_encode(value, EncodeSet::Userinfo);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-password
std::string canonicalize_password(std::string_view value) {
  // 1.
  if (value.empty()) return {};
  // 2-4. Set the password (https://url.spec.whatwg.org/#set-the-password) of a dummy URL.
  return percent_encode(value, EncodeSet::Userinfo);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hostname
std::string canonicalize_hostname(std::string_view value) {
  // 1.
  if (value.empty()) return {};
  // 2.
  Url dummy_url = create_dummy_url();
  // 3-4. Run the basic URL parser with the hostname state as state override.
  if (!basic_parse(value, nullptr, dummy_url, State::Hostname)) fail("hostname", value);
  // 5.
  return dummy_url.host.value_or("");
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-ipv6-hostname
std::string canonicalize_ipv6_hostname(std::string_view value) {
  // 1.
  std::string result;
  // 2. For each code point: only hex digits, "[", "]" and ":" may appear; lowercase them.
  for (const char c : value) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '[' && c != ']' && c != ':') fail("IPv6 hostname", value);
    result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // 3.
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-port
std::string canonicalize_port(std::string_view value, std::optional<std::string_view> protocol) {
  // 1.
  if (value.empty()) return {};
  // 2.
  Url dummy_url = create_dummy_url();
  // 3. If protocolValue was given, set dummyURL's scheme to it.
  // Departure: without a protocol the scheme is cleared, so that no default port is dropped
  // (":443" stays "443" in a pattern whose protocol is not known yet).
  dummy_url.scheme = protocol ? std::string(*protocol) : std::string();
  // 4-5. Run the basic URL parser with the port state as state override.
  if (!basic_parse(value, nullptr, dummy_url, State::Port)) fail("port", value);
  // 6.
  return dummy_url.port ? std::to_string(*dummy_url.port) : std::string();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-pathname
std::string canonicalize_pathname(std::string_view value) {
  // 1.
  if (value.empty()) return {};
  // 2-4. Without a leading slash, prepend "/-" so that the parser neither adds its own slash nor
  // collapses a leading dot segment; it is taken off again below.
  const bool leading_slash = value.front() == '/';
  std::string modified_value = leading_slash ? "" : "/-";
  modified_value += value;
  // 5-6.
  Url dummy_url = create_dummy_url();
  dummy_url.path.clear();
  // 7-8. Run the basic URL parser with the path start state as state override.
  if (!basic_parse(modified_value, nullptr, dummy_url, State::PathStart)) fail("pathname", value);
  // 9.
  std::string result = dummy_url.serialize_path();
  // 10.
  if (!leading_slash) result = result.size() >= 2 ? result.substr(2) : std::string();
  // 11.
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-opaque-pathname
std::string canonicalize_opaque_pathname(std::string_view value) {
  // 1.
  if (value.empty()) return {};
  // 2-3. A dummy URL whose path is the empty (opaque) string.
  Url dummy_url = create_dummy_url();
  dummy_url.path = {std::string()};
  dummy_url.opaque_path = true;
  // 4-5. Run the basic URL parser with the opaque path state as state override.
  if (!basic_parse(value, nullptr, dummy_url, State::OpaquePath)) fail("pathname", value);
  // 6.
  return dummy_url.serialize_path();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-search
std::string canonicalize_search(std::string_view value) {
  // 1.
  if (value.empty()) return {};
  // 2-3.
  Url dummy_url = create_dummy_url();
  dummy_url.query = std::string();
  // 4-5. Run the basic URL parser with the query state as state override.
  if (!basic_parse(value, nullptr, dummy_url, State::Query)) fail("search", value);
  // 6.
  return dummy_url.query.value_or("");
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hash
std::string canonicalize_hash(std::string_view value) {
  // 1.
  if (value.empty()) return {};
  // 2-3.
  Url dummy_url = create_dummy_url();
  dummy_url.fragment = std::string();
  // 4-5. Run the basic URL parser with the fragment state as state override.
  if (!basic_parse(value, nullptr, dummy_url, State::Fragment)) fail("hash", value);
  // 6.
  return dummy_url.fragment.value_or("");
}

}  // namespace zorvane::url::pattern
