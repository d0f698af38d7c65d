// The writer: copies the package and every outermost element it links to
// into one buffer, then writes the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "model_interface.h"
#include "xmi.hpp"
#include "xmi_access.hpp"
#include "xmi_text.hpp"
#include "xmi_values.hpp"

namespace xmi {

namespace {

struct Refusal {
  int code;
  std::string message;
};

// Features whose targets are written, so that their tops must be too.
constexpr Feat kLinkFeats[] = {F_supertypes, F_type, F_referencedEnd, F_exposedEnd,
                               F_exceptions, F_importedNamespace, F_constrainedElements,
                               F_elements, F_requiredElements};

bool isLinkFeat(Cls c, Feat f) { return isA(c, kFeats[f].declaring); }

class Writer {
 public:
  explicit Writer(int package) { addRoot(package); }

  int run() {
    for (size_t r = 0; r < roots_.size(); ++r) number(roots_[r]);
    out_.reserve(order_.size() * 320 + 1024);
    out_ += "<?xml version='1.0' encoding='UTF-8'?>\n"
            "<XMI xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'>\n"
            "  <XMI.header>\n"
            "    <XMI.model";
    Text name = getText(roots_[0], F_name);
    if (!name.null) attribute("xmi.name", name, roots_[0], F_name);
    out_ += " xmi.version='1.0'/>\n"
            "    <XMI.metamodel xmi.name='Model' xmi.version='1.3'/>\n"
            "  </XMI.header>\n"
            "  <XMI.content>\n";
    for (size_t r = 0; r < roots_.size(); ++r) element(2);
    out_ += "  </XMI.content>\n"
            "</XMI>\n";
    return int(order_.size());
  }

  const std::string& output() const { return out_; }

 private:
  void addRoot(int h) {
    if (rootSet_.insert(h).second) roots_.push_back(h);
  }

  // Makes the top of `target` a root unless it is already written.
  void reach(int target) {
    if (target <= 0 || ids_.count(target)) return;
    for (int x = target;;) {
      if (rootSet_.count(x)) return;
      int container = ModelModelElement_get_container(x);
      if (container == 0) {
        addRoot(x);
        return;
      }
      x = container;
    }
  }

  void reachAny(int any) {
    if (any) reach(Modelany_get_objRefVal(any));
  }

  // Gives ids in file order to `root` and all it contains, and reaches
  // every link target.
  void number(int root) {
    std::vector<int> stack{root};
    while (!stack.empty()) {
      int h = stack.back();
      stack.pop_back();
      Cls c = classOf(h);
      if (c == C_None) throw Refusal{XMI_E_ARGUMENT, "not a model element: " + std::to_string(h)};
      if (!ids_.emplace(h, uint32_t(order_.size())).second)
        throw Refusal{XMI_E_CYCLE, "element " + std::to_string(h) + " reached twice"};
      uint32_t self = uint32_t(order_.size());
      order_.push_back({h, c, 0});
      for (Feat f : kLinkFeats) {
        if (!isLinkFeat(c, f)) continue;
        if (kFeats[f].kind == Kind::Ref) {
          reach(getRef(h, f));
        } else {
          int n = sizeOf(h, f);
          for (int i = 0; i < n; ++i) reach(getAt(h, f, i));
        }
      }
      if (c == C_Constant) reachAny(getRef(h, F_value));
      if (c == C_Constraint) reachAny(getRef(h, F_expression));
      if (c == C_Tag)
        for (int i = 0, n = sizeOf(h, F_values); i < n; ++i) reachAny(getAt(h, F_values, i));
      if (isA(c, C_Namespace)) {
        int n = sizeOf(h, F_contents);
        order_[self].contents = n;
        size_t top = stack.size();
        std::vector<int> all;
        for (int i = 0; i < n; ++i) {
          int child = getAt(h, F_contents, i);
          all.push_back(child);
          if (!rootSet_.count(child)) stack.push_back(child);
        }
        std::reverse(stack.begin() + long(top), stack.end());
        // Contents holding another root (the package written first) are
        // written with that root by idref; keep them to know where.
        if (stack.size() - top != size_t(n)) pulled_[self] = std::move(all);
      }
    }
  }

  void id(int h) {
    auto it = ids_.find(h);
    if (it == ids_.end())
      throw Refusal{XMI_E_INCOMPLETE, "link to " + std::to_string(h) + " that is not written"};
    out_ += 'a';
    out_ += std::to_string(it->second);
  }

  std::string where(int h, const char* what) {
    auto it = ids_.find(h);
    return std::string(what) + " of 'a" + (it == ids_.end() ? std::string("?") : std::to_string(it->second)) + "'";
  }

  void escaped(const std::string& text, int owner, const char* what) {
    if (!appendEscaped(out_, text))
      throw Refusal{XMI_E_VALUE, std::string("a text XML cannot hold in ") + where(owner, what)};
  }

  void attribute(const char* name, const Text& value, int owner, Feat f) {
    out_ += ' ';
    out_ += name;
    out_ += "='";
    escaped(value.bytes, owner, kFeats[f].name);
    out_ += '\'';
  }

  void plainAttribute(const char* name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "='";
    out_ += value;
    out_ += '\'';
  }

  void textAttribute(const char* name, const Text& value, int owner, const char* what) {
    if (value.null) return;
    out_ += ' ';
    out_ += name;
    out_ += "='";
    escaped(value.bytes, owner, what);
    out_ += '\'';
  }

  void indent(int depth) { out_.append(size_t(depth) * 2, ' '); }

  // Derived exposedEnd: the other end of the association holding the
  // referenced end, when it has exactly two.
  static int derivedExposedEnd(int referencedEnd) {
    if (!referencedEnd) return 0;
    int association = ModelModelElement_get_container(referencedEnd);
    if (!association || !castToModelAssociation(association)) return 0;
    int other = 0, ends = 0;
    for (int i = 0, n = sizeOf(association, F_contents); i < n; ++i) {
      int e = getAt(association, F_contents, i);
      if (!castToModelAssociationEnd(e)) continue;
      ++ends;
      if (e != referencedEnd) other = e;
    }
    return ends == 2 ? other : 0;
  }

  // Writes the next element of the file order and all it contains.
  void element(int depth) {
    uint32_t self = cursor_++;
    const Item item = order_[self];
    int h = item.handle;
    Cls c = item.cls;
    const ClsInfo& info = cls(c);
    indent(depth);
    out_ += "<Model:";
    out_ += info.name;
    out_ += " xmi.id='";
    id(h);
    out_ += '\'';
    for (Feat f : info.written) {
      const FeatInfo& fi = kFeats[f];
      switch (fi.kind) {
        case Kind::Text: {
          Text t = getText(h, f);
          if (!t.null) attribute(fi.name, t, h, f);
          break;
        }
        case Kind::Bool: plainAttribute(fi.name, getInt(h, f) ? "true" : "false"); break;
        case Kind::Enum: {
          const char* literal = enumLiteral(fi.enumType, getInt(h, f));
          if (!literal) throw Refusal{XMI_E_VALUE, "no literal for " + where(h, fi.name)};
          plainAttribute(fi.name, literal);
          break;
        }
        case Kind::Ref: {
          int t = getRef(h, f);
          if (!t) break;
          out_ += ' ';
          out_ += fi.name;
          out_ += "='";
          id(t);
          out_ += '\'';
          break;
        }
        case Kind::Refs: {
          int n = sizeOf(h, f);
          if (!n) break;
          out_ += ' ';
          out_ += fi.name;
          out_ += "='";
          for (int i = 0; i < n; ++i) {
            if (i) out_ += ' ';
            id(getAt(h, f, i));
          }
          out_ += '\'';
          break;
        }
        default: break;
      }
    }
    // Children: feature elements in the written order, then our extension.
    size_t open = out_.size();
    out_ += ">\n";
    size_t bodyStart = out_.size();
    ext_.clear();
    extDepth_ = depth + 2;
    for (Feat f : info.written) {
      const FeatInfo& fi = kFeats[f];
      switch (fi.kind) {
        case Kind::Mult: multiplicity(h, f, depth + 1); break;
        case Kind::TypeCode: typeCode(h, depth + 1); break;
        case Kind::Any: {
          int any = getRef(h, f);
          if (!any) break;
          featureOpen(f, depth + 1);
          anyValue(any, h, fi.name, depth + 2);
          featureClose(f, depth + 1);
          break;
        }
        case Kind::Anys: {
          int n = sizeOf(h, f);
          if (!n) break;
          featureOpen(f, depth + 1);
          for (int i = 0; i < n; ++i)
            anyValue(getAt(h, f, i), h, ("values/" + std::to_string(i)).c_str(), depth + 2);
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
            if (child && rootSet_.count(child)) {
              indent(depth + 2);
              out_ += "<Model:";
              out_ += cls(order_[ids_.at(child)].cls).name;
              out_ += " xmi.idref='";
              id(child);
              out_ += "'/>\n";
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
    links(h, c, depth + 2);
    if (!ext_.empty()) {
      indent(depth + 1);
      out_ += "<XMI.extension xmi.extender='Model_java' xmi.extenderID='1'>\n";
      out_ += ext_;
      indent(depth + 1);
      out_ += "</XMI.extension>\n";
      ext_.clear();
    }
    if (out_.size() == bodyStart) {
      out_.resize(open);
      out_ += "/>\n";
    } else {
      indent(depth);
      out_ += "</Model:";
      out_ += info.name;
      out_ += ">\n";
    }
  }

  void links(int h, Cls c, int depth) {
    int n = sizeOf(h, F_requiredElements);
    if (n) {
      extIndent(depth);
      ext_ += "<link feature='requiredElements' idrefs='";
      for (int i = 0; i < n; ++i) {
        if (i) ext_ += ' ';
        extId(getAt(h, F_requiredElements, i));
      }
      ext_ += "'/>\n";
    }
    if (c == C_Reference) {
      int exposed = getRef(h, F_exposedEnd);
      if (exposed != derivedExposedEnd(getRef(h, F_referencedEnd))) {
        extIndent(depth);
        ext_ += "<link feature='exposedEnd' idrefs='";
        if (exposed) extId(exposed);
        ext_ += "'/>\n";
      }
    }
  }

  void extIndent(int depth) { ext_.append(size_t(depth) * 2, ' '); }
  void extId(int h) {
    std::swap(out_, ext_);
    try {
      id(h);
    } catch (...) {
      std::swap(out_, ext_);
      throw;
    }
    std::swap(out_, ext_);
  }
  void extEscaped(const std::string& text, int owner, const char* what) {
    if (!appendEscaped(ext_, text))
      throw Refusal{XMI_E_VALUE, std::string("a text XML cannot hold in ") + where(owner, what)};
  }
  void extAttribute(const char* name, std::string_view value) {
    ext_ += ' ';
    ext_ += name;
    ext_ += "='";
    ext_ += value;
    ext_ += '\'';
  }

  void featureOpen(Feat f, int depth) {
    indent(depth);
    out_ += "<Model:";
    out_ += cls(kFeats[f].declaring).name;
    out_ += '.';
    out_ += kFeats[f].name;
    out_ += ">\n";
  }
  void featureClose(Feat f, int depth) {
    indent(depth);
    out_ += "</Model:";
    out_ += cls(kFeats[f].declaring).name;
    out_ += '.';
    out_ += kFeats[f].name;
    out_ += ">\n";
  }

  void multiplicity(int h, Feat f, int depth) {
    int m = getRef(h, f);
    if (!m) return;
    featureOpen(f, depth);
    indent(depth + 1);
    auto field = [&](std::string_view v) {
      out_ += "<XMI.field>";
      out_ += v;
      out_ += "</XMI.field>";
    };
    field(std::to_string(ModelMultiplicityType_get_lower(m)));
    field(std::to_string(ModelMultiplicityType_get_upper(m)));
    field(ModelMultiplicityType_get_is_ordered(m) ? "true" : "false");
    field(ModelMultiplicityType_get_is_unique(m) ? "true" : "false");
    out_ += '\n';
    featureClose(f, depth);
  }

  // ---- type descriptions ----

  void typeCode(int h, int depth) {
    int node = getRef(h, F_typeCode);
    if (!node) return;
    featureOpen(F_typeCode, depth);
    int counter = 0;
    std::vector<int> ancestors;
    typeCodeNode(node, h, depth + 1, counter, ancestors);
    featureClose(F_typeCode, depth);
  }

  void nodeExt(int k) {
    extIndent(extDepth_);
    ext_ += "<node path='typeCode/";
    ext_ += std::to_string(k);
    ext_ += '\'';
  }

  // Writes <XMI.CorbaTypeCode> holding `node`; `counter` numbers the nodes
  // in pre-order for the extension's paths.
  void typeCodeNode(int node, int owner, int depth, int& counter, std::vector<int>& ancestors) {
    if (!node) throw Refusal{XMI_E_INCOMPLETE, "a type node without type in " + where(owner, "typeCode")};
    for (int a : ancestors)
      if (a == node) throw Refusal{XMI_E_CYCLE, "type nodes refer back to an ancestor in " + where(owner, "typeCode")};
    int k = counter++;
    NodeCls nc = nodeClassOf(node);
    indent(depth);
    out_ += "<XMI.CorbaTypeCode>\n";
    indent(depth + 1);
    std::string ext;  // attributes of this node's extension entry
    auto tcNames = [&](char* id, char* name) {
      Text tid = takeText(id), tname = takeText(name);
      textAttribute("xmi.tcName", tname, owner, "typeCode");
      textAttribute("xmi.tcId", tid, owner, "typeCode");
    };
    ancestors.push_back(node);
    switch (nc) {
      case N_Primitive: {
        int tk = ModelPrimitiveNode_get_tkId(node);
        if (tk == 18) out_ += "<XMI.CorbaTcString xmi.tcLength='0'/>\n";
        else if (tk == 27) out_ += "<XMI.CorbaTcWstring xmi.tcLength='0'/>\n";
        else if (const char* name = primitiveTcName(tk)) {
          out_ += "<XMI.CorbaTc";
          out_ += name;
          out_ += "/>\n";
        } else {
          throw Refusal{XMI_E_INCOMPLETE, "a primitive node of kind " + std::to_string(tk) +
                                              " in " + where(owner, "typeCode")};
        }
        break;
      }
      case N_String: {
        int length = ModelStringNode_get_length(node), wide = ModelStringNode_get_isWide(node);
        out_ += wide ? "<XMI.CorbaTcWstring" : "<XMI.CorbaTcString";
        out_ += " xmi.tcLength='" + std::to_string(length) + "'/>\n";
        if (length == 0) ext += " class='StringNode'";
        if (wide != 0 && wide != 1) ext += " isWide='" + std::to_string(wide) + "'";
        break;
      }
      case N_Integer: {
        int lo = ModelIntegerNode_get_minValue(node), hi = ModelIntegerNode_get_maxValue(node);
        if (lo >= -32768 && hi <= 32767 && lo <= hi) out_ += "<XMI.CorbaTcShort/>\n";
        else if (lo >= 0 && hi <= 65535 && lo <= hi) out_ += "<XMI.CorbaTcUshort/>\n";
        else out_ += "<XMI.CorbaTcLong/>\n";
        ext += " class='IntegerNode' minValue='" + std::to_string(lo) + "' maxValue='" +
               std::to_string(hi) + "'";
        break;
      }
      case N_Sequence: {
        out_ += "<XMI.CorbaTcSequence xmi.tcLength='" +
                std::to_string(ModelSequenceNode_get_length(node)) + "'>\n";
        Text name = takeText(ModelSequenceNode_get_name(node));
        if (!name.null) {
          ext += " name='";
          std::swap(ext, ext_);
          extEscaped(name.bytes, owner, "typeCode");
          std::swap(ext, ext_);
          ext += "'";
        }
        std::string pending = ext;
        ext.clear();
        finishNodeExt(k, pending);
        typeCodeNode(ModelSequenceNode_get_type(node), owner, depth + 2, counter, ancestors);
        indent(depth + 1);
        out_ += "</XMI.CorbaTcSequence>\n";
        break;
      }
      case N_Alias: {
        out_ += "<XMI.CorbaTcAlias";
        tcNames(ModelAliasNode_get_id(node), ModelAliasNode_get_name(node));
        out_ += ">\n";
        typeCodeNode(ModelAliasNode_get_type(node), owner, depth + 2, counter, ancestors);
        indent(depth + 1);
        out_ += "</XMI.CorbaTcAlias>\n";
        break;
      }
      case N_ObjRef:
        out_ += "<XMI.CorbaTcObjRef";
        tcNames(ModelObjRefNode_get_id(node), ModelObjRefNode_get_name(node));
        out_ += "/>\n";
        break;
      case N_Struct: {
        out_ += "<XMI.CorbaTcStruct";
        tcNames(ModelStructNode_get_id(node), ModelStructNode_get_name(node));
        out_ += ">\n";
        for (int i = 0, n = ModelStructNode_size_members(node); i < n; ++i) {
          int member = ModelStructNode_get_members_loc(node, i);
          indent(depth + 2);
          out_ += "<XMI.CorbaTcField";
          textAttribute("xmi.tcName", takeText(ModelStructMember_get_name(member)), owner, "typeCode");
          out_ += ">\n";
          typeCodeNode(ModelStructMember_get_type(member), owner, depth + 3, counter, ancestors);
          indent(depth + 2);
          out_ += "</XMI.CorbaTcField>\n";
        }
        indent(depth + 1);
        out_ += "</XMI.CorbaTcStruct>\n";
        break;
      }
      case N_Enum: {
        out_ += "<XMI.CorbaTcEnum";
        tcNames(ModelEnumNode_get_id(node), ModelEnumNode_get_name(node));
        out_ += ">\n";
        for (int i = 0, n = ModelEnumNode_size_members(node); i < n; ++i) {
          indent(depth + 2);
          out_ += "<XMI.CorbaTcEnumLabel";
          textAttribute("xmi.tcName", takeText(ModelEnumNode_get_members_loc(node, i)), owner,
                        "typeCode");
          out_ += "/>\n";
        }
        indent(depth + 1);
        out_ += "</XMI.CorbaTcEnum>\n";
        break;
      }
      case N_TcNode:
        out_ += "<XMI.CorbaTcNull/>\n";
        ext += " class='TcNode'";
        break;
      case N_None:
        throw Refusal{XMI_E_INCOMPLETE, "not a type node in " + where(owner, "typeCode")};
    }
    ancestors.pop_back();
    finishNodeExt(k, ext);
    indent(depth);
    out_ += "</XMI.CorbaTypeCode>\n";
  }

  void finishNodeExt(int k, const std::string& attrs) {
    if (attrs.empty()) return;
    nodeExt(k);
    ext_ += attrs;
    ext_ += "/>\n";
  }

  // ---- any values ----

  void anyValue(int any, int owner, const char* path, int depth) {
    Text type = takeText(Modelany_get_type(any));
    AnyPart carried = carriedPart(type.null ? nullptr : type.bytes.c_str());
    indent(depth);
    out_ += "<XMI.any";
    textAttribute("xmi.type", type, owner, path);
    out_ += '>';
    std::string attrs;
    bool carriedNull = false;
    unsigned char boolVal = Modelany_get_boolVal(any);
    int intVal = Modelany_get_intVal(any);
    double floatVal = Modelany_get_floatVal(any);
    Text charVal = takeText(Modelany_get_charVal_UTF8(any));
    Text strVal = takeText(Modelany_get_strVal(any));
    switch (carried) {
      case P_Bool: out_ += boolVal ? "true" : "false"; break;
      case P_Int: out_ += std::to_string(intVal); break;
      case P_Float: out_ += formatReal(floatVal); break;
      case P_Char:
        if (charVal.null) carriedNull = true;
        else escaped(charVal.bytes, owner, path);
        break;
      case P_Str:
        if (strVal.null) carriedNull = true;
        else escaped(strVal.bytes, owner, path);
        break;
    }
    out_ += "</XMI.any>\n";
    auto add = [&](const char* name, const std::string& value) {
      attrs += ' ';
      attrs += name;
      attrs += "='";
      attrs += value;
      attrs += '\'';
    };
    if (carried != P_Bool && boolVal) add("boolVal", "true");
    if (carried != P_Int && intVal) add("intVal", std::to_string(intVal));
    if (carried != P_Float && !isPositiveZero(floatVal)) add("floatVal", formatReal(floatVal));
    if (carried != P_Char && !charVal.null) {
      std::string e;
      if (!appendEscaped(e, charVal.bytes))
        throw Refusal{XMI_E_VALUE, std::string("a text XML cannot hold in ") + where(owner, path)};
      add("charVal", e);
    }
    if (carried != P_Str && !strVal.null) {
      std::string e;
      if (!appendEscaped(e, strVal.bytes))
        throw Refusal{XMI_E_VALUE, std::string("a text XML cannot hold in ") + where(owner, path)};
      add("strVal", e);
    }
    if (int textVal = Modelany_get_textVal(any)) add("textVal", std::to_string(textVal));
    if (!Modelany_isNull_enumVal(any)) add("enumVal", std::to_string(Modelany_get_enumVal(any)));
    if (int target = Modelany_get_objRefVal(any)) {
      std::swap(out_, attrs);
      out_ += " objRefVal='";
      try {
        id(target);
      } catch (...) {
        std::swap(out_, attrs);
        throw;
      }
      out_ += '\'';
      std::swap(out_, attrs);
    }
    if (int seq = Modelany_get_sequenceVal(any)) add("sequenceVal", std::to_string(seq));
    if (int st = Modelany_get_structVal(any)) add("structVal", std::to_string(st));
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

  std::vector<int> roots_;
  std::unordered_set<int> rootSet_;
  std::unordered_map<int, uint32_t> ids_;
  struct Item {
    int handle;
    Cls cls;
    int contents;  // size of Namespace.contents
  };
  std::vector<Item> order_;  // the file order
  uint32_t cursor_ = 0;      // the next of order_ to write
  std::unordered_map<uint32_t, std::vector<int>> pulled_;
  std::string out_;
  int extDepth_ = 0;
  std::string ext_;  // entries of the extension of the element being written
};

int fail(std::string& reason, int code, const std::string& message) {
  reason = "externalize: " + message;
  return code;
}

}  // namespace

static int writeFile(const char* path, const std::string& bytes, std::string& reason) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(reason, XMI_E_OPEN, std::string("cannot create '") + path + "': " + std::strerror(errno));
  // Only a regular file is removed after a failure: never a device or a pipe.
  struct stat st;
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  auto discard = [&] {
    if (regular) ::unlink(path);
  };
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int e = n < 0 ? errno : EIO;
      ::close(fd);
      discard();
      return fail(reason, XMI_E_IO, std::string("writing '") + path + "' failed: " + std::strerror(e));
    }
    done += size_t(n);
  }
  if (::close(fd) != 0) {
    int e = errno;
    discard();
    return fail(reason, XMI_E_IO, std::string("writing '") + path + "' failed: " + std::strerror(e));
  }
  return 0;
}

int externalize(int package, const char* path, std::string& reason) {
  if (!path || !*path) return fail(reason, XMI_E_ARGUMENT, "no path");
  if (package <= 0 || !castToModelPackage(package))
    return fail(reason, XMI_E_ARGUMENT, "not a Package: " + std::to_string(package));
  try {
    Writer writer(package);
    int count;
    {
      // The copy sees the model in one state; the file is written unlocked.
      const Locked locked;
      count = writer.run();
    }
    int rc = writeFile(path, writer.output(), reason);
    return rc < 0 ? rc : count;
  } catch (const Refusal& r) {
    return fail(reason, r.code, r.message);
  } catch (const std::bad_alloc&) {
    return fail(reason, XMI_E_MEMORY, "out of memory");
  }
}

}  // namespace xmi
