// URL patterns (https://urlpattern.spec.whatwg.org/): match URLs against patterns such as
// "https://*.zorvane.app/docs/:page".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "url/pattern_init.h"
#include "url/pattern_matcher.h"
#include "url/pattern_tokenizer.h"

namespace zorvane::url {

struct Url;

using UrlPatternError = pattern::PatternError;
using UrlPatternInit = pattern::Init;

// https://urlpattern.spec.whatwg.org/#typedefdef-urlpatterninput
using UrlPatternInput = std::variant<std::string, UrlPatternInit>;

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatternoptions
struct UrlPatternOptions {
  bool ignore_case = false;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterncomponentresult
struct UrlPatternComponentResult {
  std::string input;
  // In group-name order; std::nullopt for a group that did not take part.
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
  bool operator==(const UrlPatternComponentResult&) const = default;
};

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatternresult
struct UrlPatternResult {
  std::vector<UrlPatternInput> inputs;
  UrlPatternComponentResult protocol, username, password, hostname, port, pathname, search, hash;
};

class UrlPattern {
 public:
  // The component names in their usual order.
  static constexpr std::array<std::string_view, 8> kComponentNames = {
      "protocol", "username", "password", "hostname", "port", "pathname", "search", "hash"};

  // https://urlpattern.spec.whatwg.org/#dom-urlpattern-urlpattern; throws UrlPatternError.
  explicit UrlPattern(const UrlPatternInput& input, UrlPatternOptions options = {});
  UrlPattern(const UrlPatternInput& input, std::string_view base_url,
             UrlPatternOptions options = {});

  // The same, without exceptions: std::nullopt (and the reason in *error) on failure.
  static std::optional<UrlPattern> create(const UrlPatternInput& input,
                                          std::optional<std::string_view> base_url,
                                          UrlPatternOptions options, std::string* error = nullptr);

  // https://urlpattern.spec.whatwg.org/#dom-urlpattern-test
  // Throws UrlPatternError for an init input together with a base URL.
  bool test(const UrlPatternInput& input,
            std::optional<std::string_view> base_url = std::nullopt) const;
  bool test(const Url& url) const;
  // https://urlpattern.spec.whatwg.org/#dom-urlpattern-exec
  std::optional<UrlPatternResult> exec(
      const UrlPatternInput& input, std::optional<std::string_view> base_url = std::nullopt) const;
  std::optional<UrlPatternResult> exec(const Url& url) const;

  // The normalised pattern strings (https://urlpattern.spec.whatwg.org/#dom-urlpattern-protocol
  // and the following getters).
  const std::string& protocol() const { return components_[0].pattern_string(); }
  const std::string& username() const { return components_[1].pattern_string(); }
  const std::string& password() const { return components_[2].pattern_string(); }
  const std::string& hostname() const { return components_[3].pattern_string(); }
  const std::string& port() const { return components_[4].pattern_string(); }
  const std::string& pathname() const { return components_[5].pattern_string(); }
  const std::string& search() const { return components_[6].pattern_string(); }
  const std::string& hash() const { return components_[7].pattern_string(); }

  // https://urlpattern.spec.whatwg.org/#dom-urlpattern-hasregexpgroups
  bool has_regexp_groups() const;

  // Component i in kComponentNames order.
  const pattern::Component& component(std::size_t i) const { return components_.at(i); }

 private:
  void initialize(const UrlPatternInput& input, std::optional<std::string_view> base_url,
                  UrlPatternOptions options);
  std::optional<UrlPatternResult> match(std::vector<UrlPatternInput> inputs,
                                        std::array<std::string, 8> values) const;
  std::optional<UrlPatternResult> perform_match(const UrlPatternInput& input,
                                                std::optional<std::string_view> base_url) const;

  std::array<pattern::Component, 8> components_;
};

}  // namespace zorvane::url
