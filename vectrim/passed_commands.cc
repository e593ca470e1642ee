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

template <std::size_t N>
bool isOneOf(std::uint16_t pair, const std::array<std::uint16_t, N>& pairs) {
  return std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
}

}  // namespace

bool endsSection(std::uint16_t pair) {
  static constexpr std::array kPairs = {mnemonic("IN"), mnemonic("DF"), mnemonic("IP"), mnemonic("IR"),
                                        mnemonic("SC"), mnemonic("RO"), mnemonic("IW"), mnemonic("PS"),
                                        mnemonic("PG"), mnemonic("FR"), mnemonic("AF"), mnemonic("AH"),
                                        mnemonic("BP")};
  return isOneOf(pair, kPairs);
}

bool drawsFromPen(std::uint16_t pair) {
  static constexpr std::array kPairs = {mnemonic("EA"), mnemonic("ER"), mnemonic("RA"), mnemonic("RR"),
                                        mnemonic("EW"), mnemonic("WG"), mnemonic("AT"), mnemonic("RT"),
                                        mnemonic("BZ"), mnemonic("BR"), mnemonic("FP"), mnemonic("EP"),
                                        mnemonic("PB")};
  return isOneOf(pair, kPairs);
}

bool drawsWithPenState(std::uint16_t pair) {
  static constexpr std::array kPairs = {mnemonic("AT"), mnemonic("RT"), mnemonic("BZ"), mnemonic("BR")};
  return isOneOf(pair, kPairs);
}

bool keepsLabelPen(std::uint16_t pair) {
  // Label settings, and the settings of lines and fills.
  static constexpr std::array kPairs = {
      mnemonic("LB"), mnemonic("CP"), mnemonic("SI"), mnemonic("SR"), mnemonic("DI"), mnemonic("DR"),
      mnemonic("DV"), mnemonic("DT"), mnemonic("SL"), mnemonic("CS"), mnemonic("CA"), mnemonic("SS"),
      mnemonic("SA"), mnemonic("ES"), mnemonic("LO"), mnemonic("CF"), mnemonic("TD"), mnemonic("LM"),
      mnemonic("SD"), mnemonic("AD"), mnemonic("LT"), mnemonic("PW"), mnemonic("PC"), mnemonic("NP"),
      mnemonic("UL"), mnemonic("LA"), mnemonic("WU"), mnemonic("TR"), mnemonic("FT"), mnemonic("PT"),
      mnemonic("CO"), mnemonic("VS"), mnemonic("TL")};
  return isOneOf(pair, kPairs);
}

bool changesLineLook(std::uint16_t pair) {
  static constexpr std::array kPairs = {mnemonic("PW"), mnemonic("WU"), mnemonic("PC"),
                                        mnemonic("NP"), mnemonic("LA"), mnemonic("UL")};
  return isOneOf(pair, kPairs);
}

bool isRelative(std::uint16_t pair) {
  static constexpr std::array kPairs = {mnemonic("ER"), mnemonic("RR"), mnemonic("RT"), mnemonic("BR")};
  return isOneOf(pair, kPairs);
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
