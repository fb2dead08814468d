#include <vector>

#include "dorvo/api/errors.h"
#include "dorvo/api/serialization/registry.h"

namespace dorvo::api::detail {

namespace {
// Deeper input would let recursive copies, comparisons and dumps of JSON values exhaust the stack.
constexpr std::size_t kMaxNestingDepth = 256;
}  // namespace

void ReadStatus::raise() const {
  if (kind == Kind::Format) throw FormatException(message);
  throw JsonReadError(message);
}

void wrapLevel(ReadStatus& status, const std::string& typeName) {
  if (status.kind != ReadStatus::Kind::Error) return;
  status.message.insert(0, "Deserializing to '" + typeName + "' failed due to: ");
}

void checkNestingDepth(const nlohmann::ordered_json& json) {
  // Iterative walk: the input being checked may be deep enough to overflow a recursive one.
  std::vector<std::pair<const nlohmann::ordered_json*, std::size_t>> pending{{&json, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    if (depth > kMaxNestingDepth) throw JsonReadError("JSON nesting exceeds 256 levels");
    for (const auto& child : *node) {
      if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
  }
}

}  // namespace dorvo::api::detail
