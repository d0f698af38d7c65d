// Real metamodels written as Ecore and read back: the same packages.
#include <gtest/gtest.h>

#include "ecore.hpp"
#include "model_interface.h"
#include "xmi.hpp"
#include "xmi_support.hpp"

using namespace xmi_test;

namespace {

// The file of ../shared/xmi.
class RealRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RealRoundTrip, WrittenAsEcoreAndReadBackIsTheSameMetamodel) {
  int extent = freshExtent();
  std::string reason, warnings;
  ASSERT_GE(xmi::internalize(0, sharedXmiPath(GetParam()).c_str(), extent, reason), 0) << reason;
  std::vector<int> packages = outermost(extent);
  std::string path = tempPath(std::string(GetParam()) + ".ecore");
  ASSERT_GT(ecore::write(packages.data(), packages.size(), path.c_str(), reason), 0) << reason;
  int again = freshExtent();
  ASSERT_EQ(ecore::read(path.c_str(), again, reason, warnings), int(packages.size())) << reason;
  EXPECT_EQ(warnings, "");
  EXPECT_EQ(census(again), census(extent));
  EXPECT_EQ(snapshot(outermost(again)), snapshot(packages));
}

INSTANTIATE_TEST_SUITE_P(Shared, RealRoundTrip,
                         ::testing::Values("uml-1.3-metamodel.xmi", "uml-1.4-metamodel.xmi", "cwm-1.1-metamodel.xmi",
                                           "mof-1.4-model.xmi"),
                         [](const auto& info) {
                           std::string n = info.param;
                           n = n.substr(0, n.rfind('-'));
                           for (char& c : n)
                             if (c == '-' || c == '.') c = '_';
                           return n;
                         });

}  // namespace
