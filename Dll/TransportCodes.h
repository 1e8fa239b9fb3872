#pragma once
// The transport codes of QBAction code 1 (and the operator program's COMMVER).

namespace qlink {

constexpr int kTransportUsb = 10;
constexpr int kTransportSerial = 20;
constexpr int kTransportTcp = 30;

}  // namespace qlink
