#include "url/host.h"

#if defined(_WIN32)
#include "url/idna_win32.h"
#else
#include <unicode/uidna.h>
#endif

#include <algorithm>
#include <array>
#include <cstddef>

#include "url/percent_encode.h"
#include "url/unicode.h"

namespace zorvane::url {

namespace {

// https://url.spec.whatwg.org/#ipv4-number-parser
// Returns the number (saturated above 2^32, which every caller rejects anyway) and whether a
// validation error was seen, or nullopt on failure.
struct Ipv4Number {
  std::uint64_t value;
  bool validation_error;
};
std::optional<Ipv4Number> parse_ipv4_number(std::string_view input) {
  // 1. If input is the empty string, then return failure.
  if (input.empty()) return std::nullopt;
  // 2. Let validationError be false.
  bool validation_error = false;
  // 3. Let R be 10.
  unsigned radix = 10;
  // 4. If input contains at least two code points and the first two code points are either
  //    "0X" or "0x", then set validationError to true, remove the first two code points from
  //    input, and set R to 16.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    validation_error = true;
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    // 5. Otherwise, if input contains at least two code points and the first code point is
    //    U+0030 (0), then set validationError to true, remove the first code point from input,
    //    and set R to 8.
    validation_error = true;
    input.remove_prefix(1);
    radix = 8;
  }
  // 6. If input is the empty string, then return (0, true).
  if (input.empty()) return Ipv4Number{0, true};
  // 7. If input contains a code point that is not a radix-R digit, then return failure.
  // 8. Let output be the mathematical integer value that is represented by input in radix-R
  //    notation, using ASCII hex digits for digits with values 0 through 15.
  constexpr std::uint64_t kCap = std::uint64_t{1} << 33;
  std::uint64_t output = 0;
  for (char c : input) {
    const bool ok = radix == 16   ? is_ascii_hex_digit(static_cast<unsigned char>(c))
                    : radix == 10 ? is_ascii_digit(static_cast<unsigned char>(c))
                                  : (c >= '0' && c <= '7');
    if (!ok) return std::nullopt;
    output = std::min(
        kCap, output * radix + static_cast<unsigned>(hex_value(static_cast<unsigned char>(c))));
  }
  // 9. Return (output, validationError).
  return Ipv4Number{output, validation_error};
}

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_a_number(std::string_view input) {
  // 1. Let parts be the result of strictly splitting input on U+002E (.). (Only the last one
  //    or two parts are looked at: they are found from the end.)
  // 2. If the last item in parts is the empty string, then: if parts's size is 1, return false;
  //    remove the last item from parts.
  if (input.empty()) return false;
  if (input.back() == '.') input.remove_suffix(1);
  // 3. Let last be the last item in parts.
  const std::size_t dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  // 4. If last is non-empty and contains only ASCII digits, then return true.
  if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) {
        return is_ascii_digit(static_cast<unsigned char>(c));
      })) {
    return true;
  }
  // 5. If parsing last as an IPv4 number does not return failure, then return true.
  // 6. Return false.
  return parse_ipv4_number(last).has_value();
}

// https://url.spec.whatwg.org/#concept-opaque-host-parser
std::optional<std::string> parse_opaque_host(std::string_view input) {
  // 1. If input contains a forbidden host code point, host-invalid-code-point validation error,
  //    return failure.
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  // 2-3. (Validation errors only: non-URL code points, stray "%".)
  // 4. Return the result of running UTF-8 percent-encode on input using the C0 control
  //    percent-encode set.
  return percent_encode(input, EncodeSet::C0Control);
}

#if !defined(_WIN32)
// CheckHyphens=false, CheckBidi=true, CheckJoiners=true, UseSTD3ASCIIRules=beStrict,
// Transitional_Processing=false. ICU has no switch for CheckHyphens or VerifyDnsLength; the
// caller masks those error bits.
const UIDNA* uts46(bool be_strict) {
  const auto open = [](uint32_t std3) -> const UIDNA* {
    UErrorCode status = U_ZERO_ERROR;
    const UIDNA* p =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE | std3,
                        &status);
    return U_SUCCESS(status) ? p : nullptr;
  };
  static const UIDNA* const lenient = open(0);
  static const UIDNA* const strict = open(UIDNA_USE_STD3_RULES);
  return be_strict ? strict : lenient;
}

#endif

}  // namespace

namespace {

// https://url.spec.whatwg.org/#forbidden-host-code-point, one flag per ASCII code point (none
// above U+007F is forbidden).
constexpr std::array<bool, 128> kForbiddenHost = [] {
  std::array<bool, 128> set{};
  for (char c : std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17))
    set[static_cast<unsigned char>(c)] = true;
  return set;
}();

// https://url.spec.whatwg.org/#forbidden-domain-code-point: a forbidden host code point, a C0
// control, U+0025 (%) or U+007F DELETE.
constexpr std::array<bool, 128> kForbiddenDomain = [] {
  std::array<bool, 128> set = kForbiddenHost;
  for (std::size_t c = 0; c <= 0x1F; ++c) set[c] = true;
  set['%'] = true;
  set[0x7F] = true;
  return set;
}();

}  // namespace

bool is_forbidden_host_code_point(char32_t c) {
  return c < 0x80 && kForbiddenHost[c];
}

bool is_forbidden_domain_code_point(char32_t c) {
  return c < 0x80 && kForbiddenDomain[c];
}

// https://url.spec.whatwg.org/#concept-domain-to-ascii
std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
  std::string result;
  const bool ascii = std::all_of(domain.begin(), domain.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!be_strict && ascii) {
    // Departure: an all-ASCII domain is only lowercased, labels starting with "xn--" included,
    // as the web-platform-tests data expects ("xn--a" stays "xn--a").
    // (Steps 3 and 4 in the same pass.)
    result.resize(domain.size());
    for (std::size_t i = 0; i < domain.size(); ++i) {
      if (is_forbidden_domain_code_point(static_cast<unsigned char>(domain[i]))) {
        return std::nullopt;
      }
      result[i] = ascii_lower(domain[i]);
    }
  } else {
    // 1. Let result be the result of running Unicode ToASCII with domain_name set to domain,
    //    CheckHyphens set to false, CheckBidi set to true, CheckJoiners set to true,
    //    UseSTD3ASCIIRules set to beStrict, Transitional_Processing set to false, VerifyDnsLength
    //    set to beStrict, and IgnoreInvalidPunycode set to false.
#if defined(_WIN32)
    // Departure (Windows build): the system's IDNA conversion in place of ICU's UTS #46.
    auto converted = system_domain_to_ascii(domain, be_strict);
    if (!converted) return std::nullopt;
    result = std::move(*converted);
#else
    const UIDNA* idna = uts46(be_strict);
    if (idna == nullptr) return std::nullopt;
    const std::string input = utf8_encode(utf8_decode(domain));
    result.resize(input.size() * 4 + 64);
    for (int attempt = 0; attempt < 2; ++attempt) {
      UErrorCode status = U_ZERO_ERROR;
      UIDNAInfo info{};
      info.size = sizeof(UIDNAInfo);
      const int32_t length = uidna_nameToASCII_UTF8(
          idna, input.data(), static_cast<int32_t>(input.size()), result.data(),
          static_cast<int32_t>(result.size()), &info, &status);
      if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
        result.resize(static_cast<std::size_t>(length) + 1);
        continue;
      }
      // 2. If result is a failure value, domain-to-ASCII validation error, return failure.
      std::uint32_t errors = info.errors;
      if (!be_strict) {
        errors &= ~static_cast<std::uint32_t>(UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                              UIDNA_ERROR_DOMAIN_NAME_TOO_LONG);
      }
      // CheckHyphens is false whatever beStrict says.
      errors &= ~static_cast<std::uint32_t>(UIDNA_ERROR_LEADING_HYPHEN |
                                            UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4);
      if (U_FAILURE(status) || errors != 0) return std::nullopt;
      result.resize(static_cast<std::size_t>(length));
      break;
    }
#endif
  }
  // 3. If result is the empty string, domain-to-ASCII validation error, return failure.
  if (result.empty()) return std::nullopt;
  // 4. If beStrict is false and result contains a forbidden domain code point,
  //    domain-invalid-code-point validation error, return failure.
  if (!be_strict && !ascii) {
    for (char c : result) {
      if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
    }
  }
  // 5. Return result.
  return result;
}

// https://url.spec.whatwg.org/#concept-host-parser
std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
  // 1. If input starts with U+005B ([), then:
  if (!input.empty() && input.front() == '[') {
    // 1. If input does not end with U+005D (]), IPv6-unclosed validation error, return failure.
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    // 2. Return the result of IPv6 parsing input with its leading U+005B ([) and trailing
    //    U+005D (]) removed.
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    // (Appended piece by piece: GCC 12's -Wrestrict misfires on "[" + string at -O2.)
    std::string bracketed = "[";
    bracketed += serialize_ipv6(*address);
    bracketed += ']';
    return bracketed;
  }
  // 2. If isOpaque is true, then return the result of opaque-host parsing input.
  if (is_opaque) return parse_opaque_host(input);
  // 3. Assert: input is not the empty string.
  // 4. Let domain be the result of running UTF-8 decode without BOM on the percent-decoding of
  //    input. (Without a "%" and with only ASCII bytes, that is input itself.)
  const bool plain = std::all_of(input.begin(), input.end(), [](char c) {
    return c != '%' && static_cast<unsigned char>(c) < 0x80;
  });
  std::string decoded;
  if (!plain) decoded = utf8_encode(utf8_decode(percent_decode(input)));
  const std::string_view domain = plain ? input : decoded;
  // 5. Let asciiDomain be the result of running domain to ASCII with domain and false.
  // 6. If asciiDomain is failure, then return failure.
  std::optional<std::string> ascii_domain = domain_to_ascii(domain, false);
  if (!ascii_domain) return std::nullopt;
  // 7. If asciiDomain ends in a number, then return the result of IPv4 parsing asciiDomain.
  if (ends_in_a_number(*ascii_domain)) {
    const auto address = parse_ipv4(*ascii_domain);
    if (!address) return std::nullopt;
    return serialize_ipv4(*address);
  }
  // 8. Return asciiDomain.
  return ascii_domain;
}

// https://url.spec.whatwg.org/#concept-ipv4-parser
std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  // 1. Let parts be the result of strictly splitting input on U+002E (.).
  // 2. If the last item in parts is the empty string: IPv4-empty-part validation error; if
  //    parts's size is greater than 1, then remove the last item from parts.
  // (The parts are taken one at a time below; a trailing dot ends the last one.)
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);
  // 4. Let numbers be an empty list.
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  // 5. For each part of parts: let result be the result of parsing part; if result is failure,
  //    IPv4-non-numeric-part validation error, return failure; append result[0] to numbers.
  for (std::size_t start = 0;;) {
    const std::size_t dot = std::min(input.find('.', start), input.size());
    // 3. If parts's size is greater than 4, IPv4-too-many-parts validation error, return
    //    failure.
    if (count == 4) return std::nullopt;
    const auto result = parse_ipv4_number(input.substr(start, dot - start));
    if (!result) return std::nullopt;
    numbers[count++] = result->value;
    if (dot == input.size()) break;
    start = dot + 1;
  }
  // 6. If any item in numbers is greater than 255, IPv4-out-of-range-part validation error.
  // 7. If any but the last item in numbers is greater than 255, then return failure.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // 8. If the last item in numbers is greater than or equal to 256^(5 − numbers's size), then
  //    return failure.
  if (numbers[count - 1] >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  // 9. Let ipv4 be the last item in numbers.
  std::uint64_t ipv4 = numbers[count - 1];
  // 10-11. For each n of numbers but the last: increment ipv4 by n × 256^(3 − counter).
  for (std::size_t counter = 0; counter + 1 < count; ++counter) {
    ipv4 += numbers[counter] << (8 * (3 - counter));
  }
  // 12. Return ipv4.
  return static_cast<std::uint32_t>(ipv4);
}

// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(std::uint32_t address) {
  // 1-3. Output the four bytes, most significant first, joined with U+002E (.).
  std::string output;
  for (int shift = 24; shift >= 0; shift -= 8) {
    output += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) output.push_back('.');
  }
  return output;
}

// https://url.spec.whatwg.org/#concept-ipv6-parser
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  // 1. Let address be a new IPv6 address whose IPv6 pieces are all 0.
  std::array<std::uint16_t, 8> address{};
  // 2. Let pieceIndex be 0. 3. Let compress be null. 4. Let pointer be a pointer for input.
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto c = [&]() -> char32_t {
    return pointer < input.size() ? static_cast<unsigned char>(input[pointer]) : U'\0';
  };
  const auto eof = [&] { return pointer >= input.size(); };
  // 5. If c is U+003A (:), then: if remaining does not start with U+003A (:), IPv6-invalid-
  //    compression validation error, return failure; increase pointer by 2; increase pieceIndex
  //    by 1 and then set compress to pieceIndex.
  if (!eof() && c() == U':') {
    if (pointer + 1 >= input.size() || input[pointer + 1] != ':') return std::nullopt;
    pointer += 2;
    compress = ++piece_index;
  }
  // 6. While c is not the EOF code point:
  while (!eof()) {
    // 1. If pieceIndex is 8, IPv6-too-many-pieces validation error, return failure.
    if (piece_index == 8) return std::nullopt;
    // 2. If c is U+003A (:): if compress is non-null, IPv6-multiple-compression validation
    //    error, return failure; increase pointer and pieceIndex by 1, set compress to
    //    pieceIndex, and then continue.
    if (c() == U':') {
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    // 3. Let value and length be 0.
    unsigned value = 0;
    std::size_t length = 0;
    // 4. While length is less than 4 and c is an ASCII hex digit, set value to value × 0x10 + c
    //    interpreted as hexadecimal number, and increase pointer and length by 1.
    while (length < 4 && !eof() && is_ascii_hex_digit(c())) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(c()));
      ++pointer;
      ++length;
    }
    // 5. If c is U+002E (.), then:
    if (!eof() && c() == U'.') {
      // 1. If length is 0, IPv4-in-IPv6-invalid-code-point validation error, return failure.
      if (length == 0) return std::nullopt;
      // 2. Decrease pointer by length.
      pointer -= length;
      // 3. If pieceIndex is greater than 6, IPv4-in-IPv6-too-many-pieces validation error,
      //    return failure.
      if (piece_index > 6) return std::nullopt;
      // 4. Let numbersSeen be 0.
      int numbers_seen = 0;
      // 5. While c is not the EOF code point:
      while (!eof()) {
        // 1. Let ipv4Piece be null.
        std::optional<unsigned> ipv4_piece;
        // 2. If numbersSeen is greater than 0: if c is U+002E (.) and numbersSeen is less
        //    than 4, increase pointer by 1; otherwise validation error, return failure.
        if (numbers_seen > 0) {
          if (c() == U'.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        // 3. If c is not an ASCII digit, validation error, return failure.
        if (eof() || !is_ascii_digit(c())) return std::nullopt;
        // 4. While c is an ASCII digit:
        while (!eof() && is_ascii_digit(c())) {
          // 1. Let number be c interpreted as decimal number.
          const unsigned number = c() - U'0';
          // 2. If ipv4Piece is null, set it to number; otherwise, if ipv4Piece is 0,
          //    validation error, return failure; otherwise set it to ipv4Piece × 10 + number.
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          // 3. If ipv4Piece is greater than 255, validation error, return failure.
          if (*ipv4_piece > 255) return std::nullopt;
          // 4. Increase pointer by 1.
          ++pointer;
        }
        // 5. Set address[pieceIndex] to address[pieceIndex] × 0x100 + ipv4Piece.
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        // 6. Increase numbersSeen by 1.
        // 7. If numbersSeen is 2 or 4, then increase pieceIndex by 1.
        if (++numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      // 6. If numbersSeen is not 4, validation error, return failure.
      if (numbers_seen != 4) return std::nullopt;
      // 7. Break.
      break;
    }
    // 6. Otherwise, if c is U+003A (:): increase pointer by 1; if c is the EOF code point,
    //    validation error, return failure.
    if (!eof() && c() == U':') {
      ++pointer;
      if (eof()) return std::nullopt;
    } else if (!eof()) {
      // 7. Otherwise, if c is not the EOF code point, validation error, return failure.
      return std::nullopt;
    }
    // 8. Set address[pieceIndex] to value. 9. Increase pieceIndex by 1.
    address[piece_index++] = static_cast<std::uint16_t>(value);
  }
  // 7. If compress is non-null, then: let swaps be pieceIndex − compress; set pieceIndex to 7;
  //    while pieceIndex is not 0 and swaps is greater than 0, swap address[pieceIndex] with
  //    address[compress + swaps − 1], and then decrease both pieceIndex and swaps by 1.
  if (compress) {
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    // 8. Otherwise, if compress is null and pieceIndex is not 8, IPv6-too-few-pieces
    //    validation error, return failure.
    return std::nullopt;
  }
  // 9. Return address.
  return address;
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // 1. Let output be the empty string.
  std::string output;
  // 2. Let compress be an index to the first IPv6 piece in the first longest sequences of
  //    address's IPv6 pieces that are 0; if there is no sequence of address's IPv6 pieces that
  //    are 0 that is longer than 1, then set compress to null.
  std::optional<std::size_t> compress;
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  // 3. Let ignore0 be false.
  bool ignore0 = false;
  // 4. For each pieceIndex in the range 0 to 7, inclusive:
  constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t piece_index = 0; piece_index < 8; ++piece_index) {
    // 1. If ignore0 is true and address[pieceIndex] is 0, then continue.
    // 2. Otherwise, if ignore0 is true, set ignore0 to false.
    if (ignore0 && address[piece_index] == 0) continue;
    ignore0 = false;
    // 3. If compress is pieceIndex: let separator be "::" if pieceIndex is 0, and U+003A (:)
    //    otherwise; append separator to output; set ignore0 to true and continue.
    if (compress == piece_index) {
      output += piece_index == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    // 4. Append address[pieceIndex], represented as the shortest possible lowercase
    //    hexadecimal number, to output.
    const unsigned piece = address[piece_index];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        output.push_back(kHex[digit]);
        started = true;
      }
    }
    // 5. If pieceIndex is not 7, then append U+003A (:) to output.
    if (piece_index != 7) output.push_back(':');
  }
  // 5. Return output.
  return output;
}

}  // namespace zorvane::url
