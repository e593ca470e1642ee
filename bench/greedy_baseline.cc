// The baseline that vectrim /O has to beat: plain greedy nearest-neighbour
// line sorting, as plotting tools for SVG do it. Reads a file that vectrim
// wrote without /O (a "SP" or "LT" line starts a section, every
// "PUx,y;PDx,y" line is one line of it) and orders each section's lines
// from where the pen is: always the line with the nearest end, drawn from
// that end; a line that starts where the pen is needs no lift. Prints the
// pen-up travel (plotter units, from the origin) and the number of lifts.
//
//   greedy_baseline OUTPUT-OF-VECTRIM
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Line {
  double x1, y1, x2, y2;
};

// A uniform grid of line ends, about two per cell, searched ring by ring.
class Grid {
 public:
  explicit Grid(const std::vector<Line>& lines) : lines_(lines), drawn_(lines.size(), false) {
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (const Line& l : lines) {
      for (double x : {l.x1, l.x2}) minX = std::min(minX, x), maxX = std::max(maxX, x);
      for (double y : {l.y1, l.y2}) minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    x0_ = minX;
    y0_ = minY;
    const double area = std::max(1.0, (maxX - minX) * (maxY - minY));
    cell_ = std::max(1.0, std::sqrt(area / static_cast<double>(std::max<std::size_t>(1, lines.size()))));
    columns_ = static_cast<int>((maxX - minX) / cell_) + 1;
    rows_ = static_cast<int>((maxY - minY) / cell_) + 1;
    cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    for (std::size_t k = 0; k < lines.size(); ++k) {
      cells_[cellOf(lines[k].x1, lines[k].y1)].push_back(static_cast<int>(2 * k));
      cells_[cellOf(lines[k].x2, lines[k].y2)].push_back(static_cast<int>(2 * k + 1));
    }
  }

  // The nearest end of a line not yet drawn: 2 * line + (1 for its end).
  int nearest(double x, double y) {
    int cx = clampColumn(static_cast<int>((x - x0_) / cell_)), cy = clampRow(static_cast<int>((y - y0_) / cell_));
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int ring = 0; ring <= std::max(columns_, rows_); ++ring) {
      // Every end in a farther ring is at least (ring - 1) cells away.
      if (best >= 0 && (ring - 1) * cell_ > bestDistance) break;
      for (int gy = cy - ring; gy <= cy + ring; ++gy) {
        for (int gx = cx - ring; gx <= cx + ring; ++gx) {
          if (std::max(std::abs(gx - cx), std::abs(gy - cy)) != ring) continue;
          if (gx < 0 || gy < 0 || gx >= columns_ || gy >= rows_) continue;
          std::vector<int>& cell = cells_[static_cast<std::size_t>(gy) * columns_ + gx];
          for (std::size_t k = 0; k < cell.size();) {
            int end = cell[k];
            if (drawn_[static_cast<std::size_t>(end / 2)]) {
              cell[k] = cell.back();
              cell.pop_back();
              continue;
            }
            const Line& l = lines_[static_cast<std::size_t>(end / 2)];
            double ex = end % 2 ? l.x2 : l.x1, ey = end % 2 ? l.y2 : l.y1;
            double d = std::hypot(ex - x, ey - y);
            if (d < bestDistance || (d == bestDistance && end < best)) bestDistance = d, best = end;
            ++k;
          }
        }
      }
    }
    return best;
  }
  void draw(int line) { drawn_[static_cast<std::size_t>(line)] = true; }

 private:
  std::size_t cellOf(double x, double y) const {
    return static_cast<std::size_t>(clampRow(static_cast<int>((y - y0_) / cell_))) * columns_ +
           clampColumn(static_cast<int>((x - x0_) / cell_));
  }
  int clampColumn(int c) const { return std::min(std::max(c, 0), columns_ - 1); }
  int clampRow(int r) const { return std::min(std::max(r, 0), rows_ - 1); }

  const std::vector<Line>& lines_;
  std::vector<bool> drawn_;
  double x0_, y0_, cell_;
  int columns_, rows_;
  std::vector<std::vector<int>> cells_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: greedy_baseline OUTPUT-OF-VECTRIM\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<std::vector<Line>> sections(1);
  std::string text;
  while (std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.starts_with("SP") || text.starts_with("LT")) {
      sections.emplace_back();
      continue;
    }
    Line l;
    if (std::sscanf(text.c_str(), "PU%lf,%lf;PD%lf,%lf", &l.x1, &l.y1, &l.x2, &l.y2) == 4) sections.back().push_back(l);
  }
  double x = 0, y = 0, travel = 0;
  long lifts = 0;
  for (const std::vector<Line>& lines : sections) {
    if (lines.empty()) continue;
    Grid grid(lines);
    bool down = false;  // a pen or line-type change lifts the pen
    for (std::size_t k = 0; k < lines.size(); ++k) {
      int end = grid.nearest(x, y);
      const Line& l = lines[static_cast<std::size_t>(end / 2)];
      double sx = end % 2 ? l.x2 : l.x1, sy = end % 2 ? l.y2 : l.y1;
      if (!down || sx != x || sy != y) {
        travel += std::hypot(sx - x, sy - y);
        ++lifts;
      }
      x = end % 2 ? l.x1 : l.x2;
      y = end % 2 ? l.y1 : l.y2;
      down = true;
      grid.draw(end / 2);
    }
  }
  std::printf("%.0f %ld\n", travel, lifts);
  return 0;
}
