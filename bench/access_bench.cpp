// Prints the cost of the page bridge's access decision and of URL parsing:
//   - nanoseconds per access decision, for a mix of callers;
//   - URL parses per second over the conformance inputs, with GLib's
//     g_uri_parse on the same inputs as a reference, and the ratio.
//
// Usage: access_bench [urltestdata.json]
// Build with the release preset (or -DCMAKE_BUILD_TYPE=Release) for figures
// worth comparing.

#include <glib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/permissions.h"
#include "url/url.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs `round` until at least `budget` has passed; returns nanoseconds per item.
template <class F>
double ns_per_item(std::size_t items_per_round, std::chrono::milliseconds budget, F round) {
  std::size_t rounds = 0;
  const auto start = Clock::now();
  auto now = start;
  do {
    round();
    ++rounds;
    now = Clock::now();
  } while (now - start < budget);
  const double ns = std::chrono::duration<double, std::nano>(now - start).count();
  return ns / static_cast<double>(rounds * items_per_round);
}

// Keeps the optimiser from dropping work whose result is otherwise unused.
volatile std::size_t g_sink = 0;

struct Call {
  const char* frame_url;
  const char* command;
};

void bench_decisions() {
  const zorvane::shell::Permissions permissions("zorvane.app", "zorvane-app://localhost");
  const std::vector<Call> mix = {
      {"https://zorvane.app/login", "prevent_sleep"},
      {"https://zorvane.app/studio?id=42#frame", "set_export_progress"},
      {"https://studio.zorvane.app/editor", "plugin:event|listen"},
      {"https://zorvane.app/login", "plugin:window|set_size"},
      {"https://example.com/", "prevent_sleep"},
      {"http://zorvane.app/", "plugin:opener|open_url"},
      {"https://zorvane.app.evil.example/", "plugin:dialog|message"},
      {"zorvane-app://localhost/index.html", "allow_sleep"},
  };
  std::printf("access decision (%zu callers):\n", mix.size());
  for (const Call& c : mix) {
    const double ns = ns_per_item(1, std::chrono::milliseconds(150), [&] {
      g_sink = g_sink + (permissions.decide("main", c.frame_url, true, c.command).refusal ? 1 : 0);
    });
    std::printf("  %8.0f ns  %-40s %s\n", ns, c.frame_url, c.command);
  }
  const double mixed = ns_per_item(mix.size(), std::chrono::milliseconds(500), [&] {
    for (const Call& c : mix)
      g_sink = g_sink + (permissions.decide("main", c.frame_url, true, c.command).refusal ? 1 : 0);
  });
  const double parse_only = ns_per_item(mix.size(), std::chrono::milliseconds(500), [&] {
    for (const Call& c : mix) g_sink = g_sink + (zorvane::url::parse(c.frame_url) ? 1 : 0);
  });
  std::printf("  %8.0f ns  per decision over the mix\n", mixed);
  std::printf("  %8.0f ns  of which parsing the frame URL\n", parse_only);
}

void bench_parsing(const char* path) {
  std::ifstream in(path);
  nlohmann::json data = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!data.is_array()) {
    std::printf("URL parsing: cannot read %s\n", path);
    return;
  }
  // The inputs parsed on their own (cases with a base URL are relative
  // references, which the two parsers resolve differently; they are left out).
  std::vector<std::string> inputs;
  for (const auto& item : data)
    if (item.is_object() && item.contains("input") &&
        item.value("base", nlohmann::json()).is_null())
      inputs.push_back(item["input"].get<std::string>());

  std::size_t ours_ok = 0, glib_ok = 0;
  for (const auto& s : inputs) {
    ours_ok += zorvane::url::parse(s) ? 1 : 0;
    if (GUri* uri = g_uri_parse(s.c_str(), G_URI_FLAGS_NONE, nullptr)) {
      ++glib_ok;
      g_uri_unref(uri);
    }
  }
  const double ours = ns_per_item(inputs.size(), std::chrono::milliseconds(1000), [&] {
    for (const auto& s : inputs) g_sink = g_sink + (zorvane::url::parse(s) ? 1 : 0);
  });
  const double glib = ns_per_item(inputs.size(), std::chrono::milliseconds(1000), [&] {
    for (const auto& s : inputs) {
      GUri* uri = g_uri_parse(s.c_str(), G_URI_FLAGS_NONE, nullptr);
      g_sink = g_sink + (uri != nullptr ? 1 : 0);
      if (uri != nullptr) g_uri_unref(uri);
    }
  });
  std::printf("URL parsing, %zu conformance inputs without a base:\n", inputs.size());
  std::printf("  zorvane::url::parse  %12.0f parses/s  %6.0f ns each  (%zu parsed)\n", 1e9 / ours,
              ours, ours_ok);
  std::printf("  g_uri_parse          %12.0f parses/s  %6.0f ns each  (%zu parsed)\n", 1e9 / glib,
              glib, glib_ok);
  std::printf("  ratio (ours / GLib, parses per second): %.2f\n", glib / ours);
  std::printf(
      "  (GLib parses RFC 3986 without host canonicalisation; ours follows the URL\n"
      "   standard: IDNA, IPv4 forms, percent-encoding sets. Not the same work.)\n");
}

}  // namespace

int main(int argc, char** argv) {
  bench_decisions();
  bench_parsing(argc > 1 ? argv[1] : ZORVANE_URLTESTDATA);
  return 0;
}
