#pragma once
// The tester's raw-socket right (cap_net_raw, given to the installed
// program as a file capability) and what keeps it out of reach of code the
// running person chooses:
//   - where it may be kept: only when the program file's group alone may
//     run it, and root alone could change the program,
//     its folder with everything in it, and every folder above it up to "/"
//     (rightsDropReasons());
//   - how long it is effective: never at rest. At start it is kept in the
//     permitted set alone (keepNetRawPermittedOnly()), and a RaisedNetRaw
//     raises it into the calling thread's effective set only around opening
//     the tester's adapter, as packet-capture tools do;
//   - what a library would load on the person's word: the variables of
//     codeLoadingVariables(), cleared at a raised start;
//   - where the program's own libraries come from: the program folder as
//     opened once at start (programFolder()), so renaming the installation
//     later cannot put other libraries in their place.
// Capabilities are per thread: the start-up calls run on the main thread
// before any other thread exists, so every later thread starts lowered.

#include <sys/types.h>

#include <span>
#include <string>
#include <vector>

namespace qplat {

// Every variable that makes a library of the desktop stack (Qt, GTK through
// a Qt theme, GIO, GDK-pixbuf, Mesa and libglvnd, Vulkan, VA-API, OpenSSL)
// load code from a folder or file its value names. Several of those
// libraries only compare the real and effective user, which file
// capabilities leave equal, so the program clears them itself.
std::span<const char* const> codeLoadingVariables();

// Unsets each variable of codeLoadingVariables() that is set; their names.
std::vector<std::string> clearCodeLoadingVariables();

// Every reason someone other than root could change path: the file (where
// a link leads) is not root's or is writable by its group or by others, or
// so is its folder; a folder counts with everything in it, link targets
// included. Empty when root alone could.
std::vector<std::string> pathReasonsOthersMayChange(const std::string& path);

// Every folder above path (the folder holding it, its folder, ... up to
// "/") that is not root's or that others than root may write. A sticky
// folder everyone may write counts: its owner's files stay theirs, but
// anyone may add a new name beside them.
std::vector<std::string> foldersAboveOthersMayChange(const std::string& path);

// The program folder, opened once at the first call and held for the
// program's life; its path as it was at that moment, and a path through
// the held folder ("/proc/self/fd/<n>") that later renames cannot redirect.
struct ProgramFolder {
    std::string program;  // the program file as started, "" when unknown
    std::string path;     // its folder, "" when unknown
    std::string held;     // the folder through the held descriptor, "" when it could not be opened
    int fd = -1;
};
const ProgramFolder& programFolder();

// One entry of the password database: who, and their primary group.
struct Account {
    uid_t uid;
    gid_t gid;
};

// Whether the group named name (number gid) holds every user, as far as
// the accounts listed tell: the group "users", which the system keeps for
// all of them, or a primary group that all the people's accounts share
// (more than one: a group of one person's own is theirs). A program file
// in such a group is as good as everyone's.
bool groupHoldsEveryone(gid_t gid, const std::string& name, const std::vector<Account>& accounts);

// Why the program in folder must not keep raised rights: a program file
// that others than its group may run (an execute bit for others, or a
// group that holds every user), every path someone other than root could
// change (the program, its folder, what is in it, the folders above), or
// a program or folder that is no longer the one started. Sorted; empty
// when it may keep them.
std::vector<std::string> rightsDropReasons(const ProgramFolder& folder);

// "a; b; c" for up to five reasons, then " and N more".
std::string joinReasons(const std::vector<std::string>& reasons);

// Drops every capability of the process for good (and the ambient set).
bool dropAllCapabilities();

// Keeps cap_net_raw in the permitted set alone, if it is there: nothing
// effective, nothing inheritable, no ambient set. False when it failed.
bool keepNetRawPermittedOnly();

// The calling thread's effective set holds cap_net_raw while this lives,
// when the permitted set holds it and the effective set did not; it is
// lowered again when this ends. Where the right is already effective (a
// process run as root) nothing changes.
class RaisedNetRaw {
public:
    RaisedNetRaw();
    ~RaisedNetRaw();
    RaisedNetRaw(const RaisedNetRaw&) = delete;
    RaisedNetRaw& operator=(const RaisedNetRaw&) = delete;

    bool raised() const { return m_raised; }

private:
    bool m_raised = false;
};

// Under secure-exec (the kernel's flag: file capabilities or setuid), the
// right stays, in the permitted set alone, only when rightsDropReasons()
// finds nothing; otherwise every capability goes, and the reasons are said
// once on standard error and in the trace ("Raised rights dropped: ...").
// Returns false only when the rights could not be dropped or lowered (the
// caller must stop).
bool keepRightsOnlyWhereRootAlone(bool secureExec);

}  // namespace qplat
