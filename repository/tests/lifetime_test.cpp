// The extensions beside the interface: delete, release, extents dropped,
// the rejection count and the write epoch.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "repository_test.hpp"

using namespace testing_repo;

namespace {

// Hands the handle back, so naming can wrap a creation inside an initializer; the fields of Model
// are built this way.
int named(int h, const char* name) {
  ModelModelElement_set_name(h, name);
  return h;
}

// Setting the container also puts the element in the container's contents, so the order of these
// calls is the order in which the contents list them.
int inside(int h, int container) {
  ModelModelElement_set_container(h, container);
  return h;
}

// Makes a value record with bounds 0 and 1. It has no container: what decides its life in these
// tests is which attributes hold it.
int multiplicity(int extent) {
  int m = initModelMultiplicityType(extent);
  ModelMultiplicityType_construct(m, 0, 1, 0, 0);
  return m;
}

// Asks twice: a null buffer with capacity 0 yields just the number of extents, which sizes the
// vector for the call that fills it. The final resize trims the vector to the second count.
std::vector<int> extentsInUse() {
  std::vector<int> out(ModelRepository_extents(nullptr, 0));
  out.resize(size_t(ModelRepository_extents(out.data(), int(out.size()))));
  return out;
}

// A package P holding a class C (with an attribute, a constant and an
// operation inside) and the elements that stay when C goes, linked to C and
// its contents at every kind of end.
struct Model {
  // Fields are initialized in declaration order, and later ones use the handles of earlier ones,
  // so moving a line can pass a handle not yet set. The order also fixes P's contents as S, D, C,
  // rule, note, uses, which the delete test compares without C.
  int extent = freshExtent();
  int p = named(initModelPackage(extent), "P");
  int s = inside(named(initModelClass(extent), "S"), p);
  int d = inside(named(initModelDataType(extent), "D"), p);
  int c = inside(named(initModelClass(extent), "C"), p);
  int a = inside(named(initModelAttribute(extent), "A"), c);
  int a2 = inside(named(initModelAttribute(extent), "A2"), c);
  int b = inside(named(initModelAttribute(extent), "B"), s);
  int k = inside(named(initModelConstant(extent), "K"), c);
  int op = inside(named(initModelOperation(extent), "op"), c);
  int constraint = inside(named(initModelConstraint(extent), "rule"), p);
  int tag = inside(named(initModelTag(extent), "note"), p);
  int import = inside(named(initModelImport(extent), "uses"), p);
  int owned = multiplicity(extent);   // A's alone
  int shared = multiplicity(extent);  // A2's and B's
  int value = initModelany(extent);   // K's
  int pointer = initModelany(extent); // stays, points at A
  // Each link crosses the boundary between what goes with C and what stays, so that deleting C has
  // to clean up the staying side. D, for example, types both A and B and must be left with B
  // alone.
  Model() {
    ModelGeneralizableElement_add_supertypes(c, s, -1);
    ModelTypedElement_set_type(a, d);
    ModelTypedElement_set_type(b, d);
    ModelStructuralFeature_set_multiplicity(a, owned);
    // With two holders, A2 inside C and B inside S, this record must outlive C, whereas the one
    // set on A has no other holder and goes along.
    ModelStructuralFeature_set_multiplicity(a2, shared);
    ModelStructuralFeature_set_multiplicity(b, shared);
    ModelConstant_set_value(k, value);
    ModelConstraint_add_constrainedElements(constraint, c);
    ModelConstraint_add_constrainedElements(constraint, s);
    ModelTag_add_elements(tag, c);
    ModelTag_add_elements(tag, s);
    ModelModelElement_add_requiredElements(s, c);
    // The deleted element is the source of this link, while in the line before it is the target;
    // together they check both directions, through D's dependents and S's required elements.
    ModelModelElement_add_requiredElements(a, d);
    ModelImport_set_importedNamespace(import, c);
    Modelany_set_objRefVal(pointer, a);
    Modelany_set_strVal(pointer, "stays");
  }
};

TEST(Delete, TakesContentsAndOwnedValuesAndEmptiesEveryEnd) {
  Model m;
  // Fetched before the delete on purpose: the same handle is read again afterwards, which shows
  // that a feature's collection is live and shrinks in place.
  int contents = ModelNamespace_get_contents(m.p);
  // The count covers everything removed, not just the element named: five elements from C and its
  // contents plus two value records. The shared multiplicity is not among them.
  EXPECT_EQ(ModelRepository_delete(m.c), 7) << ModelRepository_lastRejection();  // C, A, A2, K, op, owned, value
  EXPECT_FALSE(rejected());
  // the other ends shrink or become empty
  EXPECT_EQ(elements(contents), (std::vector<int>{m.s, m.d, m.constraint, m.tag, m.import}));
  EXPECT_EQ(ModelGeneralizableElement_size_subtypes(m.s), 0);
  EXPECT_EQ(elements(ModelClassifier_get_typedElements(m.d)), std::vector<int>{m.b});
  EXPECT_EQ(elements(ModelConstraint_get_constrainedElements(m.constraint)), std::vector<int>{m.s});
  EXPECT_EQ(elements(ModelTag_get_elements(m.tag)), std::vector<int>{m.s});
  EXPECT_EQ(ModelModelElement_size_requiredElements(m.s), 0);
  EXPECT_EQ(ModelModelElement_size_dependent(m.d), 0);
  // An emptied single reference reads as 0 and as null without counting as a rejection, which the
  // check at the end of this group confirms.
  EXPECT_EQ(ModelImport_get_importedNamespace(m.import), 0);
  EXPECT_TRUE(ModelImport_isNull_importedNamespace(m.import));
  EXPECT_EQ(Modelany_get_objRefVal(m.pointer), 0);  // a handle held as a value is emptied too
  EXPECT_EQ(take(Modelany_get_strVal(m.pointer)), "stays");
  EXPECT_EQ(ModelStructuralFeature_get_multiplicity(m.b), m.shared);  // still held by B
  EXPECT_EQ(ModelMultiplicityType_get_upper(m.shared), 1);
  EXPECT_FALSE(rejected());
  // the indexes and finds no longer see them
  EXPECT_EQ(ModelNamespace_lookupElement(m.p, "C"), 0);
  EXPECT_EQ(ModelNamespace_resolveQualifiedName(m.p, "C::A"), 0);
  EXPECT_EQ(ModelModelElement_find_name(m.extent, "C"), 0);
  EXPECT_EQ(ModelModelElement_find_name(m.extent, "A"), 0);
  EXPECT_TRUE(elements(ModelModelElement_find_string(m.extent, "name", "A2", 1)).empty());
  EXPECT_EQ(elements(ModelClass_find_all(m.extent, 0)), std::vector<int>{m.s});
  EXPECT_EQ(elements(ModelAttribute_find_all(m.extent, 0)), std::vector<int>{m.b});
  EXPECT_EQ(elements(ModelMultiplicityType_find_all(m.extent, 0), OrvoSet_ModelMultiplicityType_lookupAt),
            std::vector<int>{m.shared});
  EXPECT_EQ(elements(Modelany_find_all(m.extent, 0), OrvoSet_Modelany_lookupAt), std::vector<int>{m.pointer});
  EXPECT_TRUE(elements(Modelany_find_string(m.extent, "strVal", "stays", 0), OrvoSet_Modelany_lookupAt) ==
              std::vector<int>{m.pointer});
  EXPECT_FALSE(rejected());
  // a deleted handle answers as unknown
  for (int gone : {m.c, m.a, m.a2, m.k, m.op, m.owned, m.value}) {
    EXPECT_EQ(castToModelModelElement(gone), 0);
    EXPECT_EQ(reason(), "castToModelModelElement: h " + std::to_string(gone) + " names no object");
    EXPECT_EQ(ModelRepository_delete(gone), 0);
    EXPECT_TRUE(rejected());
  }
  // the shared multiplicity goes with its last holder
  EXPECT_EQ(ModelRepository_delete(m.b), 2);
  EXPECT_EQ(castToModelMultiplicityType(m.shared), 0);
  EXPECT_TRUE(rejected());
}

// The opposite direction from deleting a holder: the record is named directly, so being held by
// two attributes does not protect it. Just the record is counted, and both attributes survive with
// an empty multiplicity that reads as 0 without a rejection.
TEST(Delete, AValueRecordDeletedWhileHeldLeavesItsHoldersEmpty) {
  int extent = freshExtent();
  int m = multiplicity(extent);
  int a = initModelAttribute(extent), b = initModelAttribute(extent);
  ModelStructuralFeature_set_multiplicity(a, m);
  ModelStructuralFeature_set_multiplicity(b, m);
  EXPECT_EQ(ModelRepository_delete(m), 1);
  EXPECT_EQ(ModelStructuralFeature_get_multiplicity(a), 0);
  EXPECT_EQ(ModelStructuralFeature_get_multiplicity(b), 0);
  EXPECT_FALSE(rejected());
}

// A duplicate refers to the same value records as its original instead of copying them. Deleting
// the original therefore counts 1, and deleting the duplicate, by then the last holder, counts 2.
// This is checked for a single value and for a collection of values.
TEST(Delete, ValuesSharedByADuplicateStayWithIt) {
  int extent = freshExtent();
  int m = multiplicity(extent);
  int tag = initModelTag(extent);
  int note = initModelany(extent);
  ModelTag_add_values(tag, note);
  int a = initModelAttribute(extent);
  ModelStructuralFeature_set_multiplicity(a, m);
  int copy = ModelAttribute_duplicate(a, extent);
  int tagCopy = ModelTag_duplicate(tag, extent);
  EXPECT_EQ(ModelRepository_delete(a), 1);
  EXPECT_EQ(ModelStructuralFeature_get_multiplicity(copy), m);
  EXPECT_EQ(ModelRepository_delete(tag), 1);
  EXPECT_EQ(elements(ModelTag_get_values(tagCopy), OrvoSet_Modelany_lookupAt), std::vector<int>{note});
  EXPECT_EQ(ModelRepository_delete(copy), 2);  // the last holder takes it along
  EXPECT_EQ(ModelRepository_delete(tagCopy), 2);
  EXPECT_EQ(castToModelany(note), 0);
  EXPECT_TRUE(rejected());
}

// Deletes every second of 20,000 tags while finds run in between, so the finds must be right both
// while few elements are gone and after half of them are.
TEST(Delete, OneAtATimeLeavesTheFindsRight) {
  int extent = freshExtent();
  std::vector<int> tags, kept;
  for (int i = 0; i < 20000; ++i) tags.push_back(named(initModelTag(extent), i % 2 ? "odd" : "even"));
  for (size_t i = 0; i < tags.size(); ++i) {
    if (i % 2) EXPECT_EQ(ModelRepository_delete(tags[i]), 1);
    else kept.push_back(tags[i]);
    // At index 9999 the odd indexes 1 to 9999 have been deleted, which is 5,000 tags, so 15,000 of
    // the 20,000 remain.
    if (i == 9999) {
      EXPECT_EQ(elements(ModelTag_find_all(extent, 0)).size(), 15000u);  // gone ones skipped
    }
  }
  std::sort(kept.begin(), kept.end());  // finds answer in handle order
  EXPECT_EQ(elements(ModelTag_find_all(extent, 0)), kept);  // and dropped once they are many
  EXPECT_EQ(elements(ModelModelElement_find_string(extent, "name", "even", 1)), kept);
  EXPECT_TRUE(elements(ModelModelElement_find_string(extent, "name", "odd", 1)).empty());
  EXPECT_EQ(ModelModelElement_find_name(extent, "odd"), 0);
  // Deleting the last elements also takes the extent off the list of those in use; no explicit
  // drop is needed.
  for (int t : kept) ModelRepository_delete(t);
  std::vector<int> in = extentsInUse();
  EXPECT_EQ(std::count(in.begin(), in.end(), extent), 0);
}

// Each new package goes inside the one before, giving a chain of 2,000 below the outer one, so the
// delete must count 2,001. The package beside the chain shows that nothing outside it is touched.
TEST(Delete, NestedPackagesGoWhole) {
  int extent = freshExtent();
  int outer = initModelPackage(extent), at = outer;
  for (int i = 0; i < 2000; ++i) at = inside(initModelPackage(extent), at);  // deeper than any stack would take
  int keep = initModelPackage(extent);
  EXPECT_EQ(ModelRepository_delete(outer), 2001);
  EXPECT_EQ(elements(ModelPackage_find_all(extent, 0)), std::vector<int>{keep});
}

struct Refusal {
  const char* name;
  // A plain function pointer, so the lambdas in the tables cannot capture; whatever handles they
  // need must be static variables. The handle is made when the case runs, not when the table is
  // built.
  int (*handle)();
  const char* why;
};

TEST(Delete, RefusesWhatIsNoObjectAndChangesNothing) {
  // Static so that the lambdas below can use it without a capture.
  static int pkg = initModelPackage(freshExtent());
  const Refusal cases[] = {
      {"none", [] { return 0; }, "names no object"},
      {"negative", [] { return -7; }, "names no object"},
      {"never issued", [] { return 2147480000; }, "names no object"},
      {"a free collection", [] { return initOrvoSet_ModelModelElement(pkg, nullptr); }, "is a collection, not an object"},
      {"a feature collection", [] { return ModelNamespace_get_contents(pkg); }, "is a collection, not an object"},
  };
  for (const Refusal& c : cases) {
    // Obtained before the call under test, so that the reason read afterwards belongs to the
    // delete and not to the call that made the handle.
    int h = c.handle();
    EXPECT_EQ(ModelRepository_delete(h), 0) << c.name;
    EXPECT_EQ(reason(), "ModelRepository_delete: element " + std::to_string(h) + " " + c.why) << c.name;
  }
  // The package owns the feature collection that was refused, and it must still be there after all
  // five cases.
  EXPECT_GT(castToModelPackage(pkg), 0);
}

// Records are reused after a delete or release, but their handle numbers are not. The first loop
// retires 300 element handles; the second creates 20,000 elements and collections in turn and
// checks each new handle against them.
TEST(Delete, HandlesAreNeverIssuedAgain) {
  int extent = freshExtent();
  std::set<int> gone;
  for (int i = 0; i < 300; ++i) {
    int c = initModelClass(extent);
    int q = ModelClass_find_all(extent, 0);
    ModelRepository_release(q);
    gone.insert(c);
    ModelRepository_delete(c);
  }
  for (int i = 0; i < 20000; ++i) {
    int made = i % 2 ? initModelClass(extent) : initOrvoSet_ModelClass(0, nullptr);
    ASSERT_EQ(gone.count(made), 0u) << made;
    // Releasing each collection at once keeps freeing records during the loop, so that reuse gets
    // a chance to show up as a repeated handle.
    if (i % 2 == 0) ModelRepository_release(made);
  }
}

// Collections returned by init, copy, set operations, finds and queries belong to the caller. Each
// must be released exactly once: the first release answers 1 and ends the handle, a second answers
// 0 and is a rejection.
TEST(Release, FreesWhatTheCallerOwns) {
  int extent = freshExtent();
  int a = initModelClass(extent), b = initModelClass(extent);
  ModelGeneralizableElement_add_supertypes(a, b, -1);
  struct Owned {
    const char* name;
    int handle;
  };
  // Source for the copy, the union and the intersection; it is released last and separately, since
  // their results are collections of their own.
  int set = initOrvoSet_ModelModelElement(a, nullptr);
  const Owned owned[] = {
      {"init", initOrvoList_ModelClass(a, std::to_string(b).c_str(), 0)},
      {"copy", copyOrvoSet_ModelModelElement(set)},
      {"union", OrvoSet_ModelModelElement_getUnion(set, set)},
      {"intersection", OrvoSet_ModelModelElement_getIntersection(set, set)},
      {"find_all", ModelClass_find_all(extent, 1)},
      {"find", ModelModelElement_find_string(extent, "name", "x", 1)},
      {"allSupertypes", ModelGeneralizableElement_allSupertypes(a)},
  };
  for (const Owned& o : owned) {
    ASSERT_GT(o.handle, 0) << o.name;
    EXPECT_EQ(ModelRepository_release(o.handle), 1) << o.name << ": " << ModelRepository_lastRejection();
    // This lookup must come straight before the check of the reason, which reads the latest
    // rejection.
    EXPECT_EQ(OrvoSet_ModelModelElement_lookupAt(o.handle, 0), 0) << o.name;
    EXPECT_EQ(reason(), "OrvoSet_ModelModelElement_lookupAt: collection " + std::to_string(o.handle) +
                            " names no collection")
        << o.name;
    EXPECT_EQ(ModelRepository_release(o.handle), 0) << o.name;
    EXPECT_TRUE(rejected());
  }
  EXPECT_EQ(ModelRepository_release(set), 1);
}

// A feature's collection belongs to its element, so a caller cannot release it, and an element has
// to be deleted rather than released. The checks after the loop make sure that the refused calls
// left both ends of the containment link intact.
TEST(Release, RefusesWhatItDoesNotOwnAndFreesNothing) {
  static int pkg = initModelPackage(freshExtent());
  static int cls = inside(initModelClass(0), pkg);
  const Refusal cases[] = {
      {"none", [] { return 0; }, "names nothing"},
      {"negative", [] { return -1; }, "names nothing"},
      {"never issued", [] { return 2147480000; }, "names nothing"},
      {"an element", [] { return cls; }, "is an object, not a collection"},
      {"a live feature collection", [] { return ModelNamespace_get_contents(pkg); },
       "is the live collection of a feature"},
  };
  for (const Refusal& c : cases) {
    int h = c.handle();
    EXPECT_EQ(ModelRepository_release(h), 0) << c.name;
    EXPECT_EQ(reason(), "ModelRepository_release: collection " + std::to_string(h) + " " + c.why) << c.name;
  }
  EXPECT_EQ(elements(ModelNamespace_get_contents(pkg)), std::vector<int>{cls});
  EXPECT_EQ(ModelModelElement_get_container(cls), pkg);
}

TEST(Release, AFreeCollectionKeepsTheHandleOfADeletedElement) {
  int extent = freshExtent();
  int a = initModelClass(extent), b = initModelClass(extent);
  int list = initOrvoList_ModelClass(a, std::to_string(b).c_str(), 0);
  ModelRepository_delete(a);
  EXPECT_EQ(elements(list), (std::vector<int>{a, b}));  // a snapshot, as it was made
  EXPECT_EQ(castToModelClass(a), 0);
  EXPECT_TRUE(rejected());
  int pkg = initModelPackage(extent);
  // The list still holds b, which is alive, but one deleted member makes the whole assignment
  // fail: the contents stay empty instead of taking just b.
  ModelNamespace_set_contents(pkg, list);  // a deleted element cannot be linked
  EXPECT_TRUE(rejected());
  EXPECT_EQ(ModelNamespace_size_contents(pkg), 0);
}

// An `any` holds a collection by handle; when the collection goes (released,
// or the live collection of a deleted element), the handle is issued again
// later, so the `any` must not keep it: it is emptied, as the holders of a
// deleted element are.
TEST(Release, EmptiesTheAnyValuesThatHoldTheCollection) {
  struct Gone {
    const char* name;
    int (*make)(int extent, int& owner);  // the collection
    void (*end)(int collection, int owner, int extent);
  };
  const Gone cases[] = {
      {"released", [](int, int&) { return initOrvoSet_ModelModelElement(0, nullptr); },
       [](int c, int, int) { EXPECT_EQ(ModelRepository_release(c), 1) << ModelRepository_lastRejection(); }},
      {"the contents of a deleted package",
       [](int extent, int& owner) {
         owner = initModelPackage(extent);
         return ModelNamespace_get_contents(owner);
       },
       [](int, int owner, int) { EXPECT_EQ(ModelRepository_delete(owner), 1); }},
      {"the contents of a package dropped with its extent",
       [](int extent, int& owner) {
         owner = initModelPackage(extent);
         return ModelNamespace_get_contents(owner);
       },
       [](int, int, int extent) { EXPECT_EQ(ModelRepository_dropExtent(extent), 1); }},
  };
  const volatile uint64_t* epoch = ModelRepository_writeEpoch();
  for (const Gone& g : cases) {
    const int extent = freshExtent(), keep = freshExtent();
    int owner = 0;
    const int c = g.make(extent, owner);
    const int other = initOrvoSet_ModelModelElement(0, nullptr);
    const int sequence = initModelany(keep), structure = initModelany(keep), both = initModelany(keep);
    const int elsewhere = initModelany(keep), deleted = initModelany(keep);
    Modelany_set_sequenceVal(sequence, c);
    Modelany_set_structVal(structure, c);
    Modelany_set_sequenceVal(both, c);
    Modelany_set_structVal(both, c);
    Modelany_set_sequenceVal(elsewhere, c);
    Modelany_set_sequenceVal(elsewhere, other);  // held no more
    Modelany_set_structVal(deleted, c);
    ASSERT_EQ(ModelRepository_delete(deleted), 1);  // a holder that goes first
    ASSERT_FALSE(rejected()) << g.name;
    const uint64_t before = *epoch;
    g.end(c, owner, extent);
    EXPECT_GT(*epoch, before) << g.name << ": the anys changed";
    for (int any : {sequence, both}) {
      EXPECT_EQ(Modelany_get_sequenceVal(any), 0) << g.name;
      EXPECT_TRUE(Modelany_isNull_sequenceVal(any)) << g.name;
    }
    for (int any : {structure, both}) {
      EXPECT_EQ(Modelany_get_structVal(any), 0) << g.name;
      EXPECT_TRUE(Modelany_isNull_structVal(any)) << g.name;
    }
    EXPECT_EQ(Modelany_get_sequenceVal(elsewhere), other) << g.name;
    EXPECT_FALSE(rejected()) << g.name << ": " << ModelRepository_lastRejection();
    EXPECT_EQ(ModelRepository_release(other), 1);
    EXPECT_EQ(Modelany_get_sequenceVal(elsewhere), 0) << g.name;
    ModelRepository_dropExtent(keep);
  }
}

// Dropping an extent follows containment beyond it, while a mere link from another extent is
// emptied and its owner stays.
TEST(Extents, DroppedWithEverythingInThem) {
  int e1 = freshExtent(), e2 = freshExtent();
  int p1 = named(initModelPackage(e1), "P1");
  inside(initModelClass(e1), p1);
  inside(initModelClass(e1), p1);
  int elsewhere = inside(initModelClass(e2), p1);  // contained, though in another extent
  int stays = initModelPackage(e2);
  ModelModelElement_add_requiredElements(stays, p1);
  std::vector<int> before = extentsInUse();
  EXPECT_TRUE(std::is_sorted(before.begin(), before.end()));
  EXPECT_EQ(std::count(before.begin(), before.end(), e1), 1);
  // Four elements: P1, its two classes in the same extent, and the class from the other extent
  // that P1 contains.
  EXPECT_EQ(ModelRepository_dropExtent(e1), 4);
  std::vector<int> after = extentsInUse();
  EXPECT_EQ(std::count(after.begin(), after.end(), e1), 0);
  EXPECT_EQ(std::count(after.begin(), after.end(), e2), 1);
  EXPECT_EQ(castToModelClass(elsewhere), 0);
  EXPECT_TRUE(rejected());
  EXPECT_TRUE(elements(ModelModelElement_find_all(e1, 1)).empty());
  EXPECT_EQ(elements(ModelModelElement_find_all(e2, 1)), std::vector<int>{stays});
  EXPECT_EQ(ModelModelElement_size_requiredElements(stays), 0);
  EXPECT_EQ(ModelModelElement_find_name(e1, "P1"), 0);
  // An unused extent answers 0, since there was nothing to remove, and is distinct from a negative
  // extent, which answers -1 with a reason.
  EXPECT_EQ(ModelRepository_dropExtent(e1), 0);  // now unused
  EXPECT_EQ(ModelRepository_dropExtent(-3), -1);
  EXPECT_EQ(reason(), "ModelRepository_dropExtent: extent -3 is negative");
  int again = initModelClass(e1);  // an extent dropped can be used again
  EXPECT_EQ(elements(ModelClass_find_all(e1, 0)), std::vector<int>{again});
  // No extent is negative, so -1 marks the slots that were not written.
  int three[3] = {-1, -1, -1};
  // The answer is the full number of extents in use even when the capacity is smaller, which is
  // what lets a caller size its buffer.
  EXPECT_EQ(ModelRepository_extents(three, 1), int(extentsInUse().size()));
  EXPECT_EQ(three[1], -1);  // no more than the capacity is written
}

// A void function has no failure value, so a caller compares the count before and after the call.
// The counter pointer is fetched once and keeps showing the current count of the thread that
// fetched it.
TEST(Rejection, CountTellsARejectedVoidCallApart) {
  unsigned before = ModelRepository_rejectionCount();
  const volatile unsigned* counter = ModelRepository_rejectionCounter();
  int cls = initModelClass(0);
  ModelModelElement_set_name(cls, "fine");
  EXPECT_EQ(ModelRepository_rejectionCount(), before);
  ModelModelElement_set_name(0, "refused");
  EXPECT_EQ(ModelRepository_rejectionCount(), before + 1);
  EXPECT_EQ(*counter, before + 1);
  ModelGeneralizableElement_add_supertypes(cls, cls, -1);  // a cycle
  EXPECT_EQ(*counter, before + 2);
  // Starts at a value the thread must replace; it is read after the join, so the two threads never
  // access it at the same time.
  unsigned other = 99;
  std::thread([&] {
    unsigned start = ModelRepository_rejectionCount();
    ModelModelElement_set_name(0, "x");
    other = ModelRepository_rejectionCount() - start;
    // The count is kept per thread and begins at 0, although the main thread has already had
    // rejections.
    EXPECT_EQ(start, 0u);
  }).join();
  EXPECT_EQ(other, 1u);
  EXPECT_EQ(*counter, before + 2);  // another thread's rejections are its own
}

// A caller can watch the epoch through one pointer to learn whether anything was written. Reads
// must leave it exactly equal; a write must raise it, by whatever amount.
TEST(WriteEpoch, AdvancesOnWritesNotOnReads) {
  const volatile uint64_t* epoch = ModelRepository_writeEpoch();
  int extent = freshExtent();
  int pkg = initModelPackage(extent);
  int cls = named(initModelClass(extent), "Cls");
  ModelGeneralizableElement_get_supertypes(cls);  // a first get makes its collection: a write
  ModelNamespace_get_contents(pkg);
  // Taken after the first gets above, because the collections they make would otherwise be counted
  // against the reads that follow.
  uint64_t start = *epoch;
  // reads, finds, queries and new free collections
  destructString(ModelModelElement_get_name(cls));
  ModelNamespace_size_contents(pkg);
  ModelModelElement_find_name(extent, "Cls");
  ModelModelElement_find_string(extent, "name", "Cls", 1);
  ModelClass_find_all(extent, 0);
  ModelGeneralizableElement_allSupertypes(cls);
  initOrvoSet_ModelClass(cls, nullptr);
  ModelNamespace_lookupElement(pkg, "Cls");
  destructString(ModelModelElement_get_qualifiedName(cls));
  ModelRepository_extents(nullptr, 0);
  EXPECT_EQ(*epoch, start);
  struct Write {
    const char* name;
    void (*write)(int pkg, int cls, int extent);
  };
  // The cases run in order on the same package and class: add puts the class in, remove takes it
  // out, and flush then works on contents already empty yet must still advance the epoch.
  const Write writes[] = {
      {"set", [](int, int c, int) { ModelModelElement_set_name(c, "Renamed"); }},
      {"add", [](int p, int c, int) { ModelNamespace_add_contents(p, c, -1); }},
      {"remove", [](int p, int c, int) { ModelNamespace_remove_contents(p, c); }},
      {"flush", [](int p, int, int) { ModelNamespace_flush_contents(p); }},
      {"init", [](int, int, int e) { initModelTag(e); }},
      {"construct", [](int, int c, int) { ModelClass_construct(c, "N", nullptr, 0, 0, 0, 0, 0); }},
      {"delete", [](int, int, int e) { ModelRepository_delete(initModelTag(e)); }},
      {"dropExtent", [](int, int, int) { ModelRepository_dropExtent(freshExtent()); }},
  };
  for (const Write& w : writes) {
    // Read afresh for each case, so an advance made by an earlier write cannot hide one that is
    // missing here.
    uint64_t was = *epoch;
    w.write(pkg, cls, extent);
    EXPECT_GT(*epoch, was) << w.name;
  }
}

}  // namespace
