// The plotpic program: HPGL to a LaTeX picture.
#include <cstdio>

#include "common/console.h"
#include "common/platform.h"
#include "plotpic/run.h"

int main(int argc, char** argv) {
  hpgl::Console console(stdout);
  return hpgl::plotpic::runPlotpic(hpgl::commandWords(argc, argv), console, hpgl::readKey);
}
