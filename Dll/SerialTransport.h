#pragma once
// Transport 20: the box on serial port "COM1" at 115200 baud. The box only
// streams lamp markers and sample pairs; a reader thread (started by
// QBAction code 4) turns them into lamp states and into sample words for the
// parser, in batches of 100. No request can be answered over this link, so
// memory operations fail at once.
//
// The reader waits at most the timing table's serial read time-out per
// cycle, so stop() returns within that time. Lamps, ring and store change
// under the module lock.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "Dll/LinkTransport.h"
#include "Dll/SyncSerialComm/SyncSerialComm.h"

namespace qlink {

struct LinkContext;

class SerialTransport final : public LinkTransport {
public:
    explicit SerialTransport(const LinkContext& context);
    ~SerialTransport() override;

    bool open() override;
    bool start() override;
    void stop() override;
    bool close() override;

    bool readMemory(int, std::uint32_t, int, std::uint32_t&) override { return false; }
    bool writeMemory(int, std::uint32_t, std::uint32_t, int) override { return false; }

private:
    void run();
    bool keepRunning();
    // Waits up to ms unless a stop comes first.
    void idle(int ms);

    const LinkContext& m_context;
    std::unique_ptr<SyncSerialComm> m_port;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_ended = false;
};

}  // namespace qlink
