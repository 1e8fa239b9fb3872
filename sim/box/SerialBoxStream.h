#pragma once
// The box's serial front end: a pseudo-terminal whose far end the link opens
// as its serial port. The box side writes lamp markers and sample pairs,
// either as given bytes or as a paced stream on its own thread.
//
// The terminal is raw from the start, so no byte is taken as a control
// character before the link sets the port up. Thread-safe.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace qsim {

class SerialBoxStream {
public:
    SerialBoxStream() = default;
    ~SerialBoxStream();
    SerialBoxStream(const SerialBoxStream&) = delete;
    SerialBoxStream& operator=(const SerialBoxStream&) = delete;

    bool open();
    void close();
    // The device the link opens (the terminal's far end).
    const std::string& devicePath() const { return m_path; }

    // Writes the bytes within timeoutMs; false when they did not all go out.
    bool write(std::span<const std::uint8_t> bytes, int timeoutMs = 1000);

    // Every periodMs: a marker pair for lampBits, then pairsPerPeriod sample
    // pairs tracing a circle. Lamp bits rotate every rotateEvery periods
    // (0: never). Runs until stopStream().
    void startStream(int lampBits, int pairsPerPeriod, int periodMs, int rotateEvery = 0);
    void stopStream();

    // One period's bytes of the paced stream (pure; exposed for tests).
    static std::vector<std::uint8_t> streamChunk(int lampBits, int pairs, std::uint32_t phase);

private:
    void runStream(int lampBits, int pairs, int periodMs, int rotateEvery);

    int m_master = -1;
    int m_slave = -1;  // kept open so the terminal keeps its raw settings
    std::string m_path;
    std::mutex m_writeMutex;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
};

}  // namespace qsim
