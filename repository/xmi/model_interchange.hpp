// The model interchange as the C functions (model_transfer.cpp), the tests,
// the benchmark and the fuzzer enter it: a document read into an Image
// and an Image written, on a Metamodel view.
#ifndef XMI_MODEL_INTERCHANGE_HPP
#define XMI_MODEL_INTERCHANGE_HPP

#include <cstddef>
#include <memory>
#include <string>

#include "model_image.hpp"
#include "model_meta.hpp"
#include "model_write.hpp"

namespace xmi::models {

enum ReadOption { kSkipUnknown = 1 };

struct ReadResult {
  bool ok = false;
  std::string reason;    // the refusal, with its line:column
  std::string warnings;  // one per line
};

// Reads the file at `path` (a regular file only, nothing else opened);
// hrefs naming the file's own name stay in the document.
ReadResult readFile(const Metamodel& m, const char* path, int options, Image& out);
// The same on bytes in memory, `document` the name other documents give it.
ReadResult readBytes(const Metamodel& m, const char* data, size_t size, const std::string& document, int options,
                     Image& out);

// For the other model formats (EMF's XMI, repository/ecore/model_emf.hpp):
// the view of an extent's metamodel (built once per extent), the extent as
// an image (with the ids its reads kept), and an image made in the extent
// whole or not at all, its ids kept for the next write.  Each takes the
// store's lock itself; false / nullptr with `reason`.
std::shared_ptr<const Metamodel> extentView(int extent, std::string& reason);
bool extentImage(int extent, const Metamodel& view, Image& image, std::string& reason);
bool createImage(int extent, const Metamodel& view, Image& image, const std::string& document, std::string& reason);

}  // namespace xmi::models

#endif
