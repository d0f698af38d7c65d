// The Ecore interchange's speed on the CWM 1.1 metamodel: the metamodel read
// from ../shared/xmi, then written as Ecore and read back from Ecore, each
// `runs` times after a warm-up; prints the best time of each in ms, as
// label TAB value TAB unit.  The file written stays at the path given, for
// EMF's load and save of the same file (benchmarks/ecore_vs_emf.sh).
//   ecore_bench <file.ecore> [runs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ecore.hpp"
#include "repository_extensions.h"
#include "xmi.hpp"
#include "xmi_support.hpp"

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ecore_bench <file.ecore> [runs]\n");
    return 2;
  }
  const char* path = argv[1];
  int runs = argc > 2 ? std::atoi(argv[2]) : 20;
  std::string reason, warnings;
  int extent = xmi_test::freshExtent();
  if (xmi::internalize(0, xmi_test::sharedXmiPath("cwm-1.1-metamodel.xmi").c_str(), extent, reason) < 0) {
    std::fprintf(stderr, "ecore_bench: %s\n", reason.c_str());
    return 1;
  }
  std::vector<int> packages = xmi_test::outermost(extent);
  const int warmUp = 5;
  double write = 1e300, read = 1e300;
  for (int run = -warmUp; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    if (ecore::write(packages.data(), packages.size(), path, reason) < 0) {
      std::fprintf(stderr, "ecore_bench: %s\n", reason.c_str());
      return 1;
    }
    if (run >= 0) write = std::min(write, millisecondsSince(start));
  }
  for (int run = -warmUp; run < runs; ++run) {
    int into = xmi_test::freshExtent();
    auto start = std::chrono::steady_clock::now();
    if (ecore::read(path, into, reason, warnings) < 0) {
      std::fprintf(stderr, "ecore_bench: %s\n", reason.c_str());
      return 1;
    }
    if (run >= 0) read = std::min(read, millisecondsSince(start));
    ModelRepository_dropExtent(into);
  }
  std::printf("ecore write, CWM 1.1 (%zu packages)\t%.3f\tms\n", packages.size(), write);
  std::printf("ecore read, CWM 1.1\t%.3f\tms\n", read);
  return 0;
}
