#pragma once
// The labels of the connection report's variables: one per bit of the
// three progress words, one per state of the modem status word, by side
// (remote: the customer-end modem). "." marks an unused position.

#include <array>
#include <string_view>

namespace qdesk {

inline constexpr int kReportPositions = 24;
using ReportLabelSet = std::array<std::string_view, kReportPositions>;

const ReportLabelSet& diagInitLabels(bool remote);
const ReportLabelSet& diagTrnLabels(bool remote);
const ReportLabelSet& diagStLabels();
const ReportLabelSet& modemStatusLabels(bool remote);

}  // namespace qdesk
