// The plotpic program: HPGL to a LaTeX picture.
#include <csignal>
#include <cstdio>

#include "common/console.h"
#include "common/platform.h"
#include "plotpic/run.h"

int main(int argc, char** argv) {
  // An output beyond the process's file-size limit is a failing write
  // (EFBIG), reported like any other, not a signal that ends the program
  // without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  hpgl::Console console(stdout);
  return hpgl::plotpic::runPlotpic(hpgl::commandWords(argc, argv), console, hpgl::readKey);
}
