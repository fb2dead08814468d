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
  out_.append(className).append(" {\n");
  textFormDepth() += 2;
}

TextFormWriter::~TextFormWriter() {
  if (!finished_) textFormDepth() -= 2;
}

void TextFormWriter::beginLine(std::string_view name) {
  out_.append(static_cast<std::size_t>(textFormDepth()), ' ');
  out_.append(name).append("=");
}

void TextFormWriter::rawField(std::string_view name, const std::string& text) {
  beginLine(name);
  out_.append(text).append(",\n");
}

std::string TextFormWriter::finish() {
  textFormDepth() -= 2;
  finished_ = true;
  out_.append(static_cast<std::size_t>(textFormDepth()), ' ');
  out_ += '}';
  return std::move(out_);
}

}  // namespace dorvo::api::detail
