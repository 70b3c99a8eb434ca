/*
 * At start-up, records a deep link passed as the program's only argument when its scheme is one of
 * the configured ones, then emits it. current_links returns the recorded list under the mutex.
 */
#include <algorithm>
#include <cctype>

#include "shell/app.h"
#include "shell/services.h"
#include "url/url.h"

namespace zorvane::shell {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

Result<std::optional<int>> DeepLinkService::init(App& app) {
  const std::vector<std::string> argv = app.platform().command_line();
  // Requires exactly one argument after the program name. Any other count, an unparsable URL or an
  // unknown scheme leaves the list untouched.
  if (argv.size() != 2) return std::optional<int>();
  auto url = zorvane::url::parse(argv[1]);
  if (!url) return std::optional<int>();
  const bool configured = std::any_of(schemes_.begin(), schemes_.end(), [&](const auto& scheme) {
    return lower(scheme) == url->scheme;
  });
  if (!configured) return std::optional<int>();
  const std::string href = url->href();
  {
    std::lock_guard lock(links_mutex_);
    current_ = {href};
  }
  // Nobody listens yet at this point; the setup step reads current_links().
  (void)app.emit("deep-link://new-url", Json::array({href}));
  return std::optional<int>();
}

Result<std::vector<std::string>> DeepLinkService::current_links() const {
  std::lock_guard lock(links_mutex_);
  return current_;
}

}  // namespace zorvane::shell
