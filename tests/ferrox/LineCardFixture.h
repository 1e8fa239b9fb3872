#pragma once
// The line-card commands over the fixture's FerroxSystem, the fake capture
// layer and the tester emulator, with helpers to reach PG mode and to look at
// the frames sent since a point.

#include "FerroxFixture.h"

#include "FerroxAPI/CaptureCommands.h"
#include "FerroxAPI/FpgaDownload.h"
#include "FerroxAPI/PortCommands.h"
#include "FerroxAPI/TxCommands.h"

#include <chrono>

namespace fxtest {

inline std::uint16_t be16At(const Bytes& f, std::size_t at) {
    return f.size() >= at + 2 ? static_cast<std::uint16_t>((f[at] << 8) | f[at + 1]) : 0;
}

inline std::uint64_t be64At(const Bytes& f, std::size_t at) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8 && at + i < f.size(); ++i) {
        v = (v << 8) | f[at + i];
    }
    return v;
}

class LineCardFixture : public FerroxFixture {
protected:
    // Connects (TAP mode) and switches to PG mode.
    void connectInPgMode() {
        connectTester();
        ASSERT_EQ(m_system->changeToPgMode(), 1);
    }

    // Rebuilds the system and the commands over changed timings.
    void rebuild() {
        m_tx.reset();
        m_port.reset();
        m_capture.reset();
        m_fpga.reset();
        m_system = std::make_unique<ferrox::FerroxSystem>(m_backend, m_timings);
        m_system->setExitHook([this](int code) { m_exitCode = code; });
        m_system->init(&CallbackLog::callback);
        makeCommands();
    }

    void makeCommands() {
        m_tx = std::make_unique<ferrox::TxCommands>(*m_system);
        m_capture = std::make_unique<ferrox::CaptureCommands>(*m_system);
        m_port = std::make_unique<ferrox::PortCommands>(*m_system, *m_capture);
        m_fpga = std::make_unique<ferrox::FpgaDownload>(*m_system);
    }

    std::vector<Bytes> sentSince(std::size_t mark) const {
        const auto all = m_wire.sentFrames();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
    }

    // Frames sent since mark without the capture polls, which the poll timer
    // sends whenever it likes while a PG-mode capture runs.
    std::vector<Bytes> commandsSince(std::size_t mark) const {
        std::vector<Bytes> out;
        for (Bytes& f : sentSince(mark)) {
            if ((codeOf(f) & 0xFEFF) != 0x801F) {
                out.push_back(std::move(f));
            }
        }
        return out;
    }

    std::vector<std::uint16_t> codesSince(std::size_t mark) const {
        std::vector<std::uint16_t> codes;
        for (const Bytes& f : sentSince(mark)) {
            codes.push_back(codeOf(f));
        }
        return codes;
    }

    // Frames the callback got with this code.
    static std::vector<Bytes> callbackFrames(std::uint16_t code) {
        std::vector<Bytes> out;
        for (const Bytes& f : CallbackLog::instance().frames()) {
            if (codeOf(f) == code) {
                out.push_back(f);
            }
        }
        return out;
    }

    // Waits until the callback has seen a frame with this code that pred accepts.
    static bool waitForCallback(std::uint16_t code, const std::function<bool(const Bytes&)>& pred = {}) {
        return CallbackLog::instance().waitFor([&](const std::vector<Bytes>& frames) {
            for (const Bytes& f : frames) {
                if (codeOf(f) == code && (!pred || pred(f))) {
                    return true;
                }
            }
            return false;
        });
    }

    LineCardFixture() { makeCommands(); }
    ~LineCardFixture() override {
        m_tx.reset();
        m_port.reset();
        m_capture.reset();
        m_fpga.reset();
    }

    std::unique_ptr<ferrox::TxCommands> m_tx;
    std::unique_ptr<ferrox::CaptureCommands> m_capture;
    std::unique_ptr<ferrox::PortCommands> m_port;
    std::unique_ptr<ferrox::FpgaDownload> m_fpga;
};

}  // namespace fxtest
