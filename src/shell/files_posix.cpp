/*
 * Implements the small-file helpers with POSIX calls. read_file reads a whole file through a fixed
 * buffer. replace_file first builds the folder chain with make_folders, which walks upward through
 * parent_of. It then writes a uniquely named sibling with write_all, syncs it and renames it over
 * the target. System-call failures become an Error through os_error, which keeps the errno value
 * as the error's code, and xdg_config_home checks two environment variables before the password
 * database.
 */
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/files.h"

namespace zorvane::shell {

namespace {

// Splits at the last slash: "a/b" gives "a", "b" gives "." and "/b" gives "/", so the recursion in
// make_folders always ends at "." or "/".
std::string parent_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// mkdir -p; existing folders are fine.
Status make_folders(const std::string& dir) {
  if (dir.empty() || dir == "/" || dir == ".") return ok();
  struct stat st{};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return ok();
    return os_error(ENOTDIR);
  }
  if (Status parent = make_folders(parent_of(dir)); !parent.ok()) return parent;
  // EEXIST is tolerated because another process may create the same folder between the stat and
  // the mkdir; new folders are private to the user (0700).
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return os_error(errno);
  return ok();
}

Status write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    // A write may accept fewer bytes than asked, and the rest goes out on the next turn of the
    // loop.
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return ok();
}

}  // namespace

Error os_error(int code) {
  return Error(std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")",
               code);
}

Result<std::optional<std::string>> read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return os_error(errno);
  }
  std::string content;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is saved first because close may overwrite it.
      const int err = errno;
      ::close(fd);
      return os_error(err);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return std::optional<std::string>(std::move(content));
}

Status replace_file(const std::string& path, std::string_view content) {
  const std::string dir = parent_of(path);
  if (Status made = make_folders(dir); !made.ok()) return made;
  std::string temp = path + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  // mkostemp replaces the six X's in place with a unique suffix and opens the file exclusively, so
  // the filled-in name is copied back into temp for the rename and the cleanup.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return os_error(errno);
  temp.assign(name.data());
  Status written = write_all(fd, content);
  // The data is synced before the rename, so the target name never points at data not yet on disk;
  // each step runs only while the earlier ones succeeded, and the first error is the one returned.
  if (written.ok() && ::fsync(fd) != 0) written = os_error(errno);
  if (::close(fd) != 0 && written.ok()) written = os_error(errno);
  if (written.ok() && ::rename(temp.c_str(), path.c_str()) != 0) written = os_error(errno);
  if (!written.ok()) {
    ::unlink(temp.c_str());
    return written;
  }
  // The rename itself reaches the disk with the folder.
  if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return ok();
}

Result<std::string> xdg_config_home() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
    return std::string(config);
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::string(home) + "/.config";
  // This is the last resort when neither variable is usable; any lookup failure, including a
  // buffer too small for the entry, ends in the "no home folder" error.
  struct passwd pw{};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return std::string(found->pw_dir) + "/.config";
  return Error("no home folder");
}

}  // namespace zorvane::shell
