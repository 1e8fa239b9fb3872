/*
 * Constant row lists for the MIB-2 table listings, plus the layouts that tie each list to a table
 * name and to the way it is read. A layout gives the number of index blocks, whether each block
 * opens with an "Index=" line, the parameter number of the first row, an optional band-plan
 * parameter and a vendor-block flag. The text builder in MibTableTexts.cpp walks a layout's rows
 * in array order and adds one to the parameter number per row, so a row's position in its list is
 * its parameter number. Each row's kind picks the read: a decimal number, value text, a decoded
 * vendor id, or a firmware variable by name. Nothing here changes after start-up; lookups scan the
 * array by exact name.
 */
#include "UI/workbench/mib/MibTableRows.h"

#include <array>

namespace qdesk {
namespace {

using K = MibRowKind;

// Descriptions shared by several counter tables. Like every description they begin with "|". The
// listing appends them straight after the label-and-value text padded to kMibTextColumn, so the
// "|" starts the description column.
constexpr const char* kValidIntervals = "|Valid intervals";
constexpr const char* kInvalidIntervals = "|Invalid intervals";
constexpr const char* kElapsed = "|Total elapsed seconds in this interval";
constexpr const char* kRowStatus = "|Row Status";

// LineT is read as one block with no "Index=" line and firstParam 14. Its 25 rows therefore read
// parameters 14 to 38: PwrMngState is 14, InitResult 15, and ActualCe 38. Inserting, removing or
// reordering a row shifts the parameter of every later row.
constexpr MibTextRow kLineT[] = {
    {"xdsl2LineStatusPwrMngState", K::Number, "|4-No power management"},
    {"xdsl2LineStatusInitResult", K::Number,
     "|Indicates the result of the last full initialization performed on the line{noFail(0), configError(1),"
     "configNotFeasible(2), commFail(3), noPeerAtu(4),otherCause(5)}"},
    {"xdsl2LineStatusLastStateDs", K::Number, "|Last transmitted state Downstream"},
    {"xdsl2LineStatusLastStateUs", K::Number, "|Last transmitted state Upstream"},
    {"xdsl2LineStatusXtur", K::Number, "|xTU-R failure status"},
    {"xdsl2LineStatusXtuc", K::Number, "|xTU-C failure status"},
    {"xdsl2LineStatusAttainableRateDs", K::Number, "|Attainable rate Downstream(bps)"},
    {"xdsl2LineStatusAttainableRateUs", K::Number, "|Attainable rate Upstream(bps)"},
    {"xdsl2LineStatusActPsdDs", K::Number, "|Actual Power Spectrum Density (PSD) Downstream(0.1dB)"},
    {"xdsl2LineStatusActPsdUs", K::Number, "|Actual Power Spectrum Density (PSD) Upstream(0.1dB)"},
    {"xdsl2LineStatusActAtpDs", K::Number, "|Actual aggregate transmit power Downstream(0.1dB)"},
    {"xdsl2LineStatusActAtpUs", K::Number, "|Actual aggregate transmit power Upstream(0.1dB)"},
    {"xdsl2LineStatusActProfile", K::Number,
     "|The G.993.2 profile in use{profile8a(0),profile8b(1),profile8c(2),profile8d(3),profile12a(4),"
     "profile12b(5),profile17a(6),profile30a(7)}"},
    {"xdsl2LineStatusActLimitMask", K::Text, "|Limit PSD mask in use"},
    {"xdsl2LineStatusActUs0Mask", K::Text, "|US0 PSD mask in use"},
    {"xdsl2LineStatusActSnrModeDs", K::Number, "|Actual SNR mode Downstream"},
    {"xdsl2LineStatusActSnrModeUs", K::Number, "|Actual SNR mode Upstream"},
    {"xdsl2LineStatusElectricalLength", K::Number, "|Electric length (0.1dB),about 14.4ft"},
    {"xdsl2LineStatusTssiDs", K::Text, "|Transmit spectrum shaping Downstream"},
    {"xdsl2LineStatusTssiUs", K::Text, "|Transmit spectrum shaping Upstream"},
    {"xdsl2LineStatusMrefPsdDs", K::Text, "|MEDLEY reference PSD Downstream"},
    {"xdsl2LineStatusMrefPsdUs", K::Text, "|MEDLEY reference PSD Upstream"},
    {"xdsl2LineStatusTrellisDs", K::Number, "|Trellis coding Downstream"},
    {"xdsl2LineStatusTrellisUs", K::Number, "|Trellis coding Upstream"},
    {"xdsl2LineStatusActualCe", K::Number, "|Actual cyclic extension"},
};

// LineBandT is read in 11 blocks, each opened by its "Index=n" line. Each block reads parameters 1
// to 4 in this order. Block n reads index n on the local side and 128+n on the remote side, so
// remote block 11 reads index 139.
constexpr MibTextRow kLineBandT[] = {
    {"xdsl2LineBand", K::Number, "|Band ID us0(3),ds1(4),us1(5),ds2(6),us2(7),ds3(8),us3(9),ds4(10),us4(11)"},
    {"xdsl2LineBandStatusLnAtten", K::Number, "|Line Attenuation"},
    {"xdsl2LineBandStatusSigAtten", K::Number, "|Signal Attenuation"},
    {"xdsl2LineBandStatusSnrMargin", K::Number, "|SNR Margin(0.1dB)"},
};

// ChannelStatusT has 4 blocks of 14 rows, at parameters 1 to 14 in each block. Block 2 on the
// remote side reads index 130 for every one of its rows.
constexpr MibTextRow kChannelStatusT[] = {
    {"xdsl2ChStatusUnit", K::Number, "|The termination unit xtuc(1) or xtur(2)"},
    {"xdsl2ChStatusActDataRate", K::Number, "|The actual net data rate(kbps)"},
    {"xdsl2ChStatusPrevDataRate", K::Number, "|The previous net data rate(kbps)"},
    {"xdsl2ChStatusActDelay", K::Number, "|The actual interleave delay(ms)"},
    {"xdsl2ChStatusActInp", K::Number, "|Actual impulse noise protection(0.1 DMT symbol)"},
    {"xdsl2ChStatusInpReport", K::Number, "|Impulse noise protection reporting mode(1-inpComputedUsingFormula)"},
    {"xdsl2ChStatusNFec", K::Number, "|Reed-Solomon codeword size(bytes)"},
    {"xdsl2ChStatusRFec", K::Number, "|Reed-Solomon redundancy bytes"},
    {"xdsl2ChStatusLSymb", K::Number, "|Bits per symbol"},
    {"xdsl2ChStatusIntlvDepth", K::Number, "|Interleaving depth"},
    {"xdsl2ChStatusIntlvBlock", K::Number, "|Interleaving block length"},
    {"xdsl2ChStatusLPath", K::Number, "|Latency path"},
    {"xdsl2ChStatusAtmStatus", K::Number, "|not ATM"},
    {"xdsl2ChStatusPtmStatus", K::Number, "|PTM status(noDefect)"},
};

// SCStatusT has 2 blocks of 10 rows, at parameters 1 to 10. RowStatus is parameter 10 and reuses
// the shared row-status description.
constexpr MibTextRow kSCStatusT[] = {
    {"xdsl2SCStatusDirection", K::Number,
     "|The direction of the subcarrier either upstream or downstream{upstream(1),downstream(2)}"},
    {"xdsl2SCStatusLinScale", K::Number, "|scale factor to be applied to the H(f) linear representation values"},
    {"xdsl2SCStatusLinScGroupSize", K::Number, "|Sub-carrier group size of the H(f) linear data"},
    {"xdsl2SCStatusLogMt", K::Number, "|Symbols used for the H(f) log measurement"},
    {"xdsl2SCStatusLogScGroupSize", K::Number, "|Sub-carrier group size of the H(f) log data"},
    {"xdsl2SCStatusQlnMt", K::Number, "|Symbols used for the QLN measurement"},
    {"xdsl2SCStatusQlnScGroupSize", K::Number, "|Sub-carrier group size of the QLN data"},
    {"xdsl2SCStatusSnrMtime", K::Number, "|Symbols used for the SNR measurement"},
    {"xdsl2SCStatusSnrScGroupSize", K::Number, "|Sub-carrier group size of the SNR data"},
    {"xdsl2SCStatusRowStatus", K::Number, kRowStatus},
};

// LineInventoryT has 2 blocks of 7 rows, at parameters 1 to 7. Its only VendorId row, parameter 2,
// is read as text and passed to DecodeVendorID with mode 1. That yields "Country code:" followed
// by the first four characters, then the vendor characters.
constexpr MibTextRow kLineInventoryT[] = {
    {"xdsl2LInvUnit", K::Number, "|The termination unit xtuc{1} or xtur{2}"},
    {"xdsl2LInvG994VendorId", K::VendorId, "|G.994.1 Vendor ID"},
    {"xdsl2LInvSystemVendorId", K::Text, "|ATU System Vendor ID"},
    {"xdsl2LInvVersionNumber", K::Text, "|The xTU version number (vendor-specific information)"},
    {"xdsl2LInvSerialNumber", K::Text, "|The xTU serial number (vendor-specific information)"},
    {"xdsl2LInvSelfTestResult", K::Number, "|xTU self-test result"},
    {"xdsl2LInvTransmissionCapabilities", K::Text,
     "|xTU transmission system capability list of the different coding types"},
};

// PMLineCurrT has 2 blocks of 17 rows, at parameters 1 to 17. The 15-minute rows are parameters 2
// to 9 and the 1-day rows 10 to 17. Both sets reuse the three shared interval descriptions, so
// only the labels tell the two apart.
constexpr MibTextRow kPMLineCurrT[] = {
    {"xdsl2PMLCurrUnit", K::Number, "|The termination unit xtuc(1) or xtur(2)"},
    {"xdsl2PMLCurr15MValidIntervals", K::Number, kValidIntervals},
    {"xdsl2PMLCurr15MInvalidIntervals", K::Number, kInvalidIntervals},
    {"xdsl2PMLCurr15MTimeElapsed", K::Number, kElapsed},
    {"xdsl2PMLCurr15MFecs", K::Number, "|Forward error correction seconds(15 min)"},
    {"xdsl2PMLCurr15MEs", K::Number, "|Errored seconds(15 min)"},
    {"xdsl2PMLCurr15MSes", K::Number, "|Severely errored seconds(15 min)"},
    {"xdsl2PMLCurr15MLoss", K::Number, "|Loss of signal seconds(15 min)"},
    {"xdsl2PMLCurr15MUas", K::Number, "|Unavailable seconds(15 min)"},
    {"xdsl2PMLCurr1DayValidIntervals", K::Number, kValidIntervals},
    {"xdsl2PMLCurr1DayInvalidIntervals", K::Number, kInvalidIntervals},
    {"xdsl2PMLCurr1DayTimeElapsed", K::Number, kElapsed},
    {"xdsl2PMLCurr1DayFecs", K::Number, "|Forward error correction seconds(1 day)"},
    {"xdsl2PMLCurr1DayEs", K::Number, "|Errored seconds(1 day)"},
    {"xdsl2PMLCurr1DaySes", K::Number, "|Severely errored seconds(1 day)"},
    {"xdsl2PMLCurr1DayLoss", K::Number, "|Loss of signal seconds(1 day)"},
    {"xdsl2PMLCurr1DayUas", K::Number, "|Unavailable seconds(1 day)"},
};

// PMLineInitCurrT is one block with no "Index=" line, holding 14 rows at parameters 1 to 14. It
// has no unit row: the first row is already the 15-minute valid-interval count.
constexpr MibTextRow kPMLineInitCurrT[] = {
    {"xdsl2PMLCurrInit15MValidIntervals", K::Number, kValidIntervals},
    {"xdsl2PMLCurrInit15MInvalidIntervals", K::Number, kInvalidIntervals},
    {"xdsl2PMLCurrInit15MTimeElapsed", K::Number, kElapsed},
    {"xdsl2PMLCurrInit15MFullInits", K::Number, "|Full initializations(15 min)"},
    {"xdsl2PMLCurrInit15MFailedFullInits", K::Number, "|Failed full initializations(15 min)"},
    {"xdsl2PMLCurrInit15MShortInits", K::Number, "|Short initializations(15 min)"},
    {"xdsl2PMLCurrInit15MFailedShortInits", K::Number, "|Failed short initializations(15 min)"},
    {"xdsl2PMLCurrInit1DayValidIntervals", K::Number, kValidIntervals},
    {"xdsl2PMLCurrInit1DayInvalidIntervals", K::Number, kInvalidIntervals},
    {"xdsl2PMLCurrInit1DayTimeElapsed", K::Number, kElapsed},
    {"xdsl2PMLCurrInit1DayFullInits", K::Number, "|Full initializations(1 day)"},
    {"xdsl2PMLCurrInit1DayFailedFullInits", K::Number, "|Failed full initializations(1 day)"},
    {"xdsl2PMLCurrInit1DayShortInits", K::Number, "|Short initializations(1 day)"},
    {"xdsl2PMLCurrInit1DayFailedShortInits", K::Number, "|Failed short initializations(1 day)"},
};

// PMChCurrT has 4 blocks of 11 rows, at parameters 1 to 11. The 15-minute rows are 2 to 6 and the
// 1-day rows 7 to 11.
constexpr MibTextRow kPMChCurrT[] = {
    {"xdsl2PMChCurrUnit", K::Number, "|The termination unit xtuc(1) or xtur(2)"},
    {"xdsl2PMChCurr15MValidIntervals", K::Number, kValidIntervals},
    {"xdsl2PMChCurr15MInvalidIntervals", K::Number, kInvalidIntervals},
    {"xdsl2PMChCurr15MTimeElapsed", K::Number, kElapsed},
    {"xdsl2PMChCurr15MCodingViolations", K::Number, "|Coding violations(15 min)"},
    {"xdsl2PMChCurr15MCorrectedBlocks", K::Number, "|Corrected blocks(15 min)"},
    {"xdsl2PMChCurr1DayValidIntervals", K::Number, kValidIntervals},
    {"xdsl2PMChCurr1DayInvalidIntervals", K::Number, kInvalidIntervals},
    {"xdsl2PMChCurr1DayTimeElapsed", K::Number, kElapsed},
    {"xdsl2PMChCurr1DayCodingViolations", K::Number, "|Coding violations(1 day)"},
    {"xdsl2PMChCurr1DayCorrectedBlocks", K::Number, "|Corrected blocks(1 day)"},
};

// Parameters 6 to 48; the band plan (parameter 4) comes first, 5 is not shown.
constexpr MibTextRow kLineConfProfT[] = {
    {"xdsl2LConfProfRaModeDs", K::Number, "|DownStream Ra mode { manual(1), raInit (2), dynamicRa(3)"},
    {"xdsl2LConfProfRaModeUs", K::Number, "|UpStream Ra mode { manual(1), raInit (2), dynamicRa(3)"},
    {"xdsl2LConfProfRaUsNrmDs", K::Number, "|Downstream up-shift noise margin(0.1dB)"},
    {"xdsl2LConfProfRaUsNrmUs", K::Number, "|Upstream up-shift noise margin(0.1dB)"},
    {"xdsl2LConfProfRaUsTimeDs", K::Number, "|Downstream up-shift time interval(s)"},
    {"xdsl2LConfProfRaUsTimeUs", K::Number, "|Upstream up-shift time interval(s)"},
    {"xdsl2LConfProfRaDsNrmsDs", K::Number, "|Downstream down-shift noise margin(0.1dB)"},
    {"xdsl2LConfProfRaDsNrmsUs", K::Number, "|Upstream down-shift noise margin(0.1dB)"},
    {"xdsl2LConfProfRaDsTimeDs", K::Number, "|Downstream down-shift time interval(s)"},
    {"xdsl2LConfProfRaDsTimeUs", K::Number, "|Upstream down-shift time interval(s)"},
    {"xdsl2LConfProfTargetSnrmDs", K::Number, "|The minimum Noise Margin the xTU-R receiver shall achieve(0.1dB)"},
    {"xdsl2LConfProfTargetSnrmUs", K::Number, "|The minimum Noise Margin the xTU-C receiver shall achieve(0.1dB)"},
    {"xdsl2LConfProfMaxSnrmDs", K::Number, "|Maximum downstream noise margin(0.1dB)"},
    {"xdsl2LConfProfMaxSnrmUs", K::Number, "|Maximum upstream noise margin(0.1dB)"},
    {"xdsl2LConfProfMinSnrmDs", K::Number, "|Minimum downstream noise margin(0.1dB)"},
    {"xdsl2LConfProfMinSnrmUs", K::Number, "|Minimum upstream noise margin(0.1dB)"},
    {"xdsl2LConfProfMsgMinUs", K::Number, "|Minimum upstream overhead message rate(kbps)"},
    {"xdsl2LConfProfMsgMinDs", K::Number, "|Minimum downstream overhead message rate(kbps)"},
    {"xdsl2LConfProfCeFlag", K::Number,
     "|This parameter is a bit that enables the use of the optional cyclic extension values{disable(0),enable(1)}"},
    {"xdsl2LConfProfSnrModeDs", K::Number,
     "|This parameter enables the transmitter referred virtual noise in the downstream direction"
     "{disable(0),enable(1)}"},
    {"xdsl2LConfProfSnrModeUs", K::Number,
     "|This parameter enables the transmitter referred virtual noise in the upstream direction"
     "{disable(0),enable(1)}"},
    {"xdsl2LConfProfTxRefVnDs", K::Text, "|Downstream transmitter referred virtual noise"},
    {"xdsl2LConfProfTxRefVnUs", K::Text, "|Upstream transmitter referred virtual noise"},
    {"xdsl2LConfProfXtuTransSysEna", K::Text, "|Enabled xTU transmission system types"},
    {"xdsl2LConfProfPmMode", K::Number,
     "|Power management state Enabling (PMMode){allowTransitionsToIdle(0),allowTransitionsToLowPower(1)"},
    {"xdsl2LConfProfL0Time", K::Number, "|Minimum time between an L2 exit and the next L2 entry(s)"},
    {"xdsl2LConfProfL2Time", K::Number, "|Minimum time between L2 power trims(s)"},
    {"xdsl2LConfProfL2Atpr", K::Number, "|Largest transmit power reduction of one L2 trim(dB)"},
    {"xdsl2LConfProfL2Atprt", K::Number, "|Total transmit power reduction allowed in L2(dB)"},
    {"xdsl2LConfProfProfiles", K::Number, "|Enabled G.993.2 profiles"},
    {"xdsl2LConfProfDpboEPsd", K::Text, "|Downstream power backoff assumed exchange PSD mask"},
    {"xdsl2LConfProfDpboEsEL", K::Number, "|Downstream power backoff exchange side electrical length(0.5dB)"},
    {"xdsl2LConfProfDpboEsCableModelA", K::Number, "|Downstream power backoff cable model parameter A"},
    {"xdsl2LConfProfDpboEsCableModelB", K::Number, "|Downstream power backoff cable model parameter B"},
    {"xdsl2LConfProfDpboEsCableModelC", K::Number, "|Downstream power backoff cable model parameter C"},
    {"xdsl2LConfProfDpboMus", K::Number, "|Downstream power backoff minimum usable signal(0.5dBm/Hz)"},
    {"xdsl2LConfProfDpboFMin", K::Number, "|Downstream power backoff lowest frequency(4.3125kHz)"},
    {"xdsl2LConfProfDpboFMax", K::Number, "|Downstream power backoff highest frequency(4.3125kHz)"},
    {"xdsl2LConfProfUpboKL", K::Number, "|Upstream power backoff electrical length(0.1dB)"},
    {"xdsl2LConfProfUpboKLF", K::Number,
     "|Defines the upstream power backoff force mode.{auto(1), override(2),disableUpbo(3)}"},
    {"xdsl2LConfProfUs0Mask", K::Text, "|US0 PSD masks allowed"},
    {"xdsl2LConfProfForceInp", K::Number, "|Framer must meet the minimum impulse noise protection{disable(0),enable(1)}"},
    {"xdsl2LConfProfRowStatus", K::Number, kRowStatus},
};

// CHConfProfileT starts at parameter 2, so its 24 rows read parameters 2 to 25 and RowStatus is
// 25. The table is read in 2 blocks, each with its "Index=" line.
constexpr MibTextRow kCHConfProfileT[] = {
    {"xdsl2ChConfProfMinDataRateDs", K::Number, "|Minimum Data Rate on Downstream direction(kbps)"},
    {"xdsl2ChConfProfMinDataRateUs", K::Number, "|Minimum Data Rate on Upstream direction(kbps)"},
    {"xdsl2ChConfProfMinResDataRateDs", K::Number, "|Minimum Reserved Data Rate on Downstream direction(kbps)"},
    {"xdsl2ChConfProfMinResDataRateUs", K::Number, "|Minimum Reserved Data Rate on Upstream direction(kbps)"},
    {"xdsl2ChConfProfMaxDataRateDs", K::Number, "|Maximum Data Rate on Downstream direction(kbps)"},
    {"xdsl2ChConfProfMaxDataRateUs", K::Number, "|Maximum Data Rate on Upstream direction(kbps)"},
    {"xdsl2ChConfProfMinDataRateLowPwrDs", K::Number, "|Minimum Data Rate in low power on Downstream direction(kbps)"},
    {"xdsl2ChConfProfMinDataRateLowPwrUs", K::Number, "|Minimum Data Rate in low power on Upstream direction(kbps)"},
    {"xdsl2ChConfProfMaxDelayDs", K::Number, "|Maximum Interleave Delay on Downstream direction(ms)"},
    {"xdsl2ChConfProfMaxDelayUs", K::Number, "|Maximum Interleave Delay on Upstream direction(ms)"},
    {"xdsl2ChConfProfMinProtectionDs", K::Number, "|Minimum impulse noise protection on Downstream direction"},
    {"xdsl2ChConfProfMinProtectionUs", K::Number, "|Minimum impulse noise protection on Upstream direction"},
    {"xdsl2ChConfProfMinProtection8Ds", K::Number,
     "|Minimum impulse noise protection at 8.625kHz spacing on Downstream direction"},
    {"xdsl2ChConfProfMinProtection8Us", K::Number,
     "|Minimum impulse noise protection at 8.625kHz spacing on Upstream direction"},
    {"xdsl2ChConfProfMaxBerDs", K::Number, "|Maximum bit error ratio on Downstream direction"},
    {"xdsl2ChConfProfMaxBerUs", K::Number, "|Maximum bit error ratio on Upstream direction"},
    {"xdsl2ChConfProfUsDataRateDs", K::Number, "|Data Rate Threshold Upshift for downstream direction(bps)"},
    {"xdsl2ChConfProfDsDataRateDs", K::Number, "|Data Rate Threshold Downshift for downstream direction(bps)"},
    {"xdsl2ChConfProfUsDataRateUs", K::Number, "|Data Rate Threshold Upshift for upstream direction(bps)"},
    {"xdsl2ChConfProfDsDataRateUs", K::Number, "|Data Rate Threshold Downshift for upstream direction(bps)"},
    {"xdsl2ChConfProfImaEnabled", K::Number, "|IMA mode enabled"},
    {"xdsl2ChConfProfMaxDelayVar", K::Number, "|Maximum delay variation(0.1ms)"},
    {"xdsl2ChConfProfInitPolicy", K::Number, "|Channel Initialization Policy Selection (CIPOLICY)"},
    {"xdsl2ChConfProfRowStatus", K::Number, kRowStatus},
};

// LineAlarmConfProfileT is one block without an "Index=" line, holding 13 rows at parameters 2 to
// 14. The Xtuc and Xtur thresholds for the same counter share a description, so only the label
// separates them in the listing.
constexpr MibTextRow kLineAlarmConfProfileT[] = {
    {"xdsl2LineAlarmConfProfileXtucThresh15MinFecs", K::Number, "|A threshold for the xdsl2PMLCurr15MFecs counter"},
    {"xdsl2LineAlarmConfProfileXtucThresh15MinEs", K::Number, "|A threshold for the xdsl2PMLCurr15MEs counter"},
    {"xdsl2LineAlarmConfProfileXtucThresh15MinSes", K::Number, "|A threshold for the xdsl2PMLCurr15MSes counter"},
    {"xdsl2LineAlarmConfProfileXtucThresh15MinLoss", K::Number, "|A threshold for the xdsl2PMLCurr15MLoss counter"},
    {"xdsl2LineAlarmConfProfileXtucThresh15MinUas", K::Number, "|A threshold for the xdsl2PMLCurr15MUas counter"},
    {"xdsl2LineAlarmConfProfileXturThresh15MinFecs", K::Number, "|A threshold for the xdsl2PMLCurr15MFecs counter"},
    {"xdsl2LineAlarmConfProfileXturThresh15MinEs", K::Number, "|A threshold for the xdsl2PMLCurr15MEs counter"},
    {"xdsl2LineAlarmConfProfileXturThresh15MinSes", K::Number, "|A threshold for the xdsl2PMLCurr15MSes counter"},
    {"xdsl2LineAlarmConfProfileXturThresh15MinLoss", K::Number, "|A threshold for the xdsl2PMLCurr15MLoss counter"},
    {"xdsl2LineAlarmConfProfileXturThresh15MinUas", K::Number, "|A threshold for the xdsl2PMLCurr15MUas counter"},
    {"xdsl2LineAlarmConfProfileThresh15MinFailedFullInt", K::Number,
     "|A threshold for the xdsl2PMLCurrInit15MFailedFullInits counter"},
    {"xdsl2LineAlarmConfProfileThresh15MinFailedShrtInt", K::Number,
     "|A threshold for the xdsl2PMLCurrInit15MFailedShortInits counter"},
    {"xdsl2LineAlarmConfProfileRowStatus", K::Number, kRowStatus},
};

// ChAlarmConfProfileT is one block of 5 rows, at parameters 2 to 6, read from index 1 (or 129 on
// the remote side).
constexpr MibTextRow kChAlarmConfProfileT[] = {
    {"xdsl2ChAlarmConfProfileXtucThresh15MinCodingViolations", K::Number,
     "|A threshold for the xdsl2PMChCurr15MCodingViolations Counter"},
    {"xdsl2ChAlarmConfProfileXtucThresh15MinCorrected", K::Number,
     "|A threshold for the xdsl2PMChCurr15MCorrectedBlocks Counter"},
    {"xdsl2ChAlarmConfProfileXturThresh15MinCodingViolations", K::Number,
     "|A threshold for the xdsl2PMChCurr15MCodingViolations Counter"},
    {"xdsl2ChAlarmConfProfileXturThresh15MinCorrected", K::Number,
     "|A threshold for the xdsl2PMChCurr15MCorrectedBlocks Counter"},
    {"xdsl2ChAlarmConfProfileRowStatus", K::Number, kRowStatus},
};

// The vendor block: firmware variables on line port 1.
#define QDESK_VISIBLE(n) {"Visible" #n, K::FwVar, "|Current " #n, "Visible" #n, 0, 0}
// Every row here is FwVar, read through AccessVarByName with the row's varName, offset and format
// instead of a table, index and parameter. The parameter counter still rises per row but these
// reads never use it. QDESK_VISIBLE(DsPbs) produces label "VisibleDsPbs", description "|Current
// DsPbs" and variable "VisibleDsPbs" at offset 0, format 0. The last four rows read two variables
// twice each, at word offsets 0 and 1 with format 1. That gives separate vendor-id and
// firmware-version lines from one variable.
constexpr MibTextRow kCorvaneT[] = {
    {"vdslOtPhysCurrLineRate", K::FwVar, "|UpStream line rate (kbps)", "vdslOtPhysCurrLineRate", 0, 0},
    {"vdslRtPhysCurrLineRate", K::FwVar, "|DownStream line rate (kbps)", "vdslRtPhysCurrLineRate", 0, 0},
    {"vdslOtPerfDataInits", K::FwVar, "|UpStream initial counter", "vdslOtPerfDataInits", 0, 0},
    {"vdslRtPerfDataInits", K::FwVar, "|DownStream initial counter", "vdslRtPerfDataInits", 0, 0},
    {"IntCrcErrsD", K::FwVar, "|Receive CRC counter", "IntCrcErrsD", 0, 0},
    {"vdslTwConfig", K::FwVar, "|Config setting", "vdslTwConfig", 0, 0},
    {"xdsl2LConfProfTargetSnrmDs", K::FwVar, "|DownStream target SNR setting(0.1dB)", "xdsl2LConfProfTargetSnrmDs",
     0, 0},
    {"xdsl2LConfProfTargetSnrmUs", K::FwVar, "|UpStream target SNR setting(0.1dB)", "xdsl2LConfProfTargetSnrmUs",
     0, 0},
    QDESK_VISIBLE(DsPbs),
    QDESK_VISIBLE(UsPbs),
    QDESK_VISIBLE(DsTones),
    QDESK_VISIBLE(UsTones),
    QDESK_VISIBLE(DsPb0Tones),
    QDESK_VISIBLE(DsPb1Tones),
    QDESK_VISIBLE(DsPb2Tones),
    QDESK_VISIBLE(DsPb3Tones),
    QDESK_VISIBLE(UsPb0Tones),
    QDESK_VISIBLE(UsPb1Tones),
    QDESK_VISIBLE(UsPb2Tones),
    QDESK_VISIBLE(UsPb3Tones),
    QDESK_VISIBLE(DsPb0FirstTone),
    QDESK_VISIBLE(DsPb0LastTone),
    QDESK_VISIBLE(DsPb1FirstTone),
    QDESK_VISIBLE(DsPb1LastTone),
    QDESK_VISIBLE(DsPb2FirstTone),
    QDESK_VISIBLE(DsPb2LastTone),
    QDESK_VISIBLE(DsPb3FirstTone),
    QDESK_VISIBLE(DsPb3LastTone),
    QDESK_VISIBLE(UsPb0FirstTone),
    QDESK_VISIBLE(UsPb0LastTone),
    QDESK_VISIBLE(UsPb1FirstTone),
    QDESK_VISIBLE(UsPb1LastTone),
    QDESK_VISIBLE(UsPb2FirstTone),
    QDESK_VISIBLE(UsPb2LastTone),
    QDESK_VISIBLE(UsPb3FirstTone),
    QDESK_VISIBLE(UsPb3LastTone),
    QDESK_VISIBLE(UsPb4FirstTone),
    QDESK_VISIBLE(UsPb4LastTone),
    {"xdslGhsOtVendorId", K::FwVar, "|Current CO vendor ID", "xdslGhsOtVendorId", 0, 1},
    {"COfirmwareVersion", K::FwVar, "|Current CO firmware version", "xdslGhsOtVendorId", 1, 1},
    {"xdslGhsRtVendorId", K::FwVar, "|Current CPE vendor ID", "xdslGhsRtVendorId", 0, 1},
    {"CPEfirmwareversion", K::FwVar, "|Current CPE firmware version", "xdslGhsRtVendorId", 1, 1},
};
#undef QDESK_VISIBLE

// Each entry lists, in order: name, blocks, blockLine, firstParam, bandPlanParam, vendorBlock and
// rows. Example: LineConfProfT has 1 block and prints "Index=1". It first reads parameter 4 as
// text and shows it through BandPlanLines, then reads its 43 rows as parameters 6 to 48. CorvaneT
// is flagged vendorBlock, so a remote listing shows only the banner. Its firstParam of 0 is never
// used because its rows are FwVar. Table names with no entry here are listed with the banner
// alone.
constexpr std::array kLayouts = {
    MibTableLayout{"LineT", 1, false, 14, 0, false, kLineT},
    MibTableLayout{"LineBandT", 11, true, 1, 0, false, kLineBandT},
    MibTableLayout{"ChannelStatusT", 4, true, 1, 0, false, kChannelStatusT},
    MibTableLayout{"SCStatusT", 2, true, 1, 0, false, kSCStatusT},
    MibTableLayout{"LineInventoryT", 2, true, 1, 0, false, kLineInventoryT},
    MibTableLayout{"LineConfProfT", 1, true, 6, 4, false, kLineConfProfT},
    MibTableLayout{"CHConfProfileT", 2, true, 2, 0, false, kCHConfProfileT},
    MibTableLayout{"LineAlarmConfProfileT", 1, false, 2, 0, false, kLineAlarmConfProfileT},
    MibTableLayout{"ChAlarmConfProfileT", 1, false, 2, 0, false, kChAlarmConfProfileT},
    MibTableLayout{"PMLineCurrT", 2, true, 1, 0, false, kPMLineCurrT},
    MibTableLayout{"PMLineInitCurrT", 1, false, 1, 0, false, kPMLineInitCurrT},
    MibTableLayout{"PMChCurrT", 4, true, 1, 0, false, kPMChCurrT},
    MibTableLayout{"CorvaneT", 1, false, 0, 0, true, kCorvaneT},
};

}  // namespace

// A linear scan over the 13 layouts that returns the first entry whose name matches. The result
// points into a static array, so the caller may keep it for the life of the program.
const MibTableLayout* mibTableLayout(std::string_view tableName) {
    for (const MibTableLayout& layout : kLayouts) {
        // A string_view equality test: case-sensitive and with no trimming, so "linet" or "LineT "
        // finds nothing.
        if (layout.name == tableName) {
            return &layout;
        }
    }
    // Reached for names that have a table number but no row list, such as "SCStatusBandT" or
    // "LineConfTemplateT". GetMIB2TableText then returns only the banner.
    return nullptr;
}

// The span views the static kLayouts array, so it stays valid for the life of the program. It
// keeps the listing order used above.
std::span<const MibTableLayout> mibTableLayouts() {
    return kLayouts;
}

}  // namespace qdesk
