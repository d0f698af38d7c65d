/*
 * Turns a repository model into text that can be compared, and builds the models and files the
 * tests feed on. Snapshot walks the containment tree twice, first to number the elements and then
 * to print one line for each, so that links print as numbers and not as handles. census puts
 * object counts in front of such a text, taking its roots from outermost. The builders create an
 * element, set its values and add it to its container, creating link targets before the links that
 * need them. Texts given to the C functions pass through mutf8 where they hold characters beyond
 * ASCII.
 */
#include "xmi_support.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "model_interface.h"
#include "repository_support.h"

namespace xmi_test {

namespace {

// Takes over `t`: the string is destroyed here, so callers pass a getter's result directly and
// must not use it again. A null prints as a bare NULL, while a text of those four letters prints
// in quotes, so the two stay apart.
std::string text(char* t) {
  if (!t) return "NULL";
  std::string s = "\"";
  for (const char* p = t; *p; ++p) {
    // Plain char may be signed; without the cast a byte such as 0xC3 would be negative, pass as a
    // control character and print as FFFFFFC3.
    unsigned char c = static_cast<unsigned char>(*p);
    // Quote and backslash are escaped too, so different texts cannot print alike. A line feed
    // becomes \x0A, and the two bytes of é become \xC3\xA9.
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      s += buf;
    } else {
      s += char(c);
    }
  }
  destructString(t);
  return s + "\"";
}

// Prints the bit pattern and not a decimal, so no rounding hides a difference: 2.5 gives
// 0x4004000000000000. Zero and minus zero differ, and a NaN matches a NaN of the same bits, which
// == would deny.
std::string real(double v) {
  unsigned long long bits;
  std::memcpy(&bits, &v, sizeof bits);
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%016llX", bits);
  return buf;
}

// Serves for one call of take: the numbering and the output build up in the fields and are not
// reset.
class Snapshot {
 public:
  std::string take(const std::vector<int>& roots) {
    // All roots are numbered before the first line is printed; otherwise a link to a later
    // element, or into a later root, would print as "outside".
    for (int r : roots) number(r);
    for (int h : order_) element(h);
    return out_.str();
  }

 private:
  // Numbers depth first, a container before its contents. If P holds A and B, and A holds C, the
  // order is P 0, A 1, C 2, B 3. A handle met again returns at once, so a root given twice is
  // printed once.
  void number(int h) {
    if (ids_.count(h)) return;
    // The size is read before the push, which makes the number equal to the element's index in
    // order_.
    ids_[h] = int(order_.size());
    order_.push_back(h);
    if (castToModelNamespace(h))
      for (int i = 0, n = ModelNamespace_size_contents(h); i < n; ++i)
        number(ModelNamespace_get_contents_loc(h, i));
  }

  // A link to an element that the roots do not reach prints as "outside", whichever element it is;
  // no link prints as "-".
  std::string ref(int h) {
    if (!h) return "-";
    auto it = ids_.find(h);
    return it == ids_.end() ? "outside" : "#" + std::to_string(it->second);
  }

  // `size` and `at` are the C functions of one multi-valued feature, called as size(h) and at(h,
  // i). Items keep their stored order, as in [#3 #1], so a change of order alone changes the text.
  template <class Size, class At>
  std::string refs(int h, Size size, At at) {
    std::string s = "[";
    for (int i = 0, n = size(h); i < n; ++i) s += (i ? " " : "") + ref(at(h, i));
    return s + "]";
  }

  // Records are shown by value, since they get no number in the walk: lower, upper, ordered,
  // unique.
  std::string multiplicity(int m) {
    if (!m) return "-";
    std::ostringstream o;
    o << "(" << ModelMultiplicityType_get_lower(m) << "," << ModelMultiplicityType_get_upper(m) << ","
      << int(ModelMultiplicityType_get_is_ordered(m)) << "," << int(ModelMultiplicityType_get_is_unique(m))
      << ")";
    return o.str();
  }

  // Prints the fields whatever the type says, so a value left in a field that does not belong to
  // the type still shows. The enum field has its own null test because 0 is a valid value there.
  std::string any(int a) {
    if (!a) return "-";
    std::ostringstream o;
    o << "any{type=" << text(Modelany_get_type(a)) << " bool=" << int(Modelany_get_boolVal(a))
      << " int=" << Modelany_get_intVal(a) << " float=" << real(Modelany_get_floatVal(a))
      << " char=" << text(Modelany_get_charVal_UTF8(a)) << " str=" << text(Modelany_get_strVal(a))
      << " textVal=" << Modelany_get_textVal(a) << " enum="
      << (Modelany_isNull_enumVal(a) ? std::string("-") : std::to_string(Modelany_get_enumVal(a)))
      << " obj=" << ref(Modelany_get_objRefVal(a)) << " seq=" << Modelany_get_sequenceVal(a)
      << " struct=" << Modelany_get_structVal(a) << "}";
    return o.str();
  }

  // Writes nested nodes inside their parent by recursion: an alias of an enumeration gives
  // Alias(id,name,Enum(id,name,member,...)). The nodes must not lead back to themselves, as
  // nothing here would end the recursion.
  std::string node(int n) {
    if (!n) return "-";
    std::ostringstream o;
    if (castToModelPrimitiveNode(n)) {
      o << "Primitive(" << ModelPrimitiveNode_get_tkId(n) << ")";
    } else if (castToModelStringNode(n)) {
      o << "String(" << ModelStringNode_get_length(n) << "," << ModelStringNode_get_isWide(n) << ")";
    } else if (castToModelIntegerNode(n)) {
      o << "Integer(" << ModelIntegerNode_get_minValue(n) << "," << ModelIntegerNode_get_maxValue(n) << ")";
    } else if (castToModelSequenceNode(n)) {
      o << "Sequence(" << text(ModelSequenceNode_get_name(n)) << "," << ModelSequenceNode_get_length(n)
        << "," << node(ModelSequenceNode_get_type(n)) << ")";
    } else if (castToModelAliasNode(n)) {
      o << "Alias(" << text(ModelAliasNode_get_id(n)) << "," << text(ModelAliasNode_get_name(n)) << ","
        << node(ModelAliasNode_get_type(n)) << ")";
    } else if (castToModelObjRefNode(n)) {
      o << "ObjRef(" << text(ModelObjRefNode_get_id(n)) << "," << text(ModelObjRefNode_get_name(n)) << ")";
    } else if (castToModelStructNode(n)) {
      o << "Struct(" << text(ModelStructNode_get_id(n)) << "," << text(ModelStructNode_get_name(n));
      for (int i = 0, k = ModelStructNode_size_members(n); i < k; ++i) {
        int m = ModelStructNode_get_members_loc(n, i);
        o << "," << text(ModelStructMember_get_name(m)) << ":" << node(ModelStructMember_get_type(m));
      }
      o << ")";
    } else if (castToModelEnumNode(n)) {
      o << "Enum(" << text(ModelEnumNode_get_id(n)) << "," << text(ModelEnumNode_get_name(n));
      for (int i = 0, k = ModelEnumNode_size_members(n); i < k; ++i)
        o << "," << text(ModelEnumNode_get_members_loc(n, i));
      o << ")";
    } else {
      // Reached when no specific kind matched, which is how the plain node of the "Base" data type
      // prints.
      o << "TcNode";
    }
    return o.str();
  }

  // Tests the concrete classes; a handle that is none of them gives "?" instead of stopping the
  // snapshot.
  static const char* className(int h) {
    if (castToModelPackage(h)) return "Package";
    if (castToModelClass(h)) return "Class";
    if (castToModelAssociation(h)) return "Association";
    if (castToModelDataType(h)) return "DataType";
    if (castToModelOperation(h)) return "Operation";
    if (castToModelException(h)) return "Exception";
    if (castToModelAttribute(h)) return "Attribute";
    if (castToModelReference(h)) return "Reference";
    if (castToModelAssociationEnd(h)) return "AssociationEnd";
    if (castToModelParameter(h)) return "Parameter";
    if (castToModelConstant(h)) return "Constant";
    if (castToModelTypeAlias(h)) return "TypeAlias";
    if (castToModelTag(h)) return "Tag";
    if (castToModelImport(h)) return "Import";
    if (castToModelConstraint(h)) return "Constraint";
    return "?";
  }

  // Writes the one line of an element. The tests below do not exclude each other: an attribute
  // passes those for feature, structural feature, attribute and typed element, and collects the
  // values of each.
  void element(int h) {
    std::ostream& o = out_;
    o << ref(h) << " " << className(h) << " in " << ref(ModelModelElement_get_container(h))
      << " name=" << text(ModelModelElement_get_name(h))
      << " annotation=" << text(ModelModelElement_get_annotation(h)) << " required="
      << refs(h, ModelModelElement_size_requiredElements, ModelModelElement_get_requiredElements_loc)
      << " constraints=" << refs(h, ModelModelElement_size_constraints, ModelModelElement_get_constraints_loc);
    if (castToModelTag(h)) {
      o << " tagId=" << text(ModelTag_get_tagId(h)) << " elements="
        << refs(h, ModelTag_size_elements, ModelTag_get_elements_loc) << " values=[";
      // Values are written out in place and each ends in ";", so their number and order can be
      // read from the text.
      for (int i = 0, n = ModelTag_size_values(h); i < n; ++i) o << any(ModelTag_get_values_loc(h, i)) << ";";
      o << "]";
    }
    if (castToModelConstraint(h))
      o << " expression=" << any(ModelConstraint_get_expression(h)) << " language="
        << text(ModelConstraint_get_language(h)) << " policy=" << ModelConstraint_get_evaluationPolicy(h)
        << " constrained="
        << refs(h, ModelConstraint_size_constrainedElements, ModelConstraint_get_constrainedElements_loc);
    if (castToModelImport(h))
      o << " visibility=" << ModelImport_get_visibility(h) << " clustered=" << int(ModelImport_get_isClustered(h))
        << " imported=" << ref(ModelImport_get_importedNamespace(h));
    if (castToModelFeature(h))
      o << " scope=" << ModelFeature_get_scope(h) << " visibility=" << ModelFeature_get_visibility(h);
    if (castToModelOperation(h))
      o << " query=" << int(ModelOperation_get_isQuery(h))
        << " exceptions=" << refs(h, ModelOperation_size_exceptions, ModelOperation_get_exceptions_loc);
    // Covers attributes and references alike; parameters and association ends carry a multiplicity
    // of their own and print it further down.
    if (castToModelStructuralFeature(h))
      o << " multiplicity=" << multiplicity(ModelStructuralFeature_get_multiplicity(h))
        << " changeable=" << int(ModelStructuralFeature_get_isChangeable(h));
    if (castToModelReference(h))
      o << " referencedEnd=" << ref(ModelReference_get_referencedEnd(h))
        << " exposedEnd=" << ref(ModelReference_get_exposedEnd(h));
    if (castToModelAttribute(h)) o << " derived=" << int(ModelAttribute_get_isDerived(h));
    if (castToModelTypedElement(h)) o << " type=" << ref(ModelTypedElement_get_type(h));
    if (castToModelConstant(h)) o << " value=" << any(ModelConstant_get_value(h));
    if (castToModelParameter(h))
      o << " direction=" << ModelParameter_get_direction(h)
        << " multiplicity=" << multiplicity(ModelParameter_get_multiplicity(h));
    if (castToModelAssociationEnd(h))
      o << " navigable=" << int(ModelAssociationEnd_get_isNavigable(h))
        << " aggregation=" << ModelAssociationEnd_get_aggregation(h)
        << " multiplicity=" << multiplicity(ModelAssociationEnd_get_multiplicity(h))
        << " changeable=" << int(ModelAssociationEnd_get_isChangeable(h));
    if (castToModelGeneralizableElement(h))
      o << " root=" << int(ModelGeneralizableElement_get_isRoot(h))
        << " leaf=" << int(ModelGeneralizableElement_get_isLeaf(h))
        << " abstract=" << int(ModelGeneralizableElement_get_isAbstract(h))
        << " visibility=" << ModelGeneralizableElement_get_visibility(h) << " supertypes="
        << refs(h, ModelGeneralizableElement_size_supertypes, ModelGeneralizableElement_get_supertypes_loc);
    if (castToModelAssociation(h)) o << " derived=" << int(ModelAssociation_get_isDerived(h));
    if (castToModelDataType(h)) o << " typeCode=" << node(ModelDataType_get_typeCode(h));
    if (castToModelClass(h)) o << " singleton=" << int(ModelClass_get_isSingleton(h));
    if (castToModelNamespace(h))
      o << " contents=" << refs(h, ModelNamespace_size_contents, ModelNamespace_get_contents_loc);
    o << "\n";
  }

  // Handle to number, the inverse of order_.
  std::unordered_map<int, int> ids_;
  // The elements in the order of the walk; element() runs over it, so line n of the text describes
  // #n.
  std::vector<int> order_;
  std::ostringstream out_;
};

// Collects handles until a lookup gives 0, which marks the end of the set.
std::vector<int> members(int set) {
  std::vector<int> v;
  for (int i = 0;; ++i) {
    int h = OrvoSet_ModelModelElement_lookupAt(set, i);
    if (!h) break;
    v.push_back(h);
  }
  return v;
}

}  // namespace

// A new Snapshot for each call starts the numbers at 0 again, which lets the texts of two calls be
// compared.
std::string snapshot(const std::vector<int>& roots) { return Snapshot().take(roots); }

// Picks the elements that have no container.
std::vector<int> outermost(int extent) {
  std::vector<int> tops;
  for (int h : members(ModelModelElement_find_all(extent, 1)))
    if (!ModelModelElement_get_container(h)) tops.push_back(h);
  // Sorting makes the order of the roots, and with it the numbering of the snapshot, independent
  // of the order in which the set lists its elements.
  std::sort(tops.begin(), tops.end());
  return tops;
}

// The counts catch what the snapshot cannot: an any, a record or a node that no element refers to
// is missing from the text but still raises its count.
std::string census(int extent) {
  std::ostringstream o;
  // `at` is the lookup function of the set's own class; indexes are tried from 0 until it returns
  // 0, and that index is the count.
  auto count = [](int set, int (*at)(int, int)) {
    int n = 0;
    while (at(set, n)) ++n;
    return n;
  };
  o << "elements=" << count(ModelModelElement_find_all(extent, 1), OrvoSet_ModelModelElement_lookupAt)
    << " any=" << count(Modelany_find_all(extent, 1), OrvoSet_Modelany_lookupAt)
    << " multiplicities=" << count(ModelMultiplicityType_find_all(extent, 1), OrvoSet_ModelMultiplicityType_lookupAt)
    << " nodes=" << count(ModelTcNode_find_all(extent, 1), OrvoSet_ModelTcNode_lookupAt)
    << " members=" << count(ModelStructMember_find_all(extent, 1), OrvoSet_ModelStructMember_lookupAt);
  std::vector<int> tops = outermost(extent);
  return o.str() + "\n" + snapshot(tops);
}

// The atomic increment gives each caller a different number, from 1000 up, even when tests of one
// process run in several threads.
int freshExtent() {
  static std::atomic<int> next{1000};
  return next++;
}

// Encodes each 16-bit unit on its own and never joins a surrogate pair. U+1D11E, held as D834
// DD1E, becomes ED A0 B4 ED B4 9E, six bytes where standard UTF-8 has four.
std::string mutf8(const std::u16string& s) {
  std::string out;
  for (char16_t u : s) {
    // Zero is kept out of the one-byte form and becomes C0 80, so the result has no zero byte and
    // c_str() carries the whole text.
    if (u != 0 && u < 0x80) {
      out += char(u);
    } else if (u < 0x800) {
      out += char(0xC0 | (u >> 6));
      out += char(0x80 | (u & 0x3F));
    } else {
      out += char(0xE0 | (u >> 12));
      out += char(0x80 | ((u >> 6) & 0x3F));
      out += char(0x80 | (u & 0x3F));
    }
  }
  return out;
}

namespace {

// The new record belongs to no element until the caller hands it to a construct function. An upper
// bound of -1 stands for no limit.
int multiplicity(int extent, int lower, int upper, bool ordered, bool unique) {
  int m = initModelMultiplicityType(extent);
  ModelMultiplicityType_construct(m, lower, upper, ordered, unique);
  return m;
}

// Sets the type alone; the caller fills in the value field, or leaves it unset to get an any
// without a value.
int anyOf(int extent, const char* type) {
  int a = initModelany(extent);
  Modelany_set_type(a, type);
  return a;
}

int primitive(int extent, int tk) {
  int n = initModelPrimitiveNode(extent);
  ModelPrimitiveNode_set_tkId(n, tk);
  return n;
}

// Sets an empty annotation, which a snapshot tells apart from an absent one. A typeCode of 0 is
// allowed and leaves the data type without a node.
int dataType(int extent, int container, const char* name, int typeCode) {
  int d = initModelDataType(extent);
  ModelModelElement_set_name(d, name);
  ModelModelElement_set_annotation(d, "");
  ModelDataType_set_typeCode(d, typeCode);
  ModelNamespace_add_contents(container, d, -1);
  return d;
}

}  // namespace

// Creates "Lib" first and returns only "Shop". Lib has no container, so it is a second root: a
// snapshot of the returned package alone shows links into Lib as "outside", while outermost()
// finds both.
int buildFullModel(int x) {
  int lib = initModelPackage(x);
  ModelModelElement_set_name(lib, "Lib");
  int libClass = initModelClass(x);
  ModelModelElement_set_name(libClass, "Base");
  ModelNamespace_add_contents(lib, libClass, -1);

  int p = initModelPackage(x);
  // The text holds what XML treats specially. A parser turns a raw CR LF into LF, and a raw tab or
  // line break in an attribute into a space, so the text survives only if these are written as
  // character references.
  ModelPackage_construct(p, "Shop", mutf8(u"Sold\nby unit\r\n\ttabbed & <escaped> 'quoted' \"double\"").c_str(), 1, 0, 1, 2);

  int imp = initModelImport(x);
  ModelImport_construct(imp, "Lib", "", 2, 1);
  ModelImport_set_importedNamespace(imp, lib);
  ModelNamespace_add_contents(p, imp, -1);

  // Every kind of type node.
  int dtLong = dataType(x, p, "Long", primitive(x, 3));
  dataType(x, p, "String0", primitive(x, 18));
  dataType(x, p, "Wstring0", primitive(x, 27));
  // The numbers 3, 18 and 27 already have their data types above. The name carries the number, so
  // a difference can be traced to its node.
  for (int tk : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 23, 24, 25, 26})
    dataType(x, p, ("P" + std::to_string(tk)).c_str(), primitive(x, tk));
  struct StringCase { int length, wide; };
  // The last case stores 7 as isWide. The snapshot prints the number as it is, String(5,7), so a
  // reader that reduces it to 1 is noticed.
  for (StringCase c : {StringCase{10, 0}, StringCase{12, 1}, StringCase{0, 0}, StringCase{0, 1}, StringCase{5, 7}}) {
    int s = initModelStringNode(x);
    ModelStringNode_set_length(s, c.length);
    ModelStringNode_set_isWide(s, c.wide);
    dataType(x, p, ("S" + std::to_string(c.length) + "_" + std::to_string(c.wide)).c_str(), s);
  }
  struct Range { int lo, hi; };
  // The bounds go past 16 bits, signed with 60000 and on both sides with 100000. The last pair has
  // its lower bound above the upper one and must be kept in that order.
  for (Range r : {Range{-5, 5}, Range{0, 60000}, Range{-100000, 100000}, Range{7, 3}}) {
    int n = initModelIntegerNode(x);
    ModelIntegerNode_construct(n, r.lo, r.hi);
    dataType(x, p, ("I" + std::to_string(r.lo)).c_str(), n);
  }
  int seq = initModelSequenceNode(x);
  ModelSequenceNode_set_name(seq, mutf8(u"Séquence").c_str());
  ModelSequenceNode_set_length(seq, 4);
  ModelSequenceNode_set_type(seq, primitive(x, 8));
  dataType(x, p, "Seq", seq);
  // Name and length stay unset here, in contrast to the sequence before.
  int seq2 = initModelSequenceNode(x);
  ModelSequenceNode_set_type(seq2, primitive(x, 9));
  dataType(x, p, "Seq2", seq2);
  int en = initModelEnumNode(x);
  ModelEnumNode_set_id(en, "IDL:Shop/Colour:1.0");
  ModelEnumNode_set_name(en, "Colour");
  ModelEnumNode_add_members(en, "red", -1);
  // An empty member between two named ones: dropping it would shift the members that follow.
  ModelEnumNode_add_members(en, "", -1);
  ModelEnumNode_add_members(en, mutf8(u"grün").c_str(), -1);
  int alias = initModelAliasNode(x);
  ModelAliasNode_set_id(alias, "IDL:Shop/Col:1.0");
  ModelAliasNode_set_name(alias, "Col");
  // The enumeration gets no data type of its own and is reached only through this alias.
  ModelAliasNode_set_type(alias, en);
  dataType(x, p, "Alias", alias);
  int objref = initModelObjRefNode(x);
  ModelObjRefNode_set_id(objref, "IDL:Shop/Item:1.0");
  dataType(x, p, "ObjRef", objref);
  int st = initModelStructNode(x);
  ModelStructNode_set_id(st, "IDL:Shop/Pair:1.0");
  ModelStructNode_set_name(st, "");
  int m1 = initModelStructMember(x);
  ModelStructMember_set_name(m1, "first");
  ModelStructMember_set_type(m1, primitive(x, 3));
  ModelStructNode_add_members(st, m1, -1);
  int m2 = initModelStructMember(x);
  ModelStructMember_set_name(m2, "second");
  int inner = initModelAliasNode(x);
  ModelAliasNode_set_type(inner, primitive(x, 18));
  ModelStructMember_set_type(m2, inner);
  ModelStructNode_add_members(st, m2, -1);
  dataType(x, p, "Struct", st);
  // Shares its name with the class in Lib, so a name alone does not identify an element across the
  // two packages.
  dataType(x, p, "Base", initModelTcNode(x));
  dataType(x, p, "NoCode", 0);

  int base = initModelClass(x);
  // The annotation is null here and empty on the next class, so both forms occur on the same kind
  // of element.
  ModelClass_construct(base, "Item0", nullptr, 0, 0, 0, 0, 0);
  // A supertype in the other package, which makes the link cross from one root to the other.
  ModelGeneralizableElement_add_supertypes(base, libClass, -1);
  ModelNamespace_add_contents(p, base, -1);
  int item = initModelClass(x);
  ModelClass_construct(item, mutf8(u"Item \U0001D11E ☕ café").c_str(), "", 1, 1, 1, 1, 1);
  ModelGeneralizableElement_add_supertypes(item, base, -1);
  ModelNamespace_add_contents(p, item, -1);
  int unnamed = initModelClass(x);  // name and annotation NULL
  ModelNamespace_add_contents(p, unnamed, -1);

  int attr = initModelAttribute(x);
  // Optional, unlimited, ordered and not unique; a snapshot shows it as (0,-1,1,0).
  ModelAttribute_construct(attr, "price", "the\nprice", 1, 1, multiplicity(x, 0, -1, true, false), 0, 1);
  ModelTypedElement_set_type(attr, dtLong);
  ModelNamespace_add_contents(item, attr, -1);

  int assoc = initModelAssociation(x);
  ModelAssociation_construct(assoc, "Holds", "", 0, 1, 0, 0, 1);
  ModelNamespace_add_contents(p, assoc, -1);
  int end0 = initModelAssociationEnd(x);
  ModelAssociationEnd_construct(end0, "holder", "", 1, 2, multiplicity(x, 1, 1, false, true), 1);
  ModelTypedElement_set_type(end0, item);
  ModelNamespace_add_contents(assoc, end0, -1);
  int end1 = initModelAssociationEnd(x);
  ModelAssociationEnd_construct(end1, "held", "", 0, 1, multiplicity(x, 0, 5, true, true), 0);
  ModelTypedElement_set_type(end1, base);
  ModelNamespace_add_contents(assoc, end1, -1);
  int assoc3 = initModelAssociation(x);
  ModelModelElement_set_name(assoc3, "Three");
  ModelNamespace_add_contents(p, assoc3, -1);
  // With three ends there is no single opposite end, which the "three" reference below depends on.
  int ends3[3];
  for (int& e : ends3) {
    e = initModelAssociationEnd(x);
    ModelTypedElement_set_type(e, item);
    ModelNamespace_add_contents(assoc3, e, -1);
  }

  // References: exposedEnd derived, different from the derived one, empty
  // though derivable, and set where nothing is derivable.
  struct RefCase { const char* name; int referenced, exposed; };
  // "derived" refers to end1 and exposes end0, the opposite end of "Holds". "other" exposes end1
  // itself, and "empty" exposes nothing although end1 would be the opposite of end0.
  for (RefCase r : {RefCase{"derived", end1, end0}, RefCase{"other", end1, end1}, RefCase{"empty", end0, 0},
                    RefCase{"three", ends3[0], ends3[1]}}) {
    int ref = initModelReference(x);
    ModelReference_construct(ref, r.name, "", 0, 0, multiplicity(x, 0, 1, false, false), 1);
    ModelTypedElement_set_type(ref, base);
    ModelReference_set_referencedEnd(ref, r.referenced);
    ModelReference_set_exposedEnd(ref, r.exposed);
    ModelNamespace_add_contents(item, ref, -1);
  }

  int exc = initModelException(x);
  ModelException_construct(exc, "Sold", "", 1, 2);
  ModelNamespace_add_contents(item, exc, -1);
  int excPar = initModelParameter(x);
  ModelParameter_construct(excPar, "why", "", 0, 0);
  ModelTypedElement_set_type(excPar, dtLong);
  ModelNamespace_add_contents(exc, excPar, -1);
  int op = initModelOperation(x);
  ModelOperation_construct(op, "sell", "", 0, 1, 1);
  // The exception is contained in the class and only linked from the operation, so it must exist
  // before this call.
  ModelOperation_add_exceptions(op, exc, -1);
  ModelNamespace_add_contents(item, op, -1);
  // The direction also selects the rest: p0 gets (0,1,0,0), p1 no multiplicity at all, p2
  // (2,3,0,1) and p3 (3,4,1,1). p3 is typed by a class, the others by a data type.
  for (int dir = 0; dir < 4; ++dir) {
    int par = initModelParameter(x);
    ModelParameter_construct(par, ("p" + std::to_string(dir)).c_str(), "", dir,
                             dir == 1 ? 0 : multiplicity(x, dir, dir + 1, dir & 1, dir & 2));
    ModelTypedElement_set_type(par, dir == 3 ? item : dtLong);
    ModelNamespace_add_contents(op, par, -1);
  }

  int cst = initModelConstant(x);
  int cv = anyOf(x, "long");
  // The smallest 32-bit int, written as a difference because 2147483648 does not fit an int before
  // the minus is applied.
  Modelany_set_intVal(cv, -2147483647 - 1);
  ModelConstant_construct(cst, "Min", "", cv);
  ModelTypedElement_set_type(cst, dtLong);
  ModelNamespace_add_contents(item, cst, -1);
  int cstEmpty = initModelConstant(x);  // no value
  ModelModelElement_set_name(cstEmpty, "None");
  ModelNamespace_add_contents(item, cstEmpty, -1);
  int ta = initModelTypeAlias(x);
  ModelTypeAlias_construct(ta, "Money", "");
  ModelTypedElement_set_type(ta, dtLong);
  ModelNamespace_add_contents(p, ta, -1);

  int con = initModelConstraint(x);
  int expr = anyOf(x, "string");
  Modelany_set_strVal(expr, "price >= 0\nand price < 100");
  ModelConstraint_construct(con, "Positive", "", expr, "OCL", 1);
  ModelConstraint_add_constrainedElements(con, attr);
  ModelConstraint_add_constrainedElements(con, item);
  ModelNamespace_add_contents(p, con, -1);

  // Every kind of any, with parts the text cannot carry.
  int tag = initModelTag(x);
  ModelTag_construct(tag, "kinds", "", mutf8(u"org.shop.ünits").c_str(), 0);
  ModelTag_add_elements(tag, item);
  // The tag refers to the package that contains it, so this link points back up the containment
  // tree.
  ModelTag_add_elements(tag, p);
  ModelNamespace_add_contents(p, tag, -1);
  auto value = [&](int a) { ModelTag_add_values(tag, a); };
  int a;
  a = anyOf(x, "boolean"); Modelany_set_boolVal(a, 1); value(a);
  // The largest 32-bit int is stored under each type name, even "short" and "octet", whose own
  // ranges are smaller; the int field holds it either way.
  for (const char* t : {"short", "long", "ushort", "ulong", "octet", "longlong", "ulonglong"}) {
    a = anyOf(x, t); Modelany_set_intVal(a, 2147483647); value(a);
  }
  // 0.1 has no exact binary form, so it returns with the same bits only if enough digits are
  // written, 17 at most.
  a = anyOf(x, "double"); Modelany_set_floatVal(a, 0.1); value(a);
  // Equal to 0.0 under ==; only the sign bit differs, which real() shows as 0x8000000000000000.
  a = anyOf(x, "float"); Modelany_set_floatVal(a, -0.0); value(a);
  a = anyOf(x, "longdouble"); Modelany_set_floatVal(a, -HUGE_VAL); value(a);
  a = anyOf(x, "double"); Modelany_set_floatVal(a, std::nan("")); value(a);
  // The smallest positive double, with only the lowest bit set; rounding would easily turn it into
  // 0.
  a = anyOf(x, "double"); Modelany_set_floatVal(a, 5e-324); value(a);
  a = anyOf(x, "char"); Modelany_set_charVal_UTF8(a, mutf8(u"é").c_str()); value(a);
  a = anyOf(x, "wchar"); Modelany_set_charVal_UTF8(a, "<"); value(a);
  a = anyOf(x, "char"); value(a);  // charVal NULL
  // U+1F600 in the four bytes of standard UTF-8. The string value that follows holds the same
  // character through mutf8, as ED A0 BD ED B8 80.
  a = anyOf(x, "wchar"); Modelany_set_charVal_UTF8(a, "\xF0\x9F\x98\x80"); value(a);
  a = anyOf(x, "string"); Modelany_set_strVal(a, mutf8(u"two\nlines \U0001F600").c_str()); value(a);
  a = anyOf(x, "string"); Modelany_set_strVal(a, ""); value(a);
  a = anyOf(x, "wstring"); value(a);  // strVal NULL
  a = anyOf(x, nullptr); Modelany_set_strVal(a, "untyped"); value(a);
  a = anyOf(x, "objref");
  Modelany_set_objRefVal(a, libClass);
  Modelany_set_textVal(a, 7);
  // Zero, but set: the snapshot prints enum=0 where an unset field prints "-".
  Modelany_set_enumVal(a, 0);
  Modelany_set_boolVal(a, 1);
  Modelany_set_intVal(a, -3);
  Modelany_set_floatVal(a, 2.5);
  Modelany_set_charVal_UTF8(a, "c");
  value(a);
  a = anyOf(x, "sequence");
  Modelany_set_sequenceVal(a, initOrvoList_Modelany(0, "", 0));
  value(a);

  // One required element lies in the same package and one in Lib.
  ModelModelElement_add_requiredElements(item, dtLong);
  ModelModelElement_add_requiredElements(item, libClass);
  return p;
}

// Gives a model whose size grows evenly: a package, a data type and three elements per class, so
// 1000 classes make 3002 elements. Each attribute also has a multiplicity record of its own, while
// all share the one data type.
int buildWideModel(int x, int classes) {
  int p = initModelPackage(x);
  ModelPackage_construct(p, "Wide", "", 0, 0, 0, 0);
  int dt = initModelDataType(x);
  ModelModelElement_set_name(dt, "Long");
  ModelDataType_set_typeCode(dt, primitive(x, 3));
  ModelNamespace_add_contents(p, dt, -1);
  for (int i = 0; i < classes; ++i) {
    int c = initModelClass(x);
    ModelClass_construct(c, ("C" + std::to_string(i)).c_str(), "", 0, 0, 0, 0, 0);
    ModelNamespace_add_contents(p, c, -1);
    for (int k = 0; k < 2; ++k) {
      int at = initModelAttribute(x);
      ModelAttribute_construct(at, k ? "b" : "a", "", 0, 0, multiplicity(x, 1, 1, false, false), 1, 0);
      ModelTypedElement_set_type(at, dt);
      ModelNamespace_add_contents(c, at, -1);
    }
  }
  return p;
}

// A file that cannot be opened gives an empty string, just as an empty file does; exists() tells
// the two apart. Binary mode keeps line ends as they are.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream o;
  o << in.rdbuf();
  return o.str();
}

// Replaces earlier content. The stream is flushed and closed when it goes out of scope, so the
// file can be read once the call returns; a failure is not reported.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// An empty TMPDIR counts as unset. The process id keeps test programs that run side by side apart,
// but the same name within one process gives the same path.
std::string tempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/xmi_test_" + std::to_string(::getpid()) + "_" + name;
}

// True for directories as well; any failure of stat counts as absent.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string metamodelPath() { return XMI_METAMODEL_PATH; }
std::string sharedXmiPath(const std::string& name) { return std::string(XMI_SHARED_DIR) + "/" + name; }

// The first lookup that gives 0 ends the list, so an empty set gives an empty vector.
std::vector<int> all(int set) {
  std::vector<int> v;
  for (int i = 0;; ++i) {
    int h = OrvoSet_ModelModelElement_lookupAt(set, i);
    if (!h) return v;
    v.push_back(h);
  }
}

// The text is copied into `s` before the repository's string is destroyed.
std::string name(int h) {
  char* t = ModelModelElement_get_name(h);
  std::string s = t ? t : "(null)";
  destructString(t);
  return s;
}

}  // namespace xmi_test
