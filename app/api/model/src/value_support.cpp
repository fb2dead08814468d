/*
 * Hashes text and writes the indented text form of values. A writer raises a shared depth counter
 * by 2 and lowers it once, in finish or else in the destructor, so a nested value must be written
 * between the outer writer's construction and its finish.
 */
#include "dorvo/api/hashing.h"
#include "dorvo/api/text_form.h"

namespace dorvo::api::detail {

int hashOf(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

int& textFormDepth() {
  static int depth = 0;
  return depth;
}

TextFormWriter::TextFormWriter(std::string_view className) {
  m_out.append(className).append(" {\n");
  textFormDepth() += 2;
}

TextFormWriter::~TextFormWriter() {
  if (!m_finished) textFormDepth() -= 2;
}

void TextFormWriter::beginLine(std::string_view name) {
  // One open writer indents its fields by 2 spaces, a second one inside it by 4.
  m_out.append(static_cast<std::size_t>(textFormDepth()), ' ');
  m_out.append(name).append("=");
}

void TextFormWriter::rawField(std::string_view name, const std::string& text) {
  beginLine(name);
  m_out.append(text).append(",\n");
}

std::string TextFormWriter::finish() {
  textFormDepth() -= 2;
  m_finished = true;
  m_out.append(static_cast<std::size_t>(textFormDepth()), ' ');
  m_out += '}';
  return std::move(m_out);
}

}  // namespace dorvo::api::detail
