// End-to-end tests of the plotter commands beyond lines and labels: polygon
// mode and its fills (PM, FP, EP), fill types (FT), rectangles and wedges
// (EA, ER, RA, RR, EW, WG), the IW window and symbol mode (SM). Each case is an HPGL text
// after "IP0,0,1350,1350;", converted with /I so that the frame fixes the
// scale (1 picture unit = 10 plotter units), and the picture lines that
// follow \begin{picture}, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/plotpic_test_support.h"

namespace hpgl::testing {
namespace {

// The input is only the part of the HPGL text that differs between cases; expectPicture puts the
// common IP in front and adds /I. IN sets the scaling points back, so a case that sends it and
// draws afterwards repeats the IP, or its expected numbers would no longer hold.
struct Case {
  const char* title;
  const char* input;
  // An empty list means that nothing is drawn. The numbers in braces after the points of an
  // \emline run on through the whole picture, two to a line, and fills and labels take none, so
  // one vector more or less in a case renumbers all that follow. Labels come ahead of the vectors
  // whatever their place in the input, while fills keep theirs.
  std::vector<std::string> lines;  // between \begin{picture} and \end{picture}
};

// The picture's lines, CR LF removed, from the one after \begin{picture}
// to the one before \end{picture}.
std::vector<std::string> pictureBody(const std::string& picture) {
  std::vector<std::string> lines;
  bool inside = false;
  for (std::size_t at = 0; at < picture.size();) {
    std::size_t end = picture.find("\r\n", at);
    // A last line without CR LF runs to the end of the text; the next start then lies two past the
    // size, which ends the loop.
    if (end == std::string::npos) end = picture.size();
    std::string line = picture.substr(at, end - at);
    at = end + 2;
    // The order of these three tests keeps both frame lines out of the result: the end line leaves
    // the loop before it can be stored, and the begin line sets the flag only after the store has
    // been passed.
    if (line == "\\end{picture}%") break;
    if (inside) lines.push_back(line);
    // Only the start is compared because the picture's size follows on the same line, as in
    // \begin{picture}(135.00,0.00)%.
    if (line.starts_with("\\begin{picture}")) inside = true;
  }
  return lines;
}

// Converts the input in a scratch directory of its own and returns the body of the picture. Both
// file names are relative to that directory, and the options follow them on the command line.
std::vector<std::string> convert(const std::string& input, const std::vector<std::string>& options) {
  std::string dir = makeScratchDir();
  writeFile(dir + "/in.plt", input);
  std::vector<std::string> arguments{"in.plt", "in.pic"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  ProgramResult result = runProgram(kPlotpic, arguments, dir);
  // This check does not stop the test, so the picture is still read after a failed run; the
  // console text is added to the message to show why the run failed.
  EXPECT_EQ(result.exitStatus, 0) << result.console;
  return pictureBody(readFile(dir + "/in.pic"));
}

// The vectors are compared whole, so a line too many or in another place fails as well as a wrong
// one. The title is part of the message because a failure is reported at this line, not at the
// case it belongs to.
void expectPicture(const Case& c) {
  EXPECT_EQ(convert(std::string("IP0,0,1350,1350;") + c.input, {"/I"}), c.lines) << c.title;
}

// PM, FP and EP.
TEST(PlotpicPlotterCommands, PolygonMode) {
  // A polygon of several parts is written as one \polyfill line for each part: {+} says that more
  // follow, and the last carries the rule, e for even-odd or n for non-zero. In the line pattern
  // case the P1-P2 diagonal is 1909.2, so LT2,5 gives a pattern of 95.5 with a dash of 47.7. The
  // fourth dash starts at 28.64, has 1.36 on the first edge and so goes on for 3.41 up the second;
  // starting the pattern afresh at the corner would give 4.77 there.
  const Case cases[] = {
      {"the PDs of a polygon are not drawn; FP fills it, a hole by the even-odd rule",
       "PU100,100;PM0;PD900,100,900,900,100,900,100,100;PU300,300;PD600,300,600,600,300,600;PM2;FP;",
       {"\\polyfill{+}(10.00,10.00)(90.00,10.00)(90.00,90.00)(10.00,90.00)%",
        "\\polyfill{e}(30.00,30.00)(60.00,30.00)(60.00,60.00)(30.00,60.00)%"}},
      {"FP1 fills by the non-zero rule",
       "PU100,100;PM0;PD900,100,900,900;PM2;FP1;",
       {"\\polyfill{n}(10.00,10.00)(90.00,10.00)(90.00,90.00)%"}},
      {"EP draws the pen-down edges, the closing edge only when the pen is down at PM2",
       "PU100,100;PM0;PD900,100,900,900;PU;PM2;EP;PU1000,1000;PM0;PD1200,1000,1200,1200;PM2;EP;",
       {"\\emline{10.00}{10.00}{1}{90.00}{10.00}{2}%",
        "\\emline{90.00}{10.00}{3}{90.00}{90.00}{4}%",
        "\\emline{100.00}{100.00}{5}{120.00}{100.00}{6}%",
        "\\emline{120.00}{100.00}{7}{120.00}{120.00}{8}%",
        "\\emline{120.00}{120.00}{9}{100.00}{100.00}{10}%"}},
      {"PM1 closes a subpolygon; a circle is a subpolygon of its own",
       "PU100,100;PM0;PD200,100,200,200;PM1;PU500,500;CI100,90;PM2;FP;EP;",
       {"\\polyfill{+}(10.00,10.00)(20.00,10.00)(20.00,20.00)%",
        "\\polyfill{e}(60.00,50.00)(50.00,60.00)(40.00,50.00)(50.00,40.00)%",
        "\\emline{10.00}{10.00}{1}{20.00}{10.00}{2}%",
        "\\emline{20.00}{10.00}{3}{20.00}{20.00}{4}%",
        "\\emline{20.00}{20.00}{5}{10.00}{10.00}{6}%",
        "\\emline{60.00}{50.00}{7}{50.00}{60.00}{8}%",
        "\\emline{50.00}{60.00}{9}{40.00}{50.00}{10}%",
        "\\emline{40.00}{50.00}{11}{50.00}{40.00}{12}%",
        "\\emline{50.00}{40.00}{13}{60.00}{50.00}{14}%"}},
      {"FP and EP in polygon mode, and PM2 without PM0, do nothing",
       "PU100,100;PM0;PD200,100,200,200;FP;EP;PM2;PM2;FP;",
       {"\\polyfill{e}(10.00,10.00)(20.00,10.00)(20.00,20.00)%"}},
      {"EP keeps the line pattern running along joined edges",
       "LT2,5;PU0,0;PM0;PD300,0,300,300;PM2;EP;",
       {"\\emline{0.00}{0.00}{1}{4.77}{0.00}{2}%",
        "\\emline{9.55}{0.00}{3}{14.32}{0.00}{4}%",
        "\\emline{19.09}{0.00}{5}{23.86}{0.00}{6}%",
        "\\emline{28.64}{0.00}{7}{30.00}{0.00}{8}%",
        "\\emline{30.00}{0.00}{9}{30.00}{3.41}{10}%",
        "\\emline{30.00}{8.18}{11}{30.00}{12.96}{12}%",
        "\\emline{30.00}{17.73}{13}{30.00}{22.50}{14}%",
        "\\emline{30.00}{27.28}{15}{30.00}{30.00}{16}%",
        "\\emline{30.00}{30.00}{17}{28.55}{28.55}{18}%",
        "\\emline{25.18}{25.18}{19}{21.80}{21.80}{20}%",
        "\\emline{18.43}{18.43}{21}{15.05}{15.05}{22}%",
        "\\emline{11.68}{11.68}{23}{8.30}{8.30}{24}%",
        "\\emline{4.93}{4.93}{25}{1.55}{1.55}{26}%"}},
  };
  // Each case is a run of its own, so no line type, window or pen position carries over to the
  // next, and a mismatch does not keep the later cases from running.
  for (const Case& c : cases) expectPicture(c);
}

// FT with FP and RA.
TEST(PlotpicPlotterCommands, FillTypes) {
  // A hatch line on the lower edge of an area is drawn and one on its upper edge is not: the
  // square 600 high has lines at 0 to 50 but none at 60, and its hole from 20 to 40 splits the
  // lines at 20 and 30 but not the one at 40. Under SC-5,130 a user unit is 10 plotter units and
  // user 0 lies at 50, so hatch lines at 100 and 200 come out at 5.00 and 15.00. At 45 degrees a
  // spacing of 100 meets the axis every 141.4, hence 14.14.
  const Case cases[] = {
      {"FT3 hatches at the spacing and angle given",
       "FT3,100,0;PU0,0;RA300,250;",
       {"\\emline{0.00}{0.00}{1}{30.00}{0.00}{2}%",
        "\\emline{0.00}{10.00}{3}{30.00}{10.00}{4}%",
        "\\emline{0.00}{20.00}{5}{30.00}{20.00}{6}%"}},
      {"under SC the spacing is in user units and the lines pass through the plotter's origin",
       "SC-5,130,-5,130;FT3,10,0;PU0,0;RA30,25;",
       {"\\emline{0.00}{5.00}{1}{30.00}{5.00}{2}%",
        "\\emline{0.00}{15.00}{3}{30.00}{15.00}{4}%"}},
      {"FT4 cross-hatches",
       "FT4,100,45;PU0,0;RA200,200;",
       {"\\emline{14.14}{0.00}{1}{20.00}{5.86}{2}%",
        "\\emline{0.00}{0.00}{3}{20.00}{20.00}{4}%",
        "\\emline{0.00}{14.14}{5}{5.86}{20.00}{6}%",
        "\\emline{20.00}{8.28}{7}{8.28}{20.00}{8}%",
        "\\emline{14.14}{0.00}{9}{0.00}{14.14}{10}%"}},
      {"FT3 without spacing: 1 % of the P1-P2 diagonal; FT; is solid again",
       "FT3;PU0,0;RA40,40;FT;RA20,20;",
       {"\\emline{0.00}{0.00}{1}{4.00}{0.00}{2}%",
        "\\emline{0.00}{1.91}{3}{4.00}{1.91}{4}%",
        "\\emline{0.00}{3.82}{5}{4.00}{3.82}{6}%",
        "\\polyfill{e}(0.00,0.00)(2.00,0.00)(2.00,2.00)(0.00,2.00)%"}},
      {"FT2 is solid; an unknown type changes nothing",
       "FT3,100;FT2;FT7;PU0,0;RA100,100;",
       {"\\polyfill{e}(0.00,0.00)(10.00,0.00)(10.00,10.00)(0.00,10.00)%"}},
      {"hatching by the non-zero rule keeps a hole of opposite direction",
       "FT3,100;PU0,0;PM0;PD600,0,600,600,0,600;PU200,200;PD200,400,400,400,400,200;PM2;FP1;",
       {"\\emline{0.00}{0.00}{1}{60.00}{0.00}{2}%",
        "\\emline{0.00}{10.00}{3}{60.00}{10.00}{4}%",
        "\\emline{0.00}{20.00}{5}{20.00}{20.00}{6}%",
        "\\emline{40.00}{20.00}{7}{60.00}{20.00}{8}%",
        "\\emline{0.00}{30.00}{9}{20.00}{30.00}{10}%",
        "\\emline{40.00}{30.00}{11}{60.00}{30.00}{12}%",
        "\\emline{0.00}{40.00}{13}{60.00}{40.00}{14}%",
        "\\emline{0.00}{50.00}{15}{60.00}{50.00}{16}%"}},
  };
  for (const Case& c : cases) expectPicture(c);
}

// EA, ER, RA, RR, EW and WG.
TEST(PlotpicPlotterCommands, RectanglesAndWedges) {
  // Corners run from the pen along x first, so ER-100,100 goes left and then up. The wedge
  // WG100,180,-100,30 has its arc points at 180, 150, 120, 90 and 80 degrees: three chords of 30
  // and a last one of 10, which ends at (51.74,59.85). The PD after a shape starts at the old pen
  // position, which shows that the shape has not moved the pen.
  const Case cases[] = {
      {"EA draws the edges and the pen stays",
       "PU100,100;EA300,200;PD400,100;",
       {"\\emline{10.00}{10.00}{1}{30.00}{10.00}{2}%",
        "\\emline{30.00}{10.00}{3}{30.00}{20.00}{4}%",
        "\\emline{30.00}{20.00}{5}{10.00}{20.00}{6}%",
        "\\emline{10.00}{20.00}{7}{10.00}{10.00}{8}%",
        "\\emline{10.00}{10.00}{9}{40.00}{10.00}{10}%"}},
      {"ER is relative to the pen",
       "PU500,500;ER-100,100;",
       {"\\emline{50.00}{50.00}{1}{40.00}{50.00}{2}%",
        "\\emline{40.00}{50.00}{3}{40.00}{60.00}{4}%",
        "\\emline{40.00}{60.00}{5}{50.00}{60.00}{6}%",
        "\\emline{50.00}{60.00}{7}{50.00}{50.00}{8}%"}},
      {"RA and RR fill",
       "PU100,100;RA300,200;PU500,500;RR-100,100;",
       {"\\polyfill{e}(10.00,10.00)(30.00,10.00)(30.00,20.00)(10.00,20.00)%",
        "\\polyfill{e}(50.00,50.00)(40.00,50.00)(40.00,60.00)(50.00,60.00)%"}},
      {"EW: radii and chords; WG fills clockwise with a shorter last chord",
       "PU500,500;EW200,0,90,45;WG100,180,-100,30;PD600,600;",
       {"\\emline{50.00}{50.00}{1}{70.00}{50.00}{2}%",
        "\\emline{70.00}{50.00}{3}{64.14}{64.14}{4}%",
        "\\emline{64.14}{64.14}{5}{50.00}{70.00}{6}%",
        "\\emline{50.00}{70.00}{7}{50.00}{50.00}{8}%",
        "\\polyfill{e}(50.00,50.00)(40.00,50.00)(41.34,55.00)(45.00,58.66)(50.00,60.00)(51.74,59.85)%",
        "\\emline{50.00}{50.00}{9}{60.00}{60.00}{10}%"}},
      {"a whole turn is a circle without radii",
       "PU500,500;EW100,0,360,90;",
       {"\\emline{60.00}{50.00}{1}{50.00}{60.00}{2}%",
        "\\emline{50.00}{60.00}{3}{40.00}{50.00}{4}%",
        "\\emline{40.00}{50.00}{5}{50.00}{40.00}{6}%",
        "\\emline{50.00}{40.00}{7}{60.00}{50.00}{8}%"}},
      {"rectangles and wedges do nothing in polygon mode",
       "PU0,0;PM0;EA100,100;RA100,100;EW100,0,90;WG100,0,90;PM2;EP;",
       {}},
  };
  for (const Case& c : cases) expectPicture(c);
}

// IW.
TEST(PlotpicPlotterCommands, Window) {
  // Under SC-10,125 user 0 lies at plotter unit 100. The line to user 100 aims at plotter unit
  // 1100 and is cut at 600, which is 500 from user 0 and so 50.00 in the picture. In the last case
  // the dots of LT1,10 are 190.9 apart; the second falls beyond the window's edge at 150, and only
  // the one at the start is left.
  const Case cases[] = {
      {"IW cuts vectors, drops those outside, cuts fills, drops labels starting outside; IW; and IN end it",
       "IW200,200,800,800;PU0,500;PD1000,500;PU300,300;PD400,400;PU0,0;PD100,100;PU900,900;LBout\x03PU500,500;LBin\x03PU0,0;RA1000,300;IW;PU0,1000;PD100,1000;IW100,100,200,200;IN;IP0,0,1350,1350;PU0,1100;PD100,1100;",
       {"\\put(50.00,50.00){\\makebox(18.75,0)[bl]{\\smash{\\fontsize{25}{25} \\selectfont in}}}%",
        "\\emline{20.00}{50.00}{1}{80.00}{50.00}{2}%",
        "\\emline{30.00}{30.00}{3}{40.00}{40.00}{4}%",
        "\\polyfill{e}(20.00,20.00)(80.00,20.00)(80.00,30.00)(20.00,30.00)%",
        "\\emline{0.00}{100.00}{5}{10.00}{100.00}{6}%",
        "\\emline{0.00}{110.00}{7}{10.00}{110.00}{8}%"}},
      {"the window stays in plotter units under SC, whose offset the coordinates leave out",
       "SC-10,125,-10,125;IW0,0,600,600;PU5,5;PD100,100;",
       {"\\emline{5.00}{5.00}{1}{50.00}{50.00}{2}%"}},
      {"corners in any order; an IW with two parameters changes nothing",
       "IW800,800,200,200;IW0,0;PU0,0;PD1000,1000;",
       {"\\emline{20.00}{20.00}{1}{80.00}{80.00}{2}%"}},
      {"hatch lines and dots are cut too",
       "IW0,0,150,1000;FT3,100;PU0,0;RA300,250;LT1,10;PU0,500;PD300,500;",
       {"\\emline{0.00}{0.00}{1}{15.00}{0.00}{2}%",
        "\\emline{0.00}{10.00}{3}{15.00}{10.00}{4}%",
        "\\emline{0.00}{20.00}{5}{15.00}{20.00}{6}%",
        "\\emline{0.00}{50.00}{7}{0.10}{50.00}{8}%"}},
  };
  for (const Case& c : cases) expectPicture(c);
}

// SM.
TEST(PlotpicPlotterCommands, SymbolMode) {
  // In this size the label starts 10 plotter units left of and below the point, so a symbol for
  // (100,100) is put at (9.00,9.00). PR also governs the PD after it: PD0,100 leads from (200,100)
  // to (200,200). After SM; the line to (400,400) is still drawn, but gets no symbol.
  const Case cases[] = {
      {"a centred symbol on every point of PA, PR, PU and PD, in the current size; SM; ends it",
       "SI0.05,0.05;SM*;PU100,100;PR100,0;PD0,100;PA300,300;SM;PA400,400;",
       {"\\put(9.00,9.00){\\makebox(2.00964622497559,0)[bl]{\\smash{\\fontsize{9}{9} \\selectfont *}}}%",
        "\\put(19.00,9.00){\\makebox(2.00964622497559,0)[bl]{\\smash{\\fontsize{9}{9} \\selectfont *}}}%",
        "\\put(19.00,19.00){\\makebox(2.00964622497559,0)[bl]{\\smash{\\fontsize{9}{9} \\selectfont *}}}%",
        "\\put(29.00,29.00){\\makebox(2.00964622497559,0)[bl]{\\smash{\\fontsize{9}{9} \\selectfont *}}}%",
        "\\emline{20.00}{10.00}{1}{20.00}{20.00}{2}%",
        "\\emline{20.00}{20.00}{3}{30.00}{30.00}{4}%",
        "\\emline{30.00}{30.00}{5}{40.00}{40.00}{6}%"}},
      {"the points of an encoded polyline (PE) get symbols too",
       "SI0.05,0.05;SM*;PE7<=GeGeGe_;",
       {"\\put(9.00,9.00){\\makebox(2.00964622497559,0)[bl]{\\smash{\\fontsize{9}{9} \\selectfont *}}}%",
        "\\put(19.00,9.00){\\makebox(2.00964622497559,0)[bl]{\\smash{\\fontsize{9}{9} \\selectfont *}}}%",
        "\\emline{10.00}{10.00}{1}{20.00}{10.00}{2}%"}},
      {"the symbol is the one character after SM; IN ends symbol mode",
       "SI0.05,0.05;SMY PU500,500;IN;IP0,0,1350,1350;PU600,600;",
       {"\\put(49.00,49.00){\\makebox(2.00964622497559,0)[bl]{\\smash{\\fontsize{9}{9} \\selectfont Y}}}%"}},
      {"no symbols in polygon mode; a symbol centred outside the IW window is dropped",
       "SI0.05,0.05;SMx;PU100,100;PM0;PD200,100;PM2;IW0,0,300,300;PU290,200;PU320,200;",
       {"\\put(9.00,9.00){\\makebox(2.00964622497559,0)[bl]{\\smash{\\fontsize{9}{9} \\selectfont x}}}%",
        "\\put(28.00,19.00){\\makebox(2.00964622497559,0)[bl]{\\smash{\\fontsize{9}{9} \\selectfont x}}}%"}},
  };
  for (const Case& c : cases) expectPicture(c);
}

// A fill is written where it was made among the vectors and pen changes: a
// pen chosen after it does not apply to it, one chosen before does, also
// after the last vector.
TEST(PlotpicPlotterCommands, FillsAmongPenChanges) {
  // The second and third vectors' worth of pens show both orders: SP2 and SP4 are followed only by
  // a fill, and their thickness is still written ahead of it. SP5 has nothing after it and leaves
  // no lines.
  std::vector<std::string> expected = {
      "\\emline{0.00}{0.00}{1}{10.00}{0.00}{2}%",
      "\\polyfill{e}(0.00,0.00)(10.00,0.00)(10.00,10.00)(0.00,10.00)%",
      "\\special{em:linewidth .20pt}%",
      "\\linethickness{ .20pt}%",
      "\\polyfill{e}(20.00,0.00)(30.00,0.00)(30.00,10.00)(20.00,10.00)%",
      "\\special{em:linewidth .30pt}%",
      "\\linethickness{ .30pt}%",
      "\\emline{40.00}{0.00}{3}{50.00}{0.00}{4}%",
      "\\special{em:linewidth .40pt}%",
      "\\linethickness{ .40pt}%",
      "\\polyfill{e}(60.00,0.00)(70.00,0.00)(70.00,10.00)(60.00,10.00)%",
  };
  EXPECT_EQ(convert("IP0,0,1350,1350;SP1;PU0,0;PD100,0;PU0,0;RA100,100;SP2;PU200,0;RA300,100;SP3;PU400,0;"
                    "PD500,0;SP4;PU600,0;RA700,100;SP5;",
                    {"/I", "/P0.10.20.30.40.50.6"}),
            expected);
}

// /R turns a fill with the rest of the drawing.
TEST(PlotpicPlotterCommands, FillsTurnWithTheDrawing) {
  // A quarter turn takes (x,y) to (135-y,x), so the corner (50.00,20.00) becomes (115.00,50.00).
  // The corners keep their order.
  EXPECT_EQ(convert("IP0,0,1350,1350;PU0,0;RA500,200;", {"/I", "/R"}),
            std::vector<std::string>{"\\polyfill{e}(135.00,0.00)(135.00,50.00)(115.00,50.00)(115.00,0.00)%"});
}

// A fill widens the picture as its lines would.
TEST(PlotpicPlotterCommands, FillsWidenThePicture) {
  std::string dir = makeScratchDir();
  // There is no IP and no /I here, so the size comes from what is drawn. The line alone is 100
  // wide and flat; with the fill the drawing is 1000 by 500, and scaling 1000 to the width of 135
  // makes the height 67.50.
  writeFile(dir + "/in.plt", "PU0,0;PD100,0;PU0,0;RA1000,500;");
  ProgramResult result = runProgram(kPlotpic, {"in.plt", "in.pic"}, dir);
  EXPECT_NE(result.console.find("width x height: 135.00 x 67.50 mm"), std::string::npos) << result.console;
}

}  // namespace
}  // namespace hpgl::testing
