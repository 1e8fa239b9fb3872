#pragma once
// The program log and the cipher logs.
//
// ProgramLog: "QuelbrinUI.log" in the program folder; it only grows. One
// line per AppendLog call, ended by CR LF: "MM/dd hh:mm:ss-", the
// milliseconds since start as at least nine digits grouped by three with ","
// ("000,001,234"), ":" and the caller's text as given. Any other file passed
// to AppendLog gets the same line form.
//
// CipherLog: one line per AppendcipherLog call, ended by CR LF, each the
// per-line enciphered form (TextCipher.h) of "MM/dd hh:mm:ss-" and the
// caller's text, under the configured key. A CR or LF in the text would split
// the line and make the rest of the file undecipherable, so each becomes a
// blank first. The default file is "QuelbrinUI_<weekday 0-6>.log".
//
// Lines go through the program's log writer (LogWriter.h), which keeps the
// files open and starts every line on a line of its own. Failures are
// results; the first one of each file is also said once (a notice), until
// the file is written again. Paths may be
// Windows-style (AppContext::localPath). User-interface thread.

#include "UI/core/base/AppContext.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qdesk {

// "MM/dd hh:mm:ss-"
std::string FormatLogTime(const LocalTime& t);
// At least nine digits grouped by three: 1234 gives "000,001,234".
std::string FormatLogMs(std::uint64_t ms);

// An empty path means the ProgramLog and receives its full path. With reset
// an existing file is deleted first. "" when written, else "AppendLog fail:"
// and the error's description. callerSaysFailure: the caller tells the
// operator of a failure itself (a history line, a box), so it makes no
// notice.
std::string AppendLog(AppContext& ctx, std::string& path, std::string_view text, bool reset,
                      bool callerSaysFailure = false);

// An empty path means today's default cipher log and receives its full path.
// "" when written, else "AppendcipherLog fail:" and the description.
std::string AppendcipherLog(AppContext& ctx, std::string& path, std::string_view text, bool reset);

// Keeps numbered copies of the ProgramLog: QuelbrinUI_1.log (newest) to
// QuelbrinUI_3.log (oldest); the ProgramLog itself stays and keeps growing.
void BackupLogs(AppContext& ctx);

// A cipher log deciphered line by line under the configured key, in file
// order. The file is read as text (GetTextFromFile, which reports a failure).
std::vector<std::string> DecryptCipherLog(AppContext& ctx, std::string_view path);

}  // namespace qdesk
