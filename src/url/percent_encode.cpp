#include "url/percent_encode.h"

#include <algorithm>

#include "url/unicode.h"

namespace zorvane::url {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

// https://url.spec.whatwg.org/#percent-encode
void append_percent_encoded_byte(std::string& out, unsigned char byte) {
  const char encoded[3] = {'%', kHex[byte >> 4], kHex[byte & 0xF]};
  out.append(encoded, 3);
}

// https://url.spec.whatwg.org/#utf-8-percent-encode, for a code point above U+007F (all of
// whose bytes are in every percent-encode set).
void detail::append_percent_encoded_utf8(std::string& out, char32_t c) {
  std::string bytes;
  append_utf8(bytes, c);
  for (char b : bytes) append_percent_encoded_byte(out, static_cast<unsigned char>(b));
}

// https://url.spec.whatwg.org/#string-percent-encode-after-encoding
std::string percent_encode(std::string_view utf8, EncodeSet set, bool space_as_plus) {
  // 1. Let encoder be the result of getting an encoder from encoding (UTF-8 only here).
  // 2. Let inputQueue be input converted to an I/O queue: decoding first turns invalid UTF-8
  //    into U+FFFD, which is what a scalar value string would have held.
  // 3. Let output be the empty string.
  std::string output;
  output.reserve(utf8.size());
  // (All ASCII: each byte is its own code point, so the bytes can be encoded as they are.)
  if (std::all_of(utf8.begin(), utf8.end(), [](char b) { return (b & 0x80) == 0; })) {
    for (char b : utf8) {
      if (space_as_plus && b == ' ') {
        output.push_back('+');
      } else {
        append_percent_encoded(output, static_cast<unsigned char>(b), set);
      }
    }
    return output;
  }
  std::string encoded;
  // 5. While potentialError is non-null (UTF-8 never reports one):
  for (char32_t c : utf8_decode(utf8)) {
    // 5.3. For each byte of encodeOutput converted to a byte sequence:
    encoded.clear();
    append_utf8(encoded, c);
    for (char ch : encoded) {
      const auto byte = static_cast<unsigned char>(ch);
      // 1. If spaceAsPlus is true and byte is 0x20 (SP), then append U+002B (+) to output.
      if (space_as_plus && byte == 0x20) {
        output.push_back('+');
        continue;
      }
      // 2. Let isomorph be a code point whose value is byte's value.
      // 3. Assert: percentEncodeSet includes all non-ASCII code points.
      // 4. If isomorph is not in percentEncodeSet, then append isomorph to output.
      // 5. Otherwise, percent-encode byte and append the result to output.
      if (!in_encode_set(byte, set)) {
        output.push_back(static_cast<char>(byte));
      } else {
        append_percent_encoded_byte(output, byte);
      }
    }
  }
  // 6. Return output.
  return output;
}

// https://url.spec.whatwg.org/#percent-decode
std::string percent_decode(std::string_view s) {
  // 1. Let output be an empty byte sequence.
  std::string output;
  output.reserve(s.size());
  // 2. For each byte byte in input:
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char byte = s[i];
    // 1. If byte is not 0x25 (%), then append byte to output.
    // 2. Otherwise, if byte is 0x25 (%) and the next two bytes after byte in input are not in
    //    the ranges 0x30 (0) to 0x39 (9), 0x41 (A) to 0x46 (F), and 0x61 (a) to 0x66 (f), all
    //    inclusive, append byte to output.
    if (byte != '%' || i + 2 >= s.size() ||
        !is_ascii_hex_digit(static_cast<unsigned char>(s[i + 1])) ||
        !is_ascii_hex_digit(static_cast<unsigned char>(s[i + 2]))) {
      output.push_back(byte);
      continue;
    }
    // 3. Otherwise: let bytePoint be the two bytes after byte in input, decoded, and then
    //    interpreted as hexadecimal number; append a byte whose value is bytePoint to output,
    //    and skip the next two bytes in input.
    output.push_back(static_cast<char>(hex_value(static_cast<unsigned char>(s[i + 1])) * 16 +
                                       hex_value(static_cast<unsigned char>(s[i + 2]))));
    i += 2;
  }
  // 3. Return output.
  return output;
}

}  // namespace zorvane::url
