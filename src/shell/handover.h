#pragma once
// The text a later launch hands to the running copy: its working directory,
// "|", its arguments (the program path first) joined with "|", then one NUL
// byte; UTF-8. There is no quoting: a "|" inside an argument reads back as a
// separator.

#include <string>
#include <string_view>
#include <vector>

namespace zorvane::shell {

struct Handover {
  std::string cwd;
  std::vector<std::string> args;
};

// The encoded text, NUL included. Invalid UTF-8 in an argument is replaced
// with U+FFFD; a working directory that is not valid UTF-8 is sent empty.
std::string encode_handover(std::string_view cwd, const std::vector<std::string>& args);

// Reads up to the first NUL (or the end), replaces invalid UTF-8 with U+FFFD
// and splits at every "|": the first piece is the working directory, the
// rest are the arguments.
Handover decode_handover(std::string_view bytes);

// Invalid sequences become U+FFFD, one per maximal ill-formed subpart.
std::string to_valid_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

}  // namespace zorvane::shell
