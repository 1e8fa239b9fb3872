#pragma once
// The traffic tester as the desk drives it through the bridge QuelbrinFx:
// switching it on and off, and one packet test from tester port 1 to
// port 2.
//
// The packet test blocks its caller for at least one check period (3 to 5
// seconds, slept through the context's clock without letting messages
// run); between periods it lets messages run once, so the workbench's Stop
// button (SysSetting.bStopTest) is seen there. It ends when the received
// count stays the same over one period. A bridge that cannot be reached
// throws DeskError (linkFaultError) to the caller; a rate of 0 or a size
// that overflows the gap throws DeskError (Overflow). User-interface thread
// only.

#include "UI/core/base/AppContext.h"
#include "UI/core/binding/FxApi.h"

#include <cstdint>
#include <string>

namespace qdesk {

// Bit times between packets at rate kbit/s of a 100 Mbit/s line:
// ToLong((100000 - rate) / rate * (size + 12) * 8).
std::int32_t PacketGap(std::int32_t size, std::int32_t rate);
// ToLong(2000000 / rate) clamped to 3000..5000 ms.
std::int32_t PacketCheckPeriodMs(std::int32_t rate);

// bOn while off: switch on and select PG mode, then SysSetting.bTesterOn is
// set (the bridge shows its own boxes; its results are not checked). Off
// while on: the bridge's off action, which ends the process. Otherwise
// nothing.
void SetTrafficTester(AppContext& ctx, FxApi& fx, bool bOn);

// "CORR" or "FAIL" with the counters: "<verdict>,txpkt=..,txbyte=..,
// rxpkt=..,rxbyte=..,IGP=<gap>,CheckPeriod=<ms>,rate/B=<rx bytes a
// second>"; "FAIL,IFG<96" when the gap is 95 bit times or less; "FAIL" when
// stopped. extra is not read.
std::string RunPacketTest(AppContext& ctx, FxApi& fx, std::int32_t count, std::int32_t size, std::int32_t rate,
                          std::int32_t extra);

}  // namespace qdesk
