// The failure that a piece of code raises, for tests that expect one.
#pragma once

#include "common/failure.h"

namespace hpgl::testing {

// The number of the Failure that `action` raises, or 0 when it ends normally.
template <typename Action>
int failureNumberOf(Action&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number;
  }
  return 0;
}

}  // namespace hpgl::testing
