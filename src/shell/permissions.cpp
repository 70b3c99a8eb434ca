#include "shell/permissions.h"

#include <algorithm>

#include "shell/permission_table.h"
#include "shell/platform.h"

namespace zorvane::shell {

namespace table = permission_table;

std::string not_allowed_error(std::string_view command) {
  std::string text = "Command ";
  text.append(command).append(" not allowed by ACL");
  return text;
}

std::string not_found_error(std::string_view command) {
  std::string text = "Command ";
  text.append(command).append(" not found");
  return text;
}

bool glob_match(std::string_view glob, std::string_view text) {
  // Iterative match with one backtrack point: the last "*" seen.
  std::size_t g = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (g < glob.size() && (glob[g] == '?' || glob[g] == text[t])) {
      ++g;
      ++t;
    } else if (g < glob.size() && glob[g] == '*') {
      star = g++;
      resume = t;
    } else if (star != std::string_view::npos) {
      g = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == '*') ++g;
  return g == glob.size();
}

std::optional<std::string> url_in_scope(const Scope& scope, std::string_view url) {
  const std::optional<url::Url> parsed = url::parse(url);
  if (!parsed) return std::nullopt;
  std::string href = parsed->href();
  for (std::string_view glob : scope)
    if (glob_match(glob, href)) return href;
  return std::nullopt;
}

namespace {

const table::Operation* find_operation(std::string_view name) {
  const auto ops = table::kOperations;
  auto it =
      std::lower_bound(ops.begin(), ops.end(), name,
                       [](const table::Operation& op, std::string_view n) { return op.name < n; });
  return it != ops.end() && it->name == name ? &*it : nullptr;
}

std::string with_site_host(std::string_view pattern, std::string_view host) {
  std::string out(pattern);
  for (auto at = out.find(table::kSiteHostPlaceholder); at != std::string::npos;
       at = out.find(table::kSiteHostPlaceholder, at + host.size()))
    out.replace(at, table::kSiteHostPlaceholder.size(), host);
  return out;
}

// A remote context's pattern: the URL pattern of the string, by the
// constructor-string rules, widened so that an empty or "/" path accepts any
// path and an empty query or fragment accepts any.
std::optional<url::UrlPattern> remote_pattern(const std::string& text) {
  auto parsed = url::UrlPattern::create(text, std::nullopt, {});
  if (!parsed) return std::nullopt;
  auto widen = [](const std::string& s, bool slash_too) {
    return s.empty() || (slash_too && s == "/") ? std::string("*") : s;
  };
  url::UrlPatternInit init;
  init.protocol = parsed->protocol();
  init.username = parsed->username();
  init.password = parsed->password();
  init.hostname = parsed->hostname();
  init.port = parsed->port();
  init.pathname = widen(parsed->pathname(), true);
  init.search = widen(parsed->search(), false);
  init.hash = widen(parsed->hash(), false);
  return url::UrlPattern::create(init, std::nullopt, {});
}

}  // namespace

Permissions::Permissions(std::string_view site_host, std::string_view local_origin) {
  if (!local_origin.empty()) local_origin_ = url::parse(local_origin);
  if (site_host.empty()) return;
  for (const auto& context : table::kContexts) {
    if (context.kind != table::ContextKind::Remote) continue;
    // A pattern that cannot be built grants nothing.
    if (auto pattern = remote_pattern(with_site_host(context.pattern, site_host)))
      remote_.push_back(std::move(*pattern));
  }
}

bool Permissions::is_local(const url::Url& caller) const {
  // Compared as scheme, host and port: the local origin's scheme is usually
  // not a special one, and such URLs have an opaque origin that equals nothing.
  return local_origin_ && caller.scheme == local_origin_->scheme &&
         caller.host == local_origin_->host && caller.port == local_origin_->port;
}

bool Permissions::remote_granted(const url::Url& caller) const {
  return std::any_of(remote_.begin(), remote_.end(),
                     [&](const url::UrlPattern& p) { return p.test(caller); });
}

AccessDecision Permissions::decide(std::string_view window_label, std::string_view frame_url,
                                   bool main_frame, std::string_view command) const {
  AccessDecision refused{not_allowed_error(command), {}};
  // Frames inside the page may hold any content; only the top-level page may call.
  if (!main_frame) return refused;

  // A shell operation outside the set has no grant in any context: refused
  // before the frame's URL is parsed.
  const bool shell_operation = command.starts_with("plugin:");
  const table::Operation* op = find_operation(command);
  if (op == nullptr && shell_operation) return refused;

  // 1. The caller's context, from the URL the engine reported for the frame.
  //    A URL that does not parse matches no context.
  const std::optional<url::Url> caller = url::parse(frame_url);
  const bool local = caller && is_local(*caller);

  // 2. The app shell calls the program's own commands unchecked.
  if (local && !shell_operation) return {};

  // 3. The grants of the command whose window and context match the caller.
  if (op == nullptr) return refused;
  const bool window_ok =
      std::any_of(table::kWindows.begin(), table::kWindows.end(),
                  [&](std::string_view g) { return glob_match(g, window_label); });
  if (!window_ok) return refused;
  bool context_ok = false;
  if (local) {
    context_ok =
        std::any_of(table::kContexts.begin(), table::kContexts.end(),
                    [](const table::Context& c) { return c.kind == table::ContextKind::Local; });
  } else if (caller) {
    context_ok = remote_granted(*caller);
  }
  // 4. No grant left: refused, and the command does not run.
  if (!context_ok) return refused;

  AccessDecision allowed;
  const table::Area& area = table::kAreas[op->area];
  for (std::size_t i = area.scope_begin; i < area.scope_end; ++i)
    allowed.scope.push_back(table::kScopes[i]);
  return allowed;
}

AccessDecision Permissions::decide(const PageCall& call) const {
  return decide(call.window_label, call.frame_url, call.main_frame, call.command);
}

}  // namespace zorvane::shell
