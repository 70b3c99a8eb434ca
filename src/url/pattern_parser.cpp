/*
 * Turns a pattern string into a part list, and a part list back into a regular expression with its
 * group-name list and into a normalized pattern string. PatternParser walks the tokens from
 * tokenize() with a single cursor. Runs of plain and escaped characters collect in
 * pending_fixed_value and become one FixedText part, passed through the encoding callback, only
 * when a wildcard, named or regexp part, or the end of input arrives. The two generators read the
 * finished list and use the escape helpers and modifier_to_string to spell each part.
 */
#include "url/pattern_parser.h"

#include <optional>

namespace zorvane::url::pattern {

namespace {

// https://urlpattern.spec.whatwg.org/#pattern-parser
struct PatternParser {
  // Consumed strictly left to right; `index` is the next unconsumed token.
  std::vector<Token> token_list;
  // Points at the caller's callback, so the callback must outlive the parser; parse_pattern_string
  // sets it before any part is added.
  const EncodingCallback* encoding_callback = nullptr;
  // Computed once from the options so that add_part can tell whether a custom regexp only spells
  // out the segment wildcard.
  std::string segment_wildcard_regexp;
  std::vector<Part> part_list;
  // Joins neighbouring text so that, for example, "/foo" becomes one FixedText part "/foo" and not
  // four.
  std::string pending_fixed_value;
  std::size_t index = 0;
  // Source of the names "0", "1", ... for groups without a name token; it only advances when such
  // a group is added.
  std::size_t next_numeric_name = 0;

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-token
  const Token* try_consume(TokenType type) {
    // 1-3. Return null unless the next token has the given type.
    const Token& next_token = token_list[index];
    // On a mismatch the index stays put, so the caller can try another token type at the same
    // position.
    if (next_token.type != type) return nullptr;
    // 4-5.
    ++index;
    // Points into token_list, which is not changed after tokenize(), so the pointer stays valid
    // until parsing ends.
    return &next_token;
  }

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-modifier-token
  const Token* try_consume_modifier() {
    // A "*" that follows a name or group is read as a modifier here, whereas
    // try_consume_regexp_or_wildcard reads a bare "*" as a full wildcard.
    if (const Token* token = try_consume(TokenType::OtherModifier)) return token;
    return try_consume(TokenType::Asterisk);
  }

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-regexp-or-wildcard-token
  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    // 1.
    const Token* token = try_consume(TokenType::Regexp);
    // 2. A bare "*" only counts as a wildcard when there is no name.
    if (name_token == nullptr && token == nullptr) token = try_consume(TokenType::Asterisk);
    // With a name, a following "*" is left for try_consume_modifier: ":foo*" is the segment
    // wildcard foo repeated zero or more times.
    return token;
  }

  // https://urlpattern.spec.whatwg.org/#consume-a-required-token
  const Token& consume_required(TokenType type) {
    const Token* result = try_consume(type);
    // For example "{abc" with no Close token ends here with a PatternError.
    if (result == nullptr) throw PatternError("unexpected token in pattern");
    return *result;
  }

  // https://urlpattern.spec.whatwg.org/#consume-text
  std::string consume_text() {
    std::string result;
    while (true) {
      // Stops at the first token that is neither Char nor EscapedChar, such as a Name, Regexp or
      // Close.
      const Token* token = try_consume(TokenType::Char);
      if (token == nullptr) token = try_consume(TokenType::EscapedChar);
      if (token == nullptr) break;
      result += token->value;
    }
    return result;
  }

  // https://urlpattern.spec.whatwg.org/#maybe-add-a-part-from-the-pending-fixed-value
  void maybe_add_part_from_pending_fixed_value() {
    // 1.
    if (pending_fixed_value.empty()) return;
    // 2-3.
    std::string encoded_value = (*encoding_callback)(pending_fixed_value);
    // Cleared only after encoding, so a second call in a row adds no part.
    pending_fixed_value.clear();
    // 4-5.
    part_list.push_back(
        Part{PartType::FixedText, std::move(encoded_value), PartModifier::None, "", "", ""});
  }

  // https://urlpattern.spec.whatwg.org/#is-a-duplicate-name
  bool is_duplicate_name(const std::string& name) const {
    // Linear scan; fixed-text parts carry an empty name, and a part reaching the check in add_part
    // always has a name token or a numeric name.
    for (const Part& part : part_list) {
      if (part.name == name) return true;
    }
    return false;
  }

  // https://urlpattern.spec.whatwg.org/#add-a-part
  void add_part(const std::string& prefix, const Token* name_token,
                const Token* regexp_or_wildcard_token, const std::string& suffix,
                const Token* modifier_token) {
    // 1-2.
    PartModifier modifier = PartModifier::None;
    // A modifier token with any other value leaves the modifier at None.
    if (modifier_token != nullptr) {
      if (modifier_token->value == "?") {
        modifier = PartModifier::Optional;
      } else if (modifier_token->value == "*") {
        modifier = PartModifier::ZeroOrMore;
      } else if (modifier_token->value == "+") {
        modifier = PartModifier::OneOrMore;
      }
    }
    // 3. Plain text in a group without modifier is just more fixed text.
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr &&
        modifier == PartModifier::None) {
      // For example "{abc}" only extends the pending text, which is encoded together with its
      // neighbours when flushed.
      pending_fixed_value += prefix;
      return;
    }
    // 4.
    maybe_add_part_from_pending_fixed_value();
    // 5. A group of fixed text with a modifier.
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr) {
      // "{}?" has nothing to repeat, so it adds no part and its modifier is dropped.
      if (prefix.empty()) return;
      part_list.push_back(
          Part{PartType::FixedText, (*encoding_callback)(prefix), modifier, "", "", ""});
      return;
    }
    // 6-9.
    std::string regexp_value;
    if (regexp_or_wildcard_token == nullptr) {
      // A name with no regexp, ":name", means a segment wildcard.
      regexp_value = segment_wildcard_regexp;
    } else if (regexp_or_wildcard_token->type == TokenType::Asterisk) {
      regexp_value = kFullWildcardRegexp;
    } else {
      regexp_value = regexp_or_wildcard_token->value;
    }
    // 10-12. Regexps spelling out a wildcard become that wildcard.
    PartType type = PartType::Regexp;
    // For example, with delimiter "/" the custom regexp "[^\/]+?" is stored as a SegmentWildcard
    // with an empty value, the same as ":name".
    if (regexp_value == segment_wildcard_regexp) {
      type = PartType::SegmentWildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcardRegexp) {
      type = PartType::FullWildcard;
      regexp_value.clear();
    }
    // 13-15.
    std::string name;
    if (name_token != nullptr) {
      name = name_token->value;
    } else if (regexp_or_wildcard_token != nullptr) {
      // For example "/(\d+)/(.*)" yields the names "0" and "1" in order.
      name = std::to_string(next_numeric_name);
      ++next_numeric_name;
    }
    // 16.
    if (is_duplicate_name(name)) throw PatternError("duplicate group name '" + name + "'");
    // 17-20.
    std::string encoded_prefix = (*encoding_callback)(prefix);
    std::string encoded_suffix = (*encoding_callback)(suffix);
    // The value stays empty for both wildcard types; the generators rebuild their regexps from the
    // type and options.
    part_list.push_back(Part{type, std::move(regexp_value), modifier, std::move(name),
                             std::move(encoded_prefix), std::move(encoded_suffix)});
  }
};

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

char32_t first_code_point(std::string_view s) {
  // Four bytes is the longest UTF-8 sequence, so at most the first code point is decoded; empty
  // input gives 0.
  const std::u32string cps = to_code_points(s.substr(0, 4));
  return cps.empty() ? 0 : cps.front();
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
std::vector<Part> parse_pattern_string(std::string_view input, const Options& options,
                                       const EncodingCallback& encoding_callback) {
  // 1.
  PatternParser parser;
  parser.encoding_callback = &encoding_callback;
  parser.segment_wildcard_regexp = generate_segment_wildcard_regexp(options);
  // 2.
  parser.token_list = tokenize(to_code_points(input), TokenizePolicy::Strict);
  // 3. While parser's index is less than the token list's size:
  while (parser.index < parser.token_list.size()) {
    // 3.1-3.3
    const Token* char_token = parser.try_consume(TokenType::Char);
    // Tried in this order, so "/:id" is taken in one pass as the char "/" and the name "id".
    const Token* name_token = parser.try_consume(TokenType::Name);
    const Token* regexp_or_wildcard_token = parser.try_consume_regexp_or_wildcard(name_token);
    // 3.4 A name or regexp/wildcard, optionally preceded by a prefix char.
    if (name_token != nullptr || regexp_or_wildcard_token != nullptr) {
      std::string prefix;
      if (char_token != nullptr) prefix = char_token->value;
      // Only the prefix code point becomes a part's prefix: with prefix "/", "/:id" gets prefix
      // "/", while "-:id" puts "-" into fixed text and gives the part no prefix.
      if (!prefix.empty() && prefix != options.prefix_code_point) {
        parser.pending_fixed_value += prefix;
        prefix.clear();
      }
      // Flushed first so that the fixed text lands before the new part in the list.
      parser.maybe_add_part_from_pending_fixed_value();
      const Token* modifier_token = parser.try_consume_modifier();
      parser.add_part(prefix, name_token, regexp_or_wildcard_token, "", modifier_token);
      continue;
    }
    // 3.5-3.7 Fixed text.
    const Token* fixed_token = char_token;
    // A char consumed above but followed by no name or regexp is plain fixed text.
    if (fixed_token == nullptr) fixed_token = parser.try_consume(TokenType::EscapedChar);
    if (fixed_token != nullptr) {
      parser.pending_fixed_value += fixed_token->value;
      continue;
    }
    // 3.8-3.9 A "{...}" group.
    if (parser.try_consume(TokenType::Open) != nullptr) {
      const std::string prefix = parser.consume_text();
      name_token = parser.try_consume(TokenType::Name);
      regexp_or_wildcard_token = parser.try_consume_regexp_or_wildcard(name_token);
      const std::string suffix = parser.consume_text();
      // Throws unless a Close follows the suffix text directly, so a nested "{" inside a group is
      // rejected.
      parser.consume_required(TokenType::Close);
      const Token* modifier_token = parser.try_consume_modifier();
      parser.add_part(prefix, name_token, regexp_or_wildcard_token, suffix, modifier_token);
      continue;
    }
    // 3.10-3.11
    parser.maybe_add_part_from_pending_fixed_value();
    // Any other token here, such as a stray Close or a "?" with nothing before it, is a
    // PatternError.
    parser.consume_required(TokenType::End);
  }
  // 4.
  return std::move(parser.part_list);
}

// https://urlpattern.spec.whatwg.org/#generate-a-segment-wildcard-regexp
std::string generate_segment_wildcard_regexp(const Options& options) {
  // For example delimiter "/" gives "[^\/]+?", a lazy run of at least one non-delimiter, since "/"
  // is escaped.
  return "[^" + escape_regexp_string(options.delimiter_code_point) + "]+?";
}

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
std::string escape_regexp_string(std::string_view input) {
  std::string result;
  // Works byte by byte; UTF-8 bytes of non-ASCII characters are 0x80 or above, match no case, and
  // pass through unchanged.
  for (char c : input) {
    switch (c) {
      case '.':
      case '+':
      case '*':
      case '?':
      case '^':
      case '$':
      case '{':
      case '}':
      case '(':
      case ')':
      case '[':
      case ']':
      case '|':
      case '/':
      case '\\':
        result += '\\';
        break;
      default:
        break;
    }
    // For example "a.b" becomes "a\.b".
    result += c;
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_pattern_string(std::string_view input) {
  // Escapes the pattern syntax characters so that reparsing yields the same text; for example
  // "a:b" becomes "a\:b".
  std::string result;
  for (char c : input) {
    switch (c) {
      case '+':
      case '*':
      case '?':
      case ':':
      case '{':
      case '}':
      case '(':
      case ')':
      case '\\':
        result += '\\';
        break;
      default:
        break;
    }
    result += c;
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#convert-a-modifier-to-a-string
std::string_view modifier_to_string(PartModifier modifier) {
  switch (modifier) {
    case PartModifier::ZeroOrMore:
      return "*";
    case PartModifier::Optional:
      return "?";
    case PartModifier::OneOrMore:
      return "+";
    case PartModifier::None:
      break;
  }
  // None yields the empty string, so callers may append the result unconditionally.
  return "";
}

// https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
std::pair<std::string, std::vector<std::string>> generate_regexp_and_name_list(
    const std::vector<Part>& part_list, const Options& options) {
  // 1-2.
  std::string result = "^";
  // Each non-fixed part adds one wrapping capture group, in the same order as its entry here.
  std::vector<std::string> name_list;
  // 3. For each part of part list:
  for (const Part& part : part_list) {
    const std::string_view modifier = modifier_to_string(part.modifier);
    // 3.1 Fixed text.
    if (part.type == PartType::FixedText) {
      if (part.modifier == PartModifier::None) {
        result += escape_regexp_string(part.value);
      } else {
        // For example fixed "ab" with "?" becomes "(?:ab)?".
        result += "(?:" + escape_regexp_string(part.value) + ")";
        result += modifier;
      }
      continue;
    }
    // 3.2-3.3
    name_list.push_back(part.name);
    // 3.4-3.6
    std::string regexp_value = part.value;
    if (part.type == PartType::SegmentWildcard) {
      regexp_value = generate_segment_wildcard_regexp(options);
    } else if (part.type == PartType::FullWildcard) {
      regexp_value = kFullWildcardRegexp;
    }
    // 3.7 No prefix and no suffix.
    if (part.prefix.empty() && part.suffix.empty()) {
      if (part.modifier == PartModifier::None || part.modifier == PartModifier::Optional) {
        result += "(" + regexp_value + ")";
        result += modifier;
      } else {
        // For example ":id*" becomes "((?:[^\/]+?)*)", one group holding all the repetitions.
        result += "((?:" + regexp_value + ")";
        result += modifier;
        result += ")";
      }
      continue;
    }
    // 3.8 Prefix or suffix, at most one match.
    if (part.modifier == PartModifier::None || part.modifier == PartModifier::Optional) {
      // For example "/:id?" becomes "(?:\/([^\/]+?))?", so the prefix is optional together with
      // the group.
      result += "(?:" + escape_regexp_string(part.prefix) + "(" + regexp_value + ")" +
                escape_regexp_string(part.suffix) + ")";
      result += modifier;
      continue;
    }
    // 3.9-3.23 Prefix or suffix, repeated: the prefix and suffix go between the repetitions.
    const std::string prefix = escape_regexp_string(part.prefix);
    const std::string suffix = escape_regexp_string(part.suffix);
    // For example "/:id+" with delimiter "/" gives "(?:\/((?:R)(?:\/(?:R))*))" with R the segment
    // regexp; input "/a/b" captures "a/b".
    result += "(?:" + prefix + "((?:" + regexp_value + ")(?:" + suffix + prefix +
              "(?:" + regexp_value + "))*)" + suffix + ")";
    // "*" makes the whole block optional; "+" leaves it required.
    if (part.modifier == PartModifier::ZeroOrMore) result += "?";
  }
  // 4-5.
  result += "$";
  return {std::move(result), std::move(name_list)};
}

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
std::string generate_pattern_string(const std::vector<Part>& part_list, const Options& options) {
  // 1.
  std::string result;
  // 2-3. For each index of the part list's indices:
  for (std::size_t index = 0; index < part_list.size(); ++index) {
    // 3.1-3.3
    const Part& part = part_list[index];
    const Part* previous_part = index > 0 ? &part_list[index - 1] : nullptr;
    // The neighbours decide whether this part must be braced or spelled differently to reparse as
    // the same part.
    const Part* next_part = index + 1 < part_list.size() ? &part_list[index + 1] : nullptr;
    // 3.4 Fixed text.
    if (part.type == PartType::FixedText) {
      if (part.modifier == PartModifier::None) {
        result += escape_pattern_string(part.value);
        continue;
      }
      result += "{" + escape_pattern_string(part.value) + "}";
      result += modifier_to_string(part.modifier);
      continue;
    }
    // 3.5
    const bool custom_name = !part.name.empty() && !is_ascii_digit(part.name[0]);
    // 3.6
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix_code_point);
    // 3.7 A named segment wildcard followed by text that would read as part of its name.
    if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard &&
        part.modifier == PartModifier::None && next_part != nullptr && next_part->prefix.empty() &&
        next_part->suffix.empty()) {
      // For example ":id" followed by fixed "x" would reparse as ":idx", so it is written
      // "{:id}x".
      if (next_part->type == PartType::FixedText) {
        needs_grouping = !next_part->value.empty() &&
                         is_valid_name_code_point(first_code_point(next_part->value), false);
      } else {
        // An unnamed group written right after ":id" would reparse as id's own regexp, so ":id" is
        // braced.
        needs_grouping = !next_part->name.empty() && is_ascii_digit(next_part->name[0]);
      }
    }
    // 3.8 A prefix-less part after fixed text ending in the prefix code point.
    if (!needs_grouping && part.prefix.empty() && previous_part != nullptr &&
        previous_part->type == PartType::FixedText && !previous_part->value.empty() &&
        !options.prefix_code_point.empty() &&
        previous_part->value.back() == options.prefix_code_point[0]) {
      // For example fixed "a/" followed by a prefix-less ":id" is written "a/{:id}", otherwise
      // reparsing would take the "/" as the prefix.
      needs_grouping = true;
    }
    // 3.9-3.11
    if (needs_grouping) result += "{";
    result += escape_pattern_string(part.prefix);
    // 3.12
    if (custom_name) result += ":" + part.name;
    // 3.13-3.15
    if (part.type == PartType::Regexp) {
      result += "(" + part.value + ")";
    } else if (part.type == PartType::SegmentWildcard && !custom_name) {
      result += "(" + generate_segment_wildcard_regexp(options) + ")";
    } else if (part.type == PartType::FullWildcard) {
      // A bare "*" after an unmodified non-fixed part, or after ":name", would read as that part's
      // modifier, so "(.*)" is written instead.
      if (!custom_name && (previous_part == nullptr || previous_part->type == PartType::FixedText ||
                           previous_part->modifier != PartModifier::None || needs_grouping ||
                           !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(";
        result += kFullWildcardRegexp;
        result += ")";
      }
    }
    // 3.16 Escape a suffix that would otherwise continue the name.
    if (part.type == PartType::SegmentWildcard && custom_name && !part.suffix.empty() &&
        is_valid_name_code_point(first_code_point(part.suffix), false)) {
      // For example ":id" with suffix "x" is written "{:id\x}", so that "x" is not read as part of
      // the name.
      result += "\\";
    }
    // 3.17-3.19
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    result += modifier_to_string(part.modifier);
  }
  // 4.
  return result;
}

}  // namespace zorvane::url::pattern
