#pragma once
// The TCP box emulator on loopback and the built libQuelbrinLink.so (from
// $QUELBRIN_BIN) loaded the way the program loads it, connected to it. Tests
// keep one for a whole suite because a connect settles for a second; the test
// plays the firmware by writing the box's memory.
//
// Thread: the test's. open() and close() report through GoogleTest
// assertions; box() and link() are valid between a successful open() and
// close().

#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "sim/box/BoxModel.h"
#include "sim/box/TcpBoxServer.h"

#include <memory>

namespace deskwin {

class BoxLinkSession {
public:
    // Starts the emulator, loads the library and connects (comm version 30).
    // A failed start leaves no library, so isOpen() tells a suite's tests.
    void open();
    // Disconnects, stops the emulator, expects it logged no violation, and
    // drops everything.
    void close();

    bool isOpen() const { return m_link != nullptr; }
    qsim::BoxModel& box() { return *m_model; }
    qsim::TcpBoxServer& server() { return *m_server; }
    qdesk::QuelbrinLinkLibrary& link() { return *m_link; }

private:
    std::unique_ptr<qsim::BoxModel> m_model;
    std::unique_ptr<qsim::TcpBoxServer> m_server;
    std::unique_ptr<qdesk::QuelbrinLinkLibrary> m_link;
};

}  // namespace deskwin
