/*
 * Encodes and decodes the launch handover text and keeps it valid UTF-8. sequence_length
 * classifies the bytes at the front of a view, and to_valid_utf8 and is_valid_utf8 walk a string
 * with it. encode_handover and decode_handover apply those checks to their text before joining it
 * with, or splitting it at, "|".
 */
#include "shell/handover.h"

#include <cstdint>

namespace zorvane::shell {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at the start of s, or the length of its
// maximal ill-formed subpart as a negative number (at least one byte).
int sequence_length(std::string_view s) {
  // s must not be empty; both callers call it only inside loops that run while the view is
  // non-empty.
  const auto b0 = static_cast<std::uint8_t>(s[0]);
  if (b0 < 0x80) return 1;
  int need = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    // The narrowed ranges for the first continuation byte exclude overlong forms and surrogates;
    // after that byte, lo and hi go back to 0x80..0xBF.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i <= need; ++i) {
    // A truncated sequence counts the bytes seen: E2 82 at the end of input gives -2, so both
    // bytes become one replacement.
    if (static_cast<std::size_t>(i) >= s.size()) return -i;
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (b < lo || b > hi) return -i;
    lo = 0x80;
    hi = 0xBF;
  }
  return need + 1;
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const int n = sequence_length(bytes);
    if (n > 0) {
      out.append(bytes.substr(0, static_cast<std::size_t>(n)));
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else {
      out.append(kReplacement);
      bytes.remove_prefix(static_cast<std::size_t>(-n));
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const int n = sequence_length(bytes);
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string encode_handover(std::string_view cwd, const std::vector<std::string>& args) {
  // With no arguments the result is the directory followed by a single "|", which decodes to one
  // empty argument.
  std::string text = is_valid_utf8(cwd) ? std::string(cwd) : std::string();
  text += '|';
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += '|';
    text += to_valid_utf8(args[i]);
  }
  text += '\0';
  return text;
}

Handover decode_handover(std::string_view bytes) {
  // Anything after the first NUL is ignored, including the NUL that encode_handover appends.
  if (auto nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  const std::string text = to_valid_utf8(bytes);
  Handover out;
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    std::string piece = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (first)
      out.cwd = std::move(piece);
    else
      out.args.push_back(std::move(piece));
    first = false;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

}  // namespace zorvane::shell
