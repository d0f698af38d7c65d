// The reader's entry points: the file opened (a regular file only), the
// parse, the checks and the creation of xmi_read.hpp, their failures made
// into a code and a reason.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "model_interface.h"
#include "warnings.hpp"
#include "xmi.hpp"
#include "xmi_read.hpp"

namespace xmi {

namespace {

using reading::Failure;
using reading::Reader;

int fail(std::string& reason, int code, const std::string& message) {
  reason = "internalize: " + message;
  return code;
}

int failed(std::string& reason, const Failure& f) {
  std::string m = f.message;
  if (f.hasPos) m += " at " + std::to_string(f.pos.line) + ":" + std::to_string(f.pos.col);
  return fail(reason, f.code, m);
}

int checkArguments(int ns, int extent, std::string& reason) {
  if (ns != 0 && (ns < 0 || !castToModelNamespace(ns)))
    return fail(reason, XMI_E_ARGUMENT, "not a Namespace: " + std::to_string(ns));
  if (extent < 0) return fail(reason, XMI_E_ARGUMENT, "negative extent " + std::to_string(extent));
  return 0;
}

int finish(Reader& reader, bool create, std::string& reason) {
  if (!reader.check()) return failed(reason, reader.failure());
  if (!create) return 0;
  // Readers of the repository see all of it or none of it.
  const WriteLocked locked;
  int first = reader.create();
  if (first < 0) return failed(reason, reader.failure());
  return first;
}

const char* fileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

int internalize(int ns, const char* path, int extent, std::string& reason, ParseCounts* counts) {
  repo::warnings::clear();
  if (!path || !*path) return fail(reason, XMI_E_ARGUMENT, "no path");
  if (int rc = checkArguments(ns, extent, reason)) return rc;
  try {
    // On the heap: its memos of names are large for a thread's stack.
    auto owned = std::make_unique<Reader>(ns, extent);
    Reader& reader = *owned;
    // Non-blocking, so that opening a FIFO without writer returns at once;
    // then only a regular file is read.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(reason, XMI_E_OPEN, std::string("cannot open '") + path + "': " + std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      std::string what = fileKind(st.st_mode);
      ::close(fd);
      return fail(reason, XMI_E_OPEN, std::string("cannot read '") + path + "': " + what);
    }
    bool ok = reader.begin() && reader.parseFile(fd);
    ::close(fd);
    if (counts) *counts = reader.counts();
    if (!ok) return failed(reason, reader.failure());
    return finish(reader, true, reason);
  } catch (const std::bad_alloc&) {
    return fail(reason, XMI_E_MEMORY, "out of memory");
  }
}

int internalize_bytes(int ns, const char* data, std::size_t size, int extent, bool create,
                      std::string& reason) {
  repo::warnings::clear();
  if (!data && size) return fail(reason, XMI_E_ARGUMENT, "no data");
  if (int rc = checkArguments(ns, extent, reason)) return rc;
  try {
    auto owned = std::make_unique<Reader>(ns, extent);
    Reader& reader = *owned;
    if (!reader.begin()) return failed(reason, reader.failure());
    size_t done = 0;
    do {
      size_t n = std::min(reader.nextFeed(), size - done);
      if (!reader.feed(data + done, n, done + n == size)) return failed(reason, reader.failure());
      done += n;
    } while (done < size);
    return finish(reader, create, reason);
  } catch (const std::bad_alloc&) {
    return fail(reason, XMI_E_MEMORY, "out of memory");
  }
}

int internalize_events(int ns, int extent, const std::function<void(xml::Handler&)>& produce, std::string& reason) {
  if (int rc = checkArguments(ns, extent, reason)) return rc;
  try {
    auto owned = std::make_unique<Reader>(ns, extent);
    Reader& reader = *owned;
    if (!reader.begin()) return failed(reason, reader.failure());
    produce(reader.events());
    if (reader.failed()) return failed(reason, reader.failure());
    return finish(reader, true, reason);
  } catch (const std::bad_alloc&) {
    return fail(reason, XMI_E_MEMORY, "out of memory");
  }
}

}  // namespace xmi
