// The parse, continued: type codes, our extension, texts and the ends of
// elements and features (values, multiplicities, anys).
#include <algorithm>
#include <cstring>
#include <string>

#include "warnings.hpp"
#include "xmi_read.hpp"
#include "xmi_text.hpp"

namespace xmi {
namespace reading {

// Turns type code nodes, extension entries and texts into flat records that refer to each other by
// index. The start methods push frames, and end() pops them, checks that what they needed has come
// and stores their values. endFeature completes a setting as an index or a range into the shared
// arrays. endElement then moves the settings of the element into one run and only afterwards
// applies its extension entries, because these look up finished settings. Once a failure is noted,
// end() does nothing more.
void Reader::startTypeCode(int32_t ownerNode, int32_t member) {
  Frame fr{Fr_TypeCode};
  fr.node = ownerNode;
  fr.member = member;
  frames_.push_back(fr);
}

// Without the attribute, out keeps its value, so a caller that starts with -1 can tell a missing
// name from an empty one.
void Reader::tcText(const Attrs& atts, std::string_view name, int32_t& out) {
  if (const std::string_view* v = attr(atts, name)) out = addText(*v);
}

// A missing length counts as success and leaves out as it was; only text that is no integer fails.
bool Reader::tcLength(const Attrs& atts, int& out) {
  const std::string_view* v = attr(atts, "xmi.tcLength");
  if (!v) return true;
  if (parseInt(trimmed(*v), out)) return true;
  failHere(XMI_E_VALUE, "not an integer: xmi.tcLength '" + std::string(*v) + "'");
  return false;
}

void Reader::startTcNode(const Name& name, const Attrs& atts) {
  Frame& fr = frames_.back();
  // The prefix is 11 characters long, so XMI.CorbaTcAlias leaves the kind "Alias".
  if (name.ns != NS::None || name.local.substr(0, 11) != "XMI.CorbaTc")
    return startIgnorable(name, "XMI.CorbaTypeCode");
  // The first node finds 0 here and leaves 1, and any second one fails. end() relies on the same
  // count to find a type code that closed without a node.
  if (fr.count++) return failHere(XMI_E_VALUE, "several nodes in one XMI.CorbaTypeCode");
  std::string_view kind = name.local.substr(11);
  NodeRec n;
  n.cls = N_Primitive;
  n.pos = here();
  int tk = primitiveTkId(kind);
  if (tk >= 0) {
    n.tkId = tk;
  } else if (kind == "String" || kind == "Wstring") {
    if (!tcLength(atts, n.length)) return;
    // A string of length 0 is stored as a primitive, 18 or 27 for the wide one, and not as
    // N_String. applyNode can still turn it into an N_String when an extension entry says
    // StringNode.
    if (n.length == 0) {
      n.tkId = kind == "String" ? 18 : 27;
    } else {
      n.cls = N_String;
      n.isWide = kind == "Wstring";
    }
  } else if (kind == "ObjRef" || kind == "Objref") {
    n.cls = N_ObjRef;
  } else if (kind == "Alias") {
    n.cls = N_Alias;
  } else if (kind == "Sequence") {
    n.cls = N_Sequence;
    if (!tcLength(atts, n.length)) return;
  } else if (kind == "Struct") {
    n.cls = N_Struct;
  } else if (kind == "Enum") {
    n.cls = N_Enum;
  } else if (kind == "Union" || kind == "UnionMbr" || kind == "Array" || kind == "Fixed" ||
             kind == "Except" || kind == "Recursive") {
    return failHere(XMI_E_UNSUPPORTED, std::string(name.local) + " is not supported");
  } else {
    return failHere(XMI_E_VALUE, "no type code '" + std::string(name.local) + "'");
  }
  if (n.cls == N_ObjRef || n.cls == N_Alias || n.cls == N_Struct || n.cls == N_Enum) {
    tcText(atts, "xmi.tcName", n.name);
    tcText(atts, "xmi.tcId", n.id);
  }
  // Nodes are numbered as their elements open, so an owner comes before what it owns: for a
  // sequence of strings the sequence is 0 and the string 1, counted from the first node of the
  // feature. The paths in applyNode count the same way.
  int32_t idx = int32_t(nodes_.size());
  nodes_.push_back(std::move(n));
  // A negative node marks the root of a type code, which no other node points to. The owner is
  // looked up only after the push_back above, since a reference taken earlier could be left
  // dangling when nodes_ grows.
  if (fr.node >= 0) {
    NodeRec& owner = nodes_[size_t(fr.node)];
    if (fr.member >= 0) owner.members[size_t(fr.member)].second = idx;
    else owner.type = idx;
  }
  Frame child{Fr_TcNode};
  child.node = idx;
  frames_.push_back(child);
}

void Reader::startInTcNode(const Name& name, const Attrs& atts) {
  Frame& fr = frames_.back();
  NodeRec& n = nodes_[size_t(fr.node)];
  if (name.ns == NS::None) {
    if ((n.cls == N_Alias || n.cls == N_Sequence) && name.local == "XMI.CorbaTypeCode") {
      // An alias or a sequence has a single type slot, which a second type code would overwrite.
      if (fr.count++) return failHere(XMI_E_VALUE, "several types in one type node");
      return startTypeCode(fr.node, -1);
    }
    if (n.cls == N_Struct && name.local == "XMI.CorbaTcField") {
      int32_t label = -1;
      tcText(atts, "xmi.tcName", label);
      // The -1 stands for a type not yet read. startTcNode puts the index of the node there
      // through the frame's member number, and end() refuses the field if it is still negative.
      n.members.push_back({label, -1});
      Frame field{Fr_TcField};
      field.node = fr.node;
      field.member = int32_t(n.members.size() - 1);
      frames_.push_back(field);
      return;
    }
    if (n.cls == N_Enum && name.local == "XMI.CorbaTcEnumLabel") {
      int32_t label = -1;
      tcText(atts, "xmi.tcName", label);
      // Unlike a struct field, whose name may be missing, an enumeration label must have one, and
      // it must differ from the labels before it.
      if (label < 0) return failHere(XMI_E_VALUE, "an enumeration label without xmi.tcName");
      for (auto [other, unused] : n.members)
        if (texts_.view(other) == texts_.view(label))
          return failHere(XMI_E_VALUE, "enumeration label '" + std::string(texts_.view(label)) + "' given twice");
      n.members.push_back({label, -1});
      frames_.emplace_back(Fr_Leaf);
      return;
    }
  }
  startIgnorable(name, "a type node");
}

// Only records the entry, with its own copies of the attributes and its position. It is applied
// when its element ends, as the settings it refers to may not be complete before.
void Reader::startExtEntry(const Name& name, const Attrs& atts) {
  if (name.ns != NS::None || (name.local != "link" && name.local != "node" && name.local != "any"))
    return failHere(XMI_E_VALUE, "no extension entry '" + std::string(name.local) + "'");
  ExtEntry x{name.local == "link" ? ExtEntry::Link : name.local == "node" ? ExtEntry::Node : ExtEntry::Any, here(), {}};
  for (const Attr& a : atts) x.attrs.emplace_back(a.name, a.value);
  exts_.emplace_back(frames_.back().elem, std::move(x));
  frames_.emplace_back(Fr_ExtEntry);
}

// Stray text, as a writer's slip leaves between the elements of a link, is
// read past: it holds nothing the model could take.  The warning gives
// where its first character stands and what it starts with.
void Reader::strayText(std::string_view s) {
  strayWarned_ = true;
  xml::Position at = scanner_.textPosition();
  size_t lead = 0;
  while (lead < s.size() && (s[lead] == ' ' || s[lead] == '\t' || s[lead] == '\n' || s[lead] == '\r')) {
    if (s[lead] == '\n') at.line++, at.col = 1;
    else at.col++;
    ++lead;
  }
  std::string_view shown = trimmed(s.substr(lead));
  if (shown.size() > 40) {
    size_t cut = 40;
    while (cut > 0 && (uint8_t(shown[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    shown = shown.substr(0, cut);
  }
  repo::warnings::add(at.line, at.col, "text where only elements belong, read past: '" + std::string(shown) +
                                           (shown.size() < trimmed(s.substr(lead)).size() ? "...'" : "'"));
}

void Reader::end() {
  if (failed_) return;
  --depth_;
  // An element inside a skipped one has no frame, so popping one here would take that of an
  // element still open.
  if (skip_) {
    --skip_;
    return;
  }
  // Copied before the pop, as the cases below still need it.
  Frame fr = frames_.back();
  frames_.pop_back();
  switch (fr.kind) {
    case Fr_Feature: return endFeature(fr);
    case Fr_Field: {
      addField(text_.view());
      text_.clear();
      return;
    }
    case Fr_Any: {
      anys_.back().text = addText(text_.view());
      text_.clear();
      return;
    }
    case Fr_TypeCode:
      // startTcNode counts the nodes, so this catches a type code that closed empty.
      if (fr.count != 1) return failHere(XMI_E_VALUE, "an XMI.CorbaTypeCode without its node");
      return;
    case Fr_TcNode: {
      const NodeRec& n = nodes_[size_t(fr.node)];
      if ((n.cls == N_Alias || n.cls == N_Sequence) && n.type < 0)
        return failHere(XMI_E_VALUE, "a type node without its type");
      return;
    }
    case Fr_TcField:
      if (nodes_[size_t(fr.node)].members[size_t(fr.member)].second < 0)
        return failHere(XMI_E_VALUE, "a struct field without its type");
      return;
    case Fr_Elem: return endElement(fr.elem);
    default: return;
  }
}

void Reader::endFeature(const Frame& fr) {
  Setting& s = setting(fr);
  const FeatInfo& fi = kFeats[s.feat];
  std::vector<Setting>& pending = buffers(fr.elem).settings;
  switch (fi.kind) {
    case Kind::Text:
      s.first = addText(fr.value >= 0 ? texts_.view(fr.value) : text_.view());
      break;
    case Kind::Bool:
    case Kind::Enum: {
      int32_t v;
      Feat f = s.feat;
      pending.pop_back();
      if (!scalar(f, fr.value >= 0 ? texts_.view(fr.value) : text_.view(), v)) return;
      setScalar(elems_[size_t(fr.elem)], f, v);
      break;
    }
    case Kind::Ref:
    case Kind::Refs:
      s.count = int32_t(refs_.size()) - s.first;
      if (fi.kind == Kind::Ref && s.count > 1)
        return failHere(XMI_E_VALUE, std::string("several values for single-valued ") + fi.name);
      break;
    case Kind::Contents:
      pending.pop_back();  // the contents list holds it
      break;
    case Kind::Mult: {
      if (fieldCount_ != 4) return failHere(XMI_E_VALUE, "a multiplicity of " + std::to_string(fieldCount_) + " fields");
      bool ok = fieldsOk_;
      fieldCount_ = 0;
      fieldsOk_ = true;
      if (!ok) return failHere(XMI_E_VALUE, "not a multiplicity");
      s.first = int32_t(mults_.size());
      mults_.push_back(fieldValues_);
      break;
    }
    case Kind::Any:
    case Kind::Anys:
      if (fr.count == 0) {
        if (isBlank(text_.view())) {
          if (fi.kind == Kind::Any) {
            pending.pop_back();
            return;
          }
        } else {
          AnyRec a;  // bare text: one any of type string
          a.pos = here();
          a.type = addText("string");
          a.text = addText(text_.view());
          a.untyped = true;
          anys_.push_back(a);
        }
      } else if (!isBlank(text_.view())) {
        return failHere(XMI_E_VALUE, std::string("text beside XMI.any in ") + fi.name);
      }
      if (fi.kind == Kind::Any) s.first = int32_t(anys_.size() - 1);
      else s.count = int32_t(anys_.size()) - s.first;
      break;
    case Kind::TypeCode:
      if (fr.count != 1) return failHere(XMI_E_VALUE, "typeCode without XMI.CorbaTypeCode");
      s.count = int32_t(nodes_.size()) - s.first;
      break;
    case Kind::Label: s.first = addText(fr.value >= 0 ? texts_.view(fr.value) : text_.view()); break;
    case Kind::Ignored: break;
  }
  text_.clear();
}

// Nested elements end first and add their settings before this one does, which is why settings
// wait in a buffer per level. If a child adds 2 settings at 0 and its parent then adds 3, the
// parent's run is 2 to 4, without gaps.
void Reader::endElement(int32_t e) {
  Elem& el = elems_[size_t(e)];
  OpenBuffers& b = open_[el.level];
  el.firstSetting = int32_t(settings_.size());
  el.settingCount = int32_t(b.settings.size());
  settings_.append(b.settings.data(), b.settings.data() + b.settings.size());
  el.firstContent = int32_t(contents_.size());
  el.contentCount = int32_t(b.contents.size());
  contents_.append(b.contents.data(), b.contents.data() + b.contents.size());
  el.open = false;
  --openCount_;
  // Entries of nested elements were taken off when those ended, so the ones for e are on top. They
  // come off last first, and the reverse loop below restores document order: A, B is popped as B,
  // A and applied as A, B.
  while (!exts_.empty() && exts_.back().first == e) {
    pendingExt_.push_back(std::move(exts_.back().second));
    exts_.pop_back();
  }
  for (auto it = pendingExt_.rbegin(); it != pendingExt_.rend() && !failed_; ++it) applyExt(e, *it);
  pendingExt_.clear();
  // Comes after the extension entries because applyLink may add to seen.
  seenAll_ |= el.seen;
}

const Setting* Reader::find(int32_t e, Feat f) const {
  const Elem& el = elems_[size_t(e)];
  if (!(el.seen & featBit(f))) return nullptr;  // a setting only for a feature given
  for (int32_t i = el.firstSetting; i < el.firstSetting + el.settingCount; ++i)
    if (settings_[size_t(i)].feat == f) return &settings_[size_t(i)];
  // Reached when a feature was given but left no setting, as endFeature does for booleans,
  // enumerations, contents and an empty single any.
  return nullptr;
}

// Reports the position of the entry, since by now the parse has moved on to the end of the
// element.
bool Reader::extFail(const ExtEntry& x, const std::string& message) {
  return failAt(XMI_E_VALUE, "extension: " + message, x.pos);
}

// Accepts either key here, but each kind insists on its own: applyLink refuses path, and the other
// two refuse feature.
void Reader::applyExt(int32_t e, const ExtEntry& x) {
  const char* path = nullptr;
  for (auto& [k, v] : x.attrs)
    if (k == "path" || k == "feature") path = v.c_str();
  if (!path) return (void)extFail(x, "an entry without feature or path");
  std::string_view p(path);
  if (x.kind == ExtEntry::Link) return applyLink(e, x, p);
  if (x.kind == ExtEntry::Node) return applyNode(e, x, p);
  applyAny(e, x, p);
}

void Reader::applyLink(int32_t e, const ExtEntry& x, std::string_view feature) {
  // requiredElements is accepted on an element of any class, exposedEnd only on a reference;
  // F_Count stands for no match.
  Feat f = feature == "requiredElements" ? F_ModelElement_requiredElements
           : feature == "exposedEnd" && elems_[e].cls == C_Reference ? F_Reference_exposedEnd : F_Count;
  if (f == F_Count) return (void)extFail(x, "no link '" + std::string(feature) + "' here");
  const char* idrefs = nullptr;
  for (auto& [k, v] : x.attrs)
    if (k == "idrefs") idrefs = v.c_str();
    else if (k != "feature") return (void)extFail(x, "attribute '" + k + "' in a link");
  if (!idrefs) return (void)extFail(x, "a link without idrefs");
  uint64_t bit = featBit(f);
  // Also catches a link that repeats a feature already given in the element's ordinary content.
  if (elems_[e].seen & bit) return (void)failAt(XMI_E_VALUE, std::string("feature ") + kFeats[f].name + " given twice", x.pos);
  elems_[e].seen |= bit;
  Setting s;
  s.feat = f;
  s.first = int32_t(refs_.size());
  idList(idrefs, x.pos);
  s.count = int32_t(refs_.size()) - s.first;
  if (f == F_Reference_exposedEnd && s.count > 1) return (void)extFail(x, "several values for exposedEnd");
  addSetting(e, s);
}

void Reader::applyNode(int32_t e, const ExtEntry& x, std::string_view path) {
  // The number after "typeCode/" is an offset into the feature's nodes: with first at 7,
  // typeCode/1 is node 8. In the test below, tc must be checked before tc->count is read.
  const Setting* tc = find(e, F_DataType_typeCode);
  int k;
  if (path.substr(0, 9) != "typeCode/" || !tc || !parseInt(path.substr(9), k) || k < 0 || k >= tc->count)
    return (void)extFail(x, "no node '" + std::string(path) + "'");
  NodeRec& n = nodes_[size_t(tc->first + k)];
  // The order of attributes matters: class changes the kind of the node, and minValue, maxValue
  // and isWide are checked against the kind it has by then. On a primitive node, minValue before
  // class="IntegerNode" is refused.
  for (auto& [key, v] : x.attrs) {
    if (key == "path") continue;
    int value = 0;
    if (key == "class") {
      if (n.extended & 1) return (void)extFail(x, "class given twice");
      n.extended |= 1;
      if (v == "IntegerNode" && n.cls == N_Primitive && (n.tkId == 2 || n.tkId == 3 || n.tkId == 4)) n.cls = N_Integer;
      else if (v == "StringNode" && n.cls == N_Primitive && (n.tkId == 18 || n.tkId == 27)) {
        n.cls = N_String;
        n.isWide = n.tkId == 27;
        n.length = 0;
      } else if (v == "TcNode" && n.cls == N_Primitive && n.tkId == 0) n.cls = N_TcNode;
      else return (void)extFail(x, "class '" + v + "' does not fit its node");
      continue;
    }
    if (key == "name" && n.cls == N_Sequence) {
      n.name = addText(v);
      continue;
    }
    if (!parseInt(v, value)) return (void)extFail(x, "not an integer: " + key + "='" + v + "'");
    if (key == "minValue" && n.cls == N_Integer) n.minValue = value;
    else if (key == "maxValue" && n.cls == N_Integer) n.maxValue = value;
    else if (key == "isWide" && n.cls == N_String) n.isWide = value;
    else return (void)extFail(x, "attribute '" + key + "' does not fit its node");
  }
}

void Reader::applyAny(int32_t e, const ExtEntry& x, std::string_view path) {
  // Stays -1 unless the path fits the class of the element and a value is there. For a tag whose
  // values start at 5, values/1 gives 6.
  int32_t any = -1;
  Cls c = elems_[e].cls;
  if (path == "value" && c == C_Constant) {
    if (const Setting* s = find(e, F_Constant_value)) any = s->first;
  } else if (path == "expression" && c == C_Constraint) {
    if (const Setting* s = find(e, F_Constraint_expression)) any = s->first;
  } else if (path.substr(0, 7) == "values/" && c == C_Tag) {
    int i;
    const Setting* s = find(e, F_Tag_values);
    if (s && parseInt(path.substr(7), i) && i >= 0 && i < s->count) any = s->first + i;
  }
  if (any < 0) return (void)extFail(x, "no any '" + std::string(path) + "'");
  AnyRec& a = anys_[size_t(any)];
  for (auto& [key, v] : x.attrs) {
    if (key == "path") continue;
    int part = key == "boolVal" ? P_Bool : key == "intVal" ? P_Int : key == "floatVal" ? P_Float
               : key == "charVal" ? P_Char : key == "strVal" ? P_Str : -1;  // -1: not a scalar part
    // The part that the text of the any already gives may not come a second time as an attribute.
    if (part == int(a.carried)) return (void)extFail(x, key + " is carried by the text");
    bool ok = true;
    if (key == "boolVal") ok = parseBool(v, a.boolVal);
    else if (key == "intVal") ok = parseInt(v, a.intVal);
    else if (key == "floatVal") ok = parseReal(v, a.floatVal);
    else if (key == "charVal") a.charVal = addText(v);
    else if (key == "strVal") a.strVal = addText(v);
    else if (key == "textVal") ok = parseInt(v, a.textVal);
    else if (key == "enumVal") ok = (a.hasEnum = parseInt(v, a.enumVal));
    else if (key == "sequenceVal") ok = parseInt(v, a.sequenceVal) && a.sequenceVal > 0;
    else if (key == "structVal") ok = parseInt(v, a.structVal) && a.structVal > 0;
    else if (key == "objRefVal") {
      // idList appends to refs_, so a growth of exactly one proves that a single id was given;
      // none or two are refused. objRef is the index of that reference.
      size_t first = refs_.size();
      idList(v, x.pos);
      ok = refs_.size() == first + 1;
      a.objRef = int32_t(first);
    } else if (key == "null") {
      // Only the value "true" is accepted, and only where the text carries a character or a
      // string.
      ok = v == "true" && (a.carried == P_Char || a.carried == P_Str);
      a.carriedNull = ok;
    } else {
      return (void)extFail(x, "no part '" + key + "' in an any");
    }
    if (!ok) return (void)extFail(x, "bad value " + key + "='" + v + "'");
  }
}

}  // namespace reading
}  // namespace xmi
