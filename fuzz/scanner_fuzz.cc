// Fuzz target for the HPGL scanner: drives every reader of both widths
// (vectrim's float scanner with int32 coordinates, plotpic's double one),
// the point lists and PE's encoded polylines on arbitrary bytes. Which reader runs after a mnemonic is chosen by the
// mnemonic's letters, so the input alone steers the calls. The only failure
// a reader may raise is the read past the end (62); every reader must
// consume input, so a run is linear in the input. A number read is checked
// against the general conversion of its collected text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "fuzz/fuzz_support.h"
#include "hpgl/encoded_polyline.h"
#include "hpgl/number_conversion.h"
#include "hpgl/pen_state.h"
#include "hpgl/point_list.h"
#include "hpgl/scanner.h"

namespace {

using hpgl::fuzzing::check;

template <typename Coordinate>
struct FuzzPoint {
  Coordinate x{}, y{};
};

// readNumber without its fast ways: the number text collected from
// `position` on and given to the general conversion; sets where reading
// ends. Returns false when the input ends first (failure 62).
bool collectedNumber(std::string_view input, std::size_t position, double& value, std::size_t& end) {
  char c;
  do {
    if (position >= input.size()) return false;
    c = input[position++];
    if (c == ';' || (c >= 'A' && c <= 'Z')) {
      value = 0;
      end = position;
      return true;
    }
  } while (!hpgl::HpglScanner<float>::isNumberStart(c) && position < input.size());
  if (position >= input.size()) return false;
  const std::size_t start = position - 1;
  std::size_t p = position;
  while (p < input.size() - 1 && !hpgl::HpglScanner<float>::endsNumber(input[p])) ++p;
  value = hpgl::convertNumberText(input.substr(start, p - start));
  end = p + 1;
  return true;
}

template <typename Scanner, typename Coordinate>
void drive(std::string_view input, char initialCurrent) {
  Scanner scanner(input, initialCurrent);
  hpgl::PenState<FuzzPoint<Coordinate>> pen;
  auto readCoordinate = [&](int axis) -> Coordinate {
    if constexpr (std::is_same_v<Coordinate, std::int32_t>) {
      (void)axis;
      return scanner.readInteger();
    } else {
      return static_cast<Coordinate>(scanner.readNumber()) * (axis == 0 ? 1.5 : -0.25);
    }
  };
  auto moveTo = [&](Coordinate x, Coordinate y) { pen.position = {x, y}; };
  try {
    for (;;) {
      std::size_t before = scanner.offset();
      auto found = scanner.nextMnemonic();
      if (!found) {
        check(scanner.exhausted());
        return;
      }
      check(scanner.offset() > before);
      check(Scanner::isCapital(static_cast<char>(*found >> 8)));
      std::size_t start = scanner.offset();
      switch (*found % 11) {
        case 0: {
          // Bit for bit the value of the general conversion of the text.
          double expected = 0;
          std::size_t end = 0;
          const bool complete = collectedNumber(input, scanner.offset(), expected, end);
          auto value = scanner.readNumber();
          check(complete);
          using Number = decltype(value);
          Number want;
          if constexpr (std::is_same_v<Number, float>) {
            want = hpgl::toFloat(expected);
          } else {
            want = expected;
          }
          check(std::memcmp(&value, &want, sizeof value) == 0 || (std::isnan(value) && std::isnan(want)));
          check(scanner.offset() == end);
          break;
        }
        case 1:
          (void)scanner.readInteger();
          break;
        case 2:
          pen.relativeMode = (*found & 1) != 0;
          pen.movePending = (*found & 2) != 0;
          pen.penUp = (*found & 4) != 0;
          hpgl::readPointList(scanner, pen, readCoordinate, moveTo, moveTo);
          break;
        case 3: {
          std::string token = scanner.readToken();
          check(!token.empty());
          char last = token.back();
          check(scanner.exhausted() || (last >= 'A' && last <= 'Y') || last == ',' || last == ';');
          break;
        }
        case 4: {
          std::string text = scanner.readLabelText();
          check(!text.empty() && text.back() == scanner.labelTerminator);
          break;
        }
        case 5:
          scanner.setLabelTerminator(scanner.readRaw());
          break;
        case 6:
          scanner.resetLabelTerminator();
          check(scanner.labelTerminator == hpgl::kDefaultLabelTerminator);
          break;
        case 7:
          scanner.readCharacter();
          break;
        case 8:
          while (scanner.hasMoreParameters()) (void)scanner.readNumber();
          break;
        case 9: {
          // PE's data up to its ";": every pair is finite, and the pen is up
          // exactly when the last pair moved.
          bool anyPair = false, lastMoved = false;
          auto toCoordinate = [](int, double value) -> Coordinate {
            check(std::isfinite(value));
            if constexpr (std::is_same_v<Coordinate, std::int32_t>) {
              return hpgl::roundToInt32(value);
            } else {
              return value;
            }
          };
          auto onPair = [&](bool moved) {
            return [&, moved](Coordinate x, Coordinate y) {
              anyPair = true;
              lastMoved = moved;
              moveTo(x, y);
            };
          };
          bool penUpBefore = pen.penUp;
          hpgl::readEncodedPolyline(scanner, pen, toCoordinate, onPair(true), onPair(false), [](std::int64_t) {});
          check(scanner.current == ';');
          check(pen.penUp == (anyPair ? lastMoved : penUpBefore));
          break;
        }
        default:
          // No reader: the next search starts from the mnemonic's second letter.
          break;
      }
      if ((*found % 11 < 8 && *found % 11 != 6) || *found % 11 == 9) check(scanner.offset() > start);
    }
  } catch (const hpgl::Failure& failure) {
    check(failure.number == hpgl::failure::kReadPastEnd);
    check(scanner.exhausted());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  drive<hpgl::HpglScanner<float>, std::int32_t>(input, '\0');
  drive<hpgl::HpglScanner<double>, double>(input, ' ');
  // The conversion alone, on the whole input as one number text.
  double value = hpgl::convertNumberText(input);
  // Sign, digits, point and exponent never make a NaN (0e999 is 0).
  check(!std::isnan(value));
  return 0;
}
