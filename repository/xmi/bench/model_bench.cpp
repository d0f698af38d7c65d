// Figures of the model interchange on synthetic UML 1.4 models (the shape
// of benchmarks/com/orvo/bench/EmfModelBaseline.java: packages of 40
// classes, each with a stereotype, a tagged value, 3 typed attributes with
// multiplicities, 2 operations of 2 parameters, an association of two ends
// to the next class, a generalization to the previous one; every value
// set; 1,004 objects a package).  For each size: the write and the read of
// the document in µs per object (best of the runs), in memory (the image
// of the interchange) and through the store (ModelRepository_readModel
// into a model extent of the UML 1.4 metamodel, ModelRepository_writeModel
// to a file; the same as EMF's XMI, ModelRepository_writeModelEmf and
// readModelEmf), bytes per object in the file, the memory an extent read
// holds (the resident growth, the read's own allocations given back), and
// the peak memory of the process.  Prints label TAB value TAB unit.
//
// With --flat, one package holding every other object instead.
//
// Usage: model_bench <uml-1.4-metamodel.xmi> <objects>... [--runs N] [--flat]
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model_interchange.hpp"
#include "model_interface.h"
#include "repository_extensions.h"
#include "xmi.hpp"

using namespace xmi::models;

namespace {

// The process's resident memory, from /proc/self/statm.
size_t residentBytes() {
  size_t pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%zu %zu", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * size_t(sysconf(_SC_PAGESIZE));
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void print(const std::string& label, double value, const char* unit) {
  std::printf("%s\t%.3f\t%s\n", label.c_str(), value, unit);
}

// Makes objects of the view by class and feature name into an image.
class Builder {
 public:
  Builder(const Metamodel& m, Image& image) : m_(m), image_(image) {}

  int make(const char* cls, int owner, const char* ownerFeature, const char* name) {
    int c = m_.classNamed(-1, cls);
    if (c < 0) std::fprintf(stderr, "no class %s\n", cls), std::exit(2);
    image_.objects.push_back({});
    image_.objects.back().cls = c;
    int o = int(image_.objects.size()) - 1;
    if (owner >= 0) link(owner, ownerFeature, o);
    if (name) set(o, "name", name);
    return o;
  }
  void set(int o, const char* feature, const std::string& text) { slot(o, feature).texts.push_back(text); }
  void link(int o, const char* feature, int target) {
    int f = featureOf(o, feature);
    const Feature& fe = m_.features[f];
    slotOf(o, f).targets.push_back(target);
    if (fe.composite) image_.objects[target].container = o;
    if (fe.container) image_.objects[o].container = target;
    int back = m_.oppositeFeature(f, image_.objects[target].cls);
    if (back >= 0) {
      slotOf(target, back).targets.push_back(o);
    }
  }
  int multiplicity(int lower, int upper) {
    int m = make("Multiplicity", -1, nullptr, nullptr);
    int r = make("MultiplicityRange", m, "range", nullptr);
    set(r, "lower", std::to_string(lower));
    set(r, "upper", std::to_string(upper));
    return m;
  }

 private:
  int featureOf(int o, const char* name) {
    int f = m_.featureNamed(image_.objects[o].cls, -1, name);
    if (f < 0) std::fprintf(stderr, "no feature %s\n", name), std::exit(2);
    return f;
  }
  Slot& slot(int o, const char* name) { return slotOf(o, featureOf(o, name)); }
  Slot& slotOf(int o, int f) {
    ImageObject& obj = image_.objects[o];
    if (Slot* s = obj.slot(f)) return *s;
    const auto& order = m_.classes[obj.cls].features;
    auto rank = [&](int x) { return std::find(order.begin(), order.end(), x) - order.begin(); };
    auto at = std::find_if(obj.slots.begin(), obj.slots.end(), [&](const Slot& s) { return rank(s.feature) > rank(f); });
    return *obj.slots.insert(at, Slot{f, {}, {}, {}});
  }
  const Metamodel& m_;
  Image& image_;
};

void build(const Metamodel& m, Image& image, int objects) {
  Builder b(m, image);
  int packages = std::max(1, (objects + 1003) / 1004);
  for (int p = 0; p < packages; ++p) {
    std::string ps = std::to_string(p);
    int pkg = b.make("Package", -1, nullptr, ("p" + ps).c_str());
    int stereotype = b.make("Stereotype", pkg, "ownedElement", ("s" + ps).c_str());
    b.set(stereotype, "baseClass", "Class");
    int tag = b.make("TagDefinition", -1, nullptr, ("t" + ps).c_str());
    b.link(stereotype, "definedTag", tag);
    b.set(tag, "tagType", "String");
    int dataType = b.make("DataType", pkg, "ownedElement", ("d" + ps).c_str());
    int classes[40];
    for (int c = 0; c < 40; ++c) {
      int cls = b.make("Class", pkg, "ownedElement", ("C" + ps + "_" + std::to_string(c)).c_str());
      classes[c] = cls;
      b.set(cls, "isAbstract", c % 7 == 0 ? "true" : "false");
      b.set(cls, "isActive", "false");
      b.link(cls, "stereotype", stereotype);
      int tv = b.make("TaggedValue", cls, "taggedValue", nullptr);
      b.set(tv, "dataValue", "value" + std::to_string(c));
      b.link(tv, "type", tag);
      for (int a = 0; a < 3; ++a) {
        int attribute = b.make("Attribute", cls, "feature", ("a" + std::to_string(a)).c_str());
        b.link(attribute, "multiplicity", b.multiplicity(a, a == 2 ? -1 : 1));
        b.link(attribute, "type", dataType);
        b.set(attribute, "visibility", "vk_private");
      }
      for (int o = 0; o < 2; ++o) {
        int operation = b.make("Operation", cls, "feature", ("op" + std::to_string(o)).c_str());
        b.set(operation, "isQuery", o == 0 ? "true" : "false");
        for (int q = 0; q < 2; ++q) {
          int parameter = b.make("Parameter", operation, "parameter", ("x" + std::to_string(q)).c_str());
          b.link(parameter, "type", dataType);
          b.set(parameter, "kind", "pdk_in");
        }
      }
    }
    for (int c = 0; c < 40; ++c) {
      int association = b.make("Association", pkg, "ownedElement", ("A" + ps + "_" + std::to_string(c)).c_str());
      for (int e = 0; e < 2; ++e) {
        int end = b.make("AssociationEnd", association, "connection", ("e" + std::to_string(e)).c_str());
        b.link(end, "participant", classes[(c + e) % 40]);
        b.link(end, "multiplicity", b.multiplicity(0, -1));
        b.set(end, "isNavigable", "true");
      }
      int generalization = b.make("Generalization", pkg, "ownedElement", ("g" + std::to_string(c)).c_str());
      b.link(generalization, "child", classes[c]);
      b.link(generalization, "parent", classes[(c + 39) % 40]);
    }
  }
}

// One package holding every class: a container of n parts (the time per
// object must not grow with the parts of one container).
void buildFlat(const Metamodel& m, Image& image, int objects) {
  Builder b(m, image);
  int pkg = b.make("Package", -1, nullptr, "flat");
  for (int c = 1; c < objects; ++c) b.make("Class", pkg, "ownedElement", ("C" + std::to_string(c)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: model_bench <uml-1.4-metamodel.xmi> <objects>... [--runs N] [--flat]\n");
    return 2;
  }
  int runs = 3;
  bool flat = false;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--flat")) flat = true;
    else sizes.push_back(std::atoi(argv[i]));
  }
  std::string reason;
  if (xmi::internalize(0, argv[1], 0, reason) <= 0) return std::fprintf(stderr, "%s\n", reason.c_str()), 1;
  std::vector<int> packages;
  int all = ModelPackage_find_all(0, 0);
  for (int i = 0, h; (h = OrvoSet_ModelModelElement_lookupAt(all, i)) != 0; ++i)
    if (!ModelModelElement_get_container(h)) packages.push_back(h);
  Metamodel m;
  double t0 = now();
  if (!m.build(packages.data(), int(packages.size()), reason)) return std::fprintf(stderr, "%s\n", reason.c_str()), 1;
  print("view of the UML 1.4 metamodel", (now() - t0) * 1e3, "ms");
  for (int size : sizes) {
    Image image;
    if (flat) buildFlat(m, image, size);
    else build(m, image, size);
    double n = double(image.objects.size());
    std::string label = std::to_string(image.objects.size()) + (flat ? " objects in one package: " : " objects: ");
    double write = 1e30, read = 1e30;
    std::string bytes;
    for (int r = 0; r < runs; ++r) {
      bytes.clear();
      double t = now();
      if (!writeImage(m, image, bytes, reason)) return std::fprintf(stderr, "%s\n", reason.c_str()), 1;
      write = std::min(write, now() - t);
      Image again;
      t = now();
      ReadResult rr = readBytes(m, bytes.data(), bytes.size(), "bench.xmi", 0, again);
      read = std::min(read, now() - t);
      if (!rr.ok || again.objects.size() != image.objects.size())
        return std::fprintf(stderr, "read: %s\n", rr.reason.c_str()), 1;
    }
    print(label + "write, to bytes in memory", write * 1e6 / n, "us/object");
    print(label + "read, from bytes in memory", read * 1e6 / n, "us/object");
    print(label + "file", double(bytes.size()) / n, "bytes/object");
    // Through the store: the file read into a fresh extent, the extent written.
    const char* tmp = std::getenv("TMPDIR");
    std::string in = std::string(tmp && *tmp ? tmp : "/tmp") + "/model_bench_in.xmi", out = in + ".out";
    if (saveImage(m, image, in.c_str(), reason) != 0) return std::fprintf(stderr, "%s\n", reason.c_str()), 1;
    image = Image();
    double storeRead = 1e30, storeWrite = 1e30, emfRead = 1e30, emfWrite = 1e30, storeBytes = 0;
    std::string emf = in + ".emf.xmi";
    size_t emfBytes = 0;
    for (int r = 0; r < runs; ++r) {
      int extent = ModelRepository_instantiate(packages.data(), int(packages.size()));
      malloc_trim(0);
      size_t before = residentBytes();
      double t = now();
      int made = ModelRepository_readModel(extent, in.c_str(), 0);
      storeRead = std::min(storeRead, now() - t);
      if (made != int(n)) return std::fprintf(stderr, "readModel: %s\n", ModelRepository_lastRejection()), 1;
      // What the extent holds: the growth of the resident memory once the
      // read's own allocations (its image of the document) are given back.
      malloc_trim(0);
      if (r == 0) storeBytes = double(residentBytes() - before) / n;
      t = now();
      if (ModelRepository_writeModel(extent, out.c_str()) != 1)
        return std::fprintf(stderr, "writeModel: %s\n", ModelRepository_lastRejection()), 1;
      storeWrite = std::min(storeWrite, now() - t);
      // The same extent as EMF's XMI (docs/ecore.md), and that read into a fresh extent.
      t = now();
      if (ModelRepository_writeModelEmf(extent, emf.c_str()) != 1)
        return std::fprintf(stderr, "writeModelEmf: %s\n", ModelRepository_lastRejection()), 1;
      emfWrite = std::min(emfWrite, now() - t);
      ModelRepository_dropExtent(extent);
      int again = ModelRepository_instantiate(packages.data(), int(packages.size()));
      t = now();
      if (ModelRepository_readModelEmf(again, emf.c_str(), 0) != int(n))
        return std::fprintf(stderr, "readModelEmf: %s\n", ModelRepository_lastRejection()), 1;
      emfRead = std::min(emfRead, now() - t);
      ModelRepository_dropExtent(again);
      if (FILE* f = std::fopen(emf.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        emfBytes = size_t(std::ftell(f));
        std::fclose(f);
      }
    }
    std::remove(emf.c_str());
    std::remove(in.c_str());
    std::remove(out.c_str());
    print(label + "ModelRepository_readModel, file to extent", storeRead * 1e6 / n, "us/object");
    print(label + "ModelRepository_writeModel, extent to file", storeWrite * 1e6 / n, "us/object");
    print(label + "ModelRepository_readModelEmf, file to extent", emfRead * 1e6 / n, "us/object");
    print(label + "ModelRepository_writeModelEmf, extent to file", emfWrite * 1e6 / n, "us/object");
    print(label + "EMF's XMI file", double(emfBytes) / n, "bytes/object");
    print(label + "memory of the extent read (resident growth)", storeBytes, "bytes/object");
  }
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  print("peak memory of the process", double(ru.ru_maxrss) / 1024, "MB");
  return 0;
}
