#include "url/pattern_tokenizer.h"

#if defined(_WIN32)
#include "url/idna_win32.h"
#else
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

#include <memory>

namespace zorvane::url::pattern {

void append_utf8(std::string& out, char32_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string to_utf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) append_utf8(out, c);
  return out;
}

std::u32string to_code_points(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b < 0x80) {
      out += b;
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4, c = b & 0x07, min = 0x10000;
    }
    std::size_t j = 1;
    for (; len != 0 && j < len && i + j < s.size(); ++j) {
      const auto cont = static_cast<unsigned char>(s[i + j]);
      if ((cont & 0xC0) != 0x80) break;
      c = (c << 6) | (cont & 0x3F);
    }
    if (len == 0 || j != len || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += U'\uFFFD';
      i += (len == 0 ? 1 : j);
      continue;
    }
    out += c;
    i += len;
  }
  return out;
}

namespace {

#if defined(_WIN32)
// Departure (Windows build): the system's character types stand in for the Unicode tables.
bool class_matches(const char* cls, char32_t c) {
  return cls[0] == 's' ? system_is_id_start(c) : system_is_id_continue(c);
}
#else
// ID_Start / ID_Continue come from the regular-expression engine's Unicode tables, which
// keeps a second copy of those tables out of the project.
struct CodeFree {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};

bool class_matches(const char* cls, char32_t c) {
  // Compiled once per class; construction is thread-safe (function-local statics).
  static const auto compile = [](const char* pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    return std::unique_ptr<pcre2_code, CodeFree>(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF,
                      &error, &offset, nullptr));
  };
  static const std::unique_ptr<pcre2_code, CodeFree> start = compile("^[\\p{ID_Start}$_]$");
  static const std::unique_ptr<pcre2_code, CodeFree> part =
      compile("^[\\p{ID_Continue}$\\x{200C}\\x{200D}]$");
  const pcre2_code* code = cls[0] == 's' ? start.get() : part.get();
  std::string subject;
  append_utf8(subject, c);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                             0, data, nullptr);
  pcre2_match_data_free(data);
  return rc > 0;
}

#endif

bool is_ascii(char32_t c) {
  return c < 0x80;
}

// https://urlpattern.spec.whatwg.org/#tokenizer
struct Tokenizer {
  std::u32string_view input;
  TokenizePolicy policy = TokenizePolicy::Strict;
  std::vector<Token> token_list;
  std::size_t index = 0;
  std::size_t next_index = 0;
  char32_t code_point = 0;

  // https://urlpattern.spec.whatwg.org/#get-the-next-code-point
  void get_next_code_point() {
    // 1. Set tokenizer's code point to the code point in input at next index.
    code_point = input[next_index];
    // 2. Increment tokenizer's next index by 1.
    ++next_index;
  }

  // https://urlpattern.spec.whatwg.org/#seek-and-get-the-next-code-point
  void seek_and_get_next_code_point(std::size_t at) {
    next_index = at;
    get_next_code_point();
  }

  // https://urlpattern.spec.whatwg.org/#add-a-token
  void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                 std::size_t value_length) {
    // 1-4. A new token with the type, the current index, and the value substring.
    Token token;
    token.type = type;
    token.index = index;
    token.value = to_utf8(input.substr(value_position, value_length));
    // 5. Append token to the back of tokenizer's token list.
    token_list.push_back(std::move(token));
    // 6. Set tokenizer's index to next position.
    index = next_position;
  }

  // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-length
  void add_token_default_length(TokenType type, std::size_t next_position,
                                std::size_t value_position) {
    add_token(type, next_position, value_position, next_position - value_position);
  }

  // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-position-and-length
  void add_token_default(TokenType type) { add_token_default_length(type, next_index, index); }

  // https://urlpattern.spec.whatwg.org/#process-a-tokenizing-error
  void tokenizing_error(std::size_t next_position, std::size_t value_position) {
    // 1. If tokenizer's policy is "strict", then throw a TypeError.
    if (policy == TokenizePolicy::Strict) {
      throw PatternError("invalid pattern at code point " + std::to_string(value_position));
    }
    // 2-3. Lenient: add an "invalid-char" token.
    add_token_default_length(TokenType::InvalidChar, next_position, value_position);
  }

  // Steps of "tokenize" for U+0028 ((): scan a regexp group up to its matching ")".
  void regexp_group() {
    // 1-4.
    std::size_t depth = 1;
    std::size_t regexp_position = next_index;
    const std::size_t regexp_start = regexp_position;
    bool error = false;
    // 5. While regexp position is less than the input's code point length:
    while (regexp_position < input.size()) {
      // 5.1
      seek_and_get_next_code_point(regexp_position);
      // 5.2 Non-ASCII code points are an error.
      // 5.3 A "?" right after "(" is an error (no anonymous or named groups of regexp syntax).
      if (!is_ascii(code_point) || (regexp_position == regexp_start && code_point == U'?')) {
        tokenizing_error(regexp_start, index);
        error = true;
        break;
      }
      // 5.4 Backslash escapes the next (ASCII) code point.
      if (code_point == U'\\') {
        if (regexp_position == input.size() - 1) {
          tokenizing_error(regexp_start, index);
          error = true;
          break;
        }
        get_next_code_point();
        if (!is_ascii(code_point)) {
          tokenizing_error(regexp_start, index);
          error = true;
          break;
        }
        regexp_position = next_index;
        continue;
      }
      if (code_point == U')') {
        // 5.5 Decrement depth; at zero the group is done.
        --depth;
        if (depth == 0) {
          regexp_position = next_index;
          break;
        }
      } else if (code_point == U'(') {
        // 5.6 A nested group must be non-capturing: "(" must be followed by "?".
        ++depth;
        if (regexp_position == input.size() - 1) {
          tokenizing_error(regexp_start, index);
          error = true;
          break;
        }
        const std::size_t temporary_position = next_index;
        get_next_code_point();
        if (code_point != U'?') {
          tokenizing_error(regexp_start, index);
          error = true;
          break;
        }
        next_index = temporary_position;
      }
      // 5.7
      regexp_position = next_index;
    }
    // 6.
    if (error) return;
    // 7. An unbalanced group is an error.
    if (depth != 0) {
      tokenizing_error(regexp_start, index);
      return;
    }
    // 8-9. An empty group is an error.
    const std::size_t regexp_length = regexp_position - regexp_start - 1;
    if (regexp_length == 0) {
      tokenizing_error(regexp_start, index);
      return;
    }
    // 10.
    add_token(TokenType::Regexp, regexp_position, regexp_start, regexp_length);
  }
};

}  // namespace

// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point
bool is_valid_name_code_point(char32_t c, bool first) {
  if (c < 0x80) {
    const bool alpha = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    if (alpha || c == U'$' || c == U'_') return true;
    return !first && c >= U'0' && c <= U'9';
  }
  // 1. First: IdentifierStart. 2. Otherwise: IdentifierPart.
  return class_matches(first ? "start" : "part", c);
}

// https://urlpattern.spec.whatwg.org/#tokenize
std::vector<Token> tokenize(std::u32string_view input, TokenizePolicy policy) {
  // 1-3.
  Tokenizer t;
  t.input = input;
  t.policy = policy;
  // 4. While tokenizer's index is less than the input's code point length:
  while (t.index < input.size()) {
    // 4.1
    t.seek_and_get_next_code_point(t.index);
    const char32_t c = t.code_point;
    // 4.2 "*"
    if (c == U'*') {
      t.add_token_default(TokenType::Asterisk);
      continue;
    }
    // 4.3 "+" or "?"
    if (c == U'+' || c == U'?') {
      t.add_token_default(TokenType::OtherModifier);
      continue;
    }
    // 4.4 "\" escapes the next code point.
    if (c == U'\\') {
      if (t.index == input.size() - 1) {
        t.tokenizing_error(t.next_index, t.index);
        continue;
      }
      const std::size_t escaped_index = t.next_index;
      t.get_next_code_point();
      t.add_token_default_length(TokenType::EscapedChar, t.next_index, escaped_index);
      continue;
    }
    // 4.5 "{"
    if (c == U'{') {
      t.add_token_default(TokenType::Open);
      continue;
    }
    // 4.6 "}"
    if (c == U'}') {
      t.add_token_default(TokenType::Close);
      continue;
    }
    // 4.7 ":" starts a name.
    if (c == U':') {
      std::size_t name_position = t.next_index;
      const std::size_t name_start = name_position;
      while (name_position < input.size()) {
        t.seek_and_get_next_code_point(name_position);
        const bool first_code_point = name_position == name_start;
        if (!is_valid_name_code_point(t.code_point, first_code_point)) break;
        name_position = t.next_index;
      }
      if (name_position <= name_start) {
        t.tokenizing_error(name_start, t.index);
        continue;
      }
      t.add_token_default_length(TokenType::Name, name_position, name_start);
      continue;
    }
    // 4.8 "(" starts a regexp group.
    if (c == U'(') {
      t.regexp_group();
      continue;
    }
    // 4.9
    t.add_token_default(TokenType::Char);
  }
  // 5.
  t.add_token_default_length(TokenType::End, t.index, t.index);
  // 6.
  return std::move(t.token_list);
}

}  // namespace zorvane::url::pattern
