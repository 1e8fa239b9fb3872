#pragma once
// Runs an outside program from an argument list (never a shell line): to its
// end (runProgram), or left running beside the test (ChildProgram).

#include <sys/types.h>

#include <string>
#include <vector>

namespace qtest {

// The program's exit status, or -1 when it could not start or was killed.
int runProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {});

// A program running beside the test. Its standard output and error come to
// the test through one pipe. Killed and reaped on destruction.
class ChildProgram {
public:
    explicit ChildProgram(const std::vector<std::string>& args);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool started() const { return m_pid > 0; }
    // Waits until the output holds a line end, or the program ends, or the
    // deadline passes; returns the output so far.
    const std::string& readLine(int timeoutMs);
    // Sends sig, then gathers the output until the program has closed it
    // (it ended) or the deadline passes, when it is killed. Returns the wait
    // status; output() holds everything the program wrote.
    int endWith(int sig, int timeoutMs);
    const std::string& output() const { return m_output; }

private:
    // Reads what is there within the deadline; false at the output's end.
    bool readSome(int timeoutMs);
    int reap();

    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_output;
};

}  // namespace qtest
