// Prints the repository's figures: memory per Attribute, the time of a find
// by value at two model sizes, and read throughput by thread count.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "model_interface.h"
#include "repository_support.h"
#include "resident.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Attributes named a0, a1, ... in `extent`, all sharing one multiplicity record.
void makeAttributes(int extent, int count, int container) {
  // One multiplicity record serves all the attributes, so its size vanishes in the average and the
  // figure stands for the attribute alone.
  int multiplicity = initModelMultiplicityType(extent);
  ModelMultiplicityType_construct(multiplicity, 0, 1, 0, 0);
  for (int i = 0; i < count; ++i) {
    int a = initModelAttribute(extent);
    std::string name = "a" + std::to_string(i);
    ModelAttribute_construct(a, name.c_str(), nullptr, 0, 0, multiplicity, 1, 0);
    // A container of 0 leaves the attributes loose. Otherwise the link to the container and its
    // entry there are part of the memory measured.
    if (container) ModelModelElement_set_container(a, container);
  }
}

double findMicros(int extent, int count) {
  constexpr int kFinds = 20000;
  std::vector<std::string> names;
  // The step 7919 shares no factor with 1,000 or 1,000,000, so the names jump about the model:
  // with 1,000 elements they begin a0, a919, a838. They are built before the clock starts.
  for (int i = 0; i < kFinds; ++i) names.push_back("a" + std::to_string((i * 7919) % count));
  auto start = Clock::now();
  for (const std::string& n : names) ModelModelElement_find_string(extent, "name", n.c_str(), 1);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kFinds;
}

double readsPerSecond(int threads, int container, int count) {
  constexpr int kReads = 400000;
  std::vector<std::thread> pool;
  auto start = Clock::now();
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([=] {
      char name[32];
      for (int i = 0; i < kReads; ++i) {
        // Each thread starts one name further on: thread 0 reads a0, a31, a62 and thread 1 reads
        // a1, a32, a63.
        std::snprintf(name, sizeof name, "a%d", (i * 31 + t) % count);
        int e = ModelNamespace_lookupElement(container, name);
        // The name comes back as a copy that belongs to the caller, so it is released here, and
        // the figure includes that cost.
        destructString(ModelModelElement_get_name(e));
      }
    });
  for (std::thread& th : pool) th.join();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The factor 2 counts the lookup and the name reading as separate calls.
  return 2.0 * kReads * threads / seconds;
}

}  // namespace

int main() {
  constexpr int kMillion = 1000000;
  long before = residentBytes();
  makeAttributes(1, kMillion, 0);
  long loose = residentBytes();
  std::printf("memory: %.1f bytes per Attribute (named, shared multiplicity, no container; RSS)\n",
              double(loose - before) / kMillion);
  int cls = initModelClass(2);
  makeAttributes(2, kMillion, cls);
  // The level after the loose attributes is the baseline here, so only the second million counts.
  std::printf("memory: %.1f bytes per Attribute (also contained in one Class; RSS)\n",
              double(residentBytes() - loose) / kMillion);

  makeAttributes(3, 1000, 0);
  // The large find runs over extent 1, filled for the first memory figure, so no further million
  // has to be built.
  double small = findMicros(3, 1000), large = findMicros(1, kMillion);
  std::printf("find_string by name: %.2f us over 1,000 elements, %.2f us over 1,000,000 (ratio %.2f)\n",
              small, large, large / small);

  unsigned cores = std::thread::hardware_concurrency();
  double one = readsPerSecond(1, cls, kMillion);
  // The thread count doubles up to the number of cores: with 6 cores the runs use 1, 2 and 4
  // threads. The one-thread run made above is not repeated.
  for (int threads = 1; threads <= int(cores); threads *= 2) {
    double r = threads == 1 ? one : readsPerSecond(threads, cls, kMillion);
    std::printf("reads (lookupElement + get_name): %2d threads %6.2f M calls/s (x%.1f)\n", threads, r / 1e6, r / one);
  }
  return 0;
}
