// The line types of a run: see line_types.h.
#include "vectrim/line_types.h"

namespace hpgl::vectrim {

LineTypes::LineTypes() : commands_{"LT;"} {}

std::int32_t LineTypes::number(std::string_view parameters) {
  if (parameters.empty()) return kSolid;
  auto [at, added] = numbers_.try_emplace(std::string(parameters), static_cast<std::int32_t>(commands_.size()));
  if (added) commands_.push_back("LT" + std::string(parameters) + ";");
  return at->second;
}

}  // namespace hpgl::vectrim
