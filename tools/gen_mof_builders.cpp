// The builders of the Java API, one class per element type, generated from
// the class description: each value named, MOF's defaults for the others.
#include <cctype>
#include <fstream>
#include <sstream>

#include "gen_mof_description.hpp"

namespace gen_mof {
namespace {

// Types whose builders are written by hand, with steps of their own (the
// ends of an association, the parameters of an operation, an attribute's
// short form): Extent.attribute, association, operation.
const std::set<std::string> kHandWrittenBuilders = {"Attribute", "Association", "Operation"};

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

}  // namespace

bool has_builder(const Type& t) {
  if (t.abstract || kHandWrittenBuilders.count(t.name)) return false;
  for (const Row& r : t.rows)
    if (r.kind == "CONSTRUCT") return true;
  return false;
}

// Starts of the builders, one per type, as methods of ExtentCreation.
std::string builder_starts() {
  std::ostringstream out;
  for (const Type& t : types) {
    if (!has_builder(t)) continue;
    const bool named = is_a(t, "ModelElement");
    std::vector<std::string> tags = {"@return the builder", "@throws IllegalStateException when this extent was dropped"};
    if (named) tags.insert(tags.begin(), "@param name the name, not null");
    doc(out, "Starts " + article(t.name) + ": name its values (MOF's defaults for the others), then {@code " +
                 (named ? "addTo(namespace)" : "build()") + "}; see {@link " + builder_name(t) + "}.",
        tags);
    out << "    public " << builder_name(t) << " new" << cap(t.name) << "(" << (named ? "String name" : "") << ") {\n"
        << "        return new " << builder_name(t) << "(usable()" << (named ? ", java.util.Objects.requireNonNull(name, \"name\")" : "")
        << ");\n    }\n\n";
  }
  return out.str();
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
      } else if (r.feature == "contents") {
        // kept, so that a refused builder gives them back before it goes
        methods << "        taken.addAll(list);\n        steps.add(e -> e.getContents().addAll(list));\n";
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
    std::string tag = "@param value the value";
    if (reference) tag += ", not null";
    if (v.java == "String") tag += "; null holds no text";
    doc(methods, "Gives " + about + (constructed.count(r.feature) ? " (default " + (value == "null" ? std::string("none") : "{@code " + value + "}") + ")" : "") + ".",
        {tag, "@return this builder"});
    methods << "    public " << b << " " << m << "(" << v.java << " value) {\n";
    if (reference) methods << "        java.util.Objects.requireNonNull(value, \"" << r.feature << "\");\n";
    if (constructed.count(r.feature)) {
      fields << "    private " << v.java << " " << m << " = " << value << ";\n";
      methods << "        this." << m << " = value;\n";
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
      << (named ? "\"A\"" : "") << ")}, its values, then {@code " << (named ? "addTo(namespace)" : "build()") << "}.\n"
      << " * A value not named gets MOF's default: false, 0, no text, the first literal, none, exactly one"
      << (defaults.tellp() ? std::string("; here ") + defaults.str() : std::string()) << ".\n"
      << " * The values of the construct list are given at creation, the others set after it in the order named;\n"
      << " * when the repository refuses a step, what the builder made goes again (where the library can delete),\n"
      << " * elements it took into its contents left without a container.\n */\n"
      << "public final class " << b << " {\n    private final ExtentCreation extent;\n"
      << "    private final java.util.List<java.util.function.Consumer<" << t.java << ">> steps = new java.util.ArrayList<>();\n"
      << "    /** The elements given for the contents. */\n"
      << "    private final java.util.List<ModelElement> taken = new java.util.ArrayList<>();\n"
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
      << "            Building.discard(e, taken);\n            throw refused;\n        }\n        return e;\n    }\n";
  if (named) {
    out << "\n    /**\n     * Creates the " << t.name << " with the values named and adds it to the namespace's contents.\n     *\n"
        << "     * @param owner the namespace\n     * @return the new " << t.name << "\n"
        << "     * @throws RepositoryException when the repository refuses a value or the owner (nothing is left then)\n     */\n"
        << "    public " << t.java << " addTo(Namespace owner) {\n        java.util.Objects.requireNonNull(owner, \"owner\");\n"
        << "        " << t.java << " e = build();\n        try {\n            owner.getContents().add(e);\n"
        << "        } catch (RuntimeException refused) {\n            Building.discard(e, taken);\n            throw refused;\n        }\n"
        << "        return e;\n    }\n";
  }
  out << "}\n";
  return bool(out);
}

}  // namespace gen_mof
