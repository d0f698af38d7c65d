// The operations of the model and the finds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "repository_test.hpp"

using namespace testing_repo;

namespace {

// Makes an object in the given extent, names it and, unless container is 0, puts it there. The
// name is set first, so the element already has it when it enters the container.
int named(int (*make)(int), int extent, const char* name, int container = 0) {
  int h = make(extent);
  ModelModelElement_set_name(h, name);
  if (container) ModelModelElement_set_container(h, container);
  return h;
}

// Builds Root, Inner, Car and speed, each inside the one before, then checks names and lookups
// before and after a rename and a move.
TEST(Names, QualifiedNameLookupAndResolve) {
  int root = named(initModelPackage, 0, "Root");
  int inner = named(initModelPackage, 0, "Inner", root);
  int car = named(initModelClass, 0, "Car", inner);
  int speed = named(initModelAttribute, 0, "speed", car);
  EXPECT_EQ(take(ModelModelElement_get_qualifiedName(speed)), "Root::Inner::Car::speed");
  EXPECT_EQ(take(ModelModelElement_get_qualifiedName(root)), "Root");
  EXPECT_EQ(ModelNamespace_lookupElement(inner, "Car"), car);
  // lookupElement sees direct contents only, and Car is one level further down, inside Inner.
  EXPECT_EQ(ModelNamespace_lookupElement(root, "Car"), 0);
  EXPECT_EQ(ModelNamespace_lookupElement(inner, nullptr), 0);
  // The path starts below the namespace it is asked of, so Root is not part of it.
  EXPECT_EQ(ModelNamespace_resolveQualifiedName(root, "Inner::Car::speed"), speed);
  EXPECT_EQ(ModelNamespace_resolveQualifiedName(root, "Inner::Nope"), 0);
  // A path that ends in the separator does not fall back to Inner.
  EXPECT_EQ(ModelNamespace_resolveQualifiedName(root, "Inner::"), 0);
  // renaming and moving keep the index in step
  ModelModelElement_set_name(car, "Auto");
  EXPECT_EQ(ModelNamespace_lookupElement(inner, "Car"), 0);
  // The renamed class is a middle step of this path, so resolving has to use its new name to get
  // to speed.
  EXPECT_EQ(ModelNamespace_resolveQualifiedName(root, "Inner::Auto::speed"), speed);
  ModelModelElement_set_container(car, root);
  EXPECT_EQ(ModelNamespace_lookupElement(inner, "Auto"), 0);
  EXPECT_EQ(ModelNamespace_lookupElement(root, "Auto"), car);
  // speed was not touched, yet its qualified name follows both the rename and the move of its
  // container.
  EXPECT_EQ(take(ModelModelElement_get_qualifiedName(speed)), "Root::Auto::speed");
}

// Each extent indexes the names under its own containers and its own
// objects' values: a container finds what it holds from any extent, and an
// extent dropped and made again starts with none of the old entries.
TEST(Names, ContainersFindElementsOfOtherExtentsAcrossDropsAndHandleReuse) {
  // Extents of its own keep other tests' objects out of the numbers that dropExtent returns.
  int home = freshExtent(), away = freshExtent();
  int root = named(initModelPackage, home, "Root");
  int local = named(initModelClass, home, "Local", root);
  int visitor = named(initModelClass, away, "Visitor", root);
  EXPECT_EQ(ModelNamespace_lookupElement(root, "Local"), local);
  // visitor belongs to away but sits in a container of home. Lookup goes by container and finds
  // it, while find_name goes by the object's own extent, so asking home for it gives 0.
  EXPECT_EQ(ModelNamespace_lookupElement(root, "Visitor"), visitor);
  EXPECT_EQ(ModelModelElement_find_name(away, "Visitor"), visitor);
  EXPECT_EQ(ModelModelElement_find_name(home, "Visitor"), 0);
  EXPECT_EQ(ModelRepository_dropExtent(away), 1);
  // Dropping away destroyed the visitor, so the root in the surviving extent must no longer find
  // it.
  EXPECT_EQ(ModelNamespace_lookupElement(root, "Visitor"), 0);
  int again = named(initModelClass, away, "Visitor");  // may take the freed handle
  // The new object has the old name and perhaps the old handle, but no container yet. An entry
  // left over from the dropped extent would wrongly show it inside root.
  EXPECT_EQ(ModelNamespace_lookupElement(root, "Visitor"), 0);
  EXPECT_EQ(ModelModelElement_find_name(away, "Visitor"), again);
  ModelModelElement_set_container(again, root);
  EXPECT_EQ(ModelNamespace_lookupElement(root, "Visitor"), again);
  // The three are root, local and again, the last of them living in the other extent.
  EXPECT_EQ(ModelRepository_dropExtent(home), 3);  // the root holds the visitor: it goes too
  EXPECT_EQ(ModelModelElement_find_name(away, "Visitor"), 0);
  // root itself is gone by now, and a lookup on its old handle gives 0.
  EXPECT_EQ(ModelNamespace_lookupElement(root, "Local"), 0);
}

// derived has its own run and inherits id from base. Plain lookup misses the inherited name, the
// extended one finds both.
TEST(Names, ExtendedLookupAndNameIsValidSeeSupertypes) {
  int base = named(initModelClass, 0, "Base");
  int derived = named(initModelClass, 0, "Derived");
  ModelGeneralizableElement_add_supertypes(derived, base, -1);
  int inherited = named(initModelAttribute, 0, "id", base);
  int own = named(initModelOperation, 0, "run", derived);
  EXPECT_EQ(ModelNamespace_lookupElement(derived, "id"), 0);
  EXPECT_EQ(ModelGeneralizableElement_lookupElementExtended(derived, "id"), inherited);
  EXPECT_EQ(ModelGeneralizableElement_lookupElementExtended(derived, "run"), own);
  // A name is valid when it could still be given to a new element, so inherited names count as
  // taken just like own ones.
  EXPECT_FALSE(ModelNamespace_nameIsValid(derived, "id"));
  EXPECT_FALSE(ModelNamespace_nameIsValid(derived, "run"));
  EXPECT_FALSE(ModelNamespace_nameIsValid(derived, ""));
  EXPECT_FALSE(ModelNamespace_nameIsValid(derived, nullptr));
  EXPECT_TRUE(ModelNamespace_nameIsValid(derived, "fresh"));
}

// The supertypes form a diamond: a has b and c, and both have d.
TEST(Types, FindElementsByTypeAndAllSupertypes) {
  int a = initModelClass(0), b = initModelClass(0), c = initModelClass(0), d = initModelClass(0);
  ModelGeneralizableElement_add_supertypes(a, b, -1);
  ModelGeneralizableElement_add_supertypes(a, c, -1);
  ModelGeneralizableElement_add_supertypes(b, d, -1);
  ModelGeneralizableElement_add_supertypes(c, d, -1);
  // The order is depth first: b, then its supertype d, then c. d is met again through c but listed
  // once.
  EXPECT_EQ(elements(ModelGeneralizableElement_allSupertypes(a)), (std::vector<int>{b, d, c}));
  EXPECT_TRUE(elements(ModelGeneralizableElement_allSupertypes(d)).empty());

  int attr = initModelAttribute(0), ref = initModelReference(0), op = initModelOperation(0);
  // The order of adding differs from the order of creation, and op lies between the two elements
  // that the wider search should return.
  for (int e : {attr, op, ref}) ModelNamespace_add_contents(a, e, -1);
  int inheritedAttr = initModelAttribute(0);
  ModelNamespace_add_contents(d, inheritedAttr, -1);
  EXPECT_EQ(elements(ModelNamespace_findElementsByType(a, 40, 0)), std::vector<int>{attr});
  // The last argument widens the match to subtypes. With 0, type 38 matches nothing here; with 1
  // it takes in the attribute and the reference but still leaves out the operation.
  EXPECT_EQ(elements(ModelNamespace_findElementsByType(a, 38, 0)), std::vector<int>{});
  EXPECT_EQ(elements(ModelNamespace_findElementsByType(a, 38, 1)), (std::vector<int>{attr, ref}));
  // The extended search puts a's own match first and then adds the one from d, two levels up,
  // again just once despite the diamond.
  EXPECT_EQ(elements(ModelGeneralizableElement_findElementsByTypeExtended(a, 40, 0)),
            (std::vector<int>{attr, inheritedAttr}));
  // An unaccepted type gives 0 in place of a collection, unlike a search that merely finds
  // nothing.
  EXPECT_EQ(ModelNamespace_findElementsByType(a, 53, 1), 0);
  EXPECT_TRUE(rejected());
  EXPECT_EQ(ModelNamespace_findElementsByType(a, 13, 1), 0);
}

TEST(Associations, OtherEnd) {
  int assoc = initModelAssociation(0);
  int e1 = initModelAssociationEnd(0), e2 = initModelAssociationEnd(0);
  ModelNamespace_add_contents(assoc, e1, -1);
  // With one end in the association there is no other end yet, so the answer is 0. The same holds
  // below for an end outside any association.
  EXPECT_EQ(ModelAssociationEnd_otherEnd(e1), 0);
  ModelNamespace_add_contents(assoc, e2, -1);
  EXPECT_EQ(ModelAssociationEnd_otherEnd(e1), e2);
  EXPECT_EQ(ModelAssociationEnd_otherEnd(e2), e1);
  EXPECT_EQ(ModelAssociationEnd_otherEnd(initModelAssociationEnd(0)), 0);
}

// Wraps one kind name in an object and returns its handle, the form in which findRequiredElements
// takes its kinds.
int kind(const char* name) {
  int k = initModelDependencyKindSet(0);
  ModelDependencyKindSet_set_kind(k, name);
  return k;
}

// attr sits in cls, which sits in pkg; it has type as its type and c as a constraint. Each kind
// should follow just its own sort of link from attr.
TEST(Dependencies, FindRequiredElementsFollowsTheKinds) {
  int pkg = initModelPackage(0);
  int type = initModelDataType(0);
  int cls = initModelClass(0);
  int attr = initModelAttribute(0);
  ModelNamespace_add_contents(pkg, cls, -1);
  ModelNamespace_add_contents(cls, attr, -1);
  ModelTypedElement_set_type(attr, type);
  int c = initModelConstraint(0);
  ModelModelElement_add_constraints(attr, c);

  EXPECT_EQ(elements(ModelModelElement_findRequiredElements(attr, kind("container"), 0)), std::vector<int>{cls});
  // The last argument 1 repeats the step from each element found, so the search goes on from cls
  // to pkg.
  EXPECT_EQ(elements(ModelModelElement_findRequiredElements(attr, kind("container"), 1)),
            (std::vector<int>{cls, pkg}));
  EXPECT_EQ(elements(ModelModelElement_findRequiredElements(attr, kind("type definition"), 0)),
            std::vector<int>{type});
  EXPECT_EQ(elements(ModelModelElement_findRequiredElements(attr, kind("constraint"), 0)), std::vector<int>{c});
  // Several kinds are passed as one set, made by joining two sets of one kind each.
  int both = initOrvoSet_ModelDependencyKindSet(kind("container"), nullptr);
  both = OrvoSet_ModelDependencyKindSet_getUnion(both, initOrvoSet_ModelDependencyKindSet(kind("type definition"), nullptr));
  EXPECT_EQ(elements(ModelModelElement_findRequiredElements(attr, both, 0)), (std::vector<int>{cls, type}));
  EXPECT_EQ(ModelModelElement_findRequiredElements(attr, kind("nonsense"), 0), 0);
  EXPECT_TRUE(rejected());
  // The first element is the one that depends on the second. attr reaches pkg by way of cls, so
  // indirect steps count.
  EXPECT_TRUE(ModelModelElement_isRequiredBecause(attr, pkg));
  EXPECT_TRUE(ModelModelElement_isRequiredBecause(pkg, attr));  // its contents
  // Being used as a type creates no dependency back: attr needs type, but type does not need attr.
  EXPECT_FALSE(ModelModelElement_isRequiredBecause(type, attr));
  EXPECT_TRUE(ModelModelElement_isVisible(attr, type));
  EXPECT_FALSE(ModelModelElement_isFrozen(attr));
}

// All four objects start with the same name, so the finds have to tell them apart by extent, by
// kind and by later changes.
TEST(Finds, ByValueOfEveryKindInTheExtent) {
  int extent = freshExtent();
  int a = initModelAttribute(extent), b = initModelAttribute(extent), r = initModelReference(extent);
  // A namesake in the next extent, which must not turn up in finds on the first one.
  int elsewhere = initModelAttribute(extent + 1);
  for (int h : {a, b, r, elsewhere}) ModelModelElement_set_name(h, "x");
  ModelModelElement_set_name(b, "y");
  ModelStructuralFeature_set_isChangeable(a, 1);
  ModelStructuralFeature_set_isChangeable(r, 1);
  ModelFeature_set_visibility(b, 2);

  // The last argument 1 includes subtypes, and matches come in order of creation.
  EXPECT_EQ(elements(ModelModelElement_find_string(extent, "name", "x", 1)), (std::vector<int>{a, r}));
  EXPECT_TRUE(elements(ModelModelElement_find_string(extent, "name", "x", 0)).empty());  // ModelElement is abstract
  // r is changeable too, but it is a reference, so a find on attributes leaves it out.
  EXPECT_EQ(elements(ModelAttribute_find_boolean(extent, "isChangeable", 1, 0)), std::vector<int>{a});
  EXPECT_EQ(elements(ModelAttribute_find_boolean(extent, "isChangeable", 0, 0)), std::vector<int>{b});
  // Visibility was never set on a and r. They are found under the default 0, so finds cover
  // defaults as well as values that were set.
  EXPECT_EQ(elements(ModelFeature_find_integer(extent, "visibility", 0, 1)), (std::vector<int>{a, r}));
  EXPECT_EQ(elements(ModelFeature_find_integer(extent, "visibility", 2, 1)), std::vector<int>{b});
  // Both a and r match, and find_name returns the first.
  EXPECT_EQ(ModelModelElement_find_name(extent, "x"), a);
  EXPECT_EQ(ModelModelElement_find_name(extent + 1, "x"), elsewhere);
  EXPECT_EQ(ModelModelElement_find_name(extent, "z"), 0);
  ModelModelElement_set_name(a, "z");  // changes keep the index in step
  EXPECT_EQ(elements(ModelModelElement_find_string(extent, "name", "x", 1)), std::vector<int>{r});
  // The renamed object must be found under its new name as well as missing under the old one.
  EXPECT_EQ(ModelModelElement_find_name(extent, "z"), a);
  EXPECT_EQ(elements(ModelModelElement_find_all(extent, 1)), (std::vector<int>{a, b, r}));
  EXPECT_EQ(elements(ModelAttribute_find_all(extent, 0)), (std::vector<int>{a, b}));
  EXPECT_TRUE(elements(ModelModelElement_find_all(extent + 100, 1)).empty());
}

// Text that was never set must stay out of finds for the empty text.
TEST(Finds, TheEmptyTextIsAValueUnlikeNull) {
  int extent = freshExtent();
  int a = initModelClass(extent), b = initModelClass(extent), c = initModelClass(extent);
  ModelModelElement_set_name(b, "");
  ModelModelElement_set_name(c, "");
  ModelModelElement_set_annotation(a, "");
  ModelModelElement_set_name(a, "a");
  EXPECT_EQ(elements(ModelModelElement_find_string(extent, "name", "", 1)), (std::vector<int>{b, c}));
  // b and c have no annotation set, so a is the sole match.
  EXPECT_EQ(elements(ModelModelElement_find_string(extent, "annotation", "", 1)), std::vector<int>{a});
  EXPECT_EQ(ModelModelElement_find_name(extent, ""), b);
  ModelModelElement_set_name(b, "b");
  // b matched first until its rename, and now c, the next in order, takes its place.
  EXPECT_EQ(ModelModelElement_find_name(extent, ""), c);
  EXPECT_EQ(ModelModelElement_find_name(extent + 1, ""), 0);
}

TEST(Finds, AnyValuesByRealCharAndText) {
  int extent = freshExtent();
  int v = initModelany(extent), w = initModelany(extent);
  // Negative and positive zero compare equal but differ in their bits, so an index keyed on the
  // raw bits would miss v in the find for 0.0.
  Modelany_set_floatVal(v, -0.0);
  Modelany_set_floatVal(w, 2.5);
  Modelany_set_charVal_UTF8(w, "q");
  Modelany_set_textVal(w, 7);
  // The finds on Modelany return a set type of its own, so the helper is given the matching lookup
  // function.
  auto anys = [](int c) { return elements(c, OrvoSet_Modelany_lookupAt); };
  EXPECT_EQ(anys(Modelany_find_real(extent, "floatVal", 0.0, 0)), std::vector<int>{v});  // -0 == +0
  EXPECT_EQ(anys(Modelany_find_real(extent, "floatVal", 2.5, 0)), std::vector<int>{w});
  Modelany_set_floatVal(v, std::nan(""));
  // NaN is unequal to itself, so this finds nothing although v holds one.
  EXPECT_TRUE(anys(Modelany_find_real(extent, "floatVal", std::nan(""), 0)).empty());
  EXPECT_EQ(anys(Modelany_find_char_UTF8(extent, "charVal", "q", 0)), std::vector<int>{w});
  EXPECT_EQ(anys(Modelany_find_text(extent, "textVal", 7, 0)), std::vector<int>{w});
  EXPECT_EQ(anys(Modelany_find_integer(extent, "intVal", 0, 0)), (std::vector<int>{v, w}));
  // floatVal is not an integer feature, so asking for it with the integer find is refused with 0.
  EXPECT_EQ(Modelany_find_integer(extent, "floatVal", 0, 0), 0);
  EXPECT_TRUE(rejected());
}

// Gives thousands of objects the same few values and changes them back and forth, so entries that
// are lost, doubled or left behind show up in the counts.
TEST(Finds, IndexSurvivesManyChanges) {
  int extent = freshExtent();
  std::vector<int> hs;
  for (int i = 0; i < 3000; ++i) hs.push_back(named(initModelClass, extent, "a"));
  // The rounds set b, then a, then b, so every object ends as b and none as a.
  for (int round = 0; round < 3; ++round)
    for (int h : hs) ModelModelElement_set_name(h, round % 2 ? "a" : "b");
  EXPECT_EQ(elements(ModelModelElement_find_string(extent, "name", "b", 1)).size(), 3000u);
  EXPECT_TRUE(elements(ModelModelElement_find_string(extent, "name", "a", 1)).empty());
  // In the last round the value is (i + 2) % 2, which is 1 for odd i. That makes 1500 leaves and
  // 1500 others.
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < hs.size(); ++i) ModelGeneralizableElement_set_isLeaf(hs[i], (i + round) % 2);
  EXPECT_EQ(elements(ModelClass_find_boolean(extent, "isLeaf", 1, 0)).size(), 1500u);
  EXPECT_EQ(elements(ModelClass_find_boolean(extent, "isLeaf", 0, 0)).size(), 1500u);
  // hs[1] is the first leaf in order of creation, so the order has survived the flips.
  EXPECT_EQ(OrvoSet_ModelClass_lookupAt(ModelClass_find_boolean(extent, "isLeaf", 1, 0), 0), hs[1]);
}

// A value index is made by the first find that needs it, from what the
// extent holds then, and kept in step by every write after it: each find
// answers what a walk of the instances answers, before and after, and the
// first find moves no write epoch.
TEST(Finds, TheFirstFindMakesTheIndexAndWritesKeepItInStep) {
  struct Case {
    const char* name;
    std::function<void(int h, int i)> write;  // the i-th write of object h
    std::function<std::vector<int>(int extent, int i)> find;  // the i-th value's matches
    std::function<bool(int h, int i)> holds;  // whether h holds the i-th value
  };
  auto nameOf = [](int i) { return "n" + std::to_string(i % 5); };
  const std::vector<Case> cases = {
      {"name", [&](int h, int i) { ModelModelElement_set_name(h, nameOf(i).c_str()); },
       [&](int extent, int i) { return elements(ModelModelElement_find_string(extent, "name", nameOf(i).c_str(), 1)); },
       [&](int h, int i) { return take(ModelModelElement_get_name(h)) == nameOf(i); }},
      {"find_name", [&](int h, int i) { ModelModelElement_set_name(h, nameOf(i).c_str()); },
       [&](int extent, int i) {
         int first = ModelModelElement_find_name(extent, nameOf(i).c_str());
         return first ? std::vector<int>{first} : std::vector<int>{};
       },
       nullptr},
      {"visibility", [](int h, int i) { ModelGeneralizableElement_set_visibility(h, i % 3); },
       [](int extent, int i) { return elements(ModelGeneralizableElement_find_integer(extent, "visibility", i % 3, 1)); },
       [](int h, int i) { return ModelGeneralizableElement_get_visibility(h) == i % 3; }},
  };
  const volatile uint64_t* epoch = ModelRepository_writeEpoch();
  for (const Case& c : cases) {
    int extent = freshExtent();
    std::vector<int> hs;
    for (int i = 0; i < 40; ++i) hs.push_back(initModelClass(extent));
    for (size_t k = 0; k < hs.size(); ++k) c.write(hs[k], int(k));  // before any find: no index yet
    auto walk = [&](int i) {
      std::vector<int> out;
      for (int h : hs)
        if (c.holds ? c.holds(h, i) : take(ModelModelElement_get_name(h)) == nameOf(i))
          out.push_back(h);
      if (!c.holds && !out.empty()) out.resize(1);  // find_name: the lowest handle
      return out;
    };
    const uint64_t before = *epoch;
    EXPECT_EQ(c.find(extent, 1), walk(1)) << c.name << ": the first find";
    EXPECT_EQ(*epoch, before) << c.name << ": making the index moved the epoch";
    for (int round = 0; round < 3; ++round) {
      for (size_t k = round; k < hs.size(); k += 3) c.write(hs[k], int(k) + round + 1);
      ModelRepository_delete(hs[size_t(round) * 7]);
      hs.erase(hs.begin() + round * 7);
      hs.push_back(initModelClass(extent));
      c.write(hs.back(), round);
      for (int i = 0; i < 5; ++i) EXPECT_EQ(c.find(extent, i), walk(i)) << c.name << " round " << round << " value " << i;
    }
  }
}

}  // namespace

namespace {

TEST(Names, IndexStaysInStepThroughManyMovesAndRenames) {
  int from = initModelPackage(0), to = initModelPackage(0);
  std::vector<int> hs;
  for (int i = 0; i < 2000; ++i) hs.push_back(named(initModelClass, 0, ("n" + std::to_string(i)).c_str(), from));
  // Even numbers move to the second package by being added there, with no removal from the first.
  for (int i = 0; i < 2000; i += 2) ModelNamespace_add_contents(to, hs[i], -1);
  // Renaming comes after the moves, so multiples of 6 are both moved and renamed, and their
  // entries must change under the new container.
  for (int i = 0; i < 2000; i += 3) ModelModelElement_set_name(hs[i], ("m" + std::to_string(i)).c_str());
  for (int i = 0; i < 2000; ++i) {
    // Works out where each object should be and under which name: 6 is m6 in to, 9 is m9 in from,
    // 4 is n4 in to, and 5 is still n5 in from.
    int home = i % 2 == 0 ? to : from, other = i % 2 == 0 ? from : to;
    std::string now = (i % 3 == 0 ? "m" : "n") + std::to_string(i);
    std::string old = "n" + std::to_string(i);
    ASSERT_EQ(ModelNamespace_lookupElement(home, now.c_str()), hs[i]) << i;
    ASSERT_EQ(ModelNamespace_lookupElement(other, now.c_str()), 0) << i;
    // For other numbers the old name is still the current one and would rightly be found.
    if (i % 3 == 0) {
      ASSERT_EQ(ModelNamespace_lookupElement(home, old.c_str()), 0) << i;
    }
  }
  // The 1000 even numbers from 0 to 1998.
  EXPECT_EQ(ModelNamespace_size_contents(to), 1000);
}

}  // namespace
