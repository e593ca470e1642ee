// The HP-GL and HP-GL/2 command set: see command_set.h.
#include "hpgl/command_set.h"

#include <algorithm>
#include <array>

#include "hpgl/scanner.h"

namespace hpgl {
namespace {

// HP-GL (the 7470A to 7586B and DraftMaster plotters, with their output,
// digitizing and buffer commands) and HP-GL/2 (with its PCL 5 and RTL
// additions). Kept in alphabetical order: the lookup searches it.
constexpr std::array kCommands = {
    mnemonic("AA"), mnemonic("AC"), mnemonic("AD"), mnemonic("AF"), mnemonic("AH"), mnemonic("AP"),
    mnemonic("AR"), mnemonic("AS"), mnemonic("AT"), mnemonic("BL"), mnemonic("BP"), mnemonic("BR"),
    mnemonic("BZ"), mnemonic("CA"), mnemonic("CC"), mnemonic("CF"), mnemonic("CI"), mnemonic("CM"),
    mnemonic("CO"), mnemonic("CP"), mnemonic("CR"), mnemonic("CS"), mnemonic("CT"), mnemonic("CV"),
    mnemonic("DC"), mnemonic("DF"), mnemonic("DI"), mnemonic("DL"), mnemonic("DP"), mnemonic("DR"),
    mnemonic("DS"), mnemonic("DT"), mnemonic("DV"), mnemonic("EA"), mnemonic("EC"), mnemonic("EP"),
    mnemonic("ER"), mnemonic("ES"), mnemonic("EW"), mnemonic("FI"), mnemonic("FN"), mnemonic("FP"),
    mnemonic("FR"), mnemonic("FS"), mnemonic("FT"), mnemonic("GC"), mnemonic("GM"), mnemonic("GP"),
    mnemonic("IM"), mnemonic("IN"), mnemonic("IP"), mnemonic("IR"), mnemonic("IV"), mnemonic("IW"),
    mnemonic("KY"), mnemonic("LA"), mnemonic("LB"), mnemonic("LM"), mnemonic("LO"), mnemonic("LT"),
    mnemonic("MC"), mnemonic("MG"), mnemonic("MT"), mnemonic("NP"), mnemonic("NR"), mnemonic("OA"),
    mnemonic("OC"), mnemonic("OD"), mnemonic("OE"), mnemonic("OF"), mnemonic("OG"), mnemonic("OH"),
    mnemonic("OI"), mnemonic("OK"), mnemonic("OL"), mnemonic("OO"), mnemonic("OP"), mnemonic("OS"),
    mnemonic("OT"), mnemonic("OW"), mnemonic("PA"), mnemonic("PB"), mnemonic("PC"), mnemonic("PD"),
    mnemonic("PE"), mnemonic("PG"), mnemonic("PM"), mnemonic("PP"), mnemonic("PR"), mnemonic("PS"),
    mnemonic("PT"), mnemonic("PU"), mnemonic("PW"), mnemonic("QL"), mnemonic("RA"), mnemonic("RF"),
    mnemonic("RO"), mnemonic("RP"), mnemonic("RR"), mnemonic("RT"), mnemonic("SA"), mnemonic("SB"),
    mnemonic("SC"), mnemonic("SD"), mnemonic("SI"), mnemonic("SL"), mnemonic("SM"), mnemonic("SP"),
    mnemonic("SR"), mnemonic("SS"), mnemonic("ST"), mnemonic("SV"), mnemonic("TD"), mnemonic("TL"),
    mnemonic("TR"), mnemonic("UC"), mnemonic("UF"), mnemonic("UL"), mnemonic("VA"), mnemonic("VN"),
    mnemonic("VS"), mnemonic("WD"), mnemonic("WG"), mnemonic("WU"), mnemonic("XT"), mnemonic("YT"),
};
// Both functions below rely on this order. A mnemonic carries its first letter in the high byte,
// so numeric order is alphabetical order: "AA" is 0x4141, "AC" is 0x4143 and "BL" is 0x424C. An
// entry added in the wrong place stops the build here, where a binary search would otherwise miss
// entries without notice. Equal neighbours still count as sorted, so a duplicate passes: the
// lookup would not mind, but hpglCommands() would list it twice.
static_assert(std::ranges::is_sorted(kCommands));

}  // namespace

// The pair is compared as one number, so the order and case of its letters count: "PA" (0x5041)
// and "AP" (0x4150) are separate entries, and "pa" (0x7061) is not found.
bool isHpglCommand(std::uint16_t pair) { return std::ranges::binary_search(kCommands, pair); }

// The span refers to the constant table itself, which has static storage: nothing is copied, and
// the view stays valid as long as the program runs.
std::span<const std::uint16_t> hpglCommands() { return kCommands; }

}  // namespace hpgl
