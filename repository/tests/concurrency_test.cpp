// Sixteen threads build, link and read one model at once; afterwards every
// count adds up.  Run it under ThreadSanitizer too (-DMODEL_TSAN=ON).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "repository_test.hpp"

using namespace testing_repo;

namespace {

constexpr int kThreads = 16;
constexpr int kPerThread = 400;
constexpr int kExtent = 77;

TEST(Concurrency, ThreadsBuildLinkAndReadTogether) {
  int root = initModelPackage(kExtent);
  ModelModelElement_set_name(root, "Root");
  int shared = initModelClass(kExtent);
  ModelModelElement_set_name(shared, "Shared");
  ModelModelElement_set_container(shared, root);
  int rootContents = ModelNamespace_get_contents(root);

  std::atomic<int> failures{0};
  std::vector<int> packages(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      auto check = [&](bool ok) { if (!ok) failures.fetch_add(1); };
      std::string pkgName = "P" + std::to_string(t);
      int pkg = initModelPackage(kExtent);
      ModelModelElement_set_name(pkg, pkgName.c_str());
      ModelNamespace_add_contents(root, pkg, -1);
      packages[t] = pkg;
      int previous = 0;
      for (int i = 0; i < kPerThread; ++i) {
        std::string name = "C" + std::to_string(t) + "_" + std::to_string(i);
        int cls = initModelClass(kExtent);
        ModelClass_construct(cls, name.c_str(), nullptr, 0, 0, 0, 0, 0);
        ModelModelElement_set_container(cls, pkg);
        ModelModelElement_add_requiredElements(cls, shared);
        if (previous) ModelGeneralizableElement_add_supertypes(cls, previous, -1);
        previous = cls;
        // reads of what this thread made, while the others write
        check(ModelNamespace_lookupElement(pkg, name.c_str()) == cls);
        check(ModelModelElement_find_name(kExtent, name.c_str()) == cls);
        check(ModelNamespace_resolveQualifiedName(root, (pkgName + "::" + name).c_str()) == cls);
        check(take(ModelModelElement_get_qualifiedName(cls)) == "Root::" + pkgName + "::" + name);
        // reads of what everybody changes
        int size = ModelNamespace_size_contents(root);
        check(size >= 2 && size <= kThreads + 1);
        check(OrvoList_ModelModelElement_lookupAt(rootContents, 0) == shared);
        check(ModelModelElement_size_dependent(shared) >= i + 1);
        // a first get makes the feature's collection: the same handle for every thread
        int tags = ModelModelElement_get_tag(shared);
        check(tags > 0 && tags == ModelModelElement_get_tag(shared));
        check(ModelModelElement_get_constraints(cls) == ModelModelElement_get_constraints(cls));
        if (i % 50 == 0) check(!elements(ModelModelElement_find_string(kExtent, "name", name.c_str(), 1)).empty());
      }
      check(elements(ModelGeneralizableElement_allSupertypes(previous)).size() == kPerThread - 1);
    });
  for (std::thread& th : threads) th.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(ModelNamespace_size_contents(root), kThreads + 1);
  EXPECT_EQ(ModelModelElement_size_dependent(shared), kThreads * kPerThread);
  EXPECT_EQ(elements(ModelClass_find_all(kExtent, 0)).size(), size_t(kThreads * kPerThread + 1));
  EXPECT_EQ(elements(ModelPackage_find_all(kExtent, 0)).size(), size_t(kThreads + 1));
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(ModelModelElement_get_container(packages[t]), root);
    EXPECT_EQ(ModelNamespace_size_contents(packages[t]), kPerThread);
  }
  EXPECT_EQ(elements(ModelModelElement_find_string(kExtent, "name", "C3_7", 1)).size(), 1u);
}

// A write while another thread holds a slot leaves the writer flag raised
// for the next write; the other thread's next read lowers it, and the
// writer's own read too.  Two threads in turn, a write then a read on each
// side: every read sees the write just made, and none waits for ever.
TEST(Concurrency, AFlagLeftRaisedIsLoweredByTheNextRead) {
  constexpr int kTurns = 2000;
  const int cls = initModelClass(kExtent);
  std::atomic<int> turn{0};  // even: the main thread's write; odd: the other's read
  std::atomic<int> failures{0};
  std::thread other([&] {
    take(ModelModelElement_get_name(cls));  // holds a slot from here on
    for (int i = 1; i < 2 * kTurns; i += 2) {
      while (turn.load() != i) std::this_thread::yield();
      if (take(ModelModelElement_get_name(cls)) != "N" + std::to_string(i - 1)) failures.fetch_add(1);
      turn.store(i + 1);
    }
  });
  for (int i = 0; i < 2 * kTurns; i += 2) {
    while (turn.load() != i) std::this_thread::yield();
    ModelModelElement_set_name(cls, ("N" + std::to_string(i)).c_str());
    if (i % 4 == 0 && take(ModelModelElement_get_name(cls)) != "N" + std::to_string(i)) failures.fetch_add(1);
    turn.store(i + 1);
  }
  other.join();
  EXPECT_EQ(failures.load(), 0);
}

// Writers that never read (so hold no reader slot) and the main thread
// writing with the only slot: the thread that wrote last while nobody else
// held a slot keeps the writers' exclusion for its next section, and every
// other writer, and a reader that comes in meanwhile, takes it back first.
// No write is lost or torn: every class lands in the package once.
TEST(Concurrency, WritersThatNeverReadShareTheExclusion) {
  constexpr int kWriters = 3, kEach = 20000;
  const int package = initModelPackage(kExtent);
  std::atomic<bool> go{false};
  std::vector<std::thread> writers;
  for (int t = 0; t < kWriters; ++t)
    writers.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) ModelNamespace_add_contents(package, initModelClass(kExtent), -1);
    });
  for (int i = 0; i < kEach / 2; ++i) ModelNamespace_add_contents(package, initModelClass(kExtent), -1);
  go = true;
  std::atomic<int> failures{0};
  std::thread reader([&] {
    int last = 0;
    for (int i = 0; i < 2000; ++i) {
      int now = ModelNamespace_size_contents(package);
      if (now < last) failures.fetch_add(1);
      last = now;
    }
  });
  for (int i = 0; i < kEach / 2; ++i) ModelNamespace_add_contents(package, initModelClass(kExtent), -1);
  for (std::thread& th : writers) th.join();
  reader.join();
  const int total = (kWriters + 1) * kEach;
  ASSERT_EQ(ModelNamespace_size_contents(package), total);
  std::vector<int> held = elements(ModelNamespace_get_contents(package));
  std::sort(held.begin(), held.end());
  EXPECT_EQ(std::unique(held.begin(), held.end()) - held.begin(), total);
  EXPECT_EQ(failures.load(), 0);
}

// Threads come and go (more of them than ever live at once) while one
// thread keeps renaming an element: each read sees one whole name, and the
// readers' slots are given back and taken again.
TEST(Concurrency, ShortLivedReadersAndAWriter) {
  const std::string names[2] = {"a name too long to be held inline, first", "a name too long to be held inline, second"};
  int cls = initModelClass(kExtent);
  ModelModelElement_set_name(cls, names[0].c_str());
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; !done.load(); ++i) ModelModelElement_set_name(cls, names[i & 1].c_str());
  });
  std::atomic<int> failures{0};
  for (int wave = 0; wave < 10; ++wave) {
    std::vector<std::thread> readers;
    for (int t = 0; t < 30; ++t)
      readers.emplace_back([&] {
        for (int i = 0; i < 200; ++i) {
          std::string n = take(ModelModelElement_get_name(cls));
          if (n != names[0] && n != names[1]) failures.fetch_add(1);
        }
      });
    for (std::thread& th : readers) th.join();
  }
  done = true;
  writer.join();
  EXPECT_EQ(failures.load(), 0);
}

// A package read from a file appears whole: readers counting the extent it
// lands in, while it is read, see none of it or all of it.
TEST(Concurrency, AReadPackageAppearsAllAtOnce) {
  constexpr int kTarget = 78;
  std::atomic<bool> done{false};
  std::atomic<int> partial{0}, looks{0};
  auto count = [] {
    const int all = ModelModelElement_find_all(kTarget, 1);
    int n = 0;
    while (OrvoSet_ModelModelElement_lookupAt(all, n) != 0) ++n;
    return n;
  };
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!done.load()) {
        const int n = count();
        if (n != 0 && n != 814) partial.fetch_add(1);
        looks.fetch_add(1);
      }
    });
  const int first = ModelPackage_internalize(0, MODEL_UML_METAMODEL, kTarget);
  done = true;
  for (std::thread& r : readers) r.join();
  EXPECT_GT(first, 0) << ModelRepository_lastRejection();
  EXPECT_EQ(count(), 814);
  EXPECT_EQ(partial.load(), 0) << "of " << looks.load() << " looks";
}

// Packages written while another thread keeps adding to them: each file is
// one state of the package, complete, and reads back.
TEST(Concurrency, PackagesAreWrittenWhileTheyChange) {
  constexpr int kExtent = 79, kWriters = 4, kWrites = 5, kAdded = 200;
  const int package = initModelPackage(kExtent);
  ModelModelElement_set_name(package, "Growing");
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < kWriters; ++t)
    writers.emplace_back([&, t] {
      const std::string path = "/tmp/concurrency_" + std::to_string(::getpid()) + "_" + std::to_string(t) + ".xmi";
      for (int i = 0; i < kWrites; ++i) {
        const int written = ModelPackage_externalize(package, path.c_str());
        const int read = ModelPackage_internalize(0, path.c_str(), 100 + t);
        if (written < 1 || written > kAdded + 1 || read <= 0) failures.fetch_add(1);
      }
      std::remove(path.c_str());
    });
  for (int i = 0; i < kAdded; ++i) {
    const int c = initModelClass(kExtent);
    ModelModelElement_set_name(c, ("C" + std::to_string(i)).c_str());
    ModelNamespace_add_contents(package, c, -1);
  }
  for (std::thread& w : writers) w.join();
  EXPECT_EQ(failures.load(), 0) << ModelRepository_lastRejection();
}

// Packages are deleted and query results released while readers read them:
// a package is whole or gone (its contents all there, or the handle
// rejected), and the classes of the extent come and go a package at a time.
TEST(Concurrency, DeletesAndReleasesRaceReaders) {
  constexpr int kExtent = 80, kPackages = 48, kClasses = 20, kReaders = 4;
  const int root = initModelPackage(kExtent);
  std::vector<int> packages, firstClasses;
  for (int p = 0; p < kPackages; ++p) {
    const int pkg = initModelPackage(kExtent);
    ModelModelElement_set_name(pkg, ("P" + std::to_string(p)).c_str());
    ModelNamespace_add_contents(root, pkg, -1);
    packages.push_back(pkg);
    int previous = 0;
    for (int c = 0; c < kClasses; ++c) {
      const int cls = initModelClass(kExtent);
      ModelModelElement_set_name(cls, ("C" + std::to_string(c)).c_str());
      ModelNamespace_add_contents(pkg, cls, -1);
      const int attribute = initModelAttribute(kExtent);
      const int m = initModelMultiplicityType(kExtent);
      ModelStructuralFeature_set_multiplicity(attribute, m);
      ModelModelElement_set_container(attribute, cls);
      if (previous) ModelGeneralizableElement_add_supertypes(cls, previous, -1);
      else firstClasses.push_back(cls);
      previous = cls;
    }
  }
  std::atomic<bool> done{false};
  std::atomic<int> failures{0}, looks{0};
  auto check = [&](bool ok) { if (!ok) failures.fetch_add(1); };
  std::vector<std::thread> readers;
  for (int t = 0; t < kReaders; ++t)
    readers.emplace_back([&, t] {
      for (int i = t; !done.load(); ++i) {
        const int p = i % kPackages;
        unsigned before = ModelRepository_rejectionCount();
        const int size = ModelNamespace_size_contents(packages[p]);
        check(ModelRepository_rejectionCount() == before ? size == kClasses : size == 0);
        const int found = ModelNamespace_lookupElement(root, ("P" + std::to_string(p)).c_str());
        check(found == 0 || found == packages[p]);
        // a query result, read and released while others delete
        const int all = ModelClass_find_all(kExtent, 0);
        const size_t n = elements(all).size();
        check(n % kClasses == 0);
        check(ModelRepository_release(all) == 1);
        before = ModelRepository_rejectionCount();
        const int supers = ModelGeneralizableElement_allSupertypes(firstClasses[p]);
        if (ModelRepository_rejectionCount() == before) {
          check(elements(supers).empty());
          check(ModelRepository_release(supers) == 1);
        }
        looks.fetch_add(1);
      }
    });
  while (looks.load() < 100) std::this_thread::yield();
  int deleted = 0;
  for (int p = 0; p < kPackages; ++p) deleted += ModelRepository_delete(packages[p]);
  done = true;
  for (std::thread& r : readers) r.join();
  EXPECT_EQ(failures.load(), 0) << "of " << looks.load() << " looks";
  EXPECT_EQ(deleted, kPackages * (1 + kClasses * 3));
  EXPECT_EQ(ModelNamespace_size_contents(root), 0);
  EXPECT_TRUE(elements(ModelModelElement_find_all(kExtent, 1)) == std::vector<int>{root});
}

// Sixteen threads call the C functions at random on shared objects for a
// fixed time (MODEL_SOAK_MS, 2,000 by default): renames, contents set from
// new collections, links and unlinks, queries walked and released, an `any`
// holding a collection that is released, shared classes deleted and
// replaced while the others still hold their handles, now and then a
// package written or read.  Rejections are expected (handles deleted by
// another thread); a hang or a crash is not: a watchdog ends the process,
// naming the thread, when one makes no progress for MODEL_SOAK_STALL_S
// seconds (10 by default).  The Java soak (tests/e2e/soak) does the same
// through the bridge, under -Xcheck:jni.
TEST(Concurrency, SoakOfRandomCallsOnSharedObjects) {
  auto setting = [](const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atol(v) : fallback;
  };
  const long millis = setting("MODEL_SOAK_MS", 2000), stall = setting("MODEL_SOAK_STALL_S", 10);
  constexpr int kSoakExtent = 81, kPackages = 4, kClasses = 48, kAnys = 8;
  std::vector<int> packages;
  std::vector<std::atomic<int>> classes(kClasses);
  std::vector<int> anys;
  auto newClass = [](int pkg, const std::string& name) {
    const int c = initModelClass(kSoakExtent);
    ModelModelElement_set_name(c, name.c_str());
    ModelModelElement_set_container(c, pkg);
    return c;
  };
  for (int p = 0; p < kPackages; ++p) {
    packages.push_back(initModelPackage(kSoakExtent));
    ModelModelElement_set_name(packages.back(), ("P" + std::to_string(p)).c_str());
  }
  for (int c = 0; c < kClasses; ++c) classes[size_t(c)] = newClass(packages[size_t(c % kPackages)], "C" + std::to_string(c));
  for (int a = 0; a < kAnys; ++a) anys.push_back(initModelany(kSoakExtent));
  const int tag = initModelTag(kSoakExtent);
  const std::string empty = "/tmp/soak_" + std::to_string(::getpid()) + "_empty.xmi";
  const int nothing = initModelPackage(kSoakExtent - 1);
  ModelModelElement_set_name(nothing, "Empty");
  ASSERT_EQ(ModelPackage_externalize(nothing, empty.c_str()), 1);

  std::atomic<bool> stop{false};
  std::vector<std::atomic<long>> progress(kThreads);
  auto work = [&](int index) {
    unsigned seed = 12345u + unsigned(index);
    auto pick = [&](int n) { return int(rand_r(&seed) % unsigned(n)); };
    const std::string written = "/tmp/soak_" + std::to_string(::getpid()) + "_" + std::to_string(index) + ".xmi";
    while (!stop.load(std::memory_order_relaxed)) {
      const int a = classes[size_t(pick(kClasses))].load(), b = classes[size_t(pick(kClasses))].load();
      const int pkg = packages[size_t(pick(kPackages))];
      switch (pick(16)) {
        case 0:
        case 1: ModelModelElement_set_name(a, ("C" + std::to_string(pick(2 * kClasses))).c_str()); break;
        case 2: ModelModelElement_set_container(a, pkg); break;
        case 3:
          if (const int set = initOrvoSet_ModelClass(a, std::to_string(b).c_str())) {
            ModelNamespace_set_contents(pkg, set);
            ModelRepository_release(set);
          }
          break;
        case 4: ModelGeneralizableElement_add_supertypes(a, b, -1); break;
        case 5: ModelGeneralizableElement_remove_supertypes(a, b); break;
        case 6: ModelModelElement_add_requiredElements(a, b); break;
        case 7: ModelTag_add_elements(tag, a); break;
        case 8: ModelTag_remove_elements(tag, a); break;
        case 9:
          if (const int result = ModelGeneralizableElement_allSupertypes(a)) {
            elements(result);
            ModelRepository_release(result);
          }
          break;
        case 10: {
          const std::string name = take(ModelModelElement_get_name(a));
          ModelNamespace_lookupElement(pkg, name.c_str());
          take(ModelModelElement_get_qualifiedName(a));
          elements(ModelNamespace_get_contents(pkg));
          if (const int found = ModelModelElement_find_string(kSoakExtent, "name", name.c_str(), 1))
            ModelRepository_release(found);
          break;
        }
        case 11:
          if (const int list = initOrvoList_ModelModelElement(a, nullptr, 0)) {
            Modelany_set_sequenceVal(anys[size_t(pick(kAnys))], list);
            ModelRepository_release(list);
          }
          break;
        case 12: {
          std::atomic<int>& slot = classes[size_t(pick(kClasses))];
          int old = slot.load();
          const int fresh = newClass(pkg, "C");
          ModelRepository_delete(fresh && slot.compare_exchange_strong(old, fresh) ? old : fresh);
          break;
        }
        case 13:
          if (pick(64) == 0) {
            const int read = ModelPackage_internalize(0, empty.c_str(), kSoakExtent + 1 + pick(4));
            for (int c = 0; read > 0 && c < 3; ++c) newClass(read, "E" + std::to_string(c));
            if (read > 0) ModelRepository_delete(read);
          } else if (pick(64) == 0) {
            ModelPackage_externalize(pkg, written.c_str());
          }
          break;
        default: {
          const int c = newClass(pkg, "T" + std::to_string(index));
          ModelGeneralizableElement_add_supertypes(c, a, -1);
          ModelTag_add_elements(tag, c);
          ModelRepository_delete(c);
        }
      }
      progress[size_t(index)].fetch_add(1, std::memory_order_relaxed);
    }
    std::remove(written.c_str());
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) workers.emplace_back(work, t);

  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(millis);
  std::vector<long> seen(kThreads, 0);
  std::vector<Clock::time_point> moved(kThreads, Clock::now());
  auto watch = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int t = 0; t < kThreads; ++t) {
      const long now = progress[size_t(t)].load();
      if (now != seen[size_t(t)]) {
        seen[size_t(t)] = now;
        moved[size_t(t)] = Clock::now();
      } else if (Clock::now() - moved[size_t(t)] > std::chrono::seconds(stall)) {
        // A hung thread holds the lock the others wait for: nothing returns,
        // so the test cannot fail politely.  Abort, for the core and the stacks.
        std::fprintf(stderr, "soak: thread %d made no progress for %ld s (%ld calls); aborting\n", t, stall, now);
        std::abort();
      }
    }
  };
  while (Clock::now() < end) watch();
  stop = true;
  std::atomic<int> joined{0};
  std::thread joiner([&] {
    for (std::thread& w : workers) w.join();
    joined = 1;
  });
  while (!joined.load()) watch();  // a thread stuck now is caught as well
  joiner.join();
  std::remove(empty.c_str());
  long total = 0;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_GT(progress[size_t(t)].load(), 0) << t;
    total += progress[size_t(t)].load();
  }
  std::printf("soak: %d threads, %ld ms, %ld calls\n", kThreads, millis, total);
  for (int p : packages) {  // both ends of contents agree
    const std::vector<int> inside = elements(ModelNamespace_get_contents(p));
    for (int e : inside) EXPECT_EQ(ModelModelElement_get_container(e), p) << e;
  }
  for (int any : anys) EXPECT_TRUE(Modelany_isNull_sequenceVal(any)) << "the any let go of its released collection";
}

}  // namespace
