// URL Pattern conformance against the web-platform-tests data (urlpatterntestdata.json), read
// in place. Entries follow urlpattern/resources/urlpatterntests.js of that project.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "url/pattern_init.h"
#include "url/url.h"
#include "url/url_pattern.h"

namespace {

using nlohmann::json;
using zorvane::url::UrlPattern;
using zorvane::url::UrlPatternError;
using zorvane::url::UrlPatternInit;
using zorvane::url::UrlPatternInput;
using zorvane::url::UrlPatternOptions;
using zorvane::url::UrlPatternResult;

// Entries the implementation is known not to pass, keyed by their pattern and inputs as JSON.
const std::map<std::string, std::string>& known_skips() {
  // Each key is built the way entry_key builds it: the dumped pattern array, one space, then the
  // dumped inputs. When a listed entry starts to pass, the test reports it as a failure, so this
  // list cannot keep stale entries.
  static const std::map<std::string, std::string> skips = {
      {R"x([{"pathname":"/([\\d&&[0-1]])"}] [{"pathname":"/0"}])x",
       "class set intersection (\"v\" flag) is not in PCRE2 10.42"},
      {R"x([{"pathname":"/([[a-z]--a])"}] [{"pathname":"/z"}])x",
       "class set subtraction (\"v\" flag) is not in PCRE2 10.42"},
  };
  return skips;
}

// The pass count must not fall below this.
constexpr int kPassFloor = 367;

// A non-empty ZORVANE_CONFORMANCE_DIR variable takes precedence over the compile-time
// ZORVANE_CONFORMANCE_DIR macro. A variable that is set to the empty string counts as unset.
std::filesystem::path conformance_dir() {
  if (const char* env = std::getenv("ZORVANE_CONFORMANCE_DIR"); env != nullptr && *env != 0) {
    return env;
  }
  return ZORVANE_CONFORMANCE_DIR;
}

// A JavaScript string holding a lone surrogate reaches the pattern as U+FFFD (USVString), and
// the JSON reader refuses lone surrogates, so they are replaced in the text first.
std::string replace_lone_surrogates(const std::string& text) {
  auto surrogate_at = [&](std::size_t i, char lo, char hi) {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return false;
    const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
    const char b = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 3])));
    return a == 'd' && b >= lo && b <= hi;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    if (surrogate_at(i, '8', 'b')) {
      if (surrogate_at(i + 6, 'c', 'f')) {
        out.append(text, i, 12);
        i += 11;
      } else {
        out += "\\uFFFD";
        i += 5;
      }
      continue;
    }
    // Valid pairs were already consumed above, so any low surrogate reaching this point has no
    // partner.
    if (surrogate_at(i, 'c', 'f')) {
      out += "\\uFFFD";
      i += 5;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Only keys present in the object are copied, so an absent key stays nullopt and stays distinct
// from an explicit empty string. A non-string value makes get<std::string> throw a JSON exception,
// which the test loop records as a failure.
UrlPatternInit to_init(const json& object) {
  UrlPatternInit init;
  auto take = [&](const char* key, std::optional<std::string>& member) {
    if (object.contains(key)) member = object.at(key).get<std::string>();
  };
  take("protocol", init.protocol);
  take("username", init.username);
  take("password", init.password);
  take("hostname", init.hostname);
  take("port", init.port);
  take("pathname", init.pathname);
  take("search", init.search);
  take("hash", init.hash);
  take("baseURL", init.base_url);
  return init;
}

// A JSON string stays a string, to be parsed as a whole pattern or URL; any other value is read as
// an init object.
UrlPatternInput to_input(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  return to_init(value);
}

// The default input is an empty init, which is what an empty argument array leaves in place.
struct Args {
  UrlPatternInput input = UrlPatternInit{};
  std::optional<std::string> base_url;
  UrlPatternOptions options;
  bool type_error = false;  // the JavaScript argument conversion itself would throw
};

// Arguments as the JavaScript overloads take them: (input, options) when the second is an
// object, else (input, baseURL, options), where a non-object options is a TypeError.
Args to_args(const json& array) {
  Args args;
  if (!array.empty()) args.input = to_input(array[0]);
  if (array.size() == 2 && array[1].is_object()) {
    args.options.ignore_case = array[1].value("ignoreCase", false);
  } else if (array.size() >= 2) {
    args.base_url = array[1].is_string() ? array[1].get<std::string>() : "[object Object]";
    if (array.size() >= 3) {
      // A third argument that is not an object only sets the flag here; construct() turns the flag
      // into a throw.
      if (!array[2].is_object()) args.type_error = true;
      if (array[2].is_object()) args.options.ignore_case = array[2].value("ignoreCase", false);
    }
  }
  return args;
}

// A group that did not participate (nullopt) becomes JSON null, so it can be compared against the
// data file's null entries.
json groups_json(const zorvane::url::UrlPatternComponentResult& component) {
  json groups = json::object();
  for (const auto& [name, value] : component.groups) {
    groups[name] = value ? json(*value) : json(nullptr);
  }
  return groups;
}

// run_entry pairs index i with UrlPattern::kComponentNames[i], so this order and that list have to
// agree. Any i above 7 throws std::out_of_range from at().
const zorvane::url::UrlPatternComponentResult& component_result(const UrlPatternResult& result,
                                                                std::size_t i) {
  const std::array<const zorvane::url::UrlPatternComponentResult*, 8> slots = {
      &result.protocol, &result.username, &result.password, &result.hostname,
      &result.port,     &result.pathname, &result.search,   &result.hash};
  return *slots.at(i);
}

// A missing key is the same as an empty list.
bool in_list(const json& entry, const char* key, std::string_view component) {
  if (!entry.contains(key)) return false;
  for (const json& c : entry.at(key)) {
    if (c == component) return true;
  }
  return false;
}

// The pattern string the harness expects for a component when expected_obj leaves it out.
std::string default_expected(const json& entry, std::string_view component) {
  static const std::map<std::string_view, std::vector<std::string_view>> earlier = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}}};
  const json& pattern = entry.at("pattern");
  std::optional<zorvane::url::Url> base_url;
  // The base URL comes from the init's baseURL, or else from a string second argument. If parsing
  // fails, the result is nullopt and every base-derived rule below is skipped.
  if (!pattern.empty() && pattern[0].is_object() && pattern[0].contains("baseURL")) {
    base_url = zorvane::url::parse(pattern[0]["baseURL"].get<std::string>());
  } else if (pattern.size() > 1 && pattern[1].is_string()) {
    base_url = zorvane::url::parse(pattern[1].get<std::string>());
  }
  const std::string key(component);
  if (in_list(entry, "exactly_empty_components", component)) return "";
  // An explicitly given non-empty value is expected verbatim. An explicitly empty value falls
  // through to the rules below.
  if (!pattern.empty() && pattern[0].is_object() && pattern[0].contains(key) &&
      !pattern[0][key].get<std::string>().empty()) {
    return pattern[0][key].get<std::string>();
  }
  if (!pattern.empty() && pattern[0].is_object()) {
    for (const std::string_view c : earlier.at(component)) {
      if (pattern[0].contains(std::string(c))) return "*";
    }
  }
  // Username and password never take a value from the base URL. search() and hash() lose their
  // first character, the "?" or "#".
  if (base_url && component != "username" && component != "password") {
    if (component == "protocol") return base_url->scheme;
    if (component == "hostname") return base_url->hostname();
    if (component == "port") return base_url->port_str();
    if (component == "pathname") return base_url->pathname();
    if (component == "search")
      return base_url->search().empty() ? "" : base_url->search().substr(1);
    if (component == "hash") return base_url->hash().empty() ? "" : base_url->hash().substr(1);
  }
  return "*";
}

// The flag from to_args is raised as a UrlPatternError, so callers handle it the same way as any
// constructor error.
std::optional<UrlPattern> construct(const Args& args) {
  if (args.type_error) throw UrlPatternError("options must be an object");
  if (args.base_url) return UrlPattern(args.input, *args.base_url, args.options);
  return UrlPattern(args.input, args.options);
}

// Runs one entry; returns an empty string when it passes, else what went wrong.
std::string run_entry(const json& entry) {
  // The steps run in order, and the first mismatch returns: construction, then each component's
  // pattern string, then exec() and test() on the inputs.
  const Args args = to_args(entry.at("pattern"));
  // expected_obj is either the string "error" or an object. When it is absent, it defaults to an
  // empty object, so every component's expectation comes from default_expected.
  const json expected_obj = entry.value("expected_obj", json::object());
  std::optional<UrlPattern> pattern;
  try {
    pattern = construct(args);
  } catch (const UrlPatternError& e) {
    // A throw counts as a pass only when the entry expects "error".
    if (expected_obj == "error") return "";
    return std::string("constructor threw: ") + e.what();
  }
  if (expected_obj == "error") return "constructor did not throw";
  for (std::size_t i = 0; i < UrlPattern::kComponentNames.size(); ++i) {
    const std::string name(UrlPattern::kComponentNames[i]);
    const std::string expected = expected_obj.contains(name) ? expected_obj[name].get<std::string>()
                                                             : default_expected(entry, name);
    const std::string& actual = pattern->component(i).pattern_string();
    if (actual != expected) {
      return name + " pattern is '" + actual + "', expected '" + expected + "'";
    }
  }
  // Entries without inputs only check construction.
  if (!entry.contains("inputs")) return "";
  const Args inputs = to_args(entry.at("inputs"));
  const json expected_match = entry.value("expected_match", json(nullptr));
  std::optional<UrlPatternResult> result;
  try {
    // Only the input and base URL are taken from inputs. Any options given there are not used for
    // matching.
    result = pattern->exec(inputs.input, inputs.base_url);
  } catch (const UrlPatternError& e) {
    if (expected_match == "error") return "";
    return std::string("exec threw: ") + e.what();
  }
  if (expected_match == "error") return "exec did not throw";
  // test() has to report a match exactly when exec() returns a result.
  if (pattern->test(inputs.input, inputs.base_url) != result.has_value()) {
    return "test() and exec() disagree";
  }
  // When expected_match is null or absent, the entry expects no match.
  if (!expected_match.is_object()) {
    return result ? "matched, expected no match" : "";
  }
  if (!result) return "no match, expected one";
  // Only the kind of each input is checked: an input that is a string in the data must also be a
  // string in the result. Init inputs are not compared field by field.
  if (expected_match.contains("inputs")) {
    const json& expected_inputs = expected_match["inputs"];
    if (expected_inputs.size() != result->inputs.size()) return "exec() inputs differ";
    for (std::size_t i = 0; i < expected_inputs.size(); ++i) {
      if (expected_inputs[i].is_string() &&
          std::get_if<std::string>(&result->inputs[i]) == nullptr) {
        return "exec() inputs differ";
      }
    }
  }
  for (std::size_t i = 0; i < UrlPattern::kComponentNames.size(); ++i) {
    const std::string name(UrlPattern::kComponentNames[i]);
    json expected;
    if (expected_match.contains(name)) {
      expected = expected_match[name];
    } else {
      // An omitted component is expected to match an empty input. Its groups are {"0":""}, as an
      // unnamed wildcard would produce, or no groups at all when the component is listed as
      // exactly empty.
      expected = {{"input", ""}, {"groups", json::object()}};
      if (!in_list(entry, "exactly_empty_components", name)) expected["groups"]["0"] = "";
    }
    const auto& actual = component_result(*result, i);
    const json actual_json = {{"input", actual.input}, {"groups", groups_json(actual)}};
    if (actual_json != expected) {
      return name + " result is " + actual_json.dump() + ", expected " + expected.dump();
    }
  }
  return "";
}

// The whole file is read into one string, and lone surrogates are replaced before json::parse,
// which would otherwise throw on them.
json load_data(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(replace_lone_surrogates(text.str()));
}

// Entries without inputs get the suffix "null", so they can still be listed in known_skips.
std::string entry_key(const json& entry) {
  return entry.at("pattern").dump() + " " + entry.value("inputs", json(nullptr)).dump();
}

TEST(UrlPatternConformance, WebPlatformTestsData) {
  const std::filesystem::path file = conformance_dir() / "urlpatterntestdata.json";
  if (!std::filesystem::exists(file)) {
    GTEST_SKIP() << "conformance data not found in " << conformance_dir()
                 << " (set ZORVANE_CONFORMANCE_DIR)";
  }
  const json data = load_data(file);
  int passed = 0;
  int failed = 0;
  int skipped = 0;
  for (const json& entry : data) {
    const std::string key = entry_key(entry);
    std::string failure;
    // Exceptions of any other kind, such as JSON type errors, become failures of that one entry
    // instead of ending the loop.
    try {
      failure = run_entry(entry);
    } catch (const std::exception& e) {
      failure = std::string("unexpected exception: ") + e.what();
    }
    // Skipped entries are counted separately; they never count as passes or failures.
    const auto skip = known_skips().find(key);
    if (skip != known_skips().end()) {
      ++skipped;
      if (failure.empty()) ADD_FAILURE() << "listed as a skip but passes: " << key;
      continue;
    }
    if (failure.empty()) {
      ++passed;
    } else {
      ++failed;
      std::cout << "FAIL " << key << "\n     " << failure << "\n";
    }
  }
  std::cout << "urlpattern conformance: " << passed << " passed, " << failed << " failed, "
            << skipped << " skipped of " << data.size() << "\n";
  // Both checks apply: the pass count must stay at or above the floor, and no entry outside the
  // skip list may fail.
  EXPECT_GE(passed, kPassFloor) << "conformance fell below the recorded floor";
  EXPECT_EQ(failed, 0);
}

// The component values an exec() input leads to, or std::nullopt where it is refused.
std::optional<std::array<std::string, 8>> component_values(const Args& args) {
  using zorvane::url::pattern::InitType;
  std::array<std::string, 8> values;
  // An init input combined with a separate base URL yields nullopt. Errors from process_init also
  // yield nullopt, and such inputs are not used as probes.
  if (const auto* init = std::get_if<UrlPatternInit>(&args.input)) {
    if (args.base_url) return std::nullopt;
    try {
      const UrlPatternInit processed = zorvane::url::pattern::process_init(
          *init, InitType::Url, UrlPatternInit{"", "", "", "", "", "", "", "", {}});
      values = {*processed.protocol, *processed.username, *processed.password, *processed.hostname,
                *processed.port,     *processed.pathname, *processed.search,   *processed.hash};
    } catch (const UrlPatternError&) {
      return std::nullopt;
    }
    return values;
  }
  // A string input is parsed against the parsed base URL, if there is one. A base or input URL
  // that fails to parse yields nullopt. A missing host, port, query or fragment gives an empty
  // string.
  std::optional<zorvane::url::Url> base;
  if (args.base_url) {
    base = zorvane::url::parse(*args.base_url);
    if (!base) return std::nullopt;
  }
  const auto url = zorvane::url::parse(std::get<std::string>(args.input), base ? &*base : nullptr);
  if (!url) return std::nullopt;
  return std::array<std::string, 8>{url->scheme,
                                    url->username,
                                    url->password,
                                    url->host.value_or(""),
                                    url->port ? std::to_string(*url->port) : "",
                                    url->serialize_path(),
                                    url->query.value_or(""),
                                    url->fragment.value_or("")};
}

// Dumping to text gives EXPECT_EQ a readable message; "no match" stands for nullopt.
std::string groups_dump(const std::optional<zorvane::url::pattern::GroupValues>& groups) {
  if (!groups) return "no match";
  json out = json::array();
  for (const auto& g : *groups) out.push_back(g ? json(*g) : json(nullptr));
  return out.dump();
}

// Wherever a component can be matched without the regular-expression engine, both ways must
// give the same answer and the same groups. Probes: each entry's own input values, plus every
// other entry's, so that non-matching inputs are covered too.
TEST(UrlPatternConformance, PartListMatcherAgreesWithRegexp) {
  const std::filesystem::path file = conformance_dir() / "urlpatterntestdata.json";
  if (!std::filesystem::exists(file)) {
    GTEST_SKIP() << "conformance data not found in " << conformance_dir()
                 << " (set ZORVANE_CONFORMANCE_DIR)";
  }
  const json data = load_data(file);
  // The sets remove duplicate values, so each distinct value is probed once per pattern.
  std::array<std::set<std::string>, 8> probes;  // distinct values per component
  std::vector<UrlPattern> patterns;
  for (const json& entry : data) {
    try {
      // Patterns whose construction throws, including those with the type_error flag, are left
      // out.
      patterns.push_back(*construct(to_args(entry.at("pattern"))));
    } catch (const UrlPatternError&) {
    }
    if (entry.contains("inputs")) {
      if (auto values = component_values(to_args(entry.at("inputs")))) {
        for (std::size_t c = 0; c < values->size(); ++c) probes[c].insert((*values)[c]);
      }
    }
  }
  int compared = 0;
  for (const UrlPattern& pattern : patterns) {
    for (std::size_t c = 0; c < UrlPattern::kComponentNames.size(); ++c) {
      const auto& component = pattern.component(c);
      for (const std::string& probe : probes[c]) {
        // An empty outer optional means the part-list matcher declines this pattern or input, and
        // the probe is not compared. Otherwise its inner optional, holding the groups or no match,
        // is compared with the regexp result.
        const auto fast = component.match_without_regexp(probe);
        if (!fast) continue;
        ++compared;
        const auto slow = component.match_with_regexp(probe);
        EXPECT_EQ(groups_dump(*fast), groups_dump(slow))
            << UrlPattern::kComponentNames[c] << " pattern '" << component.pattern_string()
            << "' (regexp " << component.regexp_string() << ") on '" << probe << "'";
      }
    }
  }
  std::cout << "part-list matcher compared with the regexp on " << compared << " inputs\n";
  // The comparison count has to exceed 1000, so the test fails if the fast path stops being
  // exercised.
  EXPECT_GT(compared, 1000);
}

}  // namespace
