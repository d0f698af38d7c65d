// The real metamodel, written by another tool.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "model_interface.h"
#include "repository_support.h"
#include "xmi.hpp"
#include "xmi_support.hpp"

using namespace xmi_test;

namespace {

// Loads one UML metamodel and checks the stored result from several sides: element and link
// counts, name lookup, derived ends, and a write followed by a second read. The extent, the
// returned handle and the failure text are static, so the tests share a single read and must leave
// that extent unchanged. Each test first asserts that the handle is positive, because the setup
// only records the outcome.
class Metamodel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    extent_ = freshExtent();
    std::string reason;
    first_ = xmi::internalize(0, metamodelPath().c_str(), extent_, reason);
    reason_ = reason;
  }
  static int extent_, first_;
  static std::string reason_;
};
int Metamodel::extent_ = 0, Metamodel::first_ = 0;
std::string Metamodel::reason_;

TEST_F(Metamodel, ReadsWithTheIndependentCounts) {
  ASSERT_GT(first_, 0) << reason_;
  struct Count { const char* cls; int (*findAll)(int, unsigned char); size_t expected; };
  const Count counts[] = {
      {"ModelElement", ModelModelElement_find_all, 814}, {"AssociationEnd", ModelAssociationEnd_find_all, 244},
      {"Reference", ModelReference_find_all, 165},       {"Association", ModelAssociation_find_all, 122},
      {"Class", ModelClass_find_all, 120},               {"Attribute", ModelAttribute_find_all, 75},
      {"Tag", ModelTag_find_all, 38},                    {"Import", ModelImport_find_all, 26},
      {"DataType", ModelDataType_find_all, 15},          {"Package", ModelPackage_find_all, 9},
  };
  // The flag is 1 for the ModelElement row alone, picked out by its 814, so a new total has to be
  // changed here as well as in the table. The other nine counts add up to it.
  for (const Count& c : counts) EXPECT_EQ(all(c.findAll(extent_, c.expected == 814)).size(), c.expected) << c.cls;

  size_t supertypes = 0, types = 0, referencedEnds = 0, tagElements = 0, imported = 0, multiplicities = 0;
  // Each cast is tested before the accessor, so an accessor only sees handles of its own class.
  // One element can add to several sums.
  for (int h : all(ModelModelElement_find_all(extent_, 1))) {
    if (castToModelGeneralizableElement(h)) supertypes += size_t(ModelGeneralizableElement_size_supertypes(h));
    if (castToModelTypedElement(h) && ModelTypedElement_get_type(h)) ++types;
    if (castToModelReference(h) && ModelReference_get_referencedEnd(h)) ++referencedEnds;
    if (castToModelTag(h)) tagElements += size_t(ModelTag_size_elements(h));
    if (castToModelImport(h) && ModelImport_get_importedNamespace(h)) ++imported;
    if (castToModelStructuralFeature(h) && ModelStructuralFeature_get_multiplicity(h)) ++multiplicities;
    if (castToModelAssociationEnd(h) && ModelAssociationEnd_get_multiplicity(h)) ++multiplicities;
  }
  EXPECT_EQ(supertypes, 119u);
  // 244 ends + 165 references + 75 attributes = 484, so none of them lacks a type.
  EXPECT_EQ(types, 484u);
  EXPECT_EQ(referencedEnds, 165u);
  EXPECT_EQ(tagElements, 46u);
  EXPECT_EQ(imported, 26u);
  EXPECT_EQ(multiplicities, 240u + 244u);

  std::vector<std::string> tops;
  for (int h : outermost(extent_)) tops.push_back(name(h));
  EXPECT_EQ(tops, (std::vector<std::string>{"UML", "Data_Types", "Core", "Common_Behavior", "Use_Cases",
                                            "State_Machines", "Collaborations", "Activity_Graphs",
                                            "Model_Management"}));
  EXPECT_EQ(first_, outermost(extent_)[0]);
}

TEST_F(Metamodel, SampleQualifiedNamesResolve) {
  ASSERT_GT(first_, 0) << reason_;
  int dataTypes = outermost(extent_)[1];
  for (const char* qn : {"Data_Types::Multiplicity", "Data_Types::MultiplicityRange::lower"}) {
    // The first colon plus 2 skips the root and its separator, leaving "MultiplicityRange::lower"
    // to resolve inside Data_Types.
    int h = ModelNamespace_resolveQualifiedName(dataTypes, std::strchr(qn, ':') + 2);
    ASSERT_NE(h, 0) << qn;
    char* got = ModelModelElement_get_qualifiedName(h);
    EXPECT_STREQ(got, qn);
    // The returned string belongs to the caller. EXPECT above, unlike ASSERT, lets a mismatch
    // still reach this release.
    destructString(got);
  }
}

TEST_F(Metamodel, ExposedEndsAreDerived) {
  ASSERT_GT(first_, 0) << reason_;
  std::vector<int> refs = all(ModelReference_find_all(extent_, 0));
  // Without this check an empty list would let the loop pass with nothing tested.
  ASSERT_EQ(refs.size(), 165u);
  for (int r : refs) {
    int end = ModelReference_get_referencedEnd(r);
    int exposed = ModelReference_get_exposedEnd(r);
    ASSERT_NE(exposed, 0) << name(r);
    EXPECT_NE(exposed, end);
    EXPECT_EQ(ModelModelElement_get_container(exposed), ModelModelElement_get_container(end));
    EXPECT_EQ(ModelAssociationEnd_otherEnd(end), exposed);
  }
}

TEST_F(Metamodel, WritesBackAndReadsAgainIdentical) {
  ASSERT_GT(first_, 0) << reason_;
  std::string reason, once = tempPath("uml1.xmi"), twice = tempPath("uml2.xmi");
  // Only the first package is handed over, yet all 814 elements must be written, so the writer has
  // to reach the other eight packages from it.
  ASSERT_EQ(xmi::externalize(first_, once.c_str(), reason), 814) << reason;
  int y = freshExtent();
  int again = xmi::internalize(0, once.c_str(), y, reason);
  ASSERT_GT(again, 0) << reason;
  // Our file lists the packages in the order they are first reached.
  std::vector<int> written = outermost(y), original;
  // Puts the original packages into the written order, matching by name, so that the snapshots
  // compare like with like. A missing or repeated name changes the size from 9.
  for (int h : written)
    for (int o : outermost(extent_))
      if (name(o) == name(h)) original.push_back(o);
  ASSERT_EQ(original.size(), 9u);
  EXPECT_EQ(snapshot(written), snapshot(original));
  ASSERT_EQ(xmi::externalize(again, twice.c_str(), reason), 814) << reason;
  EXPECT_EQ(readFile(once), readFile(twice));
  std::remove(once.c_str());
  std::remove(twice.c_str());
}

}  // namespace
