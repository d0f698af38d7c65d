// The contract of every element-class entry point, row by row of the table
// expanded from the class description.
#include <gtest/gtest.h>

#include <set>

#include "contract_check.hpp"
#include "entry_table.hpp"

namespace contract {
namespace {

std::string jni_short_name(const std::string& method) {
  std::string out;
  for (char c : method) out += (c == '_') ? std::string("_1") : std::string(1, c);
  return out;
}

std::string c_name_of(const std::string& java_class) {
  for (const ElementType& t : element_types())
    if (t.java_class == java_class) return t.c_name;
  return "";
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::vector<const Entry*> element_entries() {
  std::vector<const Entry*> rows;
  for (const Entry& e : entries())
    if (!e.collection()) rows.push_back(&e);
  return rows;
}

TEST(EntryPoints, NamesFollowTheNamingRule) {
  std::set<std::string> symbols;
  for (const Entry& e : entries()) {
    SCOPED_TRACE(e.method);
    EXPECT_TRUE(symbols.insert(e.symbol).second) << "exported twice: " << e.symbol;
    EXPECT_EQ("Java_com_orvo_Model_" + e.java_class + "_" + jni_short_name(e.method), e.symbol);
    if (e.collection()) {
      EXPECT_TRUE(starts_with(e.method, "x" + e.java_class + "_"));
      continue;
    }
    const std::string c = c_name_of(e.java_class);
    EXPECT_EQ("Model" + e.java_class, c);
    if (e.method == "xinit" + c) {
      EXPECT_EQ("init" + c, e.c_function);
    } else if (e.method == "x" + c + "_cast") {
      EXPECT_EQ("castTo" + c, e.c_function);
    } else if (e.c_function.size() > 5 && e.c_function.compare(e.c_function.size() - 5, 5, "_UTF8") == 0) {
      // The three char methods of any.
      EXPECT_EQ("any", e.java_class);
      EXPECT_EQ(e.method.substr(1) + "_UTF8", e.c_function);
      EXPECT_EQ(1, count_of(e, Kind::Char) + (e.result == Kind::Char));
    } else {
      EXPECT_TRUE(starts_with(e.method, "x" + c + "_"));
      EXPECT_EQ(e.method.substr(1), e.c_function);
      EXPECT_EQ(0, count_of(e, Kind::Char) + (e.result == Kind::Char));
    }
    ASSERT_FALSE(e.params.empty());
    EXPECT_EQ(Kind::Int, e.params.front()) << "the first Java parameter is the int handle";
  }
}

// Each row, in every round of values: the one C function once, with the
// Java arguments in order and converted; Strings borrowed before and
// released after, in order; text results copied and released once; the
// poisoned class reference never touched.
TEST(EntryPoints, ForwardArgumentsAndConvertResults) {
  for (const Entry* e : element_entries())
    for (int round = 0; round < kRounds; ++round)
      if (!check_call(*e, round)) break;
}

TEST(EntryPoints, NullStringArgumentReachesCAsNull) {
  for (const Entry* e : element_entries())
    for (int k = 0; k < count_of(*e, Kind::String); ++k) {
      Trouble trouble;
      trouble.null_string = k;
      check_call(*e, k + 1, trouble);
    }
}

TEST(EntryPoints, FailedBorrowGivesBackEarlierStringsAndCallsNothing) {
  for (const Entry* e : element_entries())
    for (int k = 0; k < count_of(*e, Kind::String); ++k) {
      Trouble trouble;
      trouble.failing_borrow = k;
      check_call(*e, k, trouble);
    }
}

TEST(EntryPoints, FailedCharAllocationGivesBackAndCallsNothing) {
  int rows = 0;
  for (const Entry* e : element_entries()) {
    if (count_of(*e, Kind::Char) == 0) continue;
    ++rows;
    Trouble trouble;
    trouble.failing_char = true;
    check_call(*e, 1, trouble);
  }
  EXPECT_EQ(2, rows) << "set_charVal and find_char of any";
}

TEST(EntryPoints, FailedNewStringUTFStillReleasesTheText) {
  for (const Entry* e : element_entries()) {
    if (e->result != Kind::String) continue;
    Trouble trouble;
    trouble.failing_new_string = true;
    for (int round : {1, 2, 3}) check_call(*e, round, trouble);  // "", "text", "caf\xC3\xA9"
  }
}

}  // namespace
}  // namespace contract
