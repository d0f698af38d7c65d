// A progress line on standard error while a long read or write runs: shown
// only when standard error is a terminal, and only once the work has taken
// more than a second, so that pipes, logs and quick files see nothing.
#ifndef ORVO_MODEL_PROGRESS_HPP
#define ORVO_MODEL_PROGRESS_HPP

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace orvo_model {

class Progress {
 public:
  // Starts watching: `what` is what the line says, e.g. "reading big.xmi".
  explicit Progress(std::string what);
  // Stops watching and clears the line if one was shown.
  ~Progress();

  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

 private:
  void watch();

  std::string what_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  bool shown_ = false;
  std::thread watcher_;
};

}  // namespace orvo_model

#endif
