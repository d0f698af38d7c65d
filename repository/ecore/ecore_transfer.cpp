// The Ecore interchange as C functions of the repository's extensions
// (ModelRepository_writeEcore, ModelRepository_readEcore): the writer and
// reader of ecore.hpp, which take the store's lock themselves, their
// reasons made the thread's rejection and their warnings its last ones.
#include <cstdio>
#include <string>

#include "call.hpp"
#include "ecore.hpp"
#include "repository_extensions.h"
#include "warnings.hpp"

namespace {

int rejected(int code, const std::string& reason) {
  repo::rejectText(("ModelRepository_" + reason + " (code " + std::to_string(code) + ")").c_str());
  return -1;
}

}  // namespace

REPO_EXPORT int ModelRepository_writeEcore(int package, const char* path) {
  std::string reason;
  int result = ecore::write(package, path, reason);
  return result < 0 ? rejected(result, reason) : result;
}

REPO_EXPORT int ModelRepository_readEcore(const char* path, int extent) {
  std::string reason, warnings;
  repo::warnings::clear();
  int result = ecore::read(path, extent, reason, warnings);
  // One a line, each ending with its place in the file (" at 12:5"),
  // which the warnings put first.
  for (size_t at = 0; at < warnings.size();) {
    size_t end = warnings.find('\n', at);
    if (end == std::string::npos) end = warnings.size();
    std::string_view w = std::string_view(warnings).substr(at, end - at);
    unsigned line = 0, column = 0;
    size_t place = w.rfind(" at ");
    if (place != std::string_view::npos &&
        std::sscanf(std::string(w.substr(place + 4)).c_str(), "%u:%u", &line, &column) == 2)
      w = w.substr(0, place);
    else
      line = column = 0;
    if (!w.empty()) repo::warnings::add(line, column, w);
    at = end + 1;
  }
  return result < 0 ? rejected(result, reason) : result;
}
