// Typed collections: init from text, lookupAt, copy, union, intersection, first, last.
#include <gtest/gtest.h>

#include <string>

#include "repository_test.hpp"

using namespace testing_repo;

namespace {

// Mixes ", " and "," on purpose, so one text tests both separators: list(5, 6, 5) gives "5, 6,5".
std::string list(int a, int b, int c) {
  return std::to_string(a) + ", " + std::to_string(b) + "," + std::to_string(c);
}

TEST(Collections, InitReadsDecimalHandlesSeparatedBySpacesOrCommas) {
  int a = initModelClass(0), b = initModelClass(0), c = initModelPackage(0);
  // The first argument is an element placed ahead of those in the text, and 0 adds none. Here a is
  // followed by b, c, b, and the second b is dropped.
  int s = initOrvoSet_ModelModelElement(a, list(b, c, b).c_str());
  EXPECT_EQ(elements(s), (std::vector<int>{a, b, c}));  // a set drops repeats
  int arr = initOrvoArray_ModelModelElement(a, list(b, a, b).c_str());
  EXPECT_EQ(elements(arr), (std::vector<int>{a, b, a, b}));
  int l = initOrvoList_ModelModelElement(0, list(b, a, b).c_str(), 0);
  EXPECT_EQ(elements(l), (std::vector<int>{b, a, b}));
  // The last argument decides about repeats in a list: 0 above keeps b, a, b, while 1 keeps just
  // the first b.
  int u = initOrvoList_ModelModelElement(0, list(b, a, b).c_str(), 1);
  EXPECT_EQ(elements(u), (std::vector<int>{b, a}));
  EXPECT_TRUE(elements(initOrvoSet_ModelModelElement(0, nullptr)).empty());
  EXPECT_GT(initOrvoSet_ModelModelElement(0, ""), 0);
}

TEST(Collections, InitFailsWholeForAnyBadElementOrText) {
  int cls = initModelClass(0), pkg = initModelPackage(0);
  EXPECT_EQ(initOrvoSet_ModelClass(cls, std::to_string(pkg).c_str()), 0);  // a package is no class
  EXPECT_TRUE(rejected());
  EXPECT_EQ(initOrvoSet_ModelClass(pkg, nullptr), 0);
  EXPECT_EQ(initOrvoArray_ModelClass(cls, "12x"), 0);
  EXPECT_EQ(initOrvoArray_ModelClass(cls, "-3"), 0);
  // Too large for an int, so the text itself is refused. The list below gets a number that does
  // fit but belongs to no object.
  EXPECT_EQ(initOrvoArray_ModelClass(cls, "99999999999"), 0);
  EXPECT_EQ(initOrvoList_ModelClass(cls, "2147483000", 0), 0);  // names nothing
  int classes = initOrvoList_ModelClass(cls, nullptr, 0);
  EXPECT_GT(classes, 0);
  EXPECT_EQ(OrvoList_ModelClass_first(classes), cls);
}

TEST(Collections, LookupAtFirstLastWalk) {
  int a = initModelTag(0), b = initModelTag(0);
  int l = initOrvoList_ModelTag(a, std::to_string(b).c_str(), 0);
  EXPECT_EQ(OrvoList_ModelTag_lookupAt(l, 0), a);
  EXPECT_EQ(OrvoList_ModelTag_lookupAt(l, 1), b);
  // Two items make 2 the first index past the end. It answers 0 without a rejection, whereas -1 is
  // a rejected argument, so a walk can run until it meets 0.
  EXPECT_EQ(OrvoList_ModelTag_lookupAt(l, 2), 0);
  EXPECT_FALSE(rejected());  // past the end is how a walk stops
  EXPECT_EQ(OrvoList_ModelTag_lookupAt(l, -1), 0);
  EXPECT_TRUE(rejected());
  EXPECT_EQ(OrvoList_ModelTag_first(l), a);
  EXPECT_EQ(OrvoList_ModelTag_last(l), b);
  int empty = initOrvoList_ModelTag(0, nullptr, 0);
  EXPECT_EQ(OrvoList_ModelTag_first(empty), 0);
  EXPECT_EQ(OrvoList_ModelTag_last(empty), 0);
  // any collection reads through any function whose element type fits
  EXPECT_EQ(OrvoSet_ModelModelElement_lookupAt(l, 1), b);
  EXPECT_EQ(OrvoArray_ModelModelElement_lookupAt(l, 0), a);
  EXPECT_EQ(OrvoList_ModelClass_lookupAt(l, 0), 0);  // a Tag list read as classes
  EXPECT_TRUE(rejected());
}

TEST(Collections, CopyIsIndependentAndOfTheSameKind) {
  int a = initModelClass(0), b = initModelClass(0);
  int arr = initOrvoArray_ModelClass(a, std::to_string(a).c_str());
  int copy = copyOrvoArray_ModelClass(arr);
  EXPECT_NE(copy, arr);
  // The repeat survives, so copying an array does not turn it into a set.
  EXPECT_EQ(elements(copy), (std::vector<int>{a, a}));
  int pkg = initModelPackage(0);
  ModelNamespace_add_contents(pkg, b, -1);
  // The source is the package's own contents collection. Flushing the package empties that one,
  // and the snapshot must still hold b.
  int snapshot = copyOrvoList_ModelModelElement(ModelNamespace_get_contents(pkg));
  ModelNamespace_flush_contents(pkg);
  EXPECT_EQ(elements(snapshot), std::vector<int>{b});
}

TEST(Collections, UnionAndIntersectionAreNewSetsInOrder) {
  int a = initModelClass(0), b = initModelClass(0), c = initModelClass(0), d = initModelClass(0);
  // x becomes c, a, b, a and y becomes d, b, c. The union takes x in order without the repeated a,
  // then adds d from y. The intersection also follows x, hence c, b and not b, c.
  int x = initOrvoList_ModelClass(c, list(a, b, a).c_str(), 0);
  int y = initOrvoSet_ModelClass(d, list(b, c, c).c_str());
  EXPECT_EQ(elements(OrvoSet_ModelClass_getUnion(x, y)), (std::vector<int>{c, a, b, d}));
  EXPECT_EQ(elements(OrvoSet_ModelClass_getIntersection(x, y)), (std::vector<int>{c, b}));
  EXPECT_TRUE(elements(OrvoSet_ModelClass_getIntersection(x, initOrvoSet_ModelClass(0, nullptr))).empty());
  EXPECT_EQ(OrvoSet_ModelClass_getUnion(x, a), 0);  // an object is no collection
  EXPECT_TRUE(rejected());
}

TEST(Collections, ValueCollectionsHoldTheirOwnTypes) {
  int v1 = initModelany(0), v2 = initModelany(0);
  int values = initOrvoSet_Modelany(v1, std::to_string(v2).c_str());
  int tag = initModelTag(0);
  ModelTag_construct(tag, "t", nullptr, "id", values);
  EXPECT_EQ(ModelTag_size_values(tag), 2);
  // Modelany values are not model elements, so the walk is given the lookupAt of their own type.
  EXPECT_EQ(elements(ModelTag_get_values(tag), OrvoSet_Modelany_lookupAt), (std::vector<int>{v1, v2}));
  EXPECT_EQ(initOrvoSet_Modelany(tag, nullptr), 0);
}

}  // namespace
