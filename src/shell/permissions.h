#pragma once
// The access decision: may this page call, from this window and this frame,
// run this command? Made on the UI thread before every page call, against the
// compiled-in permission set (shell/permission_table.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/url.h"
#include "url/url_pattern.h"

namespace zorvane::shell {

struct PageCall;

// The URL globs a granted operation may be handed ("*" matches any run of
// characters). Empty when the grants carry no scope.
using Scope = std::vector<std::string_view>;

struct AccessDecision {
  std::optional<std::string> refusal;  // the error text for the page; nullopt lets the call run
  Scope scope;                         // handed to the operation when the call runs
};

// "Command {command} not allowed by ACL" / "Command {command} not found".
std::string not_allowed_error(std::string_view command);
std::string not_found_error(std::string_view command);

// Whole-string glob match: "*" any run (also empty), "?" any one byte.
bool glob_match(std::string_view glob, std::string_view text);

// The URL an operation with this scope may act on: the URL as parsed and
// serialised, when that matches one of the scope's globs; nullopt when the URL
// does not parse or lies outside the scope (and always for an empty scope).
// Checking the serialised form means the URL checked is the URL used.
std::optional<std::string> url_in_scope(const Scope& scope, std::string_view url);

class Permissions {
 public:
  // site_host: the site's host, from the configuration; with an empty host
  // no remote context is granted. local_origin: the origin the front end
  // serves the app shell from (for example "zorvane-app://localhost"); with
  // an empty or unparsable one no caller is local.
  Permissions(std::string_view site_host, std::string_view local_origin);

  // Decides from what the front end reported: the window's label, the URL of
  // the frame that made the call and whether it is the top-level frame.
  AccessDecision decide(std::string_view window_label, std::string_view frame_url, bool main_frame,
                        std::string_view command) const;
  AccessDecision decide(const PageCall& call) const;

  // The remote context patterns in force, as built (for tests and tools).
  const std::vector<url::UrlPattern>& remote_patterns() const { return remote_; }

 private:
  bool is_local(const url::Url& caller) const;
  bool remote_granted(const url::Url& caller) const;

  std::optional<url::Url> local_origin_;
  std::vector<url::UrlPattern> remote_;
};

}  // namespace zorvane::shell
