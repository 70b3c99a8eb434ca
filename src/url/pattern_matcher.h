// Compiled URL pattern components (https://urlpattern.spec.whatwg.org/#component) and their
// matchers.
//
// A component whose part list has no custom regexp part (only fixed text and "*" / ":name"
// wildcards) is matched by a small backtracking matcher over the part list. It follows the
// order in which a JavaScript engine would try the generated regular expression, so that groups
// come out the same, and needs no regular-expression engine at match time. Only components with
// custom "(...)" groups are matched with PCRE2.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/pattern_parser.h"

namespace zorvane::url::pattern {

// One value per group name; std::nullopt for a group that did not take part (JS "undefined").
using GroupValues = std::vector<std::optional<std::string>>;

class Regex;

class Component {
 public:
  // https://urlpattern.spec.whatwg.org/#compile-a-component; throws PatternError.
  static Component compile(std::string_view input, const EncodingCallback& encoding_callback,
                           const Options& options);

  const std::string& pattern_string() const { return pattern_string_; }
  const std::string& regexp_string() const { return regexp_string_; }
  const std::vector<std::string>& group_name_list() const { return group_name_list_; }
  const std::vector<Part>& part_list() const { return part_list_; }
  bool has_regexp_groups() const { return has_regexp_groups_; }
  // Whether matching may need the regular-expression engine.
  bool uses_regexp_engine() const { return regex_ != nullptr; }

  // The groups of a match of the whole input (RegExpBuiltinExec), or std::nullopt.
  std::optional<GroupValues> match(std::string_view input) const;
  // The same through the regular-expression engine only, compiling it if the component has
  // none; to check the part-list matcher against it.
  std::optional<GroupValues> match_with_regexp(std::string_view input) const;
  // The same through the part-list matcher only; std::nullopt when it cannot decide (custom
  // regexp parts, or a case-insensitive match of non-ASCII input).
  std::optional<std::optional<GroupValues>> match_without_regexp(std::string_view input) const;

 private:
  std::optional<GroupValues> regexp_match(const Regex& regex, std::string_view input) const;

  std::vector<Part> part_list_;
  Options options_;
  std::string pattern_string_;
  std::string regexp_string_;
  std::vector<std::string> group_name_list_;
  bool has_regexp_groups_ = false;
  std::shared_ptr<const Regex> regex_;
  // Value, prefix and suffix of each part as code points, for the part-list matcher.
  std::vector<std::u32string> code_point_texts_;
};

}  // namespace zorvane::url::pattern

namespace zorvane::url::pattern {

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool protocol_component_matches_special_scheme(const Component& protocol_component);

}  // namespace zorvane::url::pattern
