// Both ends of every link in step; types, cycles, one container; live collections.
#include <gtest/gtest.h>

#include <cstdio>

#include "repository_test.hpp"

using namespace testing_repo;

namespace {

// One link: made and unmade from end A; read from both ends.
struct LinkPair {
  const char* name;
  // Makers take an extent number and return the new object's handle. Every end is then a plain
  // int, so the compiler will not notice swapped or wrongly typed handles.
  int (*makeA)(int);
  int (*makeB)(int);
  void (*link)(int a, int b);
  void (*unlink)(int a, int b);
  // aHas and bHas ask about the same link from opposite ends, so bHas takes b first. A link is in
  // step when the two agree.
  bool (*aHas)(int a, int b);
  bool (*bHas)(int b, int a);
  bool aSingle;  // A holds at most one B: linking another replaces it
  void (*linkFromB)(int b, int a);  // nullptr when B's end is read-only
};

// The lambdas capture nothing, which lets them convert to the plain function pointers of LinkPair
// while hiding differing signatures, such as the extra -1 that appends. Rows with a single-valued
// A end use set and flush, and flush needs no b, so unlink ignores it there. Rows with a
// many-valued A end use add and remove. The aSingle flag must match that choice, because the test
// derives its expectations from it.
const LinkPair kPairs[] = {
    {"container/contents", initModelClass, initModelPackage,
     [](int a, int b) { ModelModelElement_set_container(a, b); },
     [](int a, int) { ModelModelElement_flush_container(a); },
     [](int a, int b) { return ModelModelElement_get_container(a) == b; },
     [](int b, int a) { return ModelNamespace_contains_contents(b, a) != 0; }, true,
     [](int b, int a) { ModelNamespace_add_contents(b, a, -1); }},
    {"constraints/constrainedElements", initModelClass, initModelConstraint,
     [](int a, int b) { ModelModelElement_add_constraints(a, b); },
     [](int a, int b) { ModelModelElement_remove_constraints(a, b); },
     [](int a, int b) { return ModelModelElement_contains_constraints(a, b) != 0; },
     [](int b, int a) { return ModelConstraint_contains_constrainedElements(b, a) != 0; }, false,
     [](int b, int a) { ModelConstraint_add_constrainedElements(b, a); }},
    {"requiredElements/dependent", initModelClass, initModelDataType,
     [](int a, int b) { ModelModelElement_add_requiredElements(a, b); },
     [](int a, int b) { ModelModelElement_remove_requiredElements(a, b); },
     [](int a, int b) { return ModelModelElement_contains_requiredElements(a, b) != 0; },
     [](int b, int a) { return ModelModelElement_contains_dependent(b, a) != 0; }, false, nullptr},
    {"elements/tag", initModelTag, initModelAttribute,
     [](int a, int b) { ModelTag_add_elements(a, b); },
     [](int a, int b) { ModelTag_remove_elements(a, b); },
     [](int a, int b) { return ModelTag_contains_elements(a, b) != 0; },
     [](int b, int a) { return ModelModelElement_contains_tag(b, a) != 0; }, false, nullptr},
    {"importedNamespace/importer", initModelImport, initModelPackage,
     [](int a, int b) { ModelImport_set_importedNamespace(a, b); },
     [](int a, int) { ModelImport_flush_importedNamespace(a); },
     [](int a, int b) { return ModelImport_get_importedNamespace(a) == b; },
     [](int b, int a) { return ModelNamespace_contains_importer(b, a) != 0; }, true, nullptr},
    {"supertypes/subtypes", initModelClass, initModelClass,
     [](int a, int b) { ModelGeneralizableElement_add_supertypes(a, b, -1); },
     [](int a, int b) { ModelGeneralizableElement_remove_supertypes(a, b); },
     [](int a, int b) { return ModelGeneralizableElement_contains_supertypes(a, b) != 0; },
     [](int b, int a) { return ModelGeneralizableElement_contains_subtypes(b, a) != 0; }, false, nullptr},
    {"type/typedElements", initModelAttribute, initModelDataType,
     [](int a, int b) { ModelTypedElement_set_type(a, b); },
     [](int a, int) { ModelTypedElement_flush_type(a); },
     [](int a, int b) { return ModelTypedElement_get_type(a) == b; },
     [](int b, int a) { return ModelClassifier_contains_typedElements(b, a) != 0; }, true, nullptr},
    {"referencedEnd/referent", initModelReference, initModelAssociationEnd,
     [](int a, int b) { ModelReference_set_referencedEnd(a, b); },
     [](int a, int) { ModelReference_flush_referencedEnd(a); },
     [](int a, int b) { return ModelReference_get_referencedEnd(a) == b; },
     [](int b, int a) { return ModelAssociationEnd_contains_referent(b, a) != 0; }, true, nullptr},
    {"exposedEnd/referrer", initModelReference, initModelAssociationEnd,
     [](int a, int b) { ModelReference_set_exposedEnd(a, b); },
     [](int a, int) { ModelReference_flush_exposedEnd(a); },
     [](int a, int b) { return ModelReference_get_exposedEnd(a) == b; },
     [](int b, int a) { return ModelAssociationEnd_contains_referrer(b, a) != 0; }, true, nullptr},
    {"exceptions/operations", initModelOperation, initModelException,
     [](int a, int b) { ModelOperation_add_exceptions(a, b, -1); },
     [](int a, int b) { ModelOperation_remove_exceptions(a, b); },
     [](int a, int b) { return ModelOperation_contains_exceptions(a, b) != 0; },
     [](int b, int a) { return ModelException_contains_operations(b, a) != 0; }, false, nullptr},
};

// Runs one scenario per row: link a to b, then to b2, unlink b2, and link again from B's side
// where the row allows it. Both ends are read after each step, so an update that reaches just one
// end fails here.
TEST(Links, BothEndsStayInStep) {
  for (const LinkPair& p : kPairs) {
    SCOPED_TRACE(p.name);
    // b lies in extent 1 while a and b2 share extent 0, so each row covers one link across extents
    // and one within.
    int a = p.makeA(0), b = p.makeB(1), b2 = p.makeB(0);  // links may cross extents
    p.link(a, b);
    EXPECT_EQ(reason(), "");
    EXPECT_TRUE(p.aHas(a, b));
    EXPECT_TRUE(p.bHas(b, a));
    // No unlink comes first, so this either replaces b or adds a second partner, depending on the
    // row.
    p.link(a, b2);
    EXPECT_TRUE(p.aHas(a, b2));
    EXPECT_TRUE(p.bHas(b2, a));
    // With aSingle true, b must be gone from both ends: moving a class from package b to b2 also
    // has to take it out of b's contents. With aSingle false, the link to b stays beside the new
    // one.
    EXPECT_EQ(p.aHas(a, b), !p.aSingle);
    EXPECT_EQ(p.bHas(b, a), !p.aSingle);
    p.unlink(a, b2);
    EXPECT_FALSE(p.aHas(a, b2));
    EXPECT_FALSE(p.bHas(b2, a));
    // a and b2 were just unlinked, so a true result below can come only from the write at B's end.
    if (p.linkFromB) {
      p.linkFromB(b2, a);
      EXPECT_TRUE(p.aHas(a, b2));
      EXPECT_TRUE(p.bHas(b2, a));
    }
  }
}

// Handles carry no static type, so a wrong one compiles and has to be refused at run time by the
// setter.
TEST(Links, ReferencesAcceptOnlyTheirDeclaredType) {
  int attribute = initModelAttribute(0);
  int notAClassifier = initModelPackage(0);
  ModelTypedElement_set_type(attribute, notAClassifier);
  EXPECT_TRUE(rejected());
  // A refused set must leave the feature as it was, here without a type.
  EXPECT_EQ(ModelTypedElement_get_type(attribute), 0);
  ModelModelElement_set_container(attribute, initModelConstraint(0));  // not a namespace
  EXPECT_TRUE(rejected());
  ModelStructuralFeature_set_multiplicity(attribute, initModelany(0));
  EXPECT_TRUE(rejected());
  // supertypes only of the same kind
  int cls = initModelClass(0);
  ModelGeneralizableElement_add_supertypes(cls, initModelPackage(0), -1);
  EXPECT_TRUE(rejected());
  // The size shows that the package was not entered in spite of the refusal.
  EXPECT_EQ(ModelGeneralizableElement_size_supertypes(cls), 0);
}

// Tries to close loops through every call used to build the chains: the container setter, adding
// contents, adding a supertype and setting the whole supertype list.
TEST(Links, ContainmentAndGeneralizationHaveNoCycles) {
  int outer = initModelPackage(0), middle = initModelPackage(0), inner = initModelPackage(0);
  // The chain is built from both ends: outer holds middle through the setter, and middle holds
  // inner through its contents.
  ModelModelElement_set_container(middle, outer);
  ModelNamespace_add_contents(middle, inner, -1);
  // inner is two levels below outer, so comparing direct containers would miss this loop. The
  // check has to follow inner, middle, outer.
  ModelModelElement_set_container(outer, inner);
  EXPECT_TRUE(rejected());
  // The same loop asked for from the namespace's side, which needs the same check.
  ModelNamespace_add_contents(inner, outer, -1);
  EXPECT_TRUE(rejected());
  ModelModelElement_set_container(outer, outer);
  EXPECT_TRUE(rejected());
  EXPECT_EQ(ModelModelElement_get_container(outer), 0);

  int a = initModelClass(0), b = initModelClass(0), c = initModelClass(0);
  ModelGeneralizableElement_add_supertypes(a, b, -1);
  ModelGeneralizableElement_add_supertypes(b, c, -1);
  // a leads to b and b to c, so c leading back to a would make a ring of three.
  ModelGeneralizableElement_add_supertypes(c, a, -1);
  EXPECT_TRUE(rejected());
  ModelGeneralizableElement_add_supertypes(a, a, -1);
  EXPECT_TRUE(rejected());
  EXPECT_EQ(ModelGeneralizableElement_size_supertypes(c), 0);
  // A list holding just a reaches the same ring through the setter for the whole feature, which
  // must not bypass the check made when adding one supertype.
  int all = initOrvoList_ModelGeneralizableElement(a, nullptr, 0);
  ModelGeneralizableElement_set_supertypes(c, all);
  EXPECT_TRUE(rejected());
  EXPECT_EQ(ModelGeneralizableElement_size_supertypes(c), 0);
}

// An element has one container, so adding it to p2 also takes it out of p1 without a separate
// remove.
TEST(Links, ANewContainerMovesTheElement) {
  int p1 = initModelPackage(0), p2 = initModelPackage(0), e = initModelClass(0);
  ModelNamespace_add_contents(p1, e, -1);
  ModelNamespace_add_contents(p2, e, -1);
  EXPECT_EQ(ModelModelElement_get_container(e), p2);
  EXPECT_FALSE(ModelNamespace_contains_contents(p1, e));
  EXPECT_EQ(ModelNamespace_size_contents(p1), 0);
  ModelNamespace_add_contents(p2, e, -1);  // already there
  EXPECT_TRUE(rejected());
  // The refused second add leaves one entry, not a duplicate.
  EXPECT_EQ(ModelNamespace_size_contents(p2), 1);
}

// Locations count from 0, and adding is more lenient than reading or removing: 99 is accepted as
// an append, while reading or removing at 4 among four elements is refused.
TEST(Links, LocationsInsertRemoveAndRead) {
  int p = initModelPackage(0);
  int a = initModelClass(0), b = initModelClass(0), c = initModelClass(0), d = initModelClass(0);
  ModelNamespace_add_contents(p, a, -1);
  ModelNamespace_add_contents(p, b, 99);  // past the end appends
  ModelNamespace_add_contents(p, c, 0);
  ModelNamespace_add_contents(p, d, 1);
  // The contents grow as a; then a, b; then c, a, b; then c, d, a, b, because an insert pushes the
  // element at that location and those after it back by one.
  EXPECT_EQ(elements(ModelNamespace_get_contents(p)), (std::vector<int>{c, d, a, b}));
  EXPECT_EQ(ModelNamespace_get_contents_loc(p, 3), b);
  EXPECT_EQ(ModelNamespace_get_contents_loc(p, 4), 0);
  EXPECT_TRUE(rejected());
  // When adding, -1 means append, but as a location to read it does not stand for the last
  // element.
  EXPECT_EQ(ModelNamespace_get_contents_loc(p, -1), 0);
  ModelNamespace_remove_contents_loc(p, 4);
  EXPECT_TRUE(rejected());
  // Location 1 holds d. Its container is cleared with the removal, and a and b close the gap.
  ModelNamespace_remove_contents_loc(p, 1);
  EXPECT_EQ(ModelModelElement_get_container(d), 0);
  EXPECT_EQ(elements(ModelNamespace_get_contents(p)), (std::vector<int>{c, a, b}));
  ModelNamespace_remove_contents(p, d);
  EXPECT_TRUE(rejected());
  ModelNamespace_flush_contents(p);
  EXPECT_TRUE(ModelNamespace_isNull_contents(p));
  EXPECT_EQ(ModelModelElement_get_container(a), 0);
}

// The handle that the getter returns stands for the feature itself, so it can be kept and shows
// later changes, even those made from the element's end.
TEST(Links, TheFeatureCollectionIsLiveAndStable) {
  int p = initModelPackage(0);
  int contents = ModelNamespace_get_contents(p);
  // An empty feature still yields a real collection handle, not 0.
  EXPECT_GT(contents, 0);
  EXPECT_EQ(ModelNamespace_get_contents(p), contents);
  EXPECT_TRUE(elements(contents).empty());
  int a = initModelClass(0);
  ModelModelElement_set_container(a, p);
  EXPECT_EQ(elements(contents), std::vector<int>{a});
  EXPECT_EQ(ModelNamespace_get_contents(p), contents);
  // The copy is detached: after the flush the live collection is empty, while the copy still lists
  // a.
  int snapshot = copyOrvoList_ModelModelElement(contents);
  ModelModelElement_flush_container(a);
  EXPECT_TRUE(elements(contents).empty());
  EXPECT_EQ(elements(snapshot), std::vector<int>{a});
}

TEST(Links, SetReplacesAllOrNothing) {
  int p = initModelPackage(0);
  int a = initModelClass(0), b = initModelClass(0), c = initModelClass(0);
  ModelNamespace_add_contents(p, a, -1);
  // Setting replaces the old contents, so a loses its container here and b takes its place.
  ModelNamespace_set_contents(p, initOrvoList_ModelModelElement(b, "", 0));
  // One bad element (p itself would contain itself) refuses the whole set.
  int withBad = initOrvoList_ModelModelElement(c, nullptr, 0);
  int bad = initOrvoList_ModelModelElement(p, nullptr, 0);
  // The union holds c, which would be acceptable, and p, which would not. A setter that worked
  // element by element could already have dropped b and taken in c before meeting p, so the checks
  // below look for both effects.
  ModelNamespace_set_contents(p, OrvoSet_ModelModelElement_getUnion(withBad, bad));
  EXPECT_TRUE(rejected());
  EXPECT_EQ(elements(ModelNamespace_get_contents(p)), std::vector<int>{b});
  EXPECT_EQ(ModelModelElement_get_container(a), 0);
  EXPECT_EQ(ModelModelElement_get_container(c), 0);
  // Setting a feature to its own collection keeps it.
  ModelNamespace_set_contents(p, ModelNamespace_get_contents(p));
  // The argument was the live collection of the same feature, so clearing the contents before
  // reading the argument would have lost b.
  EXPECT_EQ(elements(ModelNamespace_get_contents(p)), std::vector<int>{b});
  // Handle 0 in place of a collection empties the feature.
  ModelNamespace_set_contents(p, 0);
  EXPECT_TRUE(ModelNamespace_isNull_contents(p));
}

// A collection passed for a multi-valued feature is read as the collection
// functions read it: its element type must be the feature's type or a
// subtype of it, whatever the elements happen to be (a handle released and
// issued again to another kind of collection is refused for that).
TEST(Links, ACollectionOfAnotherElementTypeIsRefusedAtEveryUse) {
  struct Use {
    const char* name;
    int (*holder)();
    int (*collection)(int cls);  // a collection of elements the feature would take
    void (*use)(int holder, int collection);
    int (*size)(int holder);
    const char* why;  // "" when it is carried out
  };
  const Use uses[] = {
      {"supertypes from a ModelElement list", [] { return initModelClass(0); },
       [](int c) { return initOrvoList_ModelModelElement(c, nullptr, 0); },
       [](int h, int l) { ModelGeneralizableElement_set_supertypes(h, l); },
       [](int h) { return ModelGeneralizableElement_size_supertypes(h); },
       "ModelGeneralizableElement_set_supertypes: collection %d is a collection of ModelElement, not of "
       "GeneralizableElement"},
      {"supertypes from a Class list", [] { return initModelClass(0); },
       [](int c) { return initOrvoList_ModelClass(c, nullptr, 0); },
       [](int h, int l) { ModelGeneralizableElement_set_supertypes(h, l); },
       [](int h) { return ModelGeneralizableElement_size_supertypes(h); }, ""},
      {"contents from a Class set", [] { return initModelPackage(0); },
       [](int c) { return initOrvoSet_ModelClass(c, nullptr); },
       [](int h, int l) { ModelNamespace_set_contents(h, l); }, [](int h) { return ModelNamespace_size_contents(h); },
       ""},
      {"a Tag's values from a Class set", [] { return initModelTag(0); },
       [](int c) { return initOrvoSet_ModelClass(c, nullptr); },
       [](int h, int l) { ModelTag_construct(h, "t", "", "id", l); }, [](int h) { return ModelTag_size_values(h); },
       "ModelTag_construct: values is a collection of Class, not of any"},
  };
  for (const Use& u : uses) {
    const int holder = u.holder(), cls = initModelClass(0);
    const int collection = u.collection(cls);
    ASSERT_GT(collection, 0) << u.name;
    markRejection();
    u.use(holder, collection);
    char why[200];
    std::snprintf(why, sizeof why, u.why, collection);
    EXPECT_EQ(reason(), why) << u.name;
    EXPECT_EQ(u.size(holder), *u.why ? 0 : 1) << u.name;
  }
}

}  // namespace
