// The two package transfers as operations of the model: the XMI writer and
// reader behind ModelPackage_externalize and ModelPackage_internalize.
// They take the store's lock themselves (xmi_access.hpp): the writer shared
// while it copies the model into its output, the reader exclusive while it
// creates what it read.
#include <string>

#include "call.hpp"
#include "queries.hpp"
#include "xmi.hpp"

namespace repo {
namespace ops {

namespace {

// The XMI code words its reasons "internalize: why"; the function's full
// name and the code complete them.
void rejectTransfer(int code, const std::string& reason) {
  rejectText(("ModelPackage_" + reason + " (code " + std::to_string(code) + ")").c_str());
}

}  // namespace

int ModelPackage_externalize(int h, const char* path) {
  std::string reason;
  const int result = xmi::externalize(h, path, reason);
  if (result < 0) rejectTransfer(result, reason);
  return result;
}

int ModelPackage_internalize(int h, const char* path, int n) {
  std::string reason;
  const int result = xmi::internalize(h, path, n, reason);
  if (result < 0) rejectTransfer(result, reason);
  return result;
}

}  // namespace ops
}  // namespace repo
