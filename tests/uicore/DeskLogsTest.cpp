// The program log's line form, the cipher logs and the log copies.

#include "UI/core/base/DeskLogs.h"

#include "tests/support/DeskTestContext.h"
#include "UI/core/base/TextHelpers.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

using test::DeskTestContext;
using test::readBytes;

// The field is grouped in threes with commas and padded to nine digits; wider values grow extra
// groups, so 1234567890 gives 1,234,567,890.
TEST(DeskLogs, MillisecondFieldTable) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "000,000,000"},         {1234, "000,001,234"},         {65000, "000,065,000"},
        {999999999, "999,999,999"}, {1234567890, "1,234,567,890"}, {12345678901234ULL, "12,345,678,901,234"},
    };
    for (const auto& [ms, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FormatLogMs(ms), text);
    }
}

TEST(DeskLogs, TimeField) {
    // Only month, day and time appear, each zero-padded, and a dash ends the field; the first and
    // last values of the struct show nowhere in the text.
    EXPECT_EQ(FormatLogTime({2026, 3, 9, 14, 5, 7, 1}), "03/09 14:05:07-");
    EXPECT_EQ(FormatLogTime({2026, 12, 31, 0, 0, 0, 4}), "12/31 00:00:00-");
}

// An empty path is filled in with the program log's name, and "" means success. The millisecond
// field is the tick minus iStartTick: 65000 for the first line, then 65000+1234 = 66234.
TEST(DeskLogs, FirstCallWithEmptyPathCreatesTheProgramLog) {
    DeskTestContext t;
    t.ctx->settings().iStartTick = t.clock->tick;
    t.clock->tick += 65000;
    std::string path;
    EXPECT_EQ(AppendLog(*t.ctx, path, "hello", false), "");
    EXPECT_EQ(path, t.file("QuelbrinUI.log"));
    t.clock->tick += 1234;
    // Empty text still writes a line, consisting of the stamp, the colon and CRLF.
    EXPECT_EQ(AppendLog(*t.ctx, path, "", false), "");
    EXPECT_EQ(readBytes(path), "03/09 14:05:07-000,065,000:hello\r\n03/09 14:05:07-000,066,234:\r\n");
}

TEST(DeskLogs, ResetLeavesOneLine) {
    DeskTestContext t;
    std::string path = t.file("cond.txt");
    AppendLog(*t.ctx, path, "one", false);
    AppendLog(*t.ctx, path, "two", false);
    // Passing true empties the file before writing, so only the line for three remains.
    EXPECT_EQ(AppendLog(*t.ctx, path, "three", true), "");
    EXPECT_EQ(SplitToArray(readBytes(path), "\r\n").size(), 1u);
    EXPECT_NE(readBytes(path).find(":three\r\n"), std::string::npos);
}

TEST(DeskLogs, TextIsLoggedAsGiven) {
    DeskTestContext t;
    std::string path = t.file("touch.txt");
    // Commas, semicolons and tabs are written unchanged, with no quoting or replacement.
    AppendLog(*t.ctx, path, "a,b;c\tTAB", false);
    EXPECT_NE(readBytes(path).find(":a,b;c\tTAB\r\n"), std::string::npos);
}

// Each file's failure is said once, so the failure of one file never
// hides that of another.
TEST(DeskLogs, FailuresAreResultsAndEachFileIsShownOnce) {
    DeskTestContext t;
    std::string path = t.file("no-folder/x.log");
    // Failures come back as text prefixed with the calling function's name, not as exceptions.
    EXPECT_EQ(AppendLog(*t.ctx, path, "x", false), "AppendLog fail:Path not found");
    EXPECT_EQ(AppendcipherLog(*t.ctx, path, "x", false), "AppendcipherLog fail:Path not found");
    std::string folder = t.ctx->programFolder();
    EXPECT_EQ(AppendLog(*t.ctx, folder, "x", true), "AppendLog fail:Path/File access error (Is a directory)");
    // A second failure on the same folder returns the same text but adds no notice, which is why
    // notices holds exactly one entry per file.
    EXPECT_EQ(AppendLog(*t.ctx, folder, "x", true), "AppendLog fail:Path/File access error (Is a directory)");
    EXPECT_EQ(t.prompter->notices(),
              (std::vector<std::string>{
                  logFailureMessage(path, DeskError(ErrorNumber::PathNotFound)),
                  logFailureMessage(folder, DeskError(ErrorNumber::PathFileAccess,
                                                      "Path/File access error (Is a directory)"))}));
}

TEST(DeskLogs, WindowsPathsAreMapped) {
    DeskTestContext t;
    // Drive C is mapped onto the program folder; the lower-case letter in the path still resolves,
    // and the caller's path string stays unchanged.
    t.ctx->paths().setDriveRoot('C', t.ctx->programFolder());
    std::string path = "c:\\test.log";
    EXPECT_EQ(AppendLog(*t.ctx, path, "mapped", false), "");
    EXPECT_EQ(path, "c:\\test.log");
    EXPECT_NE(readBytes(t.file("test.log")).find(":mapped\r\n"), std::string::npos);
}

// The cipher log's name carries the clock's weekday (3 gives QuelbrinUI_3.log) and its lines have
// no millisecond field. Within a text, CRLF becomes two spaces, a lone CR one space, and a tab is
// dropped.
TEST(DeskLogs, CipherLogDeciphersLineByLine) {
    DeskTestContext t;
    std::string path;
    t.clock->time.weekday = 3;
    AppendcipherLog(*t.ctx, path, "----- Connection Report V1.0 -----", false);
    EXPECT_EQ(path, t.file("QuelbrinUI_3.log"));
    t.clock->time.second = 8;
    AppendcipherLog(*t.ctx, path, "two\r\nlines and a\rCR", false);
    AppendcipherLog(*t.ctx, path, "tab\there", false);
    AppendcipherLog(*t.ctx, path, "", false);

    const std::string bytes = readBytes(path);
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);  // every LF follows a CR
    const std::vector<std::string> expected = {
        "03/09 14:05:07------ Connection Report V1.0 -----",
        "03/09 14:05:08-two  lines and a CR",
        "03/09 14:05:08-tabhere",
        "03/09 14:05:08-",
    };
    EXPECT_EQ(DecryptCipherLog(*t.ctx, path), expected);
    // The plain text must not appear anywhere in the file.
    EXPECT_EQ(bytes.find("Connection"), std::string::npos);
}

// Two calls with the same text under the same stamp produce byte-identical lines, so nothing
// carried between calls changes the ciphered form. Passing true then leaves one line.
TEST(DeskLogs, SameTextAndStampGiveIdenticalCipherLines) {
    DeskTestContext t;
    std::string path = t.file("PD.txt");
    AppendcipherLog(*t.ctx, path, "same", false);
    AppendcipherLog(*t.ctx, path, "same", false);
    const auto lines = SplitToArray(readBytes(path), "\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1]);
    AppendcipherLog(*t.ctx, path, "fresh", true);
    EXPECT_EQ(SplitToArray(readBytes(path), "\r\n").size(), 1u);
}

// Each backup copies the program log to _1 after shifting _1 to _2 and _2 to _3; the log itself
// keeps growing. After four lines and four backups: log 4 lines, _1 equal to it, _2 3 lines, _3 2
// lines.
TEST(DeskLogs, BackupLogsRotatesCopies) {
    DeskTestContext t;
    std::string path;
    AppendLog(*t.ctx, path, "first", false);
    BackupLogs(*t.ctx);
    EXPECT_EQ(readBytes(t.file("QuelbrinUI_1.log")), readBytes(path));
    // "<missing>" is readBytes' answer for a file that does not exist.
    EXPECT_EQ(readBytes(t.file("QuelbrinUI_2.log")), "<missing>");

    AppendLog(*t.ctx, path, "second", false);
    BackupLogs(*t.ctx);
    AppendLog(*t.ctx, path, "third", false);
    BackupLogs(*t.ctx);
    AppendLog(*t.ctx, path, "fourth", false);
    BackupLogs(*t.ctx);
    EXPECT_EQ(readBytes(t.file("QuelbrinUI_1.log")), readBytes(path));
    EXPECT_EQ(SplitToArray(readBytes(t.file("QuelbrinUI_2.log")), "\r\n").size(), 3u);
    EXPECT_EQ(SplitToArray(readBytes(t.file("QuelbrinUI_3.log")), "\r\n").size(), 2u);
    EXPECT_EQ(SplitToArray(readBytes(path), "\r\n").size(), 4u);
}

}  // namespace
}  // namespace qdesk
