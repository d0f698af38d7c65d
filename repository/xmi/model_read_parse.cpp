// The parse of a model document: the scanner's events made into staging
// records (objects, values as text, references by id, association
// elements) with the position of each, nothing resolved yet.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model_read.hpp"
#include "xmi_text.hpp"

namespace xmi::models {

namespace {

bool isSpace(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

std::string qualified(std::string_view prefix, std::string_view local) {
  return prefix.empty() ? std::string(local) : std::string(prefix) + ":" + std::string(local);
}

void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "='";
  std::string repo;
  appendRepositoryForm(repo, value);
  appendEscaped(out, repo);
  out += '\'';
}

}  // namespace

ModelReader::ModelReader(const Metamodel& m, std::string document, bool skipUnknown)
    : m_(m), document_(std::move(document)), skipUnknown_(skipUnknown), scanner_(*this) {}

ModelReader::~ModelReader() = default;

Pos ModelReader::here() {
  xml::Position p = scanner_.tagPosition();
  return {p.line, p.col};
}

void ModelReader::failAt(std::string message, Pos pos) {
  if (failed_) return;
  failed_ = true;
  failure_ = std::move(message);
  if (pos.line) failure_ += " at " + std::to_string(pos.line) + ":" + std::to_string(pos.col);
  scanner_.stop();
}

void ModelReader::fail(std::string message) { failAt(std::move(message), here()); }

void ModelReader::warn(std::string kind) { ++warnings_[std::move(kind)]; }

std::string ModelReader::warnings() const {
  std::string out;
  for (const auto& [kind, count] : warnings_) out += kind + " (" + std::to_string(count) + ")\n";
  return out;
}

// An unknown element or attribute: refused, or with the skip option a
// warning (the element with all it holds is passed over).
void ModelReader::skip(std::string what, std::string_view name) {
  std::string kind = what + " '" + std::string(name) + "'";
  if (!skipUnknown_) return fail(kind);
  warn("skipped " + kind);
}

void ModelReader::skipElement(std::string what, std::string_view name) {
  skip(std::move(what), name);
  if (!failed_) skipDepth_ = 1;
}

bool ModelReader::feed(const char* data, size_t size, bool last) {
  if (failed_) return false;
  if (!scanner_.feed(data, size, last) && !failed_) {
    if (scanner_.failed()) {
      xml::Position p = scanner_.errorPosition();
      failAt("not well-formed XML: " + scanner_.error(), {p.line, p.col});
    }
  }
  if (!failed_ && last && !sawContent_) failAt("no XMI.content", {});
  return !failed_;
}

bool ModelReader::parseFile(int fd) {
  std::string block;
  for (;;) {
    block.resize(nextFeed());
    ssize_t n;
    size_t got = 0;
    while (got < block.size() && (n = ::read(fd, &block[got], block.size() - got)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        failAt(std::string("reading failed: ") + std::strerror(errno), {});
        return false;
      }
      got += size_t(n);
    }
    bool last = got < block.size();
    if (!feed(block.data(), got, last)) return false;
    if (last) return true;
  }
}

void ModelReader::onDoctype(std::string_view, bool, bool internalSubset) {
  if (internalSubset) fail("a DOCTYPE with an internal subset is refused (no DTD is read)");
}

void ModelReader::onEntity(std::string_view name) {
  fail("a reference to entity '" + std::string(name) + "', which is never loaded");
}

int ModelReader::prefixOfUri(std::string_view uri, std::string_view xmlPrefix) {
  if (uri.empty()) return -1;
  std::string key(uri);
  auto it = uriPrefix_.find(key);
  if (it != uriPrefix_.end()) return it->second;
  // Writers choose the URI ("org.omg.xmi.namespace.UML", "omg.org/UML1.3"):
  // its last part names the prefix of the metamodel, or the prefix itself does.
  size_t cut = uri.find_last_of("./:#");
  std::string_view last = cut == std::string_view::npos ? uri : uri.substr(cut + 1);
  int p = m_.prefixNamed(last);
  if (p < 0) p = m_.prefixNamed(xmlPrefix);
  if (p < 0 && m_.prefixes.size() == 1) p = 0;
  if (p < 0) p = -2;
  return uriPrefix_[key] = p;
}

template <class Compute>
int ModelReader::memoized(Compute compute) {
  Memo& slot = memo_[std::hash<std::string>()(key_) & (memo_.size() - 1)];
  if (slot.used && slot.key == key_) return slot.value;
  slot.value = compute();
  slot.key = key_;
  slot.used = true;
  return slot.value;
}

int ModelReader::classOfName(std::string_view uri, std::string_view prefix, std::string_view local) {
  key_.assign("c");
  key_.append(uri).append(1, '\x01').append(prefix).append(1, '\x01').append(local);
  return memoized([&] {
    int p = prefixOfUri(uri, prefix);
    return p == -2 ? -1 : m_.classNamed(p, local);
  });
}

// A feature element of an object of class cls: "Class.feature" (or XMI
// 1.0's "Package.Class.feature"), the class the object's or a supertype.
int ModelReader::featureOfName(int cls, std::string_view uri, std::string_view prefix, std::string_view local) {
  key_.assign("f").append(std::to_string(cls)).append(1, '\x01');
  key_.append(uri).append(1, '\x01').append(prefix).append(1, '\x01').append(local);
  return memoized([&] {
    size_t dot = local.rfind('.');
    if (dot == std::string_view::npos || (uri.empty() && local.substr(0, 4) == "XMI.")) return -1;
    int p = prefixOfUri(uri, prefix);
    int declaring = p == -2 ? -1 : m_.classNamed(p, local.substr(0, dot));
    if (declaring < 0 || !m_.isA(cls, declaring)) return -1;
    int f = m_.featureNamed(cls, declaring, local.substr(dot + 1));
    return f < 0 ? -1 : m_.canonical(cls, f);
  });
}

int ModelReader::attributeFeature(int cls, std::string_view name) {
  key_.assign("a").append(std::to_string(cls)).append(1, '\x01').append(name);
  return memoized([&] {
    int f = m_.featureNamed(cls, -1, name);
    return f < 0 ? -1 : m_.canonical(cls, f);
  });
}

void ModelReader::onStartTag(std::string_view uri, std::string_view prefix, std::string_view local,
                             const xml::Attribute* a, size_t n) {
  // Skipped elements count: the depth is bounded whatever is read past.
  if (stack_.size() + size_t(skipDepth_) >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
  if (skipDepth_) {
    ++skipDepth_;
    return;
  }
  // The element's name as the file writes it, for the messages and the
  // XML kept: in a member, so that it takes no allocation of its own.
  qname_.assign(prefix);
  if (!prefix.empty()) qname_ += ':';
  qname_ += local;
  std::string_view qname = qname_;
  if (stack_.empty()) return startRoot(uri, local, a, n);
  Open& top = stack_.back();
  switch (top.kind) {
    case Frame::Root:
      return startInRoot(uri, local, qname, a, n);
    case Frame::Content:
      if (uri.empty() && local == "XMI.extension")
        return startCapture(&image_.contentExtension, qname, uri, prefix, a, n);
      if (uri.empty() && local.substr(0, 4) == "XMI.") return skipElement("element", qname);
      if (int cls = classOfName(uri, prefix, local); cls >= 0) return startObject(cls, -1, -1, a, n, qname);
      if (m_.associationNamed(prefixOfUri(uri, prefix), local) >= 0) {
        StLink link{m_.associationNamed(prefixOfUri(uri, prefix), local), {}, here()};
        links_.push_back(std::move(link));
        stack_.push_back({Frame::Link, int(links_.size()) - 1});
        return;
      }
      return skipElement("unknown element", qname);
    case Frame::Object:
      return startInObject(uri, prefix, local, qname, a, n);
    case Frame::Feature:
      return startInFeature(uri, local, qname, a, n);
    case Frame::Link: {
      int named = classOfName(uri, prefix, local);
      StRef r{-1, -1, -1, named, 0, 0, 0, here()};
      if (named < 0) return skipElement("unknown element", qname);
      if (!refAttributes(a, n, r)) return;
      if (!r.by) return fail("an end of an association element without xmi.idref, href or xmi.uuidref");
      links_[top.object].ends.push_back(std::move(r));
      stack_.push_back({Frame::Ref});
      return;
    }
    case Frame::Ref:
      return fail("element '" + std::string(qname) + "' inside a reference");
    case Frame::Capture: {
      std::string* into = top.capture;
      return startCapture(into, qname, uri, prefix, a, n);
    }
    case Frame::Skip:
      return;
  }
}

void ModelReader::startRoot(std::string_view uri, std::string_view local, const xml::Attribute* a, size_t n) {
  if (!uri.empty() || local != "XMI") return fail("the root is not XMI");
  std::string_view version;
  for (size_t i = 0; i < n; ++i)
    if (a[i].uri.empty() && (a[i].local == "xmi.version" || (version.empty() && a[i].local == "version")))
      version = a[i].value;
  if (version != "1.0" && version != "1.1" && version != "1.2")
    return fail("XMI version '" + std::string(version) + "' is none of 1.0, 1.1, 1.2");
  stack_.push_back({Frame::Root});
}

void ModelReader::startInRoot(std::string_view uri, std::string_view local, std::string_view qname,
                              const xml::Attribute* a, size_t n) {
  if (uri.empty() && local == "XMI.content") {
    sawContent_ = true;
    stack_.push_back({Frame::Content});
    return;
  }
  if (uri.empty() && local == "XMI.extensions") return startCapture(&image_.extensions, qname, uri, "", a, n);
  if (uri.empty() && local == "XMI.difference") return fail("XMI.difference is not supported");
  // The header and anything else of XMI's own at the root: passed over.
  if (uri.empty() && local.substr(0, 4) == "XMI.") {
    skipDepth_ = 1;
    return;
  }
  skipElement("unknown element", qname);
}

void ModelReader::startCapture(std::string* into, std::string_view qname, std::string_view uri,
                               std::string_view prefix, const xml::Attribute* a, size_t n) {
  std::string& out = *into;
  out += '<';
  out += qname;
  // Each element declares the namespaces it uses, so that the piece stands
  // on its own wherever it is written back.
  if (!uri.empty()) appendAttribute(out, prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix), uri);
  for (size_t i = 0; i < n; ++i) {
    std::string name = qualified(a[i].prefix, a[i].local);
    if (!a[i].uri.empty() && a[i].prefix != "xml" && a[i].prefix != prefix)
      appendAttribute(out, "xmlns:" + std::string(a[i].prefix), a[i].uri);
    appendAttribute(out, name, a[i].value);
  }
  out += '>';
  stack_.push_back({Frame::Capture, -1, -1, false, into});
  stack_.back().feature = int(out.size());  // where the content starts: "<x>" becomes "<x/>" when empty
}

void ModelReader::startObject(int cls, int parent, int feature, const xml::Attribute* a, size_t n,
                              std::string_view qname) {
  // A tool of UML 1.3 makes States, which the metamodel says are abstract:
  // read, with a warning, rather than lose them.
  if (m_.classes[cls].abstract) warn("objects of the abstract class '" + m_.classes[cls].qualified + "'");
  int object = int(image_.objects.size());
  image_.objects.push_back({});
  image_.objects.back().cls = cls;
  // Room for the values its attributes give and a few elements, so that
  // its slots do not grow one at a time.
  image_.objects.back().slots.reserve(n + 2);
  objectPos_.push_back(here());
  if (parent >= 0) refs_.push_back({parent, feature, object, -1, 0, 0, 0, here()});
  for (size_t i = 0; i < n && !failed_; ++i) objectAttribute(object, a[i], qname);
  if (failed_) return;
  stack_.push_back({Frame::Object, object});
}

void ModelReader::objectAttribute(int object, const xml::Attribute& a, std::string_view qname) {
  ImageObject& o = image_.objects[object];
  if (!a.uri.empty()) {
    if (a.prefix == "xml") return;  // xml:space, xml:lang
    return skip("unknown attribute", qualified(a.prefix, a.local) + "' of '" + std::string(qname));
  }
  if (a.local.substr(0, 4) == "xmi.") {
    if (a.local == "xmi.id") {
      o.id = std::string(a.value);
      if (!ids_.insert(o.id, object, [this](int32_t i) { return idOf(i); }))
        fail("xmi.id '" + o.id + "' given twice");
    } else if (a.local == "xmi.uuid") {
      o.uuid = std::string(a.value);
      if (!uuids_.insert(o.uuid, object, [this](int32_t i) { return uuidOf(i); }))
        fail("xmi.uuid '" + o.uuid + "' given twice");
    } else if (a.local != "xmi.label") {
      skip("unknown attribute", std::string(a.local) + "' of '" + std::string(qname));
    }
    return;
  }
  int f = attributeFeature(o.cls, a.local);
  if (f < 0) return skip("unknown attribute", std::string(a.local) + "' of '" + std::string(qname));
  const Feature& feature = m_.features[f];
  if (feature.kind != ValueKind::Object) {
    values_.push_back({object, f, std::string(a.value), here()});
    return;
  }
  // Ids in an attribute: a single-valued link takes the whole value (an id
  // may hold a space), a multi-valued one the ids between spaces.
  auto add = [&](std::string_view id) { refs_.push_back({object, f, -1, -1, 1, keepRefId(id), id.size(), here()}); };
  if (!feature.multi()) {
    if (!a.value.empty()) add(a.value);
    return;
  }
  std::string_view v = a.value;
  size_t i = 0;
  while (i < v.size()) {
    while (i < v.size() && v[i] == ' ') ++i;
    size_t j = i;
    while (j < v.size() && v[j] != ' ') ++j;
    if (j > i) add(v.substr(i, j - i));
    i = j;
  }
}

void ModelReader::startInObject(std::string_view uri, std::string_view prefix, std::string_view local,
                                std::string_view qname, const xml::Attribute* a, size_t n) {
  int object = stack_.back().object;
  if (uri.empty() && local == "XMI.extension")
    return startCapture(&image_.objects[object].extension, qname, uri, prefix, a, n);
  int feature = featureOfName(image_.objects[object].cls, uri, prefix, local);
  if (feature < 0) {
    return skipElement("unknown element", std::string(qname) + "' in '" + m_.classes[image_.objects[object].cls].name);
  }
  Open open{Frame::Feature, object, feature};
  for (size_t i = 0; i < n; ++i) {
    if (a[i].uri.empty() && a[i].local == "xmi.value" && m_.features[feature].kind != ValueKind::Object) {
      values_.push_back({object, feature, std::string(a[i].value), here()});
      open.valueGiven = true;
    } else if (!(a[i].uri.empty() && a[i].local.substr(0, 4) == "xmi.") && a[i].prefix != "xml") {
      skip("unknown attribute", qualified(a[i].prefix, a[i].local) + "' of '" + std::string(qname));
    }
  }
  text_.clear();
  textPos_ = here();
  stack_.push_back(open);
}

// In a feature element: a reference, or an object defined in place.
void ModelReader::startInFeature(std::string_view uri, std::string_view local, std::string_view qname,
                                 const xml::Attribute* a, size_t n) {
  Open top = stack_.back();
  const Feature& f = m_.features[top.feature];
  if (f.kind != ValueKind::Object) {
    return skipElement("element", std::string(qname) + "' in the value of '" + f.name);
  }
  size_t colon = qname.find(':');
  std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
  int named = classOfName(uri, prefix, local);
  if (named < 0) return skipElement("unknown element", qname);
  StRef r{top.object, top.feature, -1, named, 0, 0, 0, here()};
  if (!refAttributes(a, n, r)) return;
  if (r.by) {
    refs_.push_back(std::move(r));
    stack_.push_back({Frame::Ref});
    return;
  }
  startObject(named, top.object, top.feature, a, n, qname);
}

// xmi.idref, href or xmi.uuidref: true with `ref` set (by 0 when none is given).
bool ModelReader::refAttributes(const xml::Attribute* a, size_t n, StRef& ref) {
  for (size_t i = 0; i < n; ++i) {
    if (!a[i].uri.empty()) continue;
    uint8_t by = a[i].local == "xmi.idref" ? 1 : a[i].local == "href" ? 2 : a[i].local == "xmi.uuidref" ? 3 : 0;
    if (!by) continue;
    ref.by = by;
    ref.idAt = keepRefId(a[i].value);
    ref.idSize = a[i].value.size();
  }
  return true;
}

void ModelReader::onEndTag() {
  if (skipDepth_) {
    --skipDepth_;
    return;
  }
  if (stack_.empty()) return;
  Open top = stack_.back();
  stack_.pop_back();
  if (top.kind == Frame::Capture) {
    std::string& out = *top.capture;
    if (int(out.size()) == top.feature) {
      out.back() = '/';
      out += '>';
    } else {
      size_t open = out.rfind('<', size_t(top.feature) - 1);
      size_t end = out.find_first_of(" />", open + 1);
      out += "</" + out.substr(open + 1, end - open - 1) + ">";
    }
  } else if (top.kind == Frame::Feature) {
    const Feature& f = m_.features[top.feature];
    if (f.kind != ValueKind::Object && !top.valueGiven) values_.push_back({top.object, top.feature, text_, textPos_});
    else if (!isSpace(text_)) failAt("text where none belongs in '" + f.name + "'", textPos_);
    text_.clear();
  } else if (top.kind == Frame::Link) {
    if (links_[top.object].ends.size() % 2) failAt("an association element holds an odd number of ends",
                                                    links_[top.object].pos);
  }
}

void ModelReader::onText(std::string_view text) {
  if (skipDepth_ || stack_.empty()) return;
  Open& top = stack_.back();
  if (top.kind == Frame::Feature) {
    text_ += text;
    return;
  }
  if (top.kind == Frame::Capture) {
    std::string repo;
    appendRepositoryForm(repo, text);
    appendEscaped(*top.capture, repo);
    return;
  }
  if (!isSpace(text)) fail("text where none belongs");
}

}  // namespace xmi::models
