/*
 * Starts a thread at construction that waits until either a stop is requested or limitMs has
 * passed. Only reaching the deadline leads to the line on standard error and to onExpiry.
 */
#include "UI/core/desk/CloseWatchdog.h"

#include <chrono>
#include <cstdio>

namespace qdesk {

CloseWatchdog::CloseWatchdog(int limitMs, std::function<void()> onExpiry)
    : m_thread([this, limitMs, onExpiry = std::move(onExpiry)](std::stop_token stop) {
          // The deadline counts from the moment the thread starts running.
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
          {
              std::unique_lock lock(m_mutex);
              // Nothing but a stop or the deadline ends the wait.
              if (m_wake.wait_until(lock, stop, deadline, [] { return false; }) || stop.stop_requested()) {
                  return;
              }
          }
          std::fprintf(stderr, "QuelbrinDesk: the close did not end within %d ms; ending now\n", limitMs);
          std::fflush(stderr);
          if (onExpiry) {
              onExpiry();
          }
      }) {}

CloseWatchdog::~CloseWatchdog() {
    // request_stop wakes the stop-aware wait at once, so the join does not sit out the rest of the
    // limit.
    m_thread.request_stop();
    m_thread.join();
}

}  // namespace qdesk
