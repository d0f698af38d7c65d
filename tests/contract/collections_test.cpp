// The 13 collection entry points: the element type code selects the C
// function; every other argument follows the common contract.
#include <gtest/gtest.h>

#include <climits>

#include "contract_check.hpp"
#include "entry_table.hpp"

namespace contract {
namespace {

std::vector<const Entry*> collection_entries() {
  std::vector<const Entry*> rows;
  for (const Entry& e : entries())
    if (e.collection()) rows.push_back(&e);
  return rows;
}

TEST(Collections, TheCCallGetsTheJavaArgumentsWithoutCodeAndIgnoredSlot) {
  const std::vector<const Entry*> rows = collection_entries();
  ASSERT_EQ(13u, rows.size());
  for (const Entry* e : rows) {
    SCOPED_TRACE(e->method);
    std::vector<Kind> forwarded;
    for (Kind k : e->params)
      if (k != Kind::Code && k != Kind::Ignored) forwarded.push_back(k);
    EXPECT_EQ(forwarded, e->collection_c_params);
    EXPECT_EQ(Kind::Code, e->params.back()) << "the code comes last";
    EXPECT_EQ(e->method.find("init") != std::string::npos ? 1 : 0, count_of(*e, Kind::Ignored));
  }
}

// Each code reaches its element type's function, in two rounds of values
// (also two values of the ignored slot).
TEST(Collections, EveryCodeReachesItsElementTypesFunction) {
  for (const Entry* e : collection_entries())
    for (const ElementType& t : element_types())
      for (int round : {t.code % kRounds, (t.code + 3) % kRounds})
        if (!check_call(*e, round, {}, t.code)) break;
}

TEST(Collections, CodesOutsideTheTableCallNothingAndReturnZero) {
  for (const Entry* e : collection_entries())
    for (int code : {13, 53, 0, -1, INT_MIN, INT_MAX})
      check_call(*e, 4, {}, code);  // round 4 scripts the int result 42
}

TEST(Collections, InitStringFailuresFollowTheCommonContract) {
  for (const Entry* e : collection_entries()) {
    if (count_of(*e, Kind::String) == 0) continue;
    Trouble null_string;
    null_string.null_string = 0;
    check_call(*e, 1, null_string, 14);
    Trouble failing_borrow;
    failing_borrow.failing_borrow = 0;
    check_call(*e, 1, failing_borrow, 52);
  }
}

}  // namespace
}  // namespace contract
