// The Ecore writer: a MOF package as an Ecore file, read through the
// store's read view under the shared lock (xmi_access.hpp), then saved
// whole (xmi_save.hpp).
//
// Each MOF element becomes the Ecore element that says it (Package ->
// EPackage, Class -> EClass, DataType -> EDataType or EEnum, Attribute ->
// EAttribute, Reference -> EReference, Operation -> EOperation, Parameter
// -> EParameter, Exception -> EClass); what Ecore cannot say of it goes
// into one annotation of our source on it (its "own" annotation), and the
// elements Ecore has no counterpart for (Association, AssociationEnd,
// Import, Tag, Constraint, Constant, ...) are written whole as annotations
// of our source (with a detail "element" naming their class) where they
// stand among their container's contents.  Children are written in the
// order of the MOF contents, so that the reader restores it.
#include <algorithm>
#include <cctype>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ecore.hpp"
#include "ecore_mapping.hpp"
#include "xmi.hpp"
#include "xmi_access.hpp"
#include "xmi_save.hpp"
#include "xmi_text.hpp"
#include "xmi_values.hpp"

namespace ecore {

namespace {

using namespace xmi;

struct Refusal {
  int code;
  std::string message;
};

// The bytes a text keeps as they are in an attribute value.
struct PlainBytes {
  bool plain[256] = {};
  constexpr PlainBytes() {
    for (int b = 0x20; b < 0x7F; ++b) plain[b] = b != '&' && b != '<' && b != '>' && b != '\'' && b != '"';
  }
  bool operator[](unsigned char b) const { return plain[b]; }
};
constexpr PlainBytes kPlain;

// How an element is written.
enum class Form { EPackage, EClass, EDataType, EEnum, EAttribute, EReference, EOperation, EParameter, Generic };

class Writer {
 public:
  int run(const int* packages, size_t count) {
    out_.reserve(size_t(1) << 20);
    for (size_t i = 0; i < count; ++i) addRoot(packages[i]);
    for (size_t r = 0; r < roots_.size(); ++r) collect(roots_[r]);
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const char* kNamespaces =
        " xmi:version=\"2.0\" xmlns:xmi=\"http://www.omg.org/XMI\""
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        " xmlns:ecore=\"http://www.eclipse.org/emf/2002/Ecore\"";
    if (roots_.size() == 1) {
      package_(roots_[0], 0, kNamespaces);
    } else {
      out_ += "<xmi:XMI";
      out_ += kNamespaces;
      out_ += ">\n";
      for (int root : roots_) package_(root, 1, nullptr);
      out_ += "</xmi:XMI>\n";
    }
    return int(roots_.size());
  }

  const std::string& output() const { return out_; }

 private:
  // ---- what is written: the roots, the references between ends ----

  void addRoot(int h) {
    if (rootSet_.insert(h).second) roots_.push_back(h);
  }

  // Makes the outermost container of a link's target a root unless the
  // target is inside one already.
  void reach(int target) {
    for (int x = target; x > 0;) {
      if (rootSet_.count(x)) return;
      int container = getRef(objectOf(x), F_ModelElement_container);
      if (!container) {
        if (classOf(x) != C_Package)
          throw Refusal{XMI_E_UNSUPPORTED, "a link to '" + repo::qualifiedName(target) +
                                               "', which is in no package"};
        addRoot(x);
        return;
      }
      x = container;
    }
  }

  // Walks the tree of `root`: reaches the targets of its links, and notes
  // which Reference exposes which association end.
  void collect(int root) {
    std::vector<int> stack{root};
    while (!stack.empty()) {
      int h = stack.back();
      stack.pop_back();
      const Object* o = objectOf(h);
      Cls c = classOf(o);
      if (c == C_None) throw Refusal{XMI_E_ARGUMENT, "not a model element: " + std::to_string(h)};
      for (Feat f : cls(c).features) {
        Kind k = kFeats[f].kind;
        if (f == F_ModelElement_container || f == F_ModelElement_constraints) continue;
        if (k == Kind::Ref) reach(getRef(o, f));
        if (k == Kind::Refs)
          for (int t : getAll(o, f)) reach(t);
      }
      for (int t : getAll(o, F_ModelElement_requiredElements)) reach(t);
      if (c == C_Reference) {
        int end = getRef(o, F_Reference_referencedEnd);
        referenceOf_[end] = h;
        ++referenceCount_[end];
        int exposed = otherEnd(end);
        if (exposed && getInt(objectOf(exposed), F_AssociationEnd_aggregation) == 2) containments_.push_back(h);
      }
      if (isA(c, C_Namespace))
        for (int child : getAll(o, F_Namespace_contents))
          if (!rootSet_.count(child)) stack.push_back(child);
    }
  }

  // ---- paths ----

  // Where an element is, as Ecore's fragment paths say it: "#//A/B" in a
  // file of one package, "#/1/A/B" in a file of several.
  const std::string& path(int h) {
    auto found = paths_.find(h);
    if (found != paths_.end()) return found->second;
    std::string p;
    auto root = std::find(roots_.begin(), roots_.end(), h);
    if (root != roots_.end()) {
      p = roots_.size() == 1 ? "#/" : "#/" + std::to_string(root - roots_.begin());
    } else {
      int container = getRef(objectOf(h), F_ModelElement_container);
      if (!container) throw Refusal{XMI_E_INCOMPLETE, "a link to '" + repo::qualifiedName(h) + "', which is not written"};
      p = path(container) + "/" + pathSegment(segmentName(h));
    }
    return paths_.emplace(h, std::move(p)).first->second;
  }

  // The name an element goes by in paths: its Ecore name when it has an
  // Ecore form, else its MOF name.
  std::string segmentName(int h) {
    Text name = getText(objectOf(h), F_ModelElement_name);
    std::string_view n = name.null ? std::string_view() : name.bytes;
    return formOf(h) == Form::Generic ? std::string(n) : ecoreName(n);
  }

  // ---- forms ----

  Form formOf(int h) {
    const Object* o = objectOf(h);
    Cls c = classOf(o);
    int container = getRef(o, F_ModelElement_container);
    Cls in = container && !rootSet_.count(h) ? classOf(container) : C_Package;
    switch (c) {
      case C_Package: return in == C_Package ? Form::EPackage : Form::Generic;
      case C_Class: return in == C_Package ? Form::EClass : Form::Generic;
      case C_Exception: return in == C_Package ? Form::EClass : Form::Generic;
      case C_DataType:
        if (in != C_Package) return Form::Generic;
        return nodeClassOf(objectOf(getRef(o, F_DataType_typeCode))) == N_Enum ? Form::EEnum : Form::EDataType;
      case C_Attribute:
        if (in != C_Class) return Form::Generic;
        return isClassifierForm(getRef(o, F_TypedElement_type), true) ? Form::EAttribute : Form::EReference;
      case C_Reference: return in == C_Class ? Form::EReference : Form::Generic;
      case C_Operation: return in == C_Class ? Form::EOperation : Form::Generic;
      case C_Parameter:
        return in == C_Operation && getInt(o, F_Parameter_direction) != kReturnDir ? Form::EParameter : Form::Generic;
      default: return Form::Generic;
    }
  }

  // Whether h is written as an EDataType or EEnum (`data`), or as an EClass.
  bool isClassifierForm(int h, bool data) {
    if (!h) return false;
    Form f = formOf(h);
    return data ? f == Form::EDataType || f == Form::EEnum : f == Form::EClass;
  }

  static constexpr int kReturnDir = 3;

  // ---- output ----

  void indent(int depth) { out_.append(size_t(depth) * 2, ' '); }

  void escapedInto(std::string& out, std::string_view text, int owner, std::string_view what) {
    // Most texts need no escape: copied as they are.
    size_t i = 0;
    while (i < text.size() && kPlain[static_cast<unsigned char>(text[i])]) ++i;
    if (i == text.size()) return void(out += text);
    if (!appendEscaped(out, text))
      throw Refusal{XMI_E_VALUE, "a text XML cannot hold in " + std::string(what) + " of '" +
                                     repo::qualifiedName(owner) + "'"};
  }

  void attribute(const char* name, std::string_view value, int owner) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    escapedInto(out_, value, owner, name);
    out_ += '"';
  }

  void detail(std::string_view key, std::string_view value, int owner, int depth) {
    indent(depth);
    out_ += "<details key=\"";
    escapedInto(out_, key, owner, "a key");
    out_ += "\" value=\"";
    escapedInto(out_, value, owner, key);
    out_ += "\"/>\n";
  }

  // Opens an element; `close` ends it when it turns out to have no children.
  void open(const char* tag, int depth) {
    indent(depth);
    out_ += '<';
    out_ += tag;
  }

  struct Body {
    size_t start;  // where ">\n" went
  };
  Body beginBody() {
    Body b{out_.size()};
    out_ += ">\n";
    return b;
  }
  void endBody(const Body& b, const char* tag, int depth) {
    if (out_.size() == b.start + 2) {
      out_.resize(b.start);
      out_ += "/>\n";
      return;
    }
    indent(depth);
    out_ += "</";
    out_ += tag;
    out_ += ">\n";
  }

  // ---- the values of features, as details ----

  std::string paths(Handles targets) {
    std::string s;
    for (size_t i = 0; i < targets.size(); ++i) {
      if (i) s += ' ';
      s += path(targets[i]);
    }
    return s;
  }

  std::string anyText(int any) {
    const Object* a = objectOf(any);
    Text type = text(a, repo::F_any_type);
    std::string s;
    if (type.null) s += '~';
    else s += pathSegment(type.bytes);
    std::string typeName(type.bytes);
    Text carried;
    switch (carriedPart(type.null ? nullptr : typeName.c_str())) {
      case P_Bool: return s + (integer(a, repo::F_any_boolVal) ? " true" : " false");
      case P_Int: return s + " " + std::to_string(integer(a, repo::F_any_intVal));
      case P_Float: return s + " " + formatReal(real(a, repo::F_any_floatVal));
      case P_Char: carried = text(a, repo::F_any_charVal); break;
      case P_Str: carried = text(a, repo::F_any_strVal); break;
    }
    if (carried.null) return s;
    return s + " " + std::string(carried.bytes);
  }

  static std::string multiplicityText(const Object* m) {
    return std::to_string(integer(m, repo::F_MultiplicityType_lower)) + " " +
           std::to_string(integer(m, repo::F_MultiplicityType_upper)) + " " +
           (integer(m, repo::F_MultiplicityType_is_ordered) ? "true" : "false") + " " +
           (integer(m, repo::F_MultiplicityType_is_unique) ? "true" : "false");
  }

  // Writes as details every feature of h the file gives no other way,
  // that is, those not in `said`, whose value is not a fresh element's.
  void features(int h, const std::vector<Feat>& said, int depth) {
    const Object* o = objectOf(h);
    Cls c = classOf(o);
    for (Feat f : cls(c).written) {
      if (std::find(said.begin(), said.end(), f) != said.end()) continue;
      const FeatInfo& fi = kFeats[f];
      switch (fi.kind) {
        case Kind::Text: {
          Text t = getText(o, f);
          if (!t.null) detail(fi.name, t.bytes, h, depth);
          break;
        }
        case Kind::Bool:
          if (getInt(o, f)) detail(fi.name, "true", h, depth);
          break;
        case Kind::Enum:
          if (int code = getInt(o, f)) {
            const char* literal = enumLiteral(fi.enumType, code);
            if (!literal) throw Refusal{XMI_E_VALUE, std::string("no literal for ") + fi.name + " of '" +
                                                         repo::qualifiedName(h) + "'"};
            detail(fi.name, literal, h, depth);
          }
          break;
        case Kind::Ref:
          if (int t = getRef(o, f)) detail(fi.name, path(t), h, depth);
          break;
        case Kind::Refs: {
          Handles targets = getAll(o, f);
          if (!targets.empty()) detail(fi.name, paths(targets), h, depth);
          break;
        }
        case Kind::Mult:
          // Empty for none: the Ecore form's bounds would make one.
          if (const Object* m = objectOf(getRef(o, f))) detail(fi.name, multiplicityText(m), h, depth);
          else detail(fi.name, "", h, depth);
          break;
        case Kind::Any:
          if (int any = getRef(o, f)) detail(fi.name, anyText(any), h, depth);
          break;
        case Kind::Anys: {
          Handles anys = getAll(o, f);
          for (size_t i = 0; i < anys.size(); ++i)
            detail(std::string(fi.name) + "." + std::to_string(i), anyText(anys[i]), h, depth);
          break;
        }
        case Kind::TypeCode:
          if (int node = getRef(o, f)) detail(fi.name, codeText(node, h), h, depth);
          break;
        default: break;
      }
    }
    Handles required = getAll(o, F_ModelElement_requiredElements);
    if (!required.empty()) detail("requiredElements", paths(required), h, depth);
    if (c == C_Reference) {
      int exposed = getRef(o, F_Reference_exposedEnd);
      if (exposed != otherEnd(getRef(o, F_Reference_referencedEnd)))
        detail("exposedEnd", exposed ? path(exposed) : std::string(), h, depth);
    }
  }

  // The other end of the association holding `end`, when it has two.
  static int otherEnd(int end) {
    if (!end) return 0;
    const Object* a = objectOf(getRef(objectOf(end), F_ModelElement_container));
    if (classOf(a) != C_Association) return 0;
    int other = 0, ends = 0;
    for (int e : getAll(a, F_Namespace_contents)) {
      if (classOf(e) != C_AssociationEnd) continue;
      ++ends;
      if (e != end) other = e;
    }
    return ends == 2 ? other : 0;
  }

  // ---- the text form of a type code ----

  std::string codeText(int node, int owner) {
    std::string s;
    std::vector<int> ancestors;
    code(s, node, owner, ancestors);
    return s;
  }

  static void codeName(std::string& s, Text t) {
    if (t.null) s += '~';
    else appendCodeText(s, t.bytes);
  }

  void code(std::string& s, int node, int owner, std::vector<int>& ancestors) {
    if (!node) throw Refusal{XMI_E_INCOMPLETE, "a type node without type in '" + repo::qualifiedName(owner) + "'"};
    if (std::find(ancestors.begin(), ancestors.end(), node) != ancestors.end())
      throw Refusal{XMI_E_CYCLE, "type nodes refer back to an ancestor in '" + repo::qualifiedName(owner) + "'"};
    ancestors.push_back(node);
    const Object* n = objectOf(node);
    auto idName = [&](int idF, int nameF) {
      codeName(s, text(n, idF));
      s += ',';
      codeName(s, text(n, nameF));
    };
    switch (nodeClassOf(n)) {
      case N_Primitive: s += 'p' + std::to_string(integer(n, repo::F_PrimitiveNode_tkId)); break;
      case N_String:
        s += 's' + std::to_string(integer(n, repo::F_StringNode_length)) + ',' +
             std::to_string(integer(n, repo::F_StringNode_isWide));
        break;
      case N_Integer:
        s += 'i' + std::to_string(integer(n, repo::F_IntegerNode_minValue)) + ',' +
             std::to_string(integer(n, repo::F_IntegerNode_maxValue));
        break;
      case N_Sequence:
        s += 'q' + std::to_string(integer(n, repo::F_SequenceNode_length)) + ',';
        codeName(s, text(n, repo::F_SequenceNode_name));
        s += '(';
        code(s, ref(n, repo::F_SequenceNode_type), owner, ancestors);
        s += ')';
        break;
      case N_Alias:
        s += 'a';
        idName(repo::F_AliasNode_id, repo::F_AliasNode_name);
        s += '(';
        code(s, ref(n, repo::F_AliasNode_type), owner, ancestors);
        s += ')';
        break;
      case N_ObjRef:
        s += 'o';
        idName(repo::F_ObjRefNode_id, repo::F_ObjRefNode_name);
        break;
      case N_Struct: {
        s += 't';
        idName(repo::F_StructNode_id, repo::F_StructNode_name);
        s += '(';
        bool first = true;
        for (int member : items(n, repo::F_StructNode_members)) {
          const Object* m = objectOf(member);
          if (!first) s += ',';
          first = false;
          codeName(s, text(m, repo::F_StructMember_name));
          s += '=';
          code(s, ref(m, repo::F_StructMember_type), owner, ancestors);
        }
        s += ')';
        break;
      }
      case N_Enum: {
        s += 'e';
        idName(repo::F_EnumNode_id, repo::F_EnumNode_name);
        s += '(';
        if (const std::vector<std::string>* labels = strings(n, repo::F_EnumNode_members))
          for (size_t i = 0; i < labels->size(); ++i) {
            if (i) s += ',';
            appendCodeText(s, (*labels)[i]);
          }
        s += ')';
        break;
      }
      case N_TcNode: s += 'n'; break;
      case N_None: throw Refusal{XMI_E_INCOMPLETE, "not a type node in '" + repo::qualifiedName(owner) + "'"};
    }
    ancestors.pop_back();
  }

  // The code the reader makes of a data type's Ecore form alone: an EEnum's
  // from its name and literals, an EDataType's from its instance class.
  std::string rebuiltCodeText(int h, int node) {
    const Object* n = objectOf(node);
    std::string s;
    if (nodeClassOf(n) == N_Enum) {
      s += "e~,";
      codeName(s, getText(objectOf(h), F_ModelElement_name));
      s += '(';
      if (const std::vector<std::string>* labels = strings(n, repo::F_EnumNode_members))
        for (size_t i = 0; i < labels->size(); ++i) {
          if (i) s += ',';
          appendCodeText(s, (*labels)[i]);
        }
      s += ')';
      return s;
    }
    const char* instance = instanceClass(node);
    if (!instance) return {};
    return "p" + std::to_string(tkOfInstanceClass(instance));
  }

  // The Java class of a data type's values, for the EDataType's
  // instanceClassName: that of Ecore's type for the primitive kind, through
  // aliases; none for structures, sequences, object references.
  const char* instanceClass(int node) {
    for (int depth = 0; node && depth < 64; ++depth) {
      const Object* n = objectOf(node);
      switch (nodeClassOf(n)) {
        case N_Primitive: return instanceClassOf(integer(n, repo::F_PrimitiveNode_tkId));
        case N_String: return "java.lang.String";
        case N_Integer: return "int";
        case N_Alias: node = ref(n, repo::F_AliasNode_type); break;
        default: return nullptr;
      }
    }
    return nullptr;
  }

  // ---- elements ----

  // The own annotation and the documentation of a mapped element, then its
  // contents.
  void ownAnnotation(int h, const char* asClass, const std::vector<Feat>& said, int depth) {
    const Object* o = objectOf(h);
    Text doc = getText(o, F_ModelElement_annotation);
    if (!doc.null && !doc.bytes.empty()) {
      indent(depth);
      out_ += "<eAnnotations source=\"http://www.eclipse.org/emf/2002/GenModel\">\n";
      detail("documentation", doc.bytes, h, depth + 1);
      indent(depth);
      out_ += "</eAnnotations>\n";
    }
    size_t mark = out_.size();
    indent(depth);
    out_ += "<eAnnotations source=\"http://orvo.com/mof/1.3\">\n";
    size_t body = out_.size();
    if (asClass) detail("class", asClass, h, depth + 1);
    Text name = getText(o, F_ModelElement_name);
    if (!name.null && ecoreName(name.bytes) != name.bytes) detail("name", name.bytes, h, depth + 1);
    if (!doc.null && doc.bytes.empty()) detail("annotation", "", h, depth + 1);
    features(h, said, depth + 1);
    if (out_.size() == body) {
      out_.resize(mark);
      return;
    }
    indent(depth);
    out_ += "</eAnnotations>\n";
  }

  void contents(int h, int depth) {
    for (int child : getAll(objectOf(h), F_Namespace_contents)) {
      if (rootSet_.count(child) || consumed_.count(child)) continue;
      element(child, depth);
    }
  }

  void element(int h, int depth) {
    switch (formOf(h)) {
      case Form::EPackage: package_(h, depth, nullptr); break;
      case Form::EClass: class_(h, depth); break;
      case Form::EDataType:
      case Form::EEnum: dataType(h, depth); break;
      case Form::EAttribute:
      case Form::EReference: structuralFeature(h, depth); break;
      case Form::EOperation: operation(h, depth); break;
      case Form::EParameter: parameter(h, depth); break;
      case Form::Generic: generic(h, depth); break;
    }
  }

  // Tags of a package that give its nsURI or nsPrefix: tagId as asked, the
  // package their only element, one text value.  Their text, or empty.
  std::string nsTag(int package, std::string_view tagId, bool consume) {
    const Object* p = objectOf(package);
    for (int child : getAll(p, F_Namespace_contents)) {
      const Object* t = objectOf(child);
      if (classOf(t) != C_Tag) continue;
      Text id = getText(t, F_Tag_tagId);
      Handles elements = getAll(t, F_Tag_elements), values = getAll(t, F_Tag_values);
      if (id.null || id.bytes != tagId || elements.size() != 1 || elements[0] != package || values.size() != 1)
        continue;
      const Object* v = objectOf(values[0]);
      Text type = text(v, repo::F_any_type), s = text(v, repo::F_any_strVal);
      if (s.null || s.bytes.empty() || (!type.null && type.bytes != "string")) continue;
      if (consume) consumed_.insert(child);
      return std::string(s.bytes);
    }
    return {};
  }

  // A package's nsURI and nsPrefix: from its tags, else derived.
  // `consume`: the tags giving them are not written again.
  void namespaceOf(int h, std::string& uri, std::string& prefix, bool consume) {
    Text name = getText(objectOf(h), F_ModelElement_name);
    std::string ename = ecoreName(name.null ? std::string_view() : name.bytes);
    uri = nsTag(h, kNsUriTag, consume);
    prefix = nsTag(h, kNsPrefixTag, consume);
    if (uri.empty()) {
      std::string q = repo::qualifiedName(h);
      for (size_t at; (at = q.find("::")) != std::string::npos;) q.replace(at, 2, "/");
      uri = std::string(kDerivedNsUri) + q;
    }
    if (prefix.empty()) prefix = nsTag(h, kXmiNamespaceTag, false);
    if (prefix.empty() || ecoreName(prefix) != prefix) prefix = ename;
    if (prefix.size() >= 3 && (prefix[0] | 0x20) == 'x' && (prefix[1] | 0x20) == 'm' && (prefix[2] | 0x20) == 'l')
      prefix = "_" + prefix;
  }

 public:
  // The same for the model writer of EMF's XMI (model_emf.hpp).
  void namespaceOf(int h, std::string& uri, std::string& prefix) { namespaceOf(h, uri, prefix, false); }

 private:
  void package_(int h, int depth, const char* namespaces) {
    const Object* o = objectOf(h);
    const char* tag = depth == 0 || namespaces || rootSet_.count(h) ? "ecore:EPackage" : "eSubpackages";
    open(tag, depth);
    if (namespaces) out_ += namespaces;
    Text name = getText(o, F_ModelElement_name);
    std::string ename = ecoreName(name.null ? std::string_view() : name.bytes);
    attribute("name", ename, h);
    std::string uri, prefix;
    namespaceOf(h, uri, prefix, true);
    attribute("nsURI", uri, h);
    attribute("nsPrefix", prefix, h);
    Body b = beginBody();
    ownAnnotation(h, nullptr, {F_ModelElement_name, F_ModelElement_annotation}, depth + 1);
    contents(h, depth + 1);
    endBody(b, tag, depth);
  }

  void class_(int h, int depth) {
    const Object* o = objectOf(h);
    bool exception = classOf(o) == C_Exception;
    open("eClassifiers", depth);
    out_ += " xsi:type=\"ecore:EClass\"";
    attribute("name", segmentName(h), h);
    std::vector<Feat> said{F_ModelElement_name, F_ModelElement_annotation};
    if (!exception) {
      if (getInt(o, F_GeneralizableElement_isAbstract)) out_ += " abstract=\"true\"";
      said.push_back(F_GeneralizableElement_isAbstract);
      Handles supers = getAll(o, F_GeneralizableElement_supertypes);
      bool allClasses = std::all_of(supers.begin(), supers.end(), [&](int s) { return isClassifierForm(s, false); });
      if (allClasses) {
        said.push_back(F_GeneralizableElement_supertypes);
        if (!supers.empty()) attribute("eSuperTypes", paths(supers), h);
      }
    }
    Body b = beginBody();
    ownAnnotation(h, exception ? "Exception" : nullptr, said, depth + 1);
    if (!exception) oclConstraints(h, depth + 1);
    contents(h, depth + 1);
    endBody(b, "eClassifiers", depth);
  }

  // The OCL constraints a class contains, also as EMF says them (its list of
  // constraints in an Ecore annotation, each expression in an OCL one), so
  // that OCL tools on EMF find them; the constraints themselves are written
  // whole among the contents as well, which is what our reader restores.
  void oclConstraints(int h, int depth) {
    std::vector<std::pair<std::string, std::string>> ocl;
    for (int child : getAll(objectOf(h), F_Namespace_contents)) {
      const Object* c = objectOf(child);
      if (classOf(c) != C_Constraint) continue;
      Text language = text(c, F_Constraint_language);
      Text name = text(c, F_ModelElement_name);
      int expression = ref(c, F_Constraint_expression);
      // EMF lists the constraints' names apart by spaces: a name with one stays ours alone.
      if (language.null || name.null || name.bytes.empty() || !expression ||
          name.bytes.find_first_of(" \t\r\n") != std::string_view::npos)
        continue;
      std::string lang(language.bytes);
      std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
      if (lang != "OCL") continue;
      Text body = text(objectOf(expression), repo::F_any_strVal);
      if (body.null) continue;
      ocl.emplace_back(std::string(name.bytes), std::string(body.bytes));
    }
    if (ocl.empty()) return;
    std::string names;
    for (const auto& c : ocl) names += (names.empty() ? "" : " ") + c.first;
    detailsAnnotation(kEcoreNs, {{"constraints", names}}, h, depth);
    detailsAnnotation(kOclSource, ocl, h, depth);
  }

  // An annotation of another source than ours, holding only details.
  void detailsAnnotation(std::string_view source, const std::vector<std::pair<std::string, std::string>>& details,
                         int owner, int depth) {
    indent(depth);
    out_ += "<eAnnotations source=\"";
    out_ += source;
    out_ += "\">\n";
    for (const auto& d : details) detail(d.first, d.second, owner, depth + 1);
    indent(depth);
    out_ += "</eAnnotations>\n";
  }

  void dataType(int h, int depth) {
    const Object* o = objectOf(h);
    int node = getRef(o, F_DataType_typeCode);
    bool isEnum = formOf(h) == Form::EEnum;
    open("eClassifiers", depth);
    out_ += isEnum ? " xsi:type=\"ecore:EEnum\"" : " xsi:type=\"ecore:EDataType\"";
    attribute("name", segmentName(h), h);
    // EMF wants every EDataType an instance class: java.lang.Object for
    // the kinds Java has no class of its own for.
    const char* instance = node ? instanceClass(node) : nullptr;
    if (!isEnum) attribute("instanceClassName", instance ? instance : "java.lang.Object", h);
    std::vector<Feat> said{F_ModelElement_name, F_ModelElement_annotation};
    if (!node || codeText(node, h) == rebuiltCodeText(h, node)) said.push_back(F_DataType_typeCode);
    Body b = beginBody();
    ownAnnotation(h, nullptr, said, depth + 1);
    if (isEnum)
      if (const std::vector<std::string>* labels = strings(objectOf(node), repo::F_EnumNode_members))
        for (size_t i = 0; i < labels->size(); ++i) {
          open("eLiterals", depth + 1);
          const std::string& label = (*labels)[i];
          attribute("name", ecoreName(label), h);
          if (i) out_ += " value=\"" + std::to_string(i) + "\"";
          if (ecoreName(label) != label) attribute("literal", label, h);
          out_ += "/>\n";
        }
    contents(h, depth + 1);
    endBody(b, "eClassifiers", depth);
  }

  struct Mult {
    int lower = 0, upper = 1;
    bool ordered = true, unique = true;
    bool operator==(const Mult& o) const {
      return lower == o.lower && upper == o.upper && ordered == o.ordered && unique == o.unique;
    }
  };
  static Mult multiplicityOf(const Object* m) {
    return {integer(m, repo::F_MultiplicityType_lower), integer(m, repo::F_MultiplicityType_upper),
            integer(m, repo::F_MultiplicityType_is_ordered) != 0, integer(m, repo::F_MultiplicityType_is_unique) != 0};
  }

  // Bounds, order and uniqueness as Ecore writes them (each when not its default).
  void bounds(const Mult& m) {
    if (!m.ordered) out_ += " ordered=\"false\"";
    if (!m.unique) out_ += " unique=\"false\"";
    if (m.lower != 0) out_ += " lowerBound=\"" + std::to_string(m.lower) + "\"";
    if (m.upper != 1) out_ += " upperBound=\"" + std::to_string(m.upper) + "\"";
  }
  void bounds(const Object* o, Feat multiplicity) {
    if (const Object* m = objectOf(getRef(o, multiplicity))) bounds(multiplicityOf(m));
  }

  // The eType of a typed element: the path of its type when that is
  // written as the kind of classifier Ecore wants there; else Ecore's own
  // catch-all type, the MOF type then kept in the own annotation.
  void eType(int h, int type, bool data, std::vector<Feat>& said) {
    if (!type) return;
    if (isClassifierForm(type, data)) {
      attribute("eType", path(type), h);
      said.push_back(F_TypedElement_type);
    } else {
      out_ += data ? " eType=\"ecore:EDataType http://www.eclipse.org/emf/2002/Ecore#//EJavaObject\""
                   : " eType=\"ecore:EClass http://www.eclipse.org/emf/2002/Ecore#//EObject\"";
    }
  }

  // Whether class `sub` is `cls` or one of its subclasses.
  static bool isKindOf(int sub, int cls) {
    std::vector<int> todo{sub};
    std::unordered_set<int> seen;
    while (!todo.empty()) {
      int c = todo.back();
      todo.pop_back();
      if (c == cls) return true;
      if (!seen.insert(c).second) continue;
      for (int s : getAll(objectOf(c), F_GeneralizableElement_supertypes)) todo.push_back(s);
    }
    return false;
  }

  // What an EReference says of its association: containment, and the
  // Reference on the other side when Ecore can take it as eOpposite (each
  // end exposed by that one Reference alone, each a feature of the other's
  // type, not both containments).
  struct ReferenceForm {
    bool containment = false;
    int opposite = 0;
  };
  ReferenceForm referenceForm(int h) {
    ReferenceForm r;
    const Object* o = objectOf(h);
    int referenced = getRef(o, F_Reference_referencedEnd);
    int exposed = otherEnd(referenced);
    if (!exposed) return r;
    r.containment = getInt(objectOf(exposed), F_AssociationEnd_aggregation) == 2;
    auto other = referenceOf_.find(exposed);
    if (other == referenceOf_.end() || referenceCount_[exposed] != 1 || referenceCount_[referenced] != 1 ||
        formOf(other->second) != Form::EReference)
      return r;
    const Object* p = objectOf(other->second);
    int type = getRef(o, F_TypedElement_type), otherType = getRef(p, F_TypedElement_type);
    int mine = getRef(o, F_ModelElement_container), theirs = getRef(p, F_ModelElement_container);
    bool bothContain = r.containment && getInt(objectOf(referenced), F_AssociationEnd_aggregation) == 2;
    if (type && otherType && isKindOf(type, theirs) && isKindOf(otherType, mine) && !bothContain)
      r.opposite = other->second;
    return r;
  }

  // Whether instances of class `cls` may be held by a containment other
  // than `except`: then Ecore cannot require their container.
  bool containedElsewhere(int cls, int except) {
    for (int r : containments_)
      if (r != except && formOf(r) == Form::EReference && isKindOf(getRef(objectOf(r), F_TypedElement_type), cls))
        return true;
    return false;
  }

  void structuralFeature(int h, int depth) {
    const Object* o = objectOf(h);
    Cls c = classOf(o);
    Form form = formOf(h);
    open("eStructuralFeatures", depth);
    out_ += form == Form::EAttribute ? " xsi:type=\"ecore:EAttribute\"" : " xsi:type=\"ecore:EReference\"";
    attribute("name", segmentName(h), h);
    std::vector<Feat> said{F_ModelElement_name, F_ModelElement_annotation, F_StructuralFeature_isChangeable};
    ReferenceForm ref;
    if (c == C_Reference) ref = referenceForm(h);
    if (const Object* m = objectOf(getRef(o, F_StructuralFeature_multiplicity))) {
      Mult mof = multiplicityOf(m), written = mof;
      if (form == Form::EReference) {
        // A single-valued reference, and a containment or a reference with
        // an opposite, are unique in Ecore.
        written.unique = mof.unique || mof.upper == 1 || ref.containment || ref.opposite;
        // A container EMF cannot require when its class may be held elsewhere.
        if (ref.opposite && referenceForm(ref.opposite).containment && mof.lower > 0 &&
            containedElsewhere(getRef(o, F_ModelElement_container), ref.opposite))
          written.lower = 0;
      }
      bounds(written);
      if (written == mof) said.push_back(F_StructuralFeature_multiplicity);
    }
    int type = getRef(o, F_TypedElement_type);
    eType(h, type, form == Form::EAttribute, said);
    if (!getInt(o, F_StructuralFeature_isChangeable)) out_ += " changeable=\"false\"";
    if (c == C_Attribute) {
      said.push_back(F_Attribute_isDerived);
      if (getInt(o, F_Attribute_isDerived)) out_ += " volatile=\"true\" transient=\"true\" derived=\"true\"";
    }
    if (ref.containment) out_ += " containment=\"true\"";
    if (ref.opposite) attribute("eOpposite", path(ref.opposite), h);
    Body b = beginBody();
    // An attribute whose type is a class is an EReference in Ecore.
    ownAnnotation(h, c == C_Attribute && form == Form::EReference ? "Attribute" : nullptr, said, depth + 1);
    endBody(b, "eStructuralFeatures", depth);
  }

  void operation(int h, int depth) {
    const Object* o = objectOf(h);
    open("eOperations", depth);
    attribute("name", segmentName(h), h);
    std::vector<Feat> said{F_ModelElement_name, F_ModelElement_annotation};
    for (int p : getAll(o, F_Namespace_contents)) {
      const Object* param = objectOf(p);
      if (classOf(param) != C_Parameter || getInt(param, F_Parameter_direction) != kReturnDir) continue;
      bounds(param, F_Parameter_multiplicity);
      std::vector<Feat> ignored;
      eType(h, getRef(param, F_TypedElement_type), isClassifierForm(getRef(param, F_TypedElement_type), true),
            ignored);
      break;
    }
    Handles exceptions = getAll(o, F_Operation_exceptions);
    if (std::all_of(exceptions.begin(), exceptions.end(), [&](int e) { return formOf(e) == Form::EClass; })) {
      said.push_back(F_Operation_exceptions);
      if (!exceptions.empty()) attribute("eExceptions", paths(exceptions), h);
    }
    Body b = beginBody();
    ownAnnotation(h, nullptr, said, depth + 1);
    contents(h, depth + 1);
    endBody(b, "eOperations", depth);
  }

  void parameter(int h, int depth) {
    const Object* o = objectOf(h);
    open("eParameters", depth);
    attribute("name", segmentName(h), h);
    std::vector<Feat> said{F_ModelElement_name, F_ModelElement_annotation};
    if (const Object* m = objectOf(getRef(o, F_Parameter_multiplicity))) {
      bounds(multiplicityOf(m));
      said.push_back(F_Parameter_multiplicity);
    }
    int type = getRef(o, F_TypedElement_type);
    eType(h, type, !isClassifierForm(type, false), said);
    Body b = beginBody();
    ownAnnotation(h, nullptr, said, depth + 1);
    contents(h, depth + 1);
    endBody(b, "eParameters", depth);
  }

  // An element with no Ecore form: an annotation of our source holding
  // every feature, its contents nested.
  void generic(int h, int depth) {
    indent(depth);
    out_ += "<eAnnotations source=\"http://orvo.com/mof/1.3\">\n";
    detail("element", cls(classOf(h)).name, h, depth + 1);
    features(h, {}, depth + 1);
    if (isA(classOf(h), C_Namespace)) contents(h, depth + 1);
    indent(depth);
    out_ += "</eAnnotations>\n";
  }

  std::vector<int> roots_;
  std::unordered_set<int> rootSet_;
  std::unordered_set<int> consumed_;             // tags written as nsURI and nsPrefix
  std::unordered_map<int, int> referenceOf_;     // association end -> the Reference exposing it
  std::unordered_map<int, int> referenceCount_;  // association end -> how many References expose it
  std::vector<int> containments_;                // the References whose class holds their targets
  std::unordered_map<int, std::string> paths_;
  std::string out_;
};

int fail(std::string& reason, int code, const std::string& message) {
  reason = "writeEcore: " + message;
  return code;
}

}  // namespace

bool packageNamespace(int package, std::string& uri, std::string& prefix) {
  const ReadLocked locked;
  if (classOf(package) != C_Package) return false;
  Writer writer;
  writer.namespaceOf(package, uri, prefix);
  return true;
}

int write(int package, const char* path, std::string& reason) { return write(&package, 1, path, reason); }

int write(const int* packages, std::size_t count, const char* path, std::string& reason) {
  if (!path || !*path) return fail(reason, XMI_E_ARGUMENT, "no path");
  if (count == 0) return fail(reason, XMI_E_ARGUMENT, "no package");
  try {
    Writer writer;
    int roots;
    {
      const ReadLocked locked;
      for (size_t i = 0; i < count; ++i)
        if (classOf(packages[i]) != C_Package)
          return fail(reason, XMI_E_ARGUMENT, "not a Package: " + std::to_string(packages[i]));
      roots = writer.run(packages, count);
    }
    Replacement file;  // removed unless committed
    std::string message;
    if (int rc = file.begin(path, message)) return fail(reason, rc, message);
    const std::string& out = writer.output();
    if (int rc = file.write(out.data(), out.size(), message)) return fail(reason, rc, message);
    if (int rc = file.commit(message)) return fail(reason, rc, message);
    return roots;
  } catch (const Refusal& r) {
    return fail(reason, r.code, r.message);
  } catch (const std::bad_alloc&) {
    return fail(reason, XMI_E_MEMORY, "out of memory");
  }
}

}  // namespace ecore
