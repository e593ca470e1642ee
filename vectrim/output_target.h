// vectrim's output file: created when reading starts and opened again
// for appending once per pen pass. In memory (tests, fuzzing) a string takes
// the place of the file, so the whole run can go without the file system.
#pragma once

#include <string>

#include "common/platform.h"

namespace hpgl::vectrim {

struct OutputTarget {
  std::string fileName;
  std::string* memory = nullptr;  // used instead of the file when set

  void open(OutputFile& file, OutputFile::Mode mode) const {
    if (memory == nullptr) {
      file.open(fileName, mode);
      return;
    }
    if (mode == OutputFile::Mode::kCreate) memory->clear();
    file.openMemory(memory);
  }
};

}  // namespace hpgl::vectrim
