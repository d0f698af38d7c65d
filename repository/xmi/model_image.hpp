// A model as the interchange moves it: its objects in order, each with
// its class, interchange identity and the values of its features as the
// store answers them (data values as text, objects by their place in the
// image, links at both ends).  The reader makes one from a file and the
// store takes it whole; the writer writes one the store gave.
#ifndef XMI_MODEL_IMAGE_HPP
#define XMI_MODEL_IMAGE_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace xmi::models {

class Metamodel;

// The values of one feature of an object.  For object values `targets`
// holds places in the image; `hrefs` links into other documents
// ("other.xmi#id"), kept as the file gave them.
struct Slot {
  int feature = -1;
  std::vector<std::string> texts;
  std::vector<int32_t> targets;
  std::vector<std::string> hrefs;
};

struct ImageObject {
  int cls = -1;
  int handle = 0;        // in the store, once there
  std::string id, uuid;  // xmi.id and xmi.uuid: kept from the file, written back
  int container = -1;    // the object holding it as a part, or -1
  std::vector<Slot> slots;  // in the order of the class's features
  std::string extension;    // XMI.extension elements it held, as XML
  Slot* slot(int feature);
  const Slot* slot(int feature) const;
};

struct Image {
  std::vector<ImageObject> objects;
  std::string contentExtension;  // XMI.extension elements directly in XMI.content
  std::string extensions;        // XMI.extensions after XMI.content
};

// One line per class that has objects, "count\tQualified::Name", sorted by
// name, then "total\tN": the census of a model.
std::string census(const Metamodel& m, const Image& image);

// A text of the whole model in which places stand for objects, so that two
// images of the same model give the same text: the test of "the same model".
std::string fingerprint(const Metamodel& m, const Image& image);

}  // namespace xmi::models

#endif
