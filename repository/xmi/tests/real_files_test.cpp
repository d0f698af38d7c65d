// Metamodels written by other tools in other forms: the UML 1.3 metamodel
// (MOF 1.3, multiplicities as attributes, another namespace spelling, a
// DOCTYPE naming an absent DTD) and the MOF 1.4 Model (read onto MOF 1.3).
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "model_interface.h"
#include "repository_extensions.h"
#include "repository_support.h"
#include "xmi.hpp"
#include "xmi_support.hpp"

using namespace xmi_test;

namespace {

// Checks two metamodels by reading each into its own extent and comparing counts, links, names and
// type codes with fixed expectations. Tests that only look at the model share one cached read per
// file, while the round trips read the file afresh because they place it under a package of their
// own. Each test on a cached read asserts a positive handle before using the extent, since a
// failed read is cached too. The remaining functions gather or compare values for both metamodels.
struct Read {
  int extent = 0, first = 0;
  std::string reason;
};

// The cache lives for the whole run and is keyed by file name, so later tests get the extent the
// first one filled and must not alter it. The returned reference stays valid when another file is
// added, because std::map does not move its entries.
const Read& readOnce(const std::string& file) {
  static std::map<std::string, Read> done;
  auto it = done.find(file);
  if (it != done.end()) return it->second;
  Read r;
  r.extent = freshExtent();
  r.first = xmi::internalize(0, sharedXmiPath(file).c_str(), r.extent, r.reason);
  // The assignment yields the entry inside the map, so the reference does not point at the local
  // r.
  return done[file] = r;
}

struct Links {
  size_t supertypes = 0, types = 0, referencedEnds = 0, tagElements = 0, imported = 0, multiplicities = 0,
         derivedExposed = 0;
};

// Walks the extent once and counts links that are set, not elements. A reference with a type and a
// multiplicity, for example, adds to both sums.
Links links(int extent) {
  Links l;
  for (int h : all(ModelModelElement_find_all(extent, 1))) {
    if (castToModelGeneralizableElement(h)) l.supertypes += size_t(ModelGeneralizableElement_size_supertypes(h));
    if (castToModelTypedElement(h) && ModelTypedElement_get_type(h)) ++l.types;
    if (castToModelReference(h) && ModelReference_get_referencedEnd(h)) ++l.referencedEnds;
    // Counts a reference only if its exposed end is set and equals the other end of the
    // association its referenced end belongs to. Comparing this sum with the number of references
    // shows whether the rule holds throughout.
    if (castToModelReference(h) && ModelReference_get_exposedEnd(h) &&
        ModelReference_get_exposedEnd(h) == ModelAssociationEnd_otherEnd(ModelReference_get_referencedEnd(h)))
      ++l.derivedExposed;
    if (castToModelTag(h)) l.tagElements += size_t(ModelTag_size_elements(h));
    if (castToModelImport(h) && ModelImport_get_importedNamespace(h)) ++l.imported;
    if (castToModelStructuralFeature(h) && ModelStructuralFeature_get_multiplicity(h)) ++l.multiplicities;
    if (castToModelAssociationEnd(h) && ModelAssociationEnd_get_multiplicity(h)) ++l.multiplicities;
    if (castToModelParameter(h) && ModelParameter_get_multiplicity(h)) ++l.multiplicities;
  }
  return l;
}

struct ClassCount {
  const char* cls;
  int (*findAll)(int, unsigned char);
  size_t expected;
};

// The cls text is more than a label for failures: the exact string "ModelElement" switches the
// flag to 1, so renaming that row would change the query.
void expectCounts(int extent, const std::vector<ClassCount>& counts) {
  for (const ClassCount& c : counts)
    EXPECT_EQ(all(c.findAll(extent, std::strcmp(c.cls, "ModelElement") == 0)).size(), c.expected) << c.cls;
}

std::vector<std::string> topNames(int extent) {
  std::vector<std::string> tops;
  for (int h : outermost(extent)) tops.push_back(name(h));
  return tops;
}

// Checks both directions: the name must lead to an element, and that element must give the same
// name back. A failed ASSERT leaves only this function, and the calling test goes on.
void expectQualifiedNames(int extent, const std::vector<const char*>& names) {
  for (const char* qn : names) {
    int h = 0;
    for (int top : outermost(extent)) {
      // The separator is part of the prefix so that "Model" cannot match a name starting with
      // "Model_Management". For "Model::ModelElement::name" the prefix is 7 characters long and
      // "ModelElement::name" is resolved inside Model. With no matching root h stays 0 and the
      // ASSERT below fires.
      std::string prefix = name(top) + "::";
      if (std::strncmp(qn, prefix.c_str(), prefix.size()) == 0)
        h = ModelNamespace_resolveQualifiedName(top, qn + prefix.size());
    }
    ASSERT_NE(h, 0) << qn;
    char* got = ModelModelElement_get_qualifiedName(h);
    EXPECT_STREQ(got, qn);
    destructString(got);
  }
}

// Reads the file into a package, writes the package, reads that back into
// another package and compares: the same model, and the same bytes written
// again.
void expectRoundTrip(const std::string& file, int elements) {
  // The temporary names contain the source file's name, so the round trips of the two metamodels
  // do not share files.
  std::string reason, once = tempPath(file + ".1"), twice = tempPath(file + ".2");
  int x = freshExtent();
  // Both metamodels have several outermost packages. Reading them into one holder gives the writer
  // and the snapshot a single root, so no packages need to be matched up by name afterwards.
  int holder = initModelPackage(x);
  ModelModelElement_set_name(holder, "holder");
  ASSERT_GT(xmi::internalize(holder, sharedXmiPath(file).c_str(), x, reason), 0) << reason;
  // The holder is written as an element too, hence the extra one: 723 elements give 724.
  ASSERT_EQ(xmi::externalize(holder, once.c_str(), reason), elements + 1) << reason;
  int y = freshExtent();
  // No parent is passed this time, because the written file already contains the holder; the
  // returned handle is its copy.
  int again = xmi::internalize(0, once.c_str(), y, reason);
  ASSERT_GT(again, 0) << reason;
  EXPECT_EQ(snapshot({again}), snapshot({holder}));
  ASSERT_EQ(xmi::externalize(again, twice.c_str(), reason), elements + 1) << reason;
  // Equal snapshots compare the models, while this compares the written bytes, so the order and
  // form of the output must also be stable.
  EXPECT_EQ(readFile(once), readFile(twice));
  std::remove(once.c_str());
  std::remove(twice.c_str());
}

TEST(Uml13Metamodel, ReadsWithTheIndependentCounts) {
  const Read& r = readOnce("uml-1.3-metamodel.xmi");
  ASSERT_GT(r.first, 0) << r.reason;
  expectCounts(r.extent, {{"ModelElement", ModelModelElement_find_all, 723},
                          {"AssociationEnd", ModelAssociationEnd_find_all, 208},
                          {"Reference", ModelReference_find_all, 171},
                          {"Class", ModelClass_find_all, 110},
                          {"Association", ModelAssociation_find_all, 104},
                          {"Attribute", ModelAttribute_find_all, 70},
                          {"Tag", ModelTag_find_all, 29},
                          {"DataType", ModelDataType_find_all, 18},
                          {"Package", ModelPackage_find_all, 11},
                          {"Import", ModelImport_find_all, 2}});
  // The link sums tie in with the counts above: 208 ends + 171 references + 70 attributes = 449,
  // the figure expected for both types and multiplicities. The 171 derived exposed ends equal the
  // number of references.
  Links l = links(r.extent);
  EXPECT_EQ(l.supertypes, 109u);
  EXPECT_EQ(l.types, 449u);
  EXPECT_EQ(l.referencedEnds, 171u);
  EXPECT_EQ(l.derivedExposed, 171u);
  EXPECT_EQ(l.tagElements, 30u);
  EXPECT_EQ(l.imported, 2u);
  EXPECT_EQ(l.multiplicities, 449u);
  EXPECT_EQ(topNames(r.extent), (std::vector<std::string>{"Foundation", "Behavioral_Elements", "Model_Management"}));
  EXPECT_EQ(r.first, outermost(r.extent)[0]);
  expectQualifiedNames(r.extent, {"Foundation::Data_Types::Multiplicity",
                                  "Foundation::Data_Types::MultiplicityRange::lower",
                                  "Foundation::Data_Types::A_multiplicity_range::multiplicity"});
}

TEST(Uml13Metamodel, MultiplicitiesGivenAsAttributesReadAsRecords) {
  const Read& r = readOnce("uml-1.3-metamodel.xmi");
  ASSERT_GT(r.first, 0) << r.reason;
  // The first outermost package is Foundation, so the path starts one level below it.
  int lower = ModelNamespace_resolveQualifiedName(outermost(r.extent)[0], "Data_Types::MultiplicityRange::lower");
  ASSERT_NE(lower, 0);
  // The multiplicity is a handle to a record of its own, which must be nonzero before its bounds
  // are read.
  int m = ModelStructuralFeature_get_multiplicity(lower);
  ASSERT_NE(m, 0);
  EXPECT_EQ(ModelMultiplicityType_get_lower(m), 1);
  EXPECT_EQ(ModelMultiplicityType_get_upper(m), 1);
}

TEST(Uml13Metamodel, WritesBackAndReadsAgainIdentical) { expectRoundTrip("uml-1.3-metamodel.xmi", 723); }

TEST(Mof14Model, ReadsOntoMof13WithTheIndependentCounts) {
  const Read& r = readOnce("mof-1.4-model.xmi");
  ASSERT_GT(r.first, 0) << r.reason;
  // 307 definitions; the 4 StructureFields become members of a type code,
  // the 21 PrimitiveTypes, EnumerationTypes and the StructureType DataTypes.
  expectCounts(r.extent, {{"ModelElement", ModelModelElement_find_all, 303},
                          {"Tag", ModelTag_find_all, 64},
                          {"Constraint", ModelConstraint_find_all, 58},
                          {"Attribute", ModelAttribute_find_all, 31},
                          {"Class", ModelClass_find_all, 28},
                          {"Parameter", ModelParameter_find_all, 28},
                          {"DataType", ModelDataType_find_all, 21},
                          {"AssociationEnd", ModelAssociationEnd_find_all, 20},
                          {"Constant", ModelConstant_find_all, 13},
                          {"Operation", ModelOperation_find_all, 12},
                          {"Reference", ModelReference_find_all, 12},
                          {"Association", ModelAssociation_find_all, 10},
                          {"Package", ModelPackage_find_all, 3},
                          {"Exception", ModelException_find_all, 2},
                          {"Import", ModelImport_find_all, 1}});
  EXPECT_EQ(topNames(r.extent), (std::vector<std::string>{"PrimitiveTypes", "Model", "CorbaIdlTypes"}));
  expectQualifiedNames(r.extent, {"Model::ModelElement", "Model::ModelElement::name", "Model::AttachesTo::modelElement",
                                  "Model::Namespace::NameNotFound", "Model::ModelElement::findRequiredElements"});
}

// Finds an element of the cached MOF 1.4 model by the name of its outermost package and the path
// below it. An unknown root gives 0.
int node(const char* root, const char* qualified) {
  for (int top : outermost(readOnce("mof-1.4-model.xmi").extent))
    if (name(top) == root) return ModelNamespace_resolveQualifiedName(top, qualified);
  return 0;
}

// Takes over the string: it is copied, then released, so the caller must not use the pointer
// again. A null becomes "(null)", since a std::string cannot be built from a null pointer.
std::string text(char* t) {
  std::string s = t ? t : "(null)";
  destructString(t);
  return s;
}

TEST(Mof14Model, TypesBecomeDataTypesWithTheirTypeCodes) {
  const Read& r = readOnce("mof-1.4-model.xmi");
  ASSERT_GT(r.first, 0) << r.reason;
  // PrimitiveType: a primitive node of its CORBA kind.
  struct Primitive { const char* root; const char* name; int tkId; };
  // The first row names Primitive because the loop cannot deduce an element type from bare braces.
  for (Primitive p : {Primitive{"PrimitiveTypes", "Boolean", 8}, {"PrimitiveTypes", "Integer", 3},
                      {"PrimitiveTypes", "Long", 23}, {"PrimitiveTypes", "String", 27},
                      {"CorbaIdlTypes", "CorbaOctet", 10}, {"CorbaIdlTypes", "CorbaString", 18}}) {
    int dt = node(p.root, p.name);
    ASSERT_NE(castToModelDataType(dt), 0) << p.name;
    int tc = ModelDataType_get_typeCode(dt);
    ASSERT_NE(castToModelPrimitiveNode(tc), 0) << p.name;
    EXPECT_EQ(ModelPrimitiveNode_get_tkId(tc), p.tkId) << p.name;
  }
  // EnumerationType: an enum node of its labels, in order.
  int visibility = node("Model", "VisibilityKind");
  int en = ModelDataType_get_typeCode(visibility);
  ASSERT_NE(castToModelEnumNode(en), 0);
  EXPECT_EQ(text(ModelEnumNode_get_name(en)), "VisibilityKind");
  ASSERT_EQ(ModelEnumNode_size_members(en), 3);
  EXPECT_EQ(text(ModelEnumNode_get_members_loc(en, 0)), "public_vis");
  EXPECT_EQ(text(ModelEnumNode_get_members_loc(en, 2)), "private_vis");
  // StructureType: a struct node, a member per StructureField with the code
  // of the field's type; the fields are no elements.
  int mult = node("Model", "MultiplicityType");
  int st = ModelDataType_get_typeCode(mult);
  ASSERT_NE(castToModelStructNode(st), 0);
  EXPECT_EQ(ModelNamespace_size_contents(mult), 0);
  ASSERT_EQ(ModelStructNode_size_members(st), 4);
  const char* fields[] = {"lower", "upper", "isOrdered", "isUnique"};
  // These are the codes the table above expects for Integer and Boolean, so each member must carry
  // the code of its field's type.
  const int kinds[] = {3, 3, 8, 8};
  for (int i = 0; i < 4; ++i) {
    int m = ModelStructNode_get_members_loc(st, i);
    EXPECT_EQ(text(ModelStructMember_get_name(m)), fields[i]);
    EXPECT_EQ(ModelPrimitiveNode_get_tkId(ModelStructMember_get_type(m)), kinds[i]) << fields[i];
  }
  // Parameters keep their directions.
  int find = node("Model", "Namespace::lookupElement");
  ASSERT_NE(find, 0);
  std::map<int, int> directions;
  // Contents that are not parameters cast to 0 and are skipped. The expected map means exactly two
  // parameters, one with direction 0 and one with direction 3.
  for (int i = 0; i < ModelNamespace_size_contents(find); ++i)
    if (int p = castToModelParameter(ModelNamespace_get_contents_loc(find, i))) ++directions[ModelParameter_get_direction(p)];
  EXPECT_EQ(directions, (std::map<int, int>{{0, 1}, {3, 1}}));
}

// Its Constants' values, given as text, get the Constant's type; nothing
// in it is mapped with a loss.
TEST(Mof14Model, ReadsWithoutWarningsItsConstantsTyped) {
  std::string reason;
  ASSERT_GT(xmi::internalize(0, sharedXmiPath("mof-1.4-model.xmi").c_str(), freshExtent(), reason), 0) << reason;
  EXPECT_STREQ(ModelRepository_lastWarnings(), "");
  int unbounded = ModelConstant_get_value(node("Model", "Unbounded"));
  EXPECT_EQ(text(Modelany_get_type(unbounded)), "long");
  EXPECT_EQ(Modelany_get_intVal(unbounded), -1);
  int container = ModelConstant_get_value(node("Model", "ModelElement::ContainerDep"));
  EXPECT_EQ(text(Modelany_get_type(container)), "string");
  EXPECT_EQ(text(Modelany_get_strVal(container)), "container");
}

// The comparison starts from the model as first read, so the StructureFields have already become
// struct members on both sides. With the holder, 304 elements are written.
TEST(Mof14Model, WritesBackAsMof13AndReadsAgainIdentical) { expectRoundTrip("mof-1.4-model.xmi", 303); }

}  // namespace
