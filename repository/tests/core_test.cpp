// Objects: lifecycle, attributes, codes, construct, duplicate, transfers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

#include "repository_test.hpp"

using namespace testing_repo;

namespace {

// One element type as the lifecycle test needs it: its name for messages, its init and cast
// functions, and whether init must refuse it.
struct ClassRow {
  const char* name;
  int (*init)(int);
  int (*cast)(int);
  bool abstract;
};
// The type list gives abstractness as a bare word, abstract or concrete. CORE_CLASS_ROW pastes
// that word onto CORE_ABSTRACT_ to reach one of these two constants, so both spellings must match
// the list.
#define CORE_ABSTRACT_abstract true
#define CORE_ABSTRACT_concrete false
#define CORE_CLASS_ROW(ctx, J, C, code, abs, supers) {#J, init##C, castTo##C, CORE_ABSTRACT_##abs},
// Expands to one row for each entry of the type list, so a type added there is tested without a
// change here. The ~ only fills the ctx parameter, which the row macro ignores.
const ClassRow kClasses[] = {MODEL_ELEMENT_TYPES(CORE_CLASS_ROW, ~)};

TEST(Lifecycle, InitMakesObjectsOfConcreteClassesOnlyWithPositiveUniqueHandles) {
  std::set<int> handles;
  int abstractCount = 0;
  for (const ClassRow& c : kClasses) {
    int h = c.init(0);
    if (c.abstract) {
      ++abstractCount;
      EXPECT_EQ(h, 0) << c.name;
      // A handle of 0 alone would not show why init refused, so the reason must mention that the
      // class is abstract.
      EXPECT_NE(reason().find("abstract"), std::string::npos) << c.name;
      continue;
    }
    EXPECT_GT(h, 0) << c.name;
    // insert reports false for a handle already in the set, which is how a handle given out twice
    // would show.
    EXPECT_TRUE(handles.insert(h).second) << c.name;
    EXPECT_EQ(c.cast(h), h) << c.name;
    EXPECT_EQ(c.init(-1), 0) << c.name;
    EXPECT_TRUE(rejected());
  }
  // Pins the number of abstract types in the list, so adding or removing one means changing this
  // number too.
  EXPECT_EQ(abstractCount, 8);
}

// A cast gives back the same handle when the object is of that class or a subclass, and 0
// otherwise. A live object of another class is no rejection, but a handle without an object is,
// and for a collection the reason says what the handle is.
TEST(Lifecycle, CastFollowsTheClassHierarchy) {
  int attribute = initModelAttribute(0);
  EXPECT_EQ(castToModelStructuralFeature(attribute), attribute);
  EXPECT_EQ(castToModelTypedElement(attribute), attribute);
  EXPECT_EQ(castToModelFeature(attribute), attribute);
  EXPECT_EQ(castToModelModelElement(attribute), attribute);
  EXPECT_EQ(castToModelNamespace(attribute), 0);
  EXPECT_EQ(castToModelReference(attribute), 0);
  int operation = initModelOperation(0);
  EXPECT_EQ(castToModelNamespace(operation), operation);
  EXPECT_EQ(castToModelBehavioralFeature(operation), operation);
  EXPECT_EQ(castToModelTcNode(initModelEnumNode(0)) > 0, true);
  EXPECT_EQ(castToModelModelElement(initModelany(0)), 0);
  EXPECT_FALSE(rejected());  // another class is an ordinary answer
  EXPECT_EQ(castToModelClass(2147480002), 0);
  EXPECT_TRUE(rejected());
  EXPECT_EQ(castToModelClass(ModelNamespace_get_contents(initModelPackage(0))), 0);
  EXPECT_NE(reason().find("is a collection"), std::string::npos);
}

TEST(Attributes, TextsAreFreshCopiesAndNullClears) {
  int c = initModelClass(0);
  EXPECT_EQ(take(ModelModelElement_get_name(c)), "<null>");
  ModelModelElement_set_name(c, "Car");
  // Both texts are held at once, so the different pointers prove two separate copies and not one
  // buffer used again.
  char* first = ModelModelElement_get_name(c);
  char* second = ModelModelElement_get_name(c);
  EXPECT_NE(first, second);
  EXPECT_EQ(take(first), "Car");
  EXPECT_EQ(take(second), "Car");
  ModelModelElement_set_name(c, "");
  EXPECT_EQ(take(ModelModelElement_get_name(c)), "");
  ModelModelElement_set_name(c, nullptr);
  EXPECT_EQ(take(ModelModelElement_get_name(c)), "<null>");
}

TEST(Attributes, ShortAndLongTextsReplaceEachOtherWithIndexesInStep) {
  // An extent of its own keeps objects of other tests out of find_name, which matters for names as
  // common as "x" or "".
  int extent = freshExtent();
  int pkg = initModelPackage(extent);
  int c = initModelClass(extent);
  ModelModelElement_set_container(c, pkg);
  // 7 bytes are held in the object, 8 and more outside it: cross that line both ways.
  for (const char* name : {"abcdefg", "abcdefgh", "x", "", "a much longer name than eight", "abcdefg"}) {
    // Setting a name must take the old one out of both the namespace's and the extent's index and
    // enter the new one. The lookups below check the new name, and the next loop checks that the
    // earlier ones are gone. "abcdefg" is left out of that loop because it is also the final name.
    ModelModelElement_set_name(c, name);
    EXPECT_EQ(take(ModelModelElement_get_name(c)), name);
    EXPECT_EQ(ModelNamespace_lookupElement(pkg, name), c) << name;
    EXPECT_EQ(ModelModelElement_find_name(extent, name), c) << name;
  }
  for (const char* old : {"abcdefgh", "x", "", "a much longer name than eight"}) {
    EXPECT_EQ(ModelNamespace_lookupElement(pkg, old), 0) << old;
    EXPECT_EQ(ModelModelElement_find_name(extent, old), 0) << old;
  }
  ModelModelElement_set_name(c, nullptr);
  EXPECT_EQ(ModelNamespace_lookupElement(pkg, "abcdefg"), 0);
  EXPECT_EQ(take(ModelModelElement_get_name(c)), "<null>");
  // Two texts of one object do not disturb each other.
  ModelModelElement_set_name(c, "n");
  // The name is short enough to sit in the object and the annotation is not, so this covers both
  // kinds of storage side by side.
  ModelModelElement_set_annotation(c, "a long annotation text");
  EXPECT_EQ(take(ModelModelElement_get_name(c)), "n");
  EXPECT_EQ(take(ModelModelElement_get_annotation(c)), "a long annotation text");
}

// One enumeration feature, whose valid codes run from 0 to maxCode. make must create a concrete
// object that has the feature, which is why Feature.visibility is tried on an operation.
struct CodeRow {
  const char* name;
  int (*make)(int);
  void (*set)(int, int);
  int (*get)(int);
  int maxCode;
};
const CodeRow kCodes[] = {
    {"Import.visibility", initModelImport, ModelImport_set_visibility, ModelImport_get_visibility, 2},
    {"Feature.visibility", initModelOperation, ModelFeature_set_visibility, ModelFeature_get_visibility, 2},
    {"GeneralizableElement.visibility", initModelClass, ModelGeneralizableElement_set_visibility,
     ModelGeneralizableElement_get_visibility, 2},
    {"Feature.scope", initModelAttribute, ModelFeature_set_scope, ModelFeature_get_scope, 1},
    {"AssociationEnd.aggregation", initModelAssociationEnd, ModelAssociationEnd_set_aggregation,
     ModelAssociationEnd_get_aggregation, 2},
    {"Parameter.direction", initModelParameter, ModelParameter_set_direction, ModelParameter_get_direction, 3},
    {"Constraint.evaluationPolicy", initModelConstraint, ModelConstraint_set_evaluationPolicy,
     ModelConstraint_get_evaluationPolicy, 1},
};

TEST(Attributes, EnumerationCodesOutsideTheirRangeAreRejected) {
  for (const CodeRow& row : kCodes) {
    int h = row.make(0);
    for (int code = 0; code <= row.maxCode; ++code) {
      row.set(h, code);
      EXPECT_EQ(row.get(h), code) << row.name;
      EXPECT_FALSE(rejected()) << row.name;
    }
    // Tries both edges and a far value: for a maxCode of 2 these are -1, 3 and 1048576. The loop
    // above ended by storing maxCode, so reading maxCode again shows that the refused set changed
    // nothing.
    for (int bad : {-1, row.maxCode + 1, 1 << 20}) {
      row.set(h, bad);
      EXPECT_TRUE(rejected()) << row.name << " " << bad;
      EXPECT_EQ(row.get(h), row.maxCode) << row.name;
    }
  }
}

TEST(Construct, SetsTheAttributesInMofOrder) {
  int m = initModelMultiplicityType(0);
  // The arguments are lower, upper, is_ordered and is_unique. The neighbours differ in value, so a
  // swapped pair would fail the checks.
  ModelMultiplicityType_construct(m, 1, -1, 1, 0);
  EXPECT_EQ(ModelMultiplicityType_get_lower(m), 1);
  EXPECT_EQ(ModelMultiplicityType_get_upper(m), -1);
  EXPECT_TRUE(ModelMultiplicityType_get_is_ordered(m));
  EXPECT_FALSE(ModelMultiplicityType_get_is_unique(m));

  int a = initModelAttribute(0);
  // Scope is 1 and visibility 2, both valid codes but different, so the checks notice if the two
  // are exchanged.
  ModelAttribute_construct(a, "speed", "km/h", 1, 2, m, 1, 1);
  EXPECT_EQ(take(ModelModelElement_get_name(a)), "speed");
  EXPECT_EQ(take(ModelModelElement_get_annotation(a)), "km/h");
  EXPECT_EQ(ModelFeature_get_scope(a), 1);
  EXPECT_EQ(ModelFeature_get_visibility(a), 2);
  EXPECT_EQ(ModelStructuralFeature_get_multiplicity(a), m);
  EXPECT_TRUE(ModelStructuralFeature_get_isChangeable(a));
  EXPECT_TRUE(ModelAttribute_get_isDerived(a));

  int v = initModelViolationType(0);
  ModelViolationType_construct(v, "kind");
  EXPECT_EQ(take(ModelViolationType_get_errorKind(v)), "kind");
  int s = initModelStringNode(0);
  // construct takes just the length here, and isWide stays at 0.
  ModelStringNode_construct(s, 12);
  EXPECT_EQ(ModelStringNode_get_length(s), 12);
  EXPECT_EQ(ModelStringNode_get_isWide(s), 0);
  int i = initModelIntegerNode(0);
  ModelIntegerNode_construct(i, -5, 9);
  EXPECT_EQ(ModelIntegerNode_get_minValue(i), -5);
  EXPECT_EQ(ModelIntegerNode_get_maxValue(i), 9);
  int q = initModelSequenceNode(0);
  ModelSequenceNode_construct(q, "seq", 4, s);
  EXPECT_EQ(take(ModelSequenceNode_get_name(q)), "seq");
  EXPECT_EQ(ModelSequenceNode_get_length(q), 4);
  EXPECT_EQ(ModelSequenceNode_get_type(q), s);
  int alias = initModelAliasNode(0);
  ModelAliasNode_construct(alias, "IDL:A:1.0", "A", q);
  EXPECT_EQ(take(ModelAliasNode_get_id(alias)), "IDL:A:1.0");
  EXPECT_EQ(take(ModelAliasNode_get_name(alias)), "A");
  EXPECT_EQ(ModelAliasNode_get_type(alias), q);
  int e = initModelEnumNode(0);
  ModelEnumNode_construct(e, "IDL:E:1.0", "E");
  EXPECT_EQ(take(ModelEnumNode_get_id(e)), "IDL:E:1.0");
  EXPECT_EQ(take(ModelEnumNode_get_name(e)), "E");
}

// construct must check its arguments before it stores any. Both failing calls pass a good name
// ahead of the bad argument, so a name stored too early would show as "after".
TEST(Construct, IsAllOrNothing) {
  int a = initModelAttribute(0);
  ModelModelElement_set_name(a, "before");
  ModelAttribute_construct(a, "after", "x", 0, 7, 0, 1, 1);  // visibility 7 is no code
  EXPECT_NE(reason().find("visibility"), std::string::npos);
  EXPECT_EQ(take(ModelModelElement_get_name(a)), "before");
  EXPECT_FALSE(ModelAttribute_get_isDerived(a));
  int notAMultiplicity = initModelany(0);
  // Visibility is valid this time, which leaves the multiplicity as the cause: its handle names a
  // live object, but of the wrong type.
  ModelAttribute_construct(a, "after", "x", 0, 0, notAMultiplicity, 1, 1);
  EXPECT_TRUE(rejected());
  EXPECT_EQ(take(ModelModelElement_get_name(a)), "before");
  EXPECT_TRUE(ModelStructuralFeature_isNull_multiplicity(a));
  // A subclass instance is constructed by its superclass's construct too.
  ModelTypeAlias_construct(initModelTypeAlias(0), "t", nullptr);
  EXPECT_FALSE(rejected());
}

TEST(Any, PlainValuesCharsAndOptionalValues) {
  int v = initModelany(0);
  Modelany_set_type(v, "double");
  EXPECT_EQ(take(Modelany_get_type(v)), "double");
  Modelany_set_floatVal(v, -0.0);
  // -0.0 compares equal to 0.0, so only the sign bit shows that it was kept. NaN is unequal even
  // to itself, hence isnan below.
  EXPECT_TRUE(std::signbit(Modelany_get_floatVal(v)));
  Modelany_set_floatVal(v, std::nan(""));
  EXPECT_TRUE(std::isnan(Modelany_get_floatVal(v)));

  EXPECT_EQ(take(Modelany_get_charVal_UTF8(v)), "<null>");
  // The limit is one character, not one byte: these two bytes form a single character and pass.
  // "ab" is two characters and "\xC3" alone is an incomplete sequence, so both are refused and the
  // stored character stays.
  Modelany_set_charVal_UTF8(v, "\xC3\xA9");  // é
  EXPECT_EQ(take(Modelany_get_charVal_UTF8(v)), "\xC3\xA9");
  Modelany_set_charVal_UTF8(v, "ab");
  EXPECT_TRUE(rejected());
  Modelany_set_charVal_UTF8(v, "\xC3");
  EXPECT_TRUE(rejected());
  EXPECT_EQ(take(Modelany_get_charVal_UTF8(v)), "\xC3\xA9");

  EXPECT_TRUE(Modelany_isNull_enumVal(v));
  // 0 is a real value here, so having no value must be recorded apart from the number. Only flush
  // brings the null state back.
  Modelany_set_enumVal(v, 0);
  EXPECT_FALSE(Modelany_isNull_enumVal(v));
  EXPECT_EQ(Modelany_get_enumVal(v), 0);
  Modelany_flush_enumVal(v);
  EXPECT_TRUE(Modelany_isNull_enumVal(v));

  int element = initModelClass(0);
  Modelany_set_objRefVal(v, element);
  EXPECT_EQ(Modelany_get_objRefVal(v), element);
  Modelany_set_objRefVal(v, initModelany(0));  // not a model element
  EXPECT_TRUE(rejected());
  EXPECT_EQ(Modelany_get_objRefVal(v), element);

  // sequenceVal and structVal take a collection handle, while objRefVal takes a model element.
  // Each refuses the other kind, and structVal stays null after the refusal.
  int items = initOrvoList_Modelany(v, nullptr, 0);
  Modelany_set_sequenceVal(v, items);
  EXPECT_EQ(Modelany_get_sequenceVal(v), items);
  Modelany_set_structVal(v, element);  // an object, not a collection
  EXPECT_TRUE(rejected());
  EXPECT_TRUE(Modelany_isNull_structVal(v));
}

TEST(EnumNode, MembersAreStringsInOrder) {
  int e = initModelEnumNode(0);
  EXPECT_TRUE(ModelEnumNode_isNull_members(e));
  ModelEnumNode_add_members(e, "red", -1);
  ModelEnumNode_add_members(e, "blue", -1);
  // Position 1 puts green between the two: red, green, blue. The second red is refused, so the
  // size stays 3 and index 3 is past the end. Removing red and then index 0, now green, leaves
  // blue.
  ModelEnumNode_add_members(e, "green", 1);
  ModelEnumNode_add_members(e, "red", -1);
  EXPECT_TRUE(rejected());
  EXPECT_EQ(ModelEnumNode_size_members(e), 3);
  EXPECT_EQ(take(ModelEnumNode_get_members_loc(e, 1)), "green");
  EXPECT_EQ(take(ModelEnumNode_get_members_loc(e, 3)), "<null>");
  EXPECT_TRUE(ModelEnumNode_contains_members(e, "blue"));
  ModelEnumNode_remove_members(e, "red");
  ModelEnumNode_remove_members_loc(e, 0);
  EXPECT_EQ(take(ModelEnumNode_get_members_loc(e, 0)), "blue");
  ModelEnumNode_flush_members(e);
  EXPECT_EQ(ModelEnumNode_size_members(e), 0);
}

TEST(Duplicate, CopiesValuesSharesRecordsAndDropsLinks) {
  int pkg = initModelPackage(0);
  int type = initModelClass(0);
  int m = initModelMultiplicityType(0);
  int a = initModelAttribute(0);
  ModelAttribute_construct(a, "x", "note", 0, 1, m, 1, 0);
  ModelModelElement_set_container(a, pkg);
  ModelTypedElement_set_type(a, type);
  // The copy goes into extent 5 and refers to the same multiplicity object as the original. Its
  // container and type are left empty, so the package still counts one element.
  int copy = ModelModelElement_duplicate(a, 5);
  ASSERT_GT(copy, 0);
  EXPECT_NE(copy, a);
  EXPECT_EQ(castToModelAttribute(copy), copy);
  EXPECT_EQ(take(ModelModelElement_get_name(copy)), "x");
  EXPECT_EQ(take(ModelModelElement_get_annotation(copy)), "note");
  EXPECT_EQ(ModelFeature_get_visibility(copy), 1);
  EXPECT_EQ(ModelStructuralFeature_get_multiplicity(copy), m);
  EXPECT_EQ(ModelModelElement_get_container(copy), 0);
  EXPECT_EQ(ModelTypedElement_get_type(copy), 0);
  EXPECT_EQ(ModelNamespace_size_contents(pkg), 1);
  EXPECT_EQ(ModelModelElement_find_name(5, "x"), copy);
  EXPECT_EQ(ModelModelElement_duplicate(a, -1), 0);
}

// The transfers run through the C functions without the store's lock held;
// their refusals leave a reason like every rejected call.
TEST(Packages, ExternalizeAndInternalizeThroughTheCFunctions) {
  const std::string path = testing::TempDir() + "core_test_package.xmi";
  int pkg = initModelPackage(0);
  ModelPackage_construct(pkg, "Shop", "", 0, 0, 0, 0);
  int cls = initModelClass(0);
  ModelClass_construct(cls, "Item", "", 0, 0, 0, 0, 0);
  ModelNamespace_add_contents(pkg, cls, -1);
  // The result counts the elements written: the package and its class.
  EXPECT_EQ(ModelPackage_externalize(pkg, path.c_str()), 2);

  int read = ModelPackage_internalize(0, path.c_str(), 77);
  // The elements read are new objects with later handles. The originals stay as they were, and two
  // packages named Shop now exist.
  ASSERT_GT(read, cls);
  EXPECT_EQ(take(ModelModelElement_get_qualifiedName(ModelNamespace_lookupElement(read, "Item"))), "Shop::Item");
  EXPECT_EQ(ModelModelElement_get_container(read), 0);

  // Taken before the failing calls, so the last check can show that a refused read adds nothing to
  // the package it was aimed at.
  const int contents = ModelNamespace_size_contents(pkg);
  EXPECT_EQ(ModelPackage_internalize(pkg, (path + ".missing").c_str(), 0), -2);
  std::string why = reason();
  EXPECT_NE(why.find("ModelPackage_internalize"), std::string::npos) << why;
  EXPECT_NE(why.find("code -2"), std::string::npos) << why;
  // Only a package can be written. A class gives -1, which differs from the -2 for a file that is
  // not there.
  EXPECT_EQ(ModelPackage_externalize(cls, path.c_str()), -1);
  EXPECT_EQ(ModelNamespace_size_contents(pkg), contents);
  std::remove(path.c_str());
}

TEST(Rejection, NamesTheFunctionTheArgumentAndWhy) {
  ModelModelElement_set_name(2147480000, "x");
  std::string why = reason();
  EXPECT_NE(why.find("ModelModelElement_set_name"), std::string::npos) << why;
  EXPECT_NE(why.find("2147480000"), std::string::npos) << why;
  EXPECT_NE(why.find("names no object"), std::string::npos) << why;
  ModelModelElement_set_name(initModelClass(0), "x");
  EXPECT_FALSE(rejected());
}

TEST(Rejection, TheReasonIsThatOfTheThreadsLastRejectedCall) {
  std::string fresh, kept, after;
  // A new thread starts with no rejection of its own, which the test's thread cannot promise after
  // earlier tests. The texts are kept in strings and compared after join, when the thread no
  // longer writes to them.
  std::thread([&] {
    fresh = ModelRepository_lastRejection();  // no rejection yet in this thread
    ModelModelElement_set_name(2147480001, "x");
    int cls = initModelClass(0);              // calls carried out leave the reason
    ModelModelElement_set_name(cls, "y");
    kept = ModelRepository_lastRejection();
    ModelModelElement_get_name(-3);
    after = ModelRepository_lastRejection();
  }).join();
  EXPECT_EQ(fresh, "");
  EXPECT_EQ(kept, "ModelModelElement_set_name: h 2147480001 names no object");
  EXPECT_EQ(after, "ModelModelElement_get_name: h -3 names no object");
  EXPECT_FALSE(rejected());  // another thread's rejections are not this one's
}

}  // namespace
