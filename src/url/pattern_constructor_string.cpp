/*
 * Splits a pattern constructor string into URL components by walking its leniently tokenized form
 * with a state machine. Each state watches for the delimiter token that ends its component, such
 * as ':', '@', '/', '?' or '#'. change_state then stores the text from component_start_ up to the
 * current token and moves on. rewind goes back to the component start, so that a state which
 * guessed wrong can re-read the same tokens under another state. Tokens inside '{ }' groups never
 * change state, and brackets in a hostname hide the port colon. Components skipped between states
 * are filled with empty strings, and a hostname without a port gets an empty port.
 */
#include "url/pattern_constructor_string.h"

#include <vector>

#include "url/pattern_canonicalize.h"
#include "url/pattern_matcher.h"
#include "url/pattern_tokenizer.h"

namespace zorvane::url::pattern {

namespace {

// https://urlpattern.spec.whatwg.org/#constructor-string-parser-state
enum class ParserState {
  // Init only looks for a ':'. If the end is reached first, the parser rewinds and reads the whole
  // input as a pathname, search or hash.
  Init,
  Protocol,
  Authority,
  Username,
  Password,
  Hostname,
  Port,
  Pathname,
  Search,
  Hash,
  // Entered only at the end token, just before the loop breaks.
  Done
};

// https://urlpattern.spec.whatwg.org/#constructor-string-parser
class ConstructorStringParser {
 public:
  // input_ is declared before token_list_, so it is already initialised when tokenize reads it
  // here.
  explicit ConstructorStringParser(std::u32string input)
      : input_(std::move(input)), token_list_(tokenize(input_, TokenizePolicy::Lenient)) {}

  // https://urlpattern.spec.whatwg.org/#parse-a-constructor-string (step 2 on)
  Init parse() {
    // 2. While parser's token index is less than the token list's size:
    while (token_index_ < token_list_.size()) {
      // 2.1
      token_increment_ = 1;
      // 2.2 At the end of the input:
      if (token_list_[token_index_].type == TokenType::End) {
        // Init at the end means no ':' was ever seen. component_start_ is still zero, so rewinding
        // restarts at the first token. A leading '#' or '?' is skipped with skip 1; otherwise the
        // pathname starts at the first token itself.
        if (state_ == ParserState::Init) {
          // 2.2.1 No protocol was found: the whole string is a relative pattern.
          rewind();
          if (is_hash_prefix()) {
            change_state(ParserState::Hash, 1);
          } else if (is_search_prefix()) {
            change_state(ParserState::Search, 1);
          } else {
            change_state(ParserState::Pathname, 0);
          }
          // change_state set the increment to 0, so this adds nothing and the loop resumes exactly
          // at the new component start.
          token_index_ += token_increment_;
          continue;
        }
        if (state_ == ParserState::Authority) {
          // 2.2.2 No "@" was found: what followed "//" was the hostname.
          rewind_and_set_state(ParserState::Hostname);
          token_index_ += token_increment_;
          continue;
        }
        // 2.2.3-2.2.4
        change_state(ParserState::Done, 0);
        break;
      }
      // 2.3 "{" opens a group; what is inside belongs to the current component.
      if (is_group_open()) {
        ++group_depth_;
        token_index_ += token_increment_;
        continue;
      }
      // 2.4
      if (group_depth_ > 0) {
        // The closing '}' lowers the depth and then still reaches the state switch below.
        if (is_group_close()) {
          --group_depth_;
        } else {
          token_index_ += token_increment_;
          continue;
        }
      }
      // 2.5 Switch on parser's state.
      switch (state_) {
        // A ':' seen in Init rewinds to the component start, so the tokens before it are re-read
        // from the beginning as the protocol.
        case ParserState::Init:
          if (is_protocol_suffix()) rewind_and_set_state(ParserState::Protocol);
          break;
        case ParserState::Protocol:
          // At the protocol's ':' the scheme text is tested for specialness before the next state
          // is chosen. With '//' following, the parser goes to Authority and skips three tokens
          // (':' and both slashes). A special scheme without slashes still goes to Authority but
          // skips only ':'. Anything else goes to Pathname.
          if (is_protocol_suffix()) {
            compute_protocol_matches_special_scheme();
            ParserState next_state = ParserState::Pathname;
            std::size_t skip = 1;
            if (next_is_authority_slashes()) {
              next_state = ParserState::Authority;
              skip = 3;
            } else if (protocol_matches_special_scheme_) {
              next_state = ParserState::Authority;
            }
            change_state(next_state, skip);
          }
          break;
        // Authority only looks ahead. An '@' means credentials came first, so the parser rewinds
        // and reads them as the username. A path, search or hash start seen first means there were
        // no credentials, so it rewinds to read a hostname.
        case ParserState::Authority:
          if (is_identity_terminator()) {
            rewind_and_set_state(ParserState::Username);
          } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
            rewind_and_set_state(ParserState::Hostname);
          }
          break;
        case ParserState::Username:
          // ':' splits the username from the password, and '@' ends the credentials and starts the
          // hostname.
          if (is_password_prefix()) {
            change_state(ParserState::Password, 1);
          } else if (is_identity_terminator()) {
            change_state(ParserState::Hostname, 1);
          }
          break;
        case ParserState::Password:
          if (is_identity_terminator()) change_state(ParserState::Hostname, 1);
          break;
        case ParserState::Hostname:
          // The bracket depth keeps the colons inside an IPv6 literal such as '[::1]:8080' from
          // counting as the port prefix. Only the colon after ']' moves the parser to Port.
          if (is_ipv6_open()) {
            ++hostname_ipv6_bracket_depth_;
          } else if (is_ipv6_close()) {
            --hostname_ipv6_bracket_depth_;
          } else if (is_port_prefix() && hostname_ipv6_bracket_depth_ == 0) {
            change_state(ParserState::Port, 1);
          } else if (is_pathname_start()) {
            // The pathname keeps its leading '/', hence skip 0. The ':', '?' and '#' delimiters
            // are dropped with skip 1.
            change_state(ParserState::Pathname, 0);
          } else if (is_search_prefix()) {
            change_state(ParserState::Search, 1);
          } else if (is_hash_prefix()) {
            change_state(ParserState::Hash, 1);
          }
          break;
        case ParserState::Port:
          if (is_pathname_start()) {
            change_state(ParserState::Pathname, 0);
          } else if (is_search_prefix()) {
            change_state(ParserState::Search, 1);
          } else if (is_hash_prefix()) {
            change_state(ParserState::Hash, 1);
          }
          break;
        case ParserState::Pathname:
          if (is_search_prefix()) {
            change_state(ParserState::Search, 1);
          } else if (is_hash_prefix()) {
            change_state(ParserState::Hash, 1);
          }
          break;
        case ParserState::Search:
          if (is_hash_prefix()) change_state(ParserState::Hash, 1);
          break;
        // No delimiter ends a hash, so it runs to the end token.
        case ParserState::Hash:
        case ParserState::Done:
          break;
      }
      // 2.6
      token_index_ += token_increment_;
    }
    // 3. A hostname without a port means the default port, not any port.
    if (result_.hostname && !result_.port) result_.port = std::string();
    // 4.
    return result_;
  }

 private:
  // Init, Authority and Done have no result field, so change_state stores nothing when leaving
  // them.
  std::optional<std::string>* component(ParserState state) {
    switch (state) {
      case ParserState::Protocol:
        return &result_.protocol;
      case ParserState::Username:
        return &result_.username;
      case ParserState::Password:
        return &result_.password;
      case ParserState::Hostname:
        return &result_.hostname;
      case ParserState::Port:
        return &result_.port;
      case ParserState::Pathname:
        return &result_.pathname;
      case ParserState::Search:
        return &result_.search;
      case ParserState::Hash:
        return &result_.hash;
      default:
        return nullptr;
    }
  }

  static bool one_of(ParserState state, std::initializer_list<ParserState> states) {
    for (const ParserState s : states) {
      if (s == state) return true;
    }
    return false;
  }

  // https://urlpattern.spec.whatwg.org/#change-state
  void change_state(ParserState new_state, std::size_t skip) {
    using S = ParserState;
    // 1. Store the component just finished.
    if (std::optional<std::string>* slot = component(state_)) *slot = make_component_string();
    // 2. Components skipped over between two states are empty, not wildcards.
    if (state_ != S::Init && new_state != S::Done) {
      // For example, 'foo:bar' goes from Protocol straight to Pathname. The hostname becomes ''
      // rather than staying absent, and the port is then set to '' after the loop.
      if (one_of(state_, {S::Protocol, S::Authority, S::Username, S::Password}) &&
          one_of(new_state, {S::Port, S::Pathname, S::Search, S::Hash}) && !result_.hostname) {
        result_.hostname = std::string();
      }
      if (one_of(state_,
                 {S::Protocol, S::Authority, S::Username, S::Password, S::Hostname, S::Port}) &&
          one_of(new_state, {S::Search, S::Hash}) && !result_.pathname) {
        // "/" for special schemes, else empty.
        result_.pathname = std::string(protocol_matches_special_scheme_ ? 1 : 0, '/');
      }
      if (one_of(state_, {S::Protocol, S::Authority, S::Username, S::Password, S::Hostname, S::Port,
                          S::Pathname}) &&
          new_state == S::Hash && !result_.search) {
        result_.search = std::string();
      }
    }
    // 3-6.
    state_ = new_state;
    // The skip steps past delimiter tokens that belong to no component, and the new component
    // starts after them. The zero increment keeps the main loop from stepping over that
    // component's first token.
    token_index_ += skip;
    component_start_ = token_index_;
    token_increment_ = 0;
  }

  // https://urlpattern.spec.whatwg.org/#rewind
  void rewind() {
    // Only the index moves back; component_start_ and the stored results are left as they are.
    token_index_ = component_start_;
    token_increment_ = 0;
  }

  // https://urlpattern.spec.whatwg.org/#rewind-and-set-state
  void rewind_and_set_state(ParserState state) {
    rewind();
    state_ = state;
  }

  // https://urlpattern.spec.whatwg.org/#get-a-safe-token
  const Token& safe_token(std::size_t index) const {
    // Look-ahead past the list, such as checking for two slashes after a final ':', gets the last
    // token instead of reading out of range.
    if (index < token_list_.size()) return token_list_[index];
    return token_list_.back();  // the "end" token
  }

  // https://urlpattern.spec.whatwg.org/#is-a-non-special-pattern-char
  bool is_non_special_pattern_char(std::size_t index, std::string_view value) const {
    const Token& token = safe_token(index);
    // Both the text and a plain-character type must match, so tokens of other types that carry the
    // same text never act as delimiters.
    if (token.value != value) return false;
    return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
           token.type == TokenType::InvalidChar;
  }

  // https://urlpattern.spec.whatwg.org/#is-a-protocol-suffix
  bool is_protocol_suffix() const { return is_non_special_pattern_char(token_index_, ":"); }

  // https://urlpattern.spec.whatwg.org/#next-is-authority-slashes
  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index_ + 1, "/") &&
           is_non_special_pattern_char(token_index_ + 2, "/");
  }

  // https://urlpattern.spec.whatwg.org/#is-an-identity-terminator
  bool is_identity_terminator() const { return is_non_special_pattern_char(token_index_, "@"); }
  // https://urlpattern.spec.whatwg.org/#is-a-password-prefix
  bool is_password_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
  // https://urlpattern.spec.whatwg.org/#is-a-port-prefix
  bool is_port_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
  // https://urlpattern.spec.whatwg.org/#is-a-pathname-start
  bool is_pathname_start() const { return is_non_special_pattern_char(token_index_, "/"); }

  // https://urlpattern.spec.whatwg.org/#is-a-search-prefix
  bool is_search_prefix() const {
    // 1.
    if (is_non_special_pattern_char(token_index_, "?")) return true;
    // 2.
    if (token_list_[token_index_].value != "?") return false;
    // 3-4.
    if (token_index_ == 0) return true;
    // 5-6. A "?" after a name, regexp, group or "*" is a modifier, not a search prefix.
    const Token& previous_token = safe_token(token_index_ - 1);
    // For example, in ':id?' the '?' follows a Name token and makes it optional. In '/a?q' it
    // follows a character token and starts the search.
    const TokenType t = previous_token.type;
    if (t == TokenType::Name || t == TokenType::Regexp || t == TokenType::Close ||
        t == TokenType::Asterisk) {
      return false;
    }
    // 7.
    return true;
  }

  // https://urlpattern.spec.whatwg.org/#is-a-hash-prefix
  bool is_hash_prefix() const { return is_non_special_pattern_char(token_index_, "#"); }
  // https://urlpattern.spec.whatwg.org/#is-a-group-open
  bool is_group_open() const { return token_list_[token_index_].type == TokenType::Open; }
  // https://urlpattern.spec.whatwg.org/#is-a-group-close
  bool is_group_close() const { return token_list_[token_index_].type == TokenType::Close; }
  // https://urlpattern.spec.whatwg.org/#is-an-ipv6-open
  bool is_ipv6_open() const { return is_non_special_pattern_char(token_index_, "["); }
  // https://urlpattern.spec.whatwg.org/#is-an-ipv6-close
  bool is_ipv6_close() const { return is_non_special_pattern_char(token_index_, "]"); }

  // https://urlpattern.spec.whatwg.org/#make-a-component-string
  std::string make_component_string() const {
    // 1-5. From the component start token's index to the current token's index.
    const std::size_t end_index = token_list_[token_index_].index;
    // The end is the current token's input offset and the start is that of the component's first
    // token. The code-point input is sliced between them and converted to UTF-8.
    const std::size_t start_index = safe_token(component_start_).index;
    // 6.
    return to_utf8(std::u32string_view(input_).substr(start_index, end_index - start_index));
  }

  // https://urlpattern.spec.whatwg.org/#compute-protocol-matches-a-special-scheme-flag
  void compute_protocol_matches_special_scheme() {
    // 1-2.
    const std::string protocol_string = make_component_string();
    // The protocol text seen so far is compiled as a protocol component and passed to the
    // special-scheme test. The flag is only ever set here, never cleared.
    const Component protocol_component =
        Component::compile(protocol_string, canonicalize_protocol, Options::defaults());
    // 3.
    if (protocol_component_matches_special_scheme(protocol_component)) {
      protocol_matches_special_scheme_ = true;
    }
  }

  std::u32string input_;
  std::vector<Token> token_list_;
  Init result_;
  // Token index where the current component began; rewind returns to it.
  std::size_t component_start_ = 0;
  std::size_t token_index_ = 0;
  // Normally 1. change_state and rewind set it to 0 after placing token_index_ themselves.
  std::size_t token_increment_ = 1;
  std::size_t group_depth_ = 0;
  int hostname_ipv6_bracket_depth_ = 0;
  // Decides whether a scheme without '//' still enters Authority, and whether a skipped pathname
  // becomes '/'.
  bool protocol_matches_special_scheme_ = false;
  ParserState state_ = ParserState::Init;
};

}  // namespace

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
Init parse_constructor_string(std::string_view input) {
  // 1. A parser over the input tokenized leniently; then its steps.
  return ConstructorStringParser(to_code_points(input)).parse();
}

}  // namespace zorvane::url::pattern
