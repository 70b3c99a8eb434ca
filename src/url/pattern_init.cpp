/*
 * Builds the component values of a pattern or URL from an Init dictionary, optionally filling gaps
 * from a base URL. process_init starts from the defaults and copies base URL components only up to
 * the first component the caller gave. It then runs each given component through a per-component
 * step that strips prefix or suffix characters and, for URLs, canonicalises the value. Pattern
 * inputs pass through unchanged, apart from escaping of base URL text. Relative pathnames are
 * joined to the directory of the base path before they are processed.
 */
#include "url/pattern_init.h"

#include "url/pattern_canonicalize.h"
#include "url/pattern_parser.h"
#include "url/pattern_tokenizer.h"
#include "url/url.h"

namespace zorvane::url::pattern {

namespace {

// https://urlpattern.spec.whatwg.org/#process-a-base-url-string
std::string process_base_url_string(std::string_view input, InitType type) {
  // 1-2. URLs take it as is.
  if (type != InitType::Pattern) return std::string(input);
  // 3. Patterns take it escaped.
  return escape_pattern_string(input);
}

// https://urlpattern.spec.whatwg.org/#is-an-absolute-pathname
bool is_absolute_pathname(std::string_view input, InitType type) {
  // 1-2.
  if (input.empty()) return false;
  // For example, '/a' is absolute for both kinds. For patterns, '\/a' and '{/a}' also count.
  if (input[0] == '/') return true;
  // 3-4.
  if (type == InitType::Url) return false;
  if (input.size() < 2) return false;
  // 5-6. "\/" and "{/" start absolute patterns too.
  if ((input[0] == '\\' || input[0] == '{') && input[1] == '/') return true;
  // 7.
  return false;
}

// https://urlpattern.spec.whatwg.org/#process-protocol-for-init
std::string process_protocol(std::string_view value, InitType type) {
  // 1. Strip a single trailing ":".
  if (!value.empty() && value.back() == ':') value.remove_suffix(1);
  // 2-3.
  if (type == InitType::Pattern) return std::string(value);
  // For example, 'https:' becomes 'https' before canonicalisation, while 'https::' loses only one
  // colon.
  return canonicalize_protocol(value);
}

// https://urlpattern.spec.whatwg.org/#process-username-for-init
std::string process_username(std::string_view value, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_username(value);
}

// https://urlpattern.spec.whatwg.org/#process-password-for-init
std::string process_password(std::string_view value, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_password(value);
}

// https://urlpattern.spec.whatwg.org/#process-hostname-for-init
std::string process_hostname(std::string_view value, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_hostname(value);
}

// https://urlpattern.spec.whatwg.org/#process-port-for-init
std::string process_port(std::string_view port, std::string_view protocol, InitType type) {
  if (type == InitType::Pattern) return std::string(port);
  // The protocol resolved so far is passed in, so a URL port such as '443' with protocol 'https'
  // canonicalises to ''.
  return canonicalize_port(port, protocol);
}

// https://urlpattern.spec.whatwg.org/#process-pathname-for-init
std::string process_pathname(std::string_view pathname, std::string_view protocol, InitType type) {
  // 1.
  if (type == InitType::Pattern) return std::string(pathname);
  // 2. Special (or unknown) schemes have hierarchical paths.
  if (is_special_scheme(protocol) || protocol.empty()) return canonicalize_pathname(pathname);
  // 3.
  return canonicalize_opaque_pathname(pathname);
}

// https://urlpattern.spec.whatwg.org/#process-search-for-init
std::string process_search(std::string_view value, InitType type) {
  // 1. Strip a single leading "?".
  if (!value.empty() && value.front() == '?') value.remove_prefix(1);
  // 2-3.
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_search(value);
}

// https://urlpattern.spec.whatwg.org/#process-hash-for-init
std::string process_hash(std::string_view value, InitType type) {
  // 1. Strip a single leading "#".
  if (!value.empty() && value.front() == '#') value.remove_prefix(1);
  // 2-3.
  if (type == InitType::Pattern) return std::string(value);
  // For URLs this may throw PatternError through the fragment parser.
  return canonicalize_hash(value);
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit
Init process_init(const Init& init, InitType type, const Init& defaults) {
  // 1-9. Start from the given component values.
  Init result = defaults;
  // The base URL is only an input and must not be carried into the result from the defaults.
  result.base_url.reset();
  // 10.
  std::optional<Url> base_url;
  // 11. Components not given, and not preceded by a given one, come from the base URL.
  if (init.base_url) {
    // 11.1-11.2
    base_url = parse(*init.base_url);
    // A base URL that does not parse fails the whole init.
    if (!base_url) throw PatternError("invalid base URL '" + *init.base_url + "'");
    const Url& base = *base_url;
    const bool has_protocol = init.protocol.has_value();
    const bool has_hostname = init.hostname.has_value();
    const bool has_port = init.port.has_value();
    const bool has_username = init.username.has_value();
    const bool has_pathname = init.pathname.has_value();
    const bool has_search = init.search.has_value();
    // 11.3
    if (!has_protocol) result.protocol = process_base_url_string(base.scheme, type);
    // 11.4-11.5 Patterns never take credentials from the base URL.
    if (type != InitType::Pattern && !has_protocol && !has_hostname && !has_port && !has_username) {
      // Base credentials are taken only when no protocol, hostname, port or username was given.
      // The password also needs that no password was given.
      result.username = process_base_url_string(base.username, type);
    }
    if (type != InitType::Pattern && !has_protocol && !has_hostname && !has_port && !has_username &&
        !init.password) {
      result.password = process_base_url_string(base.password, type);
    }
    // 11.6
    if (!has_protocol && !has_hostname) {
      // A base URL without a host yields an empty hostname.
      result.hostname = process_base_url_string(base.host.value_or(""), type);
    }
    // 11.7
    if (!has_protocol && !has_hostname && !has_port) {
      // The port is copied as the number's decimal text without escaping; an absent port gives ''.
      result.port = base.port ? std::to_string(*base.port) : std::string();
    }
    // 11.8
    if (!has_protocol && !has_hostname && !has_port && !has_pathname) {
      result.pathname = process_base_url_string(base.serialize_path(), type);
    }
    // 11.9
    if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search) {
      result.search = process_base_url_string(base.query.value_or(""), type);
    }
    // 11.10
    if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search && !init.hash) {
      result.hash = process_base_url_string(base.fragment.value_or(""), type);
    }
  }
  // 12-15.
  if (init.protocol) result.protocol = process_protocol(*init.protocol, type);
  // Given components override the base values and run through their per-component processing,
  // which for URLs may throw.
  if (init.username) result.username = process_username(*init.username, type);
  if (init.password) result.password = process_password(*init.password, type);
  if (init.hostname) result.hostname = process_hostname(*init.hostname, type);
  // 16.
  const std::string result_protocol = result.protocol.value_or("");
  // 17.
  if (init.port) result.port = process_port(*init.port, result_protocol, type);
  // 18. A relative pathname resolves against the base URL's path.
  if (init.pathname) {
    result.pathname = *init.pathname;
    // This applies only to hierarchical base paths. For example, base path '/a/b' and pathname 'c'
    // join at the last slash into '/a/c'. With no slash in the base path, the pathname stays as
    // given.
    if (base_url && !base_url->opaque_path && !is_absolute_pathname(*result.pathname, type)) {
      const std::string base_path = process_base_url_string(base_url->serialize_path(), type);
      const std::size_t slash_index = base_path.rfind('/');
      if (slash_index != std::string::npos) {
        result.pathname = base_path.substr(0, slash_index + 1) + *result.pathname;
      }
    }
    // The final protocol, whether given or taken from the base, chooses hierarchical or opaque
    // processing.
    result.pathname = process_pathname(*result.pathname, result_protocol, type);
  }
  // 19-20.
  if (init.search) result.search = process_search(*init.search, type);
  if (init.hash) result.hash = process_hash(*init.hash, type);
  // 21.
  return result;
}

// https://urlpattern.spec.whatwg.org/#hostname-pattern-is-an-ipv6-address
bool hostname_pattern_is_ipv6_address(std::string_view input) {
  // 1. Shorter than two code points: no. (Counting bytes is the same for this test.)
  if (input.size() < 2) return false;
  // 2-5. "[", "{[" or "\[" at the start.
  if (input[0] == '[') return true;
  // '[::1]', '{[::1]}' and '\[::1]' count. A lone '[' is shorter than two characters and returns
  // false before the index test.
  if ((input[0] == '{' || input[0] == '\\') && input[1] == '[') return true;
  // 6.
  return false;
}

}  // namespace zorvane::url::pattern
