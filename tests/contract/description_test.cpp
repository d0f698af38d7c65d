// The class description against figures and tables written out by hand:
// method counts per class and per shape, the find rule, and the C function
// and C parameters of every construct, operation and particular method.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "entry_table.hpp"
#include "model_interface.h"

namespace contract {
namespace {

// ---- the C declarations, as model_interface.h makes them ----

template <class T>
std::string c_type();
// c_type is declared for every type but defined only for the six below, so a C function that uses
// some other type fails the build here instead of showing up under a wrong name.
template <>
std::string c_type<void>() { return "void"; }
template <>
std::string c_type<int>() { return "int"; }
template <>
std::string c_type<unsigned char>() { return "unsigned char"; }
template <>
std::string c_type<double>() { return "double"; }
template <>
std::string c_type<const char*>() { return "const char*"; }
// Kept apart from const char*, because the two mean different things in the tables:
// Modelany_get_charVal_UTF8 returns char*, while text parameters are const char*.
template <>
std::string c_type<char*>() { return "char*"; }

// One C function in comparable form. The types come from the compiler and the names from the
// description's text, so entry i of one belongs to entry i of the other; names stays empty until
// declarations() fills it.
struct Declaration {
  std::string result;
  std::vector<std::string> types, names;
};

// The types of a C function, from its declaration.
template <class F>
struct Signature;
// Matches a plain function type, which is what decltype of a function's name gives. For void(int,
// const char*) get() returns result "void" and types {"int", "const char*"}; the braces keep the
// parameters in declaration order.
template <class R, class... P>
struct Signature<R(P...)> {
  static Declaration get() { return {c_type<R>(), {c_type<P>()...}, {}}; }
};

// One C function as the description gives it: its signature from the
// declaration, its parameters as the description writes them, for example
// "INT(h), STRING(name)".  Plain data, so that the 1,082 rows cost the
// compiler nothing.
struct DeclaredRow {
  const char* function;
  // A pointer to the get() of the matching Signature, so the table holds no strings or vectors to
  // construct; the Declaration is made when declarations() calls it.
  Declaration (*signature)();
  const char* params;
};

// Two steps, because # takes its argument unexpanded. The outer macro lets MD_UNPACK expand first;
// with # applied directly, the text would hold the word MD_UNPACK itself.
#define DT_STRV(...) DT_STRV_(__VA_ARGS__)
#define DT_STRV_(...) #__VA_ARGS__
// The function's name is used twice, as text and in decltype, so a row whose function
// model_interface.h does not declare fails to compile. The parameters become text just as they are
// passed. The closing comma lets the rows follow one another in the initializer.
#define DT_ENTRY(J, R, method, method_jni, cfn, ...) {#cfn, &Signature<decltype(cfn)>::get, #__VA_ARGS__},
#define DT_COLLECTION_FUNCTION(cparams, cfn, code) \
  {#cfn, &Signature<decltype(cfn)>::get, DT_STRV(MD_UNPACK cparams)},
// One collection method stands for a family of C functions: MODEL_COLLECTION_FUNCTIONS applies the
// row macro to each function of the family, all with the same cparams.
#define DT_COLLECTION_METHOD(J, method, method_jni, prefix, suffix, jparams, cparams) \
  MODEL_COLLECTION_FUNCTIONS(DT_COLLECTION_FUNCTION, prefix, suffix, cparams)
// The element-class rows come first and the collection rows after them; no separator is needed
// between the two lists, since each row brings its own comma. CFunctions checks the totals: 575 +
// 13 * 39 = 1082.
const DeclaredRow kDeclared[] = {
    MODEL_ALL_ENTRIES(DT_ENTRY) MODEL_COLLECTION_METHODS(DT_COLLECTION_METHOD)};

// The names inside "TYPE(name), TYPE(name)".
std::vector<std::string> parameter_names(const std::string& params) {
  // Takes what stands between each '(' and the next ')'. In "INT(h), STRING(name)" the first pair
  // is at 3 and 5, giving the one character "h", and the second at 14 and 19, giving the four of
  // "name". This relies on names without parentheses of their own. Text with no '(' gives an empty
  // list.
  std::vector<std::string> names;
  for (size_t open = params.find('('); open != std::string::npos; open = params.find('(', open + 1))
    names.push_back(params.substr(open + 1, params.find(')', open) - open - 1));
  return names;
}

const std::map<std::string, Declaration>& declarations() {
  // Built on the first call and kept for the whole run, so the tests share one map and references
  // into it stay valid.
  static const std::map<std::string, Declaration> all = [] {
    std::map<std::string, Declaration> d;
    for (const DeclaredRow& row : kDeclared) {
      Declaration declaration = row.signature();
      declaration.names = parameter_names(row.params);
      // emplace keeps the first row when a function name comes twice. The map then ends up smaller
      // than the table, which is how the size check in CFunctions notices a duplicate.
      d.emplace(row.function, std::move(declaration));
    }
    return d;
  }();
  return all;
}

// ---- the rows of each class, as the description writes them ----

struct ClassRows {
  // Sets, since the find rule is about kinds and not numbers: several INT attributes in a class
  // call for a single "integer" find.
  std::set<std::string> plain_attribute_kinds;  // the find kind each plain attribute's type calls for
  std::set<std::string> finds;
};

#define DT_ROW(E, J, C, KIND, ...) MODEL_ROW_SELECT(KIND, (ATTR, CHAR_ATTR, FIND, FIND_CHAR), DT_ROW_)(J, __VA_ARGS__)
#define DT_FIND_KIND_BOOL "boolean"
#define DT_FIND_KIND_INT "integer"
#define DT_FIND_KIND_STRING "string"
#define DT_FIND_KIND_REAL "real"
#define DT_ROW_ATTR(J, f, fj, T) rows[#J].plain_attribute_kinds.insert(DT_FIND_KIND_##T);
#define DT_ROW_CHAR_ATTR(J, ...) rows[#J].plain_attribute_kinds.insert("char");
#define DT_ROW_FIND(J, kind, T) rows[#J].finds.insert(#kind);
#define DT_ROW_FIND_CHAR(J, ...) rows[#J].finds.insert("char");

std::map<std::string, ClassRows> class_rows() {
  std::map<std::string, ClassRows> rows;
// The bare rows[#J] creates the entry even if no handler inserts anything, so a class without
// plain attributes is still compared, with two empty sets. MODEL_##J then runs DT_ROW over that
// class's own rows.
#define DT_CLASS(ctx, J, C, ...) rows[#J]; MODEL_##J(DT_ROW, _, J, C)
  MODEL_ELEMENT_TYPES(DT_CLASS, _)
  return rows;
}

TEST(Description, NativeMethodsPerClass) {
  // The 39 element classes add up to 575 and the three collection classes at the end add 5 + 3 + 5
  // = 13, together the 588 expected below. Adding a method to the description means changing its
  // class's figure and the totals here and in CFunctions.
  const std::map<std::string, int> expected = {
      {"ModelElement", 49}, {"Namespace", 23}, {"Import", 15}, {"GeneralizableElement", 32},
      {"Package", 7}, {"Classifier", 9}, {"Class", 8}, {"DataType", 9}, {"Association", 8},
      {"AssociationEnd", 28}, {"Reference", 13}, {"Feature", 9}, {"BehavioralFeature", 4},
      {"Operation", 18}, {"Exception", 10}, {"TypedElement", 8}, {"StructuralFeature", 11},
      {"Attribute", 8}, {"Parameter", 12}, {"Constant", 9}, {"TypeAlias", 5}, {"Constraint", 25},
      {"Tag", 28}, {"any", 41}, {"MultiplicityType", 15}, {"ValueType", 5}, {"ViolationType", 24},
      {"DependencyKindSet", 8}, {"NamedValueType", 12}, {"StructMember", 12}, {"TcNode", 5},
      {"PrimitiveNode", 8}, {"StringNode", 10}, {"IntegerNode", 10}, {"SequenceNode", 15},
      {"AliasNode", 14}, {"ObjRefNode", 10}, {"StructNode", 20}, {"EnumNode", 18},
      {"ModelSet", 5}, {"ModelArray", 3}, {"ModelList", 5}};
  std::map<std::string, int> counted;
  for (const Entry& e : entries()) ++counted[e.java_class];
  // Comparing whole maps also catches a class that is missing from either side, not just a wrong
  // figure.
  EXPECT_EQ(expected, counted);
  EXPECT_EQ(588u, entries().size());
  EXPECT_EQ(39u, element_types().size());
}

TEST(Description, CFunctions) {
  int element = 0;
  for (const Entry& e : entries()) element += !e.collection();
  EXPECT_EQ(575, element);
  int collection = 0;
// Expands to one increment for each C function, so the preprocessor does the counting: 13 methods
// with 39 functions each give 507.
#define DT_COUNT_FUNCTION(unused, cfn, code) ++collection;
#define DT_COUNT_METHOD(J, method, method_jni, prefix, suffix, jparams, cparams) \
  MODEL_COLLECTION_FUNCTIONS(DT_COUNT_FUNCTION, prefix, suffix, _)
  MODEL_COLLECTION_METHODS(DT_COUNT_METHOD)
  EXPECT_EQ(13 * 39, collection);
  // Equal to 575 + 507 only if no two rows name the same function, because the map holds each name
  // once.
  EXPECT_EQ(1082u, declarations().size()) << "every C function is declared once";
}

// The shape of an element-class method, from its name.
std::string shape_of(const Entry& e, const std::string& c_name) {
  // For the class Package the prefix is "xModelPackage_". The init method is the exception,
  // "xinitModelPackage" with no underscore after the class, so it is recognized by its full name;
  // other names without the prefix give "?".
  const std::string prefix = "x" + c_name + "_";
  if (e.method.rfind(prefix, 0) != 0) return e.method == "xinit" + c_name ? "init" : "?";
  const std::string rest = e.method.substr(prefix.size());
  // The length test comes first because rest.size() - 4 would wrap around for a shorter name.
  const bool located = rest.size() > 4 && rest.compare(rest.size() - 4, 4, "_loc") == 0;
  for (const char* shape : {"get", "set", "isNull", "flush", "size", "contains", "add", "remove"})
    if (rest.rfind(std::string(shape) + "_", 0) == 0) {
      // The underscore after the shape is part of the match, so an operation such as isVisible or
      // findRequiredElements is not taken for an attribute method. A name that starts with "get_"
      // and ends in "_loc" becomes "get_loc".
      std::string s = shape;
      if (located) s += "_loc";
      // The two kinds of add are told apart by their parameter count, in which the int handle is
      // included.
      if (s == "add" && e.params.size() == 3) s += " with location";
      return s;
    }
  // Names such as "construct", "cast" or "find_boolean" are already the shape and are returned
  // whole; an operation ends up as a shape of its own.
  return rest;  // class-wide shapes and operations
}

TEST(Description, MethodsPerShape) {
  std::map<std::string, int> counted;
  for (const Entry& e : entries())
    if (!e.collection()) ++counted[shape_of(e, "Model" + e.java_class)];
  const std::map<std::string, int> expected = {
      {"get", 92}, {"set", 83}, {"isNull", 39}, {"flush", 31}, {"size", 19}, {"contains", 19},
      {"add", 6}, {"add with location", 5}, {"remove", 11}, {"get_loc", 19}, {"remove_loc", 11},
      {"find_boolean", 10}, {"find_integer", 12}, {"find_string", 13}, {"construct", 31},
      {"cast", 39}, {"init", 39}, {"duplicate", 39}, {"find_all", 39}};
  // Walks the expected shapes only, and operator[] gives 0 for one that did not occur. The listed
  // figures add up to 557 of the 575 methods; the other 18 belong to shapes outside the table,
  // such as find_name and the operations.
  for (const auto& [shape, n] : expected) EXPECT_EQ(n, counted[shape]) << shape;
}

TEST(Description, AClassFindsByTheTypesOfItsOwnPlainAttributes) {
  for (const auto& [java_class, rows] : class_rows()) {
    SCOPED_TRACE(java_class);
    // A copy, so that the exception for any can be taken out before the comparison.
    std::set<std::string> finds = rows.finds;
    if (java_class == "any") {
      // erase returns the number removed, so this both requires the "text" find to exist and keeps
      // it from counting as a find that no plain attribute calls for.
      EXPECT_EQ(1u, finds.erase("text")) << "any finds by textVal";
    }
    EXPECT_EQ(rows.plain_attribute_kinds, finds);
  }
}

// ---- written out by hand from the class tables ----

struct Literal {
  const char* function;
  const char* result;
  // An empty name means the name is not compared; the type at that position still is.
  std::vector<std::pair<const char*, const char*>> params;  // C type, name ("" where the table names none)
};

// Written by hand and not derived from the macros, so a mistake in the description cannot repeat
// itself in the expected values.
const std::vector<Literal> kLiterals = {
    // construct: the handle first (its name varies), then the values
    {"Modelany_construct", "void", {{"int", ""}}},
    {"ModelValueType_construct", "void", {{"int", ""}}},
    {"ModelViolationType_construct", "void", {{"int", ""}, {"const char*", "s"}}},
    {"ModelMultiplicityType_construct", "void",
     {{"int", ""}, {"int", "lower"}, {"int", "upper"}, {"unsigned char", "is_ordered"}, {"unsigned char", "is_unique"}}},
    {"ModelDependencyKindSet_construct", "void", {{"int", ""}}},
    {"ModelNamedValueType_construct", "void", {{"int", ""}}},
    {"ModelStructMember_construct", "void", {{"int", ""}, {"const char*", "name"}, {"int", "type"}}},
    {"ModelTcNode_construct", "void", {{"int", ""}}},
    {"ModelPrimitiveNode_construct", "void", {{"int", ""}, {"int", "tkId"}}},
    {"ModelStringNode_construct", "void", {{"int", ""}, {"int", "v"}}},
    {"ModelIntegerNode_construct", "void", {{"int", ""}, {"int", "first"}, {"int", "second"}}},
    {"ModelSequenceNode_construct", "void", {{"int", ""}, {"const char*", "name"}, {"int", "first"}, {"int", "second"}}},
    {"ModelAliasNode_construct", "void",
     {{"int", ""}, {"const char*", "first"}, {"const char*", "second"}, {"int", "type"}}},
    {"ModelObjRefNode_construct", "void", {{"int", ""}, {"const char*", "first"}, {"const char*", "second"}}},
    {"ModelStructNode_construct", "void",
     {{"int", ""}, {"const char*", "first"}, {"const char*", "second"}, {"int", "members"}}},
    {"ModelEnumNode_construct", "void", {{"int", ""}, {"const char*", "first"}, {"const char*", "second"}}},
    {"ModelImport_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"int", "visibility"},
      {"unsigned char", "isClustered"}}},
    {"ModelPackage_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"unsigned char", "isRoot"},
      {"unsigned char", "isLeaf"}, {"unsigned char", "isAbstract"}, {"int", "visibility"}}},
    {"ModelClass_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"unsigned char", "isRoot"},
      {"unsigned char", "isLeaf"}, {"unsigned char", "isAbstract"}, {"int", "visibility"},
      {"unsigned char", "isSingleton"}}},
    {"ModelDataType_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"unsigned char", "isRoot"},
      {"unsigned char", "isLeaf"}, {"unsigned char", "isAbstract"}, {"int", "visibility"}, {"int", "typeCode"}}},
    {"ModelAssociation_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"unsigned char", "isRoot"},
      {"unsigned char", "isLeaf"}, {"unsigned char", "isAbstract"}, {"int", "visibility"},
      {"unsigned char", "isDerived"}}},
    {"ModelAssociationEnd_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"unsigned char", "isNavigable"},
      {"int", "aggregation"}, {"int", "multiplicity"}, {"unsigned char", "isChangeable"}}},
    {"ModelReference_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"int", "scope"}, {"int", "visibility"},
      {"int", "multiplicity"}, {"unsigned char", "isChangeable"}}},
    {"ModelOperation_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"int", "scope"}, {"int", "visibility"},
      {"unsigned char", "isQuery"}}},
    {"ModelException_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"int", "scope"}, {"int", "visibility"}}},
    {"ModelAttribute_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"int", "scope"}, {"int", "visibility"},
      {"int", "multiplicity"}, {"unsigned char", "isChangeable"}, {"unsigned char", "isDerived"}}},
    {"ModelParameter_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"int", "direction"},
      {"int", "multiplicity"}}},
    {"ModelConstant_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"int", "value"}}},
    {"ModelTypeAlias_construct", "void", {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}}},
    {"ModelConstraint_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"int", "expression"},
      {"const char*", "language"}, {"int", "evaluationPolicy"}}},
    {"ModelTag_construct", "void",
     {{"int", ""}, {"const char*", "name"}, {"const char*", "annotation"}, {"const char*", "tagId"},
      {"int", "values"}}},
    // operations of the model
    {"ModelModelElement_isFrozen", "unsigned char", {{"int", ""}}},
    {"ModelModelElement_isVisible", "unsigned char", {{"int", ""}, {"int", ""}}},
    {"ModelModelElement_isRequiredBecause", "unsigned char", {{"int", ""}, {"int", ""}}},
    {"ModelModelElement_findRequiredElements", "int", {{"int", ""}, {"int", ""}, {"unsigned char", ""}}},
    {"ModelNamespace_lookupElement", "int", {{"int", "h"}, {"const char*", "name"}}},
    {"ModelNamespace_resolveQualifiedName", "int", {{"int", "h"}, {"const char*", "qualifiedName"}}},
    {"ModelNamespace_nameIsValid", "unsigned char", {{"int", "h"}, {"const char*", "proposedName"}}},
    {"ModelNamespace_findElementsByType", "int",
     {{"int", "h"}, {"int", "type"}, {"unsigned char", "includeSubtypes"}}},
    {"ModelGeneralizableElement_allSupertypes", "int", {{"int", "h"}}},
    {"ModelGeneralizableElement_lookupElementExtended", "int", {{"int", "h"}, {"const char*", "name"}}},
    {"ModelGeneralizableElement_findElementsByTypeExtended", "int",
     {{"int", "h"}, {"int", "type"}, {"unsigned char", "includeSubtypes"}}},
    {"ModelAssociationEnd_otherEnd", "int", {{"int", "h"}}},
    {"ModelPackage_externalize", "int", {{"int", "h"}, {"const char*", "text"}}},
    {"ModelPackage_internalize", "int", {{"int", "h"}, {"const char*", "text"}, {"int", "n"}}},
    // methods particular to their class
    {"ModelModelElement_find_name", "int", {{"int", ""}, {"const char*", ""}}},
    {"Modelany_get_floatVal", "double", {{"int", "h"}}},
    {"Modelany_set_floatVal", "void", {{"int", "h"}, {"double", ""}}},
    {"Modelany_find_real", "int", {{"int", ""}, {"const char*", ""}, {"double", "value"}, {"unsigned char", ""}}},
    {"Modelany_get_charVal_UTF8", "char*", {{"int", "h"}}},
    {"Modelany_set_charVal_UTF8", "void", {{"int", "h"}, {"const char*", ""}}},
    {"Modelany_find_char_UTF8", "int", {{"int", ""}, {"const char*", ""}, {"const char*", "value"}, {"unsigned char", ""}}},
};

void expect_declared(const std::string& function, const char* result,
                     const std::vector<std::pair<const char*, const char*>>& params) {
  SCOPED_TRACE(function);
  const auto it = declarations().find(function);
  // The ASSERT macros leave this helper but not the calling test, so the caller goes on with its
  // next function. This one has to stop here, as the iterator is dereferenced next.
  ASSERT_NE(declarations().end(), it) << "not in the description";
  const Declaration& d = it->second;
  EXPECT_EQ(result, d.result);
  // Fatal as well, because the loop indexes d.types by the positions in params.
  ASSERT_EQ(params.size(), d.types.size());
  for (size_t i = 0; i < params.size(); ++i) {
    EXPECT_EQ(params[i].first, d.types[i]) << "parameter " << i;
    if (*params[i].second != '\0') {
      EXPECT_EQ(params[i].second, d.names[i]) << "parameter " << i;
    }
  }
}

TEST(Description, ConstructsOperationsAndParticularMethods) {
  for (const Literal& l : kLiterals) expect_declared(l.function, l.result, l.params);
  // The table can only show that the constructs it lists are right. Counting the "_construct"
  // names in the description shows that there are no others, so a new construct needs both a row
  // in kLiterals and a higher figure here.
  int constructs = 0;
  for (const auto& [name, d] : declarations())
    constructs += name.size() > 10 && name.compare(name.size() - 10, 10, "_construct") == 0;
  EXPECT_EQ(31, constructs) << "a construct that is not in the table above, or one missing";
}

// The position is the element type code minus 14, so the order matters and a type cannot be moved
// or inserted without shifting the codes after it. Code 30, the default of check_call, is at 30 -
// 14 = 16, "ModelModelElement"; the last code, 52, is at 38, "ModelClass".
const char* const kElementTypesByCode[] = {
    "Modelany", "ModelValueType", "ModelViolationType", "ModelMultiplicityType", "ModelDependencyKindSet",
    "ModelNamedValueType", "ModelStructMember", "ModelTcNode", "ModelStructNode", "ModelStringNode",
    "ModelPrimitiveNode", "ModelObjRefNode", "ModelSequenceNode", "ModelIntegerNode", "ModelEnumNode",
    "ModelAliasNode", "ModelModelElement", "ModelTag", "ModelConstraint", "ModelImport", "ModelFeature",
    "ModelBehavioralFeature", "ModelException", "ModelOperation", "ModelStructuralFeature",
    "ModelReference", "ModelAttribute", "ModelTypedElement", "ModelConstant", "ModelParameter",
    "ModelAssociationEnd", "ModelTypeAlias", "ModelNamespace", "ModelGeneralizableElement",
    "ModelPackage", "ModelClassifier", "ModelAssociation", "ModelDataType", "ModelClass"};

TEST(Description, ElementTypeCodes) {
  ASSERT_EQ(39u, element_types().size());
  for (const ElementType& t : element_types()) {
    // Both bounds are fatal because the code is used as an index into the 39 names just below.
    ASSERT_GE(t.code, 14);
    ASSERT_LE(t.code, 52);
    EXPECT_EQ(kElementTypesByCode[t.code - 14], t.c_name);
    EXPECT_EQ("Model" + t.java_class, t.c_name);
  }
}

TEST(Description, CollectionInitFunctions) {
  // Three init functions for each of the 39 types, 117 in all. The list's takes one more parameter
  // than the other two, an unsigned char. Parameter names are left open, so only types and results
  // are compared.
  for (const char* type : kElementTypesByCode) {
    expect_declared(std::string("initOrvoSet_") + type, "int", {{"int", ""}, {"const char*", ""}});
    expect_declared(std::string("initOrvoArray_") + type, "int", {{"int", ""}, {"const char*", ""}});
    expect_declared(std::string("initOrvoList_") + type, "int",
                    {{"int", ""}, {"const char*", ""}, {"unsigned char", ""}});
  }
}

}  // namespace
}  // namespace contract
