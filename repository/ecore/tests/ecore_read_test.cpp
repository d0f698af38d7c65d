// Ecore files written by others read into MOF: the Ecore twins of the MOF
// 1.4 metamodels of ../shared/ecore give what their twins give, and EMF's
// own Ecore.ecore reads with EMF's counts.
#include <gtest/gtest.h>

#include <string>

#include "ecore.hpp"
#include "model_interface.h"
#include "xmi.hpp"
#include "xmi_support.hpp"

using namespace xmi_test;

namespace {

// The number of elements of each MOF class an extent holds.
std::string counts(int extent) {
  struct Row {
    const char* name;
    int (*findAll)(int, unsigned char);
  };
  const Row rows[] = {
      {"Package", ModelPackage_find_all},       {"Class", ModelClass_find_all},
      {"Attribute", ModelAttribute_find_all},   {"Reference", ModelReference_find_all},
      {"Association", ModelAssociation_find_all}, {"AssociationEnd", ModelAssociationEnd_find_all},
      {"DataType", ModelDataType_find_all},     {"Import", ModelImport_find_all},
      {"Operation", ModelOperation_find_all},   {"Parameter", ModelParameter_find_all},
  };
  std::string out;
  for (const Row& r : rows) out += std::string(r.name) + " " + std::to_string(all(r.findAll(extent, 0)).size()) + "\n";
  return out;
}

std::string twin(const char* name) { return std::string(ECORE_SHARED_DIR) + "/" + name; }

class EcoreTwin : public ::testing::TestWithParam<const char*> {};

TEST_P(EcoreTwin, ReadsAsItsMof14TwinReads) {
  std::string reason, warnings;
  int fromEcore = freshExtent(), fromMof = freshExtent();
  int roots = ecore::read(twin((std::string(GetParam()) + ".ecore").c_str()).c_str(), fromEcore, reason, warnings);
  ASSERT_GT(roots, 0) << reason;
  ASSERT_GT(xmi::internalize(0, twin((std::string(GetParam()) + "-mof14.xmi").c_str()).c_str(), fromMof, reason), 0)
      << reason;
  EXPECT_EQ(counts(fromEcore), counts(fromMof));
  EXPECT_EQ(roots, int(outermost(fromMof).size()));
  // Their data types have no instance class: each is said.
  EXPECT_NE(warnings.find("EDataType 'String' has no instance class"), std::string::npos) << warnings;
}

INSTANTIATE_TEST_SUITE_P(Shared, EcoreTwin, ::testing::Values("Family", "PetriNet"));

TEST(EmfEcore, ReadsWithEmfsCounts) {
  std::string reason, warnings;
  int extent = freshExtent();
  ASSERT_EQ(ecore::read(ECORE_FILES_DIR "/Ecore.ecore", extent, reason, warnings), 1) << reason;
  // 20 EClasses, 33 EDataTypes, 33 EAttributes, 48 EReferences of which 16
  // in 8 pairs of opposites, 40 EOperations with 30 EParameters, and a
  // return parameter for each of the 38 with a type (eType or eGenericType).
  EXPECT_EQ(counts(extent),
            "Package 1\nClass 20\nAttribute 33\nReference 48\nAssociation 40\nAssociationEnd 80\nDataType 33\n"
            "Import 0\nOperation 40\nParameter 68\n");
  EXPECT_NE(warnings.find("type parameter 'E' left out"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("the type arguments of a generic type are left out"), std::string::npos) << warnings;
}

}  // namespace
