/*
 * Compiles a URL pattern into eight components and matches URLs, URL strings or init dictionaries
 * against it. Construction goes through initialize(), which turns the input into a processed Init,
 * fills absent parts with "*", and compiles one Component per part into components_, indexed
 * protocol, username, password, hostname, port, pathname, search, hash. Every match path ends in
 * match(), which needs eight strings in that same order. create() is the non-throwing entry: it
 * turns a UrlPatternError from construction into an empty result and an optional message.
 */
#include "url/url_pattern.h"

#include "url/pattern_canonicalize.h"
#include "url/pattern_constructor_string.h"
#include "url/url.h"

namespace zorvane::url {

using pattern::Component;
using pattern::Init;
using pattern::InitType;
using pattern::Options;

namespace {

// Maps an index to an Init member in the same order as components_, so loops can treat the eight
// parts alike; at() throws std::out_of_range for an index of 8 or more.
std::optional<std::string>& init_member(Init& init, std::size_t i) {
  std::array<std::optional<std::string>*, 8> members = {
      &init.protocol, &init.username, &init.password, &init.hostname,
      &init.port,     &init.pathname, &init.search,   &init.hash};
  return *members.at(i);
}

// Calls canonicalize_port with the value alone, so it can be handed to Component::compile like the
// other one-argument canonicalizers.
std::string canonicalize_port_without_protocol(std::string_view value) {
  return pattern::canonicalize_port(value);
}

}  // namespace

UrlPattern::UrlPattern(const UrlPatternInput& input, UrlPatternOptions options) {
  initialize(input, std::nullopt, options);
}

UrlPattern::UrlPattern(const UrlPatternInput& input, std::string_view base_url,
                       UrlPatternOptions options) {
  initialize(input, base_url, options);
}

std::optional<UrlPattern> UrlPattern::create(const UrlPatternInput& input,
                                             std::optional<std::string_view> base_url,
                                             UrlPatternOptions options, std::string* error) {
  // Only UrlPatternError is caught here; any other exception from construction reaches the caller.
  try {
    if (base_url) return UrlPattern(input, *base_url, options);
    return UrlPattern(input, options);
  } catch (const UrlPatternError& e) {
    if (error != nullptr) *error = e.what();
    return std::nullopt;
  }
}

// https://urlpattern.spec.whatwg.org/#url-pattern-create
void UrlPattern::initialize(const UrlPatternInput& input, std::optional<std::string_view> base_url,
                            UrlPatternOptions options) {
  // 1-3.
  Init init;
  // A string input may not be a full URL pattern: without a protocol it is relative and must get
  // the base URL from the caller.
  if (const auto* string = std::get_if<std::string>(&input)) {
    // 2.1 Parse the constructor string.
    init = pattern::parse_constructor_string(*string);
    // 2.2 A relative pattern needs a base URL.
    if (!base_url && !init.protocol) {
      throw UrlPatternError("a relative pattern needs a base URL");
    }
    // 2.3
    if (base_url) init.base_url = std::string(*base_url);
  } else {
    // 3.1-3.3 An init dictionary carries its own base URL.
    if (base_url) throw UrlPatternError("a base URL goes inside the init object");
    // Both checks above run before the copy, so an Init input paired with a base URL string never
    // gets this far.
    init = std::get<Init>(input);
  }
  // 4.
  Init processed_init = pattern::process_init(init, InitType::Pattern, Init{});
  // 5. Missing components match anything.
  for (std::size_t i = 0; i < kComponentNames.size(); ++i) {
    std::optional<std::string>& member = init_member(processed_init, i);
    // After this loop every member is engaged, which is what makes the unchecked dereferences
    // below valid.
    if (!member) member = "*";
  }
  // 6. The default port of a special scheme is written as the empty string.
  if (is_special_scheme(*processed_init.protocol)) {
    const std::optional<std::uint16_t> port = default_port(*processed_init.protocol);
    // For example, protocol "https" with port "443" leaves an empty port pattern, while port
    // "8443" is kept as written.
    if (port && *processed_init.port == std::to_string(*port)) processed_init.port = "";
  }
  // 7-10.
  components_[0] = Component::compile(*processed_init.protocol, pattern::canonicalize_protocol,
                                      Options::defaults());
  // Protocol, username, password, hostname and port are compiled with fixed options, so the
  // ignore_case flag never applies to them.
  components_[1] = Component::compile(*processed_init.username, pattern::canonicalize_username,
                                      Options::defaults());
  components_[2] = Component::compile(*processed_init.password, pattern::canonicalize_password,
                                      Options::defaults());
  // 11-12.
  if (pattern::hostname_pattern_is_ipv6_address(*processed_init.hostname)) {
    // A bracketed IPv6 hostname needs its own canonicalizer, since the usual hostname
    // canonicalizer does not accept that form.
    components_[3] = Component::compile(*processed_init.hostname,
                                        pattern::canonicalize_ipv6_hostname, Options::hostname());
  } else {
    components_[3] = Component::compile(*processed_init.hostname, pattern::canonicalize_hostname,
                                        Options::hostname());
  }
  // 13.
  components_[4] = Component::compile(*processed_init.port, canonicalize_port_without_protocol,
                                      Options::defaults());
  // 14.
  Options compile_options = Options::defaults();
  // Only pathname, search and hash are affected by the caller's ignore_case.
  compile_options.ignore_case = options.ignore_case;
  // 15-16. Special schemes have hierarchical paths, the others opaque ones.
  if (pattern::protocol_component_matches_special_scheme(components_[0])) {
    // The pathname choice depends on the already compiled protocol component, so components_[0]
    // must be compiled first.
    Options path_compile_options = Options::pathname();
    path_compile_options.ignore_case = options.ignore_case;
    components_[5] = Component::compile(*processed_init.pathname, pattern::canonicalize_pathname,
                                        path_compile_options);
  } else {
    components_[5] = Component::compile(*processed_init.pathname,
                                        pattern::canonicalize_opaque_pathname, compile_options);
  }
  // 17-18.
  components_[6] =
      Component::compile(*processed_init.search, pattern::canonicalize_search, compile_options);
  components_[7] =
      Component::compile(*processed_init.hash, pattern::canonicalize_hash, compile_options);
}

// https://urlpattern.spec.whatwg.org/#url-pattern-has-regexp-groups
bool UrlPattern::has_regexp_groups() const {
  // One component with a regexp group makes the whole pattern report true.
  for (const Component& component : components_) {
    if (component.has_regexp_groups()) return true;
  }
  return false;
}

// Can throw UrlPatternError when an Init input comes with a base URL; a URL that does not parse
// just gives false.
bool UrlPattern::test(const UrlPatternInput& input,
                      std::optional<std::string_view> base_url) const {
  return perform_match(input, base_url).has_value();
}

bool UrlPattern::test(const Url& url) const {
  return exec(url).has_value();
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInput& input,
                                                 std::optional<std::string_view> base_url) const {
  return perform_match(input, base_url);
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match with a URL as input (steps 5.3-5.11).
std::optional<UrlPatternResult> UrlPattern::exec(const Url& url) const {
  // Absent host, query and fragment become empty strings and a missing port becomes "", so each
  // component is matched against a string; inputs holds only the serialized URL.
  return match({UrlPatternInput(url.href())},
               {url.scheme, url.username, url.password, url.host.value_or(""),
                url.port ? std::to_string(*url.port) : std::string(), url.serialize_path(),
                url.query.value_or(""), url.fragment.value_or("")});
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match
std::optional<UrlPatternResult> UrlPattern::perform_match(
    const UrlPatternInput& input, std::optional<std::string_view> base_url_string) const {
  // 1-3.
  std::vector<UrlPatternInput> inputs{input};
  // 4. An init dictionary is processed as a URL would be.
  if (const auto* init = std::get_if<Init>(&input)) {
    // 4.1
    if (base_url_string) throw UrlPatternError("a base URL goes inside the init object");
    // 4.2 A failure to process it is no match.
    Init apply_result;
    // The URL-type processing uses an all-empty-string base, so absent members become "" rather
    // than being left null.
    try {
      apply_result =
          pattern::process_init(*init, InitType::Url, Init{"", "", "", "", "", "", "", "", {}});
    } catch (const UrlPatternError&) {
      return std::nullopt;
    }
    // 4.3
    std::array<std::string, 8> values;
    for (std::size_t i = 0; i < values.size(); ++i) {
      values[i] = init_member(apply_result, i).value_or("");
    }
    return match(std::move(inputs), std::move(values));
  }
  // 5. A URL string, parsed against the base URL if one is given.
  const std::string& string = std::get<std::string>(input);
  // A base URL that fails to parse means no match, not an error.
  std::optional<Url> base_url;
  if (base_url_string) {
    base_url = parse(*base_url_string);
    if (!base_url) return std::nullopt;
    // Recording the base string here keeps it in the result, because exec(Url) sets inputs to the
    // href alone and it is replaced just below.
    inputs.emplace_back(std::string(*base_url_string));
  }
  const std::optional<Url> url = parse(string, base_url ? &*base_url : nullptr);
  if (!url) return std::nullopt;
  std::optional<UrlPatternResult> result = exec(*url);
  if (result) result->inputs = std::move(inputs);
  return result;
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match (steps 6-25)
std::optional<UrlPatternResult> UrlPattern::match(std::vector<UrlPatternInput> inputs,
                                                  std::array<std::string, 8> values) const {
  // 6-14. Every component has to match.
  std::array<pattern::GroupValues, 8> exec_results;
  // Stops at the first component that fails, so one mismatching part rejects the whole URL.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    std::optional<pattern::GroupValues> exec_result = components_[i].match(values[i]);
    if (!exec_result) return std::nullopt;
    exec_results[i] = std::move(*exec_result);
  }
  // 15-16.
  UrlPatternResult result;
  result.inputs = std::move(inputs);
  // 17-24. https://urlpattern.spec.whatwg.org/#create-a-component-match-result
  std::array<UrlPatternComponentResult*, 8> slots = {
      &result.protocol, &result.username, &result.password, &result.hostname,
      &result.port,     &result.pathname, &result.search,   &result.hash};
  for (std::size_t i = 0; i < components_.size(); ++i) {
    UrlPatternComponentResult& component_result = *slots[i];
    // values was taken by value, so moving each string into the result leaves the caller's copy
    // untouched.
    component_result.input = std::move(values[i]);
    const std::vector<std::string>& names = components_[i].group_name_list();
    // Names and captured values are paired by position; when one list is longer, its extra entries
    // are dropped.
    for (std::size_t g = 0; g < names.size() && g < exec_results[i].size(); ++g) {
      component_result.groups.emplace_back(names[g], std::move(exec_results[i][g]));
    }
  }
  // 25.
  return result;
}

}  // namespace zorvane::url
