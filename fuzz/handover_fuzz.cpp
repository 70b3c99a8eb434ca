// Hand-over text from a later launch, on any bytes. What is read back is valid
// UTF-8 and holds no separator or NUL, so encoding it and reading it again
// gives the same working directory and arguments (given at least one argument).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "shell/handover.h"

using zorvane::fuzz::check;
using namespace zorvane::shell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string valid = to_valid_utf8(bytes);
  check(is_valid_utf8(valid), "to_valid_utf8 gave invalid UTF-8");
  if (is_valid_utf8(bytes)) check(valid == bytes, "to_valid_utf8 changed valid UTF-8");

  const Handover read = decode_handover(bytes);
  auto plain = [](const std::string& s) {
    return is_valid_utf8(s) && s.find('|') == std::string::npos && s.find('\0') == std::string::npos;
  };
  check(plain(read.cwd), "working directory not plain", read.cwd);
  for (const auto& arg : read.args) check(plain(arg), "argument not plain", arg);

  // A launch always sends its program path, so there is at least one argument;
  // with none, the encoder's separator reads back as one empty argument.
  if (read.args.empty()) return 0;
  const std::string encoded = encode_handover(read.cwd, read.args);
  check(!encoded.empty() && encoded.back() == '\0', "encoded text without its NUL");
  const Handover again = decode_handover(encoded);
  check(again.cwd == read.cwd && again.args == read.args, "hand-over does not round-trip", encoded);
  return 0;
}
