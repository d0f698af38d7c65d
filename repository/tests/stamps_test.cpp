// Write stamps: each kind of write stamps the objects whose features it
// changes with the epoch it publishes, and nothing else; reads stamp nothing.
#include <functional>
#include <string>
#include <vector>

#include "repository_test.hpp"

using namespace testing_repo;

namespace {

// The handle's upper bits pick the chunk and its low bits the slot: with 19 bits, handle 524290 is
// slot 2 of chunk 1. A handle whose chunk does not exist reads as 0, so 0 alone does not tell an
// unstamped object from a missing chunk.
uint64_t stampOf(int h) {
  const int bits = ModelRepository_writeStampChunkBits();
  const volatile uint64_t* chunk = ModelRepository_writeStamps(h >> bits);
  return chunk ? chunk[h & ((1 << bits) - 1)] : 0;
}

int named(int h, const char* name) {
  ModelModelElement_set_name(h, name);
  return h;
}

// Two packages; a and b in p, free in neither; other in q requires a.
struct Model {
  // Must stay the first member: initializers run in declaration order, and the handles below are
  // all made in this extent.
  int extent = freshExtent();
  int p = named(initModelPackage(extent), "P");
  int q = named(initModelPackage(extent), "Q");
  int a = named(initModelClass(extent), "A");
  int b = named(initModelClass(extent), "B");
  int free = named(initModelClass(extent), "Free");
  int other = named(initModelClass(extent), "Other");
  int labels = initModelEnumNode(extent);
  Model() {
    ModelNamespace_add_contents(p, a, -1);
    ModelNamespace_add_contents(p, b, -1);
    ModelNamespace_add_contents(q, other, -1);
    ModelModelElement_add_requiredElements(other, a);
    ModelEnumNode_add_members(labels, "one", -1);
  }
  // The position here is the element number in the failure messages: "element 2" is a, "element 5"
  // is other. A handle added to the model needs a place in this list, or stray stamps on it go
  // unseen.
  std::vector<int> all() const { return {p, q, a, b, free, other, labels}; }
};

struct Case {
  const char* name;
  std::function<void(const Model&)> write;
  // A function rather than a list, because the handles exist only once a case has built its own
  // Model.
  std::function<std::vector<int>(const Model&)> stamped;  // the rest keep their stamps
};

TEST(WriteStamps, EachWriteStampsWhatItChanges) {
  const volatile uint64_t* epoch = ModelRepository_writeEpoch();
  const Case cases[] = {
      {"set an attribute", [](const Model& m) { ModelModelElement_set_annotation(m.a, "Noted"); },
       [](const Model& m) { return std::vector<int>{m.a}; }},
      {"rename a content: its container's lookups change", [](const Model& m) { ModelModelElement_set_name(m.a, "Renamed"); },
       [](const Model& m) { return std::vector<int>{m.a, m.p}; }},
      {"rename an element of no container", [](const Model& m) { ModelModelElement_set_name(m.free, "Loose"); },
       [](const Model& m) { return std::vector<int>{m.free}; }},
      {"set a reference: both ends", [](const Model& m) { ModelModelElement_set_container(m.free, m.q); },
       [](const Model& m) { return std::vector<int>{m.free, m.q}; }},
      {"set a reference: the old other end too", [](const Model& m) { ModelModelElement_set_container(m.a, m.q); },
       [](const Model& m) { return std::vector<int>{m.a, m.p, m.q}; }},
      {"add to contents: both ends", [](const Model& m) { ModelNamespace_add_contents(m.q, m.free, -1); },
       [](const Model& m) { return std::vector<int>{m.free, m.q}; }},
      {"move between containers: the old one too", [](const Model& m) { ModelNamespace_add_contents(m.q, m.b, 0); },
       [](const Model& m) { return std::vector<int>{m.b, m.p, m.q}; }},
      {"remove from contents: both ends", [](const Model& m) { ModelNamespace_remove_contents(m.p, m.b); },
       [](const Model& m) { return std::vector<int>{m.b, m.p}; }},
      {"add a link of two multi-valued ends", [](const Model& m) { ModelModelElement_add_requiredElements(m.b, m.free); },
       [](const Model& m) { return std::vector<int>{m.b, m.free}; }},
      {"flush: every element it held", [](const Model& m) { ModelNamespace_flush_contents(m.p); },
       [](const Model& m) { return std::vector<int>{m.p, m.a, m.b}; }},
      {"delete: the element and its neighbours", [](const Model& m) { ModelRepository_delete(m.a); },
       [](const Model& m) { return std::vector<int>{m.a, m.p, m.other}; }},
      {"delete: what it contains goes too", [](const Model& m) { ModelRepository_delete(m.p); },
       [](const Model& m) { return std::vector<int>{m.p, m.a, m.b, m.other}; }},
      {"construct", [](const Model& m) { ModelClass_construct(m.free, "N", nullptr, 0, 0, 0, 0, 0); },
       [](const Model& m) { return std::vector<int>{m.free}; }},
      {"add a text to a list", [](const Model& m) { ModelEnumNode_add_members(m.labels, "two", -1); },
       [](const Model& m) { return std::vector<int>{m.labels}; }},
      {"remove a text from a list", [](const Model& m) { ModelEnumNode_remove_members(m.labels, "one"); },
       [](const Model& m) { return std::vector<int>{m.labels}; }},
      {"flush a list of texts", [](const Model& m) { ModelEnumNode_flush_members(m.labels); },
       [](const Model& m) { return std::vector<int>{m.labels}; }},
  };
  for (const Case& c : cases) {
    Model m;
    std::vector<uint64_t> before;
    for (int h : m.all()) before.push_back(stampOf(h));
    c.write(m);
    const uint64_t now = *epoch;
    const std::vector<int> stamped = c.stamped(m);
    const std::vector<int> all = m.all();
    for (size_t i = 0; i < all.size(); ++i) {
      const bool expected = std::find(stamped.begin(), stamped.end(), all[i]) != stamped.end();
      if (expected) EXPECT_EQ(stampOf(all[i]), now) << c.name << ": element " << i << " not stamped";
      else EXPECT_EQ(stampOf(all[i]), before[i]) << c.name << ": element " << i << " stamped";
    }
  }
}

TEST(WriteStamps, ANewObjectIsStamped) {
  const volatile uint64_t* epoch = ModelRepository_writeEpoch();
  int tag = initModelTag(freshExtent());
  EXPECT_EQ(stampOf(tag), *epoch);
  // Rules out an empty success: stampOf gives 0 for a missing chunk, which would match an epoch
  // that was still 0.
  EXPECT_GT(*epoch, 0u);
}

TEST(WriteStamps, ReadsAndRejectedWritesStampNothing) {
  Model m;
  ModelNamespace_get_contents(m.p);  // first gets make collections: writes of no value
  ModelModelElement_get_requiredElements(m.other);
  // The baseline follows the two gets above, so whatever they stamp is already in it and only the
  // calls below can make a difference.
  std::vector<uint64_t> before;
  for (int h : m.all()) before.push_back(stampOf(h));
  destructString(ModelModelElement_get_name(m.a));
  destructString(ModelModelElement_get_qualifiedName(m.a));
  ModelNamespace_size_contents(m.p);
  ModelNamespace_lookupElement(m.p, "A");
  ModelModelElement_find_name(m.extent, "A");
  ModelModelElement_get_container(m.a);
  ModelModelElement_size_requiredElements(m.other);
  ModelEnumNode_size_members(m.labels);
  ModelNamespace_add_contents(m.a, m.p, -1);  // refused: a class holds no package
  // Looking also sets the mark again, so the second refusal below is judged by itself and cannot
  // pass on the strength of this one.
  EXPECT_TRUE(rejected());
  ModelEnumNode_add_members(m.labels, "one", -1);  // refused: a repeat
  EXPECT_TRUE(rejected());
  const std::vector<int> all = m.all();
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(stampOf(all[i]), before[i]) << "element " << i;
}

TEST(WriteStamps, ChunksBeyondTheHandlesDrawnDoNotExist) {
  EXPECT_EQ(ModelRepository_writeStampChunkBits(), 19);
  EXPECT_NE(ModelRepository_writeStamps(0), nullptr);
  EXPECT_EQ(ModelRepository_writeStamps(-1), nullptr);
  // Handles are ints, so with 19 bits the chunks they can reach are 0 to 4095 (2^31 / 2^19 =
  // 4096). This is the last of them, far above the handles drawn here; 1 << 20 below lies past the
  // range, as -1 above lies before it.
  EXPECT_EQ(ModelRepository_writeStamps(4095), nullptr);
  EXPECT_EQ(ModelRepository_writeStamps(1 << 20), nullptr);
}

}  // namespace
