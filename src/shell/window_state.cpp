/*
 * Reads and writes the window-state file: a JSON object mapping each window label to a ten-field
 * record, given either as an object with those names or as an array in kFields order.
 * parse_window_state first runs a SAX pass that rejects duplicate keys in any object, then parses
 * the document and converts each record. Any syntax error, missing field, wrong type or
 * out-of-range number discards the whole file and yields an empty map. write_window_state emits
 * the object form with fixed indentation, using only integers and booleans, so its output parses
 * back.
 */
#include "shell/window_state.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace zorvane::shell {

namespace {

using Json = nlohmann::json;

// This order matches from_values's indices and is the required element order of the array form.
constexpr std::array<std::string_view, 10> kFields = {
    "width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible", "decorated",
    "fullscreen"};

// A JSON integer within [lo, hi]. Floating-point numbers (1.0 or 1.5) are refused.
template <class T>
std::optional<T> integer(const Json& v) {
  // Tested before is_number_integer, which also holds for unsigned values; e.g. 4294967296 exceeds
  // uint32_t max and is refused, while -1 as a width is stored as signed and fails the min check
  // of 0.
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(n);
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        n > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
      return std::nullopt;
    return static_cast<T>(n);
  }
  return std::nullopt;
}

std::optional<bool> boolean(const Json& v) {
  if (!v.is_boolean()) return std::nullopt;
  return v.get<bool>();
}

// The ten values in field order.
std::optional<WindowState> from_values(const std::array<const Json*, 10>& v) {
  auto width = integer<std::uint32_t>(*v[0]);
  auto height = integer<std::uint32_t>(*v[1]);
  auto x = integer<std::int32_t>(*v[2]);
  auto y = integer<std::int32_t>(*v[3]);
  auto prev_x = integer<std::int32_t>(*v[4]);
  auto prev_y = integer<std::int32_t>(*v[5]);
  auto maximized = boolean(*v[6]);
  auto visible = boolean(*v[7]);
  auto decorated = boolean(*v[8]);
  auto fullscreen = boolean(*v[9]);
  // A single missing or mistyped field rejects the whole record.
  if (!width || !height || !x || !y || !prev_x || !prev_y || !maximized || !visible ||
      !decorated || !fullscreen)
    return std::nullopt;
  return WindowState{*width, *height, *x, *y, *prev_x, *prev_y,
                     *maximized, *visible, *decorated, *fullscreen};
}

std::optional<WindowState> record(const Json& value) {
  std::array<const Json*, 10> values{};
  if (value.is_array()) {
    // An array of 9 or 11 elements is refused outright.
    if (value.size() != kFields.size()) return std::nullopt;
    for (std::size_t i = 0; i < kFields.size(); ++i) values[i] = &value[i];
    return from_values(values);
  }
  // In the object form, members beyond the ten are ignored.
  if (!value.is_object()) return std::nullopt;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    auto it = value.find(std::string(kFields[i]));
    if (it == value.end()) return std::nullopt;
    values[i] = &*it;
  }
  return from_values(values);
}

// Duplicate member names: the parser keeps only one, so they are refused
// before parsing, through the SAX interface.
struct DuplicateCheck : nlohmann::json_sax<Json> {
  // One list of seen names per open object, so the same name in two different objects is allowed.
  std::vector<std::vector<std::string>> keys;
  bool duplicate = false;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    keys.emplace_back();
    return true;
  }
  bool key(string_t& k) override {
    for (const auto& seen : keys.back())
      if (seen == k) {
        duplicate = true;
        // Returning false stops sax_parse, which then reports failure.
        return false;
      }
    keys.back().push_back(k);
    return true;
  }
  bool end_object() override {
    keys.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }
};

}  // namespace

WindowStateMap parse_window_state(std::string_view text) {
  DuplicateCheck check;
  // Also false on syntax errors, because parse_error returns false.
  if (!Json::sax_parse(text, &check) || check.duplicate) return {};
  const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  // The top level must be an object; "[]" or "null" yields an empty map.
  if (!doc.is_object()) return {};
  WindowStateMap out;
  for (const auto& [label, value] : doc.items()) {
    auto state = record(value);
    // All or nothing: one bad record empties the result.
    if (!state) return {};
    out.emplace(label, *state);
  }
  return out;
}

std::string write_window_state(const WindowStateMap& states) {
  // Written as "{}" so an empty map still produces a valid object without the newline layout.
  if (states.empty()) return "{}";
  const auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  std::string out = "{\n";
  bool first = true;
  for (const auto& [label, s] : states) {
    if (!first) out += ",\n";
    first = false;
    // The label is escaped as a JSON string; invalid UTF-8 is replaced rather than throwing.
    out += "  " + Json(label).dump(-1, ' ', false, Json::error_handler_t::replace) + ": {\n";
    out += "    \"width\": " + std::to_string(s.width) + ",\n";
    out += "    \"height\": " + std::to_string(s.height) + ",\n";
    out += "    \"x\": " + std::to_string(s.x) + ",\n";
    out += "    \"y\": " + std::to_string(s.y) + ",\n";
    out += "    \"prev_x\": " + std::to_string(s.prev_x) + ",\n";
    out += "    \"prev_y\": " + std::to_string(s.prev_y) + ",\n";
    out += "    \"maximized\": " + b(s.maximized) + ",\n";
    out += "    \"visible\": " + b(s.visible) + ",\n";
    out += "    \"decorated\": " + b(s.decorated) + ",\n";
    out += "    \"fullscreen\": " + b(s.fullscreen) + "\n";
    out += "  }";
  }
  out += "\n}";
  return out;
}

}  // namespace zorvane::shell
