#include "xmi_model.hpp"

#include <array>
#include <iterator>
#include <utility>

#include "model_shapes.h"

namespace xmi {

namespace {

// Features of the value records and read-only link ends pass too: they have no declaring class
// here, but their noForm stays false.
constexpr bool everyModelFeatureHasAForm() {
  for (const FeatInfo& f : kFeats)
    if (f.noForm) return false;
  return true;
}
static_assert(everyModelFeatureHasAForm(),
              "a feature of a Model class whose row has no form in the file: see Kind and kDialectForms");

// The reader keeps booleans (one bit) and enumeration codes (two bits) of
// an element in 32 bits.
constexpr bool scalarsFit() {
  int bits = 0;
  // Other kinds cost nothing here. Ten booleans and six enumerations, say, would take 10 + 12 = 22
  // bits.
  for (const FeatInfo& f : kFeats) bits += f.kind == Kind::Bool ? 1 : f.kind == Kind::Enum ? 2 : 0;
  return bits <= 32;
}
static_assert(scalarsFit(), "the booleans and enumerations of the Model take more than 32 bits");

// The MOF 1.4 classes the reader knows besides, with their superclasses:
// read only, never written.
struct Mof14Row {
  Cls code;
  const char* name;
  // C_None fills the second place when there is one superclass.
  std::array<Cls, 2> supers;
};
const Mof14Row kMof14Rows[] = {
    {C_PrimitiveType, "PrimitiveType", {C_DataType, C_None}},
    {C_EnumerationType, "EnumerationType", {C_DataType, C_None}},
    {C_StructureType, "StructureType", {C_DataType, C_None}},
    {C_CollectionType, "CollectionType", {C_DataType, C_TypedElement}},
    {C_AliasType, "AliasType", {C_DataType, C_TypedElement}},
    {C_StructureField, "StructureField", {C_TypedElement, C_None}},
};

// The written order's groups (ClsInfo::written).
int writtenGroup(Kind k) {
  // Groups 0 and 1 are written as XML attributes, 2 and 3 as child elements. The default takes in
  // multiplicities, anys and type codes.
  switch (k) {
    case Kind::Text:
    case Kind::Bool:
    case Kind::Enum: return 0;
    case Kind::Ref:
    case Kind::Refs: return 1;
    case Kind::Contents: return 3;
    default: return 2;
  }
}

struct Classes {
  // Indexed by class code; the entries below kFirstCls keep their defaults.
  ClsInfo byCode[kLastReadCls + 1];
  // For the lookups by name: names with their lengths, compared without
  // strlen.
  std::vector<std::pair<std::string_view, Cls>> named;
  std::vector<std::pair<std::string_view, Feat>> featuresNamed[kLastReadCls + 1];
  Classes() {
    const repo::Metamodel& mm = repo::metamodel();
    for (int code = kFirstCls; code <= kLastCls; ++code) {
      ClsInfo& info = byCode[code];
      const repo::ClassInfo& c = mm.classes[code - repo::kFirstCode];
      info.name = c.name;
      info.abstract = c.abstract;
      for (int s = kFirstCls; s <= kLastCls; ++s)
        if (mm.isA(code - repo::kFirstCode, s - repo::kFirstCode)) info.ancestors |= 1u << (s - kFirstCls);
      named.emplace_back(info.name, Cls(code));
      // An abstract class gets no written list, but its features are still filled in below.
      if (info.abstract) continue;
      // One pass per group keeps the description's order inside each group.
      for (int group = 0; group < 4; ++group)
        for (int f : c.features)
          if (kFeats[f].declaring != C_None && kFeats[f].written && writtenGroup(kFeats[f].kind) == group)
            info.written.push_back(Feat(f));
    }
    for (const Mof14Row& row : kMof14Rows) {  // their superclasses come before them
      ClsInfo& info = byCode[row.code];
      info.name = row.name;
      info.abstract = false;
      // Its own bit first: code 53 with kFirstCls 30 sets bit 23.
      info.ancestors = 1u << (row.code - kFirstCls);
      for (Cls s : row.supers)
        if (s != C_None) info.ancestors |= byCode[s].ancestors;
      named.emplace_back(row.name, row.code);
    }
    // Has to follow both loops above, since isA reads the ancestors they fill in.
    for (int c = kFirstCls; c <= kLastReadCls; ++c) {
      for (int f = 0; f < F_Count; ++f)
        if (kFeats[f].declaring != C_None && isA(c, kFeats[f].declaring)) byCode[c].features.push_back(Feat(f));
      for (Feat f : byCode[c].features) featuresNamed[c].emplace_back(kFeats[f].name, f);
    }
  }
  // Used during construction in place of xmi::isA, which would re-enter classes() while its static
  // is still being initialised. It checks no range: both codes must lie in
  // kFirstCls..kLastReadCls.
  bool isA(int code, int of) const { return (byCode[code].ancestors >> (of - kFirstCls)) & 1u; }
};

const Classes& classes() {
  static const Classes instance;
  return instance;
}

// The literals of each enumeration, from the description.
#define XMI_NAME_(literal) #literal
#define XMI_NAMES_(...) MD_LIST(XMI_NAME_, __VA_ARGS__)
#define XMI_LITERALS_(kind, doc, attribute, literals) const char* const k##kind[] = {MD_APPLY(XMI_NAMES_, literals)};
MODEL_ENUMERATIONS(XMI_LITERALS_)
#undef XMI_LITERALS_
#undef XMI_NAMES_
#undef XMI_NAME_

struct Literals {
  const char* const* names;
  int count;
};
#define XMI_LITERAL_LIST_(kind, doc, attribute, literals) {k##kind, int(std::size(k##kind))},
// In the order of EnumType. The first entry stands for E_None, which has no literals, so lookups
// in it find nothing.
const Literals kLiterals[E_Count] = {{nullptr, 0}, MODEL_ENUMERATIONS(XMI_LITERAL_LIST_)};
#undef XMI_LITERAL_LIST_
// Two bits hold the codes 0 to 3; scalarsFit counts on this.
#define XMI_TWO_BITS_(kind, doc, attribute, literals) \
  static_assert(std::size(k##kind) <= 4, "the reader keeps an enumeration code in two bits");
MODEL_ENUMERATIONS(XMI_TWO_BITS_)
#undef XMI_TWO_BITS_

Literals literals(EnumType t) { return t < E_Count ? kLiterals[t] : Literals{nullptr, 0}; }

struct Primitive {
  int tkId;
  const char* name;
};
const Primitive kPrimitives[] = {
    {0, "Null"},      {1, "Void"},       {2, "Short"},    {3, "Long"},      {4, "Ushort"},
    {5, "Ulong"},     {6, "Float"},      {7, "Double"},   {8, "Boolean"},   {9, "Char"},
    {10, "Octet"},    {11, "Any"},       {12, "TypeCode"}, {13, "Principal"}, {23, "LongLong"},
    {24, "UlongLong"}, {25, "LongDouble"}, {26, "Wchar"},
};

// Kept apart from kPrimitives because the same name can mean another kind: "Long" is 23 here but 3
// there.
const Primitive kMof14Primitives[] = {
    {8, "Boolean"},        {3, "Integer"},         {23, "Long"},
    {6, "Float"},          {7, "Double"},          {27, "String"},
    {10, "CorbaOctet"},    {2, "CorbaShort"},      {4, "CorbaUnsignedShort"},
    {5, "CorbaUnsignedLong"}, {24, "CorbaUnsignedLongLong"}, {25, "CorbaLongDouble"},
    {18, "CorbaString"},   {9, "CorbaChar"},       {26, "CorbaWChar"},
};

// Names beside MOF 1.4's own.  A kind that holds every value of the type
// has no loss; the others say what is lost.
struct OtherPrimitive {
  const char* name;
  int tkId;
  const char* loss;
};
const OtherPrimitive kOtherPrimitives[] = {
    {"bool", 8, nullptr},
    {"int", 3, nullptr},
    {"int32", 3, nullptr},
    {"short", 2, nullptr},
    {"int16", 2, nullptr},
    {"int64", 23, nullptr},
    {"octet", 10, nullptr},
    {"char", 26, nullptr},
    {"character", 26, nullptr},
    {"wchar", 26, nullptr},
    {"UnlimitedNatural", 3, "its unlimited value * has no counterpart (-1 stands for it, as in multiplicities)"},
    {"Natural", 5, "values beyond 32 bits are lost"},
    {"Real", 7, "a real of any precision held as a double"},
    {"Decimal", 7, "a decimal held as a double: digits past the 17th are lost"},
    {"BigDecimal", 7, "a decimal held as a double: digits past the 17th are lost"},
    {"BigInteger", 23, "values beyond 64 bits are lost"},
    {"byte", 10, "a signed byte held as an octet: negative values are lost"},
    {"Date", 27, "a date held as a text"},
    {"DateTime", 27, "a date and time held as a text"},
    {"Time", 27, "a time held as a text"},
};

// Equal but for the case of ASCII letters.
bool sameLetters(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

int mof14PrimitiveTkId(std::string_view name) {
  for (const Primitive& p : kMof14Primitives)
    if (name == p.name) return p.tkId;
  return -1;
}

int otherPrimitiveTkId(std::string_view name, const char*& loss) {
  loss = nullptr;
  // MOF 1.4's names written in another case (boolean, integer, double, ...)
  for (const Primitive& p : kMof14Primitives)
    if (sameLetters(name, p.name)) return p.tkId;
  for (const OtherPrimitive& p : kOtherPrimitives)
    if (sameLetters(name, p.name)) {
      loss = p.loss;
      return p.tkId;
    }
  return -1;
}

const char* anyTypeOfTkId(int tkId) {
  switch (tkId) {
    case 2: return "short";
    case 3: return "long";
    case 4: return "ushort";
    case 5: return "ulong";
    case 6: return "float";
    case 7: return "double";
    case 8: return "boolean";
    case 9: return "char";
    case 10: return "octet";
    case 23: return "longlong";
    case 24: return "ulonglong";
    case 25: return "longdouble";
    case 26: return "wchar";
    default: return nullptr;
  }
}

const ClsInfo* clsTable() { return classes().byCode; }

Cls clsByName(std::string_view name) {
  for (const auto& [n, code] : classes().named)
    if (n == name) return code;
  return C_None;
}

// Inherited features are found too. C_None has an empty list and so gives F_Count; c must not
// exceed kLastReadCls.
Feat featByName(Cls c, std::string_view name) {
  for (const auto& [n, f] : classes().featuresNamed[c])
    if (n == name) return f;
  return F_Count;
}

// The code is the literal's position in the description; the match is exact, case included.
int enumCode(EnumType t, std::string_view literal) {
  Literals l = literals(t);
  for (int i = 0; i < l.count; ++i)
    if (literal == l.names[i]) return i;
  return -1;
}

const char* enumLiteral(EnumType t, int code) {
  Literals l = literals(t);
  return code >= 0 && code < l.count ? l.names[code] : nullptr;
}

// The numbers have gaps, hence a search and not an index: 14, for one, gives nullptr.
const char* primitiveTcName(int tkId) {
  for (const Primitive& p : kPrimitives)
    if (p.tkId == tkId) return p.name;
  return nullptr;
}

int primitiveTkId(std::string_view tcName) {
  for (const Primitive& p : kPrimitives)
    if (tcName == p.name) return p.tkId;
  return -1;
}

}  // namespace xmi
