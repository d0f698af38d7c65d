// The reader of EMF's XMI of a model: the file as a tree (ecore_tree.hpp:
// our scanner, no DTD, no entity, at most 256 deep), then its objects in
// document order into an image.  A first pass makes every object, its data
// values and its parts; links wait until every object is known, then go by
// xmi:id or by fragment path (`//@ownedElement.0/@feature.2`, `/1/@x`),
// a link into the file itself by its href.  Every link is then held at
// both of its ends, as the image wants, each end in the file's order where
// the file gives that end.  Nothing is kept from a file that fails.
#include "model_emf.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "ecore_mapping.hpp"
#include "ecore_tree.hpp"
#include "model_values.hpp"
#include "xmi.hpp"

namespace ecore::emf {

using xmi::models::Feature;
using xmi::models::ImageObject;
using xmi::models::ReadResult;
using xmi::models::Slot;

namespace {

struct Failure {
  int code;
  std::string message;
};

// A link of an association as the file gives it at one end: the objects at
// its two ends, the end whose object's feature holds it, and its place in
// the file.
struct LinkSeen {
  int association, x0, x1, side;
  int holder, feature, target;
  size_t seq;
};

class Reader {
 public:
  Reader(const Metamodel& m, const Names& names, const Tree& tree, const std::string& document, int options)
      : m_(m), names_(names), tree_(tree), document_(document), skipUnknown_(options & xmi::models::kSkipUnknown) {}

  void run(Image& out, std::string& warnings);

 private:
  struct PendingLink {
    int object, feature;  // the Ecore feature named
    std::string_view ref;
    uint32_t node;
    bool typeWord = false;  // could be the type of the next word
  };

  std::string at(uint32_t node) const {
    const xml::Position& p = tree_.node(node).pos;
    return " at " + std::to_string(p.line) + ":" + std::to_string(p.col);
  }
  [[noreturn]] void fail(int code, const std::string& what, uint32_t node) const { throw Failure{code, what + at(node)}; }
  void unknown(const std::string& what, uint32_t node) {
    if (!skipUnknown_) fail(xmi::XMI_E_UNKNOWN, what, node);
    ++skipped_[what.substr(0, what.find(" '"))];
  }

  int classOfNode(uint32_t node, int declared);
  void object(uint32_t node, int cls, int parent, int feature);
  void value(int o, int f, std::string_view text, uint32_t node);
  void link(int o, int f, int target);
  void holdLinks();
  int resolve(const PendingLink& p);
  int slotOf(int o, int f);

  const Metamodel& m_;
  const Names& names_;
  const Tree& tree_;
  const std::string& document_;
  bool skipUnknown_;
  std::vector<ImageObject> objects_;
  std::vector<int> roots_;
  std::unordered_map<std::string_view, int> ids_;
  std::vector<int> partOf_;  // by object: the containment named that holds it, -1 at the top
  // (object, containment named) -> its parts in order: made when a fragment path needs it.
  std::map<std::pair<int, int>, std::vector<int>> parts_;
  bool partsMade_ = false;
  std::vector<PendingLink> pending_;
  // Links of associations, by their ends' objects: which ends' slots hold them.
  std::vector<LinkSeen> links_;
  std::map<std::string, size_t> skipped_;
};

int Reader::slotOf(int o, int f) {
  ImageObject& obj = objects_[size_t(o)];
  for (size_t i = 0; i < obj.slots.size(); ++i)
    if (obj.slots[i].feature == f) return int(i);
  obj.slots.push_back(Slot{f, {}, {}, {}});
  return int(obj.slots.size()) - 1;
}

// The class of an object's element: its xsi:type, else the element's own
// name at the top, else the type of the containment holding it.
int Reader::classOfNode(uint32_t node, int declared) {
  const Node& n = tree_.node(node);
  const std::string_view* type = tree_.attr(node, "type", kXsiNs);
  if (!type) type = tree_.attr(node, "type", kXmiNs);
  int cls = -1;
  std::string named;
  if (type) {
    size_t colon = type->find(':');
    std::string_view local = colon == std::string_view::npos ? *type : type->substr(colon + 1);
    cls = names_.classNamed(n.typeUri, local);
    named = std::string(*type);
  } else if (declared < 0) {
    cls = names_.classNamed(n.uri, n.local);
    named = std::string(n.local);
  } else {
    cls = declared;
  }
  if (cls < 0) unknown("an object of an unknown class '" + named + "'", node);
  return cls;
}

void Reader::value(int o, int f, std::string_view text, uint32_t node) {
  std::string held, why;
  const Feature& feature = m_.features[size_t(f)];
  if (!xmi::models::normalizeValue(m_, feature, text, held, why))
    fail(xmi::XMI_E_VALUE, "'" + std::string(text) + "' for " + feature.name + ": " + why, node);
  Slot& s = objects_[size_t(o)].slots[size_t(slotOf(o, f))];
  if (!feature.multi() && !s.texts.empty()) fail(xmi::XMI_E_VALUE, "a second value of " + feature.name, node);
  s.texts.push_back(std::move(held));
}

// A link the file gives at o's side.  Links of associations wait for
// holdLinks, which keeps each once at each end.
void Reader::link(int o, int f, int target) {
  int c = m_.canonical(objects_[size_t(o)].cls, f);
  const Feature& feature = m_.features[size_t(c)];
  if (feature.association < 0) {
    objects_[size_t(o)].slots[size_t(slotOf(o, c))].targets.push_back(target);
    return;
  }
  int x0 = feature.end == 0 ? target : o, x1 = feature.end == 0 ? o : target;
  links_.push_back({feature.association, x0, x1, 1 - feature.end, o, c, target, links_.size()});
}

// Each link once at each end where the file gives it, in the file's order
// there; then at the end where it does not, after those.
void Reader::holdLinks() {
  std::vector<LinkSeen> byEnds = links_;
  std::sort(byEnds.begin(), byEnds.end(), [](const LinkSeen& a, const LinkSeen& b) {
    return std::tie(a.association, a.x0, a.x1, a.seq) < std::tie(b.association, b.x0, b.x1, b.seq);
  });
  std::vector<unsigned char> kept(links_.size(), 0), lacks(links_.size(), 0);  // by seq
  for (size_t i = 0; i < byEnds.size();) {
    size_t j = i;
    int sides = 0;
    for (; j < byEnds.size() && byEnds[j].association == byEnds[i].association && byEnds[j].x0 == byEnds[i].x0 &&
           byEnds[j].x1 == byEnds[i].x1;
         ++j) {
      int side = 1 << byEnds[j].side;
      if (!(sides & side)) kept[byEnds[j].seq] = 1;
      sides |= side;
    }
    // The first seen of the link adds it at the end the file leaves out.
    if (sides != 3) lacks[byEnds[i].seq] = 1;
    i = j;
  }
  for (const LinkSeen& l : links_)
    if (kept[l.seq]) objects_[size_t(l.holder)].slots[size_t(slotOf(l.holder, l.feature))].targets.push_back(l.target);
  for (const LinkSeen& l : links_) {
    if (!lacks[l.seq]) continue;
    int e = 1 - l.side, holder = e == 0 ? l.x0 : l.x1, other = e == 0 ? l.x1 : l.x0;
    int f = m_.featureForEnd(objects_[size_t(holder)].cls, l.association, 1 - e);
    if (f >= 0) objects_[size_t(holder)].slots[size_t(slotOf(holder, f))].targets.push_back(other);
  }
}

void Reader::object(uint32_t node, int cls, int parent, int feature) {
  int o = int(objects_.size());
  objects_.emplace_back();
  objects_.back().cls = cls;
  objects_.back().container = parent;
  partOf_.push_back(feature);
  if (parent >= 0) {
    link(parent, feature, o);
  } else {
    roots_.push_back(o);
  }
  const Node& n = tree_.node(node);
  for (uint32_t i = n.firstAttr; i < n.firstAttr + n.attrCount; ++i) {
    const Attr& a = tree_.attrs()[i];
    if (a.uri == kXmiNs) {
      if (a.local == "id") {
        objects_[size_t(o)].id = std::string(a.value);
        if (!ids_.emplace(a.value, o).second) fail(xmi::XMI_E_VALUE, "xmi:id '" + std::string(a.value) + "' given twice", node);
      } else if (a.local == "uuid") {
        objects_[size_t(o)].uuid = std::string(a.value);
      }
      continue;
    }
    if (!a.uri.empty()) continue;  // xsi:type, schema locations, other tools' attributes
    if (a.local == "href") fail(xmi::XMI_E_UNSUPPORTED, "an object in another document", node);
    int f = names_.featureNamed(m_, cls, a.local);
    if (f < 0) {
      unknown("an attribute of no feature '" + std::string(a.local) + "' of " + m_.classes[size_t(cls)].qualified, node);
      continue;
    }
    if (names_.featureKind[size_t(f)] == Kind::Attribute || names_.featureKind[size_t(f)] == Kind::Opaque) {
      value(o, f, a.value, node);
      continue;
    }
    if (names_.featureKind[size_t(f)] == Kind::Containment)
      fail(xmi::XMI_E_UNSUPPORTED, "the parts of " + m_.features[size_t(f)].name + " given by reference", node);
    std::string_view list = a.value;
    for (size_t start = 0; start < list.size();) {
      size_t end = list.find_first_of(" \t\r\n", start);
      if (end == std::string_view::npos) end = list.size();
      if (end > start) {
        std::string_view word = list.substr(start, end - start);
        bool typeWord = word.find(':') != std::string_view::npos && word.find('#') == std::string_view::npos &&
                        list.find_first_not_of(" \t\r\n", end) != std::string_view::npos;
        pending_.push_back({o, f, word, node, typeWord});
      }
      start = end + 1;
    }
  }
  for (uint32_t c = n.firstChild; c != kNoNode; c = tree_.node(c).nextSibling) {
    const Node& child = tree_.node(c);
    int f = child.uri.empty() ? names_.featureNamed(m_, cls, child.local) : -1;
    if (f < 0) {
      unknown("an element of no feature '" + std::string(child.local) + "' of " + m_.classes[size_t(cls)].qualified, c);
      continue;
    }
    Kind kind = names_.featureKind[size_t(f)];
    if (kind == Kind::Attribute || kind == Kind::Opaque) {
      const std::string_view* nil = tree_.attr(c, "nil", kXsiNs);
      if (!nil || *nil != "true") value(o, f, child.text, c);
    } else if (const std::string_view* href = tree_.attr(c, "href")) {
      if (kind == Kind::Containment) fail(xmi::XMI_E_UNSUPPORTED, "a part in another document", c);
      pending_.push_back({o, f, *href, c, false});
    } else if (kind == Kind::Containment) {
      int part = classOfNode(c, m_.features[size_t(f)].type);
      if (part >= 0 && !m_.isA(part, m_.features[size_t(f)].type))
        fail(xmi::XMI_E_VALUE, "an object of " + m_.classes[size_t(part)].qualified + " in " + m_.features[size_t(f)].name, c);
      if (part >= 0) object(c, part, o, f);
    } else {
      fail(xmi::XMI_E_VALUE, "a link of " + m_.features[size_t(f)].name + " without href", c);
    }
  }
}

// The object a link names: an xmi:id, a fragment path, either after the
// file's own name and '#'; -1 for a link into another document, -2 for a
// type word before the link it types.
int Reader::resolve(const PendingLink& p) {
  std::string_view ref = p.ref;
  size_t hash = ref.find('#');
  if (hash != std::string_view::npos) {
    std::string_view doc = ref.substr(0, hash);
    size_t slash = doc.rfind('/');
    std::string_view name = slash == std::string_view::npos ? doc : doc.substr(slash + 1);
    if (!doc.empty() && name != document_) return -1;
    ref = ref.substr(hash + 1);
  }
  if (ref.empty() || ref[0] != '/') {
    auto it = ids_.find(ref);
    // A word with ':' that is no id, before another: the type of the next (EMF's "ecore:EClass #//A").
    if (it == ids_.end() && p.typeWord) return -2;
    if (it == ids_.end()) fail(xmi::XMI_E_DANGLING, "a link to '" + std::string(p.ref) + "', which names nothing in the file", p.node);
    return it->second;
  }
  // "/" root index, then "@feature.index" (or "@feature" for a single part) per step.
  size_t next = ref.find('/', 1);
  std::string_view first = ref.substr(1, next == std::string_view::npos ? std::string_view::npos : next - 1);
  size_t root = 0;
  for (char c : first) {
    if (c < '0' || c > '9' || root > 1000000) fail(xmi::XMI_E_DANGLING, "a fragment '" + std::string(p.ref) + "' not understood", p.node);
    root = root * 10 + size_t(c - '0');
  }
  if (root >= roots_.size()) fail(xmi::XMI_E_DANGLING, "a link to '" + std::string(p.ref) + "', which names nothing in the file", p.node);
  int o = roots_[root];
  while (next != std::string_view::npos) {
    size_t start = next + 1;
    next = ref.find('/', start);
    std::string_view step = ref.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    if (step.size() < 2 || step[0] != '@') fail(xmi::XMI_E_DANGLING, "a fragment '" + std::string(p.ref) + "' not understood", p.node);
    step.remove_prefix(1);
    size_t dot = step.rfind('.');
    size_t index = 0;
    std::string_view feature = step;
    if (dot != std::string_view::npos) {
      feature = step.substr(0, dot);
      for (char c : step.substr(dot + 1)) {
        if (c < '0' || c > '9' || index > 100000000) fail(xmi::XMI_E_DANGLING, "a fragment '" + std::string(p.ref) + "' not understood", p.node);
        index = index * 10 + size_t(c - '0');
      }
    }
    if (!partsMade_) {
      for (size_t x = 0; x < objects_.size(); ++x)
        if (objects_[x].container >= 0) parts_[{objects_[x].container, partOf_[x]}].push_back(int(x));
      partsMade_ = true;
    }
    int f = names_.featureNamed(m_, objects_[size_t(o)].cls, feature);
    auto parts = parts_.find({o, f});
    if (f < 0 || parts == parts_.end() || index >= parts->second.size())
      fail(xmi::XMI_E_DANGLING, "a link to '" + std::string(p.ref) + "', which names nothing in the file", p.node);
    o = parts->second[index];
  }
  return o;
}

void Reader::run(Image& out, std::string& warnings) {
  const Node& root = tree_.node(0);
  ids_.reserve(tree_.nodes().size());
  bool xmiRoot = root.uri == kXmiNs && root.local == "XMI";
  if (xmiRoot) {
    for (uint32_t c = root.firstChild; c != kNoNode; c = tree_.node(c).nextSibling) {
      int cls = classOfNode(c, -1);
      if (cls >= 0) object(c, cls, -1, -1);
    }
  } else {
    int cls = names_.classNamed(root.uri, root.local);
    if (const std::string_view* type = tree_.attr(0, "type", kXsiNs)) {
      size_t colon = type->find(':');
      cls = names_.classNamed(root.typeUri, colon == std::string_view::npos ? *type : type->substr(colon + 1));
    }
    if (cls < 0)
      fail(xmi::XMI_E_NOT_XMI, "not EMF's XMI of this metamodel: the root is <" + std::string(root.local) +
                                   "> of namespace '" + std::string(root.uri) + "'", 0);
    object(0, cls, -1, -1);
  }
  for (const PendingLink& p : pending_) {
    int target = resolve(p);
    if (target == -2) continue;
    if (target < 0) {
      ImageObject& o = objects_[size_t(p.object)];
      o.slots[size_t(slotOf(p.object, m_.canonical(o.cls, p.feature)))].hrefs.push_back(std::string(p.ref));
      continue;
    }
    const Feature& f = m_.features[size_t(p.feature)];
    if (f.type >= 0 && !m_.isA(objects_[size_t(target)].cls, f.type))
      fail(xmi::XMI_E_VALUE, "a link of " + f.name + " to an object of " + m_.classes[size_t(objects_[size_t(target)].cls)].qualified, p.node);
    link(p.object, p.feature, target);
  }
  holdLinks();
  // Single-valued features hold one value; parts know their container.
  for (size_t o = 0; o < objects_.size(); ++o) {
    ImageObject& obj = objects_[o];
    for (const Slot& s : obj.slots) {
      const Feature& f = m_.features[size_t(s.feature)];
      if (!f.multi() && s.targets.size() + s.hrefs.size() > 1)
        throw Failure{xmi::XMI_E_VALUE, "more than one value of " + f.name + " of an object of " +
                                            m_.classes[size_t(obj.cls)].qualified + " (xmi:id '" + obj.id + "')"};
      if (f.composite)
        for (int t : s.targets) objects_[size_t(t)].container = int(o);
    }
    const std::vector<int16_t>& rank = m_.classes[size_t(obj.cls)].rank;
    std::stable_sort(obj.slots.begin(), obj.slots.end(),
                     [&](const Slot& a, const Slot& b) { return rank[size_t(a.feature)] < rank[size_t(b.feature)]; });
  }
  for (const auto& [what, count] : skipped_) warnings += "skipped " + std::to_string(count) + " x " + what + "\n";
  out.objects = std::move(objects_);
}

ReadResult finish(const Metamodel& m, const Names& names, const Tree& tree, const std::string& document, int options,
                  Image& out) {
  ReadResult r;
  Image image;
  try {
    Reader reader(m, names, tree, document, options);
    reader.run(image, r.warnings);
  } catch (const Failure& f) {
    r.reason = f.message;
    return r;
  }
  out = std::move(image);
  r.ok = true;
  return r;
}

}  // namespace

ReadResult readBytes(const Metamodel& m, const Names& names, const char* data, size_t size,
                     const std::string& document, int options, Image& out) {
  auto tree = std::make_unique<Tree>();
  tree->keepText();
  if (!tree->feed(data, size, true)) {
    ReadResult r;
    r.reason = tree->failure();
    return r;
  }
  return finish(m, names, *tree, document, options, out);
}

ReadResult readFile(const Metamodel& m, const Names& names, const char* path, int options, Image& out) {
  auto tree = std::make_unique<Tree>();
  tree->keepText();
  if (!tree->readFile(path)) {
    ReadResult r;
    r.reason = tree->failure();
    return r;
  }
  const char* slash = std::strrchr(path, '/');
  return finish(m, names, *tree, slash ? slash + 1 : path, options, out);
}

bool looksLikeXmi2(std::string_view head) {
  // The root's start tag: past the declaration, comments and processing instructions.
  size_t at = 0;
  for (;;) {
    at = head.find('<', at);
    if (at == std::string_view::npos || at + 1 >= head.size()) return false;
    if (head[at + 1] != '?' && head[at + 1] != '!') break;
    ++at;
  }
  size_t end = head.find('>', at);
  std::string_view tag = head.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  bool xmiNamespace = tag.find("\"http://www.omg.org/XMI\"") != std::string_view::npos ||
                      tag.find("'http://www.omg.org/XMI'") != std::string_view::npos;
  return xmiNamespace && (tag.rfind("<xmi:XMI", 0) == 0 || tag.find("xmi:version=") != std::string_view::npos);
}

}  // namespace ecore::emf
