#include "UI/monitor/MonitorPoll.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskLogs.h"
#include "UI/core/base/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace qdesk {
namespace {

// The error a row raises when its variable is gone from the set (the rows
// outlived a map load): the number lab engineers know for a missing object.
constexpr int kObjectNotSet = 91;

// One pass on the stack: counted, and the pumping state of the pass below
// kept aside until this one returns.
class PassGuard {
public:
    PassGuard(int& depth, bool& pumping) : m_depth(depth), m_pumping(pumping), m_outerPumping(pumping) {
        ++m_depth;
        m_pumping = false;
    }
    ~PassGuard() {
        --m_depth;
        m_pumping = m_outerPumping;
    }
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;

private:
    int& m_depth;
    bool& m_pumping;
    bool m_outerPumping;
};

class PumpingFlag {
public:
    explicit PumpingFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~PumpingFlag() { m_flag = false; }
    PumpingFlag(const PumpingFlag&) = delete;
    PumpingFlag& operator=(const PumpingFlag&) = delete;

private:
    bool& m_flag;
};

// The log writer let go while window messages run: code run by them, and
// any program it starts, sees every line given so far.
class LogRelease {
public:
    explicit LogRelease(LogWriter& w) : m_w(w) { m_w.release(); }
    ~LogRelease() { m_w.hold(); }
    LogRelease(const LogRelease&) = delete;
    LogRelease& operator=(const LogRelease&) = delete;

private:
    LogWriter& m_w;
};

std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v % 100);
    return buf;
}

}  // namespace

std::string MonitorPoll::MonitorLogLine(const LocalTime& t, const std::string& key, const std::string& value) {
    // The program log's time stamp, ended by ":" instead of "-".
    std::string line = FormatLogTime(t);
    line.back() = ':';
    line.reserve(line.size() + key.size() + 3 + value.size());
    line += key;
    line += " : ";
    line += value;
    return line;
}

PassOutcome MonitorPoll::runPass(const PollOptions& options) {
    AppContext& ctx = m_module.ctx;
    if (m_passDepth > 0 &&
        (!m_pumping ||
         ctx.clock().tickMs() - m_pumpSinceMs < static_cast<std::uint64_t>(std::max(timing.heldPassMs, 0)))) {
        return PassOutcome::Busy;
    }
    PassGuard guard(m_passDepth, m_pumping);
    const std::uint64_t start = ++m_passStarts;
    LogHold hold(ctx.logs());
    m_codePos = 0;
    m_lastPumpMs = ctx.clock().tickMs();
    try {
        ctx.settings().iPort = options.port;
        int passPort = options.port;
        const int count = m_rows.iRowCount();
        int passedOver = 0;
        for (int i = 0; i < count; ++i) {
            if (m_rows.iRowCount() == 0 || !m_rows.hasRow(i) || !m_host.pollEnabled() ||
                !ctx.settings().bConnected) {
                return PassOutcome::Ended;
            }
            m_codePos = 1;
            if (readRow(i, options, passPort)) {
                letMessagesRunWhenDue();
            } else if (++passedOver >= timing.rowsPerClockCheck) {
                passedOver = 0;
                letMessagesRunWhenDue();
            }
            if (m_passStarts != start) {
                return PassOutcome::Ended;  // a newer pass ran while this one was held
            }
        }
        m_codePos = 26;
        CheckLink(m_module, m_fwInfo, m_linkState, passPort);
        m_codePos = 28;
        const LocalTime t = ctx.clock().localTime();
        m_completed = "Monitoring -- update completed: " + twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" +
                      twoDigits(t.second);
        ++m_passes;
        return PassOutcome::Completed;
    } catch (const DeskError& e) {
        logLine("Monitor variables have problem!, CodePos=" + std::to_string(m_codePos) +
                ",iCodePos2=0,Err Num=" + std::to_string(e.number()) + ",Desc=" + e.description());
    } catch (const std::exception& e) {
        const DeskError d = toDeskError(e);
        logLine("Monitor variables have problem!, CodePos=" + std::to_string(m_codePos) +
                ",iCodePos2=0,Err Num=" + std::to_string(d.number()) + ",Desc=" + d.description());
    }
    return PassOutcome::Failed;
}

void MonitorPoll::letMessagesRunWhenDue() {
    AppContext& ctx = m_module.ctx;
    if (ctx.clock().tickMs() - m_lastPumpMs < static_cast<std::uint64_t>(std::max(timing.pumpIntervalMs, 0))) {
        return;
    }
    {
        LogRelease release(ctx.logs());
        PumpingFlag pumping(m_pumping);
        m_pumpSinceMs = ctx.clock().tickMs();
        ctx.events().processEvents();
    }
    m_lastPumpMs = ctx.clock().tickMs();
}

bool MonitorPoll::readRow(int i, const PollOptions& options, int& passPort) {
    AppContext& ctx = m_module.ctx;
    if (i == m_rows.iFocusRow || !m_rows.row(i).labelVisible) {
        return false;
    }
    m_codePos = 2;
    const std::string& rowKey = m_rows.row(i).key;
    std::string_view varPart = rowKey;
    const std::size_t colon = rowKey.find(':');
    if (colon != std::string::npos) {
        const std::string_view portText = std::string_view(rowKey).substr(0, colon);
        int port = 0;
        const auto parsed = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The plain form is read here; anything else gets the full reading
        // (and its error).
        passPort = parsed.ec == std::errc() && parsed.ptr == portText.data() + portText.size() ? port
                                                                                               : ToLong(portText);
        const std::size_t second = rowKey.find(':', colon + 1);
        varPart = std::string_view(rowKey).substr(colon + 1, second == std::string::npos ? std::string::npos
                                                                                        : second - colon - 1);
    }
    m_codePos = rowKey.find('+') != std::string::npos ? 3 : 6;
    VarCollection& vars = m_module.Vars.vars;
    // Found in an earlier pass in this very set: its base and it are still
    // there, and the two lookups are spared.
    clsVar* rowVar = m_rows.knownVar(i, vars.generation());
    if (rowVar == nullptr) {
        const std::string_view baseName = varPart.substr(0, varPart.find('+'));
        if (!vars.contains(baseName)) {
            return false;
        }
        m_codePos = 8;
        rowVar = vars.find(rowKey);
        if (rowVar == nullptr) {
            throw DeskError(static_cast<ErrorNumber>(kObjectNotSet), "Object variable or With block variable not set");
        }
        m_rows.rememberVar(i, rowVar, vars.generation());
    }
    m_codePos = 8;
    // A copy: the rows may be rebuilt while messages run below.
    const std::string key = rowKey;
    m_codePos = 29;
    const std::int32_t result = rowVar->GetCurrentValue(ctx, m_module.link);
    m_codePos = 30;
    // A read's first six characters are the history's last entry (equal
    // texts are not added twice); its number is kept there, so the word is
    // not printed and parsed again. A text that is not hexadecimal throws.
    const std::uint32_t word = result == 1 ? rowVar->lastHisNumber() : 0xFFFFFFu;
    m_codePos = rowVar->iDisplayFormat != 0 ? 149 : 13;
    const int format = rowVar->iDisplayFormat != 0 ? rowVar->iDisplayFormat : ctx.settings().iDisplayFormat;
    m_codePos = 20;
    const bool changed = m_rows.show(i, word, format, rowVar->iDisplayFormat);
    m_codePos = 21;
    if (options.log && rowVar->showlog == 1) {
        m_codePos = 22;
        if (m_log.size() > MonitorLog::kMaxLines) {
            m_log.clear();
        }
        if (!options.onlyChange || changed) {
            m_codePos = options.onlyChange ? 23 : 24;
            const std::string text = m_rows.text(i);
            m_log.add(static_cast<std::uint32_t>(ctx.clock().tickMs()),
                      MonitorLogLine(ctx.clock().localTime(), key, text));
            // One buffer for every row's program-log text.
            m_entry.assign(key);
            m_entry += " : ";
            m_entry += text;
            AppendLog(ctx, m_programLog, m_entry, false);
        }
        m_codePos = 25;
        m_log.selectLast();
    }
    // The row variable is not used past this point: the messages let
    // through next may replace the variable set.
    return true;
}

void MonitorPoll::logLine(const std::string& text) {
    AppContext& ctx = m_module.ctx;
    m_log.add(static_cast<std::uint32_t>(ctx.clock().tickMs()), text);
    AppendLog(ctx, m_programLog, text, false);
}

}  // namespace qdesk
