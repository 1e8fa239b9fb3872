#pragma once
// The firmware side of the far-end read mailbox, over any word memory: when
// the host writes the read command 81407D into the command word, the next
// polls of the command word see the answer it was told to give. Answering
// copies far-end words into the buffer and echoes the request tag.
//
// Layout of the test map (X memory, line port 1): see kMailboxListing.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace qdesk::test {

inline constexpr std::uint32_t kCmdAddr = 0x1000;
inline constexpr std::uint32_t kRegAddr = 0x1001;
inline constexpr std::uint32_t kRdIdAddr = 0x1004;
inline constexpr std::uint32_t kBufAddr = 0x1100;
inline constexpr std::uint32_t kFlagAddr = 0x0F00;
inline constexpr int kX = 0x40;

inline const std::string kMailboxListing =
    "1 X:001000 VmeDslCmd ds 1\r\n"
    "2 X:001001 VmeDslCmdReg ds 3\r\n"
    "3 X:001004 VmeRxNsfRdId ds 1\r\n"
    "4 X:001100 CfgParamsTempBuf ds 128\r\n"
    "5 X:000F00 SystemFlag3 ds 1\r\n"
    "6 Y:000200 counter ds 2\r\n"
    "7 L:000300 pair ds 1\r\n";

class MailboxFirmware {
public:
    enum class Answer { Done, Fail, Silent, WrongTag };

    std::function<std::uint32_t(std::uint32_t address)> read;             // port 1, X
    std::function<void(std::uint32_t address, std::uint32_t value)> write; // port 1, X
    std::function<std::uint32_t(std::uint32_t address)> farEnd;

    std::deque<Answer> plan;  // one per request; Done when empty
    int pollsBeforeAnswer = 2;
    int requests = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;  // (address, count) per request

    // Call after the host wrote a word.
    void afterWrite(std::uint32_t address, std::uint32_t value) {
        if (address == kCmdAddr && value == 0x81407D) {
            ++requests;
            m_pending = true;
            m_polls = 0;
            m_answer = plan.empty() ? Answer::Done : plan.front();
            if (!plan.empty()) {
                plan.pop_front();
            }
            reads.emplace_back(read(kRegAddr + 1), read(kRegAddr + 2));
        }
    }

    // Call before the host reads a word.
    void beforeRead(std::uint32_t address) {
        if (address != kCmdAddr || !m_pending || m_answer == Answer::Silent) {
            return;
        }
        if (++m_polls <= pollsBeforeAnswer) {
            return;
        }
        m_pending = false;
        if (m_answer == Answer::Fail) {
            write(kCmdAddr, 0x49007D);
            return;
        }
        const std::uint32_t tag = read(kRegAddr);
        const std::uint32_t from = read(kRegAddr + 1);
        const std::uint32_t count = read(kRegAddr + 2);
        for (std::uint32_t k = 0; k < count; ++k) {
            write(kBufAddr + k, farEnd(from + k));
        }
        write(kRdIdAddr, m_answer == Answer::WrongTag ? tag + 1 : tag);
        write(kCmdAddr, 0x51007D);
    }

private:
    bool m_pending = false;
    int m_polls = 0;
    Answer m_answer = Answer::Done;
};

}  // namespace qdesk::test
