#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dorvo/api/date_time.h"
#include "dorvo/api/json_value.h"

namespace dorvo::api::detail {

/// The one indentation depth that every text form in the process shares. Text forms are made
/// on the UI thread only, so it is not guarded.
int& textFormDepth();

/// Writes the multi-line block of one value: the header line on construction, one line per
/// present field, and the closing brace. Restores the depth if a field's text form throws.
class TextFormWriter {
 public:
  /// Starts "Name {" and raises the depth by 2.
  explicit TextFormWriter(std::string_view className);
  ~TextFormWriter();
  TextFormWriter(const TextFormWriter&) = delete;
  TextFormWriter& operator=(const TextFormWriter&) = delete;

  /// Writes "name=" and the value's text at the current depth; the text is made only now, so a
  /// nested value indents its own lines from here.
  template <class T>
  void field(std::string_view name, const T& value);
  /// Writes a line with an already made value text (masked secrets).
  void rawField(std::string_view name, const std::string& text);
  /// Lowers the depth and closes the block.
  std::string finish();

 private:
  void beginLine(std::string_view name);
  std::string m_out;
  bool m_finished = false;
};

/// The mask that stands in for a secret in text forms.
inline constexpr std::string_view kMaskedText = "***";

inline std::string textOf(const std::string& value) { return value; }
inline std::string textOf(std::int64_t value) { return std::to_string(value); }
inline std::string textOf(bool value) { return value ? "true" : "false"; }
inline std::string textOf(const DateTime& value) { return value.toString(); }
inline std::string textOf(const JsonValue& value) { return value.toString(); }

template <class T>
std::string textOf(const std::vector<T>& list);

template <class T>
std::string textOf(const T& value)
  requires requires { value.toString(); }
{
  return value.toString();
}
template <class T>
std::string textOf(const T& value)
  requires std::is_enum_v<T>
{
  return std::string(name(value));
}

template <class T>
std::string textOf(const std::vector<T>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ", ";
    out += textOf(list[i]);
  }
  out += ']';
  return out;
}

template <class T>
void TextFormWriter::field(std::string_view name, const T& value) {
  beginLine(name);
  m_out += textOf(value);
  m_out += ",\n";
}

}  // namespace dorvo::api::detail
