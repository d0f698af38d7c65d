// The tree of an Ecore file, built from our XML scanner's events.
#include "ecore_tree.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "xmi.hpp"

namespace ecore {

void Tree::expect(size_t bytes) {
  // An Ecore file has an element for about 90 of its bytes, an attribute
  // for about 30.
  nodes_.reserve(std::min(bytes / 80, size_t(1) << 24) + 16);
  attrs_.reserve(std::min(bytes / 28, size_t(1) << 24) + 16);
}

bool Tree::feed(const char* data, size_t size, bool last) {
  if (failureCode_) return false;
  if (!scanner_.feed(data, size, last) && !failureCode_ && scanner_.failed()) {
    xml::Position at = scanner_.errorPosition();
    failureCode_ = xmi::XMI_E_SYNTAX;
    failure_ = scanner_.error() + " at " + std::to_string(at.line) + ":" + std::to_string(at.col);
  }
  if (!failureCode_ && last && nodes_.empty()) failureCode_ = xmi::XMI_E_SYNTAX, failure_ = "no root element";
  return !failureCode_;
}

bool Tree::readFile(const char* path) {
  if (failureCode_) return false;
  auto refuse = [&](int code, std::string why) {
    failureCode_ = code;
    failure_ = std::move(why);
    return false;
  };
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return refuse(xmi::XMI_E_OPEN, std::string("cannot open '") + path + "': " + std::strerror(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(xmi::XMI_E_OPEN, std::string("cannot read '") + path + "': not a regular file");
  }
  expect(size_t(st.st_size));
  std::vector<char> block;
  for (;;) {
    size_t want = nextFeed();
    if (block.size() < want) block.resize(want);
    size_t got = 0;
    while (got < want) {
      ssize_t n = ::read(fd, block.data() + got, want - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int error = errno;
        ::close(fd);
        return refuse(xmi::XMI_E_IO, std::string("reading failed: ") + std::strerror(error));
      }
      if (n == 0) break;
      got += size_t(n);
    }
    if (!feed(block.data(), got, got < want)) {
      ::close(fd);
      return false;
    }
    if (got < want) break;
  }
  ::close(fd);
  return true;
}

void Tree::fail(int code, const std::string& message) {
  if (failureCode_) return;
  xml::Position at = scanner_.tagPosition();
  failureCode_ = code;
  failure_ = message + " at " + std::to_string(at.line) + ":" + std::to_string(at.col);
  scanner_.stop();
}

std::string_view Tree::keep(std::string_view s) {
  if (s.empty()) return {};
  if (blockSize_ - blockUsed_ < s.size()) {
    blockSize_ = std::max(s.size(), size_t(256) << 10);
    blocks_.emplace_back(new char[blockSize_]);
    blockUsed_ = 0;
  }
  char* at = blocks_.back().get() + blockUsed_;
  std::memcpy(at, s.data(), s.size());
  blockUsed_ += s.size();
  return {at, s.size()};
}

std::string_view Tree::name(std::string_view s) {
  if (s.empty()) return {};
  size_t h = s.size() * 31 + static_cast<unsigned char>(s[0]) * 7 + static_cast<unsigned char>(s.back());
  for (size_t probe = 0; probe < kNameSlots; ++probe) {
    std::string_view& slot = names_[(h + probe) & (kNameSlots - 1)];
    if (slot.data() == nullptr) {
      // Past half full, names are kept each time they come.
      if (namesKept_ >= kNameSlots / 2) return keep(s);
      ++namesKept_;
      return slot = keep(s);
    }
    if (slot == s) return slot;
  }
  return keep(s);
}

void Tree::onStartTag(std::string_view uri, std::string_view, std::string_view local,
                      const xml::Attribute* attributes, size_t count) {
  if (open_.size() >= kMaxDepth) return fail(xmi::XMI_E_FORBIDDEN, "elements nested deeper than 256");
  Node n;
  n.uri = name(uri);
  n.local = name(local);
  n.pos = scanner_.tagPosition();
  n.firstAttr = uint32_t(attrs_.size());
  n.attrCount = uint32_t(count);
  for (size_t i = 0; i < count; ++i)
    attrs_.push_back({name(attributes[i].uri), name(attributes[i].local), keep(attributes[i].value)});
  if (keepText_)
    for (size_t i = 0; i < count; ++i) {
      const xml::Attribute& a = attributes[i];
      if (a.local != "type" || (a.uri != "http://www.w3.org/2001/XMLSchema-instance" && a.uri != "http://www.omg.org/XMI"))
        continue;
      size_t colon = a.value.find(':');
      n.typeUri = name(scanner_.namespaceOfPrefix(colon == std::string_view::npos ? std::string_view() : a.value.substr(0, colon)));
    }
  uint32_t self = uint32_t(nodes_.size());
  if (!open_.empty()) {
    n.parent = open_.back();
    Node& p = nodes_[open_.back()];
    p.text = {};  // the blanks before its first child
    if (p.lastChild == kNoNode) p.firstChild = self;
    else nodes_[p.lastChild].nextSibling = self;
    p.lastChild = self;
  }
  nodes_.push_back(n);
  open_.push_back(self);
}

void Tree::onEndTag() {
  if (!open_.empty()) open_.pop_back();
}

void Tree::onText(std::string_view text) {
  if (!keepText_ || open_.empty()) return;
  Node& n = nodes_[open_.back()];
  if (n.firstChild != kNoNode) return;  // the text of an element of text alone: a value
  n.text = n.text.empty() ? keep(text) : keep(std::string(n.text) + std::string(text));
}

void Tree::onDoctype(std::string_view, bool, bool internalSubset) {
  if (internalSubset) fail(xmi::XMI_E_FORBIDDEN, "a DOCTYPE with an internal subset");
}

void Tree::onEntity(std::string_view name) {
  fail(xmi::XMI_E_FORBIDDEN, "a reference to entity '" + std::string(name) + "', which is never expanded");
}

}  // namespace ecore
