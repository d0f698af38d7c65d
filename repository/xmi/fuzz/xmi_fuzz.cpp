// libFuzzer target of the reader: bytes in memory go through the parse, the
// checks and the creation, as a file would.  Beyond crashes it looks for
// three faults: a failure without a reason, input that passed the checks
// but met a rejection while being created (the repository traces every
// rejection to stderr; the creation step must meet none), and an XML scan
// that differs when the bytes come in small feeds instead of one (the
// reader's blocks are far larger than the inputs, so the cuts are made
// here).
//
// The same bytes then go through the model reader, as a document of the
// tiny metamodel of the model tests (tests/model_shop.hpp), strictly and
// skipping what is unknown.  There it looks for a failure without a
// reason, and for a document read that does not come back the same: what
// it gave, written and read again, must be the same model, and written
// again the same bytes.  And through the reader of EMF's XMI of the same
// metamodel (repository/ecore/model_emf.hpp): a failure says why, and a
// document read, written and read again, is the same model.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../tests/model_shop.hpp"
#include "model_emf.hpp"
#include "model_interchange.hpp"
#include "model_interface.h"
#include "xmi.hpp"
#include "xml_scanner.hpp"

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

// The scanner's events, consecutive texts joined.  Text just before an
// error may or may not have been reported (a cut can end a piece of it),
// so it is not compared.
struct Recorder : xml::Handler {
  std::vector<std::pair<char, std::string>> events;
  void add(char kind, std::string e) {
    if (kind == 'T' && !events.empty() && events.back().first == 'T') events.back().second += e;
    else events.emplace_back(kind, std::move(e));
  }
  void onStartTag(std::string_view uri, std::string_view prefix, std::string_view local, const xml::Attribute* a,
                  size_t count) override {
    std::string e = "{" + std::string(uri) + "}" + std::string(prefix) + ":" + std::string(local);
    for (size_t i = 0; i < count; ++i)
      e += " {" + std::string(a[i].uri) + "}" + std::string(a[i].local) + "=" + std::string(a[i].value);
    add('<', e);
  }
  void onEndTag() override { add('/', ""); }
  void onText(std::string_view t) override { add('T', std::string(t)); }
  void onDoctype(std::string_view name, bool external, bool subset) override {
    add('D', std::string(name) + std::to_string(external) + std::to_string(subset));
  }
  void onEntity(std::string_view name) override { add('E', std::string(name)); }
};

std::string scanned(const char* data, size_t size, bool cut) {
  Recorder r;
  xml::Scanner s(r);
  size_t done = 0, k = 0;
  do {
    size_t n = cut ? std::min(size - done, size_t(1) + (k++ * 7 + size) % 61) : size;
    if (!s.feed(data + done, n, done + n == size)) break;
    done += n;
  } while (done < size);
  std::string out;
  size_t last = r.events.size();
  if (s.failed())
    while (last > 0 && (r.events[last - 1].first == 'T' || r.events[last - 1].first == 'E')) --last;
  for (size_t i = 0; i < r.events.size(); ++i)
    if (i < last || r.events[i].first == 'E') out += std::string(1, r.events[i].first) + r.events[i].second + "\x01";
  xml::Position at = s.errorPosition();
  return out + "|" + s.error() + "@" + std::to_string(at.line) + ":" + std::to_string(at.col);
}

xmi::models::Metamodel shop;

void modelRead(const char* bytes, size_t size, int options) {
  using namespace xmi::models;
  Image first, second;
  ReadResult r = readBytes(shop, bytes, size, "fuzz.xmi", options, first);
  if (!r.ok) {
    if (r.reason.empty()) __builtin_trap();
    return;
  }
  std::string once, twice, reason;
  if (!writeImage(shop, first, once, reason)) return;  // a text XML cannot hold
  r = readBytes(shop, once.data(), once.size(), "fuzz.xmi", 0, second);
  if (!r.ok || fingerprint(shop, second) != fingerprint(shop, first) || !writeImage(shop, second, twice, reason) ||
      twice != once) {
    fprintf(stderr, "a model read does not come back the same: %s\n%s\n%s\n", r.reason.c_str(), once.c_str(),
            twice.c_str());
    __builtin_trap();
  }
}

ecore::emf::Names shopEmf;

void emfModelRead(const char* bytes, size_t size, int options) {
  using namespace xmi::models;
  Image first, second;
  ReadResult r = ecore::emf::readBytes(shop, shopEmf, bytes, size, "fuzz.xmi", options, first);
  if (!r.ok) {
    if (r.reason.empty()) __builtin_trap();
    return;
  }
  std::string once, reason, warnings;
  if (!ecore::emf::writeImage(shop, shopEmf, first, once, reason, warnings)) return;  // a text XML cannot hold
  r = ecore::emf::readBytes(shop, shopEmf, once.data(), once.size(), "fuzz.xmi", 0, second);
  if (!r.ok || ecore::emf::canonicalDump(shop, shopEmf, second) != ecore::emf::canonicalDump(shop, shopEmf, first)) {
    fprintf(stderr, "EMF's XMI read does not come back the same: %s\n%s\n", r.reason.c_str(), once.c_str());
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MODEL_REPOSITORY_TRACE", "1", 1);
  char name[] = "/tmp/xmi_fuzz_trace_XXXXXX";
  traceFile = mkstemp(name);
  unlink(name);
  // The tiny metamodel, in extent 2, read once.
  std::string text = xmi_test::shopMetamodel(), reason;
  if (xmi::internalize_bytes(0, text.data(), text.size(), 2, true, reason) <= 0) {
    fprintf(stderr, "the model tests' metamodel: %s\n", reason.c_str());
    abort();
  }
  std::vector<int> packages;
  int all = ModelPackage_find_all(2, 0);
  for (int i = 0, h; (h = OrvoSet_ModelModelElement_lookupAt(all, i)) != 0; ++i)
    if (!ModelModelElement_get_container(h)) packages.push_back(h);
  if (!shop.build(packages.data(), int(packages.size()), reason) || !shopEmf.build(shop, reason)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  std::string whole = scanned(bytes, size, false), cut = scanned(bytes, size, true);
  if (whole != cut) {
    fprintf(stderr, "the scan differs in small feeds:\n%s\n%s\n", whole.c_str(), cut.c_str());
    __builtin_trap();
  }
  std::string reason;
  // Extent 1 grows with what the inputs create; fuzzing keeps inputs small.
  int checked = xmi::internalize_bytes(0, bytes, size, 1, false, reason);
  if (checked < 0) {
    if (reason.empty()) __builtin_trap();  // every failure says why
    modelRead(bytes, size, 0);
    modelRead(bytes, size, xmi::models::kSkipUnknown);
    emfModelRead(bytes, size, 0);
    emfModelRead(bytes, size, xmi::models::kSkipUnknown);
    return 0;
  }
  modelRead(bytes, size, 0);
  modelRead(bytes, size, xmi::models::kSkipUnknown);
  emfModelRead(bytes, size, 0);
  emfModelRead(bytes, size, xmi::models::kSkipUnknown);
  int created = 0;
  bool clean = silently([&] { created = xmi::internalize_bytes(0, bytes, size, 1, true, reason); });
  if (created < 0 || !clean) {
    fprintf(stderr, "creation failed after the checks passed: %d %s\n", created, reason.c_str());
    __builtin_trap();
  }
  return 0;
}
