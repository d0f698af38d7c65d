// The checks of the whole file, before anything is created: references
// resolved and their classes, containment and generalization cycles, anys,
// derived exposedEnds.
#include <unordered_set>
#include <algorithm>
#include <cstring>
#include <string>

#include "xmi_read.hpp"
#include "xmi_text.hpp"

namespace xmi {
namespace reading {

bool Reader::check() {
  if (!sawContent_) return fail(XMI_E_NOT_XMI, "no XMI.content"), false;
  if (elems_.empty()) {
    if (otherElements_) return fail(XMI_E_NOT_XMI, "XMI.content holds no element of the MOF 1.3 Model"), false;
    return true;
  }
  if (!(resolve() && checkContainment() && checkSupertypes() && checkAnys() && mapTypes() && derive()))
    return false;
  typeConstants();
  releaseParsing();
  return true;
}

// Swapping with an empty vector gives the memory back at once, where clear() would keep the
// capacity during the creation. After this idName has no tables to read, so a later message must
// not quote an id.
void Reader::releaseParsing() {
  scanner_.release();
  ids_ = IdTable();
  uuids_ = IdTable();
  std::vector<int32_t>().swap(idElem_);
  std::vector<int32_t>().swap(uuidElem_);
  std::vector<OpenBuffers>().swap(open_);
  std::vector<Frame>().swap(frames_);
}

std::string Reader::idName(const RefTok& t) const {
  return std::string((t.uuid ? uuids_ : ids_).name(t.slot));
}

// Fills in the target of refs_[first, first + count) and checks each one against feature f of
// element e. The target's class must fit the feature and also the class the file wrote on the
// reference, if it wrote one.
bool Reader::resolveRange(int32_t e, Feat f, int32_t first, int32_t count) {
  const FeatInfo& fi = kFeats[f];
  for (int32_t r = first; r < first + count; ++r) {
    RefTok& t = refs_[size_t(r)];
    t.target = (t.uuid ? uuidElem_ : idElem_)[size_t(t.slot)];
    if (t.target < 0)
      return failAt(XMI_E_DANGLING, "dangling reference '" + idName(t) + "' in " + fi.name, t.pos);
    Cls tc = elems_[t.target].cls;
    // A StructureField gets no repository object, only a place in its structure's type code, so
    // nothing but its container may point at it. linkToField reports the failure and returns
    // false.
    if (tc == C_StructureField && f != F_Namespace_contents) return linkToField(t);
    if (t.named != C_None && !isA(tc, t.named))
      return failAt(XMI_E_VALUE, "'" + idName(t) + "' is no " + cls(t.named).name, t.pos);
    if (!isA(tc, fi.target))
      return failAt(XMI_E_VALUE, std::string("link to an element of the wrong class in ") + fi.name + ": '" +
                                     idName(t) + "' is a " + cls(tc).name,
                    t.pos);
    // Classes are compared as they are stored, so two classes of the file that are stored as the
    // same one may generalize each other.
    if (f == F_GeneralizableElement_supertypes && storedAs(tc) != storedAs(elems_[e].cls))
      return failAt(XMI_E_VALUE, "supertype '" + idName(t) + "' is a " + cls(tc).name + ", not a " +
                                     cls(elems_[e].cls).name,
                    t.pos);
  }
  if (count > 1) {
    // Targets are compared, not slots: one element can be named by its xmi.id in one reference and
    // by its xmi.uuid in another.
    std::unordered_set<int32_t> targets;
    for (int32_t r = first; r < first + count; ++r)
      if (!targets.insert(refs_[size_t(r)].target).second)
        return failAt(XMI_E_VALUE, "target '" + idName(refs_[size_t(r)]) + "' repeated in " + fi.name,
                      refs_[size_t(r)].pos);
  }
  return true;
}

// Turns slots into element indexes for links, objRefVals and contents given by reference. It must
// visit every element before parents can be relied on, as a reference may point forwards in the
// file.
bool Reader::resolve() {
  for (int32_t e = 0; e < int32_t(elems_.size()); ++e) {
    Elem& el = elems_[size_t(e)];
    for (int32_t i = el.firstSetting; i < el.firstSetting + el.settingCount; ++i) {
      const Setting& s = settings_[size_t(i)];
      Kind k = kFeats[s.feat].kind;
      if (k == Kind::Ref || k == Kind::Refs || s.feat == F_ModelElement_requiredElements)
        if (!resolveRange(e, s.feat, s.first, s.count)) return false;
      if (k == Kind::Any || k == Kind::Anys) {
        for (int32_t i = s.first; i < s.first + (k == Kind::Any ? 1 : s.count); ++i)
          if (anys_[size_t(i)].objRef >= 0) {
            RefTok& t = refs_[size_t(anys_[size_t(i)].objRef)];
            t.target = (t.uuid ? uuidElem_ : idElem_)[size_t(t.slot)];
            if (t.target < 0)
              return failAt(XMI_E_DANGLING, "dangling reference '" + idName(t) + "' in objRefVal", t.pos);
            if (elems_[t.target].cls == C_StructureField) return linkToField(t);
          }
      }
    }
    for (int32_t i = el.firstContent; i < el.firstContent + el.contentCount; ++i) {
      int32_t& c = contents_[size_t(i)];
      // A content that is zero or more is already an element index. A negative one stands for
      // reference r as -(r + 1), so -5 means refs_[4].
      if (c >= 0) continue;
      int32_t r = -c - 1;
      if (!resolveRange(e, F_Namespace_contents, r, 1)) return false;
      RefTok& t = refs_[size_t(r)];
      Elem& child = elems_[t.target];
      if (t.target == e) return failAt(XMI_E_CYCLE, "'" + idName(t) + "' contains itself", t.pos);
      // Nested elements got their parent during the parse, so this catches an element nested in
      // one place and referenced from another, as well as one referenced twice.
      if (child.parent >= 0)
        return failAt(XMI_E_VALUE, "an element in two containers: '" + idName(t) + "'", t.pos);
      if (!isA(elems_[e].cls, C_Namespace))
        return failAt(XMI_E_VALUE, "contents of no namespace", t.pos);
      // From here on a pulled-in element looks just like a nested one, and the later steps need no
      // second case.
      child.parent = e;
      c = t.target;
    }
  }
  return true;
}

bool Reader::checkContainment() {
  // Only pulled-in elements can close a cycle (an element nested in the
  // file comes after its container); walk each chain once.
  if (!pulledIn_) return true;
  std::vector<uint8_t> state(elems_.size(), 0);  // 0 new, 1 on the walk, 2 done
  std::vector<int32_t> walk;
  for (int32_t e = 0; e < int32_t(elems_.size()); ++e) {
    walk.clear();
    int32_t x = e;
    // Climbs until a root or an element met before. With 5 inside 7 and 7 inside 5, the walk marks
    // both 1 and comes back to 5 still at 1, which is a cycle; meeting a 2 only joins a finished
    // chain.
    while (x >= 0 && state[size_t(x)] == 0) {
      state[size_t(x)] = 1;
      walk.push_back(x);
      x = elems_[x].parent;
    }
    if (x >= 0 && state[size_t(x)] == 1)
      return failAt(XMI_E_CYCLE, std::string("a containment cycle through a ") + cls(elems_[x].cls).name,
                    elems_[x].pos);
    for (int32_t w : walk) state[size_t(w)] = 2;
  }
  return true;
}

// A depth-first search with its own stack, so that a long chain of supertypes in the file cannot
// exhaust the call stack. The states are those of checkContainment: reaching a 1 closes a cycle,
// while reaching a 2 is a shared supertype, as in a diamond.
bool Reader::checkSupertypes() {
  if (!(seenAll_ & featBit(F_GeneralizableElement_supertypes))) return true;
  std::vector<uint8_t> state(elems_.size(), 0);
  std::vector<std::pair<int32_t, int32_t>> stack;  // element, next supertype
  for (int32_t root = 0; root < int32_t(elems_.size()); ++root) {
    if (state[size_t(root)]) continue;
    stack.push_back({root, 0});
    state[size_t(root)] = 1;
    while (!stack.empty()) {
      // These are references into the top of the stack and die when it grows, so next is advanced
      // before the push_back below and neither is used after it.
      auto& [e, next] = stack.back();
      const Setting* s = find(e, F_GeneralizableElement_supertypes);
      if (!s || next >= s->count) {
        state[size_t(e)] = 2;
        stack.pop_back();
        continue;
      }
      const RefTok& t = refs_[size_t(s->first + next++)];
      if (state[size_t(t.target)] == 1)
        return failAt(XMI_E_CYCLE, "a generalization cycle through '" + idName(t) + "'", t.pos);
      if (state[size_t(t.target)] == 0) {
        state[size_t(t.target)] = 1;
        stack.push_back({t.target, 0});
      }
    }
  }
  return true;
}

// Parses the text of each any into the field its carried type calls for, so makeAny only copies
// values.
bool Reader::checkAnys() {
  for (AnyRec& a : anys_) {
    std::string t(texts_.view(a.text));
    if (a.carriedNull && !t.empty()) return failAt(XMI_E_VALUE, "null='true' for an any with text", a.pos);
    bool ok = true;
    switch (a.carried) {
      case P_Bool: ok = parseBool(trimmed(t), a.boolVal); break;
      case P_Int: ok = parseInt(trimmed(t), a.intVal); break;
      case P_Float: ok = parseReal(trimmed(t), a.floatVal); break;
      case P_Char:
        if (!a.carriedNull) {
          a.charVal = a.text;
          ok = oneChar(a.charVal);
        }
        break;
      case P_Str:
        if (!a.carriedNull) a.strVal = a.text;
        break;
    }
    if (!ok) return failAt(XMI_E_VALUE, "not a value of its type: any '" + t + "'", a.pos);
    // P_Char is left out because its charVal was checked above and may have been rewritten as four
    // bytes, which oneChar would refuse the second time.
    if (a.carried != P_Char && a.charVal >= 0 && !oneChar(a.charVal))
      return failAt(XMI_E_VALUE, "charVal is not one character", a.pos);
    if (a.sequenceVal || a.structVal) {
      const ReadLocked locked;
      if (!collectionsThere(a)) return false;
    }
  }
  return true;
}

// The caller must hold a lock on the repository: checkAnys takes the read lock, and create asks
// again under the writer lock.
bool Reader::collectionsThere(const AnyRec& a) {
  if (a.sequenceVal && !isCollectionOf(a.sequenceVal, repo::K_any))
    return failAt(XMI_E_VALUE, "sequenceVal names no collection of any", a.pos);
  if (a.structVal && !isCollectionOf(a.structVal, repo::K_NamedValueType))
    return failAt(XMI_E_VALUE, "structVal names no collection of NamedValueType", a.pos);
  return true;
}

// Accepts exactly one character in the repository's form, where one beyond U+FFFF is a surrogate
// pair of three bytes each. Such a pair is joined and text is pointed at the new four-byte string.
bool Reader::oneChar(int32_t& text) {
  std::string t(texts_.view(text));
  if (t.empty()) return false;
  uint8_t b = uint8_t(t[0]);
  size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
  bool surrogate = n == 3 && b == 0xED && uint8_t(t[1]) >= 0xA0;
  if (!surrogate) return t.size() == n;
  if (t.size() != 6) return false;
  // ED A0 BD ED B8 80 gives high 0xD83D and low 0xDE00, hence c = 0x10000 + 0xF400 + 0x200 =
  // 0x1F600, written as F0 9F 98 80.
  uint32_t high = ((uint32_t(uint8_t(t[1])) & 0x3F) << 6 | (uint8_t(t[2]) & 0x3F)) + 0xD000;
  uint32_t low = ((uint32_t(uint8_t(t[4])) & 0x3F) << 6 | (uint8_t(t[5]) & 0x3F)) + 0xD000;
  uint32_t c = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
  const char utf8[] = {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                       char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
  // Added directly, not through addText, which would turn the four bytes back into the
  // repository's form.
  text = texts_.add(std::string_view(utf8, 4));
  return true;
}

// Gives a Reference without exposedEnd the opposite end of its referencedEnd's association. An
// exposedEnd from the file is kept. The pairs are only noted here and become links in createAll,
// once both elements have handles.
bool Reader::derive() {
  if (!(seenAll_ & featBit(F_Reference_referencedEnd))) return true;
  for (int32_t e = 0; e < int32_t(elems_.size()); ++e) {
    Elem& el = elems_[e];
    if (el.cls != C_Reference || (el.seen & featBit(F_Reference_exposedEnd))) continue;
    const Setting* re = find(e, F_Reference_referencedEnd);
    if (!re || re->count == 0) continue;
    int32_t end = refs_[size_t(re->first)].target;
    int32_t association = elems_[end].parent;
    if (association < 0 || elems_[association].cls != C_Association) continue;
    int32_t other = -1, ends = 0;
    const Elem& a = elems_[size_t(association)];
    for (int32_t i = a.firstContent; i < a.firstContent + a.contentCount; ++i)
      if (int32_t c = contents_[size_t(i)]; elems_[size_t(c)].cls == C_AssociationEnd) {
        ++ends;
        if (c != end) other = c;
      }
    // With any other number of ends there is no single opposite one, so nothing is derived. For
    // contents 12 and 13, both ends, and a referencedEnd of 13, other is 12.
    if (ends == 2) derivedExposed_.push_back({e, other});
  }
  return true;
}

}  // namespace reading
}  // namespace xmi
