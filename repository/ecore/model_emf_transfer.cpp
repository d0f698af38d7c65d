// ModelRepository_writeModelEmf and ModelRepository_readModelEmf: a model
// extent written as EMF's XMI, and EMF's XMI read into one whole or not at
// all.  The extent's view, its image and the making of an image in the
// store are the XMI interchange's (model_interchange.hpp), so that ids read
// from either format are written back by both; here are only the names
// and the form of EMF's side.
#include <cstring>

#include "call.hpp"
#include "model_emf.hpp"
#include "repository_extensions.h"
#include "warnings.hpp"

namespace {

int refuse(const char* fn, const std::string& reason) {
  repo::rejectText((std::string(fn) + ": " + reason).c_str());
  return -1;
}

void addWarnings(const std::string& lines) {
  for (size_t at = 0, next; at < lines.size(); at = next + 1) {
    next = lines.find('\n', at);
    if (next == std::string::npos) next = lines.size();
    if (next > at) repo::warnings::add(std::string_view(lines).substr(at, next - at));
  }
}

}  // namespace

REPO_EXPORT int ModelRepository_writeModelEmf(int extent, const char* path) {
  constexpr const char* fn = "ModelRepository_writeModelEmf";
  repo::warnings::clear();
  if (!path || !*path) return refuse(fn, "no path"), 0;
  std::string reason, warnings;
  auto view = xmi::models::extentView(extent, reason);
  if (!view) return refuse(fn, reason), 0;
  ecore::emf::Names names;
  xmi::models::Image image;
  if (!names.build(*view, reason) || !xmi::models::extentImage(extent, *view, image, reason)) return refuse(fn, reason), 0;
  int rc = ecore::emf::saveImage(*view, names, image, path, reason, warnings);
  addWarnings(warnings);
  if (rc != 0) return refuse(fn, reason), 0;
  return 1;
}

REPO_EXPORT int ModelRepository_readModelEmf(int extent, const char* path, int options) {
  constexpr const char* fn = "ModelRepository_readModelEmf";
  repo::warnings::clear();
  if (!path || !*path) return refuse(fn, "no path");
  std::string reason;
  auto view = xmi::models::extentView(extent, reason);
  if (!view) return refuse(fn, reason);
  ecore::emf::Names names;
  if (!names.build(*view, reason)) return refuse(fn, reason);
  xmi::models::Image image;
  xmi::models::ReadResult r = ecore::emf::readFile(
      *view, names, path, options & MODEL_READ_SKIP_UNKNOWN ? xmi::models::kSkipUnknown : 0, image);
  addWarnings(r.warnings);
  if (!r.ok) return refuse(fn, r.reason);
  const char* slash = std::strrchr(path, '/');
  if (!xmi::models::createImage(extent, *view, image, slash ? slash + 1 : path, reason)) return refuse(fn, reason);
  return int(image.objects.size());
}
