// The mnemonics of the HP-GL and HP-GL/2 command set, as plotters of both
// generations know them. A pair of capitals that is not one of them is text
// or garbage that the mnemonic search happened to meet, never a command.
#pragma once

#include <cstdint>
#include <span>

namespace hpgl {

// True when the pair (mnemonic("PA") == 'P' << 8 | 'A') is an HP-GL or
// HP-GL/2 command.
bool isHpglCommand(std::uint16_t pair);

// All of them, in alphabetical order.
std::span<const std::uint16_t> hpglCommands();

}  // namespace hpgl
