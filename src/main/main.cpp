// The executable. It links no toolkit, so that a second launch, which only
// hands its command line to the running copy, stays cheap; the front end is a
// shared library loaded next to it once this process is the first instance.

#include <cstdio>

#if !defined(_WIN32)
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "shell/single_instance_posix.h"

namespace {

// The bundle identifier; it names the single-instance lock and socket.
constexpr const char* kIdentifier = "app.zorvane.desktop";

// The folder of the running executable, from /proc/self/exe; empty on failure.
std::string executable_dir() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string full(path, static_cast<std::size_t>(n));
  const auto slash = full.rfind('/');
  return slash == std::string::npos ? std::string() : full.substr(0, slash);
}

// Loads the GTK front end from the executable's folder and runs the program.
int run_front_end(int argc, char** argv) {
  const std::string dir = executable_dir();
  if (dir.empty()) {
    std::fputs("zorvane-desktop: cannot find the executable's folder\n", stderr);
    return 1;
  }
  const std::string library = dir + "/libzorvane-gtk.so";
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "zorvane-desktop: cannot load %s: %s\n", library.c_str(), dlerror());
    return 1;
  }
  using Entry = int (*)(int, char**);
  auto entry = reinterpret_cast<Entry>(dlsym(handle, "zorvane_gtk_main"));
  if (entry == nullptr) {
    std::fprintf(stderr, "zorvane-desktop: %s has no entry point\n", library.c_str());
    return 1;
  }
  // The library stays loaded until the process ends.
  return entry(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  // One running copy per session: a later launch hands its command line over
  // and ends here, before any toolkit is loaded.
  if (auto code = zorvane::shell::posix::hand_over_or_claim(kIdentifier, argc, argv)) return *code;
  return run_front_end(argc, argv);
}

#else

int main() {
  // No front end is wired in yet.
  std::fputs("zorvane-desktop: no front end built\n", stderr);
  return 1;
}

#endif
