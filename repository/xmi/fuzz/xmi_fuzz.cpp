// libFuzzer target of the reader: bytes in memory go through the parse, the
// checks and the creation, as a file would.  Beyond crashes it looks for
// two faults: a failure without a reason, and input that passed the checks
// but met a rejection while being created (the repository traces every
// rejection to stderr; the creation step must meet none).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "xmi.hpp"

namespace {

int traceFile = -1;

// Runs `f` with stderr going to the trace file; true when nothing was written.
template <class F>
bool silently(F f) {
  fflush(stderr);
  int saved = dup(2);
  ftruncate(traceFile, 0);
  lseek(traceFile, 0, SEEK_SET);
  dup2(traceFile, 2);
  f();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  return lseek(traceFile, 0, SEEK_END) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MODEL_REPOSITORY_TRACE", "1", 1);
  char name[] = "/tmp/xmi_fuzz_trace_XXXXXX";
  traceFile = mkstemp(name);
  unlink(name);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  std::string reason;
  // Extent 1 grows with what the inputs create; fuzzing keeps inputs small.
  int checked = xmi::internalize_bytes(0, bytes, size, 1, false, reason);
  if (checked < 0) {
    if (reason.empty()) __builtin_trap();  // every failure says why
    return 0;
  }
  int created = 0;
  bool clean = silently([&] { created = xmi::internalize_bytes(0, bytes, size, 1, true, reason); });
  if (created < 0 || !clean) {
    fprintf(stderr, "creation failed after the checks passed: %d %s\n", created, reason.c_str());
    __builtin_trap();
  }
  return 0;
}
