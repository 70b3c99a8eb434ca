// The basic URL parser (https://url.spec.whatwg.org/#concept-basic-url-parser): the driver and
// the states up to the authority state.
#include "url/url_parser.h"

#include <algorithm>
#include <array>

namespace zorvane::url {

namespace detail {

// Step 8 of the basic URL parser: keep running the state machine by switching on state. If
// after a run pointer points to the EOF code point, go to the next step. Otherwise, increase
// pointer by 1 and continue with the state machine.
Step Parser::run() {
  for (;; ++pointer) {
    const char32_t c =
        pointer >= 0 && pointer < size() ? input[static_cast<std::size_t>(pointer)] : kEof;
    Step step = Step::Continue;
    switch (state) {
      case State::SchemeStart:
        step = scheme_start(c);
        break;
      case State::Scheme:
        step = scheme(c);
        break;
      case State::NoScheme:
        step = no_scheme(c);
        break;
      case State::SpecialRelativeOrAuthority:
        step = special_relative_or_authority(c);
        break;
      case State::PathOrAuthority:
        step = path_or_authority(c);
        break;
      case State::Relative:
        step = relative(c);
        break;
      case State::RelativeSlash:
        step = relative_slash(c);
        break;
      case State::SpecialAuthoritySlashes:
        step = special_authority_slashes(c);
        break;
      case State::SpecialAuthorityIgnoreSlashes:
        step = special_authority_ignore_slashes(c);
        break;
      case State::Authority:
        step = authority(c);
        break;
      case State::Host:
      case State::Hostname:
        step = host(c);
        break;
      case State::Port:
        step = port(c);
        break;
      case State::File:
        step = file(c);
        break;
      case State::FileSlash:
        step = file_slash(c);
        break;
      case State::FileHost:
        step = file_host(c);
        break;
      case State::PathStart:
        step = path_start(c);
        break;
      case State::Path:
        step = path(c);
        break;
      case State::OpaquePath:
        step = opaque_path(c);
        break;
      case State::Query:
        step = query(c);
        break;
      case State::Fragment:
        step = fragment(c);
        break;
    }
    if (step != Step::Continue) return step;
    if (pointer >= size()) return Step::Return;
  }
}

// https://url.spec.whatwg.org/#scheme-start-state
Step Parser::scheme_start(char32_t c) {
  // 1. If c is an ASCII alpha, append c, lowercased, to buffer, and set state to scheme state.
  if (is_ascii_alpha(c)) {
    buffer.push_back(static_cast<char>(ascii_lower(c)));
    state = State::Scheme;
    return Step::Continue;
  }
  // 2. Otherwise, if state override is not given, set state to no scheme state and decrease
  //    pointer by 1.
  if (!state_override) {
    state = State::NoScheme;
    --pointer;
    return Step::Continue;
  }
  // 3. Otherwise, return failure.
  return Step::Failure;
}

// https://url.spec.whatwg.org/#scheme-state
Step Parser::scheme(char32_t c) {
  // 1. If c is an ASCII alphanumeric, U+002B (+), U+002D (-), or U+002E (.), append c,
  //    lowercased, to buffer.
  //    (The code points after c that take this step as well are appended here, without a
  //    round through the driver loop; the same goes for the "append" steps of other states.)
  const auto scheme_code_point = [](char32_t x) {
    return is_ascii_alphanumeric(x) || x == U'+' || x == U'-' || x == U'.';
  };
  if (scheme_code_point(c)) {
    buffer.push_back(static_cast<char>(ascii_lower(c)));
    while (scheme_code_point(next()))
      buffer.push_back(static_cast<char>(ascii_lower(input[++pointer])));
    return Step::Continue;
  }
  // 2. Otherwise, if c is U+003A (:), then:
  if (c == U':') {
    // 1. If state override is given, then:
    if (state_override) {
      // 1-2. If url's scheme is special and buffer is not, or the other way round, return.
      if (special() != is_special_scheme(buffer)) return Step::Return;
      // 3. If url includes credentials or has a non-null port, and buffer is "file", return.
      if ((url.includes_credentials() || url.port) && buffer == "file") return Step::Return;
      // 4. If url's scheme is "file" and its host is an empty host, then return.
      if (url.scheme == "file" && url.host && url.host->empty()) return Step::Return;
    }
    // 2. Set url's scheme to buffer.
    set_scheme(buffer);
    // 3. If state override is given: if url's port is url's scheme's default port, set url's
    //    port to null; return.
    if (state_override) {
      if (url.port && url.port == default_port(url.scheme)) url.port.reset();
      return Step::Return;
    }
    // 4. Set buffer to the empty string.
    buffer.clear();
    if (url.scheme == "file") {
      // 5. If url's scheme is "file": (validation error if remaining does not start with
      //    "//"), set state to file state.
      state = State::File;
    } else if (special() && base && base->scheme == url.scheme) {
      // 6. Otherwise, if url is special, base is non-null, and base's scheme is url's scheme:
      //    assert base is special; set state to special relative or authority state.
      state = State::SpecialRelativeOrAuthority;
    } else if (special()) {
      // 7. Otherwise, if url is special, set state to special authority slashes state.
      state = State::SpecialAuthoritySlashes;
    } else if (remaining_starts_with(U'/')) {
      // 8. Otherwise, if remaining starts with an U+002F (/), set state to path or authority
      //    state and increase pointer by 1.
      state = State::PathOrAuthority;
      ++pointer;
    } else {
      // 9. Otherwise, set url's path to the empty string and set state to opaque path state.
      url.opaque_path = true;
      url.path.assign(1, std::string());
      state = State::OpaquePath;
    }
    return Step::Continue;
  }
  // 3. Otherwise, if state override is not given, set buffer to the empty string, state to no
  //    scheme state, and start over (from the first code point in input).
  if (!state_override) {
    buffer.clear();
    state = State::NoScheme;
    pointer = -1;
    return Step::Continue;
  }
  // 4. Otherwise, return failure.
  return Step::Failure;
}

// https://url.spec.whatwg.org/#no-scheme-state
Step Parser::no_scheme(char32_t c) {
  // 1. If base is null, or base has an opaque path and c is not U+0023 (#),
  //    missing-scheme-non-relative-URL validation error, return failure.
  if (!base || (base->opaque_path && c != U'#')) return Step::Failure;
  if (base->opaque_path) {
    // 2. Otherwise, if base has an opaque path and c is U+0023 (#), set url's scheme to base's
    //    scheme, url's path to base's path, url's query to base's query, url's fragment to the
    //    empty string, and set state to fragment state.
    set_scheme(base->scheme);
    url.path = base->path;
    url.opaque_path = true;
    url.query = base->query;
    url.fragment = std::string();
    state = State::Fragment;
  } else if (base->scheme != "file") {
    // 3. Otherwise, if base's scheme is not "file", set state to relative state and decrease
    //    pointer by 1.
    state = State::Relative;
    --pointer;
  } else {
    // 4. Otherwise, set state to file state and decrease pointer by 1.
    state = State::File;
    --pointer;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#special-relative-or-authority-state
Step Parser::special_relative_or_authority(char32_t c) {
  // 1. If c is U+002F (/) and remaining starts with U+002F (/), then set state to special
  //    authority ignore slashes state and increase pointer by 1.
  if (c == U'/' && remaining_starts_with(U'/')) {
    state = State::SpecialAuthorityIgnoreSlashes;
    ++pointer;
  } else {
    // 2. Otherwise, special-scheme-missing-following-solidus validation error, set state to
    //    relative state and decrease pointer by 1.
    state = State::Relative;
    --pointer;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#path-or-authority-state
Step Parser::path_or_authority(char32_t c) {
  // 1. If c is U+002F (/), then set state to authority state.
  // 2. Otherwise, set state to path state, and decrease pointer by 1.
  if (c == U'/') {
    state = State::Authority;
  } else {
    state = State::Path;
    --pointer;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#relative-state
Step Parser::relative(char32_t c) {
  // 1. Assert: base's scheme is not "file".
  // (Only a state override can get here without a base: fail rather than assert.)
  if (!base) return Step::Failure;
  // 2. Set url's scheme to base's scheme.
  set_scheme(base->scheme);
  // 3. If c is U+002F (/), then set state to relative slash state.
  // 4. Otherwise, if url is special and c is U+005C (\), invalid-reverse-solidus validation
  //    error, set state to relative slash state.
  if (c == U'/' || (special() && c == U'\\')) {
    state = State::RelativeSlash;
    return Step::Continue;
  }
  // 5. Otherwise: 1. Set url's username to base's username, url's password to base's password,
  //    url's host to base's host, url's port to base's port, url's path to a clone of base's
  //    path, and url's query to base's query.
  url.username = base->username;
  url.password = base->password;
  url.host = base->host;
  url.port = base->port;
  url.path = base->path;
  url.query = base->query;
  if (c == U'?') {
    // 2. If c is U+003F (?), then set url's query to the empty string, and state to query
    //    state.
    url.query = std::string();
    state = State::Query;
  } else if (c == U'#') {
    // 3. Otherwise, if c is U+0023 (#), set url's fragment to the empty string and state to
    //    fragment state.
    url.fragment = std::string();
    state = State::Fragment;
  } else if (c != kEof) {
    // 4. Otherwise, if c is not the EOF code point: set url's query to null; shorten url's
    //    path; set state to path state and decrease pointer by 1.
    url.query.reset();
    url.shorten_path();
    state = State::Path;
    --pointer;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#relative-slash-state
Step Parser::relative_slash(char32_t c) {
  // (Only a state override can get here without a base: fail rather than assert.)
  if (!base && !(special() && (c == U'/' || c == U'\\')) && c != U'/') return Step::Failure;
  // 1. If url is special and c is U+002F (/) or U+005C (\), then: (invalid-reverse-solidus
  //    validation error if c is U+005C (\)); set state to special authority ignore slashes state.
  if (special() && (c == U'/' || c == U'\\')) {
    state = State::SpecialAuthorityIgnoreSlashes;
  } else if (c == U'/') {
    // 2. Otherwise, if c is U+002F (/), then set state to authority state.
    state = State::Authority;
  } else {
    // 3. Otherwise, set url's username to base's username, url's password to base's password,
    //    url's host to base's host, url's port to base's port, state to path state, and then,
    //    decrease pointer by 1.
    url.username = base->username;
    url.password = base->password;
    url.host = base->host;
    url.port = base->port;
    state = State::Path;
    --pointer;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#special-authority-slashes-state
Step Parser::special_authority_slashes(char32_t c) {
  // 1. If c is U+002F (/) and remaining starts with U+002F (/), then set state to special
  //    authority ignore slashes state and increase pointer by 1.
  if (c == U'/' && remaining_starts_with(U'/')) {
    state = State::SpecialAuthorityIgnoreSlashes;
    ++pointer;
  } else {
    // 2. Otherwise, special-scheme-missing-following-solidus validation error, set state to
    //    special authority ignore slashes state and decrease pointer by 1.
    state = State::SpecialAuthorityIgnoreSlashes;
    --pointer;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
Step Parser::special_authority_ignore_slashes(char32_t c) {
  // 1. If c is neither U+002F (/) nor U+005C (\), then set state to authority state and
  //    decrease pointer by 1.
  // 2. Otherwise, special-scheme-missing-following-solidus validation error.
  if (c != U'/' && c != U'\\') {
    state = State::Authority;
    --pointer;
  }
  return Step::Continue;
}

// https://url.spec.whatwg.org/#authority-state
Step Parser::authority(char32_t c) {
  // (In this state buffer only ever holds the code points of input since the state began or
  // since the last "@", so it is kept as where they start, not copied.)
  const std::u32string_view buffer_run =
      authority_buffer_start < 0
          ? std::u32string_view()
          : input.substr(static_cast<std::size_t>(authority_buffer_start),
                         static_cast<std::size_t>(pointer - authority_buffer_start));
  // 1. If c is U+0040 (@), then:
  if (c == U'@') {
    // 1. Invalid-credentials validation error.
    // 2. If atSignSeen is true, then prepend "%40" to buffer.
    const std::u32string_view prefix = at_sign_seen ? U"%40" : U"";
    // 3. Set atSignSeen to true.
    at_sign_seen = true;
    // 4. For each codePoint in buffer:
    const auto take = [this](char32_t code_point) {
      // 1. If codePoint is U+003A (:) and passwordTokenSeen is false, then set
      //    passwordTokenSeen to true and continue.
      if (code_point == U':' && !password_token_seen) {
        password_token_seen = true;
        return;
      }
      // 2. Let encodedCodePoints be the result of running UTF-8 percent-encode codePoint using
      //    the userinfo percent-encode set.
      // 3. If passwordTokenSeen is true, then append encodedCodePoints to url's password.
      // 4. Otherwise, append encodedCodePoints to url's username.
      append_percent_encoded(password_token_seen ? url.password : url.username, code_point,
                             EncodeSet::Userinfo);
    };
    for (char32_t code_point : prefix) take(code_point);
    for (char32_t code_point : buffer_run) take(code_point);
    // 5. Set buffer to the empty string.
    authority_buffer_start = -1;
    return Step::Continue;
  }
  // 2. Otherwise, if one of the following is true: c is the EOF code point, U+002F (/),
  //    U+003F (?), or U+0023 (#); url is special and c is U+005C (\), then:
  if (ends_authority(c)) {
    // 1. If atSignSeen is true and buffer is the empty string, host-missing validation error,
    //    return failure.
    if (at_sign_seen && buffer_run.empty()) return Step::Failure;
    // 2. Decrease pointer by buffer's code point length + 1, set buffer to the empty string,
    //    and set state to host state.
    pointer -= static_cast<std::ptrdiff_t>(buffer_run.size()) + 1;
    authority_buffer_start = -1;
    state = State::Host;
    return Step::Continue;
  }
  // 3. Otherwise, append c to buffer (and the code points after it that come here too).
  if (authority_buffer_start < 0) authority_buffer_start = pointer;
  while (next() != U'@' && !ends_authority(next())) ++pointer;
  return Step::Continue;
}

}  // namespace detail

std::optional<Url> parse(std::string_view input, const Url* base) {
  // (Parsed in place, so that the record is not moved afterwards.)
  std::optional<Url> url(std::in_place);
  if (!basic_parse(input, base, *url, std::nullopt)) return std::nullopt;
  return url;
}

// https://url.spec.whatwg.org/#concept-basic-url-parser
bool basic_parse(std::string_view raw_input, const Url* base, Url& url,
                 std::optional<State> state_override) {
  // (Steps 1 and 2 look only at code points below U+0080, each of which is one byte of UTF-8
  // and always decodes on its own; trimming the bytes before decoding gives the same input.)
  // 1. If url is not given (here: no state override): set url to a new URL; remove any
  //    leading and trailing C0 control or space from input.
  if (!state_override) {
    const auto c0_or_space = [](char b) {
      return is_c0_control_or_space(static_cast<unsigned char>(b));
    };
    while (!raw_input.empty() && c0_or_space(raw_input.front())) raw_input.remove_prefix(1);
    while (!raw_input.empty() && c0_or_space(raw_input.back())) raw_input.remove_suffix(1);
  }
  // (The code points go on the stack unless the input is long.)
  std::array<char32_t, 256> small;
  std::u32string large;
  char32_t* const code_points = raw_input.size() <= small.size()
                                    ? small.data()
                                    : (large.resize(raw_input.size()), large.data());
  char32_t* end = code_points + utf8_decode_into(raw_input, code_points);
  // 2. Remove all ASCII tab or newline from input.
  if (raw_input.find('\t') != std::string_view::npos ||
      raw_input.find('\n') != std::string_view::npos ||
      raw_input.find('\r') != std::string_view::npos) {
    end = std::remove_if(code_points, end, [](char32_t c) { return is_ascii_tab_or_newline(c); });
  }
  const std::u32string_view input(code_points, static_cast<std::size_t>(end - code_points));
  // 3-7. The state, encoding (UTF-8 only), buffer, flags and pointer live in the parser.
  detail::Parser parser(input, base, url, state_override);
  // 8. Run the state machine. 9. Return url.
  return parser.run() != detail::Step::Failure;
}

}  // namespace zorvane::url
