#include "model_support.hpp"

#include <cstdio>
#include <map>

#include "model_interface.h"
#include "model_shop.hpp"
#include "xmi.hpp"
#include "xmi_support.hpp"

namespace xmi_test {

const std::vector<int>& metamodelPackages(const std::string& file) {
  static std::map<std::string, std::vector<int>> done;
  auto it = done.find(file);
  if (it != done.end()) return it->second;
  int extent = freshExtent();
  std::string reason;
  xmi::internalize(0, sharedXmiPath(file).c_str(), extent, reason);
  std::vector<int> packages;
  for (int h : outermost(extent))
    if (castToModelPackage(h)) packages.push_back(h);
  return done[file] = packages;
}

const xmi::models::Metamodel& metamodelView(const std::string& file) {
  static std::map<std::string, xmi::models::Metamodel> done;
  auto it = done.find(file);
  if (it != done.end()) return it->second;
  const std::vector<int>& p = metamodelPackages(file);
  xmi::models::Metamodel& m = done[file];
  std::string reason;
  m.build(p.data(), int(p.size()), reason);
  return m;
}

const std::vector<int>& shopPackages() {
  static const std::vector<int> packages = [] {
    int extent = freshExtent();
    std::string text = shopMetamodel(), reason;
    int rc = xmi::internalize_bytes(0, text.data(), text.size(), extent, true, reason);
    if (rc <= 0) std::fprintf(stderr, "the shop metamodel: %s\n", reason.c_str());
    std::vector<int> out;
    for (int h : outermost(extent))
      if (castToModelPackage(h)) out.push_back(h);
    return out;
  }();
  return packages;
}

const xmi::models::Metamodel& shopView() {
  static const xmi::models::Metamodel view = [] {
    xmi::models::Metamodel m;
    std::string reason;
    m.build(shopPackages().data(), int(shopPackages().size()), reason);
    return m;
  }();
  return view;
}

std::string sharedModelPath(const std::string& name) { return sharedXmiPath("../m1/" + name); }

std::string censusByName(const xmi::models::Metamodel& m, const xmi::models::Image& image) {
  std::map<std::string, size_t> counts;
  for (const auto& o : image.objects) ++counts[m.classes[o.cls].name];
  std::string out;
  for (const auto& [name, n] : counts) out += std::to_string(n) + "\t" + name + "\n";
  return out + "total\t" + std::to_string(image.objects.size()) + "\n";
}

}  // namespace xmi_test
