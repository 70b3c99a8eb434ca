// zorvane-url SUBCOMMAND ARGS...   runs one subcommand
// zorvane-url --lines              reads one JSON array of arguments per line on stdin, e.g.
//                                  ["parse","http://a/b"], and prints one result per line
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"

namespace zorvane::tools {

std::map<std::string, Command>& commands() {
  static std::map<std::string, Command> table;
  return table;
}

namespace {

int usage() {
  std::cerr << "usage: zorvane-url SUBCOMMAND ARGS...\n       zorvane-url --lines\nsubcommands:";
  for (const auto& entry : commands()) std::cerr << ' ' << entry.first;
  std::cerr << '\n';
  return 2;
}

// Runs args[0] with the rest; 2 for an unknown subcommand. Errors go to `out`, so that
// --lines keeps one line of output per line of input.
int dispatch(const std::vector<std::string>& args, std::ostream& out) {
  if (args.empty()) {
    out << "error: no subcommand\n";
    return 2;
  }
  const auto it = commands().find(args[0]);
  if (it == commands().end()) {
    out << "error: unknown subcommand: " << args[0] << '\n';
    return 2;
  }
  return it->second(std::span<const std::string>(args).subspan(1), out);
}

int run_lines() {
  int status = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    std::vector<std::string> args;
    try {
      args = nlohmann::json::parse(line).get<std::vector<std::string>>();
    } catch (const nlohmann::json::exception& e) {
      std::cout << "error: not a JSON array of strings: " << e.what() << std::endl;
      status = 2;
      continue;
    }
    std::ostringstream out;
    if (dispatch(args, out) == 2) status = 2;
    std::string result = out.str();
    if (result.empty() || result.back() != '\n') result.push_back('\n');
    std::cout << result << std::flush;
  }
  return status;
}

}  // namespace

}  // namespace zorvane::tools

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--lines") return zorvane::tools::run_lines();
  if (args.empty() || args[0] == "--help" || args[0] == "-h") return zorvane::tools::usage();
  return zorvane::tools::dispatch(args, std::cout);
}
