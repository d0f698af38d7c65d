#include "progress.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace orvo_model {

Progress::Progress(std::string what) : what_(std::move(what)) {
  if (isatty(STDERR_FILENO)) watcher_ = std::thread(&Progress::watch, this);
}

Progress::~Progress() {
  if (!watcher_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  wake_.notify_one();
  watcher_.join();
  // The line is cleared so that what follows (a warning, an error) starts
  // at the left margin.
  if (shown_) std::fputs("\r\033[K", stderr);
}

// Once a second after the first: the time spent so far.  The repository's
// calls give no fraction done, so the line tells that the work goes on.
void Progress::watch() {
  using namespace std::chrono;
  const auto start = steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  for (int seconds = 1;; ++seconds) {
    if (wake_.wait_until(lock, start + std::chrono::seconds(seconds), [this] { return done_; })) return;
    std::fprintf(stderr, "\rorvo-model: %s ... %d s", what_.c_str(), seconds);
    std::fflush(stderr);
    shown_ = true;
  }
}

}  // namespace orvo_model
