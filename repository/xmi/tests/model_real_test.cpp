// The three real models of ../shared/m1, written by other tools: read with
// the counts their README gives, written, read again to the same model, and
// the second write byte-identical to the first.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "model_support.hpp"
#include "xmi_support.hpp"

using namespace xmi_test;
using namespace xmi::models;

namespace {

struct RealModel {
  const char* file;
  const char* metamodel;
  size_t total;
  std::map<std::string, size_t> some;  // counts of some classes, by plain name
  const char* warnings = "";
};

std::vector<RealModel> realModels() {
  return {
      {"argouml-uml14-everything.xmi", "uml-1.4-metamodel.xmi", 219,
       {{"LinkEnd", 20}, {"Transition", 14}, {"AssociationEnd", 12}, {"Class", 12}, {"Multiplicity", 12},
        {"MultiplicityRange", 12}, {"Link", 10}, {"Stimulus", 9}, {"Expression", 7}, {"Parameter", 7},
        {"Association", 6}, {"CallAction", 6}, {"Object", 6}, {"Pseudostate", 6}, {"Interface", 5},
        {"Operation", 5}, {"AssociationEndRole", 4}, {"Package", 4}, {"ActionExpression", 3}, {"ActionState", 3},
        {"Attribute", 3}, {"ClassifierRole", 3}, {"CompositeState", 3}, {"Generalization", 3},
        {"ReturnAction", 3}, {"UninterpretedAction", 3}, {"UseCase", 3}, {"Abstraction", 2}, {"Actor", 2},
        {"AssociationRole", 2}, {"Comment", 2}, {"DataType", 2}, {"FinalState", 2}, {"Message", 2}, {"Node", 2},
        {"NodeInstance", 2}, {"SimpleState", 2}, {"Stereotype", 2}, {"ActivityGraph", 1}, {"Collaboration", 1},
        {"Component", 1}, {"ComponentInstance", 1}, {"CreateAction", 1}, {"Dependency", 1}, {"DestroyAction", 1},
        {"Extend", 1}, {"ExtensionPoint", 1}, {"Include", 1}, {"Interaction", 1}, {"Model", 1},
        {"StateMachine", 1}}},
      {"novosoft-uml13-everything.xmi", "uml-1.3-metamodel.xmi", 197,
       {{"Class", 12}, {"LinkEnd", 20}, {"Transition", 14}, {"State", 2}},
       // The UML 1.3 library makes States, abstract in the metamodel.
       "objects of the abstract class 'Behavioral_Elements::State_Machines::State' (2)\n"},
      {"cwm-olap-foodmart.xmi", "cwm-1.1-metamodel.xmi", 58,
       {{"HierarchyLevelAssociation", 22}, {"Level", 22}, {"LevelBasedHierarchy", 7}, {"Dimension", 6},
        {"Schema", 1}}},
  };
}

void PrintTo(const RealModel& r, std::ostream* os) { *os << r.file; }

class RealModels : public testing::TestWithParam<RealModel> {};

TEST_P(RealModels, ReadWithTheirCountsWrittenAndReadAgainToTheSameModel) {
  const RealModel& r = GetParam();
  const Metamodel& m = metamodelView(r.metamodel);
  Image first;
  ReadResult read = readFile(m, sharedModelPath(r.file).c_str(), 0, first);
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_EQ(read.warnings, r.warnings);
  EXPECT_EQ(first.objects.size(), r.total);
  std::map<std::string, size_t> counts;
  for (const ImageObject& o : first.objects) ++counts[m.classes[o.cls].name];
  for (const auto& [cls, n] : r.some) EXPECT_EQ(counts[cls], n) << cls;

  std::string once, twice, reason;
  ASSERT_TRUE(writeImage(m, first, once, reason)) << reason;
  Image second;
  read = readBytes(m, once.data(), once.size(), "again.xmi", 0, second);
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_EQ(fingerprint(m, second), fingerprint(m, first));
  ASSERT_TRUE(writeImage(m, second, twice, reason)) << reason;
  EXPECT_EQ(twice, once);
}

INSTANTIATE_TEST_SUITE_P(Models, RealModels, testing::ValuesIn(realModels()),
                         [](const testing::TestParamInfo<RealModel>& info) {
                           std::string n = info.param.file;
                           return n.substr(0, n.find('-'));
                         });

}  // namespace
