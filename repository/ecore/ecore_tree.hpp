// An Ecore file as the reader first holds it: the elements of Ecore's
// namespaces and of no namespace, with their attributes, in a tree (Ecore
// files are small: a metamodel, not a model).  Built by our XML scanner,
// which reads no DTD, expands no entity and opens nothing; the tree is at
// most kMaxDepth deep.
#ifndef ECORE_TREE_HPP
#define ECORE_TREE_HPP

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xml_scanner.hpp"

namespace ecore {

struct Node {
  std::string uri, local;  // the element's namespace and local name
  // Attributes by namespace and local name: xsi:type is {kXsiNs, "type"}.
  struct Attr {
    std::string uri, local, value;
  };
  std::vector<Attr> attrs;
  std::vector<uint32_t> children;
  uint32_t parent = UINT32_MAX;
  xml::Position pos;

  // The value of the attribute of no namespace named so, or nullptr.
  const std::string* attr(std::string_view name) const {
    for (const Attr& a : attrs)
      if (a.uri.empty() && a.local == name) return &a.value;
    return nullptr;
  }
  const std::string* attr(std::string_view ns, std::string_view name) const {
    for (const Attr& a : attrs)
      if (a.uri == ns && a.local == name) return &a.value;
    return nullptr;
  }
};

struct TreeFailure {
  int code = 0;
  std::string message;  // with " at line:col" when it has a place
};

class Tree : private xml::Handler {
 public:
  static constexpr size_t kMaxDepth = 256;
  Tree() : scanner_(*this) {}
  // Parses the next bytes, `last` with the end; false once it failed.
  bool feed(const char* data, size_t size, bool last);
  // The largest feed worth giving next.
  size_t nextFeed() const { return std::max(xml::Scanner::kBlock, scanner_.pending()); }
  const std::vector<Node>& nodes() const { return nodes_; }  // [0] is the root
  const TreeFailure& failure() const { return failure_; }

 private:
  void onStartTag(std::string_view uri, std::string_view prefix, std::string_view local,
                  const xml::Attribute* attributes, size_t count) override;
  void onEndTag() override;
  void onText(std::string_view) override {}
  void onDoctype(std::string_view name, bool externalDtd, bool internalSubset) override;
  void onEntity(std::string_view name) override;
  void fail(int code, const std::string& message);

  xml::Scanner scanner_;
  std::vector<Node> nodes_;
  std::vector<uint32_t> open_;
  TreeFailure failure_;
  bool externalDtd_ = false;
};

}  // namespace ecore

#endif
