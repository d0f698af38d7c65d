// Prints what releasing and deleting give back: the process's resident
// memory around 2,000,000 query-and-release cycles and around building and
// deleting a package of 1,000,000 elements, and the cost of a release and
// of a delete.  Figures, not a test: run it by hand.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "model_interface.h"
#include "repository_extensions.h"
#include "repository_support.h"
#include "resident.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Times come from the steady clock, so a change of the system's wall clock during a run cannot
// distort an interval.
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A package of `elements` model elements: classes of three attributes each,
// every attribute with a multiplicity of its own and typed by one data type
// that stays outside the package.
int buildPackage(int extent, int elements, int type) {
  const int pkg = initModelPackage(extent);
  ModelModelElement_set_name(pkg, "Big");
  // The count starts at 1 because the package itself is the first element. With elements = 6 the
  // loop makes class C1 and three attributes, which brings made to 5, then class C5, which brings
  // it to 6 and ends both loops.
  for (int made = 1; made < elements;) {
    const int cls = initModelClass(extent);
    ModelModelElement_set_name(cls, ("C" + std::to_string(made)).c_str());
    ModelModelElement_set_container(cls, pkg);
    ++made;
    // The second condition stops in the middle of a class, so the package holds exactly the number
    // of elements asked for.
    for (int a = 0; a < 3 && made < elements; ++a, ++made) {
      const int attribute = initModelAttribute(extent);
      // The multiplicity record is not counted in made. A package of 1,000,000 elements holds
      // 749,999 attributes and so makes as many of these records besides.
      const int m = initModelMultiplicityType(extent);
      ModelMultiplicityType_construct(m, 0, 1, 0, 0);
      ModelAttribute_construct(attribute, ("a" + std::to_string(a)).c_str(), nullptr, 0, 0, m, 1, 0);
      ModelTypedElement_set_type(attribute, type);
      ModelModelElement_set_container(attribute, cls);
    }
  }
  return pkg;
}

void queriesAndReleases() {
  constexpr int kCycles = 2'000'000;
  const int sub = initModelClass(1), super = initModelClass(1);
  // The single supertype gives the query something to find, so the cycles below do not time an
  // empty answer.
  ModelGeneralizableElement_add_supertypes(sub, super, -1);
  const double before = residentMiB();
  const Clock::time_point start = Clock::now();
  // Each result is released before the next is asked for, so this loop holds one at a time.
  // Resident memory that rises with the cycle count would mean that released results are not given
  // back.
  for (int i = 0; i < kCycles; ++i) ModelRepository_release(ModelGeneralizableElement_allSupertypes(sub));
  const double cycle = secondsSince(start) * 1e9 / kCycles;
  std::printf("%d allSupertypes + release: resident %.1f MiB before, %.1f MiB after; %.0f ns a cycle\n", kCycles,
              before, residentMiB(), cycle);

  constexpr int kHeld = 1'000'000;
  // The vector is filled with zeros here, so its own 4,000,000 bytes are resident in both figures
  // printed below, the one with the results held and the one after their release.
  std::vector<int> held(kHeld);
  for (int& c : held) c = ModelGeneralizableElement_allSupertypes(sub);
  const double holding = residentMiB();
  // The clock starts only after the memory has been read, which keeps that reading out of the cost
  // of a release.
  const Clock::time_point releasing = Clock::now();
  for (int c : held) ModelRepository_release(c);
  const double release = secondsSince(releasing) * 1e9 / kHeld;
  std::printf("%d results held: resident %.1f MiB; released: %.1f MiB; %.0f ns a release\n", kHeld, holding,
              residentMiB(), release);
}

// Query-and-release cycles a second, by thread count (each thread its own query).
void cyclesByThreads() {
  // This is the count for one thread, not the total: eight threads together run 8,000,000 cycles.
  constexpr int kCycles = 1'000'000;
  const int sub = initModelClass(1), super = initModelClass(1);
  ModelGeneralizableElement_add_supertypes(sub, super, -1);
  double single = 0;
  // The one-thread run has to come first, since it sets the rate by which the others are divided.
  for (int threads : {1, 2, 4, 8}) {
    std::vector<std::thread> pool;
    const Clock::time_point start = Clock::now();
    for (int t = 0; t < threads; ++t)
      pool.emplace_back([&] {
        // The threads share the object they query, but each releases only the results it got
        // itself.
        for (int i = 0; i < kCycles; ++i) ModelRepository_release(ModelGeneralizableElement_allSupertypes(sub));
      });
    // The joins end the timed work, and they must come before the end of the loop body because the
    // threads use its variables by reference.
    for (std::thread& th : pool) th.join();
    // Four threads that finish in 2 s give 4 * 1,000,000 / 2 / 1e6 = 2.00 million cycles a second.
    const double rate = threads * kCycles / secondsSince(start) / 1e6;
    if (threads == 1) single = rate;
    std::printf("query + release, %d threads: %.2f M cycles/s (x%.1f)\n", threads, rate, rate / single);
  }
}

void buildAndDelete() {
  constexpr int kElements = 1'000'000;
  // The data type lives in extent 2 and the packages in extent 3. It is in no package, and all
  // three rounds use it again.
  const int type = initModelDataType(2);
  double before = residentMiB();
  // The repeated rounds show whether memory freed by one deletion serves the next build: the peaks
  // then stay level instead of climbing.
  for (int round = 1; round <= 3; ++round) {
    const Clock::time_point building = Clock::now();
    const int pkg = buildPackage(3, kElements, type);
    const double built = secondsSince(building);
    const double peak = residentMiB();
    const Clock::time_point deleting = Clock::now();
    const int gone = ModelRepository_delete(pkg);
    const double deleted = secondsSince(deleting);
    // The delete time is divided twice, by the elements asked for and by the count the delete
    // returned, which takes in more than the counted elements.
    std::printf("round %d: %d-element package (%d records with the multiplicities): resident %.1f MiB before, "
                "%.1f MiB built (%.2f s), %.1f MiB deleted; delete %.2f s, %.0f ns an element, %.0f ns a record\n",
                round, kElements, gone, before, peak, built, residentMiB(), deleted, deleted * 1e9 / kElements,
                deleted * 1e9 / gone);
    // The next round is compared with the level left by this deletion, not with the level at the
    // start.
    before = residentMiB();
  }
  // The data type outlives the packages, so this count shows whether deleting an attribute also
  // took it out of the list at the type's end.
  std::printf("the data type kept %d typed elements\n", ModelClassifier_size_typedElements(type));

  // One element at a time, from a class with many instances in the extent.
  constexpr int kSingles = 20'000, kOthers = 200'000;
  // These instances stay alive during the single deletes. A delete that searched all instances of
  // its class would show up as a high time for each.
  for (int i = 0; i < kOthers; ++i) initModelTag(4);
  std::vector<int> tags(kSingles);
  for (int& t : tags) t = initModelTag(4);
  const Clock::time_point singles = Clock::now();
  for (int t : tags) ModelRepository_delete(t);
  std::printf("%d single deletes beside %d instances of the class: %.1f us a delete\n", kSingles, kOthers,
              secondsSince(singles) * 1e6 / kSingles);
  // The tags of the single deletes are already gone, so this drop is left with the 200,000 others.
  const Clock::time_point dropping = Clock::now();
  const int dropped = ModelRepository_dropExtent(4);
  std::printf("dropExtent of %d elements: %.0f ns an element; resident %.1f MiB\n", dropped,
              secondsSince(dropping) * 1e9 / dropped, residentMiB());
}

}  // namespace

int main() {
  std::printf("resident at start: %.1f MiB\n", residentMiB());
  queriesAndReleases();
  cyclesByThreads();
  buildAndDelete();
  return 0;
}
