// The real-world corpus: both programs on every drawing of the shared corpus
// with their default options and a few option sets. Each run must end
// normally, with the console of a complete run; and vectrim's output must
// draw the same picture as its input: both are rendered with hp2xx in the
// same frame, and every inked pixel of one must lie within one pixel of an
// inked pixel of the other.
//
// Some drawings still differ, by design of vectrim or because hp2xx reads
// the input differently from a plotter; they are listed below with their
// reason, and must still differ, so that the table stays true. The corpus lives outside the repository: env HPGL_CORPUS, else
// ../shared/corpus beside the source tree; without it the tests report
// themselves skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/robustness_support.h"
#include "tests/run_program.h"

namespace hpgl::testing {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> corpusDir() {
  std::vector<std::string> candidates;
  if (const char* env = std::getenv("HPGL_CORPUS"); env && *env) candidates.push_back(env);
  candidates.push_back(CORPUS_DIR);
  for (const std::string& dir : candidates) {
    std::error_code error;
    if (fs::is_directory(dir, error)) return fs::canonical(dir).string();
  }
  return std::nullopt;
}

const char* const kNoCorpus = "no_corpus";

std::vector<std::string> corpusFiles() {
  std::vector<std::string> files;
  if (std::optional<std::string> dir = corpusDir()) {
    for (const fs::directory_entry& entry : fs::directory_iterator(*dir)) {
      std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(name);
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) files.push_back(kNoCorpus);
  return files;
}

// Drawings on which vectrim ends through its error handler, in every mode.
const std::map<std::string, std::string> kVectrimFailures = {
    // The file ends inside a label whose terminator never comes.
    {"hpgl2ps_test1h.hpgl", "Error No. 62 occured"},
};

// Drawings that vectrim's output draws differently, with the reason. The
// differences show in every mode.
const std::map<std::string, std::string> kPictureExemptions = {
    {"gen_fig2dev_house_plans.hpgl",
     "hp2xx draws some edged polygons (PA...;PM;PD...;PU;PM2;EP;) of vectrim's output with their closing edge, "
     "a long diagonal from the last point back to the first, and the same polygons of the input without it; "
     "vectrim passes the polygon and its EP on as read, behind the position prefix"},
    {"gen_gnuplot_pcl5_contour.plt",
     "the legend's labels are set in fonts chosen by SD (10.8 and 13.5 point), whose character cells vectrim "
     "does not know: a label after a relative move from the previous label's end (PR0,-60 for a superscript) "
     "is placed by the cells of SI/SR, so the legend's texts overprint; the contours are the same"},
    {"hp2xx_inter.hp",
     "the LT4 dash-dot curves are polylines whose pattern runs on from line to line; vectrim writes each line "
     "(or chain) after a pen-up move of its own, where the plotter starts the pattern again, so the dashes fall "
     "elsewhere"},
    {"hp2xx_lo.hp",
     "the line drawn from the end of a 14-character label starts 20 units apart (5 pixels differ): hp2xx "
     "advances the pen 113.9 units a character there, vectrim 112.5, 1.5 times the relative default width of "
     "0.75 % of the default scaling points, taken at IN as plotpic takes it"},
    {"tgoodhew_feature-exercise.plt",
     "hp2xx takes the pairs after RR700,800 for relative ones, so it draws the input's second half far off the "
     "page; vectrim's output returns to absolute mode (PA;) after RR and hp2xx draws it in place"},
};

const std::vector<std::vector<std::string>> kVectrimModes = {{},     {"/D"}, {"/S"},        {"/A"}, {"/N"},
                                                              {"/P"}, {"/D", "/S"}, {"/O"}, {"/O", "/D"}};
const std::vector<std::vector<std::string>> kPlotpicModes = {{}, {"/R"}, {"/L"}, {"/W100", "/H100"}};

std::string modeName(const std::vector<std::string>& mode) {
  std::string name;
  for (const std::string& word : mode) name += (name.empty() ? "" : " ") + word;
  return name.empty() ? "default" : name;
}

std::optional<std::string> findHp2xx() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  while (at <= dirs.size()) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(at, end - at) + "/hp2xx";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return std::nullopt;
}

// A bitmap read from hp2xx's PBM output (P4: rows of bits, 1 = ink).
struct Bitmap {
  int width = 0, height = 0;
  std::vector<unsigned char> ink;  // width * height, 0 or 1
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<std::size_t>(y) * width + x];
  }
};

std::optional<Bitmap> readPbm(const std::string& path) {
  std::string data = readFile(path);
  std::size_t at = 0;
  auto token = [&]() {
    for (;;) {
      while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
      if (at < data.size() && data[at] == '#') {
        while (at < data.size() && data[at] != '\n') ++at;
        continue;
      }
      break;
    }
    std::size_t start = at;
    while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
    return data.substr(start, at - start);
  };
  if (token() != "P4") return std::nullopt;
  Bitmap bitmap;
  bitmap.width = std::atoi(token().c_str());
  bitmap.height = std::atoi(token().c_str());
  ++at;  // the single blank before the bits
  std::size_t rowBytes = (static_cast<std::size_t>(bitmap.width) + 7) / 8;
  if (bitmap.width <= 0 || bitmap.height <= 0 || data.size() < at + rowBytes * bitmap.height) return std::nullopt;
  bitmap.ink.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height);
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      unsigned char byte = static_cast<unsigned char>(data[at + y * rowBytes + x / 8]);
      bitmap.ink[static_cast<std::size_t>(y) * bitmap.width + x] = (byte >> (7 - x % 8)) & 1;
    }
  }
  return bitmap;
}

// Inked pixels of `a` with no inked pixel of `b` within one pixel.
long farPixels(const Bitmap& a, const Bitmap& b) {
  long far = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (!a.at(x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx) near = b.at(x + dx, y + dy);
      }
      far += !near;
    }
  }
  return far;
}

// The HPGL coordinate range of a rendering, as hp2xx printed it.
struct Range {
  std::string x0, y0, x1, y1;
  bool operator==(const Range&) const = default;
};

struct Rendering {
  std::optional<Bitmap> bitmap;
  std::optional<Range> range;
};

// Renders with every pen black and 0.1 mm wide; with `frame` the drawing is
// placed in that coordinate range (hp2xx widens it to what is drawn).
Rendering render(const std::string& hp2xx, const std::string& input, const std::string& pbm,
                 const std::optional<Range>& frame, const std::string& dir) {
  std::vector<std::string> arguments = {"-m", "pbm", "-c", "11111111", "-p", "11111111", "-f", pbm};
  if (frame) {
    arguments.insert(arguments.end(), {"-x", frame->x0, "-X", frame->x1, "-y", frame->y0, "-Y", frame->y1});
  }
  arguments.push_back(input);
  LimitedResult r = runLimited(hp2xx, arguments, dir, 120);
  Rendering rendering;
  std::size_t at = r.console.find("Coordinate range: (");
  if (r.exitStatus != 0 || at == std::string::npos) return rendering;
  char x0[64], y0[64], x1[64], y1[64];
  if (std::sscanf(r.console.c_str() + at, "Coordinate range: (%63[^,], %63[^)]) ... (%63[^,], %63[^)])", x0, y0, x1,
                  y1) == 4) {
    rendering.range = Range{x0, y0, x1, y1};
  }
  rendering.bitmap = readPbm(pbm);
  return rendering;
}

// vectrim writes a dot as "PUx,y;PDx,y" (with /O "PUx,y;PDx,y;"). A
// plotter puts the pen down there; hp2xx draws nothing for a pen-down pair
// at the pen's position, only for a pen put down without one, so for the
// comparison each dot line gets a "PD;" before its pair.
std::string dotsForHp2xx(const std::string& output) {
  std::string text;
  std::size_t at = 0;
  while (at < output.size()) {
    std::size_t end = output.find("\r\n", at);
    end = end == std::string::npos ? output.size() : end + 2;
    std::string line = output.substr(at, end - at);
    std::size_t pd = line.find(";PD");
    std::size_t pairEnd = line.ends_with(";\r\n") ? line.size() - 3 : line.size() - 2;
    if (line.starts_with("PU") && pd != std::string::npos && line.ends_with("\r\n") &&
        line.substr(2, pd - 2) == line.substr(pd + 3, pairEnd - (pd + 3))) {
      line.insert(pd + 1, "PD;");
    }
    text += line;
    at = end;
  }
  return text;
}

class Corpus : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == kNoCorpus) GTEST_SKIP() << "no corpus: set HPGL_CORPUS or provide ../shared/corpus";
    input_ = *corpusDir() + "/" + GetParam();
    dir_ = makeScratchDir();
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::string input_, dir_;
};

TEST_P(Corpus, VectrimDrawsTheSamePicture) {
  const std::string& name = GetParam();
  std::optional<std::string> hp2xx = findHp2xx();
  auto failure = kVectrimFailures.find(name);
  auto exemption = kPictureExemptions.find(name);

  Rendering original;
  if (hp2xx && failure == kVectrimFailures.end()) {
    original = render(*hp2xx, input_, dir_ + "/in.pbm", std::nullopt, dir_);
    ASSERT_TRUE(original.range) << "hp2xx cannot render " << name;
    original = render(*hp2xx, input_, dir_ + "/in.pbm", original.range, dir_);
    ASSERT_TRUE(original.bitmap && original.range);
  }
  for (const std::vector<std::string>& mode : kVectrimModes) {
    SCOPED_TRACE(name + " " + modeName(mode));
    std::vector<std::string> arguments = {input_, "out.plt"};
    arguments.insert(arguments.end(), mode.begin(), mode.end());
    fs::remove(dir_ + "/out.plt");
    LimitedResult v = runLimited(kVectrimProgram, arguments, dir_, 60);
    ASSERT_FALSE(v.timedOut);
    ASSERT_EQ(v.signal, 0) << v.console;
    if (failure != kVectrimFailures.end()) {
      EXPECT_EQ(v.exitStatus, 1) << v.console;
      EXPECT_NE(v.console.find(" FATAL ERROR \n" + failure->second), std::string::npos) << v.console;
      continue;
    }
    ASSERT_EQ(v.exitStatus, 0) << v.console;
    EXPECT_TRUE(v.console.starts_with("\n Vectrim 0.13\n\nReading " + input_)) << v.console;
    EXPECT_NE(v.console.find(" different Pen(s) announced\n"), std::string::npos) << v.console;
    EXPECT_NE(v.console.find(" lines deleted or connected\n"), std::string::npos) << v.console;
    EXPECT_TRUE(v.console.ends_with(" Seconds needed\n")) << v.console;
    if (!hp2xx) continue;

    writeFile(dir_ + "/out-hp2xx.plt", dotsForHp2xx(readFile(dir_ + "/out.plt")));
    Rendering optimized = render(*hp2xx, dir_ + "/out-hp2xx.plt", dir_ + "/out.pbm", original.range, dir_);
    ASSERT_TRUE(optimized.bitmap && optimized.range) << "hp2xx cannot render the output";
    Rendering reference = original;
    if (optimized.range != original.range) {
      // The output reaches beyond the input's range: both in the wider frame.
      reference = render(*hp2xx, input_, dir_ + "/in2.pbm", optimized.range, dir_);
      ASSERT_TRUE(reference.bitmap);
    }
    bool sameSize = reference.bitmap->width == optimized.bitmap->width &&
                    reference.bitmap->height == optimized.bitmap->height;
    long lost = sameSize ? farPixels(*reference.bitmap, *optimized.bitmap) : -1;
    long added = sameSize ? farPixels(*optimized.bitmap, *reference.bitmap) : -1;
    bool same = lost == 0 && added == 0;
    if (exemption == kPictureExemptions.end()) {
      EXPECT_TRUE(same) << "pixels of the input not drawn: " << lost << ", pixels drawn beyond the input: " << added;
    } else {
      EXPECT_FALSE(same) << "exemption no longer needed: " << exemption->second;
    }
  }
  if (!hp2xx) GTEST_SKIP() << "hp2xx is not installed: pictures not compared";
}

TEST_P(Corpus, PlotpicConverts) {
  const std::string& name = GetParam();
  for (const std::vector<std::string>& mode : kPlotpicModes) {
    SCOPED_TRACE(name + " " + modeName(mode));
    std::vector<std::string> arguments = {input_, "out.pic"};
    arguments.insert(arguments.end(), mode.begin(), mode.end());
    fs::remove(dir_ + "/out.pic");
    LimitedResult p = runLimited(kPlotpicProgram, arguments, dir_, 60);
    ASSERT_FALSE(p.timedOut);
    ASSERT_EQ(p.signal, 0) << p.console;
    EXPECT_TRUE(p.console.starts_with("\n Plotpic 1.20a\n\nReading " + input_)) << p.console;
    if (name == "hpgl2ps_test1h.hpgl") {
      // The file ends inside a label whose terminator never comes.
      EXPECT_EQ(p.exitStatus, 1);
      EXPECT_TRUE(p.console.ends_with("\nError No. 62  occured\n")) << p.console;
      EXPECT_FALSE(fs::exists(dir_ + "/out.pic"));
      continue;
    }
    ASSERT_EQ(p.exitStatus, 0) << p.console;
    EXPECT_NE(p.console.find("\nwidth x height: "), std::string::npos) << p.console;
    EXPECT_NE(p.console.find("\nWriting out.pic"), std::string::npos) << p.console;
    if (mode == std::vector<std::string>{"/R"}) {
      EXPECT_NE(p.console.find("Rotating output for  90 Degrees "), std::string::npos) << p.console;
    }
    std::string picture = readFile(dir_ + "/out.pic");
    EXPECT_TRUE(picture.starts_with("%Output produced by Plotpic 1.20a on "));
    EXPECT_TRUE(picture.ends_with("\\end{picture}%\r\n"));
    // No coordinate or size is infinite or not a number (a label's text
    // cannot end in "}", which it escapes).
    EXPECT_EQ(picture.find("NAN}"), std::string::npos);
    EXPECT_EQ(picture.find("INF}"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Shared, Corpus, ::testing::ValuesIn(corpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& parameter) {
                           std::string name = parameter.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace hpgl::testing
