// Cases the conformance data cannot reach: the parser's state override (which the setters and
// URL Pattern use), raw invalid UTF-8 (JSON cannot carry it), and the encoding helpers.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "url/url.h"

namespace {

using namespace zorvane::url;

// One state-override run: parse `start`, feed `input` to basic_parse from `state`, then check the
// returned flag against `ok` and the resulting href against `href`. In every row where `ok` is
// false, `href` equals `start`, so those rows also check that a refused override leaves the URL as
// it was.
struct OverrideCase {
  const char* start;
  State state;
  const char* input;
  bool ok;
  const char* href;  // the URL afterwards
};

// Each row first does what the matching URL setter does before it calls the parser.
TEST(UrlStateOverride, EditsTheUrlLikeTheSetters) {
  const OverrideCase cases[] = {
      {"https://a.com:80/", State::SchemeStart, "http:", true, "http://a.com/"},
      {"https://a.com/", State::SchemeStart, "foo:", true, "https://a.com/"},
      {"foo://a.com/", State::SchemeStart, "http:", true, "foo://a.com/"},
      {"http://u@a.com/", State::SchemeStart, "file:", true, "http://u@a.com/"},
      {"file:///x", State::SchemeStart, "http:", true, "file:///x"},
      {"https://a.com/", State::SchemeStart, "1http:", false, "https://a.com/"},
      {"https://a.com/", State::Port, "8080", true, "https://a.com:8080/"},
      {"https://a.com/", State::Port, "8080abc", true, "https://a.com:8080/"},
      {"https://a.com:1/", State::Port, "443", true, "https://a.com/"},
      {"https://a.com/", State::Port, "65536", false, "https://a.com/"},
      {"https://a.com/", State::Port, "abc", false, "https://a.com/"},
      {"https://a.com/", State::Host, "b.com:8080", true, "https://b.com:8080/"},
      {"https://a.com/", State::Hostname, "b.com:8080", false, "https://a.com/"},
      {"https://a.com/", State::Hostname, "B.com/p", true, "https://b.com/"},
      {"https://a.com/", State::Hostname, "[::1]", true, "https://[::1]/"},
      {"https://a.com/", State::Host, "", false, "https://a.com/"},
      {"foo://u@a.com/", State::Host, "", true, "foo://u@a.com/"},
      {"foo://a.com/", State::Host, "", true, "foo:///"},
      {"file://a/x", State::Host, "localhost", true, "file:///x"},
      {"https://a.com/x", State::PathStart, "b/../c d", true, "https://a.com/c%20d"},
      {"https://a.com/x", State::PathStart, "a?b#c", true, "https://a.com/a%3Fb%23c"},
      {"foo:/x", State::PathStart, "", true, "foo:/"},
      {"https://a.com/", State::Query, "a b#c'", true, "https://a.com/?a%20b%23c%27"},
      {"foo://a.com/", State::Query, "a b#c'", true, "foo://a.com/?a%20b%23c'"},
      {"https://a.com/", State::Fragment, "a b#", true, "https://a.com/#a%20b#"},
  };
  for (const OverrideCase& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " + " + c.input);
    std::optional<Url> url = parse(c.start);
    ASSERT_TRUE(url);
    // Without these resets, PathStart would extend /x, and Query or Fragment might meet no
    // component. Setting an empty string makes the component present, which is why the href gains
    // "?" or "#".
    if (c.state == State::PathStart) url->path.clear();
    if (c.state == State::Query) url->query = "";
    if (c.state == State::Fragment) url->fragment = "";
    // With a null base, basic_parse edits *url in place and returns whether the override
    // succeeded.
    EXPECT_EQ(basic_parse(c.input, nullptr, *url, c.state), c.ok);
    EXPECT_EQ(url->href(), c.href);
  }
}

// Each invalid sequence becomes U+FFFD, serialised as %EF%BF%BD, and nullopt marks a parse that
// must fail. A special scheme's host refuses U+FFFD whether it comes from a raw 0xFF or from %ff.
// The opaque host of foo: keeps it percent-encoded.
TEST(UrlParse, InvalidUtf8BecomesReplacementCharacters) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"http://a/\xff", "http://a/%EF%BF%BD"},
      {"http://a/?\xc3", "http://a/?%EF%BF%BD"},
      {"http://a/#\xe2\x82", "http://a/#%EF%BF%BD"},
      // A surrogate encoded as UTF-8 is three errors, one per byte.
      {"http://a/\xed\xa0\x80", "http://a/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
      {"foo://\xff/", "foo://%EF%BF%BD/"},
      {"http://\xff/", std::nullopt},
      {"http://%ff/", std::nullopt},
      // Trimming and tab removal must not join the bytes around them into one code point.
      {"http://a/\xc3 ", "http://a/%EF%BF%BD"},
      {"http://a/\xc3\t\xa9", "http://a/%EF%BF%BD%EF%BF%BD"},
      // Non-ASCII bytes on either side of the decoder's eight-byte ASCII steps.
      {"http://aaaaaaaa/\xc3\xa9", "http://aaaaaaaa/%C3%A9"},
      {"http://aaaaaaaa\xc3\xa9/", "http://xn--aaaaaaaa-i1a/"},
  };
  for (const auto& [input, href] : cases) {
    const std::optional<Url> url = parse(input);
    // Comparing optionals covers success and failure in one check, and a parse that should fail
    // prints the href it produced.
    EXPECT_EQ(url ? std::optional(url->href()) : std::nullopt, href) << input;
  }
}

// The userinfo is taken from the code points before the last "@" of the authority.
TEST(UrlParse, CredentialsFromTheAuthority) {
  // Worked rows: in u@v@h the earlier "@" goes into the username as %40. Tab and newline are
  // removed first, and only the first ":" splits off the password, so p:q becomes p%3Aq.
  const std::pair<const char*, const char*> cases[] = {
      {"http://u@v@h/", "http://u%40v@h/"},
      {"http://@u:p@h/", "http://%40u:p@h/"},
      {"http://u\t:p\n:q@h/", "http://u:p%3Aq@h/"},
      {"http://\xc3\xa9:\xe2\x82\xac@h:81/", "http://%C3%A9:%E2%82%AC@h:81/"},
      {"foo://u@[::1]:2/", "foo://u@[::1]:2/"},
  };
  for (const auto& [input, href] : cases) {
    const std::optional<Url> url = parse(input);
    ASSERT_TRUE(url) << input;
    EXPECT_EQ(url->href(), href) << input;
  }
}

TEST(UrlPercentEncode, SetsAndSpaceAsPlus) {
  // With space-as-plus, a space becomes "+", while "+", "&" and "~" are escaped and "*" is left
  // alone.
  EXPECT_EQ(percent_encode("a b+c&\xc3\xa9~*", EncodeSet::FormUrlencoded, true),
            "a+b%2Bc%26%C3%A9%7E*");
  EXPECT_EQ(percent_encode("a b/?$", EncodeSet::Component), "a%20b%2F%3F%24");
  // Component escapes "/", "?" and "$"; Path keeps "/" and "$" and escapes only the space and "?".
  EXPECT_EQ(percent_encode("a b/?$", EncodeSet::Path), "a%20b/%3F$");
  // 0x7F is escaped as itself, but the lone 0xFF is not valid UTF-8, so it becomes encoded U+FFFD.
  EXPECT_EQ(percent_encode("\x7f\xff", EncodeSet::C0Control), "%7F%EF%BF%BD");
  // Malformed escapes (%4g, a bare %, and %2 at the end) stay as literal text; only well-formed
  // %XX pairs decode.
  EXPECT_EQ(percent_decode("%41%4g%%2%e2%80%a0"), "A%4g%%2\xe2\x80\xa0");
}

// beStrict (UseSTD3ASCIIRules and VerifyDnsLength) is not reachable through URL parsing.
TEST(UrlHost, DomainToAsciiStrictness) {
  // 64 octets is one past the 63-octet DNS label limit, so only strict mode rejects it.
  const std::string long_label(64, 'a');
  // lenient is the result with beStrict off, strict with it on, and nullopt means domain_to_ascii
  // failed. "a_b" fails only under the STD3 rules, and "a..b" fails only under length checks
  // because its middle label is empty.
  const struct {
    std::string domain;
    std::optional<std::string> lenient, strict;
  } cases[] = {
      {"EXAMPLE.com", "example.com", "example.com"},
      {"a_b.com", "a_b.com", std::nullopt},
      {long_label + ".com", long_label + ".com", std::nullopt},
      {"a..b", "a..b", std::nullopt},
      {"-x.com", "-x.com", "-x.com"},  // CheckHyphens is false either way
      {"\xc3\x9f.com", "xn--zca.com", "xn--zca.com"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(domain_to_ascii(c.domain, false), c.lenient) << c.domain;
    EXPECT_EQ(domain_to_ascii(c.domain, true), c.strict) << c.domain;
  }
}

// Only runs of two or more zero pieces compress, and the longest run wins. {1,0,0,2,0,0,0,3}
// compresses the later three-piece run, equal runs go to the first, and lone zeros are written
// out. Each text must also parse back to the same pieces.
TEST(UrlHost, Ipv6SerialisationCompressesTheFirstLongestZeroRun) {
  using Address = std::array<std::uint16_t, 8>;
  const std::pair<Address, const char*> cases[] = {
      {{1, 0, 0, 2, 0, 0, 3, 4}, "1::2:0:0:3:4"},    {{1, 0, 0, 2, 0, 0, 0, 3}, "1:0:0:2::3"},
      {{1, 0, 1, 0, 1, 0, 1, 0}, "1:0:1:0:1:0:1:0"}, {{0, 0, 0, 0, 0, 0, 0, 0}, "::"},
      {{0xabcd, 0, 0, 0, 0, 0, 0, 1}, "abcd::1"},
  };
  for (const auto& [address, text] : cases) {
    EXPECT_EQ(serialize_ipv6(address), text);
    EXPECT_EQ(parse_ipv6(text), address) << text;
  }
}

}  // namespace
