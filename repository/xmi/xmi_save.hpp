// Saving a file whole or not at all: the bytes go to a new file beside the
// path, which is synced and then renamed over the path, so that at every
// moment the path holds the old file or the new one, never a part.
#ifndef XMI_SAVE_HPP
#define XMI_SAVE_HPP

#include <cstddef>
#include <string>

namespace xmi {

class Replacement {
 public:
  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement();  // removes the new file unless committed

  // Looks at what `path` is now and creates the new file beside it.  A
  // path naming a directory, FIFO, device or socket is refused (it is never
  // opened); a symlink is replaced, not followed; a regular file is
  // replaced only when it may be written, and its permissions carry over.
  // Each returns 0, or a negative Code with `reason` set (the reason
  // without the function's name).
  int begin(const char* path, std::string& reason);
  // Appends to the new file.
  int write(const char* data, std::size_t size, std::string& reason);
  // Syncs the new file, renames it over the path and syncs the directory.
  // The file replaced is released afterwards, in the background.
  int commit(std::string& reason);

 private:
  int fail(int code, const std::string& what, int error, std::string& reason);
  void discard();

  static constexpr std::size_t kWriteBackStep = std::size_t(1) << 20;
  std::string path_, directory_, temporary_;
  int fd_ = -1;
  // The file at the path when begin() looked, held (O_PATH) so that the
  // rename does not free it: freeing a file's blocks takes as long as
  // writing them (0.1 ms for 4 KB, 2 ms for 4 MB, 0.15 s for 370 MB here),
  // and the save need not wait for it.
  int replaced_ = -1;
  std::size_t written_ = 0, started_ = 0;  // bytes written, bytes whose write-back was started
};

// For the tests: a failure of the step named ("write", "sync", "rename")
// the next time a Replacement reaches it, as if the system had refused it
// with EIO.
void failNextSaveStep(const char* step);

}  // namespace xmi

#endif
