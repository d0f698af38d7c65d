// The reader of a model document (XMI 1.0, 1.1, 1.2 as other tools write
// them) into an Image, by phase: the parse into staging records
// (model_read_parse.cpp), then the resolution of ids, values and links
// and the checks of the whole file (model_read_resolve.cpp).  It changes
// nothing in the repository: the store takes the image afterwards, whole.
#ifndef XMI_MODEL_READ_HPP
#define XMI_MODEL_READ_HPP

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model_image.hpp"
#include "model_meta.hpp"
#include "model_tables.hpp"
#include "xml_scanner.hpp"

namespace xmi::models {

struct Pos {
  uint32_t line = 0, col = 0;
};

class ModelReader : private xml::Handler {
 public:
  // `document` is the file's name as other documents' hrefs name it
  // ("other.xmi"); `skipUnknown` makes unknown elements and attributes
  // warnings instead of refusals.
  ModelReader(const Metamodel& m, std::string document, bool skipUnknown);
  ~ModelReader() override;

  size_t nextFeed() const { return std::max(xml::Scanner::kBlock, scanner_.pending()); }
  bool feed(const char* data, size_t size, bool last);
  bool parseFile(int fd);

  // After the parse: ids, values and links resolved and checked into the
  // image.  False on failure.
  bool resolve(Image& out);

  // The reason of a failure, with its line:column when it has one.
  const std::string& failure() const { return failure_; }
  // One line per kind of thing skipped, with its count.
  std::string warnings() const;

 private:
  enum class Frame : uint8_t { Root, Content, Object, Feature, Ref, Link, Skip, Capture };
  struct Open {
    Frame kind;
    int object = -1;   // Object, Feature: the object; Link: index into links_
    int feature = -1;  // Feature
    bool valueGiven = false;
    std::string* capture = nullptr;  // Capture: where the XML goes
  };
  // What the file stages before anything is resolved.
  struct StValue {
    int32_t object, feature;
    std::string text;
    Pos pos;
  };
  struct StRef {
    int32_t object, feature;
    int32_t target;  // a nested object, or -1: by its id
    int32_t named;   // the class the child element names, or -1
    uint8_t by;      // 0 nested, 1 xmi.idref, 2 href, 3 xmi.uuidref
    size_t idAt, idSize;  // the id it gives, in refIds_
    Pos pos;
  };
  struct StLink {
    int32_t assoc;
    std::vector<StRef> ends;
    Pos pos;
  };

  // ---- the scanner's events (model_read_parse.cpp) ----
  void onStartTag(std::string_view uri, std::string_view prefix, std::string_view local,
                  const xml::Attribute* attributes, size_t count) override;
  void onEndTag() override;
  void onText(std::string_view text) override;
  void onDoctype(std::string_view name, bool externalDtd, bool internalSubset) override;
  void onEntity(std::string_view name) override;

  void startRoot(std::string_view uri, std::string_view local, const xml::Attribute* a, size_t n);
  void startInRoot(std::string_view uri, std::string_view local, std::string_view qname, const xml::Attribute* a,
                   size_t n);
  void startObject(int cls, int parent, int feature, const xml::Attribute* a, size_t n, std::string_view qname);
  void startInObject(std::string_view uri, std::string_view prefix, std::string_view local, std::string_view qname,
                     const xml::Attribute* a, size_t n);
  void startInFeature(std::string_view uri, std::string_view local, std::string_view qname,
                      const xml::Attribute* a, size_t n);
  void startCapture(std::string* into, std::string_view qname, std::string_view uri, std::string_view prefix,
                    const xml::Attribute* a, size_t n);
  void objectAttribute(int object, const xml::Attribute& a, std::string_view qname);
  bool refAttributes(const xml::Attribute* a, size_t n, StRef& ref);
  void skip(std::string what, std::string_view name);
  void skipElement(std::string what, std::string_view name);

  // The prefix of the metamodel that a namespace URI stands for (-1: none,
  // -2: a namespace that is none of the metamodel's).
  int prefixOfUri(std::string_view uri, std::string_view xmlPrefix);
  int classOfName(std::string_view uri, std::string_view prefix, std::string_view local);

  // ---- failures and warnings ----
  void fail(std::string message);
  void failAt(std::string message, Pos pos);
  Pos here();
  void warn(std::string kind);

  // ---- the resolution (model_read_resolve.cpp) ----
  bool value(const StValue& v, Image& image);
  bool link(int object, int feature, int target, Pos pos, Image& image);
  bool ref(const StRef& r, Image& image);
  int target(const StRef& r, std::string& external);
  bool cycles(const Image& image);

  // A memo of the names the file uses (a file repeats them): what the key
  // in key_ gave the last time (a class, a feature, -1 for none).
  struct Memo {
    std::string key;
    int value = -1;
    bool used = false;
  };
  template <class Compute>
  int memoized(Compute compute);
  int featureOfName(int cls, std::string_view uri, std::string_view prefix, std::string_view local);
  int attributeFeature(int cls, std::string_view name);

  const Metamodel& m_;
  std::vector<Memo> memo_ = std::vector<Memo>(4096);
  std::string key_, qname_;
  std::string document_;
  bool skipUnknown_;
  xml::Scanner scanner_;
  bool failed_ = false;
  std::string failure_;
  std::map<std::string, size_t> warnings_;

  std::vector<Open> stack_;
  int skipDepth_ = 0;  // inside a skipped element: its depth
  std::string text_;   // the text of the feature element at hand
  Pos textPos_;
  bool sawContent_ = false;

  Image image_;
  std::vector<Pos> objectPos_;
  std::vector<StValue> values_;
  std::vector<StRef> refs_;
  // The ids the references give, one after the other: no string of its own
  // for each of the million references of a large model.
  std::string refIds_;
  size_t keepRefId(std::string_view id) {
    refIds_ += id;
    return refIds_.size() - id.size();
  }
  std::string_view refId(const StRef& r) const { return std::string_view(refIds_).substr(r.idAt, r.idSize); }
  std::vector<StLink> links_;
  LinkSet linked_;
  std::unordered_map<std::string, int> uriPrefix_;
  // xmi.id and xmi.uuid to places in the image; the texts stay in the objects.
  IdTable ids_, uuids_;
  std::string_view idOf(int32_t object) const { return image_.objects[size_t(object)].id; }
  std::string_view uuidOf(int32_t object) const { return image_.objects[size_t(object)].uuid; }

  static constexpr size_t kMaxDepth = 256;
};

}  // namespace xmi::models

#endif
