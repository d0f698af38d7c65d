// Our side of EMF's check of models as EMF's XMI (EmfModelCheck.java), on
// the three real models of ../shared/m1:
//   emf_model_fixtures write <folder>
//     reads each model (XMI 1.x) into a model extent and writes into the
//     folder <name>.ecore (its metamodel as Ecore), <name>.xmi (the model as
//     EMF's XMI) and <name>.dump (our canonical text of it, in EMF's terms);
//   emf_model_fixtures readback <folder>
//     reads <name>-emf.xmi (EMF's own save of what it loaded) into a fresh
//     extent and finds the same canonical text as <name>.dump.
// Exit status 1, with what differs on stderr, when a step fails.
#include <cstdio>
#include <string>
#include <vector>

#include "ecore.hpp"
#include "model_emf.hpp"
#include "model_support.hpp"
#include "repository_extensions.h"
#include "xmi_support.hpp"

namespace {

struct RealModel {
  const char* name;
  const char* file;
  const char* metamodel;
};
const RealModel kModels[] = {
    {"argouml-uml14", "argouml-uml14-everything.xmi", "uml-1.4-metamodel.xmi"},
    {"novosoft-uml13", "novosoft-uml13-everything.xmi", "uml-1.3-metamodel.xmi"},
    {"cwm-olap", "cwm-olap-foodmart.xmi", "cwm-1.1-metamodel.xmi"},
};

bool dumpOf(int extent, std::string& dump) {
  std::string reason;
  auto view = xmi::models::extentView(extent, reason);
  ecore::emf::Names names;
  xmi::models::Image image;
  if (!view || !names.build(*view, reason) || !xmi::models::extentImage(extent, *view, image, reason)) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return false;
  }
  dump = ecore::emf::canonicalDump(*view, names, image);
  return true;
}

// The first line where two texts differ, for the message.
std::string firstDifference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  size_t line = a.rfind('\n', at == 0 ? 0 : at - 1);
  line = line == std::string::npos ? 0 : line + 1;
  auto lineAt = [&](const std::string& s) { return s.substr(line, s.find('\n', line) - line); };
  return "expected '" + lineAt(a) + "', found '" + lineAt(b) + "'";
}

int extentOf(const RealModel& m) {
  const std::vector<int>& packages = xmi_test::metamodelPackages(m.metamodel);
  int extent = ModelRepository_instantiate(packages.data(), int(packages.size()));
  if (extent >= 0) std::fprintf(stderr, "%s: %s\n", m.metamodel, ModelRepository_lastRejection());
  return extent;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "write" && std::string(argv[1]) != "readback")) {
    std::fprintf(stderr, "usage: emf_model_fixtures write|readback <folder>\n");
    return 2;
  }
  const bool write = std::string(argv[1]) == "write";
  const std::string folder = argv[2];
  int failures = 0;
  for (const RealModel& m : kModels) {
    std::string base = folder + "/" + m.name, reason, dump;
    int extent = extentOf(m);
    if (extent >= 0) return 1;
    if (write) {
      const std::vector<int>& packages = xmi_test::metamodelPackages(m.metamodel);
      std::string source = xmi_test::sharedModelPath(m.file);
      bool ok = ecore::write(packages.data(), packages.size(), (base + ".ecore").c_str(), reason) > 0;
      ok = ok && ModelRepository_readModel(extent, source.c_str(), 0) > 0;
      ok = ok && ModelRepository_writeModelEmf(extent, (base + ".xmi").c_str()) == 1;
      if (ok && *ModelRepository_lastWarnings()) std::printf("%s: %s", m.name, ModelRepository_lastWarnings());
      if (!ok || !dumpOf(extent, dump)) {
        std::fprintf(stderr, "%s: %s %s\n", m.name, reason.c_str(), ModelRepository_lastRejection());
        return 1;
      }
      xmi_test::writeFile(base + ".dump", dump);
      continue;
    }
    int made = ModelRepository_readModelEmf(extent, (base + "-emf.xmi").c_str(), 0);
    if (made < 0 || !dumpOf(extent, dump)) {
      std::fprintf(stderr, "%s: %s\n", m.name, ModelRepository_lastRejection());
      return 1;
    }
    std::string expected = xmi_test::readFile(base + ".dump");
    if (dump != expected) {
      std::fprintf(stderr, "%s: EMF's save read back differs: %s\n", m.name, firstDifference(expected, dump).c_str());
      ++failures;
    } else {
      std::printf("%s: EMF's save read back: %d objects, the same model\n", m.name, made);
    }
  }
  return failures ? 1 : 0;
}
