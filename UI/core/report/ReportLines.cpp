#include "UI/core/report/ReportLines.h"

namespace qdesk {

std::int32_t AddReportLine(AppContext& ctx, ReportLines& report, const std::string& text) {
    report.AddReportLine(text);
    // GetTickCount is a 32-bit tick that wraps; callers only ever compare it.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ctx.clock().tickMs()));
}

}  // namespace qdesk
