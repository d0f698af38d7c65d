#include "xmi_save.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "xmi.hpp"

namespace xmi {

namespace {

std::atomic<const char*> injectedFailure{nullptr};

// Whether the test hook asks `step` to fail now (once).
bool injected(const char* step) {
  const char* want = injectedFailure.load();
  return want && std::strcmp(want, step) == 0 && injectedFailure.compare_exchange_strong(want, nullptr);
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Closes the last hold on a replaced file, which frees its blocks and
// pages, on a thread of its own so that the save does not wait for it.
void releaseAside(int fd) {
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);
  }
}

// The writer's pid when `name` is one of our temporary names,
// ".<name>.<pid>-<call>-<ns>.tmp" (see Replacement::begin), else 0.
pid_t writerOfTemporary(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) return 0;
  std::string_view rest = name.substr(0, name.size() - kSuffix.size());
  // From the end: the ns and the call, each after a '-', then the pid after a '.'.
  long long number = 0;
  for (char separator : {'-', '-', '.'}) {
    size_t digits = 0;
    while (digits < rest.size() && rest[rest.size() - 1 - digits] >= '0' && rest[rest.size() - 1 - digits] <= '9')
      ++digits;
    if (digits == 0 || digits > 10 || digits == rest.size() || rest[rest.size() - 1 - digits] != separator) return 0;
    number = 0;
    for (char c : rest.substr(rest.size() - digits)) number = number * 10 + (c - '0');
    rest = rest.substr(0, rest.size() - digits - 1);
  }
  // What is left is ".<name>", the name at least one byte.
  if (rest.size() < 2 || rest[0] != '.' || number <= 0 || number > 0x7fffffff) return 0;
  return pid_t(number);
}

// A temporary file left unwritten this long, by a process that is gone, is
// stale.
constexpr time_t kStaleAfter = 10 * 60;

// Whether this process should look for stale files in `directory` now: at
// its first save there, then at most once per kStaleAfter, so that saves
// into a folder of many files do not read all of it each time (reading a
// folder costs about 0.23 us an entry here: 2.3 ms at 10,000 files, against
// 0.45 ms for a small save).
bool sweepDue(const std::string& directory, time_t now) {
  static std::mutex mutex;
  static std::unordered_map<std::string, time_t> lastSweep;
  std::lock_guard<std::mutex> lock(mutex);
  auto [last, first] = lastSweep.try_emplace(directory, now);
  if (first) return true;
  if (now - last->second < kStaleAfter) return false;
  last->second = now;
  return true;
}

// Removes the temporary files that saves of ended processes left in
// `directory` (a process killed during a save leaves its file behind).  A
// file goes only when all of these hold, so that no save still running
// loses its file: its name is one of our temporary names; it is a regular
// file (no link, no directory) of this user; it was last written
// kStaleAfter ago or more; and no process has the pid in its name (a live
// process of that pid, even an unrelated one, keeps it).  The age also
// covers a writer whose pid this process cannot see (another pid
// namespace or machine sharing the directory).  Errors are ignored: a file
// not removed now is removed by a later save.
void removeStaleTemporaries(const std::string& directory) {
  const time_t now = ::time(nullptr);
  if (!sweepDue(directory, now)) return;
  DIR* d = ::opendir(directory.c_str());
  if (!d) return;
  const int dirFd = ::dirfd(d);
  while (const dirent* entry = ::readdir(d)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    const pid_t writer = writerOfTemporary(entry->d_name);
    if (writer == 0 || writer == ::getpid()) continue;
    struct stat st;
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid() || now - st.st_mtime < kStaleAfter)
      continue;
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;  // EPERM: alive, another user's
    ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace

void failNextSaveStep(const char* step) { injectedFailure.store(step); }

int Replacement::fail(int code, const std::string& what, int error, std::string& reason) {
  reason = what + (error ? std::string(": ") + std::strerror(error) : std::string());
  discard();
  return code;
}

void Replacement::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (replaced_ >= 0) ::close(replaced_);  // still at the path: nothing is freed
  replaced_ = -1;
  // Ours alone: created with O_EXCL, so removing it removes nothing else.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

Replacement::~Replacement() { discard(); }

int Replacement::begin(const char* path, std::string& reason) {
  path_ = path;
  size_t slash = path_.rfind('/');
  std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  directory_ = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
  if (base.empty()) return fail(XMI_E_OPEN, quoted(path_) + " names a directory", 0, reason);

  // What is there now decides: nothing is ever opened at the path itself,
  // so a FIFO without reader cannot block the call.
  struct stat st;
  bool keepMode = false;
  mode_t mode = 0;
  if (::lstat(path, &st) == 0) {
    if (S_ISREG(st.st_mode)) {
      // A file its owner made read-only stays as it is, as it would with a
      // write in place.
      if (::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) {
        int error = errno;
        return fail(XMI_E_OPEN, "cannot write " + quoted(path_), error, reason);
      }
      keepMode = true;
      mode = st.st_mode & 0777;
      // O_PATH reads nothing and needs no permission; should the path have
      // changed since, the hold is dropped.
      replaced_ = ::open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
      struct stat held;
      if (replaced_ >= 0 && (::fstat(replaced_, &held) != 0 || held.st_dev != st.st_dev || held.st_ino != st.st_ino)) {
        ::close(replaced_);
        replaced_ = -1;
      }
    } else if (!S_ISLNK(st.st_mode)) {
      return fail(XMI_E_OPEN, quoted(path_) + " is " + kindOf(st.st_mode) + ", not a regular file", 0, reason);
    }
  } else if (int error = errno; error != ENOENT) {
    return fail(XMI_E_OPEN, "cannot create " + quoted(path_), error, reason);
  }

  // A hidden name beside it, unique by process, call and clock; a name
  // taken already (by a crashed save, say) is skipped.
  static std::atomic<unsigned> calls{0};
  std::string stem = (directory_ == "/" ? "" : directory_) + "/." + base.substr(0, 200) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    temporary_ = stem + std::to_string(::getpid()) + "-" + std::to_string(calls.fetch_add(1)) + "-" +
                 std::to_string(now.tv_nsec) + ".tmp";
    // 0666 less the umask, as any new file; O_EXCL never follows a link.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    int error = errno;
    temporary_.clear();
    if (error != EEXIST) return fail(XMI_E_OPEN, "cannot create a file in " + quoted(directory_), error, reason);
  }
  if (fd_ < 0) return fail(XMI_E_OPEN, "no free name for a file in " + quoted(directory_), EEXIST, reason);
  if (keepMode && ::fchmod(fd_, mode) != 0) {
    int error = errno;
    return fail(XMI_E_IO, "cannot set the permissions of " + quoted(temporary_), error, reason);
  }
  return 0;
}

int Replacement::write(const char* data, std::size_t size, std::string& reason) {
  // The test hook fails the call half way, after a first part is written.
  const bool failing = injected("write");
  if (failing) size /= 2;
  for (size_t done = 0; done < size;) {
    ssize_t n = ::write(fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      return fail(XMI_E_IO, "writing " + quoted(temporary_) + " failed", error, reason);
    }
    done += size_t(n);
  }
  written_ += size;
  // Starts writing back what is written so far, so that the disk works
  // while the rest is made and the sync at the end has less to wait for.
  if (written_ - started_ >= kWriteBackStep) {
    ::sync_file_range(fd_, off_t(started_), off_t(written_ - started_), SYNC_FILE_RANGE_WRITE);
    started_ = written_;
  }
  if (failing) return fail(XMI_E_IO, "writing " + quoted(temporary_) + " failed", EIO, reason);
  return 0;
}

int Replacement::commit(std::string& reason) {
  int error = injected("sync") ? EIO : ::fsync(fd_) != 0 ? errno : 0;
  if (error) return fail(XMI_E_IO, "syncing " + quoted(temporary_) + " failed", error, reason);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    error = errno;
    return fail(XMI_E_IO, "writing " + quoted(temporary_) + " failed", error, reason);
  }
  error = injected("rename") ? EIO : ::rename(temporary_.c_str(), path_.c_str()) != 0 ? errno : 0;
  if (error) return fail(XMI_E_IO, "cannot replace " + quoted(path_), error, reason);
  temporary_.clear();
  // Before the directory's sync, which then makes these removals last too.
  removeStaleTemporaries(directory_);
  // The rename lasts once the directory is on disk.  Should its sync fail,
  // the path holds the new file whole all the same, so nothing is reported.
  int dir = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  if (replaced_ >= 0) releaseAside(replaced_);
  replaced_ = -1;
  return 0;
}

}  // namespace xmi
