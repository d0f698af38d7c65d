// Every C function, called with a bad handle (or a negative extent), returns
// its type's failure value, notes why and changes nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "repository_test.hpp"

using namespace testing_repo;

namespace {

// The bad value under test, as each function's first parameter sees it.
int badHandle = 0;

int badInt(const char* name) {
  if (std::strcmp(name, "h") == 0) return badHandle;
  if (std::strcmp(name, "extent") == 0) return -1;
  return 0;
}

#define BAD_ARG(p) BAD_ARG_##p
#define BAD_ARG_INT(n) badInt(#n)
#define BAD_ARG_BOOL(n) (unsigned char)1
#define BAD_ARG_STRING(n) "name"
#define BAD_ARG_REAL(n) 1.5
#define BAD_ARG_CHAR(n) "a"

// What a call gave back: failure values are 0, false, NULL and 0.0.
struct Outcome {
  bool failed;
};
inline Outcome outcome(int r) { return {r == 0}; }
inline Outcome outcome(unsigned char r) { return {r == 0}; }
inline Outcome outcome(double r) { return {r == 0.0}; }
inline Outcome outcome(char* r) {
  bool none = r == nullptr;
  destructString(r);
  return {none};
}

struct Call {
  const char* name;
  bool returnsValue;
  std::function<Outcome()> run;
};

#define CALL_VOID_VOID(cfn, ...) [] { cfn(MD_LIST(BAD_ARG, __VA_ARGS__)); return Outcome{true}; }
#define CALL_VOID_VALUE(cfn, ...) [] { return outcome(cfn(MD_LIST(BAD_ARG, __VA_ARGS__))); }
#define CALL_KIND_VOID CALL_VOID_VOID
#define CALL_KIND_INT CALL_VOID_VALUE
#define CALL_KIND_BOOL CALL_VOID_VALUE
#define CALL_KIND_STRING CALL_VOID_VALUE
#define CALL_KIND_REAL CALL_VOID_VALUE
#define CALL_KIND_CHAR CALL_VOID_VALUE
#define RETURNS_VOID false
#define RETURNS_INT true
#define RETURNS_BOOL true
#define RETURNS_STRING true
#define RETURNS_REAL true
#define RETURNS_CHAR true
#define CALL_ROW(J, R, method, mj, cfn, ...) {#cfn, RETURNS_##R, CALL_KIND_##R(cfn, __VA_ARGS__)},

const std::vector<Call>& elementCalls() {
  static const std::vector<Call> calls = {MODEL_ALL_ENTRIES(CALL_ROW)};
  return calls;
}

// The collection functions: the first int is the collection (or the first element of init).
#define COLL_ARG(p) COLL_ARG_##p
#define COLL_ARG_INT(n) badHandle
#define COLL_ARG_STRING(n) "1"
#define COLL_ARG_BOOL(n) (unsigned char)1
#define COLL_FN(cparams, cfn, code) {#cfn, true, [] { return outcome(cfn(MD_LIST(COLL_ARG, MD_UNPACK cparams))); }},
#define COLL_METHOD(J, method, mj, prefix, suffix, jparams, cparams) \
  MODEL_COLLECTION_FUNCTIONS(COLL_FN, prefix, suffix, cparams)
const std::vector<Call>& collectionCalls() {
  static const std::vector<Call> calls = {MODEL_COLLECTION_METHODS(COLL_METHOD)};
  return calls;
}

bool isPackageIo(const std::string& name) {
  return name == "ModelPackage_externalize" || name == "ModelPackage_internalize";
}

// A small model whose counts must not change under any rejected call.
struct Witness {
  int extent = freshExtent();
  int pkg = initModelPackage(extent);
  int cls = initModelClass(extent);
  Witness() {
    ModelModelElement_set_name(cls, "Kept");
    ModelModelElement_set_container(cls, pkg);
  }
  void expectUnchanged(const char* after) const {
    EXPECT_EQ(ModelNamespace_size_contents(pkg), 1) << after;
    EXPECT_EQ(take(ModelModelElement_get_name(cls)), "Kept") << after;
    EXPECT_EQ(elements(ModelModelElement_find_all(extent, 1)), (std::vector<int>{pkg, cls})) << after;
  }
};

void expectAllFail(const char* what) {
  Witness witness;
  size_t count = 0;
  for (const std::vector<Call>* calls : {&elementCalls(), &collectionCalls()})
    for (const Call& c : *calls) {
      ++count;
      Outcome o = c.run();
      if (isPackageIo(c.name)) continue;  // these fail with a negative result
      EXPECT_TRUE(o.failed) << c.name << " with " << what;
      EXPECT_TRUE(rejected()) << c.name << " with " << what;
    }
  EXPECT_EQ(count, 1082u);
  witness.expectUnchanged(what);
}

TEST(Failures, EveryFunctionRejectsAHandleThatNamesNothing) {
  badHandle = INT_MAX - 7;
  expectAllFail("a handle never issued");
  badHandle = -5;
  expectAllFail("a negative handle");
}

TEST(Failures, EveryFunctionRejectsAnObjectOfTheWrongClass) {
  // No element class is a subclass of both of these, and no collection holds either.
  badHandle = initModelany(0);
  for (const std::vector<Call>* calls : {&elementCalls(), &collectionCalls()})
    for (const Call& c : *calls) {
      if (std::strncmp(c.name, "Modelany_", 9) == 0 || std::strcmp(c.name, "castToModelany") == 0) continue;
      if (isPackageIo(c.name)) continue;
      // init and the finds take no handle: they ran with a negative extent above.
      if (std::strncmp(c.name, "init", 4) == 0 && std::strncmp(c.name, "initOrvo", 8) != 0) continue;
      if (std::strstr(c.name, "_find_")) continue;
      if (std::strncmp(c.name, "initOrvo", 8) == 0 && std::strstr(c.name, "_Modelany")) continue;
      Outcome o = c.run();
      EXPECT_TRUE(o.failed) << c.name;
      // A cast answers 0 for another class without a rejection.
      EXPECT_EQ(rejected(), std::strncmp(c.name, "castTo", 6) != 0) << c.name;
    }
}

TEST(Failures, AFeatureCollectionIsNoObject) {
  int pkg = initModelPackage(0);
  int contents = ModelNamespace_get_contents(pkg);
  EXPECT_EQ(ModelModelElement_get_name(contents), nullptr);
  EXPECT_NE(reason().find("collection"), std::string::npos);
  EXPECT_EQ(OrvoList_ModelModelElement_lookupAt(pkg, 0), 0);  // an object is no collection
  EXPECT_TRUE(rejected());
}

TEST(Failures, FindsRejectUnknownFeaturesAndFeaturesOfAnotherKind) {
  int extent = freshExtent();
  EXPECT_EQ(ModelModelElement_find_string(extent, "nosuch", "x", 1), 0);
  EXPECT_TRUE(rejected());
  EXPECT_EQ(ModelModelElement_find_string(extent, nullptr, "x", 1), 0);
  EXPECT_TRUE(rejected());
  EXPECT_EQ(ModelFeature_find_integer(extent, "name", 0, 1), 0);  // a String attribute
  EXPECT_TRUE(rejected());
  EXPECT_EQ(ModelModelElement_find_string(extent, "container", "x", 1), 0);  // a reference
  EXPECT_TRUE(rejected());
  int none = ModelModelElement_find_string(extent, "name", nullptr, 1);  // NULL finds nothing
  EXPECT_GT(none, 0);
  EXPECT_TRUE(elements(none).empty());
}

}  // namespace
