// Subcommands of zorvane-url. A subcommand is a function from its arguments (without the
// subcommand name) to an exit status, writing one line of output; it registers itself with a
// namespace-scope CommandRegistration in its own <name>_command.cpp.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <span>
#include <string>

namespace zorvane::tools {

using Command = std::function<int(std::span<const std::string> args, std::ostream& out)>;

// The dispatch table: subcommand name to function.
std::map<std::string, Command>& commands();

struct CommandRegistration {
  CommandRegistration(const std::string& name, Command command) {
    commands().emplace(name, std::move(command));
  }
};

}  // namespace zorvane::tools
