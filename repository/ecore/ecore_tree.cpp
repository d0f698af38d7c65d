// The tree of an Ecore file, built from our XML scanner's events.
#include "ecore_tree.hpp"

#include "xmi.hpp"

namespace ecore {

bool Tree::feed(const char* data, size_t size, bool last) {
  if (failure_.code) return false;
  if (!scanner_.feed(data, size, last) && !failure_.code) {
    if (scanner_.failed()) {
      xml::Position at = scanner_.errorPosition();
      failure_ = {xmi::XMI_E_SYNTAX, scanner_.error() + " at " + std::to_string(at.line) + ":" + std::to_string(at.col)};
    }
  }
  if (!failure_.code && last && nodes_.empty()) failure_ = {xmi::XMI_E_SYNTAX, "no root element"};
  return !failure_.code;
}

void Tree::fail(int code, const std::string& message) {
  if (failure_.code) return;
  xml::Position at = scanner_.tagPosition();
  failure_ = {code, message + " at " + std::to_string(at.line) + ":" + std::to_string(at.col)};
  scanner_.stop();
}

void Tree::onStartTag(std::string_view uri, std::string_view, std::string_view local,
                      const xml::Attribute* attributes, size_t count) {
  if (open_.size() >= kMaxDepth) return fail(xmi::XMI_E_FORBIDDEN, "elements nested deeper than 256");
  Node n;
  n.uri = uri;
  n.local = local;
  n.pos = scanner_.tagPosition();
  n.attrs.reserve(count);
  for (size_t i = 0; i < count; ++i)
    n.attrs.push_back({std::string(attributes[i].uri), std::string(attributes[i].local), std::string(attributes[i].value)});
  uint32_t self = uint32_t(nodes_.size());
  if (!open_.empty()) {
    n.parent = open_.back();
    nodes_[open_.back()].children.push_back(self);
  }
  nodes_.push_back(std::move(n));
  open_.push_back(self);
}

void Tree::onEndTag() {
  if (!open_.empty()) open_.pop_back();
}

void Tree::onDoctype(std::string_view, bool externalDtd, bool internalSubset) {
  externalDtd_ = externalDtd;
  if (internalSubset) fail(xmi::XMI_E_FORBIDDEN, "a DOCTYPE with an internal subset");
}

void Tree::onEntity(std::string_view name) {
  fail(xmi::XMI_E_FORBIDDEN, "a reference to entity '" + std::string(name) + "', which is never expanded");
}

}  // namespace ecore
