// Helpers of the repository's tests: they use the library through its C functions only.
#ifndef REPOSITORY_TEST_HPP
#define REPOSITORY_TEST_HPP

#include <string>
#include <vector>

#include "model_interface.h"
#include "repository_debug.h"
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

inline bool rejected() { return ModelRepository_lastRejection()[0] != '\0'; }

// A fresh extent per test keeps the finds of one test apart from the others'.
inline int freshExtent() {
  static int next = 1000;
  return next++;
}

}  // namespace testing_repo

#endif
