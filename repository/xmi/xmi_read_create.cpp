// The creation, under the one writer lock, through the repository's bulk
// creation (repo::BulkCreation): the room asked once, elements in file
// order, then their values, records, anys, type nodes, links and contents.
// The checks before cover the rules of every link and value made here, so
// nothing is refused; should anything fail all the same, what was made is
// deleted again before the lock is let go.
#include <unordered_set>
#include <algorithm>
#include <cstring>
#include <string>

#include "xmi_read.hpp"
#include "xmi_text.hpp"

namespace xmi {
namespace reading {

namespace {
// A link from constraint c to element el, as a key of the set of those made.
uint64_t constraintLink(int32_t c, int32_t el) { return (uint64_t(uint32_t(c)) << 32) | uint32_t(el); }
}  // namespace

int Reader::makeNode(int32_t i) {
  const NodeRec& n = nodes_[size_t(i)];
  repo::BulkCreation& b = *bulk_;
  auto text = [&](int h, int f, int32_t t) {
    if (t >= 0) b.setValue(h, f, repo::argOf(textOf(t)));
  };
  auto number = [&](int h, int f, int v) {
    if (v) b.setValue(h, f, repo::argOf(v));
  };
  auto node = [&](int h, int f, int32_t child) {
    if (int c = makeNode(child)) b.setRef(h, f, c);
  };
  int h = 0;
  switch (n.cls) {
    case N_TcNode: h = b.create(repo::K_TcNode); break;
    case N_Primitive:
      h = b.create(repo::K_PrimitiveNode);
      number(h, repo::F_PrimitiveNode_tkId, n.tkId);
      break;
    case N_String:
      h = b.create(repo::K_StringNode);
      number(h, repo::F_StringNode_length, n.length);
      number(h, repo::F_StringNode_isWide, n.isWide);
      break;
    case N_Integer:
      h = b.create(repo::K_IntegerNode);
      number(h, repo::F_IntegerNode_minValue, n.minValue);
      number(h, repo::F_IntegerNode_maxValue, n.maxValue);
      break;
    case N_Sequence:
      h = b.create(repo::K_SequenceNode);
      text(h, repo::F_SequenceNode_name, n.name);
      number(h, repo::F_SequenceNode_length, n.length);
      node(h, repo::F_SequenceNode_type, n.type);
      break;
    case N_Alias:
      h = b.create(repo::K_AliasNode);
      text(h, repo::F_AliasNode_id, n.id);
      text(h, repo::F_AliasNode_name, n.name);
      node(h, repo::F_AliasNode_type, n.type);
      break;
    case N_ObjRef:
      h = b.create(repo::K_ObjRefNode);
      text(h, repo::F_ObjRefNode_id, n.id);
      text(h, repo::F_ObjRefNode_name, n.name);
      break;
    case N_Struct:
      h = b.create(repo::K_StructNode);
      text(h, repo::F_StructNode_id, n.id);
      text(h, repo::F_StructNode_name, n.name);
      for (auto [name, type] : n.members) {
        int m = b.create(repo::K_StructMember);
        text(m, repo::F_StructMember_name, name);
        node(m, repo::F_StructMember_type, type);
        b.add(h, repo::F_StructNode_members, m);
      }
      break;
    case N_Enum:
      h = b.create(repo::K_EnumNode);
      text(h, repo::F_EnumNode_id, n.id);
      text(h, repo::F_EnumNode_name, n.name);
      for (auto [label, unused] : n.members) b.addString(h, repo::F_EnumNode_members, textOf(label));
      break;
    case N_None: break;
  }
  return h;
}

int Reader::makeAny(const AnyRec& a) {
  repo::BulkCreation& b = *bulk_;
  int h = b.create(repo::K_any);
  if (a.type >= 0) b.setValue(h, repo::F_any_type, repo::argOf(textOf(a.type)));
  if (a.boolVal) b.setValue(h, repo::F_any_boolVal, repo::argOf(1));
  if (a.intVal) b.setValue(h, repo::F_any_intVal, repo::argOf(a.intVal));
  if (!isPositiveZero(a.floatVal)) b.setValue(h, repo::F_any_floatVal, repo::argOf(a.floatVal));
  if (a.charVal >= 0) b.setValue(h, repo::F_any_charVal, repo::argOf(textOf(a.charVal)));
  if (a.strVal >= 0) b.setValue(h, repo::F_any_strVal, repo::argOf(textOf(a.strVal)));
  if (a.textVal) b.setValue(h, repo::F_any_textVal, repo::argOf(a.textVal));
  if (a.hasEnum) b.setRef(h, repo::F_any_enumVal, a.enumVal);
  if (a.objRef >= 0) b.setRef(h, repo::F_any_objRefVal, elems_[refs_[size_t(a.objRef)].target].handle);
  if (a.sequenceVal) b.setRef(h, repo::F_any_sequenceVal, a.sequenceVal);
  if (a.structVal) b.setRef(h, repo::F_any_structVal, a.structVal);
  return h;
}

int Reader::makeMultiplicity(const Mult& m) {
  repo::BulkCreation& b = *bulk_;
  int record = b.create(repo::K_MultiplicityType);
  if (m.lower) b.setValue(record, repo::F_MultiplicityType_lower, repo::argOf(m.lower));
  if (m.upper) b.setValue(record, repo::F_MultiplicityType_upper, repo::argOf(m.upper));
  if (m.ordered) b.setValue(record, repo::F_MultiplicityType_is_ordered, repo::argOf(1));
  if (m.unique) b.setValue(record, repo::F_MultiplicityType_is_unique, repo::argOf(1));
  return record;
}

// Why what the file holds could not all be made, or nullptr: asked once,
// for a bound of the objects and feature collections it makes that the
// staging's sizes give at once: an object per element, multiplicity, any,
// type node and struct member; a collection per setting and content (the
// element's own end) and per reference and any (the other end).
const char* Reader::roomForCreation() const {
  int64_t members = 0;
  for (const NodeRec& n : nodes_) members += int64_t(n.members.size());
  int64_t objects = int64_t(elems_.size() + mults_.size() + anys_.size() + nodes_.size()) + members;
  int64_t collections = int64_t(settings_.size() + elems_.size() + refs_.size() + anys_.size() + nodes_.size()) + 1;
  size_t bytes = 0;
  for (int k = 0; k < repo::kClassCount; ++k) bytes = std::max(bytes, repo::BulkCreation::objectBytes(k));
  return bulk_->roomFor(objects, bytes, collections);
}

// The element's values and the records, anys and type nodes it holds:
// each feature the file gives; the others keep a fresh object's value
// (NULL, 0, false, no record).  Links from the element side of
// constraints are gathered in `constraining`, those the constraints give
// in `constrained`, to go in once each after all.
void Reader::setValues(int32_t index, std::unordered_set<uint64_t>& constrained, std::vector<int32_t>& constraining) {
  repo::BulkCreation& b = *bulk_;
  const Elem& e = elems_[size_t(index)];
  const int h = e.handle;
  const Cls stored = storedAs(e.cls);
  if (uint64_t scalars = e.seen & scalarFeats())  // booleans and enumerations
    for (Feat f : cls(stored).features)
      if (scalars & featBit(f))
        if (int v = scalarOf(e, f)) b.setValue(h, f, repo::argOf(v));
  if (stored == C_DataType) {
    int32_t code = typeCodeOf(index);
    if (int node = code >= 0 ? makeNode(code) : 0) b.setRef(h, F_DataType_typeCode, node);
  }
  for (int32_t k = e.firstSetting; k < e.firstSetting + e.settingCount; ++k) {
    const Setting& s = settings_[size_t(k)];
    const FeatInfo& fi = kFeats[s.feat];
    if (!isA(stored, fi.declaring)) continue;  // a MOF 1.4 feature, read into the type code
    switch (fi.kind) {
      case Kind::Text:
        if (const char* t = textOf(s.first)) b.setValue(h, s.feat, repo::argOf(t));
        break;
      case Kind::Ref:
        if (s.count) b.setRef(h, s.feat, elems_[refs_[size_t(s.first)].target].handle);
        break;
      case Kind::Refs:
      case Kind::Ignored:  // requiredElements from the extension
        if (s.feat == F_ModelElement_constraints) {
          constraining.push_back(index);
          break;
        }
        if (s.feat == F_Constraint_constrainedElements)
          for (int32_t r = s.first; r < s.first + s.count; ++r) constrained.insert(constraintLink(index, refs_[size_t(r)].target));
        b.reserve(h, s.feat, size_t(s.count));
        for (int32_t r = s.first; r < s.first + s.count; ++r) b.add(h, s.feat, elems_[refs_[size_t(r)].target].handle);
        break;
      case Kind::Mult: b.setRef(h, s.feat, makeMultiplicity(mults_[size_t(s.first)])); break;
      case Kind::Any: b.setRef(h, s.feat, makeAny(anys_[size_t(s.first)])); break;
      case Kind::Anys:
        for (int32_t a = s.first; a < s.first + s.count; ++a) b.add(h, s.feat, makeAny(anys_[size_t(a)]));
        break;
      case Kind::TypeCode:
        if (s.feat != F_DataType_typeCode)  // a DataType's is made above
          if (int node = makeNode(s.first)) b.setRef(h, s.feat, node);
        break;
      case Kind::Bool:  // in the element's scalars
      case Kind::Enum:
      case Kind::Contents:
      case Kind::Label: break;
    }
  }
}

int Reader::create() {
  if (elems_.empty()) return 0;
  // Asked again under the writer lock: they may have gone since the checks.
  if (ns_ && !repo::store().isA(ns_, repo::K_Namespace))
    return fail(XMI_E_ARGUMENT, "not a Namespace: " + std::to_string(ns_)), XMI_E_ARGUMENT;
  for (const AnyRec& a : anys_)
    if ((a.sequenceVal || a.structVal) && !collectionsThere(a)) return failure_.code;
  repo::BulkCreation bulk("internalize", extent_);
  bulk_ = &bulk;
  if (const char* why = roomForCreation()) {
    bulk_ = nullptr;
    return fail(XMI_E_MEMORY, std::string("the repository has no room for the model: ") + why), XMI_E_MEMORY;
  }
  size_t named = 0;  // elements that will have both a name and a container
  for (const Elem& e : elems_) named += (e.seen & featBit(F_ModelElement_name)) != 0 && (e.parent >= 0 || ns_);
  bulk.expectNamed(int64_t(named));
  std::vector<int64_t> texts(F_Count, 0);  // the texts of each feature that go in its value index
  for (const Setting& s : settings_)
    if (kFeats[s.feat].kind == Kind::Text)
      if (const char* t = textOf(s.first)) texts[s.feat] += *t != '\0';
  for (int f = 0; f < repo::kFeatureCount; ++f)  // past them: MOF 1.4's, read into type codes
    if (texts[f]) bulk.expectValues(f, texts[f]);
  int first = 0;
  try {
    first = createAll();
  } catch (...) {
    bulk.undo();
    bulk_ = nullptr;
    throw;
  }
  if (first < 0) bulk.undo();
  bulk_ = nullptr;
  return first;
}

int Reader::createAll() {
  repo::BulkCreation& b = *bulk_;
  // Elements first, in file order, so that their handles follow the file.
  for (Elem& e : elems_) {
    if (storedAs(e.cls) == C_None) continue;  // a StructureField: a member of its structure's code
    e.handle = b.create(classId(storedAs(e.cls)));
    if (!e.handle) return failAt(XMI_E_MEMORY, "the repository made no element", e.pos), XMI_E_MEMORY;
  }
  std::unordered_set<uint64_t> constrained;
  std::vector<int32_t> constraining;
  for (int32_t i = 0; i < int32_t(elems_.size()); ++i) {
    const Elem& e = elems_[size_t(i)];
    if (!e.handle) continue;
    setValues(i, constrained, constraining);
    b.reserve(e.handle, F_Namespace_contents, size_t(e.contentCount));
    for (int32_t k = e.firstContent; k < e.firstContent + e.contentCount; ++k)
      if (int child = elems_[size_t(contents_[size_t(k)])].handle) b.add(e.handle, F_Namespace_contents, child);
  }
  for (int32_t i : constraining)
    if (const Setting* s = find(i, F_ModelElement_constraints))
      for (int32_t r = s->first; r < s->first + s->count; ++r) {
        int32_t c = refs_[size_t(r)].target;
        if (constrained.insert(constraintLink(c, i)).second) b.add(elems_[c].handle, F_Constraint_constrainedElements, elems_[i].handle);
      }
  for (auto [reference, end] : derivedExposed_) b.setRef(elems_[reference].handle, F_Reference_exposedEnd, elems_[end].handle);
  int first = 0;
  for (const Elem& e : elems_) {
    if (e.parent >= 0) continue;
    if (!first) first = e.handle;
    if (ns_) held::add(repo::K_Namespace, repo::F_Namespace_contents, ns_, e.handle);  // checked: ns_ is not new
  }
  if (b.refusals())
    return fail(XMI_E_VALUE, std::string("the repository refused part of the model: ") + b.lastRefusal()), XMI_E_VALUE;
  return first;
}

}  // namespace reading
}  // namespace xmi
