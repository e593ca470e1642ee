// The line types of a run: each LT command, as read, gets a number in the
// order in which the commands first appear; 0 is solid, which "LT;" and
// IN select. Every line keeps the number of the type it was drawn with, and
// each pen's lines are written grouped by it, each group after its LT.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hpgl::vectrim {

class LineTypes {
 public:
  static constexpr std::int32_t kSolid = 0;

  LineTypes();

  // The number of the line type that `parameters` (the parameter text of
  // an LT command, without its ";") select; an empty text is solid.
  std::int32_t number(std::string_view parameters);
  // The LT command that selects line type `type`, ";" included.
  const std::string& command(std::int32_t type) const { return commands_[static_cast<std::size_t>(type)]; }

  // The line type the output draws with at its end: solid after "IN;".
  std::int32_t inOutput = kSolid;

 private:
  std::vector<std::string> commands_;
  std::unordered_map<std::string, std::int32_t> numbers_;
};

}  // namespace hpgl::vectrim
