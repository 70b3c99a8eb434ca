// URL Pattern part lists: parsing a pattern string and generating its regular expression and
// normalised pattern string (https://urlpattern.spec.whatwg.org/#parsing-patterns).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "url/pattern_tokenizer.h"

namespace zorvane::url::pattern {

// https://urlpattern.spec.whatwg.org/#part-type
enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };

// https://urlpattern.spec.whatwg.org/#part-modifier
enum class PartModifier { None, Optional, ZeroOrMore, OneOrMore };

// https://urlpattern.spec.whatwg.org/#part
struct Part {
  PartType type = PartType::FixedText;
  std::string value;
  PartModifier modifier = PartModifier::None;
  std::string name;
  std::string prefix;
  std::string suffix;
  bool operator==(const Part&) const = default;
};

// https://urlpattern.spec.whatwg.org/#options
struct Options {
  std::string delimiter_code_point;  // empty or one ASCII code point
  std::string prefix_code_point;     // empty or one ASCII code point
  bool ignore_case = false;

  // https://urlpattern.spec.whatwg.org/#default-options
  static Options defaults() { return {}; }
  // https://urlpattern.spec.whatwg.org/#hostname-options
  static Options hostname() { return {".", "", false}; }
  // https://urlpattern.spec.whatwg.org/#pathname-options
  static Options pathname() { return {"/", "/", false}; }
};

// https://urlpattern.spec.whatwg.org/#encoding-callback; throws PatternError on failure.
using EncodingCallback = std::function<std::string(std::string_view)>;

// https://urlpattern.spec.whatwg.org/#full-wildcard-regexp-value
inline constexpr std::string_view kFullWildcardRegexp = ".*";

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
std::vector<Part> parse_pattern_string(std::string_view input, const Options& options,
                                       const EncodingCallback& encoding_callback);

// https://urlpattern.spec.whatwg.org/#generate-a-segment-wildcard-regexp
std::string generate_segment_wildcard_regexp(const Options& options);

// https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
std::pair<std::string, std::vector<std::string>> generate_regexp_and_name_list(
    const std::vector<Part>& part_list, const Options& options);

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
std::string generate_pattern_string(const std::vector<Part>& part_list, const Options& options);

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
std::string escape_regexp_string(std::string_view input);
// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_pattern_string(std::string_view input);
// https://urlpattern.spec.whatwg.org/#convert-a-modifier-to-a-string
std::string_view modifier_to_string(PartModifier modifier);

}  // namespace zorvane::url::pattern
