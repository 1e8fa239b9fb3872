#pragma once
// The tester emulator answering on the far end of the veth pair that
// NetnsVeth.h builds, over real libpcap, for the tests of the desk's side
// over a real adapter. Made in the namespace child after buildVethLinks();
// test thread only.

#include "FerroxAPI/PcapCaptureBackend.h"
#include "sim/tester/TesterEmulator.h"
#include "sim/tester/TesterPeer.h"
#include "tests/support/NetnsVeth.h"

#include <memory>

namespace fxtest {

class VethTester {
public:
    VethTester() {
        if (auto end = m_backend.open(qtest::kVethTesterIf, {})) {
            m_peer = std::make_unique<fxsim::TesterPeer>(std::move(end), emulator);
        }
    }
    // False when the tester's end could not be opened.
    bool serving() const { return m_peer != nullptr; }
    fxsim::TesterPeer& peer() { return *m_peer; }

    fxsim::TesterEmulator emulator;

private:
    ferrox::PcapCaptureBackend m_backend;
    std::unique_ptr<fxsim::TesterPeer> m_peer;
};

}  // namespace fxtest
