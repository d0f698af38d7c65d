// Models as EMF's XMI: a model extent's image (model_image.hpp) written as
// the XMI 2 EMF writes of dynamic objects of the Ecore packages our Ecore
// writer makes of the metamodel, and EMF's XMI of such a model read into
// an image.  Classes go by the nsURI of their EPackage and their EClass
// name, features by their Ecore names (ecore_mapping.hpp), so that EMF
// loads what we write with the .ecore we write, and we read what it saves.
// docs/ecore.md, "Models as EMF's XMI", gives the form.
#ifndef ECORE_MODEL_EMF_HPP
#define ECORE_MODEL_EMF_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model_image.hpp"
#include "model_interchange.hpp"
#include "model_meta.hpp"

namespace ecore::emf {

using xmi::models::Image;
using xmi::models::Metamodel;

// How a feature of the metamodel's view is an EStructuralFeature.
enum class Kind : unsigned char {
  None,         // no Ecore feature: an association end no Reference exposes
  Attribute,    // an EAttribute: data values
  Containment,  // an EReference holding its objects as parts: nested elements
  Reference,    // an EReference of plain links (a class-typed Attribute too): ids
  Container,    // the opposite of a containment: given by the nesting, never written
  Opaque,       // an EAttribute of a data type EMF holds as java.lang.Object (a structure,
                // a sequence, ...), whose text EMF cannot load: left out when writing
};

struct EPackageName {
  std::string uri, prefix;  // prefix: the EPackage's nsPrefix, made unique in the file
};

// The Ecore names of a view's classes and features.
struct Names {
  std::vector<EPackageName> packages;
  std::vector<int> classPackage;          // by view class: its EPackage, -1 for a class with none
  std::vector<std::string> className;     // by view class: its EClass name
  std::vector<std::string> featureName;   // by view feature: its Ecore name
  std::vector<Kind> featureKind;          // by view feature

  // Built from the view and the package names of ecore::packageNamespace.
  bool build(const Metamodel& m, std::string& reason);
  // The class of that EPackage nsURI and EClass name, -1 when none.
  int classNamed(std::string_view uri, std::string_view name) const;
  // The Ecore feature of objects of class `cls` of that name (the class's
  // own over an inherited one), -1 when none.
  int featureNamed(const Metamodel& m, int cls, std::string_view name) const;

 private:
  std::unordered_map<std::string, int> classByKey_;  // "nsURI#Name"
  std::vector<std::unordered_map<std::string, int>> featureByName_;  // by class: Ecore name -> feature
};

// Whether a single data value is what EMF leaves out: Ecore's default of
// the feature's type (false, 0, the first literal).
bool isDefault(const Metamodel& m, int feature, const std::string& text);

// Which objects EMF's form holds: those of a concrete class with an EClass
// whose container, if any, it holds (EMF makes no object of an abstract
// class, which the UML 1.3 library writes).
std::vector<bool> heldObjects(const Metamodel& m, const Names& names, const Image& image);

// The xmi:id each object is written with: the image's (documentIds), one
// made by place for an id that cannot stand in a list of ids.
std::vector<std::string> emfIds(const Image& image);

// Appends the document to `out`; false with `reason` when a text cannot be
// held by XML.  `warnings` gets a line per kind of link EMF's form cannot
// hold (an association no Reference exposes, a link into another
// document), with its count.
bool writeImage(const Metamodel& m, const Names& names, const Image& image, std::string& out, std::string& reason,
                std::string& warnings);
// The same, saved to `path` whole or not at all; 0 or a negative xmi::Code.
int saveImage(const Metamodel& m, const Names& names, const Image& image, const char* path, std::string& reason,
              std::string& warnings);

// Reads EMF's XMI of a model of the metamodel at `path` (a regular file
// only, nothing else opened; no DTD, no entity, at most 256 elements deep)
// into `out`: xmi:id and fragment paths, hrefs naming the file itself,
// xsi:type.  Options as the XMI reader's (kSkipUnknown).
xmi::models::ReadResult readFile(const Metamodel& m, const Names& names, const char* path, int options, Image& out);
xmi::models::ReadResult readBytes(const Metamodel& m, const Names& names, const char* data, size_t size,
                                  const std::string& document, int options, Image& out);

// Whether the bytes begin an XMI 2 document (an xmi:XMI root of XMI 2's
// namespace, or a root with xmi:version="2.0"): how a caller tells EMF's
// XMI from XMI 1.x by content.
bool looksLikeXmi2(std::string_view head);

// A canonical text of the model in EMF's terms, one line per object
// ("id nsURI#EClass") and per feature with values ("  name: 'text' #id"),
// each feature's values sorted, defaults left out, lines sorted: the text
// EMF's side of the check (EmfModelCheck.java) makes of what it loaded.
std::string canonicalDump(const Metamodel& m, const Names& names, const Image& image);

}  // namespace ecore::emf

#endif
