// The basic URL parser (https://url.spec.whatwg.org/#concept-basic-url-parser): host, port,
// file, path, query and fragment states.
#include "url/host.h"
#include "url/url_parser.h"

namespace zorvane::url::detail {

namespace {

// Whether s is "." or "%2e", ASCII case-insensitively.
bool is_dot(std::string_view s) {
  return s == "." || (s.size() == 3 && s[0] == '%' && s[1] == '2' && (s[2] == 'e' || s[2] == 'E'));
}

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot(std::string_view s) {
  return is_dot(s);
}

// https://url.spec.whatwg.org/#double-dot-path-segment: "..", ".%2e", "%2e." or "%2e%2e",
// ASCII case-insensitively, i.e. two single dots one after the other.
bool is_double_dot(std::string_view s) {
  if (s.size() < 2 || s.size() > 6) return false;
  const std::size_t first = s[0] == '.' ? 1 : 3;
  return first < s.size() && is_dot(s.substr(0, first)) && is_dot(s.substr(first));
}

}  // namespace

// https://url.spec.whatwg.org/#host-state (also the hostname state)
Step Parser::host(char32_t c) {
  // 1. If state override is given and url's scheme is "file", then decrease pointer by 1 and
  //    set state to file host state.
  if (state_override && url.scheme == "file") {
    --pointer;
    state = State::FileHost;
    return Step::Continue;
  }
  // 2. Otherwise, if c is U+003A (:) and insideBrackets is false, then:
  if (c == U':' && !inside_brackets) {
    // 1. If buffer is the empty string, host-missing validation error, return failure.
    if (buffer.empty()) return Step::Failure;
    // 2. If state override is given and state override is hostname state, then return
    //    failure.
    if (state_override == State::Hostname) return Step::Failure;
    // 3. Let host be the result of host parsing buffer with url is not special.
    // 4. If host is failure, then return failure.
    std::optional<std::string> parsed = parse_host(buffer, !special());
    if (!parsed) return Step::Failure;
    // 5. Set url's host to host, buffer to the empty string, and state to port state.
    url.host = std::move(parsed);
    buffer.clear();
    state = State::Port;
    return Step::Continue;
  }
  // 3. Otherwise, if one of the following is true: c is the EOF code point, U+002F (/),
  //    U+003F (?), or U+0023 (#); url is special and c is U+005C (\); then decrease pointer
  //    by 1, and then:
  if (ends_authority(c)) {
    --pointer;
    // 1. If url is special and buffer is the empty string, host-missing validation error,
    //    return failure.
    if (special() && buffer.empty()) return Step::Failure;
    // 2. Otherwise, if state override is given, buffer is the empty string, and either url
    //    includes credentials or url's port is non-null, return.
    if (state_override && buffer.empty() && (url.includes_credentials() || url.port)) {
      return Step::Return;
    }
    // 3. Let host be the result of host parsing buffer with url is not special.
    // 4. If host is failure, then return failure.
    std::optional<std::string> parsed = parse_host(buffer, !special());
    if (!parsed) return Step::Failure;
    // 5. Set url's host to host, buffer to the empty string, and state to path start state.
    url.host = std::move(parsed);
    buffer.clear();
    state = State::PathStart;
    // 6. If state override is given, then return.
    if (state_override) return Step::Return;
    return Step::Continue;
  }
  // 4. Otherwise: if c is U+005B ([), then set insideBrackets to true; if c is U+005D (]),
  //    then set insideBrackets to false; append c to buffer.
  //    (The code points after c that come here too are taken in the same way.)
  for (;;) {
    if (c == U'[') inside_brackets = true;
    if (c == U']') inside_brackets = false;
    append_utf8(buffer, c);
    c = next();
    if ((c == U':' && !inside_brackets) || ends_authority(c)) return Step::Continue;
    ++pointer;
  }
}

// https://url.spec.whatwg.org/#port-state
Step Parser::port(char32_t c) {
  // 1. If c is an ASCII digit, append c to buffer.
  if (is_ascii_digit(c)) {
    buffer.push_back(static_cast<char>(c));
    return Step::Continue;
  }
  // 2. Otherwise, if one of the following is true: c is the EOF code point, U+002F (/),
  //    U+003F (?), or U+0023 (#); url is special and c is U+005C (\); state override is given;
  //    then:
  if (ends_authority(c) || state_override) {
    // 1. If buffer is not the empty string:
    if (!buffer.empty()) {
      // 1. Let port be the mathematical integer value that is represented by buffer in
      //    radix-10 using ASCII digits for digits with values 0 through 9.
      // 2. If port is greater than 2^16 − 1, port-out-of-range validation error, return
      //    failure.
      std::uint32_t value = 0;
      for (char d : buffer) {
        value = value * 10 + static_cast<std::uint32_t>(d - '0');
        if (value > 0xFFFF) return Step::Failure;
      }
      // 3. Set url's port to null, if port is url's scheme's default port; otherwise, to port.
      const auto port_value = static_cast<std::uint16_t>(value);
      if (default_port(url.scheme) == port_value) {
        url.port.reset();
      } else {
        url.port = port_value;
      }
      // 4. Set buffer to the empty string.
      buffer.clear();
      // 5. If state override is given, then return.
      if (state_override) return Step::Return;
    }
    // 2. If state override is given, then return failure.
    if (state_override) return Step::Failure;
    // 3. Set state to path start state and decrease pointer by 1.
    state = State::PathStart;
    --pointer;
    return Step::Continue;
  }
  // 3. Otherwise, port-invalid validation error, return failure.
  return Step::Failure;
}

// https://url.spec.whatwg.org/#file-state
Step Parser::file(char32_t c) {
  // 1. Set url's scheme to "file". 2. Set url's host to the empty string.
  set_scheme("file");
  url.host = std::string();
  // 3. If c is U+002F (/) or U+005C (\), then: (invalid-reverse-solidus validation error if c
  //    is U+005C (\)); set state to file slash state.
  if (c == U'/' || c == U'\\') {
    state = State::FileSlash;
    return Step::Continue;
  }
  // 4. Otherwise, if base is non-null and base's scheme is "file":
  if (base && base->scheme == "file") {
    // 1. Set url's host to base's host, url's path to a clone of base's path, and url's query
    //    to base's query.
    url.host = base->host;
    url.path = base->path;
    url.query = base->query;
    if (c == U'?') {
      // 2. If c is U+003F (?), then set url's query to the empty string and state to query
      //    state.
      url.query = std::string();
      state = State::Query;
    } else if (c == U'#') {
      // 3. Otherwise, if c is U+0023 (#), set url's fragment to the empty string and state to
      //    fragment state.
      url.fragment = std::string();
      state = State::Fragment;
    } else if (c != kEof) {
      // 4. Otherwise, if c is not the EOF code point:
      // 1. Set url's query to null.
      url.query.reset();
      // 2. If the code point substring from pointer to the end of input does not start with a
      //    Windows drive letter, then shorten url's path.
      // 3. Otherwise: file-invalid-Windows-drive-letter validation error; set url's path to
      //    « ».
      if (!starts_with_windows_drive_letter(from_pointer())) {
        url.shorten_path();
      } else {
        url.path.clear();
      }
      // 4. Set state to path state and decrease pointer by 1.
      state = State::Path;
      --pointer;
    }
    return Step::Continue;
  }
  // 5. Otherwise, set state to path state, and decrease pointer by 1.
  state = State::Path;
  --pointer;
  return Step::Continue;
}

// https://url.spec.whatwg.org/#file-slash-state
Step Parser::file_slash(char32_t c) {
  // 1. If c is U+002F (/) or U+005C (\), then: (invalid-reverse-solidus validation error if c
  //    is U+005C (\)); set state to file host state.
  if (c == U'/' || c == U'\\') {
    state = State::FileHost;
    return Step::Continue;
  }
  // 2. Otherwise: 1. If base is non-null and base's scheme is "file", then:
  if (base && base->scheme == "file") {
    // 1. Set url's host to base's host.
    url.host = base->host;
    // 2. If the code point substring from pointer to the end of input does not start with a
    //    Windows drive letter and base's path[0] is a normalized Windows drive letter, then
    //    append base's path[0] to url's path.
    if (!starts_with_windows_drive_letter(from_pointer()) && !base->path.empty() &&
        is_normalized_windows_drive_letter(base->path[0])) {
      url.path.push_back(base->path[0]);
    }
  }
  // 2. Set state to path state, and decrease pointer by 1.
  state = State::Path;
  --pointer;
  return Step::Continue;
}

// https://url.spec.whatwg.org/#file-host-state
Step Parser::file_host(char32_t c) {
  // 1. If c is the EOF code point, U+002F (/), U+005C (\), U+003F (?), or U+0023 (#), then
  //    decrease pointer by 1 and then:
  if (c == kEof || c == U'/' || c == U'\\' || c == U'?' || c == U'#') {
    --pointer;
    if (!state_override && is_windows_drive_letter(buffer)) {
      // 1. If state override is not given and buffer is a Windows drive letter,
      //    file-invalid-Windows-drive-letter-host validation error, set state to path state.
      //    (The buffer is not reset: the path state uses it.)
      state = State::Path;
    } else if (buffer.empty()) {
      // 2. Otherwise, if buffer is the empty string, then: set url's host to the empty string;
      //    if state override is given, then return; set state to path start state.
      url.host = std::string();
      if (state_override) return Step::Return;
      state = State::PathStart;
    } else {
      // 3. Otherwise, run these steps:
      // 1. Let host be the result of host parsing buffer with url is not special.
      // 2. If host is failure, then return failure.
      std::optional<std::string> parsed = parse_host(buffer, !special());
      if (!parsed) return Step::Failure;
      // 3. If host is "localhost", then set host to the empty string.
      if (*parsed == "localhost") parsed->clear();
      // 4. Set url's host to host.
      url.host = std::move(parsed);
      // 5. If state override is given, then return.
      if (state_override) return Step::Return;
      // 6. Set buffer to the empty string and state to path start state.
      buffer.clear();
      state = State::PathStart;
    }
    return Step::Continue;
  }
  // 2. Otherwise, append c to buffer.
  append_utf8(buffer, c);
  return Step::Continue;
}

// https://url.spec.whatwg.org/#path-start-state
Step Parser::path_start(char32_t c) {
  // (Room for a few segments up front, so that the path state's first appends do not
  // reallocate.)
  if (url.path.capacity() < 4) url.path.reserve(4);
  if (special()) {
    // 1. If url is special, then: (invalid-reverse-solidus validation error if c is U+005C
    //    (\)); set state to path state; if c is neither U+002F (/) nor U+005C (\), then
    //    decrease pointer by 1.
    state = State::Path;
    if (c != U'/' && c != U'\\') --pointer;
  } else if (!state_override && c == U'?') {
    // 2. Otherwise, if state override is not given and c is U+003F (?), set url's query to
    //    the empty string and state to query state.
    url.query = std::string();
    state = State::Query;
  } else if (!state_override && c == U'#') {
    // 3. Otherwise, if state override is not given and c is U+0023 (#), set url's fragment to
    //    the empty string and state to fragment state.
    url.fragment = std::string();
    state = State::Fragment;
  } else if (c != kEof) {
    // 4. Otherwise, if c is not the EOF code point: set state to path state; if c is not
    //    U+002F (/), then decrease pointer by 1.
    state = State::Path;
    if (c != U'/') --pointer;
  } else if (state_override && !url.host) {
    // 5. Otherwise, if state override is given and url's host is null, append the empty
    //    string to url's path.
    url.path.emplace_back();
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#path-state
Step Parser::path(char32_t c) {
  // 1. If one of the following is true: c is the EOF code point or U+002F (/); url is special
  //    and c is U+005C (\); state override is not given and c is U+003F (?) or U+0023 (#);
  //    then:
  const auto ends_segment = [this](char32_t x) {
    return x == kEof || x == U'/' || (special() && x == U'\\') ||
           (!state_override && (x == U'?' || x == U'#'));
  };
  const bool slash = c == U'/' || (special() && c == U'\\');
  if (ends_segment(c)) {
    // 1. If url is special and c is U+005C (\), invalid-reverse-solidus validation error.
    if (is_double_dot(buffer)) {
      // 2. If buffer is a double-dot URL path segment, then: shorten url's path; if neither c
      //    is U+002F (/), nor url is special and c is U+005C (\), append the empty string to
      //    url's path.
      url.shorten_path();
      if (!slash) url.path.emplace_back();
    } else if (is_single_dot(buffer) && !slash) {
      // 3. Otherwise, if buffer is a single-dot URL path segment and if neither c is U+002F
      //    (/), nor url is special and c is U+005C (\), append the empty string to url's path.
      url.path.emplace_back();
    } else if (!is_single_dot(buffer)) {
      // 4. Otherwise, if buffer is not a single-dot URL path segment, then: if url's scheme is
      //    "file", url's path is empty, and buffer is a Windows drive letter, then replace the
      //    second code point in buffer with U+003A (:); append buffer to url's path.
      if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) {
        buffer[1] = ':';
      }
      url.path.push_back(buffer);
    }
    // 5. Set buffer to the empty string.
    buffer.clear();
    if (c == U'?') {
      // 6. If c is U+003F (?), then set url's query to the empty string and state to query
      //    state.
      url.query = std::string();
      state = State::Query;
    }
    if (c == U'#') {
      // 7. If c is U+0023 (#), then set url's fragment to the empty string and state to
      //    fragment state.
      url.fragment = std::string();
      state = State::Fragment;
    }
    return Step::Continue;
  }
  // 2. Otherwise: (validation errors for non-URL code points and stray "%"); UTF-8
  //    percent-encode c using the path percent-encode set and append the result to buffer.
  //    (The code points after c that come here too are taken in the same way.)
  append_percent_encoded(buffer, c, EncodeSet::Path);
  for (char32_t n = next(); !ends_segment(n); n = next()) {
    append_percent_encoded(buffer, n, EncodeSet::Path);
    ++pointer;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
Step Parser::opaque_path(char32_t c) {
  // (A state override can get here with an empty path.)
  if (url.path.empty()) url.path.emplace_back();
  std::string& opaque = url.path[0];
  if (c == U'?') {
    // 1. If c is U+003F (?), then set url's query to the empty string and state to query
    //    state.
    url.query = std::string();
    state = State::Query;
  } else if (c == U'#') {
    // 2. Otherwise, if c is U+0023 (#), then set url's fragment to the empty string and state
    //    to fragment state.
    url.fragment = std::string();
    state = State::Fragment;
  } else if (c == U' ') {
    // 3. Otherwise, if c is U+0020 SPACE: if remaining starts with U+003F (?) or U+0023 (#),
    //    then append "%20" to url's path; otherwise, append U+0020 SPACE to url's path.
    opaque += remaining_starts_with(U'?') || remaining_starts_with(U'#') ? "%20" : " ";
  } else if (c != kEof) {
    // 4. Otherwise, if c is not the EOF code point: (validation errors for non-URL code points
    //    and stray "%"); UTF-8 percent-encode c using the C0 control percent-encode set and
    //    append the result to url's path.
    append_percent_encoded(opaque, c, EncodeSet::C0Control);
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#query-state
Step Parser::query(char32_t c) {
  // 1. If encoding is not UTF-8 and ... (UTF-8 is the only encoding here.)
  // 2. If one of the following is true: state override is not given and c is U+0023 (#); c is
  //    the EOF code point; then:
  if ((!state_override && c == U'#') || c == kEof) {
    // 1. Let queryPercentEncodeSet be the special-query percent-encode set if url is special;
    //    otherwise the query percent-encode set.
    // 2. Percent-encode after encoding, with encoding, buffer, and queryPercentEncodeSet, and
    //    append the result to url's query.
    if (!url.query) url.query = std::string();
    *url.query += percent_encode(buffer, special() ? EncodeSet::SpecialQuery : EncodeSet::Query);
    // 3. Set buffer to the empty string.
    buffer.clear();
    // 4. If c is U+0023 (#), then set url's fragment to the empty string and state to
    //    fragment state.
    if (c == U'#') {
      url.fragment = std::string();
      state = State::Fragment;
    }
    return Step::Continue;
  }
  // 3. Otherwise, if c is not the EOF code point: (validation errors); append c to buffer.
  //    (The code points after c that come here too are taken in the same way.)
  append_utf8(buffer, c);
  for (char32_t n = next(); n != kEof && (state_override || n != U'#'); n = next()) {
    append_utf8(buffer, n);
    ++pointer;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#fragment-state
Step Parser::fragment(char32_t c) {
  // 1. If c is not the EOF code point: (validation errors); UTF-8 percent-encode c using the
  //    fragment percent-encode set and append the result to url's fragment.
  //    (The code points after c are taken in the same way.)
  if (c != kEof) {
    if (!url.fragment) url.fragment = std::string();
    append_percent_encoded(*url.fragment, c, EncodeSet::Fragment);
    for (char32_t n = next(); n != kEof; n = next()) {
      append_percent_encoded(*url.fragment, n, EncodeSet::Fragment);
      ++pointer;
    }
  }
  return Step::Continue;
}

}  // namespace zorvane::url::detail
