// The writer: writes the package and every outermost element it links to
// into a new file beside the path, under the store's shared lock, then
// syncs it and renames it over the path (xmi_save.hpp).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "xmi_bytes.hpp"
#include "xmi.hpp"
#include "xmi_access.hpp"
#include "xmi_save.hpp"
#include "xmi_text.hpp"
#include "xmi_values.hpp"

namespace xmi {

namespace {

struct Refusal {
  int code;
  std::string message;
};

// Thrown when the new file cannot take the output.
struct SaveFailed {
  int code;
  std::string message;
};

// The output on its way to the file: appends are plain copies into a buffer
// that is handed to the file each time it holds kFlushAt bytes, at the
// start of an element.  It stays small enough to stay in the cache, and
// the output is never held whole in memory: the page faults on hundreds of
// fresh megabytes made the cost per element grow with the model.
// Positions count from the start of the file.
class Buffer {
 public:
  explicit Buffer(Replacement& file) : file_(file), data_(new char[kFlushAt + kSlack]), capacity_(kFlushAt + kSlack) {}
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  void put(char c) {
    if (size_ == capacity_) grow(1);
    data_[size_++] = c;
  }
  void put(std::string_view s) {
    if (capacity_ - size_ < s.size()) grow(s.size());
    copyBytes(data_.get() + size_, s.data(), s.size());
    size_ += s.size();
  }
  template <size_t N>
  void put(const char (&literal)[N]) {
    put(std::string_view(literal, N - 1));
  }
  // Numbers are formatted in place.
  void put(int v) {
    char* at = room(12);
    size_ += size_t(std::to_chars(at, at + 12, v).ptr - at);
  }
  // An id, `a<number>`.
  void putId(uint32_t number) {
    char* at = room(11);
    *at = 'a';
    size_ += size_t(std::to_chars(at + 1, at + 11, number).ptr - at);
  }
  void spaces(size_t n) {
    if (capacity_ - size_ < n) grow(n);
    std::memset(data_.get() + size_, ' ', n);
    size_ += n;
  }
  // The position of the next byte.
  size_t size() const { return flushed_ + size_; }
  // Where the next n bytes go.
  char* room(size_t n) {
    if (capacity_ - size_ < n) grow(n);
    return data_.get() + size_;
  }
  // Takes back the bytes from `position` on; none of them was handed on yet
  // (nothing is handed on inside an element without children).
  void shrink(size_t position) { size_ = position - flushed_; }
  // Hands the bytes on once there are enough of them.
  void flushIfFull() {
    if (size_ >= kFlushAt) flush();
  }
  void flush() {
    std::string message;
    if (int rc = file_.write(data_.get(), size_, message)) throw SaveFailed{rc, message};
    flushed_ += size_;
    size_ = 0;
  }

 private:
  static constexpr size_t kFlushAt = size_t(256) << 10;
  static constexpr size_t kSlack = size_t(64) << 10;  // an element rarely passes it

  // Only for one element longer than the slack (a long text).
  [[gnu::noinline]] void grow(size_t more) {
    size_t want = std::max(capacity_ * 2, size_ + more);
    std::unique_ptr<char[]> bigger(new char[want]);
    std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = want;
  }
  Replacement& file_;
  std::unique_ptr<char[]> data_;
  size_t capacity_;
  size_t size_ = 0, flushed_ = 0;
};

// File-order numbers by handle, in pages of 4096 handles made as handles
// are seen: the handles of a model lie close together, and they are looked
// up in nearly the order they were numbered.
class HandleNumbers {
 public:
  // False when h has a number already.
  bool insert(int32_t h, uint32_t number) {
    if (h <= 0) return false;
    size_t page = size_t(h) >> kPageBits;
    if (page >= pages_.size()) pages_.resize(page + 1);
    if (!pages_[page]) pages_[page].reset(new uint32_t[kPageSize]());
    uint32_t& slot = pages_[page][size_t(h) & (kPageSize - 1)];
    if (slot) return false;
    slot = number + 1;
    return true;
  }
  static constexpr uint32_t kNone = UINT32_MAX;
  // h's number, or kNone.
  uint32_t get(int32_t h) const {
    size_t page = size_t(uint32_t(h)) >> kPageBits;
    if (h <= 0 || page >= pages_.size() || !pages_[page]) return kNone;
    return pages_[page][size_t(h) & (kPageSize - 1)] - 1;
  }
  bool contains(int32_t h) const { return get(h) != kNone; }

 private:
  static constexpr int kPageBits = 12;
  static constexpr size_t kPageSize = size_t(1) << kPageBits;
  std::vector<std::unique_ptr<uint32_t[]>> pages_;  // slots hold number + 1; 0: none
};

// Bytes that an attribute value or element content holds as they are.
struct PlainBytes {
  bool plain[256] = {};
  PlainBytes() {
    for (int b = 0x20; b < 0x7F; ++b) plain[b] = true;
    for (unsigned char b : std::string_view("&<>'\"")) plain[b] = false;
  }
};
const PlainBytes kPlain;

// The features of each class whose targets are written, so that their tops
// must be too: the links in the description's order, requiredElements (in
// our extension) last, and apart the features holding anys, which may link
// to an element.  ModelElement.constraints is written from the constraint.
struct LinkFeats {
  std::vector<Feat> of[kLastCls + 1];
  std::vector<Feat> anysOf[kLastCls + 1];
  LinkFeats() {
    for (int c = kFirstCls; c <= kLastCls; ++c) {
      for (Feat f : cls(c).features) {
        Kind k = kFeats[f].kind;
        if ((k == Kind::Ref || k == Kind::Refs) && f != F_ModelElement_constraints) of[c].push_back(f);
        if (k == Kind::Any || k == Kind::Anys) anysOf[c].push_back(f);
      }
      if (isA(c, C_ModelElement)) of[c].push_back(F_ModelElement_requiredElements);
    }
  }
};
const LinkFeats& linkFeats() {
  static const LinkFeats table;
  return table;
}

// The fixed pieces of markup, made once: start and end tags of each class
// and feature element, each XML attribute with its opening (" name='"),
// and whole for the values that have few forms (booleans, enumerations);
// and each class's written features split into XML attributes and child
// elements.
struct Tags {
  std::string start[kLastCls + 1];      // <Model:Class xmi.id='
  std::string idref[kLastCls + 1];      // <Model:Class xmi.idref='
  std::string end[kLastCls + 1];        // </Model:Class>\n
  std::vector<Feat> attributes[kLastCls + 1], children[kLastCls + 1];
  std::string attribute[F_Count];       //  name='
  std::string flag[F_Count][2];         //  isRoot='false' and  isRoot='true'
  std::vector<std::string> literal[F_Count];  //  visibility='public_vis', by code
  std::string featureStart[F_Count];    // <Model:StructuralFeature.multiplicity>\n
  std::string featureEnd[F_Count];      // </Model:StructuralFeature.multiplicity>\n
  Tags() {
    for (int c = kFirstCls; c <= kLastCls; ++c) {
      start[c] = std::string("<Model:") + cls(c).name + " xmi.id='";
      idref[c] = std::string("<Model:") + cls(c).name + " xmi.idref='";
      end[c] = std::string("</Model:") + cls(c).name + ">\n";
      for (Feat f : cls(c).written) {
        Kind k = kFeats[f].kind;
        bool inTag = k == Kind::Text || k == Kind::Bool || k == Kind::Enum || k == Kind::Ref || k == Kind::Refs;
        (inTag ? attributes : children)[c].push_back(f);
      }
    }
    for (int f = 0; f < F_Count; ++f) {
      if (kFeats[f].declaring == C_None) continue;  // in no file
      std::string element = std::string("Model:") + cls(kFeats[f].declaring).name + "." + kFeats[f].name + ">\n";
      attribute[f] = std::string(" ") + kFeats[f].name + "='";
      flag[f][0] = attribute[f] + "false'";
      flag[f][1] = attribute[f] + "true'";
      if (kFeats[f].kind == Kind::Enum)
        for (int code = 0; const char* name = enumLiteral(kFeats[f].enumType, code); ++code)
          literal[f].push_back(attribute[f] + name + "'");
      featureStart[f] = "<" + element;
      featureEnd[f] = "</" + element;
    }
  }
};
const Tags& tags() {
  static const Tags table;
  return table;
}

class Writer {
  // An element in the file order.
  struct Item {
    int handle;
    const Object* object;
    Cls cls;
    int contents;   // size of Namespace.contents
    bool required;  // whether requiredElements has any
  };

 public:
  explicit Writer(Replacement& file) : out_(file) {}

  // Writes the package and what it links to; the last bytes stay for finish().
  int run(int package) {
    addRoot(package);
    for (size_t r = 0; r < roots_.size(); ++r) number(roots_[r]);
    out_.put("<?xml version='1.0' encoding='UTF-8'?>\n"
             "<XMI xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'>\n"
             "  <XMI.header>\n"
             "    <XMI.model");
    Text name = getText(order_[0].object, F_ModelElement_name);
    if (!name.null) attribute("xmi.name", name, roots_[0], F_ModelElement_name);
    out_.put(" xmi.version='1.0'/>\n"
             "    <XMI.metamodel xmi.name='Model' xmi.version='1.3'/>\n"
             "  </XMI.header>\n"
             "  <XMI.content>\n");
    for (size_t r = 0; r < roots_.size(); ++r) element(2);
    out_.put("  </XMI.content>\n"
             "</XMI>\n");
    return int(order_.size());
  }

  void finish() { out_.flush(); }

 private:
  void addRoot(int h) {
    if (rootSet_.insert(h, uint32_t(roots_.size()))) roots_.push_back(h);
  }

  // Makes the top of `target` a root unless it is already written.
  void reach(int target) {
    if (target <= 0 || ids_.contains(target)) return;
    for (int x = target;;) {
      if (rootSet_.contains(x)) return;
      const Object* o = objectOf(x);
      int container = o && classOf(o) != C_None ? getRef(o, F_ModelElement_container) : 0;
      if (container == 0) {
        addRoot(x);
        return;
      }
      x = container;
    }
  }

  void reachAny(int any) {
    if (const Object* a = objectOf(any)) reach(ref(a, repo::F_any_objRefVal));
  }

  // Gives ids in file order to `root` and all it contains, and reaches
  // every link target.
  void number(int root) {
    std::vector<int> stack{root};
    while (!stack.empty()) {
      int h = stack.back();
      stack.pop_back();
      const Object* o = objectOf(h);
      Cls c = classOf(o);
      if (c == C_None) throw Refusal{XMI_E_ARGUMENT, "not a model element: " + std::to_string(h)};
      if (!ids_.insert(h, uint32_t(order_.size())))
        throw Refusal{XMI_E_CYCLE, "element " + std::to_string(h) + " reached twice"};
      uint32_t self = uint32_t(order_.size());
      order_.push_back({h, o, c, 0, false});
      for (Feat f : links_.of[c]) {
        if (kFeats[f].kind == Kind::Ref) {
          reach(getRef(o, f));
        } else {
          Handles targets = getAll(o, f);
          for (int target : targets) reach(target);
          if (f == F_ModelElement_requiredElements) order_[self].required = !targets.empty();
        }
      }
      for (Feat f : links_.anysOf[c]) {
        if (kFeats[f].kind == Kind::Any) {
          reachAny(getRef(o, f));
        } else {
          for (int any : getAll(o, f)) reachAny(any);
        }
      }
      if (isA(c, C_Namespace)) {
        Handles contents = getAll(o, F_Namespace_contents);
        order_[self].contents = int(contents.size());
        size_t top = stack.size();
        for (int child : contents)
          if (!rootSet_.contains(child)) stack.push_back(child);
        std::reverse(stack.begin() + long(top), stack.end());
        // Contents holding another root (the package written first) are
        // written with that root by idref; keep them to know where.
        if (stack.size() - top != contents.size()) pulled_[self].assign(contents.begin(), contents.end());
      }
    }
  }

  // The id of a written element, as `a<number>`.
  struct Id {
    char text[12];
    size_t size;
    operator std::string_view() const { return {text, size}; }
  };
  Id id(int h) const {
    uint32_t n = numberOf(h);
    Id i;
    i.text[0] = 'a';
    i.size = size_t(std::to_chars(i.text + 1, i.text + sizeof i.text, n).ptr - i.text);
    return i;
  }

  void putId(int h) { out_.putId(numberOf(h)); }

  // The file-order number of a written element.
  uint32_t numberOf(int h) const {
    uint32_t n = ids_.get(h);
    if (n == HandleNumbers::kNone)
      throw Refusal{XMI_E_INCOMPLETE, "link to " + std::to_string(h) + " that is not written"};
    return n;
  }

  std::string where(int h, const char* what) const {
    uint32_t n = ids_.get(h);
    return std::string(what) + " of 'a" + (n != HandleNumbers::kNone ? std::to_string(n) : std::string("?")) + "'";
  }

  Refusal unholdable(int owner, const char* what) const {
    return Refusal{XMI_E_VALUE, std::string("a text XML cannot hold in ") + where(owner, what)};
  }

  // Appends the text escaped; most texts need no escape and are copied.
  template <class Out>
  void escaped(Out& out, std::string_view text, int owner, const char* what) {
    size_t i = 0;
    while (i < text.size() && kPlain.plain[uint8_t(text[i])]) ++i;
    if (i == text.size()) return append(out, text);
    scratch_.clear();
    if (!appendEscaped(scratch_, text)) throw unholdable(owner, what);
    append(out, scratch_);
  }
  // The same for a NUL-terminated text: one pass finds its end and whether
  // it needs escapes.
  void escaped(const char* text, int owner, const char* what) {
    size_t i = 0;
    while (kPlain.plain[uint8_t(text[i])]) ++i;
    if (text[i] == '\0') return out_.put(std::string_view(text, i));
    escaped(out_, std::string_view(text), owner, what);
  }
  static void append(Buffer& out, std::string_view s) { out.put(s); }
  static void append(std::string& out, std::string_view s) { out += s; }

  void attribute(const char* name, const Text& value, int owner, Feat f) {
    out_.put(' ');
    out_.put(std::string_view(name));
    out_.put("='");
    escaped(out_, value.bytes, owner, kFeats[f].name);
    out_.put('\'');
  }

  void textAttribute(const char* name, const Text& value, int owner, const char* what) {
    if (value.null) return;
    out_.put(' ');
    out_.put(std::string_view(name));
    out_.put("='");
    escaped(out_, value.bytes, owner, what);
    out_.put('\'');
  }

  void indent(int depth) { out_.spaces(size_t(depth) * 2); }

  // Derived exposedEnd: the other end of the association holding the
  // referenced end, when it has exactly two.
  static int derivedExposedEnd(int referencedEnd) {
    if (!referencedEnd) return 0;
    int association = getRef(objectOf(referencedEnd), F_ModelElement_container);
    const Object* a = objectOf(association);
    if (classOf(a) != C_Association) return 0;
    int other = 0, ends = 0;
    for (int e : getAll(a, F_Namespace_contents)) {
      if (classOf(e) != C_AssociationEnd) continue;
      ++ends;
      if (e != referencedEnd) other = e;
    }
    return ends == 2 ? other : 0;
  }

  // Writes the next element of the file order and all it contains.
  void element(int depth) {
    out_.flushIfFull();
    uint32_t self = cursor_++;
    const Item item = order_[self];
    int h = item.handle;
    const Object* o = item.object;
    Cls c = item.cls;
    indent(depth);
    out_.put(std::string_view(tags_.start[c]));
    putId(h);
    out_.put('\'');
    for (Feat f : tags_.attributes[c]) {
      const FeatInfo& fi = kFeats[f];
      switch (fi.kind) {
        case Kind::Text:
          if (const char* t = view().text(o, f)) {
            out_.put(std::string_view(tags_.attribute[f]));
            escaped(t, h, fi.name);
            out_.put('\'');
          }
          break;
        case Kind::Bool: out_.put(std::string_view(tags_.flag[f][getInt(o, f) != 0])); break;
        case Kind::Enum: {
          unsigned code = unsigned(getInt(o, f));
          if (code >= tags_.literal[f].size()) throw Refusal{XMI_E_VALUE, "no literal for " + where(h, fi.name)};
          out_.put(std::string_view(tags_.literal[f][code]));
          break;
        }
        case Kind::Ref: {
          int t = getRef(o, f);
          if (!t) break;
          out_.put(std::string_view(tags_.attribute[f]));
          putId(t);
          out_.put('\'');
          break;
        }
        case Kind::Refs: {
          Handles targets = getAll(o, f);
          if (targets.empty()) break;
          out_.put(std::string_view(tags_.attribute[f]));
          for (size_t i = 0; i < targets.size(); ++i) {
            if (i) out_.put(' ');
            putId(targets[i]);
          }
          out_.put('\'');
          break;
        }
        default: break;
      }
    }
    // Children: feature elements in the written order, then our extension.
    size_t open = out_.size();
    out_.put(">\n");
    size_t bodyStart = out_.size();
    ext_.clear();
    extDepth_ = depth + 2;
    for (Feat f : tags_.children[c]) {
      const FeatInfo& fi = kFeats[f];
      switch (fi.kind) {
        case Kind::Mult: multiplicity(o, f, depth + 1); break;
        case Kind::TypeCode: typeCode(h, o, depth + 1); break;
        case Kind::Any: {
          int any = getRef(o, f);
          if (!any) break;
          featureOpen(f, depth + 1);
          anyValue(any, h, fi.name, depth + 2);
          featureClose(f, depth + 1);
          break;
        }
        case Kind::Anys: {
          Handles anys = getAll(o, f);
          if (anys.empty()) break;
          featureOpen(f, depth + 1);
          for (size_t i = 0; i < anys.size(); ++i)
            anyValue(anys[i], h, (std::string(fi.name) + "/" + std::to_string(i)).c_str(), depth + 2);
          featureClose(f, depth + 1);
          break;
        }
        case Kind::Contents: {
          int n = item.contents;
          if (!n) break;
          auto pulled = pulled_.find(self);
          // Namespace.contents holds the extension of its owner's children
          // until they are done; keep ours aside.
          std::string mine = std::move(ext_);
          ext_.clear();
          featureOpen(f, depth + 1);
          for (int i = 0; i < n; ++i) {
            int child = pulled == pulled_.end() ? 0 : pulled->second[size_t(i)];
            if (child && rootSet_.contains(child)) {
              indent(depth + 2);
              out_.put(std::string_view(tags_.idref[order_[ids_.get(child)].cls]));
              putId(child);
              out_.put("'/>\n");
            } else {
              element(depth + 2);
            }
          }
          featureClose(f, depth + 1);
          ext_ = std::move(mine);
          extDepth_ = depth + 2;
          break;
        }
        default: break;
      }
    }
    links(item, depth + 2);
    if (!ext_.empty()) {
      indent(depth + 1);
      out_.put("<XMI.extension xmi.extender='Model_java' xmi.extenderID='1'>\n");
      out_.put(std::string_view(ext_));
      indent(depth + 1);
      out_.put("</XMI.extension>\n");
      ext_.clear();
    }
    if (out_.size() == bodyStart) {
      out_.shrink(open);
      out_.put("/>\n");
    } else {
      indent(depth);
      out_.put(std::string_view(tags_.end[c]));
    }
  }

  void links(const Item& item, int depth) {
    const Object* o = item.object;
    if (item.required) {
      Handles required = getAll(o, F_ModelElement_requiredElements);
      extIndent(depth);
      ext_ += "<link feature='requiredElements' idrefs='";
      for (size_t i = 0; i < required.size(); ++i) {
        if (i) ext_ += ' ';
        ext_ += id(required[i]);
      }
      ext_ += "'/>\n";
    }
    if (item.cls == C_Reference) {
      int exposed = getRef(o, F_Reference_exposedEnd);
      if (exposed != derivedExposedEnd(getRef(o, F_Reference_referencedEnd))) {
        extIndent(depth);
        ext_ += "<link feature='exposedEnd' idrefs='";
        if (exposed) ext_ += id(exposed);
        ext_ += "'/>\n";
      }
    }
  }

  void extIndent(int depth) { ext_.append(size_t(depth) * 2, ' '); }

  void featureOpen(Feat f, int depth) {
    indent(depth);
    out_.put(std::string_view(tags_.featureStart[f]));
  }
  void featureClose(Feat f, int depth) {
    indent(depth);
    out_.put(std::string_view(tags_.featureEnd[f]));
  }

  void multiplicity(const Object* o, Feat f, int depth) {
    const Object* m = objectOf(getRef(o, f));
    if (!m) return;
    featureOpen(f, depth);
    indent(depth + 1);
    // Most multiplicities of a model are alike: the fields of the last one
    // are kept as written.
    Multiplicity now{integer(m, repo::F_MultiplicityType_lower), integer(m, repo::F_MultiplicityType_upper),
                     integer(m, repo::F_MultiplicityType_is_ordered) != 0,
                     integer(m, repo::F_MultiplicityType_is_unique) != 0};
    if (multiplicityFields_.empty() || !(now == lastMultiplicity_)) {
      lastMultiplicity_ = now;
      multiplicityFields_ = "<XMI.field>" + std::to_string(now.lower) + "</XMI.field><XMI.field>" +
                            std::to_string(now.upper) + "</XMI.field><XMI.field>" +
                            (now.ordered ? "true" : "false") + "</XMI.field><XMI.field>" +
                            (now.unique ? "true" : "false") + "</XMI.field>\n";
    }
    out_.put(std::string_view(multiplicityFields_));
    featureClose(f, depth);
  }

  // ---- type descriptions ----

  void typeCode(int h, const Object* o, int depth) {
    int node = getRef(o, F_DataType_typeCode);
    if (!node) return;
    featureOpen(F_DataType_typeCode, depth);
    int counter = 0;
    std::vector<int> ancestors;
    typeCodeNode(node, h, depth + 1, counter, ancestors);
    featureClose(F_DataType_typeCode, depth);
  }

  // Writes <XMI.CorbaTypeCode> holding `node`; `counter` numbers the nodes
  // in pre-order for the extension's paths.
  void typeCodeNode(int node, int owner, int depth, int& counter, std::vector<int>& ancestors) {
    if (!node) throw Refusal{XMI_E_INCOMPLETE, "a type node without type in " + where(owner, "typeCode")};
    for (int a : ancestors)
      if (a == node) throw Refusal{XMI_E_CYCLE, "type nodes refer back to an ancestor in " + where(owner, "typeCode")};
    int k = counter++;
    const Object* n = objectOf(node);
    NodeCls nc = nodeClassOf(n);
    indent(depth);
    out_.put("<XMI.CorbaTypeCode>\n");
    indent(depth + 1);
    std::string ext;  // attributes of this node's extension entry
    auto tcNames = [&](int idFeature, int nameFeature) {
      textAttribute("xmi.tcName", text(n, nameFeature), owner, "typeCode");
      textAttribute("xmi.tcId", text(n, idFeature), owner, "typeCode");
    };
    ancestors.push_back(node);
    switch (nc) {
      case N_Primitive: {
        int tk = integer(n, repo::F_PrimitiveNode_tkId);
        if (tk == 18) out_.put("<XMI.CorbaTcString xmi.tcLength='0'/>\n");
        else if (tk == 27) out_.put("<XMI.CorbaTcWstring xmi.tcLength='0'/>\n");
        else if (const char* name = primitiveTcName(tk)) {
          out_.put("<XMI.CorbaTc");
          out_.put(std::string_view(name));
          out_.put("/>\n");
        } else {
          throw Refusal{XMI_E_INCOMPLETE, "a primitive node of kind " + std::to_string(tk) +
                                              " in " + where(owner, "typeCode")};
        }
        break;
      }
      case N_String: {
        int length = integer(n, repo::F_StringNode_length), wide = integer(n, repo::F_StringNode_isWide);
        out_.put(wide ? "<XMI.CorbaTcWstring" : "<XMI.CorbaTcString");
        out_.put(" xmi.tcLength='");
        out_.put(length);
        out_.put("'/>\n");
        if (length == 0) ext += " class='StringNode'";
        if (wide != 0 && wide != 1) ext += " isWide='" + std::to_string(wide) + "'";
        break;
      }
      case N_Integer: {
        int lo = integer(n, repo::F_IntegerNode_minValue), hi = integer(n, repo::F_IntegerNode_maxValue);
        if (lo >= -32768 && hi <= 32767 && lo <= hi) out_.put("<XMI.CorbaTcShort/>\n");
        else if (lo >= 0 && hi <= 65535 && lo <= hi) out_.put("<XMI.CorbaTcUshort/>\n");
        else out_.put("<XMI.CorbaTcLong/>\n");
        ext += " class='IntegerNode' minValue='" + std::to_string(lo) + "' maxValue='" +
               std::to_string(hi) + "'";
        break;
      }
      case N_Sequence: {
        out_.put("<XMI.CorbaTcSequence xmi.tcLength='");
        out_.put(integer(n, repo::F_SequenceNode_length));
        out_.put("'>\n");
        Text name = text(n, repo::F_SequenceNode_name);
        if (!name.null) {
          ext += " name='";
          escaped(ext, name.bytes, owner, "typeCode");
          ext += "'";
        }
        finishNodeExt(k, ext);
        ext.clear();
        typeCodeNode(ref(n, repo::F_SequenceNode_type), owner, depth + 2, counter, ancestors);
        indent(depth + 1);
        out_.put("</XMI.CorbaTcSequence>\n");
        break;
      }
      case N_Alias: {
        out_.put("<XMI.CorbaTcAlias");
        tcNames(repo::F_AliasNode_id, repo::F_AliasNode_name);
        out_.put(">\n");
        typeCodeNode(ref(n, repo::F_AliasNode_type), owner, depth + 2, counter, ancestors);
        indent(depth + 1);
        out_.put("</XMI.CorbaTcAlias>\n");
        break;
      }
      case N_ObjRef:
        out_.put("<XMI.CorbaTcObjRef");
        tcNames(repo::F_ObjRefNode_id, repo::F_ObjRefNode_name);
        out_.put("/>\n");
        break;
      case N_Struct: {
        out_.put("<XMI.CorbaTcStruct");
        tcNames(repo::F_StructNode_id, repo::F_StructNode_name);
        out_.put(">\n");
        for (int member : items(n, repo::F_StructNode_members)) {
          const Object* m = objectOf(member);
          indent(depth + 2);
          out_.put("<XMI.CorbaTcField");
          textAttribute("xmi.tcName", text(m, repo::F_StructMember_name), owner, "typeCode");
          out_.put(">\n");
          typeCodeNode(ref(m, repo::F_StructMember_type), owner, depth + 3, counter, ancestors);
          indent(depth + 2);
          out_.put("</XMI.CorbaTcField>\n");
        }
        indent(depth + 1);
        out_.put("</XMI.CorbaTcStruct>\n");
        break;
      }
      case N_Enum: {
        out_.put("<XMI.CorbaTcEnum");
        tcNames(repo::F_EnumNode_id, repo::F_EnumNode_name);
        out_.put(">\n");
        if (const std::vector<std::string>* labels = strings(n, repo::F_EnumNode_members))
          for (const std::string& label : *labels) {
            indent(depth + 2);
            out_.put("<XMI.CorbaTcEnumLabel");
            textAttribute("xmi.tcName", Text{false, label}, owner, "typeCode");
            out_.put("/>\n");
          }
        indent(depth + 1);
        out_.put("</XMI.CorbaTcEnum>\n");
        break;
      }
      case N_TcNode:
        out_.put("<XMI.CorbaTcNull/>\n");
        ext += " class='TcNode'";
        break;
      case N_None:
        throw Refusal{XMI_E_INCOMPLETE, "not a type node in " + where(owner, "typeCode")};
    }
    ancestors.pop_back();
    finishNodeExt(k, ext);
    indent(depth);
    out_.put("</XMI.CorbaTypeCode>\n");
  }

  void finishNodeExt(int k, const std::string& attrs) {
    if (attrs.empty()) return;
    extIndent(extDepth_);
    ext_ += "<node path='typeCode/";
    ext_ += std::to_string(k);
    ext_ += '\'';
    ext_ += attrs;
    ext_ += "/>\n";
  }

  // ---- any values ----

  void anyValue(int any, int owner, const char* path, int depth) {
    const Object* a = objectOf(any);
    Text type = text(a, repo::F_any_type);
    std::string typeName(type.bytes);
    AnyPart carried = carriedPart(type.null ? nullptr : typeName.c_str());
    indent(depth);
    out_.put("<XMI.any");
    textAttribute("xmi.type", type, owner, path);
    out_.put('>');
    std::string attrs;
    bool carriedNull = false;
    bool boolVal = integer(a, repo::F_any_boolVal) != 0;
    int intVal = integer(a, repo::F_any_intVal);
    double floatVal = real(a, repo::F_any_floatVal);
    Text charVal = text(a, repo::F_any_charVal);
    Text strVal = text(a, repo::F_any_strVal);
    switch (carried) {
      case P_Bool: out_.put(boolVal ? "true" : "false"); break;
      case P_Int: out_.put(intVal); break;
      case P_Float: out_.put(std::string_view(formatReal(floatVal))); break;
      case P_Char:
        if (charVal.null) carriedNull = true;
        else escaped(out_, charVal.bytes, owner, path);
        break;
      case P_Str:
        if (strVal.null) carriedNull = true;
        else escaped(out_, strVal.bytes, owner, path);
        break;
    }
    out_.put("</XMI.any>\n");
    auto add = [&](const char* name, std::string_view value) {
      attrs += ' ';
      attrs += name;
      attrs += "='";
      attrs += value;
      attrs += '\'';
    };
    auto addText = [&](const char* name, std::string_view value) {
      std::string e;
      escaped(e, value, owner, path);
      add(name, e);
    };
    if (carried != P_Bool && boolVal) add("boolVal", "true");
    if (carried != P_Int && intVal) add("intVal", std::to_string(intVal));
    if (carried != P_Float && !isPositiveZero(floatVal)) add("floatVal", formatReal(floatVal));
    if (carried != P_Char && !charVal.null) addText("charVal", charVal.bytes);
    if (carried != P_Str && !strVal.null) addText("strVal", strVal.bytes);
    if (int textVal = integer(a, repo::F_any_textVal)) add("textVal", std::to_string(textVal));
    if (refIsSet(a, repo::F_any_enumVal)) add("enumVal", std::to_string(ref(a, repo::F_any_enumVal)));
    if (int target = ref(a, repo::F_any_objRefVal)) add("objRefVal", id(target));
    if (int seq = ref(a, repo::F_any_sequenceVal)) add("sequenceVal", std::to_string(seq));
    if (int st = ref(a, repo::F_any_structVal)) add("structVal", std::to_string(st));
    if (carriedNull) add("null", "true");
    if (!attrs.empty()) {
      extIndent(extDepth_);
      ext_ += "<any path='";
      ext_ += path;
      ext_ += '\'';
      ext_ += attrs;
      ext_ += "/>\n";
    }
  }

  const Tags& tags_ = tags();
  const LinkFeats& links_ = linkFeats();
  std::vector<int> roots_;
  HandleNumbers rootSet_;
  HandleNumbers ids_;
  std::vector<Item> order_;  // the file order
  uint32_t cursor_ = 0;      // the next of order_ to write
  std::unordered_map<uint32_t, std::vector<int>> pulled_;
  Buffer out_;
  int extDepth_ = 0;
  std::string ext_;      // entries of the extension of the element being written
  std::string scratch_;  // a text being escaped
  struct Multiplicity {
    int lower = 0, upper = 0;
    bool ordered = false, unique = false;
    bool operator==(const Multiplicity& o) const {
      return lower == o.lower && upper == o.upper && ordered == o.ordered && unique == o.unique;
    }
  };
  Multiplicity lastMultiplicity_;
  std::string multiplicityFields_;  // its fields as written
};

int fail(std::string& reason, int code, const std::string& message) {
  reason = "externalize: " + message;
  return code;
}

}  // namespace

int externalize(int package, const char* path, std::string& reason) {
  if (!path || !*path) return fail(reason, XMI_E_ARGUMENT, "no path");
  try {
    Replacement file;  // removed unless committed
    Writer writer(file);
    std::string message;
    int count;
    {
      // The output sees the model in one state; the sync and the rename
      // wait for no lock.
      const ReadLocked locked;
      if (classOf(package) != C_Package)
        return fail(reason, XMI_E_ARGUMENT, "not a Package: " + std::to_string(package));
      if (int rc = file.begin(path, message)) return fail(reason, rc, message);
      count = writer.run(package);
    }
    writer.finish();
    if (int rc = file.commit(message)) return fail(reason, rc, message);
    return count;
  } catch (const Refusal& r) {
    return fail(reason, r.code, r.message);
  } catch (const SaveFailed& f) {
    return fail(reason, f.code, f.message);
  } catch (const std::bad_alloc&) {
    return fail(reason, XMI_E_MEMORY, "out of memory");
  }
}

}  // namespace xmi
