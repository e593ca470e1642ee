// What an HPGL text draws, as a set that does not depend on how it was drawn:
// per pen and supporting line, the union of the stretches drawn on it. Two
// texts that draw the same picture with collinear pieces joined, doubles
// removed, lines reversed or reordered give equal sets. Reads the subset of
// HPGL that the tests and vectrim write: SP, PU, PD and PA with integer
// coordinates; every other command is skipped up to its ";".
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace hpgl::testing {

struct DrawnSegments {
  // (pen, direction x, direction y, offset) -> merged stretches [from, to]
  // of the projection onto the direction.
  using LineKey = std::tuple<int, std::int64_t, std::int64_t, std::int64_t>;
  std::map<LineKey, std::vector<std::pair<std::int64_t, std::int64_t>>> lines;
  std::int64_t strokes = 0;  // pen-down vectors drawn
  std::int64_t lifts = 0;    // pen-down runs, each started by lowering the pen

  bool operator==(const DrawnSegments& other) const { return lines == other.lines; }
};

// `anyPen`: every line counts as pen 1.
inline DrawnSegments drawnSegments(const std::string& text, bool anyPen = false) {
  std::map<DrawnSegments::LineKey, std::vector<std::pair<std::int64_t, std::int64_t>>> raw;
  DrawnSegments drawn;
  int pen = 1;
  bool down = false, drawing = false;
  std::int64_t x = 0, y = 0;
  auto add = [&](std::int64_t x2, std::int64_t y2) {
    if (x2 == x && y2 == y) return;
    std::int64_t dx = x2 - x, dy = y2 - y;
    std::int64_t g = std::gcd(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    dx /= g;
    dy /= g;
    if (dx < 0 || (dx == 0 && dy < 0)) dx = -dx, dy = -dy;
    std::int64_t offset = dx * y - dy * x;
    std::int64_t a = x * dx + y * dy, b = x2 * dx + y2 * dy;
    raw[{anyPen ? 1 : pen, dx, dy, offset}].push_back({std::min(a, b), std::max(a, b)});
    ++drawn.strokes;
    if (!drawing) ++drawn.lifts;
    drawing = true;
  };
  std::size_t at = 0;
  auto number = [&](std::int64_t& value) {
    while (at < text.size() && (text[at] == ' ' || text[at] == ',')) ++at;
    std::size_t start = at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == start || !std::isdigit(static_cast<unsigned char>(text[at - 1]))) {
      at = start;
      return false;
    }
    value = std::stoll(text.substr(start, at - start));
    return true;
  };
  while (at + 1 < text.size()) {
    char a = text[at], b = text[at + 1];
    if (!std::isalpha(static_cast<unsigned char>(a)) || !std::isalpha(static_cast<unsigned char>(b))) {
      ++at;
      continue;
    }
    at += 2;
    std::string command{a, b};
    if (command == "SP") {
      std::int64_t p = 1;
      if (number(p)) pen = static_cast<int>(p);
      drawing = false;
    } else if (command == "PU" || command == "PD" || command == "PA") {
      if (command != "PA") down = command == "PD";
      if (!down) drawing = false;
      std::int64_t px, py;
      while (number(px) && number(py)) {
        if (down) add(px, py);
        x = px;
        y = py;
      }
    } else {
      while (at < text.size() && text[at] != ';' && text[at] != '\n') ++at;
    }
  }
  for (auto& [key, stretches] : raw) {
    std::sort(stretches.begin(), stretches.end());
    auto& merged = drawn.lines[key];
    for (const auto& s : stretches) {
      if (!merged.empty() && s.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, s.second);
      else
        merged.push_back(s);
    }
  }
  return drawn;
}

}  // namespace hpgl::testing
