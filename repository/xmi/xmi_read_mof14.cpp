// MOF 1.4 read onto MOF 1.3: the type codes of PrimitiveType,
// EnumerationType, StructureType, CollectionType and AliasType, checked and
// built before the creation.
#include <algorithm>
#include <cstring>
#include <string>

#include "warnings.hpp"
#include "xmi_read.hpp"
#include "xmi_text.hpp"
#include "xmi_values.hpp"

namespace xmi {
namespace reading {

namespace {

// A TCKind as the warnings name it.
std::string kindName(int tkId) {
  if (tkId == 18) return "string";
  if (tkId == 27) return "wstring";
  const char* any = anyTypeOfTkId(tkId);
  return any ? any : "kind " + std::to_string(tkId);
}

}  // namespace

void Reader::warn(Pos at, const std::string& message) { repo::warnings::add(at.line, at.col, message); }

std::string Reader::nameText(int32_t e) const {
  int32_t n = nameOf(e);
  return n < 0 ? "(unnamed)" : "'" + std::string(texts_.view(n)) + "'";
}

// Builds a type code for each MOF 1.4 type element out of its features and its fields. mapTypes
// first checks the fields, then build and typeOf call each other down through the types used, with
// typeNode_ remembering the result per element. The codes are staging records in nodes_, which may
// share children; makeNode later writes a separate copy for each use. For that reason the size of
// the copies is limited here, before anything is made. A link to a field is refused, since a field
// becomes no element of its own.
bool Reader::linkToField(const RefTok& t) {
  return failAt(XMI_E_UNSUPPORTED, "a link to StructureField '" + idName(t) +
                                       "', which is read as a member of its structure's type code",
                t.pos);
}

bool Reader::mapTypes() {
  if (!sawMof14_) return true;
  // Sized once for all elements and not resized while building, because build holds a reference
  // into it across its recursion.
  typeNode_.assign(elems_.size(), -1);
  for (int32_t e = 0; e < int32_t(elems_.size()); ++e)
    if (elems_[e].cls == C_StructureField && !checkField(e)) return false;
  for (int32_t e = 0; e < int32_t(elems_.size()); ++e) {
    Cls c = elems_[e].cls;
    if (c <= kLastCls || c == C_StructureField) continue;
    int32_t n = build(e, 0);
    if (n == -1) return false;
    // Counts what creation will write, not what nodes_ holds. Only a code built here is charged,
    // not one the element gives itself, and kNoCode is no failure: such a type may stand unused
    // without a code.
    if (n >= 0 && !find(e, F_DataType_typeCode) && (mappedNodes_ += nodeSize(n)) > kMaxMappedNodes)
      return failAt(XMI_E_FORBIDDEN, "type descriptions of more than 4194304 nodes", elems_[e].pos);
  }
  return true;
}

bool Reader::checkField(int32_t e) {
  const Elem& el = elems_[size_t(e)];
  if (el.parent < 0 || elems_[el.parent].cls != C_StructureType)
    return failAt(XMI_E_VALUE, "a StructureField outside a StructureType", el.pos);
  for (int32_t i = el.firstSetting; i < el.firstSetting + el.settingCount; ++i) {
    const Setting& s = settings_[size_t(i)];
    if (s.feat == F_ModelElement_name || s.feat == F_TypedElement_type) continue;
    // An empty annotation loses nothing when dropped, so it is let through.
    if (s.feat == F_ModelElement_annotation && (s.first < 0 || texts_.view(s.first).empty())) continue;
    return failAt(XMI_E_UNSUPPORTED, std::string(kFeats[s.feat].name) + " of a StructureField, which has no counterpart",
                  el.pos);
  }
  return typeTarget(e) >= 0 || failAt(XMI_E_VALUE, "a StructureField without type", el.pos);
}

int32_t Reader::typeTarget(int32_t e) const {
  const Setting* t = find(e, F_TypedElement_type);
  return t && t->count ? refs_[size_t(t->first)].target : -1;
}

int32_t Reader::nameOf(int32_t e) const {
  const Setting* n = find(e, F_ModelElement_name);
  return n ? n->first : -1;
}

// Returns the size and depth of a code as makeNode would write it out, with shared children
// counted at each use. A structure with two members of the same 3-node type has 1 + 3 + 3 = 7
// nodes. Results are remembered per node, which keeps heavily shared codes quick to measure.
std::pair<int64_t, int64_t> Reader::measure(int32_t i) {
  if (measured_.size() < nodes_.size()) measured_.resize(nodes_.size(), {-1, -1});
  if (measured_[size_t(i)].first >= 0) return measured_[size_t(i)];
  const NodeRec& n = nodes_[size_t(i)];
  int64_t size = 1, depth = 0;
  auto child = [&](int32_t c) {
    if (c < 0) return;
    auto [s, d] = measure(c);
    // Capped one above the limit: repeated doubling cannot overflow, and a code that is too large
    // still shows as such.
    size = std::min(size + s, kMaxMappedNodes + 1);
    depth = std::max(depth, d);
  };
  child(n.type);
  if (n.cls == N_Struct)
    for (auto [unused, c] : n.members) child(c);
  return measured_[size_t(i)] = {size, depth + 1};
}

int32_t Reader::addNode(NodeRec&& n) {
  nodes_.push_back(std::move(n));
  return int32_t(nodes_.size() - 1);
}

// Gives the node for a use of type e, or -1 after a failure. A MOF 1.4 type is built, a DataType
// lends its own code, and other classes become an object reference node that is made once and then
// shared.
int32_t Reader::typeOf(int32_t e, int depth, Pos at) {
  const Elem& el = elems_[size_t(e)];
  int32_t n = -1;
  if (el.cls > kLastCls) {
    n = build(e, depth);
  } else if (const Setting* tc = find(e, F_DataType_typeCode)) {
    n = tc->first;
  } else if (el.cls == C_DataType) {
    n = kNoCode;
  } else {
    if (typeNode_[size_t(e)] >= 0) return typeNode_[size_t(e)];
    NodeRec r;
    r.cls = N_ObjRef;
    r.pos = el.pos;
    r.name = nameOf(e);
    return typeNode_[size_t(e)] = addNode(std::move(r));
  }
  // Only here does a missing code become an error, reported at the place of the use.
  if (n == kNoCode) return failAt(XMI_E_UNSUPPORTED, "a type without type description", at), -1;
  return n;
}

int32_t Reader::build(int32_t e, int depth) {
  int32_t& memo = typeNode_[size_t(e)];
  if (memo >= 0 || memo == kNoCode) return memo;
  const Elem& el = elems_[size_t(e)];
  if (memo == kBusy) return failAt(XMI_E_CYCLE, "a type that contains itself", el.pos), -1;
  if (depth > kMaxDepth) return failAt(XMI_E_FORBIDDEN, "types nested deeper than 256", el.pos), -1;
  if (const Setting* tc = find(e, F_DataType_typeCode)) return memo = tc->first;
  memo = kBusy;
  NodeRec n;
  n.pos = el.pos;
  n.name = nameOf(e);
  auto typed = [&](int32_t owner, int32_t& out) {
    int32_t target = typeTarget(owner);
    if (target < 0)
      return failAt(XMI_E_VALUE, std::string("a ") + cls(elems_[owner].cls).name + " without type", elems_[owner].pos);
    out = typeOf(target, depth + 1, elems_[owner].pos);
    return out >= 0;
  };
  switch (el.cls) {
    case C_PrimitiveType: {
      std::string_view name = n.name < 0 ? std::string_view() : texts_.view(n.name);
      int tk = mof14PrimitiveTkId(name);
      if (tk < 0) {
        // Another name: the kind that holds its values, so that the DataType
        // has a type code as MOF 1.3 asks; said when that loses something.
        const char* loss;
        tk = otherPrimitiveTkId(name, loss);
        if (tk < 0) {
          tk = 27;
          warn(el.pos, "PrimitiveType " + nameText(e) + " is of no kind known: read as wstring, its values held as texts");
        } else if (loss) {
          warn(el.pos, "PrimitiveType " + nameText(e) + " read as " + kindName(tk) + ": " + loss);
        }
      }
      n.cls = N_Primitive;
      n.tkId = tk;
      n.name = -1;
      break;
    }
    case C_EnumerationType:
      n.cls = N_Enum;
      for (int32_t i = el.firstSetting; i < el.firstSetting + el.settingCount; ++i) {
        const Setting& s = settings_[size_t(i)];
        if (s.feat != F_EnumerationType_labels) continue;
        for (auto [other, unused] : n.members)
          if (texts_.view(other) == texts_.view(s.first))
            return failAt(XMI_E_VALUE, "enumeration label '" + std::string(texts_.view(s.first)) + "' given twice", el.pos), -1;
        n.members.push_back({s.first, -1});
      }
      break;
    case C_StructureType:
      n.cls = N_Struct;
      for (int32_t i = el.firstContent; i < el.firstContent + el.contentCount; ++i) {
        int32_t field = contents_[size_t(i)];
        if (elems_[field].cls != C_StructureField) continue;
        int32_t type;
        if (!typed(field, type)) return -1;
        n.members.push_back({nameOf(field), type});
      }
      break;
    case C_AliasType:
      n.cls = N_Alias;
      if (!typed(e, n.type)) return -1;
      break;
    case C_CollectionType: {
      n.cls = N_Sequence;
      n.name = -1;
      if (const Setting* m = find(e, F_CollectionType_multiplicity)) {
        // A sequence is ordered, not unique, from no lower bound: what the
        // multiplicity says beyond that is lost, and said.
        const Mult& mult = mults_[size_t(m->first)];
        std::string lost;
        auto add = [&](const std::string& what) { lost += (lost.empty() ? "" : ", ") + what; };
        if (!mult.ordered) add("its unordered elements become ordered");
        if (mult.unique) add("their uniqueness is not kept");
        if (mult.lower != 0) add("its lower bound " + std::to_string(mult.lower) + " is not kept");
        if (!lost.empty()) warn(el.pos, "CollectionType " + nameText(e) + " read as a sequence: " + lost);
        n.length = mult.upper > 0 ? mult.upper : 0;
      }
      if (!typed(e, n.type)) return -1;
      break;
    }
    default: return memo = kNoCode;
  }
  int32_t i = addNode(std::move(n));
  if (nodeDepth(i) > kMaxDepth) return failAt(XMI_E_FORBIDDEN, "types nested deeper than 256", el.pos), -1;
  return memo = i;
}

// Answers creation with the code given in the file first, then the one built. The size test covers
// files without MOF 1.4 types, for which typeNode_ was not filled.
int32_t Reader::typeCodeOf(int32_t e) const {
  if (const Setting* tc = find(e, F_DataType_typeCode)) return tc->first;
  if (size_t(e) < typeNode_.size() && typeNode_[size_t(e)] >= 0) return typeNode_[size_t(e)];
  return -1;
}

void Reader::typeConstants() {
  for (int32_t e = 0; e < int32_t(elems_.size()); ++e) {
    if (elems_[e].cls != C_Constant) continue;
    const Setting* v = find(e, F_Constant_value);
    int32_t type = typeTarget(e);
    if (!v || type < 0 || !anys_[size_t(v->first)].untyped) continue;
    int32_t code = typeCodeOf(type);
    while (code >= 0 && nodes_[size_t(code)].cls == N_Alias) code = nodes_[size_t(code)].type;
    if (code < 0 || (nodes_[size_t(code)].cls != N_Primitive && nodes_[size_t(code)].cls != N_Integer)) continue;
    const char* anyType = anyTypeOfTkId(nodes_[size_t(code)].tkId);
    if (!anyType) continue;  // a string, or a kind an any holds no scalar of
    AnyRec& a = anys_[size_t(v->first)];
    std::string_view text = texts_.view(a.text);
    AnyPart part = carriedPart(anyType);
    AnyRec typed = a;
    bool ok = false;
    switch (part) {
      case P_Bool: ok = parseBool(trimmed(text), typed.boolVal); break;
      case P_Int: ok = parseInt(trimmed(text), typed.intVal); break;
      case P_Float: ok = parseReal(trimmed(text), typed.floatVal); break;
      case P_Char: ok = oneChar(typed.charVal = a.text); break;
      case P_Str: break;
    }
    if (!ok) {
      warn(elems_[e].pos, "the value '" + std::string(text) + "' of Constant " + nameText(e) + " is no " + anyType +
                              (part == P_Int ? " of 32 bits" : "") + ": kept as a string");
      continue;
    }
    typed.type = addText(anyType);
    typed.carried = part;
    typed.strVal = -1;
    a = typed;
  }
}

}  // namespace reading
}  // namespace xmi
