/*
 * Declares the production implementation of every FerroxApi method, each overridden one to one, so
 * the bridge takes either this or a test double through the same FerroxApi reference.
 */
#pragma once
// The bridge's FerroxApi over libFerroxAPI.so's exported functions, which the
// shared library links against. Stateless; caller's thread only.

#include "Dll/QuelbrinFx/FerroxApi.h"

namespace qfx {

// Final, so nothing derives from it; FxExports builds one as a function-local static and lends it
// to the module's FxBridge.
class FerroxExportApi final : public FerroxApi {
public:
    std::uint16_t init(FerroxFrameCallback callback) override;
    std::uint16_t detect(char* description) override;
    std::uint16_t connect() override;
    std::uint16_t changeToPgMode() override;
    std::uint16_t changeToTapMode() override;
    std::uint16_t terminateProcess() override;
    std::uint16_t fillTxPkt(const FerroxTxPkt& packet) override;
    std::uint16_t startTxPkt(int port) override;
    std::uint16_t stopTxPkt(int port) override;
    std::uint16_t pauseTxPkt(int port) override;
    std::uint16_t resumeTxPkt(int port) override;
    std::uint16_t setMediaType(const FerroxMediaType& media) override;
    std::uint16_t setFlowControl(const FerroxFlowControl& flowControl) override;
    std::uint16_t startCounterStatistics(int port) override;
    std::uint16_t stopCounterStatistics(int port) override;
    std::uint16_t clearCounterStatistics(int port) override;
};

}  // namespace qfx
