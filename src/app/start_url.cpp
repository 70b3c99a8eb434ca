/*
 * Turns a site origin and a path into a window's start URL and its host, in one of two ways chosen
 * at build time. With the URL parser, the joined text is parsed and the origin is checked against
 * the parser's own serialisation. Without it, a hand-written check accepts only a narrow plain
 * form. Both versions reject a path that does not start with "/" first, and both return the same
 * error texts for the same kinds of failure.
 */
#include "app/start_url.h"

#include <string>

#if defined(ZORVANE_HAVE_URL_PARSER)
#include "url/url.h"
#endif

namespace zorvane_desktop_lib {

using zorvane::shell::Error;
using zorvane::shell::Result;

#if defined(ZORVANE_HAVE_URL_PARSER)

Result<StartUrl> parse_start_url(std::string_view origin, std::string_view path) {
  // Built before any check so that each error message can quote the whole URL.
  const std::string text = std::string(origin) + std::string(path);
  if (path.empty() || path.front() != '/')
    return Error("start path \"" + std::string(path) + "\" does not begin with \"/\"");
  const auto url = zorvane::url::parse(text);
  if (!url) return Error("start URL \"" + text + "\" is not an absolute URL");
  if (url->scheme != "https")
    return Error("site origin \"" + std::string(origin) + "\" is not https");
  if (url->origin() != origin)
    return Error("site origin \"" + std::string(origin) +
                 "\" is not a serialised origin (expected \"" + url->origin() + "\")");
  return StartUrl{url->href(), url->hostname()};
}

#else

// Builds without the URL parser (it needs ICU, which the Windows cross build lacks)
// accept only the plain form: lower-case ASCII host, optional non-default port,
// and a path of visible ASCII characters.
namespace {

bool host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool path_char(char c) {
  return c > ' ' && c < 0x7f && c != '"' && c != '<' && c != '>' && c != '`' && c != '\\' &&
         c != '{' && c != '}';
}

bool valid_port(std::string_view port) {
  // At most five digits and no leading zero, so the value cannot overflow unsigned and "08080" is
  // refused. 443 is refused because a default port never appears in a serialised origin.
  if (port.empty() || port.size() > 5 || port.front() == '0') return false;
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535 && value != 443;
}

}  // namespace

Result<StartUrl> parse_start_url(std::string_view origin, std::string_view path) {
  const std::string text = std::string(origin) + std::string(path);
  if (path.empty() || path.front() != '/')
    return Error("start path \"" + std::string(path) + "\" does not begin with \"/\"");
  constexpr std::string_view scheme = "https://";
  if (!origin.starts_with(scheme))
    return Error("site origin \"" + std::string(origin) + "\" is not https");
  std::string_view authority = origin.substr(scheme.size());
  // With no colon, find returns npos and host is the whole authority. For example, "a.b:8080"
  // gives host "a.b" and port "8080", while an origin carrying a path leaves a '/' in host, which
  // host_char then rejects.
  std::string_view host = authority.substr(0, authority.find(':'));
  const bool has_port = host.size() != authority.size();
  bool ok = !host.empty() && host.front() != '.' && host.back() != '.' &&
            host.find("..") == std::string_view::npos &&
            (!has_port || valid_port(authority.substr(host.size() + 1)));
  for (char c : host) ok = ok && host_char(c);
  for (char c : path) ok = ok && path_char(c);
  if (!ok) return Error("start URL \"" + text + "\" is not an absolute URL");
  return StartUrl{text, std::string(host)};
}

#endif

}  // namespace zorvane_desktop_lib
