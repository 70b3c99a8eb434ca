// Internal to the URL library: the basic URL parser's running state, one member per state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "url/unicode.h"
#include "url/url.h"

namespace zorvane::url::detail {

inline constexpr char32_t kEof = 0xFFFFFFFF;

// What a state asks of the driver loop: go on, stop with success ("return"), or fail.
enum class Step { Continue, Return, Failure };

// https://url.spec.whatwg.org/#windows-drive-letter
inline bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) &&
         (s[1] == ':' || s[1] == '|');
}
// https://url.spec.whatwg.org/#normalized-windows-drive-letter
inline bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}
// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
inline bool starts_with_windows_drive_letter(std::u32string_view s) {
  // 1. Its length is greater than or equal to 2. 2. Its first two code points are a Windows
  // drive letter. 3. Its length is 2 or its third code point is U+002F (/), U+005C (\),
  // U+003F (?), or U+0023 (#).
  if (s.size() < 2 || !is_ascii_alpha(s[0]) || (s[1] != U':' && s[1] != U'|')) return false;
  return s.size() == 2 || s[2] == U'/' || s[2] == U'\\' || s[2] == U'?' || s[2] == U'#';
}

struct Parser {
  Parser(std::u32string_view in, const Url* b, Url& u, std::optional<State> override_state)
      : input(in),
        base(b),
        url(u),
        state_override(override_state),
        state(override_state.value_or(State::SchemeStart)),
        url_is_special(u.is_special()) {}

  std::u32string_view input;
  const Url* base;
  Url& url;
  std::optional<State> state_override;
  State state;
  std::string buffer;  // UTF-8
  // Where the authority state's buffer starts in input (-1 while it is empty); see authority().
  std::ptrdiff_t authority_buffer_start = -1;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  std::ptrdiff_t pointer = 0;
  bool url_is_special;  // url.is_special(), kept up to date by set_scheme()

  std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(input.size()); }
  // Whether "remaining" (https://url.spec.whatwg.org/#remaining) starts with x.
  bool remaining_starts_with(char32_t x) const {
    return pointer + 1 < size() && input[static_cast<std::size_t>(pointer + 1)] == x;
  }
  // The code point after c (at pointer + 1), or the EOF code point.
  char32_t next() const {
    return pointer + 1 < size() ? input[static_cast<std::size_t>(pointer + 1)] : kEof;
  }
  // Whether c ends the authority, host and port states: c is the EOF code point, U+002F (/),
  // U+003F (?), or U+0023 (#); or url is special and c is U+005C (\).
  bool ends_authority(char32_t c) const {
    return c == kEof || c == U'/' || c == U'?' || c == U'#' || (special() && c == U'\\');
  }
  // The code point substring from pointer to the end of input.
  std::u32string_view from_pointer() const {
    const std::ptrdiff_t p = pointer < 0 ? 0 : (pointer > size() ? size() : pointer);
    return input.substr(static_cast<std::size_t>(p));
  }
  bool special() const { return url_is_special; }
  void set_scheme(std::string_view scheme) {
    url.scheme = scheme;
    url_is_special = is_special_scheme(scheme);
  }

  Step run();

  // url_parser.cpp
  Step scheme_start(char32_t c);
  Step scheme(char32_t c);
  Step no_scheme(char32_t c);
  Step special_relative_or_authority(char32_t c);
  Step path_or_authority(char32_t c);
  Step relative(char32_t c);
  Step relative_slash(char32_t c);
  Step special_authority_slashes(char32_t c);
  Step special_authority_ignore_slashes(char32_t c);
  Step authority(char32_t c);
  // url_parser_path.cpp
  Step host(char32_t c);
  Step port(char32_t c);
  Step file(char32_t c);
  Step file_slash(char32_t c);
  Step file_host(char32_t c);
  Step path_start(char32_t c);
  Step path(char32_t c);
  Step opaque_path(char32_t c);
  Step query(char32_t c);
  Step fragment(char32_t c);
};

}  // namespace zorvane::url::detail
