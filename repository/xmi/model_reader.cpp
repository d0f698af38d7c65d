// The reader's entry points: the file opened (a regular file only), the
// parse and the resolution of model_read.hpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "model_interchange.hpp"
#include "model_read.hpp"

namespace xmi::models {

namespace {

ReadResult finish(ModelReader& reader, bool parsed, Image& out) {
  ReadResult r;
  r.ok = parsed && reader.resolve(out);
  if (!r.ok) r.reason = reader.failure();
  r.warnings = reader.warnings();
  return r;
}

ReadResult refused(std::string reason) {
  ReadResult r;
  r.reason = std::move(reason);
  return r;
}

}  // namespace

ReadResult readFile(const Metamodel& m, const char* path, int options, Image& out) {
  if (!path || !*path) return refused("no path");
  try {
    // Non-blocking, so that opening a FIFO without writer returns at once;
    // then only a regular file is read.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return refused(std::string("cannot open '") + path + "': " + std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return refused(std::string("cannot read '") + path + "': not a regular file");
    }
    const char* slash = std::strrchr(path, '/');
    auto reader = std::make_unique<ModelReader>(m, slash ? slash + 1 : path, (options & kSkipUnknown) != 0);
    bool parsed = reader->parseFile(fd);
    ::close(fd);
    return finish(*reader, parsed, out);
  } catch (const std::bad_alloc&) {
    return refused("out of memory");
  }
}

ReadResult readBytes(const Metamodel& m, const char* data, size_t size, const std::string& document, int options,
                     Image& out) {
  try {
    auto reader = std::make_unique<ModelReader>(m, document, (options & kSkipUnknown) != 0);
    size_t done = 0;
    bool parsed = true;
    do {
      size_t n = std::min(reader->nextFeed(), size - done);
      parsed = reader->feed(data + done, n, done + n == size);
      done += n;
    } while (parsed && done < size);
    return finish(*reader, parsed, out);
  } catch (const std::bad_alloc&) {
    return refused("out of memory");
  }
}

}  // namespace xmi::models
