// The vectrim program: joins the collinear lines of an HPGL plot file.
#include <cstdio>

#include "common/console.h"
#include "common/platform.h"
#include "vectrim/run.h"

int main(int argc, char** argv) {
  hpgl::Console console(stdout);
  return hpgl::vectrim::runVectrim(hpgl::commandWords(argc, argv), console, hpgl::readKey);
}
