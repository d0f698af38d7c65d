// Writes the generated part of the Java API, package com.orvo.mof, from the
// class description: one interface per element class (typed getters, setters,
// live views of multi-valued features, the operations), the ElementType enum,
// the package-private tables that bind each feature to its native methods
// (Wrappers), the typed creators of an extent (ExtentCreation), and the
// enumerations of include/model_description.h.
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

#include "model_shapes.h"  // the description and the row selectors

namespace {

struct Param {
  std::string type, name;  // INT, BOOL, STRING, REAL, CHAR
};

struct Row {
  std::string kind, feature, type, target;  // type: INT... for attributes; target for references
  std::string opposite;                      // the feature at the other end of a link
  std::vector<Param> params;                 // CONSTRUCT and OP
  std::string op, result;                    // OP
};

struct Type {
  std::string name, cname, java;
  int code = 0;
  bool abstract = false;
  std::vector<std::string> supers;
  std::vector<Row> rows;
  std::set<std::string> finds;
};

std::vector<Type> types;
std::map<std::string, size_t> index_of;

std::string trim(std::string s) {
  size_t b = s.find_first_not_of(" \t\n"), e = s.find_last_not_of(" \t\n");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  bool quoted = false;  // a comma in a "text" separates nothing
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (c == '(' && !quoted) ++depth;
    if (c == ')' && !quoted) --depth;
    if (c == ',' && depth == 0 && !quoted) {
      out.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!trim(cur).empty()) out.push_back(trim(cur));
  return out;
}

std::vector<Param> params_of(const std::string& text) {
  std::vector<Param> out;
  for (const std::string& p : split(text)) {
    size_t open = p.find('(');
    out.push_back({p.substr(0, open), p.substr(open + 1, p.size() - open - 2)});
  }
  return out;
}

// Java names of the classes that would clash with java.lang.
std::string java_name(const std::string& name) {
  static const std::map<std::string, std::string> renamed = {
      {"any", "AnyValue"}, {"Class", "MofClass"}, {"Package", "MofPackage"}, {"Exception", "MofException"}};
  auto it = renamed.find(name);
  return it == renamed.end() ? name : it->second;
}

void add_type(const char* name, const char* cname, int code, const char* abs, const char* supers) {
  Type t;
  t.name = name;
  t.cname = cname;
  t.java = java_name(name);
  t.code = code;
  t.abstract = std::string(abs) == "abstract";
  std::string s = supers;
  for (const std::string& super : split(s.substr(1, s.size() - 2)))
    if (super != "none") t.supers.push_back(super);
  index_of[t.name] = types.size();
  types.push_back(t);
}

Type& type(const std::string& name) { return types[index_of.at(name)]; }

void add_row(const char* j, const char* kind, const char* feature, const char* t, const char* target,
             const char* opposite = "none") {
  Row r;
  r.kind = kind;
  r.feature = feature;
  r.type = t;
  r.target = target;
  r.opposite = opposite;
  type(j).rows.push_back(r);
}

void add_find(const char* j, const char* kind) { type(j).finds.insert(kind); }

void add_construct(const char* j, const char* params) {
  Row r;
  r.kind = "CONSTRUCT";
  r.params = params_of(params);
  type(j).rows.push_back(r);
}

void add_op(const char* j, const char* result, const char* op, const char* params) {
  Row r;
  r.kind = "OP";
  r.result = result;
  r.op = op;
  r.params = params_of(params);
  type(j).rows.push_back(r);
}

struct Enumeration {
  std::string name, doc;
  std::vector<std::string> attributes, literals;
};

std::vector<Enumeration> enumerations;

// MODEL_CONSTRUCT_ALIASES: the feature a construct parameter sets, by class and parameter.
std::map<std::string, std::map<std::string, std::string>> aliases;

// MODEL_OPERATION_TYPES: what an operation answers, and what its int
// parameters and result are (PLAIN when not listed), by "Class.operation".
struct OperationTypes {
  std::string doc;
  std::map<std::string, std::string> what;  // by parameter name, "result" for the result
  std::map<std::string, std::string> docs;  // what a parameter is, where the row says
};
std::map<std::string, OperationTypes> operation_types;

// MODEL_INT_FLAGS: int attributes holding a flag, as "Class.attribute".
std::set<std::string> int_flags;

// MODEL_BUILDER_DEFAULTS: a builder's value of a feature not named, by "Class.feature".
std::map<std::string, std::string> builder_defaults;

void add_operation_types(const char* cls, const char* op, const char* doc, const char* pairs) {
  OperationTypes& o = operation_types[std::string(cls) + "." + op];
  o.doc = doc;
  for (const std::string& pair : split(pairs)) {
    std::vector<std::string> parts = split(pair.substr(1, pair.size() - 2));
    o.what[parts.at(0)] = parts.at(1);
    if (parts.size() > 2) o.docs[parts[0]] = parts[2].substr(1, parts[2].size() - 2);
  }
}

void add_enumeration(const char* name, const char* doc, const char* attributes, const char* literals) {
  auto list = [](std::string s) { return split(s.substr(1, s.size() - 2)); };
  enumerations.push_back({name, doc, list(attributes), list(literals)});
}

#define GM_ROW(E, J, C, kind, ...) \
  MODEL_ROW_SELECT(kind, (ATTR, DERIVED, CHAR_ATTR, REF, MULTI, MULTI_LOC, MULTI_RO, STRINGS, FIND, FIND_CHAR, \
                          CONSTRUCT, OP), GM_ROW_)(J, __VA_ARGS__)
#define GM_ROW_ATTR(J, f, fj, T) add_row(#J, "ATTR", #f, #T, "");
#define GM_ROW_DERIVED(J, f, fj, T) add_row(#J, "DERIVED", #f, #T, "");
#define GM_ROW_CHAR_ATTR(J, f, fj) add_row(#J, "CHAR_ATTR", #f, "CHAR", "");
#define GM_ROW_REF(J, f, fj, target, opposite) add_row(#J, "REF", #f, "", #target, #opposite);
#define GM_ROW_MULTI(J, f, fj, target, opposite) add_row(#J, "MULTI", #f, "", #target, #opposite);
#define GM_ROW_MULTI_LOC(J, f, fj, target, opposite) add_row(#J, "MULTI_LOC", #f, "", #target, #opposite);
#define GM_ROW_MULTI_RO(J, f, fj, target, opposite) add_row(#J, "MULTI_RO", #f, "", #target, #opposite);
#define GM_ROW_STRINGS(J, f, fj) add_row(#J, "STRINGS", #f, "STRING", "");
#define GM_ROW_FIND(J, kind, T) add_find(#J, #kind);
#define GM_ROW_FIND_CHAR(J, ...) add_find(#J, "char");
#define GM_ROW_CONSTRUCT(J, ...) add_construct(#J, #__VA_ARGS__);
#define GM_ROW_OP(J, R, op, ...) add_op(#J, #R, #op, #__VA_ARGS__);

void collect() {
#define GM_ENUM(name, doc, attributes, literals) add_enumeration(#name, doc, #attributes, #literals);
  MODEL_ENUMERATIONS(GM_ENUM)
  MODEL_TYPE_CODE_KINDS(GM_ENUM)
#define GM_ALIAS(cls, param, feature) aliases[#cls][#param] = #feature;
  MODEL_CONSTRUCT_ALIASES(GM_ALIAS)
#define GM_OPERATION_TYPES(cls, op, doc, ...) add_operation_types(#cls, #op, doc, #__VA_ARGS__);
  MODEL_OPERATION_TYPES(GM_OPERATION_TYPES)
#define GM_INT_FLAG(cls, attribute) int_flags.insert(#cls "." #attribute);
  MODEL_INT_FLAGS(GM_INT_FLAG)
#define GM_BUILDER_DEFAULT(cls, feature, value) builder_defaults[#cls "." #feature] = #value;
  MODEL_BUILDER_DEFAULTS(GM_BUILDER_DEFAULT)
#define GM_TYPE(ctx, J, C, code, abs, supers) add_type(#J, #C, code, #abs, #supers);
  MODEL_ELEMENT_TYPES(GM_TYPE, _)
#define GM_ROWS(ctx, J, C, ...) MODEL_##J(GM_ROW, _, J, C)
  MODEL_ELEMENT_TYPES(GM_ROWS, _)
}

// ---- names ----

std::string cap(const std::string& s) {
  std::string out;
  bool up = true;
  for (char c : s) {
    if (c == '_') {
      up = true;
      continue;
    }
    out += up ? char(std::toupper(static_cast<unsigned char>(c))) : c;
    up = false;
  }
  return out;
}

std::string camel(const std::string& s) {
  std::string c = cap(s);
  c[0] = char(std::tolower(static_cast<unsigned char>(c[0])));
  return c;
}

std::string constant(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (i && std::isupper(static_cast<unsigned char>(c)) && !std::isupper(static_cast<unsigned char>(name[i - 1])))
      out += '_';
    out += char(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

bool is_flag_name(const std::string& f) { return f.size() > 2 && f.compare(0, 2, "is") == 0; }

// isRoot -> isRoot / setRoot; is_ordered -> isOrdered / setOrdered
std::string flag_getter(const std::string& f) { return is_flag_name(f) ? camel(f) : "is" + cap(f); }
std::string flag_setter(const std::string& f) {
  return is_flag_name(f) ? "set" + cap(f.substr(f[2] == '_' ? 3 : 2)) : "set" + cap(f);
}

// The enumeration whose codes an int attribute holds, or "".
std::string enum_of(const std::string& feature) {
  for (const Enumeration& e : enumerations)
    for (const std::string& a : e.attributes)
      if (a == feature) return e.name;
  return "";
}

std::string java_value_type(const std::string& t) {
  if (t == "INT") return "int";
  if (t == "BOOL") return "boolean";
  if (t == "STRING") return "String";
  if (t == "REAL") return "double";
  if (t == "CHAR") return "char";
  return "int";
}

// Access's method for one value kind: integer, flag, text, real, character.
std::string access_kind(const std::string& t) {
  if (t == "INT") return "Integer";
  if (t == "BOOL") return "Flag";
  if (t == "STRING") return "Text";
  if (t == "REAL") return "Real";
  return "Character";
}

std::string raw(const Type& t) { return "com.orvo.Model." + t.name; }
std::string native(const Type& t, const std::string& what) { return raw(t) + "::x" + t.cname + "_" + what; }
std::string native_call(const Type& t, const std::string& what) { return raw(t) + ".x" + t.cname + "_" + what; }

std::string article(const std::string& word) {
  return std::string(std::string("AEIOU").find(word[0]) != std::string::npos ? "an " : "a ") + word;
}

bool is_element(const std::string& target) { return index_of.count(target) != 0; }

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "gen_mof: inconsistent class description: %s\n", what.c_str());
  std::exit(1);
}

// A feature row of the type or of one of its supertypes (depth first), with
// the type that declares it; no row when none has it.
struct Found {
  const Type* owner = nullptr;
  const Row* row = nullptr;
};

Found find_feature(const Type& t, const std::string& feature) {
  for (const Row& r : t.rows)
    if (r.kind != "CONSTRUCT" && r.kind != "OP" && r.feature == feature) return {&t, &r};
  for (const std::string& s : t.supers) {
    Found f = find_feature(type(s), feature);
    if (f.row) return f;
  }
  return {};
}

// The feature a construct parameter of the type sets: its alias, or the feature of its own name.
Found construct_feature(const Type& t, const std::string& param) {
  std::string feature = param;
  auto c = aliases.find(t.name);
  if (c != aliases.end() && c->second.count(param)) feature = c->second.at(param);
  Found f = find_feature(t, feature);
  if (!f.row) broken("construct parameter " + param + " of " + t.name + " sets no feature (MODEL_CONSTRUCT_ALIASES)");
  return f;
}

// "ELEMENT(ModelElement)" -> "ModelElement"
std::string inner(const std::string& what) {
  size_t open = what.find('(');
  return open == std::string::npos ? "" : what.substr(open + 1, what.size() - open - 2);
}

bool starts(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// An INT attribute the description says holds a flag (MODEL_INT_FLAGS).
bool is_int_flag(const Type& owner, const Row& r) { return r.type == "INT" && int_flags.count(owner.name + "." + r.feature); }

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

void doc(std::ostream& out, const std::string& text, const std::vector<std::string>& tags = {}) {
  out << "    /**\n     * " << text << "\n";
  if (!tags.empty()) out << "     *\n";
  for (const auto& t : tags) out << "     * " << t << "\n";
  out << "     */\n";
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
    tags.push_back("@return " + types_of.doc + ", empty when there is none");
  } else if (starts(result, "COLLECTION(")) {
    const std::string target = query_type.empty() ? java_name(inner(result)) : "T";
    rt = "java.util.List<" + target + ">";
    call = "Access.query(handle(), " + lambda + ", " + (query_type.empty() ? target + ".class" : query_type) + ")";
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

// ---- the builders ----

// Types whose builders are written by hand, with steps of their own (the
// ends of an association, the parameters of an operation, an attribute's
// short form): Extent.attribute, association, operation.
const std::set<std::string> kHandWrittenBuilders = {"Attribute", "Association", "Operation"};

bool is_a(const Type& t, const std::string& super) {
  if (t.name == super) return true;
  for (const std::string& s : t.supers)
    if (is_a(type(s), super)) return true;
  return false;
}

// The features of a type a builder can name, supertypes' first (depth
// first), each once, with the type declaring each.
void builder_features(const Type& t, std::vector<Found>& out, std::set<std::string>& seen) {
  for (const std::string& s : t.supers) builder_features(type(s), out, seen);
  for (const Row& r : t.rows) {
    const bool value = r.kind == "ATTR" || r.kind == "CHAR_ATTR" || r.kind == "REF";
    const bool items = r.kind == "MULTI" || r.kind == "MULTI_LOC" || r.kind == "STRINGS";
    // the container is the owner's to set (addTo), from the other end
    if (!(value || items) || r.opposite == "contents" || !seen.insert(r.feature).second) continue;
    out.push_back({&t, &r});
  }
}

bool has_builder(const Type& t) {
  if (t.abstract || kHandWrittenBuilders.count(t.name)) return false;
  for (const Row& r : t.rows)
    if (r.kind == "CONSTRUCT") return true;
  return false;
}

std::string builder_name(const Type& t) { return t.java + "Builder"; }

// The Java type a builder takes for one value of a feature, and how the
// element's own setter is named.
struct BuilderValue {
  std::string java, setter, zero;
};

BuilderValue builder_value(const Found& f) {
  const Row& r = *f.row;
  if (r.kind == "REF") {
    if (r.target == "MultiplicityType") return {"Multiplicity", "set" + cap(r.feature), "Multiplicity.ONE"};
    if (is_element(r.target)) return {java_name(r.target), "set" + cap(r.feature), "null"};
    return {"int", "set" + cap(r.feature), "0"};
  }
  if (r.kind == "CHAR_ATTR") return {"char", "set" + cap(r.feature), "'\\0'"};
  if (is_int_flag(*f.owner, r)) return {"boolean", flag_setter(r.feature), "false"};
  const std::string en = r.type == "INT" ? enum_of(r.feature) : "";
  if (!en.empty()) {
    const Enumeration* e = nullptr;
    for (const Enumeration& x : enumerations)
      if (x.name == en) e = &x;
    std::string first;
    for (char c : e->literals.at(0)) first += char(std::toupper(static_cast<unsigned char>(c)));
    return {en, "set" + cap(r.feature), en + "." + first};
  }
  const std::string jt = java_value_type(r.type);
  const std::string zero = jt == "boolean" ? "false" : jt == "String" ? "\"\"" : jt == "double" ? "0.0" : "0";
  return {jt, r.type == "BOOL" ? flag_setter(r.feature) : "set" + cap(r.feature), zero};
}

// Starts of the builders, one per type, as methods of ExtentCreation.
std::string builder_starts() {
  std::ostringstream out;
  for (const Type& t : types) {
    if (!has_builder(t)) continue;
    const bool named = is_a(t, "ModelElement");
    doc(out, "Starts " + article(t.name) + ": name its values (MOF's defaults for the others), then {@code " +
                 (named ? "addTo(namespace)" : "build()") + "}; see {@link " + builder_name(t) + "}.",
        {named ? "@param name the name, not null" : "", "@return the builder",
         "@throws IllegalStateException when this extent was dropped"});
    out << "    public " << builder_name(t) << " new" << cap(t.name) << "(" << (named ? "String name" : "") << ") {\n"
        << "        return new " << builder_name(t) << "(usable()" << (named ? ", java.util.Objects.requireNonNull(name, \"name\")" : "")
        << ");\n    }\n\n";
  }
  std::string text = out.str();
  // a record's start takes no name: drop the empty @param line
  for (size_t at; (at = text.find("     * \n     * @return")) != std::string::npos;) text.erase(at, 8);
  return text;
}

bool write_builder(const std::string& dir, const Type& t) {
  const std::string b = builder_name(t);
  const bool named = is_a(t, "ModelElement");
  const Row* construct = nullptr;
  for (const Row& r : t.rows)
    if (r.kind == "CONSTRUCT") construct = &r;
  std::set<std::string> constructed;  // the features the construct list sets
  std::vector<std::string> args;
  for (size_t i = 1; i < construct->params.size(); ++i) {
    const std::string f = construct_feature(t, construct->params[i].name).row->feature;
    constructed.insert(f);
    args.push_back(camel(f));
  }
  std::vector<Found> features;
  std::set<std::string> seen;
  builder_features(t, features, seen);

  std::ofstream out(dir + "/" + b + ".java");
  std::ostringstream fields, methods, defaults;
  for (const Found& f : features) {
    const Row& r = *f.row;
    const std::string m = camel(r.feature);
    const bool items = r.kind == "MULTI" || r.kind == "MULTI_LOC" || r.kind == "STRINGS";
    const std::string item = r.kind == "STRINGS" ? "String" : items ? java_name(r.target) : "";
    const std::string about = "the {@code " + r.feature + "} of " + f.owner->name;
    if (items) {
      doc(methods, "Adds to " + about + (r.feature == "contents" ? " (each moves out of its old container)" : "") + ".",
          {"@param items the " + std::string(r.kind == "STRINGS" ? "texts" : "elements") + ", in order", "@return this builder"});
      methods << "    public " << b << " " << m << "(" << item << "... items) {\n"
              << "        java.util.List<" << item << "> list = Building.listOf(\"" << r.feature << "\", items);\n";
      if (constructed.count(r.feature)) {
        fields << "    private final java.util.List<" << item << "> " << m << " = new java.util.ArrayList<>();\n";
        methods << "        this." << m << ".addAll(list);\n";
      } else {
        methods << "        steps.add(e -> e.get" << cap(r.feature) << "().addAll(list));\n";
      }
      methods << "        return this;\n    }\n\n";
      continue;
    }
    if (named && r.feature == "name" && f.owner->name == "ModelElement") {
      fields << "    private final String name;\n";  // given at the start
      continue;
    }
    const BuilderValue v = builder_value(f);
    const bool reference = v.java != "int" && v.java != "boolean" && v.java != "char" && v.java != "double" && v.java != "String";
    auto d = builder_defaults.find(f.owner->name + "." + r.feature);
    const std::string value = d != builder_defaults.end() ? d->second : v.zero;
    std::string given = "value";
    std::string tag = "@param value the value";
    if (reference) tag += ", not null";
    if (v.java == "String") tag += "; null holds no text";
    doc(methods, "Gives " + about + (constructed.count(r.feature) ? " (default " + (value == "null" ? std::string("none") : "{@code " + value + "}") + ")" : "") + ".",
        {tag, "@return this builder"});
    methods << "    public " << b << " " << m << "(" << v.java << " value) {\n";
    if (reference) methods << "        java.util.Objects.requireNonNull(value, \"" << r.feature << "\");\n";
    if (constructed.count(r.feature)) {
      fields << "    private " << v.java << " " << m << " = " << value << ";\n";
      methods << "        this." << m << " = " << given << ";\n";
      if (value != "null" && value != v.zero) defaults << (defaults.tellp() ? ", " : "") << r.feature << " " << value;
    } else {
      methods << "        steps.add(e -> e." << v.setter << "(value));\n";
    }
    methods << "        return this;\n    }\n\n";
  }
  if (is_a(t, "BehavioralFeature")) {
    doc(methods, "Adds an in parameter of exactly one value.",
        {"@param name the parameter's name", "@param type its type", "@return this builder"});
    methods << "    public " << b << " parameter(String name, Classifier type) {\n"
            << "        return parameter(name, DirectionKind.IN_DIR, type, Multiplicity.ONE);\n    }\n\n";
    doc(methods, "Adds a parameter.",
        {"@param name the parameter's name", "@param direction in, out, inout or return", "@param type its type",
         "@param multiplicity its multiplicity", "@return this builder"});
    methods << "    public " << b << " parameter(String name, DirectionKind direction, Classifier type, Multiplicity multiplicity) {\n"
            << "        Building.Parameter p = new Building.Parameter(name, direction, type, multiplicity);\n"
            << "        steps.add(e -> Building.addParameter(extent, e, p));\n        return this;\n    }\n\n";
  }

  out << "// Generated from the class description; do not edit.\npackage com.orvo.mof;\n\n"
      << "/**\n * Builds " << article(t.name) << ", each value named: {@code extent.new" << cap(t.name) << "("
      << (named ? "\"A\"" : "") << ")...." << (named ? "addTo(namespace)" : "build()") << "}.\n"
      << " * A value not named gets MOF's default: false, 0, no text, the first literal, none, exactly one"
      << (defaults.tellp() ? std::string("; here ") + defaults.str() : std::string()) << ".\n"
      << " * The values of the construct list are given at creation, the others set after it in the order named;\n"
      << " * when the repository refuses a step, what the builder made goes again (where the library can delete),\n"
      << " * elements it took into its contents left without a container.\n */\n"
      << "public final class " << b << " {\n    private final ExtentCreation extent;\n"
      << "    private final java.util.List<java.util.function.Consumer<" << t.java << ">> steps = new java.util.ArrayList<>();\n"
      << fields.str() << "\n    " << b << "(ExtentCreation extent" << (named ? ", String name" : "") << ") {\n"
      << "        this.extent = extent;\n" << (named ? "        this.name = name;\n" : "") << "    }\n\n" << methods.str();
  // build and addTo
  std::string call;
  for (size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + args[i];
  out << "    /**\n     * Creates the " << t.name << " with the values named" << (named ? ", in no namespace" : "") << ".\n     *\n"
      << "     * @return the new " << t.name << "\n     * @throws RepositoryException when the repository refuses a value (nothing is left then)\n     */\n"
      << "    public " << t.java << " build() {\n        " << t.java << " e = extent.create" << cap(t.name) << "(" << call << ");\n"
      << "        try {\n            for (java.util.function.Consumer<" << t.java << "> step : steps) {\n"
      << "                step.accept(e);\n            }\n        } catch (RuntimeException refused) {\n"
      << "            Building.discard(e);\n            throw refused;\n        }\n        return e;\n    }\n";
  if (named) {
    out << "\n    /**\n     * Creates the " << t.name << " with the values named and adds it to the namespace's contents.\n     *\n"
        << "     * @param owner the namespace\n     * @return the new " << t.name << "\n"
        << "     * @throws RepositoryException when the repository refuses a value or the owner (nothing is left then)\n     */\n"
        << "    public " << t.java << " addTo(Namespace owner) {\n        java.util.Objects.requireNonNull(owner, \"owner\");\n"
        << "        " << t.java << " e = build();\n        try {\n            owner.getContents().add(e);\n"
        << "        } catch (RuntimeException refused) {\n            Building.discard(e);\n            throw refused;\n        }\n"
        << "        return e;\n    }\n";
  }
  out << "}\n";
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
