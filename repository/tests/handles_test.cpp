// Handles and record space that last: running out is a refusal, released
// and deleted records are reused, and a program that queries and releases
// from threads that come and go draws a bounded number of handles.  Linked
// with the repository's internals (the static library), to set small limits
// and to count the handles drawn.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "repository_test.hpp"
#include "store.hpp"

using namespace testing_repo;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kScale = 20;  // sanitized builds run a twentieth of the cycles and threads
#else
constexpr int kScale = 1;
#endif

repo::HandleTable& table() { return repo::store().handles; }

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Everything a call could draw a handle from, taken: returns what it took.
std::vector<int> drainHandles() {
  table().limitHandles(table().drawn());
  std::vector<int> taken;
  for (int c; (c = initOrvoSet_ModelClass(0, nullptr)) != 0;) taken.push_back(c);
  markRejection();
  return taken;
}

struct Creation {
  const char* name;
  bool (*refused)(int extent, int pkg, int cls);  // true when it was refused and changed nothing
};

TEST(Handles, RunningOutIsARefusalThatChangesNothing) {
  const int extent = freshExtent();
  const int pkg = initModelPackage(extent);
  const int cls = initModelClass(extent);
  std::vector<int> taken = drainHandles();
  const Creation cases[] = {
      {"init", [](int e, int, int) { return initModelClass(e) == 0; }},
      {"find_all", [](int e, int, int) { return ModelClass_find_all(e, 0) == 0; }},
      {"collection init", [](int, int, int) { return initOrvoList_ModelClass(0, nullptr, 0) == 0; }},
      {"first get", [](int, int p, int) { return ModelNamespace_get_contents(p) == 0; }},
      {"add", [](int, int p, int c) {
         ModelNamespace_add_contents(p, c, -1);
         return ModelNamespace_size_contents(p) == 0 && ModelModelElement_get_container(c) == 0;
       }},
      {"set container", [](int, int p, int c) {
         ModelModelElement_set_container(c, p);
         return ModelModelElement_get_container(c) == 0;
       }},
      {"duplicate", [](int e, int, int c) { return ModelClass_duplicate(c, e) == 0; }},
  };
  for (const Creation& c : cases) {
    EXPECT_TRUE(c.refused(extent, pkg, cls)) << c.name;
    EXPECT_TRUE(endsWith(reason(), "handle space is used up")) << c.name << ": " << ModelRepository_lastRejection();
  }
  ModelModelElement_set_name(cls, "still writable");  // what needs no handle is carried out
  EXPECT_FALSE(rejected());

  table().limitHandles(INT32_MAX);
  for (int c : taken) ModelRepository_release(c);
  for (const Creation& c : cases) EXPECT_FALSE(c.refused(extent, pkg, cls)) << c.name;
}

TEST(Records, RunningOutIsARefusal) {
  const int extent = freshExtent();
  const int pkg = initModelPackage(extent), cls = initModelClass(extent);
  table().limitRecordBlocks(0);  // the blocks there are, no more
  std::vector<int> sets;
  int classes = 0;
  while (initModelClass(extent) != 0) ++classes;
  EXPECT_TRUE(endsWith(reason(), "record space is used up"));
  for (int c; (c = initOrvoSet_ModelClass(0, nullptr)) != 0;) sets.push_back(c);
  EXPECT_EQ(reason(), "initOrvoSet_ModelClass: record space is used up");
  EXPECT_EQ(ModelClass_find_all(extent, 0), 0);
  EXPECT_EQ(reason(), "ModelClass_find_all: record space is used up");
  ModelModelElement_set_container(cls, pkg);  // the package's contents would need a collection
  EXPECT_TRUE(endsWith(reason(), "record space is used up"));
  EXPECT_EQ(ModelModelElement_get_container(cls), 0);
  table().limitRecordBlocks(UINT32_MAX);
  ModelModelElement_set_container(cls, pkg);
  EXPECT_EQ(ModelNamespace_size_contents(pkg), 1);
  EXPECT_GT(ModelClass_find_all(extent, 0), 0);
  EXPECT_EQ(ModelRepository_dropExtent(extent), classes + 2);
  for (int c : sets) ModelRepository_release(c);
}

TEST(Records, AreReusedAfterDeleteAndRelease) {
  const int extent = freshExtent();
  int a = initModelAttribute(extent);
  uint32_t room = table().refOf(a);
  ASSERT_EQ(ModelRepository_delete(a), 1);
  int b = initModelAttribute(extent);
  EXPECT_NE(b, a);
  EXPECT_EQ(table().refOf(b), room);  // the same bytes hold the new element

  constexpr int kMany = 20000;
  std::vector<int> made;
  for (int i = 0; i < kMany; ++i) made.push_back(initModelAttribute(extent));
  for (int i = 0; i < kMany; ++i) made.push_back(initOrvoSet_ModelClass(0, nullptr));
  for (int i = 0; i < kMany; ++i) ModelRepository_delete(made[size_t(i)]);
  for (int i = kMany; i < 2 * kMany; ++i) ModelRepository_release(made[size_t(i)]);
  ModelRepository_dropExtent(freshExtent());  // an exclusive section reclaims what was released
  const uint64_t carved = table().carved();
  for (int i = 0; i < kMany; ++i) {
    initModelAttribute(extent);
    initOrvoSet_ModelClass(0, nullptr);
  }
  EXPECT_EQ(table().carved(), carved);  // no new record space taken
}

TEST(Handles, LastUnderQueriesAndReleasesFromThreadsThatComeAndGo) {
  constexpr long kCycles = 10'000'000 / kScale;
  constexpr int kThreads = 100'000 / kScale, kWave = 8;
  const int extent = freshExtent();
  const int sub = initModelClass(extent), super = initModelClass(extent);
  ModelGeneralizableElement_add_supertypes(sub, super, -1);

  const int64_t start = table().drawn();
  long failures = 0;
  for (long i = 0; i < kCycles; ++i) {
    int result = ModelGeneralizableElement_allSupertypes(sub);
    failures += OrvoList_ModelGeneralizableElement_lookupAt(result, 0) != super;
    failures += ModelRepository_release(result) != 1;
  }
  const int64_t afterCycles = table().drawn();

  std::atomic<long> threadFailures{0};
  for (int done = 0; done < kThreads; done += kWave) {
    std::vector<std::thread> wave;
    for (int t = 0; t < kWave; ++t)
      wave.emplace_back([&] {
        int result = ModelGeneralizableElement_allSupertypes(sub);
        if (OrvoList_ModelGeneralizableElement_lookupAt(result, 0) != super) threadFailures.fetch_add(1);
        if (ModelRepository_release(result) != 1) threadFailures.fetch_add(1);
      });
    for (std::thread& th : wave) th.join();
  }
  const int64_t afterThreads = table().drawn();
  std::printf("handles drawn: %lld for %ld query-and-release cycles, %lld for %d short-lived threads\n",
              (long long)(afterCycles - start), kCycles, (long long)(afterThreads - afterCycles), kThreads);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(threadFailures.load(), 0);
  // At most the releases waiting for an exclusive section (16,384), the
  // released handles waiting to be reissued and a block per live thread
  // are out of the pool at any time.
  EXPECT_LT(afterCycles - start, int64_t(repo::HandleTable::kReuseDelay) + 20000);
  EXPECT_LT(afterThreads - afterCycles, 20000);
}

// The calling thread's releases, and everything released before, are
// reclaimed: a delete takes the exclusive lock and reclaims first.
void reclaimReleases() { ModelRepository_dropExtent(freshExtent()); }

TEST(Handles, AReleasedHandleIsReissuedOnlyAfterManyOthersOldestFirst) {
  const int first = initOrvoSet_ModelClass(0, nullptr), second = initOrvoSet_ModelClass(0, nullptr);
  ASSERT_EQ(ModelRepository_release(first), 1);
  ASSERT_EQ(ModelRepository_release(second), 1);
  long releasedSince = 0;
  int made = 0;
  std::vector<int> order;
  for (long i = 0; i < 4 * long(repo::HandleTable::kReuseDelay) && order.size() < 2; ++i) {
    made = initOrvoSet_ModelClass(0, nullptr);
    if (made == first || made == second) {
      order.push_back(made);
      continue;
    }
    ModelRepository_release(made);
    if (order.empty()) ++releasedSince;
  }
  ASSERT_EQ(order, (std::vector<int>{first, second}));
  EXPECT_GE(releasedSince, long(repo::HandleTable::kReuseDelay));
  ModelRepository_release(first);
  ModelRepository_release(second);
}

// A set of Classes is released while its handle is kept; once the handle is
// issued again, whatever it names then, a call that takes it for the old set
// is refused, with a reason.
TEST(Handles, AReissuedHandleIsNeverTakenForWhatItNamed) {
  struct Reissue {
    const char* name;
    int (*make)(int super);  // what is made under the old handle
    const char* why;
  };
  const Reissue cases[] = {
      {"a ModelElement list holding the class",
       [](int super) { return initOrvoList_ModelModelElement(super, nullptr, 0); },
       "is a collection of ModelElement, not of GeneralizableElement"},
      {"an attribute", [](int) { return initModelAttribute(0); }, "names no collection"},
  };
  for (const Reissue& r : cases) {
    const int sub = initModelClass(0), super = initModelClass(0);
    const int stale = initOrvoSet_ModelClass(super, nullptr);
    // Enough releases after it that it is due for reuse.
    std::vector<int> after;
    for (size_t i = 0; i <= repo::HandleTable::kReuseDelay; ++i) after.push_back(initOrvoSet_ModelClass(0, nullptr));
    ASSERT_EQ(ModelRepository_release(stale), 1);
    for (int c : after) ModelRepository_release(c);
    reclaimReleases();
    int made = 0;
    for (size_t i = 0; i < 4 * repo::HandleTable::kReuseDelay && made != stale; ++i) {
      if (made) ModelRepository_release(made) || ModelRepository_delete(made);
      made = r.make(super);
    }
    ASSERT_EQ(made, stale) << r.name;
    markRejection();
    ModelGeneralizableElement_set_supertypes(sub, stale);
    EXPECT_EQ(reason(), "ModelGeneralizableElement_set_supertypes: collection " + std::to_string(stale) + " " + r.why)
        << r.name;
    EXPECT_EQ(ModelGeneralizableElement_size_supertypes(sub), 0) << r.name;
    ModelRepository_release(made) || ModelRepository_delete(made);
  }
}

}  // namespace
