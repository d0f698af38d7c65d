// Prints the figures of model objects: the UML 1.4 metamodel instantiated,
// then 100,000 Classes made with their values in one call each, read and
// set; 100,000 Attributes each owned by one of them; memory per object.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "model_interface.h"
#include "repository_extensions.h"
#include "repository_support.h"
#include "resident.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double nanosSince(Clock::time_point start, int count) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / count;
}

int fail(const char* what) {
  std::fprintf(stderr, "model_figures: %s: %s\n", what, ModelRepository_lastRejection());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* metamodel = argc > 1 ? argv[1] : MODEL_UML_METAMODEL;
  constexpr int kObjects = 100000;
  if (ModelPackage_internalize(0, metamodel, 1) <= 0) return fail("reading the UML 1.4 metamodel");
  std::vector<int> packages;
  int all = ModelPackage_find_all(1, 0);
  for (int i = 0;; ++i) {
    int p = OrvoSet_ModelPackage_lookupAt(all, i);
    if (!p) break;
    if (!ModelModelElement_get_container(p)) packages.push_back(p);
  }
  auto start = Clock::now();
  const int x = ModelRepository_instantiate(packages.data(), int(packages.size()));
  if (x >= 0) return fail("instantiating");
  std::printf("instantiate the UML 1.4 metamodel (%zu packages): %.2f ms\n", packages.size(),
              std::chrono::duration<double, std::milli>(Clock::now() - start).count());

  const int umlClass = ModelRepository_classNamed(x, "Core::Class");
  const int umlAttribute = ModelRepository_classNamed(x, "Core::Attribute");
  const int name = ModelRepository_featureNamed(x, umlClass, "name");
  const int visibility = ModelRepository_featureNamed(x, umlClass, "visibility");
  const int isAbstract = ModelRepository_featureNamed(x, umlClass, "isAbstract");
  const int owner = ModelRepository_featureNamed(x, umlAttribute, "owner");
  if (name < 0 || visibility < 0 || isAbstract < 0 || owner < 0) return fail("resolving features");

  std::vector<std::string> names;
  for (int i = 0; i < kObjects; ++i) names.push_back("Class" + std::to_string(i));
  std::vector<int> classes(kObjects);
  const int features[] = {name, visibility, isAbstract};
  long before = residentBytes();
  start = Clock::now();
  for (int i = 0; i < kObjects; ++i) {
    const char* texts[] = {names[size_t(i)].c_str(), "vk_public", i % 2 ? "true" : "false"};
    classes[size_t(i)] = ModelRepository_createWith(x, umlClass, 3, features, texts);
  }
  double create = nanosSince(start, kObjects);
  long made = residentBytes();
  std::printf("createWith (a Class, 3 values): %.0f ns an object\n", create);
  std::printf("memory: %.1f bytes a Class with 3 values (RSS)\n", double(made - before) / kObjects);

  start = Clock::now();
  long sum = 0;
  for (int round = 0; round < 10; ++round)
    for (int c : classes) sum += ModelRepository_getInt(c, isAbstract);
  std::printf("getInt (a boolean, 100,000 objects in turn): %.1f ns\n", nanosSince(start, 10 * kObjects));
  start = Clock::now();
  for (int i = 0; i < 10 * kObjects; ++i) sum += ModelRepository_getInt(classes[0], isAbstract);
  std::printf("getInt (a boolean, one object): %.1f ns\n", nanosSince(start, 10 * kObjects));
  start = Clock::now();
  for (int c : classes) destructString(ModelRepository_getText(c, name));
  std::printf("getText (a name, copied out): %.1f ns\n", nanosSince(start, kObjects));
  start = Clock::now();
  for (int i = 0; i < kObjects; ++i) ModelRepository_setText(classes[size_t(i)], name, names[size_t(kObjects - 1 - i)].c_str());
  std::printf("setText (a name): %.1f ns\n", nanosSince(start, kObjects));
  start = Clock::now();
  for (int c : classes) ModelRepository_setInt(c, isAbstract, 1);
  std::printf("setInt (a boolean): %.1f ns\n", nanosSince(start, kObjects));

  before = residentBytes();
  start = Clock::now();
  for (int c : classes) {
    int a = ModelRepository_create(x, umlAttribute);
    ModelRepository_setObject(a, owner, c);
  }
  double linked = nanosSince(start, kObjects);
  std::printf("create + setObject (an Attribute owned by a Class, both ends): %.0f ns an object\n", linked);
  std::printf("memory: %.1f bytes an Attribute with its link (RSS)\n", double(residentBytes() - before) / kObjects);
  start = Clock::now();
  int gone = ModelRepository_dropExtent(x);
  std::printf("dropExtent: %d objects, %.0f ns an object\n", gone, nanosSince(start, gone));
  return sum < 0;
}
