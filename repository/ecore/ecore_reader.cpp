// The Ecore reader: an Ecore file made into the MOF 1.3 Model's elements,
// which are then created through the XMI reader (xmi.hpp): the file's
// tree (ecore_tree.hpp) is mapped onto MOF elements, written as the XMI of
// the MOF Model in memory and handed to the XMI reader's checks and its
// creation under one writer lock, so that a read makes all of the packages
// or nothing, with the same guarantees as an XMI read.
//
// Ecore elements map back as docs/ecore.md says; our annotations (written
// by ecore_writer.cpp) restore what Ecore cannot say.  For a file not
// written by us, what MOF needs and Ecore leaves out is derived: an
// Association with two ends for each EReference or pair of opposites, an
// Import for each other outermost package a package's types come from.
#include <algorithm>
#include <deque>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ecore.hpp"
#include "ecore_mapping.hpp"
#include "ecore_tree.hpp"
#include "xmi.hpp"
#include "xmi_model.hpp"
#include "xmi_text.hpp"
#include "xmi_values.hpp"

namespace ecore {

namespace {

using namespace xmi;

struct Failure {
  int code;
  std::string message;
};

std::string at(const Node& n) { return " at " + std::to_string(n.pos.line) + ":" + std::to_string(n.pos.col); }

std::string str(std::string_view s) { return std::string(s); }

struct Mult {
  int lower = 0, upper = 1;
  bool ordered = true, unique = true;
};

// A value of a feature held in an element of its own: a multiplicity, or
// the XML of an any or a type code.
struct Child {
  Feat f;
  std::string xml;
  std::optional<Mult> mult;
};

// A MOF element to be made.
struct Elem {
  Cls cls = C_None;
  int parent = -1;
  uint32_t node = kNoNode;  // the Ecore element it comes from, if any
  std::vector<int> contents;
  std::vector<std::pair<Feat, std::string>> attrs;     // XML attribute values (ids for links)
  std::vector<Child> children;                         // feature elements
  std::string ext;                                     // entries of our XMI extension
  std::string segment;                                 // its segment in paths
  Mult mult;                                           // its bounds, for derived association ends
  bool containment = false;
  bool hasEnd = false;  // a Reference whose referencedEnd the file gave
};


std::string percentDecoded(std::string_view s) {
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    size_t b = i;
    while (i < s.size() && !(s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    if (i > b) out.push_back(s.substr(b, i - b));
  }
  return out;
}

// Appends a text escaped for the XMI made here; most need no escape.
void appendXml(std::string& out, std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x80 || c == '&' || c == '<' || c == '>' || c == '\'' || c == '"') break;
    ++i;
  }
  if (i == text.size()) return void(out += text);
  if (!appendEscaped(out, text)) throw Failure{XMI_E_VALUE, "a text XML cannot hold: '" + std::string(text) + "'"};
}

std::string escaped(std::string_view text) {
  std::string out;
  appendXml(out, text);
  return out;
}

class Reader {
 public:
  Reader(const Tree& tree, std::vector<std::string>& warnings) : tree_(tree), warnings_(warnings) {}

  // Maps the file onto MOF elements; returns the number of outermost packages.
  int run() {
    findRoots();
    for (const auto& n : tree_.nodes()) {
      if (n.local != "eAnnotations") continue;
      const std::string_view* source = attr(uint32_t(&n - tree_.nodes().data()), "source");
      if (source && *source == kOurSource) {
        ours_ = true;
        break;
      }
    }
    elems_.reserve(tree_.nodes().size() + 64);
    for (uint32_t r : rootNodes_) {
      int e = make(r, -1);
      roots_.push_back(e);
    }
    for (size_t r = 0; r < roots_.size(); ++r) index(roots_[r], r == 0 ? "/" : "/" + std::to_string(r));
    for (size_t e = 0; e < elems_.size(); ++e)
      if (elems_[e].node != kNoNode) fill(int(e));
    if (!ours_) deriveImports();
    deriveAssociations();
    deriveReturns();
    deriveNsTags();
    return int(roots_.size()) + (ecorePackage_ >= 0 ? 1 : 0);
  }

  // The MOF elements as the events of a document of the MOF Model, to the
  // XMI reader's handler.
  void emitAll(xml::Handler& h) {
    const xml::Attribute version{{}, "xmi.version", {}, "1.1"};
    h.onStartTag({}, {}, "XMI", &version, 1);
    h.onStartTag({}, {}, "XMI.content", nullptr, 0);
    for (int r : roots_) emit(h, r);
    if (ecorePackage_ >= 0) emit(h, ecorePackage_);
    h.onEndTag();
    h.onEndTag();
  }

 private:
  bool isEcore(const Node& n, std::string_view local) const { return n.uri == kEcoreNs && n.local == local; }
  const Node& node(uint32_t n) const { return tree_.node(n); }
  std::string at(uint32_t n) const { return ecore::at(node(n)); }
  const std::string_view* attr(uint32_t n, std::string_view name) const { return tree_.attr(n, name); }

  void findRoots() {
    const Node& root = node(0);
    if (isEcore(root, "EPackage")) {
      rootNodes_.push_back(0);
      return;
    }
    if (root.local == "XMI" && root.uri.rfind("http://www.omg.org/", 0) == 0) {
      for (uint32_t c = root.firstChild; c != kNoNode; c = node(c).nextSibling) {
        if (isEcore(node(c), "EPackage")) rootNodes_.push_back(c);
        else warn("skipped <" + str(node(c).local) + "> of namespace '" + str(node(c).uri) + "'" + at(c));
      }
      if (!rootNodes_.empty()) return;
      throw Failure{XMI_E_NOT_XMI, "not an Ecore file: an XMI 2 document without Ecore packages"};
    }
    throw Failure{XMI_E_NOT_XMI, "not an Ecore file: the root is <" + str(root.local) + ">" +
                                     (root.uri.empty() ? std::string(" of no namespace") : " of namespace '" + str(root.uri) + "'") +
                                     " (accepted: an ecore:EPackage, or an XMI 2 root holding them)"};
  }

  void warn(std::string text) { warnings_.push_back(std::move(text)); }

  // ---- annotations ----

  // The value of the detail of that key of an annotation, or nullptr.
  const std::string_view* detail(uint32_t annotation, std::string_view key) const {
    for (uint32_t c = node(annotation).firstChild; c != kNoNode; c = node(c).nextSibling) {
      if (node(c).local != "details") continue;
      const std::string_view* k = attr(c, "key");
      if (k && *k == key) {
        const std::string_view* v = attr(c, "value");
        return v ? v : &kEmpty;
      }
    }
    return nullptr;
  }
  // Calls f(key, value) for each detail of an annotation, in order.
  template <class F>
  void eachDetail(uint32_t annotation, F f) const {
    for (uint32_t c = node(annotation).firstChild; c != kNoNode; c = node(c).nextSibling) {
      if (node(c).local != "details") continue;
      const std::string_view* k = attr(c, "key");
      const std::string_view* v = attr(c, "value");
      f(k ? *k : kEmpty, v ? *v : kEmpty);
    }
  }
  bool isOurs(uint32_t n) const {
    if (node(n).local != "eAnnotations") return false;
    const std::string_view* s = attr(n, "source");
    return s && *s == kOurSource;
  }
  // Whether an annotation of ours is a MOF element kept whole.
  bool isKept(uint32_t n) const { return isOurs(n) && detail(n, "element"); }
  // A detail of the own annotation of an Ecore element (ours, no "element").
  const std::string_view* ownDetail(uint32_t n, std::string_view key) const {
    for (uint32_t c = node(n).firstChild; c != kNoNode; c = node(c).nextSibling)
      if (isOurs(c) && !detail(c, "element"))
        if (const std::string_view* v = detail(c, key)) return v;
    return nullptr;
  }

  // ---- the elements ----

  int add(Cls c, int parent, uint32_t node) {
    Elem e;
    e.cls = c;
    e.parent = parent;
    e.node = node;
    elems_.push_back(std::move(e));
    int self = int(elems_.size()) - 1;
    if (parent >= 0) elems_[size_t(namespaceOf(parent))].contents.push_back(self);
    return self;
  }
  // The nearest namespace at or above an element: an element kept under
  // one that holds no contents goes to its container.
  int namespaceOf(int e) const {
    while (e >= 0 && !isA(elems_[size_t(e)].cls, C_Namespace)) e = elems_[size_t(e)].parent;
    return e;
  }

  std::string_view typeOf(uint32_t n) const {
    const std::string_view* t = tree_.attr(n, "type", kXsiNs);
    if (!t) return {};
    std::string_view v(*t);
    size_t colon = v.find(':');
    return colon == std::string_view::npos ? v : v.substr(colon + 1);
  }

  // Makes the element of node `n` and of what it holds.
  int make(uint32_t n, int parent) {
    Cls c = classOfNode(n);
    if (c == C_None) return -1;
    int self = add(c, parent, n);
    if (isOurs(n)) {
      const std::string_view* mofName = detail(n, "name");
      elems_[size_t(self)].segment = pathSegment(mofName ? *mofName : kEmpty);
    } else if (c != C_Tag) {
      const std::string_view* name = attr(n, "name");
      elems_[size_t(self)].segment = pathSegment(name ? *name : kEmpty);
    }
    for (uint32_t child = node(n).firstChild; child != kNoNode; child = node(child).nextSibling) {
      std::string_view local = node(child).local;
      if (local == "details" || local == "eLiterals" || local == "eGenericType") continue;
      if (local == "eAnnotations") {
        const std::string_view* source = attr(child, "source");
        bool ours = source && *source == kOurSource;
        ours_ |= ours;
        if (source && (*source == kGenModelSource || (ours && !detail(child, "element")))) continue;
        // Our files say OCL constraints twice: EMF's way, and whole in our
        // annotation, which is what is read back.
        if (source && ours_ && (*source == kOclSource || (*source == kEcoreNs && detail(child, "constraints"))))
          continue;
        make(child, self);
        continue;
      }
      if (local == "eTypeParameters") {
        const std::string_view* name = attr(child, "name");
        warn("type parameter '" + str(name ? *name : kEmpty) + "' left out" + at(child));
        continue;
      }
      if (local == "eSubpackages" || local == "eClassifiers" || local == "eStructuralFeatures" ||
          local == "eOperations" || local == "eParameters") {
        make(child, self);
        continue;
      }
      if (local == "contents" || local == "references") {
        warn("what an annotation holds or refers to is left out" + at(child));
        continue;
      }
      warn("skipped <" + str(local) + ">" + at(child));
    }
    return self;
  }

  Cls classOfNode(uint32_t n) {
    std::string_view type = typeOf(n);
    std::string_view l = node(n).local;
    if (l == "EPackage" || l == "eSubpackages") return C_Package;
    if (l == "eClassifiers") {
      if (type == "EClass") {
        const std::string_view* as = ownDetail(n, "class");
        return as && *as == "Exception" ? C_Exception : C_Class;
      }
      if (type == "EDataType" || type == "EEnum") return C_DataType;
      throw Failure{XMI_E_VALUE, "an eClassifiers of type '" + str(type) + "'" + at(n)};
    }
    if (l == "eStructuralFeatures") {
      const std::string_view* as = ownDetail(n, "class");
      if (type == "EAttribute" || (as && *as == "Attribute")) return C_Attribute;
      if (type == "EReference") return C_Reference;
      throw Failure{XMI_E_VALUE, "an eStructuralFeatures of type '" + str(type) + "'" + at(n)};
    }
    if (l == "eOperations") return C_Operation;
    if (l == "eParameters") return C_Parameter;
    if (l == "eAnnotations") {
      if (!isOurs(n)) return C_Tag;
      const std::string_view* element = detail(n, "element");
      Cls c = element ? clsByName(*element) : C_None;
      if (!isModelCls(c) || cls(c).abstract)
        throw Failure{XMI_E_UNKNOWN, "an annotation for a MOF element of class '" + str(element ? *element : kEmpty) + "'" + at(n)};
      return c;
    }
    return C_None;
  }

  // Enters the paths of an element and of what it holds; the first of two
  // elements of one path keeps it.
  void index(int e, std::string path) {
    // The first root's path is "/": its elements' are "//A".
    if (!paths_.count(path)) paths_.emplace(pathTexts_.emplace_back(path), e);
    for (int c : elems_[size_t(e)].contents) index(c, path + "/" + elems_[size_t(c)].segment);
  }

  // ---- links ----

  std::string id(int e) const { return "e" + std::to_string(e); }

  // The element a reference names: a fragment of this file (`//A/B`,
  // `/1/A/B`, `#//A/B`) or one of Ecore's own types.
  int resolve(std::string_view ref, uint32_t where) {
    size_t hash = ref.find('#');
    std::string_view uri = hash == std::string_view::npos ? std::string_view() : ref.substr(0, hash);
    std::string_view fragment = hash == std::string_view::npos ? ref : ref.substr(hash + 1);
    if (!uri.empty()) {
      if (uri == kEcoreNs && fragment.rfind("//", 0) == 0) return ecoreType(fragment.substr(2));
      throw Failure{XMI_E_UNSUPPORTED, "a reference into another file: '" + std::string(ref) + "'" + at(where)};
    }
    // The first root goes without its number ("//A", "/"), as the paths
    // are entered; "/0/A" is said so too.
    auto found = fragment.rfind("/0", 0) == 0 && (fragment.size() == 2 || fragment[2] == '/')
                     ? paths_.find(std::string_view("/" + std::string(fragment.substr(2))))
                     : paths_.find(fragment);
    if (found == paths_.end())
      throw Failure{XMI_E_DANGLING, "a reference to '" + std::string(ref) + "', which names nothing in the file" + at(where)};
    return found->second;
  }

  // The references of an IDREFS-like value; the words naming a type
  // (`ecore:EDataType` before a URI) are skipped.
  std::vector<int> resolveAll(std::string_view value, uint32_t where) {
    std::vector<int> out;
    for (std::string_view w : words(value))
      if (w.find('#') != std::string_view::npos || w.front() == '/') out.push_back(resolve(w, where));
    return out;
  }

  std::string ids(const std::vector<int>& targets) const {
    std::string s;
    for (int t : targets) {
      if (!s.empty()) s += ' ';
      s += id(t);
    }
    return s;
  }

  // One of Ecore's own types, made in a package "ecore" of its own the
  // first time one is used.
  int ecoreType(std::string_view name) {
    auto found = ecoreTypes_.find(std::string(name));
    if (found != ecoreTypes_.end()) return found->second;
    if (ecorePackage_ < 0) {
      ecorePackage_ = add(C_Package, -1, kNoNode);
      set(ecorePackage_, F_ModelElement_name, "ecore");
    }
    int tk = tkOfEcoreType(name);
    bool isClass = tk < 0 && (name == "EObject" || name == "EClass" || name == "EClassifier" || name == "EPackage" ||
                              name == "EStructuralFeature" || name == "EAttribute" || name == "EReference" ||
                              name == "EOperation" || name == "EParameter" || name == "EModelElement" ||
                              name == "ENamedElement" || name == "EAnnotation" || name == "EDataType" || name == "EEnum");
    int e = add(isClass ? C_Class : C_DataType, ecorePackage_, kNoNode);
    set(e, F_ModelElement_name, std::string(name));
    if (tk >= 0) setChild(e, F_DataType_typeCode, typeCodeXml(e, "p" + std::to_string(tk)));
    else if (!isClass) warn("Ecore's type " + std::string(name) + " has no MOF type code: read as a DataType without one");
    ecoreTypes_.emplace(std::string(name), e);
    return e;
  }

  // ---- values ----

  void set(int e, Feat f, std::string value) {
    for (auto& [g, v] : elems_[size_t(e)].attrs)
      if (g == f) return void(v = std::move(value));
    elems_[size_t(e)].attrs.emplace_back(f, std::move(value));
  }
  bool has(int e, Feat f) const {
    for (const auto& [g, v] : elems_[size_t(e)].attrs)
      if (g == f) return true;
    for (const Child& c : elems_[size_t(e)].children)
      if (c.f == f) return true;
    return false;
  }
  void setChild(int e, Feat f, std::string xml, bool replace = true) {
    auto& children = elems_[size_t(e)].children;
    if (replace)
      for (Child& c : children)
        if (c.f == f) return void(c = Child{f, std::move(xml), std::nullopt});
    children.push_back(Child{f, std::move(xml), std::nullopt});
  }
  void setMult(int e, Feat f, const Mult& m) {
    for (Child& c : elems_[size_t(e)].children)
      if (c.f == f) return void(c = Child{f, {}, m});
    elems_[size_t(e)].children.push_back(Child{f, {}, m});
  }

  Mult boundsOf(uint32_t n) const {
    Mult m;
    int v;
    if (const std::string_view* s = attr(n, "lowerBound"); s && parseInt(*s, v)) m.lower = v;
    if (const std::string_view* s = attr(n, "upperBound"); s && parseInt(*s, v)) m.upper = v;
    if (const std::string_view* s = attr(n, "ordered")) m.ordered = *s != "false";
    if (const std::string_view* s = attr(n, "unique")) m.unique = *s != "false";
    return m;
  }

  // The eType of a typed element, or the classifier of its eGenericType.
  int typeOfNode(uint32_t n) {
    if (const std::string_view* t = attr(n, "eType")) {
      std::vector<int> all = resolveAll(*t, n);
      return all.empty() ? -1 : all.front();
    }
    for (uint32_t g = node(n).firstChild; g != kNoNode; g = node(g).nextSibling) {
      if (node(g).local != "eGenericType") continue;
      for (uint32_t a = node(g).firstChild; a != kNoNode; a = node(a).nextSibling)
        if (node(a).local == "eTypeArguments") {
          warn("the type arguments of a generic type are left out" + at(g));
          break;
        }
      if (const std::string_view* t = attr(g, "eClassifier")) {
        std::vector<int> all = resolveAll(*t, g);
        if (!all.empty()) return all.front();
      }
      warn("a generic type without classifier: no type" + at(g));
    }
    return -1;
  }

  void link(int e, Feat f, int target) {
    set(e, f, id(target));
    if (f == F_TypedElement_type || f == F_GeneralizableElement_supertypes || f == F_Operation_exceptions)
      uses_.emplace_back(e, target);
  }

  // The values of an element from its Ecore element, then from our
  // annotations on it (or in it, for an element kept whole).
  void fill(int e) {
    const uint32_t n = elems_[size_t(e)].node;
    Cls c = elems_[size_t(e)].cls;
    if (isOurs(n)) {
      eachDetail(n, [&](std::string_view k, std::string_view v) { apply(e, k, v, n); });
      return;
    }
    if (c == C_Tag) return foreignTag(e, n);
    if (const std::string_view* name = attr(n, "name")) set(e, F_ModelElement_name, str(*name));
    std::string_view type = typeOf(n);
    switch (c) {
      case C_Class:
        if (const std::string_view* a = attr(n, "abstract"); a && *a == "true") set(e, F_GeneralizableElement_isAbstract, "true");
        if (const std::string_view* s = attr(n, "eSuperTypes")) {
          std::vector<int> supers = resolveAll(*s, n);
          set(e, F_GeneralizableElement_supertypes, ids(supers));
          for (int t : supers) uses_.emplace_back(e, t);
        }
        break;
      // What our annotation gives is not derived from the Ecore form.
      case C_DataType:
        if (!ownDetail(n, "typeCode"))
          if (std::string code = rebuiltCode(e, n, type == "EEnum"); !code.empty()) setChild(e, F_DataType_typeCode, code);
        break;
      case C_Attribute:
      case C_Reference:
      case C_Parameter: {
        Mult m = boundsOf(n);
        elems_[size_t(e)].mult = m;
        setMult(e, c == C_Parameter ? F_Parameter_multiplicity : F_StructuralFeature_multiplicity, m);
        if (!ownDetail(n, "type"))
          if (int t = typeOfNode(n); t >= 0) link(e, F_TypedElement_type, t);
        if (c == C_Parameter) break;
        const std::string_view* changeable = attr(n, "changeable");
        set(e, F_StructuralFeature_isChangeable, changeable && *changeable == "false" ? "false" : "true");
        if (const std::string_view* d = attr(n, "derived"); d && *d == "true" && c == C_Attribute)
          set(e, F_Attribute_isDerived, "true");
        if (const std::string_view* k = attr(n, "containment"); k && *k == "true") elems_[size_t(e)].containment = true;
        break;
      }
      case C_Operation:
        if (const std::string_view* x = attr(n, "eExceptions")) {
          // MOF raises Exceptions only (an EClass read as one); Ecore also
          // names data types (Java exception classes).
          std::vector<int> exceptions;
          for (int t : resolveAll(*x, n)) {
            if (elems_[size_t(t)].cls == C_Exception) exceptions.push_back(t);
            else warn("an exception '" + nameOf(t) + "' that is no MOF Exception, left out" + at(n));
          }
          if (!exceptions.empty()) set(e, F_Operation_exceptions, ids(exceptions));
        }
        break;
      default: break;
    }
    for (uint32_t k = node(n).firstChild; k != kNoNode; k = node(k).nextSibling) {
      const std::string_view* source = node(k).local == "eAnnotations" ? attr(k, "source") : nullptr;
      if (!source) continue;
      if (*source == kGenModelSource) {
        if (const std::string_view* doc = detail(k, "documentation")) set(e, F_ModelElement_annotation, str(*doc));
      } else if (*source == kOurSource && !detail(k, "element")) {
        eachDetail(k, [&](std::string_view key, std::string_view value) { apply(e, key, value, k); });
      }
    }
  }

  // An annotation of another source: a Tag of that id on the element,
  // each detail a value "key=value".
  void foreignTag(int e, uint32_t n) {
    const std::string_view* source = attr(n, "source");
    set(e, F_Tag_tagId, str(source ? *source : kEmpty));
    int owner = elems_[size_t(e)].parent;
    if (owner >= 0) set(e, F_Tag_elements, id(owner));
    eachDetail(n, [&](std::string_view k, std::string_view v) {
      setChild(e, F_Tag_values, anyXml(e, F_Tag_values, "string " + str(k) + "=" + str(v)), false);
    });
  }

  // The code of a data type from its Ecore form alone.
  std::string rebuiltCode(int e, uint32_t n, bool isEnum) {
    if (isEnum) {
      std::string code = "e~,";
      const std::string_view* name = attr(n, "name");
      appendCodeText(code, name ? *name : kEmpty);
      code += '(';
      bool first = true;
      for (uint32_t l = node(n).firstChild; l != kNoNode; l = node(l).nextSibling) {
        if (node(l).local != "eLiterals") continue;
        const std::string_view* literal = attr(l, "literal");
        const std::string_view* lname = attr(l, "name");
        if (!first) code += ',';
        first = false;
        appendCodeText(code, literal ? *literal : lname ? *lname : kEmpty);
      }
      code += ')';
      return typeCodeXml(e, code);
    }
    const std::string_view* instance = attr(n, "instanceClassName");
    int tk = instance ? tkOfInstanceClass(*instance) : -1;
    if (tk >= 0) return typeCodeXml(e, "p" + std::to_string(tk));
    const std::string_view* name = attr(n, "name");
    warn("EDataType '" + str(name ? *name : kEmpty) + "' has " +
         (instance ? "instance class " + str(*instance) + ", no MOF type code" : std::string("no instance class")) +
         ": read as a DataType without type code" + at(n));
    return {};
  }

  // A detail of our annotation: a MOF feature of the element by its name.
  void apply(int e, std::string_view key, std::string_view value, uint32_t where) {
    if (key == "element" || key == "class") return;
    if (key == "requiredElements" || key == "exposedEnd") {
      elems_[size_t(e)].ext += "<link feature='" + str(key) + "' idrefs='" + ids(resolveAll(value, where)) + "'/>";
      return;
    }
    std::string_view name = key.substr(0, key.find('.'));
    Cls c = elems_[size_t(e)].cls;
    Feat f = featByName(c, name);
    if (f == F_Count || !kFeats[f].written) {
      warn("a detail '" + str(key) + "' that " + cls(c).name + " has no feature for, left out" + at(where));
      return;
    }
    switch (kFeats[f].kind) {
      case Kind::Text:
      case Kind::Bool:
      case Kind::Enum: set(e, f, str(value)); break;
      case Kind::Ref:
      case Kind::Refs: {
        std::vector<int> targets = resolveAll(value, where);
        set(e, f, ids(targets));
        if (f == F_Reference_referencedEnd) elems_[size_t(e)].hasEnd = true;
        for (int t : targets)
          if (f == F_TypedElement_type || f == F_GeneralizableElement_supertypes || f == F_Operation_exceptions)
            uses_.emplace_back(e, t);
        break;
      }
      case Kind::Mult: {
        std::vector<std::string_view> w = words(value);
        if (w.empty()) {  // none
          auto& children = elems_[size_t(e)].children;
          children.erase(std::remove_if(children.begin(), children.end(), [&](const Child& c) { return c.f == f; }),
                         children.end());
          break;
        }
        Mult m;
        int ordered = 0, unique = 0;
        if (w.size() != 4 || !parseInt(w[0], m.lower) || !parseInt(w[1], m.upper) || !parseBool(w[2], ordered) ||
            !parseBool(w[3], unique))
          throw Failure{XMI_E_VALUE, "a multiplicity '" + str(value) + "'" + at(where)};
        m.ordered = ordered, m.unique = unique;
        setMult(e, f, m);
        break;
      }
      case Kind::Any: setChild(e, f, anyXml(e, f, value)); break;
      case Kind::Anys: setChild(e, f, anyXml(e, f, value), false); break;
      case Kind::TypeCode: setChild(e, f, typeCodeXml(e, value)); break;
      default: warn("a detail '" + str(key) + "' left out" + at(where)); break;
    }
  }

  // An any from its text "type value" (type percent-encoded, `~` for none;
  // no value: the carried part is NULL).
  std::string anyXml(int e, Feat f, std::string_view text) {
    size_t space = text.find(' ');
    std::string_view type = text.substr(0, space);
    std::string out = "<XMI.any";
    if (type != "~") out += " xmi.type='" + escaped(percentDecoded(type)) + "'";
    out += '>';
    if (space != std::string_view::npos) out += escaped(text.substr(space + 1));
    out += "</XMI.any>";
    if (space == std::string_view::npos) {
      std::string path = kFeats[f].name;
      if (kFeats[f].kind == Kind::Anys) {
        int i = 0;
        for (const Child& c : elems_[size_t(e)].children) i += c.f == f;
        path += "/" + std::to_string(i);
      }
      elems_[size_t(e)].ext += "<any path='" + path + "' null='true'/>";
    }
    return out;
  }

  // ---- type codes: the text form (ecore_writer.cpp) as XMI ----

  struct CodeParse {
    std::string_view s;
    size_t i = 0;
    int counter = 0;
    int depth = 0;
    std::string ext;
  };

  [[noreturn]] static void badCode(const CodeParse& p) {
    throw Failure{XMI_E_VALUE, "a type code '" + std::string(p.s) + "' that cannot be read (at " + std::to_string(p.i) + ")"};
  }
  static bool eat(CodeParse& p, char c) {
    if (p.i < p.s.size() && p.s[p.i] == c) return ++p.i, true;
    return false;
  }
  static void expect(CodeParse& p, char c) {
    if (!eat(p, c)) badCode(p);
  }
  static int number(CodeParse& p) {
    size_t b = p.i;
    if (p.i < p.s.size() && p.s[p.i] == '-') ++p.i;
    while (p.i < p.s.size() && p.s[p.i] >= '0' && p.s[p.i] <= '9') ++p.i;
    int v;
    if (!parseInt(p.s.substr(b, p.i - b), v)) badCode(p);
    return v;
  }
  // A text: `~` for none, else up to the next delimiter, percent-decoded.
  static bool text(CodeParse& p, std::string& out) {
    if (eat(p, '~')) return false;
    size_t b = p.i;
    while (p.i < p.s.size() && std::strchr(",()=", p.s[p.i]) == nullptr) ++p.i;
    out = percentDecoded(p.s.substr(b, p.i - b));
    return true;
  }
  static void tcNames(CodeParse& p, std::string& xml) {
    std::string id, name;
    bool hasId = text(p, id);
    expect(p, ',');
    bool hasName = text(p, name);
    if (hasName) xml += " xmi.tcName='" + escaped(name) + "'";
    if (hasId) xml += " xmi.tcId='" + escaped(id) + "'";
  }

  static void node(CodeParse& p, std::string& xml) {
    if (++p.depth > 256) throw Failure{XMI_E_FORBIDDEN, "a type code nested deeper than 256"};
    int k = p.counter++;
    std::string ext;
    xml += "<XMI.CorbaTypeCode>";
    if (p.i >= p.s.size()) badCode(p);
    char kind = p.s[p.i++];
    switch (kind) {
      case 'p': {
        int tk = number(p);
        if (tk == TK_STRING) xml += "<XMI.CorbaTcString xmi.tcLength='0'/>";
        else if (tk == TK_WSTRING) xml += "<XMI.CorbaTcWstring xmi.tcLength='0'/>";
        else if (const char* name = primitiveTcName(tk)) xml += std::string("<XMI.CorbaTc") + name + "/>";
        else badCode(p);
        break;
      }
      case 's': {
        int length = number(p);
        expect(p, ',');
        int wide = number(p);
        xml += std::string(wide ? "<XMI.CorbaTcWstring" : "<XMI.CorbaTcString") + " xmi.tcLength='" +
               std::to_string(length) + "'/>";
        if (length == 0) ext += " class='StringNode'";
        if (wide != 0 && wide != 1) ext += " isWide='" + std::to_string(wide) + "'";
        break;
      }
      case 'i': {
        int lo = number(p);
        expect(p, ',');
        int hi = number(p);
        if (lo >= -32768 && hi <= 32767 && lo <= hi) xml += "<XMI.CorbaTcShort/>";
        else if (lo >= 0 && hi <= 65535 && lo <= hi) xml += "<XMI.CorbaTcUshort/>";
        else xml += "<XMI.CorbaTcLong/>";
        ext += " class='IntegerNode' minValue='" + std::to_string(lo) + "' maxValue='" + std::to_string(hi) + "'";
        break;
      }
      case 'q': {
        int length = number(p);
        expect(p, ',');
        std::string name;
        if (text(p, name)) ext += " name='" + escaped(name) + "'";
        xml += "<XMI.CorbaTcSequence xmi.tcLength='" + std::to_string(length) + "'>";
        expect(p, '(');
        nodeExt(p, k, ext);
        node(p, xml);
        expect(p, ')');
        xml += "</XMI.CorbaTcSequence>";
        break;
      }
      case 'a':
        xml += "<XMI.CorbaTcAlias";
        tcNames(p, xml);
        xml += '>';
        expect(p, '(');
        node(p, xml);
        expect(p, ')');
        xml += "</XMI.CorbaTcAlias>";
        break;
      case 'o':
        xml += "<XMI.CorbaTcObjRef";
        tcNames(p, xml);
        xml += "/>";
        break;
      case 't':
        xml += "<XMI.CorbaTcStruct";
        tcNames(p, xml);
        xml += '>';
        expect(p, '(');
        while (!eat(p, ')')) {
          std::string member;
          xml += "<XMI.CorbaTcField";
          if (text(p, member)) xml += " xmi.tcName='" + escaped(member) + "'";
          xml += '>';
          expect(p, '=');
          node(p, xml);
          xml += "</XMI.CorbaTcField>";
          if (!eat(p, ',') && (p.i >= p.s.size() || p.s[p.i] != ')')) badCode(p);
        }
        xml += "</XMI.CorbaTcStruct>";
        break;
      case 'e':
        xml += "<XMI.CorbaTcEnum";
        tcNames(p, xml);
        xml += '>';
        expect(p, '(');
        while (!eat(p, ')')) {
          std::string label;
          text(p, label);
          xml += "<XMI.CorbaTcEnumLabel xmi.tcName='" + escaped(label) + "'/>";
          if (!eat(p, ',') && (p.i >= p.s.size() || p.s[p.i] != ')')) badCode(p);
        }
        xml += "</XMI.CorbaTcEnum>";
        break;
      case 'n':
        xml += "<XMI.CorbaTcNull/>";
        ext += " class='TcNode'";
        break;
      default: badCode(p);
    }
    nodeExt(p, k, ext);
    xml += "</XMI.CorbaTypeCode>";
    --p.depth;
  }
  static void nodeExt(CodeParse& p, int k, std::string& ext) {
    if (ext.empty()) return;
    p.ext += "<node path='typeCode/" + std::to_string(k) + "'" + ext + "/>";
    ext.clear();
  }

  std::string typeCodeXml(int e, std::string_view text) {
    CodeParse p;
    p.s = text;
    std::string xml;
    node(p, xml);
    if (p.i != text.size()) badCode(p);
    elems_[size_t(e)].ext += p.ext;
    return xml;
  }

  // ---- what a file not of ours leaves out ----

  int topOf(int e) const {
    while (elems_[size_t(e)].parent >= 0) e = elems_[size_t(e)].parent;
    return e;
  }
  std::string nameOf(int e) const {
    for (const auto& [f, v] : elems_[size_t(e)].attrs)
      if (f == F_ModelElement_name) return v;
    return {};
  }

  // An Import into each outermost package of each other one its types,
  // supertypes and exceptions come from.
  void deriveImports() {
    std::map<int, std::vector<int>> imported;
    for (const auto& [from, to] : uses_) {
      int a = topOf(from), b = topOf(to);
      if (a == b || elems_[size_t(a)].cls != C_Package || elems_[size_t(b)].cls != C_Package) continue;
      std::vector<int>& list = imported[a];
      if (std::find(list.begin(), list.end(), b) == list.end()) list.push_back(b);
    }
    for (const auto& [importer, list] : imported)
      for (int target : list) {
        int i = add(C_Import, importer, kNoNode);
        set(i, F_ModelElement_name, nameOf(target));
        set(i, F_Import_isClustered, "true");
        set(i, F_Import_importedNamespace, id(target));
      }
  }

  int endOf(int association, const std::string& name, int type, const Mult& m, bool navigable, bool composite) {
    int end = add(C_AssociationEnd, association, kNoNode);
    set(end, F_ModelElement_name, name);
    set(end, F_AssociationEnd_isNavigable, navigable ? "true" : "false");
    set(end, F_AssociationEnd_isChangeable, "true");
    if (composite) set(end, F_AssociationEnd_aggregation, "composite");
    if (type >= 0) set(end, F_TypedElement_type, id(type));
    setMult(end, F_AssociationEnd_multiplicity, m);
    return end;
  }

  int typeLinkOf(int e) const {
    for (const auto& [f, v] : elems_[size_t(e)].attrs)
      if (f == F_TypedElement_type) return std::stoi(v.substr(1));
    return -1;
  }

  // An Association for each EReference, or pair of opposites, whose
  // references our annotations did not link to their ends.
  void deriveAssociations() {
    std::vector<bool> done(elems_.size());
    size_t count = elems_.size();
    for (size_t r = 0; r < count; ++r) {
      Elem& ref = elems_[r];
      if (ref.cls != C_Reference || ref.hasEnd || done[r] || ref.node == kNoNode) continue;
      done[r] = true;
      const uint32_t n = ref.node;
      int opposite = -1;
      if (const std::string_view* o = attr(n, "eOpposite")) {
        std::vector<int> all = resolveAll(*o, n);
        if (!all.empty() && elems_[size_t(all[0])].cls == C_Reference && !elems_[size_t(all[0])].hasEnd &&
            !done[size_t(all[0])])
          opposite = all[0];
      }
      int owner = elems_[r].parent, package = owner >= 0 ? elems_[size_t(owner)].parent : -1;
      if (package < 0) continue;
      std::string name = "A_" + nameOf(owner) + "_" + nameOf(int(r));
      if (opposite >= 0) {
        done[size_t(opposite)] = true;
        name += "_" + nameOf(elems_[size_t(opposite)].parent) + "_" + nameOf(opposite);
      }
      int association = add(C_Association, package, kNoNode);
      set(association, F_ModelElement_name, name);
      set(association, F_GeneralizableElement_isRoot, "true");
      set(association, F_GeneralizableElement_isLeaf, "true");
      const Elem& me = elems_[r];
      bool containment = me.containment;
      Mult mine = me.mult;
      int referenced = endOf(association, nameOf(int(r)), typeLinkOf(int(r)), mine, true,
                             opposite >= 0 && elems_[size_t(opposite)].containment);
      int other;
      if (opposite >= 0) {
        Mult theirs = elems_[size_t(opposite)].mult;
        other = endOf(association, nameOf(opposite), typeLinkOf(opposite), theirs, true, containment);
        set(opposite, F_Reference_referencedEnd, id(other));
      } else {
        Mult single;
        single.ordered = false, single.unique = false;
        other = endOf(association, "oppositeOf_" + nameOf(int(r)), owner, single, false, containment);
      }
      set(int(r), F_Reference_referencedEnd, id(referenced));
    }
  }

  // A return Parameter for each EOperation with an eType, unless our
  // annotations kept it.
  void deriveReturns() {
    size_t count = elems_.size();
    for (size_t o = 0; o < count; ++o) {
      if (elems_[o].cls != C_Operation || elems_[o].node == kNoNode) continue;
      bool kept = false;
      for (int c : elems_[o].contents)
        for (const auto& [f, v] : elems_[size_t(c)].attrs)
          kept |= elems_[size_t(c)].cls == C_Parameter && f == F_Parameter_direction && v == "return_dir";
      if (kept) continue;
      const uint32_t n = elems_[o].node;
      int type = typeOfNode(n);
      if (type < 0) continue;
      int p = add(C_Parameter, int(o), kNoNode);
      set(p, F_ModelElement_name, "return");
      set(p, F_Parameter_direction, "return_dir");
      set(p, F_TypedElement_type, id(type));
      setMult(p, F_Parameter_multiplicity, boundsOf(n));
    }
  }

  // The nsURI and nsPrefix of an EPackage, as tags, when they are not the
  // ones the writer derives.
  void deriveNsTags() {
    size_t count = elems_.size();
    for (size_t p = 0; p < count; ++p) {
      if (elems_[p].cls != C_Package || elems_[p].node == kNoNode) continue;
      const uint32_t n = elems_[p].node;
      std::string qualified;
      for (int x = int(p); x >= 0; x = elems_[size_t(x)].parent)
        qualified = nameOf(x) + (qualified.empty() ? "" : "/") + qualified;
      const std::string_view* uri = attr(n, "nsURI");
      if (uri && *uri != std::string(kDerivedNsUri) + qualified) nsTag(int(p), kNsUriTag, str(*uri));
      const std::string_view* prefix = attr(n, "nsPrefix");
      std::string name = nameOf(int(p));
      if (prefix && *prefix != ecoreName(name) && *prefix != "_" + ecoreName(name) && !hasXmiNamespaceTag(int(p), str(*prefix)))
        nsTag(int(p), kNsPrefixTag, str(*prefix));
    }
  }
  bool hasXmiNamespaceTag(int p, const std::string& value) {
    for (int c : elems_[size_t(p)].contents) {
      const Elem& t = elems_[size_t(c)];
      if (t.cls != C_Tag) continue;
      bool id = false, v = false;
      for (const auto& [f, s] : t.attrs) id |= f == F_Tag_tagId && s == kXmiNamespaceTag;
      for (const Child& c : t.children) v |= c.f == F_Tag_values && c.xml.find(">" + escaped(value) + "<") != std::string::npos;
      if (id && v) return true;
    }
    return false;
  }
  void nsTag(int package, std::string_view tagId, const std::string& value) {
    int t = add(C_Tag, package, kNoNode);
    // First among the package's contents, where the writer does not write them.
    auto& contents = elems_[size_t(package)].contents;
    contents.pop_back();
    contents.insert(contents.begin(), t);
    set(t, F_Tag_tagId, std::string(tagId));
    set(t, F_Tag_elements, id(package));
    setChild(t, F_Tag_values, anyXml(t, F_Tag_values, "string " + value), false);
  }

  // ---- the XMI ----

  static constexpr std::string_view kModelNs = "omg.org/mof.Model/1.3";

  // The name of a feature's element: "StructuralFeature.multiplicity".
  static std::string_view featureElement(Feat f) {
    static const std::vector<std::string> names = [] {
      std::vector<std::string> n(F_Count);
      for (int g = 0; g < F_Count; ++g)
        if (kFeats[g].declaring != C_None) n[size_t(g)] = std::string(cls(kFeats[g].declaring).name) + "." + kFeats[g].name;
      return n;
    }();
    return names[f];
  }

  void emit(xml::Handler& h, int e) {
    const Elem& el = elems_[size_t(e)];
    const std::string id = "e" + std::to_string(e);
    // One buffer for every element's attributes: the handler is done with
    // them before the children come.
    attributes_.clear();
    attributes_.push_back({{}, "xmi.id", {}, id});
    for (const auto& [f, v] : el.attrs) attributes_.push_back({{}, kFeats[f].name, {}, v});
    h.onStartTag(kModelNs, "Model", cls(el.cls).name, attributes_.data(), attributes_.size());
    if (!el.contents.empty()) {
      h.onStartTag(kModelNs, "Model", "Namespace.contents", nullptr, 0);
      for (int c : el.contents) emit(h, c);
      h.onEndTag();
    }
    for (size_t i = 0; i < el.children.size(); ++i) {
      Feat f = el.children[i].f;
      h.onStartTag(kModelNs, "Model", featureElement(f), nullptr, 0);
      // The values of a multi-valued feature go together.
      for (; i < el.children.size() && el.children[i].f == f; ++i) {
        const Child& c = el.children[i];
        if (c.mult) multiplicity(h, *c.mult);
        else fragment(h, c.xml);
      }
      --i;
      h.onEndTag();
    }
    if (!el.ext.empty()) {
      const xml::Attribute extender[2] = {{{}, "xmi.extender", {}, "Model_java"}, {{}, "xmi.extenderID", {}, "1"}};
      h.onStartTag({}, {}, "XMI.extension", extender, 2);
      fragment(h, el.ext);
      h.onEndTag();
    }
    h.onEndTag();
  }

  // A multiplicity in the XMI reader's short form: one element.
  static void multiplicity(xml::Handler& h, const Mult& m) {
    const std::string lower = std::to_string(m.lower), upper = std::to_string(m.upper);
    const xml::Attribute atts[4] = {{{}, "lower", {}, lower},
                                    {{}, "upper", {}, upper},
                                    {{}, "is_ordered", {}, m.ordered ? "true" : "false"},
                                    {{}, "is_unique", {}, m.unique ? "true" : "false"}};
    h.onStartTag(kModelNs, "Model", "MultiplicityType", atts, 4);
    h.onEndTag();
  }

  // The events of a piece of XML made here (an any, a type code, entries
  // of our extension), scanned by our scanner and handed on.
  static void fragment(xml::Handler& h, const std::string& xml) {
    struct Forward : xml::Handler {
      explicit Forward(xml::Handler& to) : to(to) {}
      xml::Handler& to;
      int depth = 0;  // the wrapper's own tags are not handed on
      void onStartTag(std::string_view uri, std::string_view prefix, std::string_view local, const xml::Attribute* a,
                      size_t n) override {
        if (depth++ > 0) to.onStartTag(uri, prefix, local, a, n);
      }
      void onEndTag() override {
        if (--depth > 0) to.onEndTag();
      }
      void onText(std::string_view t) override {
        if (depth > 0) to.onText(t);
      }
      void onDoctype(std::string_view, bool, bool) override {}
      void onEntity(std::string_view) override {}
    } forward(h);
    xml::Scanner scanner(forward);
    const std::string document = "<w>" + xml + "</w>";
    if (!scanner.feed(document.data(), document.size(), true) && scanner.failed())
      throw Failure{XMI_E_VALUE, "a value that cannot be read: " + scanner.error()};
  }

  static constexpr std::string_view kEmpty = {};
  std::vector<xml::Attribute> attributes_;
  const Tree& tree_;
  std::vector<std::string>& warnings_;
  std::vector<uint32_t> rootNodes_;
  std::vector<Elem> elems_;
  std::vector<int> roots_;
  // Looked up by the views of the file's references, without copies: the
  // keys are views into pathTexts_, whose texts never move.
  std::deque<std::string> pathTexts_;
  std::unordered_map<std::string_view, int> paths_;
  std::unordered_map<std::string, int> ecoreTypes_;
  std::vector<std::pair<int, int>> uses_;  // (element, classifier it types by, inherits, throws)
  int ecorePackage_ = -1;
  bool ours_ = false;  // the file holds annotations of our source (a file we wrote): known before the walk
};

int fail(std::string& reason, int code, const std::string& message) {
  reason = "readEcore: " + message;
  return code;
}

int finish(Tree& tree, int extent, std::string& reason, std::string& warnings) {
  std::vector<std::string> warned;
  int roots = 0, rc = 0;
  std::string why;
  try {
    Reader reader(tree, warned);
    roots = reader.run();
    rc = xmi::internalize_events(0, extent, [&](xml::Handler& h) { reader.emitAll(h); }, why);
  } catch (const Failure& f) {
    return fail(reason, f.code, f.message);
  }
  for (const std::string& w : warned) warnings += w + "\n";
  if (rc < 0) {
    // The XMI reader has no place in the file for what it refuses.
    size_t place = why.rfind(" at ");
    if (place != std::string::npos && why.find(':', place) != std::string::npos) why.resize(place);
    if (why.rfind("internalize: ", 0) == 0) why = why.substr(13);
    return fail(reason, rc, why);
  }
  return roots;
}

}  // namespace

int readBytes(const char* data, std::size_t size, int extent, std::string& reason, std::string& warnings) {
  warnings.clear();
  if (!data && size) return fail(reason, XMI_E_ARGUMENT, "no data");
  if (extent < 0) return fail(reason, XMI_E_ARGUMENT, "negative extent " + std::to_string(extent));
  try {
    auto tree = std::make_unique<Tree>();
    tree->expect(size);
    size_t done = 0;
    do {
      size_t n = std::min(tree->nextFeed(), size - done);
      if (!tree->feed(data + done, n, done + n == size)) return fail(reason, tree->failureCode(), tree->failure());
      done += n;
    } while (done < size);
    return finish(*tree, extent, reason, warnings);
  } catch (const std::bad_alloc&) {
    return fail(reason, XMI_E_MEMORY, "out of memory");
  }
}

int read(const char* path, int extent, std::string& reason, std::string& warnings) {
  warnings.clear();
  if (!path || !*path) return fail(reason, XMI_E_ARGUMENT, "no path");
  if (extent < 0) return fail(reason, XMI_E_ARGUMENT, "negative extent " + std::to_string(extent));
  try {
    auto tree = std::make_unique<Tree>();
    if (!tree->readFile(path)) return fail(reason, tree->failureCode(), tree->failure());
    return finish(*tree, extent, reason, warnings);
  } catch (const std::bad_alloc&) {
    return fail(reason, XMI_E_MEMORY, "out of memory");
  }
}

}  // namespace ecore
