// URL records: serialisation, origin and the getters of the URL class.
#include "url/url.h"

#include "url/unicode.h"

namespace zorvane::url {

// https://url.spec.whatwg.org/#special-scheme
bool is_special_scheme(std::string_view scheme) {
  return scheme == "ftp" || scheme == "file" || scheme == "http" || scheme == "https" ||
         scheme == "ws" || scheme == "wss";
}

// https://url.spec.whatwg.org/#default-port
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "ftp") return 21;
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return std::nullopt;
}

bool Url::is_special() const {
  return is_special_scheme(scheme);
}

// https://url.spec.whatwg.org/#shorten-a-urls-path
void Url::shorten_path() {
  // 1. Assert: url does not have an opaque path.
  // 2. Let path be url's path.
  // 3. If url's scheme is "file", path's size is 1, and path[0] is a normalized Windows drive
  //    letter, then return.
  if (scheme == "file" && path.size() == 1 && path[0].size() == 2 &&
      is_ascii_alpha(static_cast<unsigned char>(path[0][0])) && path[0][1] == ':') {
    return;
  }
  // 4. Remove path's last item, if any.
  if (!path.empty()) path.pop_back();
}

// https://url.spec.whatwg.org/#url-path-serializer
std::string Url::serialize_path() const {
  // 2. Let output be the empty string.
  std::string output;
  append_path(output);
  // 4. Return output.
  return output;
}

// Steps 1 and 3 of https://url.spec.whatwg.org/#url-path-serializer, appending to `output`.
void Url::append_path(std::string& output) const {
  // 1. If url has an opaque path, then return url's path.
  if (opaque_path) {
    if (!path.empty()) output += path[0];
    return;
  }
  // 3. For each segment of url's path: append U+002F (/) followed by segment to output.
  for (const std::string& segment : path) {
    output.push_back('/');
    output += segment;
  }
}

// https://url.spec.whatwg.org/#concept-url-serializer
std::string Url::serialize(bool exclude_fragment) const {
  // (Built by appending only, with room reserved up front: GCC 12's -Wrestrict misfires at
  // -O2 on "literal" + std::string, and appending is cheaper.)
  std::size_t length = scheme.size() + username.size() + password.size() + 16;
  if (host) length += host->size();
  for (const std::string& segment : path) length += segment.size() + 1;
  if (query) length += query->size();
  if (fragment && !exclude_fragment) length += fragment->size();
  std::string output;
  output.reserve(length);
  // 1. Let output be url's scheme and U+003A (:) concatenated.
  output += scheme;
  output.push_back(':');
  // 2. If url's host is non-null:
  if (host) {
    // 1. Append "//" to output.
    output += "//";
    // 2. If url includes credentials, then: append url's username; if url's password is not
    //    the empty string, append U+003A (:), followed by url's password; append U+0040 (@).
    if (includes_credentials()) {
      output += username;
      if (!password.empty()) {
        output.push_back(':');
        output += password;
      }
      output.push_back('@');
    }
    // 3. Append url's host, serialized, to output.
    output += *host;
    // 4. If url's port is non-null, append U+003A (:) followed by url's port, serialized.
    if (port) {
      output.push_back(':');
      output += std::to_string(*port);
    }
  }
  // 3. If url's host is null, url does not have an opaque path, url's path's size is greater
  //    than 1, and url's path[0] is the empty string, then append U+002F (/) followed by
  //    U+002E (.) to output.
  if (!host && !opaque_path && path.size() > 1 && path[0].empty()) output += "/.";
  // 4. Append the result of URL path serializing url to output.
  append_path(output);
  // 5. If url's query is non-null, append U+003F (?), followed by url's query, to output.
  if (query) {
    output.push_back('?');
    output += *query;
  }
  // 6. If exclude fragment is false and url's fragment is non-null, then append U+0023 (#),
  //    followed by url's fragment, to output.
  if (!exclude_fragment && fragment) {
    output.push_back('#');
    output += *fragment;
  }
  // 7. Return output.
  return output;
}

// https://url.spec.whatwg.org/#concept-url-origin
std::string Url::origin() const {
  // "blob": 1. (Blob URL entries are not kept here.) 2. Let pathURL be the result of parsing
  // the result of URL path serializing url. 3. If pathURL is failure, return a new opaque
  // origin. 4. If pathURL's scheme is "http" or "https", return pathURL's origin.
  // 5. Return a new opaque origin.
  if (scheme == "blob") {
    const std::optional<Url> path_url = parse(serialize_path());
    if (path_url && (path_url->scheme == "http" || path_url->scheme == "https")) {
      return path_url->origin();
    }
    return "null";
  }
  // "ftp", "http", "https", "ws", "wss": return the tuple origin (url's scheme, url's host,
  // url's port, null), serialised as scheme "://" host [":" port]
  // (https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin).
  if (scheme == "ftp" || scheme == "http" || scheme == "https" || scheme == "ws" ||
      scheme == "wss") {
    // (Appended piece by piece: GCC 12's -Wrestrict misfires on ":" + std::string at -O2.)
    std::string output = scheme;
    output += "://";
    if (host) output += *host;
    if (port) {
      output.push_back(':');
      output += std::to_string(*port);
    }
    return output;
  }
  // "file": left as an exercise to the reader; an opaque origin here. Otherwise: opaque.
  return "null";
}

// https://url.spec.whatwg.org/#dom-url-protocol
std::string Url::protocol() const {
  return scheme + ":";
}

// https://url.spec.whatwg.org/#dom-url-username
std::string Url::username_str() const {
  return username;
}

// https://url.spec.whatwg.org/#dom-url-password
std::string Url::password_str() const {
  return password;
}

// https://url.spec.whatwg.org/#dom-url-host
std::string Url::host_str() const {
  // 1. Let url be this's URL. 2. If url's host is null, then return the empty string.
  if (!host) return {};
  // 3. If url's port is null, return url's host, serialized.
  // 4. Return url's host, serialized, followed by U+003A (:) and url's port, serialized.
  if (!port) return *host;
  return *host + ":" + std::to_string(*port);
}

// https://url.spec.whatwg.org/#dom-url-hostname
std::string Url::hostname() const {
  return host.value_or("");
}

// https://url.spec.whatwg.org/#dom-url-port
std::string Url::port_str() const {
  return port ? std::to_string(*port) : std::string();
}

// https://url.spec.whatwg.org/#dom-url-pathname
std::string Url::pathname() const {
  return serialize_path();
}

// https://url.spec.whatwg.org/#dom-url-search
std::string Url::search() const {
  // 1. If this's URL's query is either null or the empty string, then return the empty string.
  // 2. Return U+003F (?), followed by this's URL's query.
  if (!query || query->empty()) return {};
  return "?" + *query;
}

// https://url.spec.whatwg.org/#dom-url-hash
std::string Url::hash() const {
  // 1. If this's URL's fragment is either null or the empty string, then return the empty
  //    string. 2. Return U+0023 (#), followed by this's URL's fragment.
  if (!fragment || fragment->empty()) return {};
  return "#" + *fragment;
}

}  // namespace zorvane::url
