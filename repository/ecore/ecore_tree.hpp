// An Ecore file as the reader first holds it: its elements in a tree, in
// document order, with their attributes (Ecore files are small: a
// metamodel, not a model).  Names and values are kept in blocks that never
// move, so that the views into them stay valid as long as the tree.  Built
// by our XML scanner, which reads no DTD, expands no entity and opens
// nothing; the tree is at most kMaxDepth deep.
#ifndef ECORE_TREE_HPP
#define ECORE_TREE_HPP

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml_scanner.hpp"

namespace ecore {

inline constexpr uint32_t kNoNode = UINT32_MAX;

// An attribute by namespace (empty: none) and local name: xsi:type is
// {kXsiNs, "type"}.
struct Attr {
  std::string_view uri, local, value;
};

struct Node {
  std::string_view uri, local;  // the element's namespace and local name
  uint32_t parent = kNoNode, firstChild = kNoNode, nextSibling = kNoNode, lastChild = kNoNode;
  uint32_t firstAttr = 0, attrCount = 0;
  xml::Position pos;
  std::string_view typeUri;  // with keepText: the namespace of its xsi:type's prefix
  std::string_view text;  // with keepText: its text, when it has no child element
};

class Tree : private xml::Handler {
 public:
  static constexpr size_t kMaxDepth = 256;
  Tree() : scanner_(*this) {}
  // Makes room, once, for about what a document of this many bytes holds.
  void expect(size_t bytes);
  // Keeps the text directly inside each element (a model's multi-valued
  // attributes are elements of text; an Ecore file's texts are all blanks).
  void keepText() { keepText_ = true; }
  // Parses the next bytes, `last` with the end; false once it failed.
  bool feed(const char* data, size_t size, bool last);
  // Parses a whole file, read in feeds of nextFeed(): a regular file only
  // (opened non-blocking, so that a FIFO without writer returns at once).
  // False when it cannot be read (failure() says why, failureCode() is
  // XMI_E_OPEN or XMI_E_IO) or does not parse.
  bool readFile(const char* path);
  // The largest feed worth giving next.
  size_t nextFeed() const { return std::max(xml::Scanner::kBlock, scanner_.pending()); }
  int failureCode() const { return failureCode_; }
  const std::string& failure() const { return failure_; }  // with " at line:col" when it has a place

  const std::vector<Node>& nodes() const { return nodes_; }  // [0] is the root
  const Node& node(uint32_t n) const { return nodes_[n]; }
  const std::vector<Attr>& attrs() const { return attrs_; }  // a node's are [firstAttr, firstAttr + attrCount)
  // The value of the attribute of no namespace named so (or of namespace
  // `ns`), or nullptr.
  const std::string_view* attr(uint32_t n, std::string_view name, std::string_view ns = {}) const {
    const Node& x = nodes_[n];
    for (uint32_t i = x.firstAttr; i < x.firstAttr + x.attrCount; ++i)
      if (attrs_[i].local == name && attrs_[i].uri == ns) return &attrs_[i].value;
    return nullptr;
  }

 private:
  void onStartTag(std::string_view uri, std::string_view prefix, std::string_view local,
                  const xml::Attribute* attributes, size_t count) override;
  void onEndTag() override;
  void onText(std::string_view text) override;
  void onDoctype(std::string_view name, bool externalDtd, bool internalSubset) override;
  void onEntity(std::string_view name) override;
  void fail(int code, const std::string& message);
  std::string_view keep(std::string_view s);

  xml::Scanner scanner_;
  std::vector<Node> nodes_;
  std::vector<Attr> attrs_;
  std::vector<uint32_t> open_;
  std::vector<std::unique_ptr<char[]>> blocks_;  // the kept bytes
  size_t blockUsed_ = 0, blockSize_ = 0;
  // The namespaces and names seen, each kept once: slots by hash, probed
  // in turn (a file uses a few dozen).
  static constexpr size_t kNameSlots = 256;
  std::string_view names_[kNameSlots];
  size_t namesKept_ = 0;
  std::string_view name(std::string_view s);
  int failureCode_ = 0;
  std::string failure_;
  bool keepText_ = false;
};

}  // namespace ecore

#endif
