#pragma once
// Runs a test inside a private network and mount namespace with a veth pair
// of its own, so that tests over real libpcap touch no real interface.
//
// A test calls inNetnsChild(); in the outer run it calls rerunInNetns() and
// returns, and that re-runs this one test under `unshare` and reports the
// child's result (or skips with a message where root or namespaces are
// missing). In the child the test calls buildVethLinks() and goes on.
// Called from the test's own thread only.

#include <string>
#include <vector>

namespace qtest {

// The pair's ends: the host side carries the adapter alias, the tester
// emulator serves on the other.
inline constexpr char kVethHostIf[] = "fxhost";
inline constexpr char kVethTesterIf[] = "fxtester";
inline constexpr char kVethHostAlias[] = "Ferrox Ethernet Adapter (veth)";

// True in the re-run inside the namespace.
bool inNetnsChild();

// Outer run: re-runs the current test in a new namespace and expects it to
// pass; skips the test where that cannot be done.
void rerunInNetns();

// Child only: mounts this namespace's sysfs (for the alias), creates the pair
// with the host alias and both ends up, then runs extraLinkCommands (each an
// `ip` argument list). Any failure ends the child with the code the outer run
// reports as a skip.
void buildVethLinks(const std::vector<std::vector<std::string>>& extraLinkCommands = {});

// Both steps at once: the outer run re-runs the test and gets false (the
// test then returns), the child builds the pair and gets true:
//   if (!qtest::inVethNamespace()) { return; }
bool inVethNamespace(const std::vector<std::vector<std::string>>& extraLinkCommands = {});

}  // namespace qtest
