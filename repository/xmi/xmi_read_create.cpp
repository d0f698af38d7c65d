// The creation, under the one writer lock, through the bodies of the
// repository's generic operations: elements in file order, then their
// values, records, anys, type nodes, links and contents.
#include <unordered_set>
#include <algorithm>
#include <cstring>
#include <string>

#include "xmi_read.hpp"
#include "xmi_text.hpp"

namespace xmi {
namespace reading {

int Reader::makeNode(int32_t i) {
  const NodeRec& n = nodes_[size_t(i)];
  int h = 0;
  switch (n.cls) {
    case N_TcNode: h = held::init(repo::K_TcNode, extent_); break;
    case N_Primitive:
      h = held::init(repo::K_PrimitiveNode, extent_);
      held::set(repo::K_PrimitiveNode, repo::F_PrimitiveNode_tkId, h, n.tkId);
      break;
    case N_String:
      h = held::init(repo::K_StringNode, extent_);
      held::set(repo::K_StringNode, repo::F_StringNode_length, h, n.length);
      held::set(repo::K_StringNode, repo::F_StringNode_isWide, h, n.isWide);
      break;
    case N_Integer:
      h = held::init(repo::K_IntegerNode, extent_);
      held::set(repo::K_IntegerNode, repo::F_IntegerNode_minValue, h, n.minValue);
      held::set(repo::K_IntegerNode, repo::F_IntegerNode_maxValue, h, n.maxValue);
      break;
    case N_Sequence:
      h = held::init(repo::K_SequenceNode, extent_);
      if (n.name >= 0) held::set(repo::K_SequenceNode, repo::F_SequenceNode_name, h, textOf(n.name));
      held::set(repo::K_SequenceNode, repo::F_SequenceNode_length, h, n.length);
      held::setRef(repo::K_SequenceNode, repo::F_SequenceNode_type, h, makeNode(n.type));
      break;
    case N_Alias:
      h = held::init(repo::K_AliasNode, extent_);
      if (n.id >= 0) held::set(repo::K_AliasNode, repo::F_AliasNode_id, h, textOf(n.id));
      if (n.name >= 0) held::set(repo::K_AliasNode, repo::F_AliasNode_name, h, textOf(n.name));
      held::setRef(repo::K_AliasNode, repo::F_AliasNode_type, h, makeNode(n.type));
      break;
    case N_ObjRef:
      h = held::init(repo::K_ObjRefNode, extent_);
      if (n.id >= 0) held::set(repo::K_ObjRefNode, repo::F_ObjRefNode_id, h, textOf(n.id));
      if (n.name >= 0) held::set(repo::K_ObjRefNode, repo::F_ObjRefNode_name, h, textOf(n.name));
      break;
    case N_Struct:
      h = held::init(repo::K_StructNode, extent_);
      if (n.id >= 0) held::set(repo::K_StructNode, repo::F_StructNode_id, h, textOf(n.id));
      if (n.name >= 0) held::set(repo::K_StructNode, repo::F_StructNode_name, h, textOf(n.name));
      for (auto [name, type] : n.members) {
        int m = held::init(repo::K_StructMember, extent_);
        if (name >= 0) held::set(repo::K_StructMember, repo::F_StructMember_name, m, textOf(name));
        held::setRef(repo::K_StructMember, repo::F_StructMember_type, m, makeNode(type));
        held::add(repo::K_StructNode, repo::F_StructNode_members, h, m);
      }
      break;
    case N_Enum:
      h = held::init(repo::K_EnumNode, extent_);
      if (n.id >= 0) held::set(repo::K_EnumNode, repo::F_EnumNode_id, h, textOf(n.id));
      if (n.name >= 0) held::set(repo::K_EnumNode, repo::F_EnumNode_name, h, textOf(n.name));
      for (auto [label, unused] : n.members) held::add(repo::K_EnumNode, repo::F_EnumNode_members, h, textOf(label));
      break;
    case N_None: break;
  }
  return h;
}

int Reader::makeAny(const AnyRec& a) {
  int h = held::init(repo::K_any, extent_);
  if (a.type >= 0) held::set(repo::K_any, repo::F_any_type, h, textOf(a.type));
  if (a.boolVal) held::set(repo::K_any, repo::F_any_boolVal, h, 1);
  if (a.intVal) held::set(repo::K_any, repo::F_any_intVal, h, a.intVal);
  if (!isPositiveZero(a.floatVal)) held::set(repo::K_any, repo::F_any_floatVal, h, a.floatVal);
  if (a.charVal >= 0) held::set(repo::K_any, repo::F_any_charVal, h, textOf(a.charVal));
  if (a.strVal >= 0) held::set(repo::K_any, repo::F_any_strVal, h, textOf(a.strVal));
  if (a.textVal) held::set(repo::K_any, repo::F_any_textVal, h, a.textVal);
  if (a.hasEnum) held::setRef(repo::K_any, repo::F_any_enumVal, h, a.enumVal);
  if (a.objRef >= 0) held::setRef(repo::K_any, repo::F_any_objRefVal, h, elems_[refs_[size_t(a.objRef)].target].handle);
  if (a.sequenceVal) held::setRef(repo::K_any, repo::F_any_sequenceVal, h, a.sequenceVal);
  if (a.structVal) held::setRef(repo::K_any, repo::F_any_structVal, h, a.structVal);
  return h;
}

int Reader::makeMultiplicity(const Mult& m) {
  int record = held::init(repo::K_MultiplicityType, extent_);
  held::construct(repo::K_MultiplicityType, record, m.lower, m.upper, (unsigned char)m.ordered, (unsigned char)m.unique);
  return record;
}

// Sets the attributes of the element's construct list in one call; an
// attribute the file does not give gets the value of a fresh object (NULL,
// 0, false, no record).  Returns the features so set.
uint64_t Reader::construct(int32_t index) {
  const Elem& e = elems_[size_t(index)];
  const Setting* given[F_Count] = {};
  for (int32_t i = e.firstSetting; i < e.firstSetting + e.settingCount; ++i)
    given[settings_[size_t(i)].feat] = &settings_[size_t(i)];
  uint64_t done = 0;
  auto text = [&](Feat f) {
    done |= featBit(f);
    return given[f] ? textOf(given[f]->first) : nullptr;
  };
  auto value = [&](Feat f) {  // booleans and enumerations
    done |= featBit(f);
    return scalarOf(e, f);
  };
  auto flag = [&](Feat f) { return (unsigned char)value(f); };
  auto mult = [&](Feat f) {
    done |= featBit(f);
    return given[f] ? makeMultiplicity(mults_[size_t(given[f]->first)]) : 0;
  };
  auto any = [&](Feat f) {
    done |= featBit(f);
    return given[f] ? makeAny(anys_[size_t(given[f]->first)]) : 0;
  };
  int h = e.handle;
  switch (storedAs(e.cls)) {
    case C_Package:
      held::construct(repo::K_Package, h, text(F_ModelElement_name), text(F_ModelElement_annotation), flag(F_GeneralizableElement_isRoot), flag(F_GeneralizableElement_isLeaf),
                             flag(F_GeneralizableElement_isAbstract), value(F_GeneralizableElement_visibility));
      break;
    case C_Class:
      held::construct(repo::K_Class, h, text(F_ModelElement_name), text(F_ModelElement_annotation), flag(F_GeneralizableElement_isRoot), flag(F_GeneralizableElement_isLeaf),
                           flag(F_GeneralizableElement_isAbstract), value(F_GeneralizableElement_visibility), flag(F_Class_isSingleton));
      break;
    case C_Association:
      held::construct(repo::K_Association, h, text(F_ModelElement_name), text(F_ModelElement_annotation), flag(F_GeneralizableElement_isRoot), flag(F_GeneralizableElement_isLeaf),
                                 flag(F_GeneralizableElement_isAbstract), value(F_GeneralizableElement_visibility), flag(F_Association_isDerived));
      break;
    case C_DataType: {
      int32_t code = typeCodeOf(index);
      int node = code >= 0 ? makeNode(code) : 0;
      done |= featBit(F_DataType_typeCode);
      held::construct(repo::K_DataType, h, text(F_ModelElement_name), text(F_ModelElement_annotation), flag(F_GeneralizableElement_isRoot), flag(F_GeneralizableElement_isLeaf),
                              flag(F_GeneralizableElement_isAbstract), value(F_GeneralizableElement_visibility), node);
      break;
    }
    case C_Attribute:
      held::construct(repo::K_Attribute, h, text(F_ModelElement_name), text(F_ModelElement_annotation), value(F_Feature_scope), value(F_Feature_visibility),
                               mult(F_StructuralFeature_multiplicity), flag(F_StructuralFeature_isChangeable), flag(F_Attribute_isDerived));
      break;
    case C_Reference:
      held::construct(repo::K_Reference, h, text(F_ModelElement_name), text(F_ModelElement_annotation), value(F_Feature_scope), value(F_Feature_visibility),
                               mult(F_StructuralFeature_multiplicity), flag(F_StructuralFeature_isChangeable));
      break;
    case C_AssociationEnd:
      held::construct(repo::K_AssociationEnd, h, text(F_ModelElement_name), text(F_ModelElement_annotation), flag(F_AssociationEnd_isNavigable),
                                    value(F_AssociationEnd_aggregation), mult(F_AssociationEnd_multiplicity), flag(F_AssociationEnd_isChangeable));
      break;
    case C_Parameter:
      held::construct(repo::K_Parameter, h, text(F_ModelElement_name), text(F_ModelElement_annotation), value(F_Parameter_direction), mult(F_Parameter_multiplicity));
      break;
    case C_Operation:
      held::construct(repo::K_Operation, h, text(F_ModelElement_name), text(F_ModelElement_annotation), value(F_Feature_scope), value(F_Feature_visibility),
                               flag(F_Operation_isQuery));
      break;
    case C_Exception:
      held::construct(repo::K_Exception, h, text(F_ModelElement_name), text(F_ModelElement_annotation), value(F_Feature_scope), value(F_Feature_visibility));
      break;
    case C_Constant: held::construct(repo::K_Constant, h, text(F_ModelElement_name), text(F_ModelElement_annotation), any(F_Constant_value)); break;
    case C_TypeAlias: held::construct(repo::K_TypeAlias, h, text(F_ModelElement_name), text(F_ModelElement_annotation)); break;
    case C_Import:
      held::construct(repo::K_Import, h, text(F_ModelElement_name), text(F_ModelElement_annotation), value(F_Import_visibility), flag(F_Import_isClustered));
      break;
    case C_Constraint:
      held::construct(repo::K_Constraint, h, text(F_ModelElement_name), text(F_ModelElement_annotation), any(F_Constraint_expression), text(F_Constraint_language),
                                value(F_Constraint_evaluationPolicy));
      break;
    default: break;  // Tag: its construct takes the values as a collection
  }
  return done;
}

int Reader::create() {
  if (elems_.empty()) return 0;
  // Asked again under the writer lock: they may have gone since the checks.
  if (ns_ && !repo::store().isA(ns_, repo::K_Namespace))
    return fail(XMI_E_ARGUMENT, "not a Namespace: " + std::to_string(ns_)), XMI_E_ARGUMENT;
  for (const AnyRec& a : anys_)
    if ((a.sequenceVal || a.structVal) && !collectionsThere(a)) return failure_.code;
  size_t named = 0;  // elements that will have both a name and a container
  for (const Elem& e : elems_) named += (e.seen & featBit(F_ModelElement_name)) != 0 && (e.parent >= 0 || ns_);
  held::reserveNames(named);
  // Elements first, in file order, so that their handles follow the file.
  for (Elem& e : elems_) {
    if (storedAs(e.cls) == C_None) continue;  // a StructureField: a member of its structure's code
    e.handle = newElement(storedAs(e.cls), extent_);
    if (!e.handle) return failAt(XMI_E_MEMORY, "the repository made no element", e.pos), XMI_E_MEMORY;
  }
  // Links from the element side of constraints go in after those the
  // constraints give, once each: the pairs given, and the elements that
  // name constraints, are gathered on the way.
  std::unordered_set<uint64_t> constrained;
  std::vector<int32_t> constraining;
  auto key = [](int32_t c, int32_t e) { return (uint64_t(uint32_t(c)) << 32) | uint32_t(e); };

  for (int32_t i = 0; i < int32_t(elems_.size()); ++i) {
    Elem& e = elems_[i];
    int h = e.handle;
    if (!h) continue;
    Cls stored = storedAs(e.cls);
    uint64_t done = construct(i);
    if (uint64_t rest = e.seen & scalarFeats() & ~done)  // booleans and enumerations outside the construct
      for (Feat f : cls(stored).features)
        if (rest & featBit(f)) setInt(h, f, scalarOf(e, f));
    for (int32_t k = e.firstSetting; k < e.firstSetting + e.settingCount; ++k) {
      const Setting& s = settings_[size_t(k)];
      if (done & featBit(s.feat)) continue;
      const FeatInfo& fi = kFeats[s.feat];
      if (!isA(stored, fi.declaring)) continue;  // a MOF 1.4 feature, read into the type code
      switch (fi.kind) {
        case Kind::Text: setText(h, s.feat, textOf(s.first)); break;
        case Kind::Bool:
        case Kind::Enum: setInt(h, s.feat, s.first); break;
        case Kind::Ref:
          if (s.count) setRef(h, s.feat, elems_[refs_[size_t(s.first)].target].handle);
          break;
        case Kind::Refs:
        case Kind::Ignored:  // requiredElements from the extension
          if (s.feat == F_ModelElement_constraints) {
            constraining.push_back(i);
            break;
          }
          if (s.feat == F_Constraint_constrainedElements)
            for (int32_t r = s.first; r < s.first + s.count; ++r) constrained.insert(key(i, refs_[size_t(r)].target));
          for (int32_t r = s.first; r < s.first + s.count; ++r) append(h, s.feat, elems_[refs_[size_t(r)].target].handle);
          break;
        case Kind::Mult: setRef(h, s.feat, makeMultiplicity(mults_[size_t(s.first)])); break;
        case Kind::Any: setRef(h, s.feat, makeAny(anys_[size_t(s.first)])); break;
        case Kind::Anys:
          for (int32_t a = s.first; a < s.first + s.count; ++a) append(h, s.feat, makeAny(anys_[size_t(a)]));
          break;
        case Kind::TypeCode: setRef(h, s.feat, makeNode(s.first)); break;
        case Kind::Contents:
        case Kind::Label: break;
      }
    }
    for (int32_t k = e.firstContent; k < e.firstContent + e.contentCount; ++k)
      if (int child = elems_[size_t(contents_[size_t(k)])].handle) append(h, F_Namespace_contents, child);
  }
  for (int32_t i : constraining)
    if (const Setting* s = find(i, F_ModelElement_constraints))
      for (int32_t r = s->first; r < s->first + s->count; ++r) {
        int32_t c = refs_[size_t(r)].target;
        if (constrained.insert(key(c, i)).second) append(elems_[c].handle, F_Constraint_constrainedElements, elems_[i].handle);
      }
  for (auto [reference, end] : derivedExposed_) setRef(elems_[reference].handle, F_Reference_exposedEnd, elems_[end].handle);
  int first = 0;
  for (const Elem& e : elems_) {
    if (e.parent >= 0) continue;
    if (!first) first = e.handle;
    if (ns_) held::add(repo::K_Namespace, repo::F_Namespace_contents, ns_, e.handle);
  }
  return first;
}

}  // namespace reading
}  // namespace xmi
