// Benchmarks of our repository called from C++ directly, through the C
// functions of the model interface library.  Prints one line per figure:
//   label <TAB> value <TAB> unit
// (benchmarks/run.sh puts these beside the Java figures).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "model_interface.h"
#include "repository_support.h"

namespace {

constexpr int kPublic = 0, kProtected = 1;
constexpr int kMemoryExtent = 1, kScratchExtent = 2, kSmallExtent = 3, kLargeExtent = 4;
constexpr int kModelElement = 30;

// Keeps results alive, so that no call is optimised away.
std::atomic<long> sink;

double now_ns() {
  return std::chrono::duration<double, std::nano>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ns per call of body(n): a warm-up, then the best of five runs.
template <class Body>
double best_ns_per_call(long n, Body body) {
  body(n / 10 + 1);
  double best = std::numeric_limits<double>::max();
  for (int run = 0; run < 5; ++run) {
    const double start = now_ns();
    body(n);
    best = std::min(best, (now_ns() - start) / double(n));
  }
  return best;
}

void print(const char* label, double value, const char* unit) {
  // Rates are large: whole numbers read best.
  std::printf(std::string(unit) == "calls/s" ? "%s\t%.0f\t%s\n" : "%s\t%.1f\t%s\n", label, value, unit);
  std::fflush(stdout);
}

long resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

int new_class(int extent, const char* name) {
  const int h = initModelClass(extent);
  ModelClass_construct(h, name, "", 0, 0, 0, kPublic, 0);
  return h;
}

int new_package(int extent, const char* name) {
  const int h = initModelPackage(extent);
  ModelPackage_construct(h, name, "", 0, 0, 0, kPublic);
  return h;
}

// A package of `size` elements: classes c0, c1, ... and, in place of the
// last one, a chain of packages p::q::r::s holding the class t, so that
// "p::q::r::s::t" resolves at depth 5.
struct BigNamespace {
  int package = 0;
  std::vector<std::string> names;  // of the classes, for lookups
};

BigNamespace build_namespace(int extent, int size) {
  BigNamespace ns;
  ns.package = new_package(extent, "Top");
  for (int i = 0; i < size - 1; ++i) {
    ns.names.push_back("c" + std::to_string(i));
    ModelNamespace_add_contents(ns.package, new_class(extent, ns.names.back().c_str()), -1);
  }
  int outer = ns.package;
  for (const char* level : {"p", "q", "r", "s"}) {
    const int inner = new_package(extent, level);
    ModelNamespace_add_contents(outer, inner, -1);
    outer = inner;
  }
  ModelNamespace_add_contents(outer, new_class(extent, "t"), -1);
  return ns;
}

// Names visited in a scattered order, so that no lookup is helped by the last.
std::vector<const char*> scattered_names(const BigNamespace& ns, size_t count) {
  std::vector<const char*> picked;
  const size_t n = ns.names.size();
  for (size_t i = 0; i < count; ++i) picked.push_back(ns.names[(i * 7919 + 13) % n].c_str());
  return picked;
}

void bench_namespace(int extent, int size, const char* size_label) {
  const BigNamespace ns = build_namespace(extent, size);
  const std::vector<const char*> names = scattered_names(ns, 4096);
  const std::string sized = std::string(", ") + size_label + " elements";

  print(("lookupElement" + sized).c_str(), best_ns_per_call(1000000, [&](long n) {
          long found = 0;
          for (long i = 0; i < n; ++i) found += ModelNamespace_lookupElement(ns.package, names[i & 4095]);
          sink.store(found, std::memory_order_relaxed);
        }), "ns/call");
  print(("resolveQualifiedName depth 5" + sized).c_str(), best_ns_per_call(1000000, [&](long n) {
          long found = 0;
          for (long i = 0; i < n; ++i) found += ModelNamespace_resolveQualifiedName(ns.package, "p::q::r::s::t");
          sink.store(found, std::memory_order_relaxed);
        }), "ns/call");
  // Every find returns a new collection; a few thousand calls are enough.
  print(("find_string" + sized).c_str(), best_ns_per_call(20000, [&](long n) {
          long found = 0;
          for (long i = 0; i < n; ++i)
            found += ModelModelElement_find_string(extent, "name", names[i & 4095], 1);
          sink.store(found, std::memory_order_relaxed);
        }), "ns/call");
  if (size >= 1000000) {
    const int contents = ModelNamespace_get_contents(ns.package);
    print("lookupAt walk of 1,000,000", best_ns_per_call(size, [&](long n) {
            long sum = 0;
            for (long i = 0; i < n; ++i) sum += OrvoList_ModelModelElement_lookupAt(contents, int(i % size));
            sink.store(sum, std::memory_order_relaxed);
          }), "ns/element");
  }
}

// Calls per second of an int get, all threads together: the best of three runs.
double reads_per_second(int element, int threads, long calls_per_thread) {
  auto reader = [&] {
    long sum = 0;
    for (long i = 0; i < calls_per_thread; ++i) sum += ModelGeneralizableElement_get_visibility(element);
    sink.store(sum, std::memory_order_relaxed);
  };
  reader();  // warm-up
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    const double start = now_ns();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(reader);
    for (auto& t : pool) t.join();
    best = std::max(best, double(calls_per_thread) * threads / ((now_ns() - start) / 1e9));
  }
  return best;
}

}  // namespace

int main() {
  // Memory first, before anything else has been allocated and freed.
  {
    const int one = initModelMultiplicityType(kMemoryExtent);
    ModelMultiplicityType_construct(one, 1, 1, 0, 1);
    constexpr int kCount = 1000000;
    long name_bytes = 0;
    char name[32];
    const long before = resident_bytes();
    for (int i = 0; i < kCount; ++i) {
      const int length = std::snprintf(name, sizeof name, "attr%d", i);
      name_bytes += length;
      const int h = initModelAttribute(kMemoryExtent);
      ModelAttribute_construct(h, name, "", 0, kPublic, one, 1, 0);
    }
    const long growth = resident_bytes() - before;
    print("bytes per Attribute (RSS growth less names)", double(growth - name_bytes) / kCount, "bytes");
  }

  const int subject = new_class(kScratchExtent, "Subject");
  print("get String attribute (name)", best_ns_per_call(2000000, [&](long n) {
          long length = 0;
          for (long i = 0; i < n; ++i) {
            char* text = ModelModelElement_get_name(subject);
            length += text[0];
            destructString(text);
          }
          sink.store(length, std::memory_order_relaxed);
        }), "ns/call");
  print("set String attribute (name)", best_ns_per_call(2000000, [&](long n) {
          for (long i = 0; i < n; ++i) ModelModelElement_set_name(subject, (i & 1) ? "Subject" : "Object");
        }), "ns/call");
  print("get int attribute (visibility)", best_ns_per_call(5000000, [&](long n) {
          long sum = 0;
          for (long i = 0; i < n; ++i) sum += ModelGeneralizableElement_get_visibility(subject);
          sink.store(sum, std::memory_order_relaxed);
        }), "ns/call");
  print("set int attribute (visibility)", best_ns_per_call(5000000, [&](long n) {
          for (long i = 0; i < n; ++i) ModelGeneralizableElement_set_visibility(subject, (i & 1) ? kProtected : kPublic);
        }), "ns/call");

  {
    constexpr int kCount = 200000;
    std::vector<int> made(kCount);
    double start = now_ns();
    for (int i = 0; i < kCount; ++i) made[i] = new_class(kScratchExtent, "Made");
    print("init + construct of a Class", (now_ns() - start) / kCount, "ns/call");
    const int holder = new_package(kScratchExtent, "Holder");
    start = now_ns();
    for (int h : made) ModelNamespace_add_contents(holder, h, -1);
    print("add_contents (append, up to 200,000)", (now_ns() - start) / kCount, "ns/call");
  }

  bench_namespace(kSmallExtent, 1000, "1,000");
  bench_namespace(kLargeExtent, 1000000, "1,000,000");

  for (int threads : {1, 2, 4, 8}) {
    const std::string label = "int get from " + std::to_string(threads) + " thread" + (threads > 1 ? "s" : "");
    print(label.c_str(), reads_per_second(subject, threads, 10000000), "calls/s");
  }
  return 0;
}
