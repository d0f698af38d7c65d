// Speed and memory of the interchange (a benchmark, not a test): prints
// microseconds per element written and read, and the peak memory of a read.
// Beside our scanner's parse it prints expat's and libxml2's, each when the
// build found it (XMI_BENCH_EXPAT, XMI_BENCH_LIBXML2): floors to compare with.
#include <fcntl.h>
#include <unistd.h>
#ifdef XMI_BENCH_EXPAT
#include <expat.h>
#endif
#ifdef XMI_BENCH_LIBXML2
#include <libxml/parser.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "model_interface.h"
#include "xmi.hpp"
#include "xmi_support.hpp"
#include "xml_scanner.hpp"

namespace {

long statusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

template <class F>
double best(int runs, F f) {
  double b = 1e30;
  for (int i = 0; i < runs; ++i) {
    auto t = std::chrono::steady_clock::now();
    f();
    b = std::min(b, seconds(t));
  }
  return b;
}

// The floors under the two directions: the same bytes written to a file
// with one plain write, synced and renamed over the path as a save does
// (the file replaced held until the directory is synced, then let go on a
// thread of its own), and parsed by expat with empty handlers.
double fileAlone(const std::string& path, const std::string& bytes) {
  const std::string fresh = path + ".floor";
  const std::string dir = path.substr(0, path.rfind('/') + 1);
  return best(5, [&] {
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    for (size_t done = 0; fd >= 0 && done < bytes.size();) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
    int replaced = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    ::rename(fresh.c_str(), path.c_str());
    int d = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
      ::fsync(d);
      ::close(d);
    }
    if (replaced >= 0) std::thread([replaced] { ::close(replaced); }).detach();
  });
}

#ifdef XMI_BENCH_EXPAT
void XMLCALL onStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL onEnd(void*, const XML_Char*) {}
void XMLCALL onText(void*, const XML_Char*, int) {}

double expatAlone(const std::string& bytes) {
  return best(5, [&] {
    XML_Parser p = XML_ParserCreateNS("UTF-8", ' ');
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetCharacterDataHandler(p, onText);
    constexpr size_t kChunk = 64 * 1024;
    for (size_t done = 0; done < bytes.size(); done += kChunk) {
      size_t n = std::min(kChunk, bytes.size() - done);
      if (XML_Parse(p, bytes.data() + done, int(n), done + n == bytes.size()) != XML_STATUS_OK) break;
    }
    XML_ParserFree(p);
  });
}
#endif

#ifdef XMI_BENCH_LIBXML2

void startNs(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int, const xmlChar**) {}
void endNs(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void characters(void*, const xmlChar*, int) {}

// libxml2's SAX2 push parser with empty handlers, fed as the reader feeds it.
double libxml2Alone(const std::string& bytes) {
  return best(5, [&] {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = startNs;
    sax.endElementNs = endNs;
    sax.characters = characters;
    xmlParserCtxtPtr c = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    xmlCtxtUseOptions(c, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOENT);
    constexpr size_t kChunk = 64 * 1024;
    for (size_t done = 0; done < bytes.size(); done += kChunk)
      xmlParseChunk(c, bytes.data() + done, int(std::min(kChunk, bytes.size() - done)), 0);
    xmlParseChunk(c, nullptr, 0, 1);
    xmlFreeParserCtxt(c);
  });
}
#endif

// Our scanner with empty handlers, fed in the reader's blocks.
struct NoHandler : xml::Handler {
  void onStartTag(std::string_view, std::string_view, std::string_view, const xml::Attribute*, size_t) override {}
  void onEndTag() override {}
  void onText(std::string_view) override {}
  void onDoctype(std::string_view, bool, bool) override {}
  void onEntity(std::string_view) override {}
};

double scannerAlone(const std::string& bytes) {
  return best(5, [&] {
    NoHandler h;
    xml::Scanner s(h);
    for (size_t done = 0; done < bytes.size();) {
      size_t n = std::min(std::max(xml::Scanner::kBlock, s.pending()), bytes.size() - done);
      if (!s.feed(bytes.data() + done, n, done + n == bytes.size())) {
        std::printf("the scanner failed: %s\n", s.error().c_str());
        break;
      }
      done += n;
    }
  });
}

// The parse alone of `bytes` (`count` elements) by our scanner and by each
// library built in, as "<parser> <us>/element (<GB/s>)" joined by commas.
std::string parsesAlone(const std::string& bytes, int count) {
  std::string out;
  auto add = [&](const char* parser, double seconds) {
    char figure[128];
    std::snprintf(figure, sizeof figure, "%s%s %.3f us/element (%.2f GB/s)", out.empty() ? "" : ", ", parser,
                  seconds * 1e6 / count, bytes.size() / seconds / 1e9);
    out += figure;
  };
  add("the scanner", scannerAlone(bytes));
#ifdef XMI_BENCH_LIBXML2
  add("libxml2", libxml2Alone(bytes));
#endif
#ifdef XMI_BENCH_EXPAT
  add("expat", expatAlone(bytes));
#endif
  return out;
}

void measure(const char* what, int package, long modelKiB, int runs = 5) {
  std::string reason, path = xmi_test::tempPath("bench.xmi");
  int count = xmi::externalize(package, path.c_str(), reason);
  // The peak of the first read, over the memory before it (later reads
  // would reuse memory the earlier ones freed).
  long before = statusKiB("VmRSS:");
  resetPeak();
  xmi::internalize(0, path.c_str(), xmi_test::freshExtent(), reason);
  long peak = statusKiB("VmHWM:") - before;
  double write = best(runs, [&] { count = xmi::externalize(package, path.c_str(), reason); });
  if (count <= 0) {
    std::printf("%s: externalize failed: %s\n", what, reason.c_str());
    return;
  }
  double read = best(runs, [&] {
    if (xmi::internalize(0, path.c_str(), xmi_test::freshExtent(), reason) <= 0)
      std::printf("%s: internalize failed: %s\n", what, reason.c_str());
  });
  const std::string bytes = xmi_test::readFile(path);
  const double file = fileAlone(path, bytes);
  std::printf("%-22s %7d elements  %9zu bytes\n"
              "%22s write %.3f us/element (the file alone %.3f), read %.3f us/element\n"
              "%22s parse alone: %s",
              what, count, bytes.size(), "", write * 1e6 / count, file * 1e6 / count, read * 1e6 / count, "",
              parsesAlone(bytes, count).c_str());
  if (modelKiB > 0)
    std::printf("\n%22s read peak %ld KiB = %.2f x the memory of the model built (%ld KiB)", "", peak,
                double(peak) / double(modelKiB), modelKiB);
  std::printf("\n");
  std::remove(path.c_str());
}

// The write at three sizes of the same shape (one package of classes with
// two attributes each), beside two floors measured in the same run on the
// same bytes: a memcpy of them into memory touched before, and the file
// alone (the bytes saved to the same path as externalize saves them).
double copyAlone(const std::string& bytes) {
  std::string target(bytes.size(), '\0');
  return best(5, [&] {
    std::memcpy(target.data(), bytes.data(), bytes.size());
    asm volatile("" : : "r"(target.data()) : "memory");
  });
}

void writeFigures() {
  std::printf("write, one package of classes with two attributes each:\n");
  for (int elements : {10000, 100000, 1000000}) {
    int wide = xmi_test::buildWideModel(xmi_test::freshExtent(), elements / 3);
    std::string reason, path = xmi_test::tempPath("bench-write.xmi");
    int count = xmi::externalize(wide, path.c_str(), reason);
    double write = best(5, [&] { count = xmi::externalize(wide, path.c_str(), reason); });
    if (count <= 0) {
      std::printf("  externalize failed: %s\n", reason.c_str());
      return;
    }
    const std::string bytes = xmi_test::readFile(path);
    const double file = fileAlone(path, bytes), copy = copyAlone(bytes);
    std::printf("  %9d elements %11zu bytes: %.3f us/element (the file alone %.3f, memcpy %.3f)\n", count,
                bytes.size(), write * 1e6 / count, file * 1e6 / count, copy * 1e6 / count);
    std::remove(path.c_str());
  }
}

// A file whose one attribute value is 200 MB reads at about the MB/s of an
// ordinary file: the reader's time is linear whatever the file's shape.
void longAttribute() {
  std::string path = xmi_test::tempPath("bench-long.xmi"), reason;
  std::string doc = "<?xml version='1.0'?><XMI xmlns:Model='omg.org/mof.Model/1.3'><XMI.content><Model:Class name='" +
                    std::string(200u << 20, 'x') + "'/></XMI.content></XMI>";
  xmi_test::writeFile(path, doc);
  double read = best(1, [&] {
    if (xmi::internalize(0, path.c_str(), xmi_test::freshExtent(), reason) <= 0)
      std::printf("long attribute: internalize failed: %s\n", reason.c_str());
  });
  std::printf("%-22s %9zu bytes  read %.0f MB/s\n", "one 200 MB attribute", doc.size(), doc.size() / read / 1e6);
  std::remove(path.c_str());
}

// With an argument `scan`, the parse alone on the bytes of a read of that
// many elements (our scanner, and libxml2 and expat when built in).  With `write` or `read`, repeats only that direction on
// 100,000 elements, or on as many as a second argument says, 20 times or as
// many as a third says (for a profiler), and prints the best run.
int profile(const std::string& direction, int elements, int runs) {
  long r0 = statusKiB("VmRSS:");
  int wide = xmi_test::buildWideModel(xmi_test::freshExtent(), elements / 3);
  long model = statusKiB("VmRSS:") - r0;
  std::string reason, path = xmi_test::tempPath("bench.xmi");
  int count = xmi::externalize(wide, path.c_str(), reason);
  if (direction == "read") {  // in a fresh process the memory figures hold no reuse of freed memory
    long before = statusKiB("VmRSS:");
    resetPeak();
    xmi::internalize(0, path.c_str(), xmi_test::freshExtent(), reason);
    long peak = statusKiB("VmHWM:") - before;
    std::printf("read peak %ld KiB = %.2f x the memory of the model built (%ld KiB)\n", peak,
                double(peak) / double(model), model);
  }
  double fastest = best(runs, [&] {
    if (direction == "write") xmi::externalize(wide, path.c_str(), reason);
    else xmi::internalize(0, path.c_str(), xmi_test::freshExtent(), reason);
  });
  std::printf("%s %d elements: best %.3f us/element\n", direction.c_str(), count, fastest * 1e6 / count);
  std::remove(path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "scan") {
    int elements = argc > 2 ? std::atoi(argv[2]) : 100000;
    int wide = xmi_test::buildWideModel(xmi_test::freshExtent(), elements / 3);
    std::string reason, path = xmi_test::tempPath("bench-scan.xmi");
    int count = xmi::externalize(wide, path.c_str(), reason);
    const std::string bytes = xmi_test::readFile(path);
    std::remove(path.c_str());
    std::printf("%d elements, %zu bytes, parse alone: %s\n", count, bytes.size(), parsesAlone(bytes, count).c_str());
    return 0;
  }
  if (argc > 1) return profile(argv[1], argc > 2 ? std::atoi(argv[2]) : 100000, argc > 3 ? std::atoi(argv[3]) : 20);
  writeFigures();
  struct Size { const char* name; int classes; int runs; };
  for (Size size : {Size{"10,000 elements", 3333, 5}, Size{"100,000 elements", 33333, 5},
                    Size{"1,000,000 elements", 333333, 2}}) {
    long r0 = statusKiB("VmRSS:");
    int wide = xmi_test::buildWideModel(xmi_test::freshExtent(), size.classes);
    long model = statusKiB("VmRSS:") - r0;
    measure(size.name, wide, model, size.runs);
  }
  longAttribute();

  std::string reason;
  int uml = xmi::internalize(0, xmi_test::metamodelPath().c_str(), xmi_test::freshExtent(), reason);
  if (uml <= 0) {
    std::printf("metamodel: %s\n", reason.c_str());
    return 1;
  }
  measure("UML 1.4 metamodel", uml, 0);  // too small for a memory figure
  return 0;
}
