// Prints how readers and a writer share the store's lock: the rate of one
// reader alone, of the writer alone, and of 8 readers while one thread
// writes without pause (each reader's rate, and the writer's, beside its
// rate alone).  A reader walks the live contents of a package of 100
// classes (a lookupAt per element, each call a shared lock); the writer
// renames a class of another package (and, in a last run, reads each name
// back: a thread that writes and reads).  Figures, not a test: run it by hand
// (argument: seconds a run, default 2).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "model_interface.h"
#include "repository_extensions.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kExtent = 7, kElements = 100, kReaders = 8;

struct Model {
  int walked = initModelPackage(kExtent);
  int renamed = initModelClass(kExtent);
  int contents = 0;
  Model() {
    for (int i = 0; i < kElements; ++i) {
      const int c = initModelClass(kExtent);
      ModelModelElement_set_name(c, ("C" + std::to_string(i)).c_str());
      ModelModelElement_set_container(c, walked);
    }
    const int other = initModelPackage(kExtent);
    ModelModelElement_set_container(renamed, other);
    contents = ModelNamespace_get_contents(walked);
  }
};

// Runs `readers` walking threads and, when `writer`, one writing thread for
// `seconds`; gives each reader's walks and the writer's writes a second.
struct Rates {
  std::vector<double> walks;
  double writes = 0;
};

Rates run(const Model& m, int readers, bool writer, double seconds, bool readsBack = false) {
  std::atomic<bool> stop{false};
  std::vector<long> walks(size_t(readers), 0);
  long writes = 0;
  std::vector<std::thread> threads;
  for (int r = 0; r < readers; ++r)
    threads.emplace_back([&, r] {
      long n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        int seen = 0;
        for (int i = 0; OrvoList_ModelModelElement_lookupAt(m.contents, i) != 0; ++i) ++seen;
        if (seen != kElements) std::abort();
        ++n;
      }
      walks[size_t(r)] = n;
    });
  if (writer)
    threads.emplace_back([&] {
      const char* names[2] = {"a name of the writer, first", "a name of the writer, second"};
      long n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        ModelModelElement_set_name(m.renamed, names[n++ & 1]);
        if (readsBack) std::free(ModelModelElement_get_name(m.renamed));
      }
      writes = n;
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& t : threads) t.join();
  Rates out;
  for (long w : walks) out.walks.push_back(double(w) / seconds);
  out.writes = double(writes) / seconds;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  Model m;
  // The writer alone with the readers' threads alive but idle would differ
  // from a writer in a process of one thread: every run has 9 threads that
  // took their slots, as a program with readers does.
  const Rates reader = run(m, 1, false, seconds);
  const Rates writer = run(m, 0, true, seconds);
  const Rates readersOnly = run(m, kReaders, false, seconds);
  const Rates mixed = run(m, kReaders, true, seconds);
  const Rates mixer = run(m, 0, true, seconds, true);
  const Rates mixed2 = run(m, kReaders, true, seconds, true);
  const double alone = reader.walks[0];
  const auto [least, most] = std::minmax_element(mixed.walks.begin(), mixed.walks.end());
  const auto [leastFree, mostFree] = std::minmax_element(readersOnly.walks.begin(), readersOnly.walks.end());
  std::printf("one reader alone: %.0f walks/s of %d elements (%.1f M shared locks/s)\n", alone, kElements,
              alone * (kElements + 1) / 1e6);
  std::printf("the writer alone: %.0f writes/s\n", writer.writes);
  std::printf("%d readers, no writer: %.0f to %.0f walks/s each (%.2f to %.2f of one alone)\n", kReaders, *leastFree,
              *mostFree, *leastFree / alone, *mostFree / alone);
  std::printf("%d readers and a writer writing without pause: readers %.0f to %.0f walks/s each (%.3f to %.3f of "
              "one alone); the writer %.0f writes/s (%.3f of alone)\n",
              kReaders, *least, *most, *least / alone, *most / alone, mixed.writes, mixed.writes / writer.writes);
  const auto [least2, most2] = std::minmax_element(mixed2.walks.begin(), mixed2.walks.end());
  std::printf("%d readers and a writer that reads each name back: readers %.0f to %.0f walks/s each (%.3f to %.3f of "
              "one alone); the writer %.0f writes and reads/s (%.3f of its %.0f alone)\n",
              kReaders, *least2, *most2, *least2 / alone, *most2 / alone, mixed2.writes, mixed2.writes / mixer.writes,
              mixer.writes);
  return 0;
}
