#include "url/pattern_matcher.h"

#if defined(_WIN32)
#include <regex>
#else
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

#include <utility>

namespace zorvane::url::pattern {

// The patterns' regular expressions are JavaScript ones with the "v" (or "vi") flag: they work on
// code points, and \d, \w and \b are ASCII-only. PCRE2 in UTF mode is the closest packaged
// engine (std::regex has no code-point mode and no Unicode case folding). UCP stays off, since it
// would make \d and \w Unicode-wide; caseless matching in UTF mode still folds all of Unicode.
// The options bring the rest closer to JavaScript: \uHHHH and \u{H...} escapes, "[^]" as "any",
// "$" only at the very end, and an unset back-reference matching the empty string.
namespace {

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Skips from `i` (at `open`) past the matching `close`; false if there is none.
bool skip_to(std::string_view s, std::size_t& i, char close) {
  const std::size_t end = s.find(close, i);
  if (end == std::string_view::npos) return false;
  i = end;
  return true;
}

// Rejects what PCRE2 would take but a JavaScript "v"-flag regular expression would not, so that
// both refuse the same patterns: escapes of unknown letters (\H, \R, ...), group forms other
// than (?:, (?=, (?!, (?<=, (?<! and (?<name>, lone braces, and possessive quantifiers.
void check_javascript_syntax(std::string_view s) {
  auto fail = [] [[noreturn]] (std::string_view what) {
    throw PatternError("invalid regular expression: " + std::string(what));
  };
  std::size_t class_depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\') {
      if (i + 1 >= s.size()) fail("\\ at end of pattern");
      const char n = s[++i];
      if (is_letter(n)) {
        if (std::string_view("dDwWsSbBfnrtvcxupPkq").find(n) == std::string_view::npos) {
          fail("invalid escape");
        }
        if ((n == 'p' || n == 'P' || n == 'u' || n == 'q') && i + 1 < s.size() && s[i + 1] == '{' &&
            !skip_to(s, i, '}')) {
          fail("unterminated escape");
        }
        if (n == 'k' && !skip_to(s, i, '>')) fail("invalid named reference");
      }
      continue;
    }
    if (class_depth > 0) {
      if (c == '[') ++class_depth;
      if (c == ']') --class_depth;
      continue;
    }
    switch (c) {
      case '[':
        class_depth = 1;
        if (i + 1 < s.size() && s[i + 1] == '^') ++i;
        if (i + 1 < s.size() && s[i + 1] == ']') ++i;  // "[]" and "[^]"
        if (s[i] == ']') class_depth = 0;
        break;
      case '(':
        if (i + 1 < s.size() && s[i + 1] == '?') {
          const std::string_view rest = s.substr(i + 2);
          const bool plain = rest.starts_with(":") || rest.starts_with("=") ||
                             rest.starts_with("!") || rest.starts_with("<=") ||
                             rest.starts_with("<!");
          if (!plain) {
            if (!rest.starts_with("<") || rest.size() < 3 || rest[1] == '>') {
              fail("invalid group");
            }
            i += 2;
            if (!skip_to(s, i, '>')) fail("invalid group name");
          }
        }
        break;
      case '{': {
        std::size_t j = i + 1;
        std::size_t digits = 0;
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ',')) ++j, ++digits;
        if (digits == 0 || j >= s.size() || s[j] != '}' || s[i + 1] == ',') fail("lone brace");
        i = j;
        [[fallthrough]];
      }
      case '*':
      case '+':
      case '?':
        if (i + 1 < s.size() && s[i + 1] == '?') ++i;
        if (i + 1 < s.size() && s[i + 1] == '+') fail("possessive quantifier");
        break;
      case '}':
      case ']':
        fail("lone bracket");
      default:
        break;
    }
  }
}

}  // namespace

#if defined(_WIN32)
// Departure (Windows build): no PCRE2 there; std::regex's ECMAScript grammar, which works on
// bytes rather than code points and folds case in ASCII only.
class Regex {
 public:
  Regex(const std::string& pattern, bool ignore_case) {
    check_javascript_syntax(pattern);
    auto flags = std::regex::ECMAScript;
    if (ignore_case) flags |= std::regex::icase;
    try {
      re_.assign(pattern, flags);
    } catch (const std::regex_error& e) {
      throw PatternError("invalid regular expression: " + std::string(e.what()));
    }
  }

  // Captures 1..n of a match, or std::nullopt.
  std::optional<GroupValues> exec(std::string_view input) const {
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_search(input.begin(), input.end(), m, re_)) return std::nullopt;
    GroupValues result;
    for (std::size_t i = 1; i < m.size(); ++i) {
      if (m[i].matched) result.emplace_back(std::string(m[i].first, m[i].second));
      else result.emplace_back(std::nullopt);
    }
    return result;
  }

 private:
  std::regex re_;
};
#else
class Regex {
 public:
  Regex(const std::string& pattern, bool ignore_case) {
    check_javascript_syntax(pattern);
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_compile_extra_options(context, PCRE2_EXTRA_ALT_BSUX);
    pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
    std::uint32_t flags = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                          PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY |
                          PCRE2_NEVER_BACKSLASH_C;
    if (ignore_case) flags |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags,
                          &error, &offset, context);
    pcre2_compile_context_free(context);
    if (code_ == nullptr) {
      PCRE2_UCHAR message[256];
      pcre2_get_error_message(error, message, sizeof message);
      throw PatternError("invalid regular expression: " +
                         std::string(reinterpret_cast<const char*>(message)));
    }
  }
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;
  ~Regex() { pcre2_code_free(code_); }

  // Captures 1..n of a match, or std::nullopt.
  std::optional<GroupValues> exec(std::string_view input) const {
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code_, nullptr);
    const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), 0,
                               0, data, nullptr);
    std::optional<GroupValues> result;
    if (rc > 0) {
      std::uint32_t count = 0;
      pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &count);
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
      result.emplace();
      for (std::uint32_t i = 1; i <= count; ++i) {
        const PCRE2_SIZE begin = ovector[2 * i];
        const PCRE2_SIZE end = ovector[2 * i + 1];
        if (static_cast<int>(i) >= rc || begin == PCRE2_UNSET) {
          result->emplace_back(std::nullopt);
        } else {
          result->emplace_back(std::string(input.substr(begin, end - begin)));
        }
      }
    }
    pcre2_match_data_free(data);
    return result;
  }

 private:
  pcre2_code* code_ = nullptr;
};
#endif

namespace {

bool is_ascii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

char32_t fold(char32_t c) {
  return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c;
}

constexpr std::size_t kUnset = static_cast<std::size_t>(-1);

// Backtracking matcher over a part list without custom regexp parts. Every part tries its
// alternatives in the order the generated regular expression would ("[^d]+?" lazily, ".*" and
// the modifiers greedily, an optional group never matching empty), and the first complete match
// wins, so groups equal those of the regular expression.
class PartMatcher {
 public:
  // `texts` holds value, prefix and suffix of each part as code points.
  PartMatcher(const std::vector<Part>& parts, const std::vector<std::u32string>& texts,
              const Options& options, std::u32string_view input)
      : parts_(parts), input_(input), ignore_case_(options.ignore_case) {
    if (!options.delimiter_code_point.empty()) {
      delimiter_ = static_cast<unsigned char>(options.delimiter_code_point[0]);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      Texts t{texts[3 * i], texts[3 * i + 1], texts[3 * i + 2], kUnset};
      if (parts[i].type != PartType::FixedText) t.group = group_count_++;
      texts_.push_back(t);
    }
    captures_.assign(group_count_, {kUnset, kUnset});
  }

  // Thrown when the search gets too deep or too long for this matcher.
  struct LimitExceeded {};

  std::optional<GroupValues> run() {
    if (!step(0, 0)) return std::nullopt;
    GroupValues groups;
    for (const auto& [begin, end] : captures_) {
      if (begin == kUnset) {
        groups.emplace_back(std::nullopt);
      } else {
        groups.emplace_back(to_utf8(input_.substr(begin, end - begin)));
      }
    }
    return groups;
  }

 private:
  struct Texts {
    std::u32string_view value, prefix, suffix;
    std::size_t group;
  };

  bool literal(std::size_t pos, std::u32string_view text) const {
    if (input_.size() - pos < text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char32_t a = input_[pos + i];
      const char32_t b = text[i];
      if (a != b && !(ignore_case_ && fold(a) == fold(b))) return false;
    }
    return true;
  }

  // Code points from pos up to the next delimiter.
  std::size_t segment_run(std::size_t pos) const {
    std::size_t end = pos;
    while (end < input_.size() && (delimiter_ == 0 || input_[end] != delimiter_)) ++end;
    return end - pos;
  }

  // One wildcard, "[^d]+?" (lazy) or ".*" (greedy): calls f with each end in turn.
  template <class F>
  bool each_single(PartType type, std::size_t pos, F&& f) {
    if (type == PartType::SegmentWildcard) {
      const std::size_t run = segment_run(pos);
      for (std::size_t n = 1; n <= run; ++n) {
        if (f(pos + n)) return true;
      }
      return false;
    }
    for (std::size_t end = input_.size() + 1; end-- > pos;) {
      if (f(end)) return true;
    }
    return false;
  }

  // "(?:W)*" or "(?:W)+": greedy, so the longest run first, down to `min` code points.
  template <class F>
  bool each_repeated(PartType type, std::size_t pos, std::size_t min, F&& f) {
    const std::size_t longest =
        type == PartType::SegmentWildcard ? segment_run(pos) : input_.size() - pos;
    for (std::size_t n = longest + 1; n-- > min;) {
      if (f(pos + n)) return true;
    }
    return false;
  }

  bool capture(std::size_t group, std::size_t begin, std::size_t end, std::size_t index,
               std::size_t next) {
    captures_[group] = {begin, end};
    return step(index + 1, next);
  }

  bool skip(std::size_t group, std::size_t index, std::size_t pos) {
    captures_[group] = {kUnset, kUnset};
    return step(index + 1, pos);
  }

  // Fixed text with a "*" or "+" modifier: greedy repetitions of the text.
  bool repeat_fixed(std::size_t index, std::size_t pos) {
    const Guard guard(*this);
    const std::u32string_view value = texts_[index].value;
    if (!value.empty() && literal(pos, value) && repeat_fixed(index, pos + value.size())) {
      return true;
    }
    return step(index + 1, pos);
  }

  // After the first wildcard of a repeated part with a prefix or suffix: more
  // "suffix prefix wildcard" repetitions (greedy), then the closing suffix.
  bool repeat_tail(std::size_t index, std::size_t start, std::size_t pos) {
    const Guard guard(*this);
    const Texts& t = texts_[index];
    const PartType type = parts_[index].type;
    if (literal(pos, t.suffix) && literal(pos + t.suffix.size(), t.prefix)) {
      const std::size_t next = pos + t.suffix.size() + t.prefix.size();
      if (each_single(type, next,
                      [&](std::size_t end) { return repeat_tail(index, start, end); })) {
        return true;
      }
    }
    return literal(pos, t.suffix) && capture(t.group, start, pos, index, pos + t.suffix.size());
  }

  // Bounds recursion depth and total work, so that long inputs cannot exhaust the stack and
  // pathological ones cannot run for long.
  struct Guard {
    explicit Guard(PartMatcher& m) : matcher(m) {
      if (++matcher.depth_ > kMaxDepth || ++matcher.steps_ > kMaxSteps) throw LimitExceeded{};
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { --matcher.depth_; }
    PartMatcher& matcher;
  };
  static constexpr std::size_t kMaxDepth = 2000;
  static constexpr std::size_t kMaxSteps = 1'000'000;

  bool step(std::size_t index, std::size_t pos) {
    const Guard guard(*this);
    if (index == parts_.size()) return pos == input_.size();
    const Part& part = parts_[index];
    const Texts& t = texts_[index];
    if (part.type == PartType::FixedText) {
      switch (part.modifier) {
        case PartModifier::None:
          return literal(pos, t.value) && step(index + 1, pos + t.value.size());
        case PartModifier::Optional:
          if (!t.value.empty() && literal(pos, t.value) && step(index + 1, pos + t.value.size())) {
            return true;
          }
          return step(index + 1, pos);
        case PartModifier::ZeroOrMore:
          return repeat_fixed(index, pos);
        case PartModifier::OneOrMore:
          return literal(pos, t.value) && repeat_fixed(index, pos + t.value.size());
      }
      return false;
    }
    const std::size_t group = t.group;
    if (t.prefix.empty() && t.suffix.empty()) {
      switch (part.modifier) {
        case PartModifier::None:  // (W)
          return each_single(part.type, pos,
                             [&](std::size_t end) { return capture(group, pos, end, index, end); });
        case PartModifier::Optional:  // (W)? -- an empty iteration does not count
          return each_single(part.type, pos,
                             [&](std::size_t end) {
                               return end != pos && capture(group, pos, end, index, end);
                             }) ||
                 skip(group, index, pos);
        case PartModifier::ZeroOrMore:  // ((?:W)*)
        case PartModifier::OneOrMore:   // ((?:W)+)
          const std::size_t min =
              part.modifier == PartModifier::OneOrMore && part.type == PartType::SegmentWildcard;
          return each_repeated(part.type, pos, min, [&](std::size_t end) {
            return capture(group, pos, end, index, end);
          });
      }
      return false;
    }
    const std::size_t start = pos + t.prefix.size();
    bool matched = false;
    if (part.modifier == PartModifier::None || part.modifier == PartModifier::Optional) {
      // (?:P(W)S)?
      matched = literal(pos, t.prefix) && each_single(part.type, start, [&](std::size_t end) {
                  return literal(end, t.suffix) &&
                         capture(group, start, end, index, end + t.suffix.size());
                });
    } else {
      // (?:P((?:W)(?:SP(?:W))*)S)?
      matched = literal(pos, t.prefix) && each_single(part.type, start, [&](std::size_t end) {
                  return repeat_tail(index, start, end);
                });
    }
    if (matched) return true;
    if (part.modifier == PartModifier::Optional || part.modifier == PartModifier::ZeroOrMore) {
      return skip(group, index, pos);
    }
    return false;
  }

  const std::vector<Part>& parts_;
  std::u32string_view input_;
  bool ignore_case_;
  char32_t delimiter_ = 0;
  std::vector<Texts> texts_;
  std::size_t group_count_ = 0;
  std::vector<std::pair<std::size_t, std::size_t>> captures_;
  std::size_t depth_ = 0;
  std::size_t steps_ = 0;
};

}  // namespace

// https://urlpattern.spec.whatwg.org/#compile-a-component
Component Component::compile(std::string_view input, const EncodingCallback& encoding_callback,
                             const Options& options) {
  Component component;
  component.options_ = options;
  // 1. Let part list be the result of parsing the pattern string.
  component.part_list_ = parse_pattern_string(input, options, encoding_callback);
  // 2. Generate the regular expression and name list.
  auto [regexp_string, name_list] = generate_regexp_and_name_list(component.part_list_, options);
  component.regexp_string_ = std::move(regexp_string);
  component.group_name_list_ = std::move(name_list);
  // 7. Generate the pattern string.
  component.pattern_string_ = generate_pattern_string(component.part_list_, options);
  // 8-9. Whether a part is a custom regexp.
  for (const Part& part : component.part_list_) {
    if (part.type == PartType::Regexp) component.has_regexp_groups_ = true;
    component.code_point_texts_.push_back(to_code_points(part.value));
    component.code_point_texts_.push_back(to_code_points(part.prefix));
    component.code_point_texts_.push_back(to_code_points(part.suffix));
  }
  // 3-6. Create the regular expression with flags "v" or "vi"; an error is a TypeError.
  // Departure: a component without custom regexp parts gets no regular expression; the
  // part-list matcher stands in for it (the generated one is known to be valid). With
  // ignoreCase one is still made, for non-ASCII input the part-list matcher does not fold.
  if (component.has_regexp_groups_ || options.ignore_case) {
    component.regex_ = std::make_shared<const Regex>(component.regexp_string_, options.ignore_case);
  }
  // 10.
  return component;
}

std::optional<GroupValues> Component::regexp_match(const Regex& regex,
                                                   std::string_view input) const {
  std::optional<GroupValues> groups = regex.exec(input);
  if (!groups) return groups;
  // A JavaScript "(X)?" never takes an empty iteration, so its group is undefined where PCRE2
  // reports an empty capture.
  std::size_t group = 0;
  for (const Part& part : part_list_) {
    if (part.type == PartType::FixedText) continue;
    if (group < groups->size() && part.modifier == PartModifier::Optional && part.prefix.empty() &&
        part.suffix.empty() && (*groups)[group] == "") {
      (*groups)[group] = std::nullopt;
    }
    ++group;
  }
  return groups;
}

std::optional<std::optional<GroupValues>> Component::match_without_regexp(
    std::string_view input) const {
  if (has_regexp_groups_ || (options_.ignore_case && !is_ascii(input))) return std::nullopt;
  const std::u32string code_points = to_code_points(input);
  try {
    return PartMatcher(part_list_, code_point_texts_, options_, code_points).run();
  } catch (const PartMatcher::LimitExceeded&) {
    return std::nullopt;  // left to the regular-expression engine
  }
}

std::optional<GroupValues> Component::match_with_regexp(std::string_view input) const {
  if (regex_) return regexp_match(*regex_, input);
  const Regex regex(regexp_string_, options_.ignore_case);
  return regexp_match(regex, input);
}

std::optional<GroupValues> Component::match(std::string_view input) const {
  if (auto result = match_without_regexp(input)) return *std::move(result);
  // Custom regexp groups, case-insensitive non-ASCII input, or an input too hard for the
  // part-list matcher (then the regular expression is made here, once for this call).
  return match_with_regexp(input);
}

}  // namespace zorvane::url::pattern

namespace zorvane::url::pattern {

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool protocol_component_matches_special_scheme(const Component& protocol_component) {
  // 1-2. For each special scheme, if the component matches it, return true.
  for (const std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    if (protocol_component.match(scheme)) return true;
  }
  // 3.
  return false;
}

}  // namespace zorvane::url::pattern
