// Helpers of the repository's tests: they use the library through its C functions only.
#ifndef REPOSITORY_TEST_HPP
#define REPOSITORY_TEST_HPP

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_interface.h"
#include "repository_extensions.h"
#include "repository_support.h"

namespace testing_repo {

// The text of a result, released; "<null>" for NULL.
inline std::string take(char* text) {
  std::string s = text ? text : "<null>";
  destructString(text);
  return s;
}

// The elements of any collection of model elements, in order.
inline std::vector<int> elements(int collection) {
  std::vector<int> out;
  for (int i = 0;; ++i) {
    int e = OrvoList_ModelModelElement_lookupAt(collection, i);
    if (e == 0) return out;
    out.push_back(e);
  }
}

// The same for collections of any other element type, through its lookupAt.
template <class LookupAt>
std::vector<int> elements(int collection, LookupAt lookupAt) {
  std::vector<int> out;
  for (int i = 0;; ++i) {
    int e = lookupAt(collection, i);
    if (e == 0) return out;
    out.push_back(e);
  }
}

// The library keeps a thread's last rejection until its next one.  To tell
// whether the calls since the last look were rejected, every look notes a
// known rejection (the mark) afterwards, and so does the start of each test.
constexpr const char* kMark = "ModelModelElement_get_name: h 0 names no object";
inline void markRejection() { ModelModelElement_get_name(0); }

// The reason of the latest rejection since the last look, or "" if none.
inline std::string reason() {
  std::string now = ModelRepository_lastRejection();
  markRejection();
  return now == kMark ? "" : now;
}

// Whether a call since the last look was rejected.
inline bool rejected() { return !reason().empty(); }

struct MarkEachTest : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { markRejection(); }
};
inline const bool kMarkedEachTest = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new MarkEachTest);
  return true;
}();

// A fresh extent per test keeps the finds of one test apart from the others'.
inline int freshExtent() {
  static int next = 1000;
  return next++;
}

}  // namespace testing_repo

#endif
