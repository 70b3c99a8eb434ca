// Runs the web-platform-tests URL data (urltestdata.json, toascii.json, percent-encoding.json)
// in place, with the semantics of the harness files that read it in a browser.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "url/url.h"

namespace {

using nlohmann::json;
using zorvane::url::parse;
using zorvane::url::Url;

std::filesystem::path conformance_dir() {
  if (const char* env = std::getenv("ZORVANE_CONFORMANCE_DIR"); env != nullptr && *env != '\0') {
    return env;
  }
  return ZORVANE_CONFORMANCE_DIR;
}

// Loads <dir>/<name>, or returns null (and the caller skips) when the folder is missing.
std::optional<json> load(const std::string& name) {
  const std::filesystem::path path = conformance_dir() / name;
  std::ifstream in(path);
  if (!in) return std::nullopt;
  return json::parse(in);
}

#define LOAD_OR_SKIP(var, name)                                            \
  const std::optional<json> var = load(name);                              \
  if (!var)                                                                \
  GTEST_SKIP() << "conformance data folder not found (or without " << name \
               << "): " << conformance_dir().string() << "; set ZORVANE_CONFORMANCE_DIR"

// Cases known not to pass here, by input, with the reason. They still run: a failure is
// reported as a skip, a pass counts as a pass (and says the entry can go).
const std::map<std::string, std::string> kUrlSkips = {};
constexpr const char* kNewerIdna =
    "needs the UTS #46 mapping of Unicode 15.1 or later; Debian's ICU 72 has Unicode 15.0";
const std::map<std::string, std::string> kToAsciiSkips = {
    {"look\u180Eout.net", kNewerIdna},  // U+180E became ignored
    {"look\u206Bout.net", kNewerIdna},  // U+206B became ignored
    {"\u04C0.com", kNewerIdna},         // U+04C0 maps to U+04CF
    {"\u2183.com", kNewerIdna},         // U+2183 maps to U+2184
    {"\U0002F868.com", kNewerIdna},     // U+2F868 maps to U+36FC
    {"\u1E9E.com", kNewerIdna},         // U+1E9E maps to U+00DF, no longer to "ss"
    {"\u1E9E.foo.com", kNewerIdna},
};

// The counts below which a run fails (raise them as cases get fixed).
constexpr int kUrlFloor = 891;
constexpr int kToAsciiFloor = 80;
constexpr int kPercentEncodingFloor = 7;

// https://url.spec.whatwg.org/#concept-urlencoded-parser and
// https://url.spec.whatwg.org/#concept-urlencoded-serializer, as URLSearchParams' toString()
// sees a query.
std::string search_params_string(const std::optional<std::string>& query) {
  using zorvane::url::EncodeSet;
  using zorvane::url::percent_decode;
  using zorvane::url::percent_encode;
  std::string out;
  if (!query) return out;
  const auto decode = [](std::string s) {
    for (char& c : s) c = c == '+' ? ' ' : c;
    // percent_encode takes invalid UTF-8 as U+FFFD, as "UTF-8 decode without BOM" does.
    return percent_decode(s);
  };
  std::size_t start = 0;
  while (start <= query->size()) {
    std::size_t end = query->find('&', start);
    if (end == std::string::npos) end = query->size();
    const std::string sequence = query->substr(start, end - start);
    start = end + 1;
    if (sequence.empty()) continue;
    const std::size_t eq = sequence.find('=');
    const std::string name = decode(sequence.substr(0, eq));
    const std::string value = eq == std::string::npos ? "" : decode(sequence.substr(eq + 1));
    if (!out.empty()) out.push_back('&');
    out += percent_encode(name, EncodeSet::FormUrlencoded, true) + "=" +
           percent_encode(value, EncodeSet::FormUrlencoded, true);
  }
  return out;
}

// Compares `url` against the expected components; returns the mismatches.
std::string mismatches(const Url& url, const json& expected) {
  const std::vector<std::pair<const char*, std::string>> actual = {
      {"href", url.href()},
      {"origin", url.origin()},
      {"protocol", url.protocol()},
      {"username", url.username_str()},
      {"password", url.password_str()},
      {"host", url.host_str()},
      {"hostname", url.hostname()},
      {"port", url.port_str()},
      {"pathname", url.pathname()},
      {"search", url.search()},
      {"hash", url.hash()},
      {"searchParams", search_params_string(url.query)},
  };
  std::string out;
  for (const auto& [key, value] : actual) {
    if (!expected.contains(key)) continue;
    const auto want = expected[key].get<std::string>();
    if (want != value)
      out += std::string(" ") + key + ": got \"" + value + "\" want \"" + want + "\";";
  }
  return out;
}

// Tallies one file's cases against its skip list.
struct Tally {
  const char* file;
  const std::map<std::string, std::string>& skips;
  int passed = 0;
  int total = 0;
  std::vector<std::string> failures;

  void add(const std::string& input, const std::string& problem) {
    ++total;
    const auto skip = skips.find(input);
    if (problem.empty()) {
      ++passed;
      if (skip != skips.end())
        std::printf("%s: \"%s\" passes now; drop its skip\n", file, input.c_str());
    } else if (skip != skips.end()) {
      std::printf("%s: skipped \"%s\": %s\n", file, input.c_str(), skip->second.c_str());
    } else {
      failures.push_back("\"" + input + "\":" + problem);
    }
  }

  void report(int floor) const {
    std::printf("%s: %d/%d passed\n", file, passed, total);
    for (const std::string& f : failures) ADD_FAILURE() << file << ": " << f;
    EXPECT_GE(passed, floor) << file << ": the pass count fell below its floor";
  }
};

// url/url-constructor.any.js: new URL(input, base) must throw for a `failure` entry (the base
// is parsed first and may be what fails), and otherwise match each expected component.
TEST(UrlConformance, UrlTestData) {
  LOAD_OR_SKIP(data, "urltestdata.json");
  Tally tally{"urltestdata", kUrlSkips, 0, 0, {}};
  for (const json& entry : *data) {
    if (entry.is_string()) continue;  // a comment
    const auto input = entry["input"].get<std::string>();
    std::optional<Url> result;
    std::optional<Url> base;
    const bool base_ok =
        entry["base"].is_null() || (base = parse(entry["base"].get<std::string>())).has_value();
    if (base_ok) result = parse(input, base ? &*base : nullptr);
    std::string problem;
    if (entry.value("failure", false)) {
      if (result) problem = " expected failure, got " + result->href();
    } else if (!result) {
      problem = " unexpected failure";
    } else {
      problem = mismatches(*result, entry);
    }
    if (!problem.empty()) problem = " (base " + entry["base"].dump() + ")" + problem;
    tally.add(input, problem);
  }
  tally.report(kUrlFloor);
}

// url/toascii.window.js: each host goes through new URL("https://" + input + "/x") and through
// the host and hostname setters of https://x/x; a null output means failure (and the setters
// then leave "x").
TEST(UrlConformance, ToAscii) {
  using zorvane::url::basic_parse;
  using zorvane::url::State;
  LOAD_OR_SKIP(data, "toascii.json");
  Tally tally{"toascii", kToAsciiSkips, 0, 0, {}};
  for (const json& entry : *data) {
    if (entry.is_string()) continue;
    const auto input = entry["input"].get<std::string>();
    const std::optional<std::string> output =
        entry["output"].is_null() ? std::nullopt
                                  : std::optional(entry["output"].get<std::string>());
    std::string problem;
    const std::optional<Url> url = parse("https://" + input + "/x");
    if (!output) {
      if (url) problem += " URL: expected failure, got " + url->href() + ";";
    } else if (!url) {
      problem += " URL: unexpected failure;";
    } else if (url->host_str() != *output || url->hostname() != *output ||
               url->pathname() != "/x" || url->href() != "https://" + *output + "/x") {
      problem += " URL: got " + url->href() + ";";
    }
    for (const State setter : {State::Host, State::Hostname}) {
      Url target = *parse("https://x/x");
      basic_parse(input, nullptr, target, setter);
      const std::string want = output.value_or("x");
      const std::string got = setter == State::Host ? target.host_str() : target.hostname();
      if (got != want) {
        problem += std::string(setter == State::Host ? " host" : " hostname") + " setter: got \"" +
                   got + "\";";
      }
    }
    tally.add(input, problem);
  }
  tally.report(kToAsciiFloor);
}

// url/percent-encoding.window.js: <a href="https://doesnotmatter.invalid/?INPUT#INPUT"> in a
// document of each encoding; the query is encoded with that encoding, the fragment always as
// UTF-8. Only UTF-8 documents are supported here, so the other encodings' expectations are
// named skips (counted, not run).
TEST(UrlConformance, PercentEncoding) {
  LOAD_OR_SKIP(data, "percent-encoding.json");
  const std::map<std::string, std::string> no_skips;
  Tally tally{"percent-encoding", no_skips, 0, 0, {}};
  for (const json& entry : *data) {
    if (entry.is_string()) continue;
    const auto input = entry["input"].get<std::string>();
    for (const auto& [encoding, expected] : entry["output"].items()) {
      if (encoding != "utf-8") {
        std::printf("percent-encoding: skipped \"%s\" as %s: only UTF-8 is supported\n",
                    input.c_str(), encoding.c_str());
        continue;
      }
      const auto want = expected.get<std::string>();
      const std::optional<Url> url = parse("https://doesnotmatter.invalid/?" + input + "#" + input);
      const bool ok = url && url->search() == "?" + want && url->hash() == "#" + want;
      tally.add(input, ok ? "" : " got " + (url ? url->href() : std::string("failure")));
    }
  }
  tally.report(kPercentEncodingFloor);
}

}  // namespace
