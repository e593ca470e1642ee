// Writes the drawings of vectrim's scale benchmark: LINES pen-down strokes,
// each as "SP<pen>;PU<x>,<y>;PD<x>,<y>;" on a line of its own. Written in
// C++ because the largest drawings have ten million lines. The same
// arguments always give the same file.
//
//   generate_lines KIND LINES > drawing.plt
//
// Kinds:
//   random      random segments over a 10000 square
//   horizontal  short horizontal segments: one gradient for the whole sort
//   vertical    the same, vertical
//   chain       one straight chain of pieces along (3, 1), some drawn
//               backwards, shuffled: everything joins into one line
//   doubles     every segment three times, one copy drawn backwards, shuffled
//   pens6       grid lines cut into pieces of 10 on six pens, shuffled
//   fan         rays from one point in every direction, a tenth of them copies
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Stroke {
  std::int32_t x1, y1, x2, y2;
  int pen;
};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}
  std::int32_t between(std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng_);
  }
  double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
  template <typename T>
  void shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[static_cast<std::size_t>(between(0, static_cast<std::int32_t>(i - 1)))]);
  }
  Stroke randomSegment(int pen) {
    for (;;) {
      Stroke s{between(0, 10000), between(0, 10000), between(0, 10000), between(0, 10000), pen};
      if (s.x1 != s.x2 || s.y1 != s.y2) return s;
    }
  }

 private:
  std::mt19937 rng_;
};

std::vector<Stroke> strokes(std::string_view kind, long lines, Generator& g) {
  std::vector<Stroke> out;
  out.reserve(static_cast<std::size_t>(lines) + 2);
  if (kind == "random") {
    while (static_cast<long>(out.size()) < lines) out.push_back(g.randomSegment(1));
  } else if (kind == "horizontal" || kind == "vertical") {
    while (static_cast<long>(out.size()) < lines) {
      std::int32_t x = g.between(0, 10000), y = g.between(0, 10000), len = g.between(1, 500);
      out.push_back(kind == "horizontal" ? Stroke{x, y, x + len, y, 1} : Stroke{x, y, x, y + len, 1});
    }
  } else if (kind == "chain") {
    std::int32_t x = 0, y = 0;
    while (static_cast<long>(out.size()) < lines) {
      std::int32_t len = g.between(1, 3);
      Stroke s{x, y, x + 3 * len, y + len, 1};
      if (g.unit() < 0.3) s = Stroke{s.x2, s.y2, s.x1, s.y1, 1};
      out.push_back(s);
      x += 3 * len;
      y += len;
    }
    g.shuffle(out);
  } else if (kind == "doubles") {
    while (static_cast<long>(out.size()) < lines) {
      Stroke s = g.randomSegment(1);
      out.push_back(s);
      out.push_back(s);
      out.push_back(Stroke{s.x2, s.y2, s.x1, s.y1, 1});
    }
    out.resize(static_cast<std::size_t>(lines));
    g.shuffle(out);
  } else if (kind == "pens6") {
    while (static_cast<long>(out.size()) < lines) {
      std::int32_t grid = g.between(0, 200) * 10, along = g.between(0, 199) * 10;
      int pen = static_cast<int>(g.between(1, 6));
      out.push_back(g.unit() < 0.5 ? Stroke{along, grid, along + 10, grid, pen} : Stroke{grid, along, grid, along + 10, pen});
    }
  } else if (kind == "fan") {
    std::int32_t x = 0, y = 0;
    while (static_cast<long>(out.size()) < lines) {
      if (!out.empty() && g.unit() < 0.1) {
        out.push_back(Stroke{5000, 5000, x, y, 1});
        continue;
      }
      x = g.between(0, 10000);
      y = g.between(0, 10000);
      if (x == 5000 && y == 5000) ++x;
      out.push_back(Stroke{5000, 5000, x, y, 1});
    }
  } else {
    return {};
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: generate_lines KIND LINES > drawing.plt\n");
    return 2;
  }
  const long lines = std::strtol(argv[2], nullptr, 10);
  Generator g(4711);
  std::vector<Stroke> all = strokes(argv[1], lines, g);
  if (all.empty() && lines > 0) {
    std::fprintf(stderr, "unknown kind %s\n", argv[1]);
    return 2;
  }
  std::string text = "IN;\n";
  char line[96];
  for (const Stroke& s : all) {
    int n = std::snprintf(line, sizeof line, "SP%d;PU%d,%d;PD%d,%d;\n", s.pen, s.x1, s.y1, s.x2, s.y2);
    text.append(line, static_cast<std::size_t>(n));
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
