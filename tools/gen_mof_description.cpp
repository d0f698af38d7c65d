// Reads the class description for the Java generator (gen_mof_description.hpp).
#include "gen_mof_description.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "model_shapes.h"  // the description and the row selectors

namespace gen_mof {

std::vector<Type> types;
std::vector<Enumeration> enumerations;
std::map<std::string, OperationTypes> operation_types;
std::map<std::string, std::string> builder_defaults;

namespace {

std::map<std::string, size_t> index_of;

std::string trim(std::string s) {
  size_t b = s.find_first_not_of(" \t\n"), e = s.find_last_not_of(" \t\n");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::vector<Param> params_of(const std::string& text) {
  std::vector<Param> out;
  for (const std::string& p : split(text)) {
    size_t open = p.find('(');
    out.push_back({p.substr(0, open), p.substr(open + 1, p.size() - open - 2)});
  }
  return out;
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

// MODEL_CONSTRUCT_ALIASES: the feature a construct parameter sets, by class and parameter.
std::map<std::string, std::map<std::string, std::string>> aliases;

// MODEL_INT_FLAGS: int attributes holding a flag, as "Class.attribute".
std::set<std::string> int_flags;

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

}  // namespace

Type& type(const std::string& name) { return types[index_of.at(name)]; }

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

// Java names of the classes that would clash with java.lang.
std::string java_name(const std::string& name) {
  static const std::map<std::string, std::string> renamed = {
      {"any", "AnyValue"}, {"Class", "MofClass"}, {"Package", "MofPackage"}, {"Exception", "MofException"}};
  auto it = renamed.find(name);
  return it == renamed.end() ? name : it->second;
}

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
  return std::string(std::string("AEIOUaeiou").find(word[0]) != std::string::npos ? "an " : "a ") + word;
}

bool is_element(const std::string& target) { return index_of.count(target) != 0; }

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "gen_mof: inconsistent class description: %s\n", what.c_str());
  std::exit(1);
}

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

bool is_a(const Type& t, const std::string& super) {
  if (t.name == super) return true;
  for (const std::string& s : t.supers)
    if (is_a(type(s), super)) return true;
  return false;
}

void doc(std::ostream& out, const std::string& text, const std::vector<std::string>& tags) {
  out << "    /**\n     * " << text << "\n";
  if (!tags.empty()) out << "     *\n";
  for (const auto& t : tags) out << "     * " << t << "\n";
  out << "     */\n";
}

}  // namespace gen_mof
