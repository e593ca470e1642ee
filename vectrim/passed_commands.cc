// The commands passed on: see passed_commands.h.
#include "vectrim/passed_commands.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/rounding.h"
#include "hpgl/number_conversion.h"
#include "hpgl/scanner.h"

namespace hpgl::vectrim {
namespace {

// A set of mnemonics, with a filter of 1024 bits in front of the search,
// one per pair of the letters' low five bits: PU and PD, most of a file's
// commands, are checked against several sets each, and leave after one
// look.
template <std::size_t N>
class PairSet {
 public:
  constexpr explicit PairSet(const std::array<std::uint16_t, N>& pairs) : pairs_(pairs) {
    for (std::uint16_t pair : pairs) filter_[slot(pair) / 64] |= std::uint64_t{1} << (slot(pair) % 64);
  }
  bool contains(std::uint16_t pair) const {
    const unsigned s = slot(pair);
    return (filter_[s / 64] >> (s % 64) & 1) != 0 && std::find(pairs_.begin(), pairs_.end(), pair) != pairs_.end();
  }

 private:
  static constexpr unsigned slot(std::uint16_t pair) { return (pair >> 8 & 31u) * 32 + (pair & 31u); }
  std::array<std::uint16_t, N> pairs_;
  std::array<std::uint64_t, 16> filter_{};
};

}  // namespace

bool endsSection(std::uint16_t pair) {
  static constexpr PairSet kPairs{std::array{mnemonic("IN"), mnemonic("DF"), mnemonic("IP"), mnemonic("IR"),
                                        mnemonic("SC"), mnemonic("RO"), mnemonic("IW"), mnemonic("PS"),
                                        mnemonic("PG"), mnemonic("FR"), mnemonic("AF"), mnemonic("AH"),
                                        mnemonic("BP")}};
  return kPairs.contains(pair);
}

bool drawsFromPen(std::uint16_t pair) {
  static constexpr PairSet kPairs{std::array{mnemonic("EA"), mnemonic("ER"), mnemonic("RA"), mnemonic("RR"),
                                        mnemonic("EW"), mnemonic("WG"), mnemonic("AT"), mnemonic("RT"),
                                        mnemonic("BZ"), mnemonic("BR"), mnemonic("FP"), mnemonic("EP"),
                                        mnemonic("PB")}};
  return kPairs.contains(pair);
}

bool drawsWithPenState(std::uint16_t pair) {
  static constexpr PairSet kPairs{std::array{mnemonic("AT"), mnemonic("RT"), mnemonic("BZ"), mnemonic("BR")}};
  return kPairs.contains(pair);
}

bool keepsLabelPen(std::uint16_t pair) {
  // Label settings, and the settings of lines and fills.
  static constexpr PairSet kPairs{std::array{
      mnemonic("LB"), mnemonic("CP"), mnemonic("SI"), mnemonic("SR"), mnemonic("DI"), mnemonic("DR"),
      mnemonic("DV"), mnemonic("DT"), mnemonic("SL"), mnemonic("CS"), mnemonic("CA"), mnemonic("SS"),
      mnemonic("SA"), mnemonic("ES"), mnemonic("LO"), mnemonic("CF"), mnemonic("TD"), mnemonic("LM"),
      mnemonic("SD"), mnemonic("AD"), mnemonic("LT"), mnemonic("PW"), mnemonic("PC"), mnemonic("NP"),
      mnemonic("UL"), mnemonic("LA"), mnemonic("WU"), mnemonic("TR"), mnemonic("FT"), mnemonic("PT"),
      mnemonic("CO"), mnemonic("VS"), mnemonic("TL")}};
  return kPairs.contains(pair);
}

bool changesLineLook(std::uint16_t pair) {
  static constexpr PairSet kPairs{std::array{mnemonic("PW"), mnemonic("WU"), mnemonic("PC"),
                                        mnemonic("NP"), mnemonic("LA"), mnemonic("UL")}};
  return kPairs.contains(pair);
}

bool isRelative(std::uint16_t pair) {
  static constexpr PairSet kPairs{std::array{mnemonic("ER"), mnemonic("RR"), mnemonic("RT"), mnemonic("BR")}};
  return kPairs.contains(pair);
}

std::vector<double> parameterNumbers(std::string_view parameters) {
  std::vector<double> numbers;
  std::size_t at = 0;
  while (at < parameters.size()) {
    std::size_t end = parameters.find_first_of(", ", at);
    if (end == std::string_view::npos) end = parameters.size();
    if (end > at) numbers.push_back(static_cast<double>(toFloat(convertNumberText(parameters.substr(at, end - at)))));
    at = end + 1;
  }
  return numbers;
}

PenPosition penAfter(std::uint16_t pair, std::string_view parameters, PenPosition from) {
  if (!drawsWithPenState(pair)) return from;
  std::vector<double> n = parameterNumbers(parameters);
  const bool relative = isRelative(pair);
  if (pair == mnemonic("AT") || pair == mnemonic("RT")) {
    // Through an intermediate point to the end point.
    if (n.size() < 4) return from;
    return relative ? PenPosition{from.x + n[2], from.y + n[3]} : PenPosition{n[2], n[3]};
  }
  // Curves of three control points each; a relative one starts where the
  // one before it ended.
  PenPosition pen = from;
  for (std::size_t k = 0; k + 6 <= n.size(); k += 6) {
    pen = relative ? PenPosition{pen.x + n[k + 4], pen.y + n[k + 5]} : PenPosition{n[k + 4], n[k + 5]};
  }
  return pen;
}

}  // namespace hpgl::vectrim
