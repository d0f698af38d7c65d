// The writer of a model document: XMI 1.2, prefixes from the metamodel's
// namespace tags (or package names), values as XML attributes, links as
// xmi.idref child elements, parts nested in their container's feature
// element, the same bytes for the same model.
#ifndef XMI_MODEL_WRITE_HPP
#define XMI_MODEL_WRITE_HPP

#include <string>
#include <vector>

#include "model_image.hpp"
#include "model_meta.hpp"

namespace xmi::models {

// The xmi.id each object is written with: its own, or a0, a1, ... by place.
std::vector<std::string> documentIds(const Image& image);

// Appends the document to `out`; false with `reason` when a text cannot be
// held by XML.
bool writeImage(const Metamodel& m, const Image& image, std::string& out, std::string& reason);

// Writes the document to the file at `path` whole or not at all (the
// atomic save of xmi_save.hpp); 0 or a negative xmi::Code with `reason`.
int saveImage(const Metamodel& m, const Image& image, const char* path, std::string& reason);

}  // namespace xmi::models

#endif
