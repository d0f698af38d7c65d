// Writes the real metamodels as Ecore files into a folder, for EMF's checks
// (EmfCheck.java) and the reading tests: every outermost package of each
// metamodel of ../shared/xmi into one file, the MOF 1.4 twins of
// ../shared/ecore, and, read from Ecore and written again, the Ecore twins
// and EMF's Ecore.ecore (found in the folder).
//   ecore_write_fixtures <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "ecore.hpp"
#include "xmi.hpp"
#include "xmi_support.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ecore_write_fixtures <folder>\n");
    return 2;
  }
  const std::string out = argv[1];
  struct Source {
    std::string path, name;
  };
  const std::vector<Source> sources = {
      {xmi_test::sharedXmiPath("uml-1.3-metamodel.xmi"), "uml-1.3-metamodel"},
      {xmi_test::sharedXmiPath("uml-1.4-metamodel.xmi"), "uml-1.4-metamodel"},
      {xmi_test::sharedXmiPath("cwm-1.1-metamodel.xmi"), "cwm-1.1-metamodel"},
      {xmi_test::sharedXmiPath("mof-1.4-model.xmi"), "mof-1.4-model"},
      {std::string(ECORE_SHARED_DIR) + "/Family-mof14.xmi", "Family-mof14"},
      {std::string(ECORE_SHARED_DIR) + "/PetriNet-mof14.xmi", "PetriNet-mof14"},
  };
  for (const Source& s : sources) {
    int extent = xmi_test::freshExtent();
    std::string reason;
    if (xmi::internalize(0, s.path.c_str(), extent, reason) < 0) {
      std::fprintf(stderr, "%s: %s\n", s.path.c_str(), reason.c_str());
      return 1;
    }
    std::vector<int> packages = xmi_test::outermost(extent);
    std::string file = out + "/" + s.name + ".ecore";
    if (ecore::write(packages.data(), packages.size(), file.c_str(), reason) < 0) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), reason.c_str());
      return 1;
    }
  }
  // Ecore read into MOF and written again: <name>-again.ecore.
  for (const std::string& in : {std::string(ECORE_SHARED_DIR) + "/Family.ecore",
                                std::string(ECORE_SHARED_DIR) + "/PetriNet.ecore", out + "/Ecore.ecore"}) {
    int extent = xmi_test::freshExtent();
    std::string reason, warnings;
    if (ecore::read(in.c_str(), extent, reason, warnings) < 0) {
      std::fprintf(stderr, "%s: %s\n", in.c_str(), reason.c_str());
      return 1;
    }
    std::vector<int> packages = xmi_test::outermost(extent);
    std::string name = in.substr(in.rfind('/') + 1);
    std::string file = out + "/" + name.substr(0, name.size() - 6) + "-again.ecore";
    if (ecore::write(packages.data(), packages.size(), file.c_str(), reason) < 0) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), reason.c_str());
      return 1;
    }
  }
  return 0;
}
