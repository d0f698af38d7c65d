// Helpers of the model interchange tests: metamodels read once from the
// shared fixtures into MOF extents, and their views.
#ifndef XMI_TESTS_MODEL_SUPPORT_HPP
#define XMI_TESTS_MODEL_SUPPORT_HPP

#include <string>
#include <vector>

#include "model_interchange.hpp"

namespace xmi_test {

// The outermost packages of the metamodel file of ../shared/xmi, read once.
const std::vector<int>& metamodelPackages(const std::string& file);
// Its view, built once.
const xmi::models::Metamodel& metamodelView(const std::string& file);
// The outermost packages of the tiny metamodel of model_shop.hpp, read once,
// and its view.
const std::vector<int>& shopPackages();
const xmi::models::Metamodel& shopView();
// A file of ../shared/m1.
std::string sharedModelPath(const std::string& name);
// "count\tName" per class by its plain name, sorted, then "total\tN".
std::string censusByName(const xmi::models::Metamodel& m, const xmi::models::Image& image);

}  // namespace xmi_test

#endif
