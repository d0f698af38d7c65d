// Writes the generated part of the Java API, package com.orvo.mof, from the
// class description: one interface per element class (typed getters, setters,
// live views of multi-valued features, the operations), the ElementType enum,
// the package-private tables that bind each feature to its native methods
// (Wrappers), the typed creators of an extent and the starts of the builders
// (ExtentCreation), the builders (gen_mof_builders.cpp), and the enumerations
// of include/model_description.h.  gen_mof_description.cpp reads the
// description.
//
//   gen_mof <output directory>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gen_mof_description.hpp"

namespace gen_mof {
namespace {

// ---- the interfaces ----

// The number of the next getter of a single-valued feature: the read cache
// keys its values by handle and this number.  Values that depend on other
// elements (derived ones, a multiplicity read from its record) carry
// ReadCache.GLOBAL: they go stale with any write, not with their element's.
int next_cached_feature = 1;
constexpr int kGlobalFeature = 1 << 30;

std::string feature_number(bool global = false) {
  return std::to_string(next_cached_feature++ | (global ? kGlobalFeature : 0));
}

// An INT attribute that holds a flag: boolean isX() and setX(boolean), with
// the int forms kept, deprecated, for the sources written against them.
void write_int_flag(std::ostream& out, const Type& t, const Row& r) {
  const std::string& f = r.feature;
  const std::string getter = flag_getter(f), setter = flag_setter(f);
  doc(out, "Returns whether this " + t.name + " is {@code " + f + "} (the repository holds it as 0 or 1).",
      {"@return the flag", "@throws RepositoryException when the repository rejects the read"});
  out << "    default boolean " << getter << "() {\n        return Access.integer(handle(), " << feature_number() << ", "
      << native(t, "get_" + f) << ") != 0;\n    }\n\n";
  doc(out, "Sets whether this " + t.name + " is {@code " + f + "}.",
      {"@param value the new flag", "@throws RepositoryException when the repository rejects the value"});
  out << "    default void " << setter << "(boolean value) {\n        Access.setInteger(handle(), value ? 1 : 0, "
      << native(t, "set_" + f) << ");\n    }\n\n";
  doc(out, "Returns the {@code " + f + "} of this " + t.name + " as the repository holds it.",
      {"@return 1 when set, else 0", "@throws RepositoryException when the repository rejects the read",
       "@deprecated the flag is {@link #" + getter + "()}"});
  out << "    @Deprecated\n    default int get" << cap(f) << "() {\n        return " << getter << "() ? 1 : 0;\n    }\n\n";
  doc(out, "Sets the {@code " + f + "} of this " + t.name + " as the repository holds it.",
      {"@param value 0 or 1", "@throws RepositoryException when the repository rejects the value",
       "@deprecated set the flag with {@link #" + setter + "(boolean)}"});
  out << "    @Deprecated\n    default void set" << cap(f) << "(int value) {\n        Access.setInteger(handle(), value, "
      << native(t, "set_" + f) << ");\n    }\n\n";
}

void write_attribute(std::ostream& out, const Type& t, const Row& r) {
  if (is_int_flag(t, r)) return write_int_flag(out, t, r);
  const std::string& f = r.feature;
  const std::string en = r.type == "INT" ? enum_of(f) : "";
  const bool ro = r.kind == "DERIVED";
  const std::string jt = en.empty() ? java_value_type(r.type) : en;
  const std::string kind = access_kind(r.type);
  const std::string getter = r.type == "BOOL" ? flag_getter(f) : "get" + cap(f);
  std::string what = "the {@code " + f + "} of this " + t.name + (ro ? " (derived)" : "");
  std::string ret = r.type == "STRING" ? what + ", the empty text when none is held" : what;
  doc(out, "Returns " + what + ".", {"@return " + ret, "@throws RepositoryException when the repository rejects the read"});
  std::string read = "Access." + camel(kind) + "(handle(), " + feature_number(ro) + ", " + native(t, "get_" + f) + ")";
  if (!en.empty()) read = en + ".of(" + read + ")";
  out << "    default " << jt << " " << getter << "() {\n        return " << read << ";\n    }\n\n";
  if (ro) return;
  doc(out, "Sets the {@code " + f + "} of this " + t.name + ".",
      {"@param value the new value" + std::string(r.type == "STRING" ? "; null holds no text" : ""),
       "@throws RepositoryException when the repository rejects the value"});
  std::string value = en.empty() ? "value" : "value.code()";
  out << "    default void " << (r.type == "BOOL" ? flag_setter(f) : "set" + cap(f)) << "(" << jt << " value) {\n";
  if (!en.empty()) out << "        java.util.Objects.requireNonNull(value, \"value\");\n";
  out << "        Access.set" << kind << "(handle(), " << value << ", " << native(t, "set_" + f) << ");\n    }\n\n";
}

void write_reference(std::ostream& out, const Type& t, const Row& r) {
  const std::string& f = r.feature;
  const std::string get = native(t, "get_" + f), set = native(t, "set_" + f), flush = native(t, "flush_" + f);
  const std::string C = cap(f);
  if (r.target == "MultiplicityType") {
    doc(out, "Returns the multiplicity of this " + t.name + ".",
        {"@return the multiplicity, empty when none is held", "@throws RepositoryException when the repository rejects the read"});
    out << "    default java.util.Optional<Multiplicity> get" << C << "() {\n        return Access.multiplicity(handle(), "
        << feature_number(true) << ", " << get << ");\n    }\n\n";
    doc(out, "Sets the multiplicity of this " + t.name +
                 ": the record it holds is rewritten, or a new record is made in extent 0 when it holds none.",
        {"@param value the new multiplicity", "@throws RepositoryException when the repository rejects the value"});
    out << "    default void set" << C << "(Multiplicity value) {\n        Access.setMultiplicity(handle(), value, " << get
        << ", " << set << ");\n    }\n\n";
  } else if (is_element(r.target)) {
    const std::string jt = java_name(r.target);
    doc(out, "Returns the {@code " + f + "} of this " + t.name + ".",
        {"@return the " + jt + ", empty when none is held", "@throws RepositoryException when the repository rejects the read"});
    out << "    default java.util.Optional<" << jt << "> get" << C << "() {\n        return Access.reference(handle(), "
        << feature_number() << ", " << get << ", " << jt << ".class);\n    }\n\n";
    doc(out, "Sets the {@code " + f + "} of this " + t.name + ".",
        {"@param value the new " + jt + ", not null (see {@link #clear" + C + "()})",
         "@throws RepositoryException when the repository rejects the value"});
    out << "    default void set" << C << "(" << jt << " value) {\n        Access.setReference(handle(), value, " << set
        << ");\n    }\n\n";
  } else {
    // a plain optional int (Int) or a raw collection handle (Collection)
    const bool isInt = r.target == "Int";
    doc(out, "Returns the {@code " + f + "} of this " + t.name + (isInt ? "." : ", the handle of a collection."),
        {"@return the value, empty when none is held", "@throws RepositoryException when the repository rejects the read"});
    out << "    default java.util.OptionalInt get" << C << "() {\n        return Access.optional"
        << (isInt ? "Int(handle(), " : "Handle(handle(), ") << feature_number() << ", "
        << (isInt ? native(t, "isNull_" + f) + ", " : "") << get << ");\n    }\n\n";
    doc(out, "Sets the {@code " + f + "} of this " + t.name + ".",
        {std::string("@param value the new ") + (isInt ? "value" : "collection handle"),
         "@throws RepositoryException when the repository rejects the value"});
    out << "    default void set" << C << "(int value) {\n        Access.setInteger(handle(), value, " << set << ");\n    }\n\n";
  }
  doc(out, "Empties the {@code " + f + "} of this " + t.name + ".",
      {"@throws RepositoryException when the repository rejects the change"});
  out << "    default void clear" << C << "() {\n        Access.run(handle(), " << flush << ");\n    }\n\n";
}

std::string view_field(const Type& t, const Row& r) { return t.name + "_" + r.feature; }

void write_multi(std::ostream& out, const Type& t, const Row& r) {
  const bool ordered = r.kind == "MULTI_LOC" || r.kind == "STRINGS";
  const std::string item = r.kind == "STRINGS" ? "String" : java_name(r.target);
  const std::string coll = std::string(ordered ? "java.util.List<" : "java.util.Collection<") + item + ">";
  std::string how = r.kind == "MULTI_RO" ? "a read-only live view" : "a live view";
  doc(out, "Returns the {@code " + r.feature + "} of this " + t.name + ": " + how +
               " of the repository's collection, holding no repeats" +
               (r.feature == "contents" ? "; adding an element moves it out of its old container" : "") +
               " (see {@link Element} for how views behave: refused changes, iterators, threads).",
      {"@return the live " + std::string(ordered ? "list" : "collection")});
  out << "    default " << coll << " get" << cap(r.feature) << "() {\n        return Wrappers." << view_field(t, r)
      << (ordered ? ".list(handle())" : ".collection(handle())") << ";\n    }\n\n";
}

// The requireNonNull lines for the reference-typed parameters of a signature
// ("String name, ModelElement other"): primitives need none.
std::string null_checks(const std::string& sig) {
  std::string out;
  for (const std::string& p : split(sig)) {
    const size_t space = p.rfind(' ');
    const std::string t = p.substr(0, space), n = p.substr(space + 1);
    if (t == "int" || t == "boolean" || t == "double" || t == "char") continue;
    out += "        java.util.Objects.requireNonNull(" + n + ", \"" + n + "\");\n";
  }
  return out;
}

// An operation, typed by its MODEL_OPERATION_TYPES row: a handle of an
// element becomes the element's Java type (Optional as a result), a
// collection an immutable list, a type code the Java interface of a type (a
// query for it), dependency kinds a set of DependencyKind.
void write_op(std::ostream& out, const Type& t, const Row& r) {
  const std::string& op = r.op;
  auto typed = operation_types.find(t.name + "." + op);
  if (typed == operation_types.end()) broken("operation " + t.name + "." + op + " has no MODEL_OPERATION_TYPES row");
  const OperationTypes& types_of = typed->second;
  if (types_of.doc.empty()) return;  // carried by the extents (Extent.save, Extent.load)
  auto what = [&](const std::string& name) {
    auto w = types_of.what.find(name);
    return w == types_of.what.end() ? std::string("PLAIN") : w->second;
  };
  const std::string fn = native_call(t, op);
  std::string sig, args, pre, generic, query_type, kinds;
  std::vector<std::string> tags;
  for (size_t i = 1; i < r.params.size(); ++i) {
    const Param& p = r.params[i];
    const std::string w = what(p.name);
    auto given = types_of.docs.find(p.name);
    std::string jt = java_value_type(p.type), arg = p.name,
                doc = given != types_of.docs.end() ? given->second : "the {@code " + p.name + "}";
    if (starts(w, "ELEMENT(")) {
      jt = java_name(inner(w));
      arg = p.name + ".handle()";
      if (given == types_of.docs.end()) doc = "the " + p.name + " " + inner(w);
    } else if (w == "TYPE_CODE") {
      generic = "<T extends Element> ";
      jt = "Class<T>";
      arg = "code";
      query_type = p.name;
      pre += "        int code = ElementType.of(" + p.name + ").code();\n";
      doc = "the element type's Java interface, e.g. {@code MofClass.class}";
      tags.push_back("@param <T> the Java type");
    } else if (w == "DEPENDENCY_KINDS") {
      jt = "java.util.Set<DependencyKind>";
      arg = p.name + "List";
      kinds = p.name;
      doc = "the dependency kinds, e.g. {@link DependencyKind#ALL}";
    } else if (w != "PLAIN") {
      broken("operation " + t.name + "." + op + ": unknown kind of parameter " + w);
    }
    sig += std::string(sig.empty() ? "" : ", ") + jt + " " + p.name;
    args += ", " + arg;
    tags.push_back("@param " + p.name + " " + doc);
  }
  const std::string result = what("result");
  // A kept answer's operation number, apart from the features' and the views' numbers.
  const std::string kept = what("kept");
  static int next_kept = 1 << 29;
  const int kept_number = kept == "PLAIN" ? 0 : next_kept++;
  std::string rt, call;
  const std::string lambda = "h -> " + fn + "(h" + args + ")";
  if (result == "PLAIN") {
    rt = java_value_type(r.result);
    call = "Access." + camel(access_kind(r.result)) + "(handle(), " + lambda + ")";
    tags.push_back("@return " + types_of.doc);
  } else if (starts(result, "ELEMENT(")) {
    const std::string target = java_name(inner(result));
    rt = "java.util.Optional<" + target + ">";
    call = "Access.reference(handle(), " + lambda + ", " + target + ".class)";
    if (kept != "PLAIN") {
      if (r.params.size() != 2 || r.params[1].type != "STRING")
        broken("operation " + t.name + "." + op + ": only a lookup by one text can be kept");
      call = "Access.keptLookup(handle(), " + std::to_string(kept_number) + ", Access.Kept." + kept + ", " +
             r.params[1].name + ", " + lambda + ", " + target + ".class)";
    }
    tags.push_back("@return " + types_of.doc + ", empty when there is none");
  } else if (starts(result, "COLLECTION(")) {
    const std::string target = query_type.empty() ? java_name(inner(result)) : "T";
    rt = "java.util.List<" + target + ">";
    call = "Access.query(handle(), " + lambda + ", " + (query_type.empty() ? target + ".class" : query_type) + ")";
    if (kept != "PLAIN") {
      if (r.params.size() != 1) broken("operation " + t.name + "." + op + ": only a query of no argument can be kept");
      call = "Access.keptQuery(handle(), " + std::to_string(kept_number) + ", Access.Kept." + kept + ", " + lambda +
             ", " + target + ".class)";
    }
    tags.push_back("@return " + types_of.doc + ": an immutable list");
  } else {
    broken("operation " + t.name + "." + op + ": unknown kind of result " + result);
  }
  if (!kinds.empty()) call = "Access.withDependencyKinds(" + kinds + ", " + kinds + "List -> " + call + ")";
  tags.push_back("@throws RepositoryException when the repository rejects the call");
  doc(out, "The MOF operation {@code " + op + "}: " + types_of.doc + ".", tags);
  out << "    default " << generic << rt << " " << op << "(" << sig << ") {\n" << null_checks(sig) << pre
      << "        return " << call << ";\n    }\n\n";
}

// Hand-written interfaces a generated one extends too: queries that are
// more than a row of the description.
const std::map<std::string, std::string> kMixins = {{"Class", "InheritedFeatures"}};

bool write_interface(const std::string& dir, const Type& t) {
  std::ofstream out(dir + "/" + t.java + ".java");
  out << "// Generated from the class description; do not edit.\npackage com.orvo.mof;\n\n";
  out << "/**\n * The MOF " << (t.code >= 30 ? "Model class {@code " : "type {@code ") << t.name << "}"
      << (t.abstract ? " (abstract)" : "") << ", element type code " << t.code << ".\n";
  if (!t.supers.empty()) {
    out << " * Supertypes:";
    for (size_t i = 0; i < t.supers.size(); ++i)
      out << (i ? ", " : " ") << "{@link " << java_name(t.supers[i]) << "}";
    out << ".\n";
  }
  out << " */\npublic interface " << t.java << " extends ";
  if (t.supers.empty()) out << "Element";
  for (size_t i = 0; i < t.supers.size(); ++i) out << (i ? ", " : "") << java_name(t.supers[i]);
  if (kMixins.count(t.name)) out << ", " << kMixins.at(t.name);
  out << " {\n";
  for (const Row& r : t.rows) {
    if (r.kind == "ATTR" || r.kind == "DERIVED" || r.kind == "CHAR_ATTR") write_attribute(out, t, r);
    else if (r.kind == "REF") write_reference(out, t, r);
    else if (r.kind == "MULTI" || r.kind == "MULTI_LOC" || r.kind == "MULTI_RO" || r.kind == "STRINGS") write_multi(out, t, r);
    else if (r.kind == "OP") write_op(out, t, r);
  }
  out << "}\n";
  return bool(out);
}

// ---- the enumerations ----

bool write_enumeration(const std::string& dir, const Enumeration& e) {
  std::ofstream out(dir + "/" + e.name + ".java");
  out << "// Generated from include/model_description.h; do not edit.\npackage com.orvo.mof;\n\n/** " << e.doc << " */\npublic enum "
      << e.name << " {\n";
  for (size_t i = 0; i < e.literals.size(); ++i) {
    std::string upper;
    for (char c : e.literals[i]) upper += char(std::toupper(static_cast<unsigned char>(c)));
    out << "    /** {@code " << e.literals[i] << "}, code " << i << ". */\n    " << upper
        << (i + 1 < e.literals.size() ? ",\n" : ";\n");
  }
  out << "\n    private static final " << e.name << "[] VALUES = values();\n\n"
      << "    /**\n     * The repository's code of this literal.\n     *\n     * @return the code\n     */\n"
      << "    public int code() {\n        return ordinal();\n    }\n\n"
      << "    /**\n     * The literal of a code.\n     *\n     * @param code a code\n     * @return the literal\n"
      << "     * @throws IllegalArgumentException for a code that names no literal\n     */\n"
      << "    public static " << e.name << " of(int code) {\n"
      << "        if (code < 0 || code >= VALUES.length) {\n"
      << "            throw new IllegalArgumentException(\"no " << e.name << " has code \" + code);\n        }\n"
      << "        return VALUES[code];\n    }\n}\n";
  return bool(out);
}

// ---- ElementType ----

bool write_element_type(const std::string& dir) {
  std::ofstream out(dir + "/ElementType.java");
  out << "// Generated from the class description; do not edit.\npackage com.orvo.mof;\n\n"
         "/** The element types of the repository, each with its code and its Java interface. */\n"
         "public enum ElementType {\n";
  for (size_t i = 0; i < types.size(); ++i) {
    const Type& t = types[i];
    out << "    /** {@code " << t.name << "}, code " << t.code << ", {@link " << t.java << "}. */\n    " << constant(t.name)
        << "(" << t.code << ", \"" << t.name << "\", " << t.java << ".class, " << (t.abstract ? "true" : "false") << ", new String[] {";
    for (size_t s = 0; s < t.supers.size(); ++s) out << (s ? ", " : "") << "\"" << t.supers[s] << "\"";
    out << "})" << (i + 1 < types.size() ? ",\n" : ";\n\n");
  }
  out << "    /** The lowest code. */\n    static final int FIRST_CODE = " << types.front().code << ";\n\n"
      << "    private final int code;\n    private final String mofName;\n    private final Class<? extends Element> javaType;\n"
         "    private final boolean isAbstract;\n    private final String[] supertypeNames;\n\n"
         "    ElementType(int code, String mofName, Class<? extends Element> javaType, boolean isAbstract, String[] supertypeNames) {\n"
         "        this.code = code;\n        this.mofName = mofName;\n        this.javaType = javaType;\n"
         "        this.isAbstract = isAbstract;\n        this.supertypeNames = supertypeNames;\n    }\n\n"
         "    /**\n     * The repository's code of this type.\n     *\n     * @return the code\n     */\n"
         "    public int code() {\n        return code;\n    }\n\n"
         "    /**\n     * The MOF name of this type, e.g. {@code Class}.\n     *\n     * @return the name\n     */\n"
         "    public String mofName() {\n        return mofName;\n    }\n\n"
         "    /**\n     * The Java interface of this type, e.g. {@code MofClass.class}.\n     *\n     * @return the interface\n     */\n"
         "    public Class<? extends Element> javaType() {\n        return javaType;\n    }\n\n"
         "    /**\n     * Whether this type is abstract (has no direct instances).\n     *\n     * @return true when abstract\n     */\n"
         "    public boolean isAbstract() {\n        return isAbstract;\n    }\n\n"
         "    /**\n     * The direct supertypes of this type.\n     *\n     * @return an immutable list\n     */\n"
         "    public java.util.List<ElementType> supertypes() {\n        return MetaClass.supertypesOf(this);\n    }\n\n"
         "    String[] supertypeNames() {\n        return supertypeNames;\n    }\n\n"
         "    /**\n     * The type of a code.\n     *\n     * @param code a code\n     * @return the type\n"
         "     * @throws IllegalArgumentException for a code that names no type\n     */\n"
         "    public static ElementType of(int code) {\n        ElementType[] all = values();\n"
         "        if (code < FIRST_CODE || code >= FIRST_CODE + all.length) {\n"
         "            throw new IllegalArgumentException(\"no element type has code \" + code);\n        }\n"
         "        return all[code - FIRST_CODE];\n    }\n\n"
         "    /**\n     * The type of a Java interface of this package.\n     *\n     * @param javaType e.g. {@code MofClass.class}\n"
         "     * @return the type\n     * @throws IllegalArgumentException for {@code Element} or a class of no element type\n     */\n"
         "    public static ElementType of(Class<?> javaType) {\n"
         "        java.util.Objects.requireNonNull(javaType, \"javaType\");\n        for (ElementType t : values()) {\n"
         "            if (t.javaType == javaType) {\n                return t;\n            }\n        }\n"
         "        throw new IllegalArgumentException(javaType.getName() + \" is no element type\");\n    }\n}\n";
  return bool(out);
}

// ---- Wrappers: implementation classes and the tables ----

void write_view(std::ostream& out, const Type& t, const Row& r) {
  const std::string field = view_field(t, r);
  if (r.kind == "STRINGS") {
    out << "    static final Views.Strings " << field << " = new Views.Strings(\"" << r.feature << "\", "
        << native(t, "size_" + r.feature) << ", "
        << native(t, "get_" + r.feature + "_loc") << ", " << native(t, "contains_" + r.feature) << ", "
        << native(t, "add_" + r.feature) << ", " << native(t, "remove_" + r.feature) << ", "
        << native(t, "remove_" + r.feature + "_loc") << ");\n";
    return;
  }
  const std::string item = java_name(r.target);
  const Type& target = type(r.target);
  out << "    static final Views.Multi<" << item << "> " << field << " = new Views.Multi<>(\"" << r.feature << "\", \""
      << r.opposite << "\", " << item << ".class, "
      << target.code << ", " << native(t, "get_" + r.feature) << ", " << native(t, "size_" + r.feature) << ", "
      << native(t, "get_" + r.feature + "_loc") << ", " << native(t, "contains_" + r.feature) << ", ";
  if (r.kind == "MULTI_RO") out << "null, null, null, null";
  else if (r.kind == "MULTI") out << native(t, "add_" + r.feature) << ", null, ";
  else out << "null, " << native(t, "add_" + r.feature) << ", ";
  if (r.kind != "MULTI_RO")
    out << native(t, "remove_" + r.feature) << ", " << native(t, "remove_" + r.feature + "_loc");
  out << ");\n";
}

// The reflective row of a feature: its name, kind, getter and setter.
void write_meta_feature(std::ostream& out, const Type& t, const Row& r) {
  const std::string& f = r.feature;
  const std::string jt = t.java;
  std::string kind, getter, setter = "null", valueType;
  if (r.kind == "ATTR" || r.kind == "DERIVED" || r.kind == "CHAR_ATTR") {
    const std::string en = r.type == "INT" ? enum_of(f) : "";
    const bool flag = r.type == "BOOL" || is_int_flag(t, r);
    kind = r.kind == "DERIVED" ? "DERIVED" : "ATTRIBUTE";
    getter = flag ? flag_getter(f) : "get" + cap(f);
    static const std::map<std::string, std::string> boxed = {
        {"INT", "Integer"}, {"BOOL", "Boolean"}, {"STRING", "String"}, {"REAL", "Double"}, {"CHAR", "Character"}};
    valueType = flag ? "Boolean" : en.empty() ? boxed.at(r.type) : en;
    if (r.kind != "DERIVED")
      setter = "(e, v) -> ((" + jt + ") e)." + (flag ? flag_setter(f) : "set" + cap(f)) + "((" + valueType + ") v)";
  } else if (r.kind == "REF") {
    kind = "REFERENCE";
    getter = "get" + cap(f);
    if (r.target == "MultiplicityType") {
      valueType = "Multiplicity";
    } else if (is_element(r.target)) {
      valueType = java_name(r.target);
    } else {
      valueType = "Integer";
    }
    setter = "(e, v) -> { if (v == null) { ((" + jt + ") e).clear" + cap(f) + "(); } else { ((" + jt + ") e).set" + cap(f) +
             "((" + valueType + ") v); } }";
  } else {
    kind = "MULTI_VALUED";
    getter = "get" + cap(f);
    valueType = r.kind == "STRINGS" ? "String" : java_name(r.target);
  }
  out << "            new MetaFeature(\"" << f << "\", ElementType." << constant(t.name) << ", MetaFeature.Kind." << kind << ", "
      << valueType << ".class, e -> ((" << jt << ") e)." << getter << "(), " << setter << "),\n";
}

bool write_wrappers(const std::string& dir) {
  std::ofstream out(dir + "/Wrappers.java");
  out << "// Generated from the class description; do not edit.\npackage com.orvo.mof;\n\n"
         "import java.util.List;\n\n"
         "/** The implementation classes of the element types and the tables binding each feature to its natives. */\n"
         "final class Wrappers {\n    private Wrappers() {}\n\n";
  for (const Type& t : types) {
    if (t.abstract) continue;
    out << "    /** A wrapper of a {@code " << t.name << "}. */\n    static final class " << t.java << "Impl extends ElementBase implements "
        << t.java << " {\n        " << t.java << "Impl(int handle) {\n            super(handle);\n        }\n\n"
        << "        @Override\n        public ElementType elementType() {\n            return ElementType." << constant(t.name)
        << ";\n        }\n    }\n\n";
  }
  out << "    /** A new wrapper of the handle of an element of the type with that code. */\n"
         "    static Element wrap(int code, int handle) {\n        switch (code) {\n";
  for (const Type& t : types)
    if (!t.abstract) out << "        case " << t.code << ":\n            return new " << t.java << "Impl(handle);\n";
  out << "        default:\n            throw new IllegalArgumentException(\"no concrete element type has code \" + code);\n"
         "        }\n    }\n\n";
  // casts, init, find_all by code
  auto table = [&](const std::string& iface, const std::string& name, auto entry) {
    out << "    static final " << iface << "[] " << name << " = {\n";
    for (const Type& t : types) out << "        " << entry(t) << ",\n";
    out << "    };\n\n";
  };
  table("Access.IntGet", "CAST", [](const Type& t) { return native(t, "cast"); });
  table("Access.IntGet", "INIT", [](const Type& t) { return raw(t) + "::xinit" + t.cname; });
  table("Access.Query", "FIND_ALL", [](const Type& t) { return native(t, "find_all"); });
  static const std::map<std::string, std::string> find_iface = {{"string", "Access.FindText"},  {"integer", "Access.FindInt"},
                                                                {"text", "Access.FindInt"},     {"boolean", "Access.FindFlag"},
                                                                {"real", "Access.FindReal"},    {"char", "Access.FindChar"}};
  for (const auto& entry : find_iface) {
    const std::string& kind = entry.first;
    table(entry.second, "FIND_" + constant(kind), [&](const Type& t) -> std::string {
      if (!t.finds.count(kind)) return "null";
      return native(t, kind == "char" ? "find_char" : "find_" + kind);
    });
  }
  // views
  for (const Type& t : types)
    for (const Row& r : t.rows)
      if (r.kind == "MULTI" || r.kind == "MULTI_LOC" || r.kind == "MULTI_RO" || r.kind == "STRINGS") write_view(out, t, r);
  out << "\n    /** The features each type declares itself, by code. */\n    static final List<List<MetaFeature>> FEATURES = List.of(\n";
  for (size_t i = 0; i < types.size(); ++i) {
    const Type& t = types[i];
    out << "        List.of(\n";
    std::ostringstream rows;
    for (const Row& r : t.rows)
      if (r.kind != "CONSTRUCT" && r.kind != "OP") write_meta_feature(rows, t, r);
    std::string s = rows.str();
    if (!s.empty()) s.erase(s.size() - 2, 1);  // the last comma
    out << s << "        )" << (i + 1 < types.size() ? ",\n" : "\n");
  }
  out << "    );\n}\n";
  return bool(out);
}

// ---- ExtentCreation: the typed creators ----

bool write_creation(const std::string& dir) {
  std::ofstream out(dir + "/ExtentCreation.java");
  out << "// Generated from the class description; do not edit.\npackage com.orvo.mof;\n\n"
         "/** The typed creators of an extent: one per concrete element type, taking the values of its construct list. */\n"
         "public abstract class ExtentCreation {\n    ExtentCreation() {}\n\n"
         "    abstract int id();\n\n"
         "    abstract <T extends Element> T newElement(Class<T> type);\n\n"
         "    /** This extent, checked usable (not dropped). */\n    abstract ExtentCreation usable();\n\n"
      << builder_starts();
  for (const Type& t : types) {
    if (t.abstract) continue;
    const Row* construct = nullptr;
    for (const Row& r : t.rows)
      if (r.kind == "CONSTRUCT") construct = &r;
    if (!construct) continue;
    std::string sig, args, pre, post, undo, checks;
    std::vector<std::string> tags;
    for (size_t i = 1; i < construct->params.size(); ++i) {
      const Param& p = construct->params[i];
      const Found feature = construct_feature(t, p.name);
      const Row& fr = *feature.row;
      const std::string n = fr.feature;
      std::string jt = java_value_type(p.type), arg = n;
      const std::string en = fr.kind == "ATTR" && fr.type == "INT" ? enum_of(n) : "";
      if (!en.empty()) {
        jt = en;
        arg = n + ".code()";
        checks += "        java.util.Objects.requireNonNull(" + n + ", \"" + n + "\");\n";
      } else if (fr.kind == "REF" && fr.target == "MultiplicityType") {
        jt = "Multiplicity";
        pre += "        int " + n + "Record = Access.multiplicityRecord(id(), " + n + ");\n";
        arg = n + "Record";
        undo += "            Access.discard(" + n + "Record);\n";
      } else if (fr.kind == "REF" && is_element(fr.target)) {
        jt = java_name(fr.target);
        arg = "Access.handleOf(" + n + ")";
      } else if (fr.kind == "MULTI" || fr.kind == "MULTI_LOC") {
        jt = "java.util.List<" + java_name(fr.target) + ">";
        pre += "        int " + n + "List = Access.collectionOf(" + n + ", " + std::to_string(type(fr.target).code) + ");\n";
        arg = n + "List";
        post += "        Access.releaseQuietly(" + n + "List);\n";
      } else if (n == "name" && feature.owner->name == "ModelElement") {
        // a model element's name is required: "" names it nothing, null is a mistake
        checks += "        java.util.Objects.requireNonNull(name, \"name\");\n";
      }
      sig += std::string(sig.empty() ? "" : ", ") + jt + " " + n;
      args += ", " + arg;
      const bool none = fr.kind == "REF" || fr.kind == "MULTI" || fr.kind == "MULTI_LOC";
      const bool required = n == "name" && feature.owner->name == "ModelElement";
      tags.push_back("@param " + n + " the {@code " + n + "}" +
                     (none ? ", or null for none" : required ? ", not null" : jt == "String" ? "; null holds no text" : ""));
    }
    tags.push_back("@return the new " + t.name);
    const bool named = checks.find("(name, ") != std::string::npos;
    if (!checks.empty())
      tags.push_back(std::string("@throws NullPointerException for a null ") + (named ? "name or " : "") +
                     "enumeration literal (nothing is created then)");
    tags.push_back("@throws RepositoryException when the repository rejects a value (nothing is set then)");
    doc(out, "Creates " + article(t.name) + " in this extent with the values of its construct list.", tags);
    // A refused construct leaves nothing behind: the new element and its
    // records go again (where the library can delete).
    out << "    public " << t.java << " create" << cap(t.name) << "(" << sig << ") {\n" << checks << "        " << t.java << " created = newElement("
        << t.java << ".class);\n" << pre << "        try {\n            Access.run(created.handle(), h -> " << native_call(t, "construct")
        << "(h" << args << "));\n        } catch (RuntimeException refused) {\n            Access.discard(created.handle());\n" << undo
        << "            throw refused;\n        }" << (post.empty() ? "" : " finally {\n    " + post + "        }") << "\n        return created;\n    }\n\n";
  }
  out << "}\n";
  return bool(out);
}

}  // namespace
}  // namespace gen_mof

using namespace gen_mof;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_mof <output directory>\n");
    return 2;
  }
  collect();
  const std::string dir = argv[1];
  bool ok = write_element_type(dir) && write_wrappers(dir) && write_creation(dir);
  for (const Type& t : types)
    if (has_builder(t)) ok = ok && write_builder(dir, t);
  for (const Enumeration& e : enumerations) ok = ok && write_enumeration(dir, e);
  for (const Type& t : types) ok = ok && write_interface(dir, t);
  if (!ok) {
    std::fprintf(stderr, "gen_mof: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
