/*
 * Builds log lines and hands them to the context's log writer. AppendLog and AppendcipherLog stamp
 * each line with FormatLogTime, fill an empty path with the default file's full path, and pass the
 * path through localPath to appendLine, which turns a writer error into its description.
 * BackupLogs and DecryptCipherLog flush the writer first, so the files on disk already hold every
 * line appended before them.
 */
#include "UI/core/base/DeskLogs.h"

#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/TextCipher.h"
#include "UI/core/base/TextHelpers.h"

#include <cstdio>

namespace qdesk {
namespace {

constexpr std::string_view kProgramLogName = "QuelbrinUI.log";
constexpr int kBackupCopies = 3;

// "%02d" without the formatter: log lines are stamped on the poll's path.
void appendTwoDigits(std::string& out, int v) {
    // Values 0 to 99 are written digit by digit, so 7 gives "07"; anything else, such as -3 or
    // 123, falls back to snprintf and may be longer than two characters.
    if (v >= 0 && v < 100) {
        out.push_back(static_cast<char>('0' + v / 10));
        out.push_back(static_cast<char>('0' + v % 10));
        return;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    out += buf;
}

std::string backupName(int n) {
    return "QuelbrinUI_" + std::to_string(n) + ".log";
}

// Deletes (with reset) and appends one line through the program's log
// writer; the error's description or "".
std::string appendLine(AppContext& ctx, const std::string& path, const std::string& line, bool reset,
                       bool callerSaysFailure = false) {
    if (auto err = ctx.logs().append(path, line, reset, callerSaysFailure)) {
        return err->description();
    }
    return {};
}

}  // namespace

std::string FormatLogTime(const LocalTime& t) {
    std::string out;
    out.reserve(16);
    appendTwoDigits(out, t.month);
    out += '/';
    appendTwoDigits(out, t.day);
    out += ' ';
    appendTwoDigits(out, t.hour);
    out += ':';
    appendTwoDigits(out, t.minute);
    out += ':';
    appendTwoDigits(out, t.second);
    out += '-';
    return out;
}

std::string FormatLogMs(std::uint64_t ms) {
    std::string digits = std::to_string(ms);
    // Padding to nine digits gives the fixed three groups: 1234 becomes "000001234".
    if (digits.size() < 9) {
        digits.insert(0, 9 - digits.size(), '0');
    }
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of remaining digits is a multiple of three.
        // For "000001234" that is i=3 and i=6, giving "000,001,234"; ten digits, such as
        // 1234567890, give "1,234,567,890".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out.push_back(',');
        }
        out.push_back(digits[i]);
    }
    return out;
}

std::string AppendLog(AppContext& ctx, std::string& path, std::string_view text, bool reset, bool callerSaysFailure) {
    if (path.empty()) {
        path = ctx.programFile(kProgramLogName);
    }
    std::string line = FormatLogTime(ctx.clock().localTime());
    const std::string ms = FormatLogMs(ctx.elapsedMs());
    // One allocation for the line: the monitor writes one per changed row.
    line.reserve(line.size() + ms.size() + 1 + text.size() + 2);
    line += ms;
    line += ':';
    line += text;
    line += "\r\n";
    const std::string failure = appendLine(ctx, ctx.localPath(path), line, reset, callerSaysFailure);
    return failure.empty() ? std::string() : "AppendLog fail:" + failure;
}

std::string AppendcipherLog(AppContext& ctx, std::string& path, std::string_view text, bool reset) {
    const LocalTime now = ctx.clock().localTime();
    if (path.empty()) {
        // The weekday comes from the same reading of the clock as the stamp, so the file a line
        // goes to and the time written in it agree.
        path = ctx.programFile("QuelbrinUI_" + std::to_string(now.weekday) + ".log");
    }
    std::string plain = FormatLogTime(now);
    plain += text;
    // This runs on the plain text before enciphering, so the enciphered line cannot hold the CR LF
    // that ends it.
    for (char& c : plain) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    std::string line = EncryptText(ctx.random(), ctx.settings().strCipherKey, plain);
    line += "\r\n";
    const std::string failure = appendLine(ctx, ctx.localPath(path), line, reset);
    return failure.empty() ? std::string() : "AppendcipherLog fail:" + failure;
}

void BackupLogs(AppContext& ctx) {
    ctx.logs().flush();
    // The oldest copy is removed first, so when QuelbrinUI_2.log is missing, no stale
    // QuelbrinUI_3.log is left behind.
    removeFile(ctx.programFile(backupName(kBackupCopies)));
    // Counting down, each numbered copy is read before it is overwritten: _2 goes to _3 before _1
    // goes to _2. A missing source is skipped.
    for (int n = kBackupCopies; n >= 1; --n) {
        const std::string source =
            n == 1 ? ctx.programFile(kProgramLogName) : ctx.programFile(backupName(n - 1));
        if (fileExists(source)) {
            copyFileAtomically(source, ctx.programFile(backupName(n)));
        }
    }
}

std::vector<std::string> DecryptCipherLog(AppContext& ctx, std::string_view path) {
    ctx.logs().flush();
    std::vector<std::string> lines;
    // Each CR LF separated piece is deciphered on its own, matching the one enciphered line that
    // AppendcipherLog writes per call.
    for (const std::string& line : SplitToArray(GetTextFromFile(ctx, path), "\r\n")) {
        lines.push_back(DecryptText(ctx.random(), ctx.settings().strCipherKey, line));
    }
    return lines;
}

}  // namespace qdesk
