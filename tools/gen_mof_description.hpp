// The class description as the Java generator reads it (gen_mof): the
// element types with their rows, the enumerations, and the tables that say
// what the rows alone do not (MODEL_CONSTRUCT_ALIASES, MODEL_OPERATION_TYPES,
// MODEL_INT_FLAGS, MODEL_BUILDER_DEFAULTS); with the Java names made from
// them.  Shared by gen_mof.cpp (interfaces, tables, creators) and
// gen_mof_builders.cpp.
#ifndef GEN_MOF_DESCRIPTION_HPP
#define GEN_MOF_DESCRIPTION_HPP

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace gen_mof {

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

struct Enumeration {
  std::string name, doc;
  std::vector<std::string> attributes, literals;
};

// What an operation answers, and what its int parameters and result are
// (PLAIN when not listed), by "Class.operation".
struct OperationTypes {
  std::string doc;
  std::map<std::string, std::string> what;  // by parameter name, "result" for the result
  std::map<std::string, std::string> docs;  // what a parameter is, where the row says
};

// A feature row with the type that declares it; no row when none has it.
struct Found {
  const Type* owner = nullptr;
  const Row* row = nullptr;
};

extern std::vector<Type> types;
extern std::vector<Enumeration> enumerations;
extern std::map<std::string, OperationTypes> operation_types;
extern std::map<std::string, std::string> builder_defaults;  // by "Class.feature"

// Reads the description into the tables above.
void collect();
[[noreturn]] void broken(const std::string& what);

Type& type(const std::string& name);
bool is_element(const std::string& target);
bool is_a(const Type& t, const std::string& super);
// A feature row of the type or of one of its supertypes (depth first).
Found find_feature(const Type& t, const std::string& feature);
// The feature a construct parameter of the type sets: its alias, or the feature of its own name.
Found construct_feature(const Type& t, const std::string& param);
// The enumeration whose codes an int attribute holds, or "".
std::string enum_of(const std::string& feature);
// An INT attribute the description says holds a flag (MODEL_INT_FLAGS).
bool is_int_flag(const Type& owner, const Row& r);

// ---- names ----
std::vector<std::string> split(const std::string& s);
std::string java_name(const std::string& name);
std::string cap(const std::string& s);
std::string camel(const std::string& s);
std::string constant(const std::string& name);
std::string flag_getter(const std::string& f);
std::string flag_setter(const std::string& f);
std::string java_value_type(const std::string& t);
std::string access_kind(const std::string& t);
std::string raw(const Type& t);
std::string native(const Type& t, const std::string& what);
std::string native_call(const Type& t, const std::string& what);
std::string article(const std::string& word);
std::string inner(const std::string& what);
bool starts(const std::string& s, const std::string& prefix);
// A javadoc comment of a member: the text, then the tags.
void doc(std::ostream& out, const std::string& text, const std::vector<std::string>& tags = {});

// ---- gen_mof_builders.cpp ----
bool has_builder(const Type& t);
// The methods of ExtentCreation that start the builders.
std::string builder_starts();
bool write_builder(const std::string& dir, const Type& t);

}  // namespace gen_mof

#endif
