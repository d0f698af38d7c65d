// Helpers of the interchange tests: whole-model snapshots over the C
// functions, the model that uses every class and feature, files.
#ifndef XMI_TESTS_SUPPORT_HPP
#define XMI_TESTS_SUPPORT_HPP

#include <string>
#include <vector>

namespace xmi_test {

// A text of everything reachable from `roots` by containment: classes,
// attribute values (NULL distinct from empty), links and their order,
// records, anys and type nodes by value.  Handles appear only as positions
// in the walk, so two models compare equal when they are identical.
std::string snapshot(const std::vector<int>& roots);

// The outermost model elements of an extent, lowest handle first.
std::vector<int> outermost(int extent);
// Number of objects of every class in the extent (elements, records, anys, nodes).
std::string census(int extent);
// A fresh extent number for one test.
int freshExtent();

// Java's modified UTF-8 of a UTF-16 text (surrogates as three bytes each).
std::string mutf8(const std::u16string& text);

// A package that uses every class, every feature, every node kind and every
// any kind; it imports a second outermost package.  Returns the package.
int buildFullModel(int extent);
// Packages of `classes` classes with two attributes each.
int buildWideModel(int extent, int classes);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
std::string tempPath(const std::string& name);
bool exists(const std::string& path);

// The model elements of a set, in order.
std::vector<int> all(int set);
// The name of a model element, "(null)" for none.
std::string name(int h);

// The real metamodel written by another tool.
std::string metamodelPath();
// A file of the folder of real metamodels.
std::string sharedXmiPath(const std::string& name);

}  // namespace xmi_test

#endif
