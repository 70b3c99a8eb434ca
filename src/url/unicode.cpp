#include "url/unicode.h"

#include <cstdint>
#include <cstring>

namespace zorvane::url {

// https://encoding.spec.whatwg.org/#utf-8-decoder
std::size_t utf8_decode_into(std::string_view bytes, char32_t* out) {
  char32_t* const start = out;
  // (Fast path: a leading run of ASCII bytes decodes to the same values. It is taken eight
  // bytes at a time while none of the eight has its top bit set, then byte by byte.)
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, bytes.data() + i, 8);
    if ((eight & 0x8080808080808080U) != 0) break;
    for (std::size_t k = 0; k < 8; ++k) out[k] = static_cast<std::uint8_t>(bytes[i + k]);
    out += 8;
  }
  while (i < bytes.size() && static_cast<std::uint8_t>(bytes[i]) < 0x80) {
    *out++ = static_cast<std::uint8_t>(bytes[i++]);
  }
  if (i == bytes.size()) return static_cast<std::size_t>(out - start);
  // 1. Let UTF-8 code point = 0, bytes seen = 0, bytes needed = 0, lower boundary = 0x80,
  //    upper boundary = 0xBF.
  char32_t code_point = 0;
  int seen = 0;
  int needed = 0;
  unsigned lower = 0x80;
  unsigned upper = 0xBF;
  for (; i < bytes.size(); ++i) {
    const unsigned byte = static_cast<std::uint8_t>(bytes[i]);
    // 3. If bytes needed is 0, classify the lead byte.
    if (needed == 0) {
      if (byte <= 0x7F) {
        *out++ = byte;
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        needed = 1;
        code_point = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        if (byte == 0xE0) lower = 0xA0;
        if (byte == 0xED) upper = 0x9F;
        needed = 2;
        code_point = byte & 0xF;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower = 0x90;
        if (byte == 0xF4) upper = 0x8F;
        needed = 3;
        code_point = byte & 0x7;
      } else {
        *out++ = 0xFFFD;
      }
      continue;
    }
    // 4. If byte is not in the range lower boundary to upper boundary: reset, prepend the byte
    //    to the stream and return error.
    if (byte < lower || byte > upper) {
      code_point = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      *out++ = 0xFFFD;
      --i;
      continue;
    }
    // 5-9. Accumulate; emit once all bytes are seen.
    lower = 0x80;
    upper = 0xBF;
    code_point = (code_point << 6) | (byte & 0x3F);
    if (++seen == needed) {
      *out++ = code_point;
      code_point = 0;
      needed = seen = 0;
    }
  }
  // 2. End of stream with bytes needed not 0: error.
  if (needed != 0) *out++ = 0xFFFD;
  return static_cast<std::size_t>(out - start);
}

std::u32string utf8_decode(std::string_view bytes) {
  std::u32string out;
  // (Written in place: at most one code point per byte.)
  out.resize_and_overwrite(
      bytes.size(), [bytes](char32_t* data, std::size_t) { return utf8_decode_into(bytes, data); });
  return out;
}

void append_utf8_multibyte(std::string& out, char32_t c) {
  if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf8_encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

std::string ascii_lowercase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

}  // namespace zorvane::url
