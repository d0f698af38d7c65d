// How externalize replaces its file: whole or not at all, links replaced
// and not followed, what is no regular file refused without opening it.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <set>

#include "xmi.hpp"
#include "xmi_save.hpp"
#include "xmi_support.hpp"

using namespace xmi_test;

namespace {

const char* kOld = "the previous file\n";

// A fresh, empty directory for one case.
std::string freshDirectory() {
  std::string pattern = tempPath("save.XXXXXX");
  if (!::mkdtemp(pattern.data())) return "";
  return pattern;
}

std::set<std::string> entriesOf(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    ::closedir(d);
  }
  return names;
}

void removeTree(const std::string& dir) {
  ::chmod(dir.c_str(), 0700);
  for (const std::string& name : entriesOf(dir)) {
    std::string path = dir + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) removeTree(path);
    else ::unlink(path.c_str());
  }
  ::rmdir(dir.c_str());
}

mode_t typeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

mode_t permissionsOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t currentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Runs the save as an unprivileged user when the tests run as root (who may
// write anywhere); 77 when that user cannot reach the directory at all.
int saveAsOrdinaryUser(int package, const std::string& path, const std::string& dir) {
  std::string reason;
  if (::geteuid() != 0) return xmi::externalize(package, path.c_str(), reason);
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
    if (::access(dir.c_str(), X_OK) != 0) ::_exit(77);
    int rc = xmi::externalize(package, path.c_str(), reason);
    ::_exit(rc < 0 ? -rc : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return 1;
  return WEXITSTATUS(status) == 77 ? 77 : -WEXITSTATUS(status);
}

struct Case {
  const char* name;
  // Makes what stands at the path before the save; returns the path.
  std::function<std::string(const std::string& dir)> arrange;
  int code;  // 0: the save succeeds
  // What must hold after; the directory's entries are checked apart.
  std::function<void(const std::string& dir, const std::string& path)> check;
  std::set<std::string> entries;  // the directory's entries after the save
  const char* failingStep = nullptr;
  bool asOrdinaryUser = false;
};

std::string file(const std::string& dir, const char* name, const char* bytes, mode_t mode = 0644) {
  std::string path = dir + "/" + name;
  writeFile(path, bytes);
  ::chmod(path.c_str(), mode);
  return path;
}

void isTheNewFile(const std::string& path) {
  EXPECT_EQ(typeOf(path), mode_t(S_IFREG));
  EXPECT_EQ(readFile(path).rfind("<?xml", 0), 0u);
}

void isTheOldFile(const std::string& path) { EXPECT_EQ(readFile(path), kOld); }

const std::string kLongName(250, 'n');
// Large enough that letting it go takes a while after the save.
const std::string kLargeOld = std::string(2 << 20, 'x') + "\n";

const Case kCases[] = {
    {"nothing at the path: a new file, 0666 less the umask",
     [](const std::string& dir) { return dir + "/m.xmi"; }, 0,
     [](const std::string&, const std::string& path) {
       isTheNewFile(path);
       EXPECT_EQ(permissionsOf(path), 0666 & ~currentUmask());
     },
     {"m.xmi"}},
    {"a regular file: replaced, its permissions kept",
     [](const std::string& dir) { return file(dir, "m.xmi", kOld, 0640); }, 0,
     [](const std::string&, const std::string& path) {
       isTheNewFile(path);
       EXPECT_EQ(permissionsOf(path), mode_t(0640));
     },
     {"m.xmi"}},
    {"a symlink to a file: the link replaced, its target untouched",
     [](const std::string& dir) {
       file(dir, "target", kOld);
       std::string path = dir + "/m.xmi";
       EXPECT_EQ(::symlink("target", path.c_str()), 0);
       return path;
     },
     0,
     [](const std::string& dir, const std::string& path) {
       isTheNewFile(path);
       isTheOldFile(dir + "/target");
     },
     {"m.xmi", "target"}},
    {"a dangling symlink: replaced, no target created",
     [](const std::string& dir) {
       std::string path = dir + "/m.xmi";
       EXPECT_EQ(::symlink("missing", path.c_str()), 0);
       return path;
     },
     0, [](const std::string&, const std::string& path) { isTheNewFile(path); }, {"m.xmi"}},
    {"a relative name without directory",
     [](const std::string& dir) {
       EXPECT_EQ(::chdir(dir.c_str()), 0);
       return std::string("m.xmi");
     },
     0,
     [](const std::string& dir, const std::string&) {
       isTheNewFile(dir + "/m.xmi");
       EXPECT_EQ(::chdir("/"), 0);
     },
     {"m.xmi"}},
    {"a name near the length limit", [](const std::string& dir) { return dir + "/" + kLongName; }, 0,
     [](const std::string&, const std::string& path) { isTheNewFile(path); }, {kLongName}},
    {"a FIFO without reader: refused at once, left as it is",
     [](const std::string& dir) {
       std::string path = dir + "/m.xmi";
       EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
       return path;
     },
     xmi::XMI_E_OPEN,
     [](const std::string&, const std::string& path) { EXPECT_EQ(typeOf(path), mode_t(S_IFIFO)); }, {"m.xmi"}},
    {"a directory: refused",
     [](const std::string& dir) {
       std::string path = dir + "/m.xmi";
       EXPECT_EQ(::mkdir(path.c_str(), 0755), 0);
       return path;
     },
     xmi::XMI_E_OPEN,
     [](const std::string&, const std::string& path) {
       EXPECT_EQ(typeOf(path), mode_t(S_IFDIR));
       EXPECT_TRUE(entriesOf(path).empty());
     },
     {"m.xmi"}},
    {"a path ending in a slash: refused", [](const std::string& dir) { return dir + "/"; }, xmi::XMI_E_OPEN,
     [](const std::string&, const std::string&) {}, {}},
    {"a device: refused, the device left",
     [](const std::string& dir) {
       // Root makes its own node (a fault must not replace the system's);
       // anyone else cannot replace /dev/full.
       if (::geteuid() != 0) return std::string("/dev/full");
       std::string path = dir + "/m.xmi";
       EXPECT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
       return path;
     },
     xmi::XMI_E_OPEN,
     [](const std::string&, const std::string& path) { EXPECT_EQ(typeOf(path), mode_t(S_IFCHR)); },
     {::geteuid() == 0 ? std::set<std::string>{"m.xmi"} : std::set<std::string>{}}},
    {"the write failing part way: the old file whole",
     [](const std::string& dir) { return file(dir, "m.xmi", kOld); }, xmi::XMI_E_IO,
     [](const std::string&, const std::string& path) { isTheOldFile(path); }, {"m.xmi"}, "write"},
    {"the sync failing: the old file whole",
     [](const std::string& dir) { return file(dir, "m.xmi", kOld); }, xmi::XMI_E_IO,
     [](const std::string&, const std::string& path) { isTheOldFile(path); }, {"m.xmi"}, "sync"},
    {"a large file: replaced, let go after the save",
     [](const std::string& dir) { return file(dir, "m.xmi", kLargeOld.c_str()); }, 0,
     [](const std::string&, const std::string& path) { isTheNewFile(path); }, {"m.xmi"}},
    {"a large file, the sync failing: the old file whole",
     [](const std::string& dir) { return file(dir, "m.xmi", kLargeOld.c_str()); }, xmi::XMI_E_IO,
     [](const std::string&, const std::string& path) { EXPECT_EQ(readFile(path), kLargeOld); }, {"m.xmi"},
     "sync"},
    {"the rename failing: the old file whole",
     [](const std::string& dir) { return file(dir, "m.xmi", kOld); }, xmi::XMI_E_IO,
     [](const std::string&, const std::string& path) { isTheOldFile(path); }, {"m.xmi"}, "rename"},
    {"a directory the user may not write: refused, the old file whole",
     [](const std::string& dir) {
       // Root writes anywhere: the save then runs as another user.
       ::chmod(dir.c_str(), ::geteuid() == 0 ? 0755 : 0555);
       return file(dir, "m.xmi", kOld, 0666);
     },
     xmi::XMI_E_OPEN, [](const std::string&, const std::string& path) { isTheOldFile(path); }, {"m.xmi"},
     nullptr, true},
    {"a file the user may not write: refused, left as it is",
     [](const std::string& dir) {
       ::chmod(dir.c_str(), 0777);
       return file(dir, "m.xmi", kOld, 0444);
     },
     xmi::XMI_E_OPEN, [](const std::string&, const std::string& path) { isTheOldFile(path); }, {"m.xmi"},
     nullptr, true},
};

TEST(Saving, ReplacesThePathWholeOrNotAtAll) {
  int package = buildWideModel(freshExtent(), 1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string dir = freshDirectory();
    ASSERT_FALSE(dir.empty());
    std::string path = c.arrange(dir), reason;
    if (c.failingStep) xmi::failNextSaveStep(c.failingStep);
    int rc = c.asOrdinaryUser ? saveAsOrdinaryUser(package, path, dir)
                              : xmi::externalize(package, path.c_str(), reason);
    if (rc == 77) {
      std::printf("skipped '%s': the unprivileged user cannot reach %s\n", c.name, dir.c_str());
    } else {
      if (c.code == 0) {
        EXPECT_GT(rc, 0) << reason;
      } else {
        EXPECT_EQ(rc, c.code) << reason;
      }
      if (rc < 0 && !c.asOrdinaryUser) {
        EXPECT_EQ(reason.rfind("externalize: ", 0), 0u) << reason;
      }
      c.check(dir, path);
      EXPECT_EQ(entriesOf(dir), c.entries) << "nothing else is left behind";
    }
    xmi::failNextSaveStep(nullptr);
    removeTree(dir);
  }
}

TEST(Saving, AFileSizeLimitPartWayLeavesTheOldFileWhole) {
  int package = buildWideModel(freshExtent(), 200);
  std::string dir = freshDirectory(), reason;
  std::string path = file(dir, "m.xmi", kOld);
  // write fails part way with EFBIG once SIGXFSZ is ignored.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int rc = xmi::externalize(package, path.c_str(), reason);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(rc, xmi::XMI_E_IO) << reason;
  isTheOldFile(path);
  EXPECT_EQ(entriesOf(dir), std::set<std::string>{"m.xmi"});
  removeTree(dir);
}

// A save's temporary files left by ended processes go at the next save to
// the folder; nothing a save still running may need, and nothing else, goes.
TEST(Saving, RemovesStaleTemporariesOfEndedSavesAtTheNextSave) {
  int package = buildWideModel(freshExtent(), 1);
  std::string dir = freshDirectory();
  ASSERT_FALSE(dir.empty());
  // A save whose process ended before the rename, as a kill leaves it: the
  // child begins and writes, then exits without committing or cleaning up.
  pid_t child = ::fork();
  if (child == 0) {
    xmi::Replacement save;
    std::string reason;
    if (save.begin((dir + "/m.xmi").c_str(), reason) != 0 || save.write("<?xml", 5, reason) != 0) ::_exit(1);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::set<std::string> left = entriesOf(dir);
  ASSERT_EQ(left.size(), 1u);
  const std::string killed = *left.begin(), dead = std::to_string(child);

  enum Kind { kFile, kDirectory, kSymlink, kOtherUsersFile };
  struct Leftover {
    const char* what;
    std::string name;
    Kind kind;
    int minutesOld;
    bool removed;
  };
  const Leftover leftovers[] = {
      {"the killed save's file, 11 minutes old", killed, kFile, 11, true},
      {"an ended save's file of another name", ".other.xmi." + dead + "-0-1.tmp", kFile, 30, true},
      {"an ended save's file written a minute ago", ".recent.xmi." + dead + "-0-1.tmp", kFile, 1, false},
      {"a file of a live process (the parent)", ".m.xmi." + std::to_string(::getppid()) + "-0-1.tmp", kFile, 30, false},
      {"a file of this process (a save on another thread)", ".m.xmi." + std::to_string(::getpid()) + "-0-1.tmp",
       kFile, 30, false},
      {"not our name: no leading dot", "m.xmi." + dead + "-0-1.tmp", kFile, 30, false},
      {"not our name: a letter in a number", ".m.xmi." + dead + "-0x-1.tmp", kFile, 30, false},
      {"not our name: pid 0", ".m.xmi.0-0-1.tmp", kFile, 30, false},
      {"not our name: no name before the numbers", ".." + dead + "-0-1.tmp", kFile, 30, false},
      {"a directory of our name", ".d.xmi." + dead + "-0-1.tmp", kDirectory, 30, false},
      {"a symlink of our name", ".l.xmi." + dead + "-0-1.tmp", kSymlink, 30, false},
      {"another user's file of our name", ".u.xmi." + dead + "-0-1.tmp", kOtherUsersFile, 30, false},
  };
  std::set<std::string> expected{"m.xmi"};
  for (const Leftover& l : leftovers) {
    std::string path = dir + "/" + l.name;
    if (l.kind == kOtherUsersFile && ::geteuid() != 0) continue;  // only root makes another user's file
    int made = 0;
    switch (l.kind) {
      case kFile: writeFile(path, "<?xml"); break;
      case kDirectory: made = ::mkdir(path.c_str(), 0755); break;
      case kSymlink: made = ::symlink("m.xmi", path.c_str()); break;
      case kOtherUsersFile:
        writeFile(path, "<?xml");
        made = ::chown(path.c_str(), 65534, 65534);
        break;
    }
    ASSERT_EQ(made, 0) << l.what;
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= l.minutesOld * 60;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << l.what;
    if (!l.removed) expected.insert(l.name);
  }

  std::string reason;
  EXPECT_GT(xmi::externalize(package, (dir + "/m.xmi").c_str(), reason), 0) << reason;
  std::set<std::string> after = entriesOf(dir);
  for (const Leftover& l : leftovers) {
    if (l.kind == kOtherUsersFile && ::geteuid() != 0) continue;
    EXPECT_EQ(after.count(l.name) == 0, l.removed) << l.what << ": " << l.name;
  }
  EXPECT_EQ(after, expected);
  isTheNewFile(dir + "/m.xmi");
  removeTree(dir);
}

}  // namespace
