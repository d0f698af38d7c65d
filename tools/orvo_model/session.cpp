#include "session.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string_view>

#include "model_interface.h"
#include "repository_extensions.h"
#include "repository_support.h"

// The functions of models are the library's newest: taken weakly, so that
// the tool still starts against a library without them, reads and writes
// metamodels, and says which function a model needs.
#pragma weak ModelRepository_instantiate
#pragma weak ModelRepository_allOfClass
#pragma weak ModelRepository_collectionItems
#pragma weak ModelRepository_verifyModel
#pragma weak ModelRepository_readModel
#pragma weak ModelRepository_writeModel
#pragma weak ModelRepository_readModelEmf
#pragma weak ModelRepository_writeModelEmf
#pragma weak ModelRepository_lastWarnings
#pragma weak ModelRepository_writeEcore
#pragma weak ModelRepository_readEcore

namespace orvo_model {

namespace {

// A text the library returned, released when it goes.
std::string taken(char* text) {
  std::unique_ptr<char, void (*)(char*)> held(text, destructString);
  return text ? std::string(text) : std::string();
}

bool isDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The repository's reason in a user's words: "ModelPackage_internalize:
// dangling reference 'a12' in supertypes at 40:9 (code -5)" becomes
// "dangling reference 'a12' in supertypes" at "40:9".  The function's name
// and the code say nothing to someone who gave a file.
Refused refusal(const std::string& file, std::string reason) {
  size_t colon = reason.find(": ");
  if (colon != std::string::npos && colon > 0 &&
      std::all_of(reason.begin(), reason.begin() + colon,
                  [](unsigned char c) { return std::isalnum(c) || c == '_'; }))
    reason.erase(0, colon + 2);
  size_t code = reason.rfind(" (code ");
  if (code != std::string::npos && reason.back() == ')') reason.erase(code);
  for (size_t at = reason.rfind(" at "); at != std::string::npos;
       at = at == 0 ? std::string::npos : reason.rfind(" at ", at - 1)) {
    size_t end = reason.find_first_of(" ,;)", at + 4);
    std::string place = reason.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
    size_t sep = place.find(':');
    if (sep == std::string::npos || !isDigits(place.substr(0, sep)) || !isDigits(place.substr(sep + 1))) continue;
    reason.erase(at, 4 + place.size());
    return Refused{file, place, reason};
  }
  return Refused{file, "", reason};
}

// The refusal of the call just rejected.
Refused refused(const std::string& file) {
  const char* why = ModelRepository_lastRejection();
  return refusal(file, why && *why ? why : "refused, with no reason given");
}

// A function of models, checked present (see the weak declarations above).
template <class F>
F* need(F* function, const char* name) {
  if (!function)
    throw Refused{"", "", std::string("this repository library has no ") + name + ": it holds no models"};
  return function;
}

// The handles of a set of the repository, read with its typed lookupAt and
// released.
std::vector<int> itemsOf(int set, int (*lookupAt)(int, int)) {
  std::vector<int> out;
  if (set == 0) return out;
  for (int i = 0;; ++i) {
    int h = lookupAt(set, i);
    if (h == 0) break;
    out.push_back(h);
  }
  ModelRepository_release(set);
  return out;
}

// A function of the Ecore interchange, checked present.
template <class F>
F* needEcore(F* function, const char* name) {
  if (!function)
    throw Refused{"", "", std::string("this repository library has no ") + name + ": it reads and writes no Ecore"};
  return function;
}

bool endsWith(const std::string& s, const char* end) {
  size_t n = std::strlen(end);
  return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

// Whether a metamodel file is Ecore: its name ends in ".ecore", or its first
// bytes declare Ecore's namespace.  Only a regular file is looked into (a
// FIFO could block); the reader says what is wrong with the others.
bool isEcoreFile(const std::string& path) {
  if (endsWith(path, ".ecore")) return true;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  char head[4096];
  ssize_t n = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::read(fd, head, sizeof head) : 0;
  ::close(fd);
  return n > 0 && std::string_view(head, size_t(n)).find("http://www.eclipse.org/emf/2002/Ecore") != std::string_view::npos;
}

// Whether a model file is EMF's XMI (XMI 2): its root is xmi:XMI of XMI 2's
// namespace, or carries xmi:version="2.0".  Only a regular file is looked into.
bool isXmi2File(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  char head[4096];
  ssize_t n = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::read(fd, head, sizeof head) : 0;
  ::close(fd);
  std::string_view text(head, n > 0 ? size_t(n) : 0);
  // The root's start tag: past the declaration, comments and processing instructions.
  size_t at = 0;
  for (;;) {
    at = text.find('<', at);
    if (at == std::string_view::npos || at + 1 >= text.size()) return false;
    if (text[at + 1] != '?' && text[at + 1] != '!') break;
    ++at;
  }
  std::string_view tag = text.substr(at, text.find('>', at) - at);
  bool ns = tag.find("\"http://www.omg.org/XMI\"") != std::string_view::npos ||
            tag.find("'http://www.omg.org/XMI'") != std::string_view::npos;
  return ns && (tag.rfind("<xmi:XMI", 0) == 0 || tag.find("xmi:version=\"2") != std::string_view::npos ||
                tag.find("xmi:version='2") != std::string_view::npos);
}

std::vector<std::string> violations(int list) {
  if (list == 0) throw refused("");
  std::vector<std::string> out;
  // The list and its records are ours: each record goes once read.
  for (int record : itemsOf(list, OrvoList_ModelViolationType_lookupAt)) {
    out.push_back(taken(ModelViolationType_get_errorKind(record)) + ": " +
                  taken(ModelViolationType_get_errorDescription(record)));
    ModelRepository_delete(record);
  }
  return out;
}

// The MOF classes whose instances a metamodel holds: the element types of
// the description from ModelElement on (before it come the value records,
// which are data values of the MOF Model, not instances of its classes).
struct MofClass {
  const char* name;
  int code;
  int (*findAll)(int, unsigned char);
  int (*lookupAt)(int, int);
};
#define ORVO_MODEL_MOF_CLASS(ctx, J, C, code, ...) {#J, code, C##_find_all, OrvoSet_##C##_lookupAt},
const MofClass kMofClasses[] = {MODEL_ELEMENT_TYPES(ORVO_MODEL_MOF_CLASS, )};
#undef ORVO_MODEL_MOF_CLASS
#define ORVO_MODEL_CODE_OF(ctx, J, C, code, ...) +(std::strcmp(#J, "ModelElement") == 0 ? code : 0)
const int kModelElementCode = 0 MODEL_ELEMENT_TYPES(ORVO_MODEL_CODE_OF, );
#undef ORVO_MODEL_CODE_OF

Counts sorted(Counts counts) {
  std::sort(counts.begin(), counts.end());
  return counts;
}

}  // namespace

void Session::readMetamodel(const std::string& path) {
  if (model_ != 0) throw Refused{path, "", "a metamodel must be read before the model"};
  int read = isEcoreFile(path)
                 ? needEcore(ModelRepository_readEcore, "ModelRepository_readEcore")(path.c_str(), kMetamodelExtent)
                 : ModelPackage_internalize(0, path.c_str(), kMetamodelExtent);
  if (read < 0) throw refused(path);
  metamodelFiles_.push_back(path);
}

void Session::readModel(const std::string& path, bool skipUnknown) {
  if (model_ == 0) {
    std::vector<int> packages = outermostPackages();
    if (packages.empty()) throw Refused{"", "", "the metamodels hold no package to instantiate"};
    model_ = need(ModelRepository_instantiate, "ModelRepository_instantiate")(packages.data(), int(packages.size()));
    if (model_ == 0) throw refused(metamodelFiles_.empty() ? "" : metamodelFiles_.back());
  }
  // EMF's XMI told from XMI 1.x by the root.
  auto read = isXmi2File(path) ? need(ModelRepository_readModelEmf, "ModelRepository_readModelEmf")
                               : need(ModelRepository_readModel, "ModelRepository_readModel");
  if (read(model_, path.c_str(), skipUnknown ? MODEL_READ_SKIP_UNKNOWN : 0) < 0) throw refused(path);
}

std::vector<std::string> Session::warnings() const {
  std::vector<std::string> out;
  if (!ModelRepository_lastWarnings) return out;
  const char* text = ModelRepository_lastWarnings();
  for (const char* p = text ? text : ""; *p;) {
    const char* end = std::strchr(p, '\n');
    std::string line(p, end ? size_t(end - p) : std::strlen(p));
    if (line.rfind("warning: ", 0) == 0) line.erase(0, 9);
    if (!line.empty()) out.push_back(line);
    p = end ? end + 1 : p + std::strlen(p);
  }
  return out;
}

std::vector<int> Session::outermostPackages(int extent) const {
  std::vector<int> out;
  for (int p : itemsOf(ModelPackage_find_all(extent, 1), OrvoSet_ModelPackage_lookupAt))
    if (ModelModelElement_get_container(p) == 0) out.push_back(p);
  return out;
}

Counts Session::metamodelCounts() const {
  Counts out;
  for (const MofClass& c : kMofClasses) {
    if (c.code < kModelElementCode) continue;
    long n = long(itemsOf(c.findAll(kMetamodelExtent, 0), c.lookupAt).size());
    if (n > 0) out.emplace_back(std::string("Model::") + c.name, n);
  }
  return sorted(out);
}

Counts Session::modelCounts() const {
  auto all = need(ModelRepository_allOfClass, "ModelRepository_allOfClass");
  auto items = need(ModelRepository_collectionItems, "ModelRepository_collectionItems");
  Counts out;
  for (int cls : itemsOf(ModelClass_find_all(kMetamodelExtent, 1), OrvoSet_ModelClass_lookupAt)) {
    int set = all(model_, cls, 0);
    if (set == 0) throw refused("");
    long n = items(set, nullptr, 0);
    ModelRepository_release(set);
    if (n > 0) out.emplace_back(taken(ModelModelElement_get_qualifiedName(cls)), n);
  }
  return sorted(out);
}

std::string Session::writeMetamodel(const std::string& path) const {
  std::vector<int> packages = outermostPackages();
  if (packages.empty()) throw Refused{"", "", "the metamodel holds no package to write"};
  // As Ecore when the name says so, else as XMI.
  const bool ecore = endsWith(path, ".ecore");
  auto write = [&](int package) {
    return ecore ? needEcore(ModelRepository_writeEcore, "ModelRepository_writeEcore")(package, path.c_str())
                 : ModelPackage_externalize(package, path.c_str());
  };
  // The writer writes one package and every outermost element it refers to
  // (by supertypes, types, imports).  Of several outermost packages, the
  // one that takes the most elements (or EPackages) along is written: each
  // is tried.
  int best = packages[0], most = -1, last = 0;
  for (int p : packages.size() > 1 ? packages : std::vector<int>{}) {
    int n = write(p);
    if (n < 0) throw refused(path);
    if (n > most) best = p, most = n;
    last = p;
  }
  if (best != last && write(best) < 0) throw refused(path);
  if (packages.size() == 1) return "";
  // The packages left out, named by reading the file back.
  int back = ecore ? ModelRepository_readEcore(path.c_str(), kScratchExtent)
                   : ModelPackage_internalize(0, path.c_str(), kScratchExtent);
  if (back < 0) throw refused(path);
  std::vector<std::string> written;
  for (int p : outermostPackages(kScratchExtent)) written.push_back(taken(ModelModelElement_get_name(p)));
  ModelRepository_dropExtent(kScratchExtent);
  std::string left;
  for (int p : packages) {
    std::string name = taken(ModelModelElement_get_name(p));
    if (std::find(written.begin(), written.end(), name) == written.end()) left += (left.empty() ? "" : ", ") + name;
  }
  if (left.empty()) return "";
  return "holds the package " + taken(ModelModelElement_get_name(best)) +
         " and what it refers to; these outermost packages are left out: " + left;
}

void Session::writeModel(const std::string& path, bool emf) const {
  auto write = emf ? need(ModelRepository_writeModelEmf, "ModelRepository_writeModelEmf")
                   : need(ModelRepository_writeModel, "ModelRepository_writeModel");
  if (write(model_, path.c_str()) == 0) throw refused(path);
}

std::vector<std::string> Session::verifyMetamodel() const {
  return violations(ModelRepository_verifyExtent(kMetamodelExtent));
}

std::vector<std::string> Session::verifyModel() const {
  return violations(need(ModelRepository_verifyModel, "ModelRepository_verifyModel")(model_));
}

}  // namespace orvo_model
