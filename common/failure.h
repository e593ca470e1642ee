// The one failure mechanism of both programs: code anywhere raises a failure
// number, and the program's single handler (in the run that main calls)
// reports it and ends the run. Numbers are those the programs print;
// file-system failures without a message of their own carry the system's
// errno value.
#pragma once

#include <new>

namespace hpgl {

struct Failure {
  int number;
  // An errno value from the file system, printed in the "Error No." line
  // even where it equals one of the programs' own message numbers.
  bool systemError = false;
};

namespace failure {
inline constexpr int kNotEnoughMemory = 7;
inline constexpr int kDivisionByZero = 11;
inline constexpr int kInternalError = 51;
inline constexpr int kDiskFull = 61;
inline constexpr int kReadPastEnd = 62;
}  // namespace failure

// The exit status of a run that a failure ended.
inline constexpr int kEndedByFailure = 1;

[[noreturn]] inline void raiseFailure(int number) { throw Failure{number}; }
[[noreturn]] inline void raiseSystemFailure(int error) { throw Failure{error, true}; }

// Double division does not trap, so a zero divisor is tested here.
inline double divideOrFail(double numerator, double denominator) {
  if (denominator == 0) raiseFailure(failure::kDivisionByZero);
  return numerator / denominator;
}

// The failure that the exception being handled stands for: a Failure itself,
// 7 for exhausted memory, 51 for anything else. Only inside a catch block.
inline Failure currentFailure() {
  try {
    throw;
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure{failure::kNotEnoughMemory};
  } catch (...) {
    return Failure{failure::kInternalError};
  }
}

}  // namespace hpgl
