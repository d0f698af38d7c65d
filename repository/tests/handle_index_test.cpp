// The index of handles at every small size: each table must keep an empty
// slot, or a probe (add, remove, lookup) never ends.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "handle_index.hpp"

namespace {

using repo::HandleIndex;

std::set<int32_t> found(const HandleIndex& index, uint32_t key) {
  std::set<int32_t> out;
  index.forEach(key, [&](int32_t h, uint32_t) { out.insert(h); });
  return out;
}

struct SizeCase {
  const char* name;
  size_t reserved;  // reserve() before the first add (0: none)
  int keys;         // distinct keys added, then removed
  bool sameHome;    // every key a multiple of 2^32/…: all start at slot 0
};

// Around each load boundary of the first sizes: 16 slots hold 13 at 0.85,
// 24 hold 20, 36 hold 30.
const SizeCase kSizes[] = {
    {"empty, nothing reserved", 0, 0, false},
    {"one key, nothing reserved", 0, 1, false},
    {"reserve(1), one key", 1, 1, false},
    {"reserve(2), three keys", 2, 3, false},
    {"reserve(3), three keys", 3, 3, false},
    {"thirteen keys: the first table full", 0, 13, false},
    {"fourteen keys: the first growth", 0, 14, false},
    {"twenty keys", 0, 20, false},
    {"twenty-one keys: the second growth", 0, 21, false},
    {"thirty-one keys", 0, 31, false},
    {"one key, one home", 0, 1, true},
    {"fourteen keys, one home", 0, 14, true},
    {"twenty-one keys, one home", 0, 21, true},
};

uint32_t keyOf(const SizeCase& c, int i) { return c.sameHome ? uint32_t(i) << 24 : uint32_t(i) * 2654435761u + 1; }

TEST(HandleIndexSizes, EveryTableKeepsAnEmptySlotWhileKeysComeAndGo) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.name);
    HandleIndex index;
    index.reserve(0);  // on an empty index: leaves it empty
    EXPECT_EQ(index.slots(), 0u);
    if (c.reserved) index.reserve(c.reserved);
    for (int i = 0; i < c.keys; ++i) {
      index.add(keyOf(c, i), i + 1);
      EXPECT_LT(index.entries(), index.slots());
    }
    for (int i = 0; i < c.keys; ++i) EXPECT_EQ(found(index, keyOf(c, i)), std::set<int32_t>{i + 1});
    EXPECT_TRUE(found(index, 0xDEADBEEFu).empty());
    // Removing in both orders walks every backward shift of the probe runs.
    for (int i = c.keys - 1; i >= 0; i -= 2) EXPECT_TRUE(index.remove(keyOf(c, i), i + 1));
    for (int i = c.keys - 2; i >= 0; i -= 2) EXPECT_TRUE(index.remove(keyOf(c, i), i + 1));
    EXPECT_EQ(index.entries(), 0u);
    for (int i = 0; i < c.keys; ++i) EXPECT_TRUE(found(index, keyOf(c, i)).empty());
    // Removing from an emptied table and adding again still ends.
    EXPECT_TRUE(index.remove(keyOf(c, 0), 1));
    index.add(keyOf(c, 0), 7);
    EXPECT_EQ(found(index, keyOf(c, 0)), std::set<int32_t>{7});
  }
}

TEST(HandleIndexSizes, OneKeyOfManyHandlesTakesOneSlot) {
  HandleIndex index;
  for (int h = 1; h <= 40; ++h) index.add(5, h);
  EXPECT_EQ(found(index, 5).size(), 40u);
  for (int h = 1; h <= 40; ++h) EXPECT_TRUE(index.remove(5, h));
  EXPECT_TRUE(found(index, 5).empty());
  index.add(6, 1);
  EXPECT_EQ(found(index, 6), std::set<int32_t>{1});
}

}  // namespace
