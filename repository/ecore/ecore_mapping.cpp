// The tables and name rules both directions share.
#include "ecore_mapping.hpp"

namespace ecore {

namespace {

struct InstanceClass {
  int tk;
  const char* className;
};
// In the order the reader looks them up: the first row of a class name
// gives its kind (java.lang.String reads as a wide string: Java's strings
// are Unicode).
constexpr InstanceClass kInstanceClasses[] = {
    {TK_WSTRING, "java.lang.String"}, {TK_STRING, "java.lang.String"}, {TK_BOOLEAN, "boolean"},
    {TK_LONG, "int"},                 {TK_ULONG, "int"},               {TK_SHORT, "short"},
    {TK_USHORT, "short"},             {TK_LONGLONG, "long"},           {TK_ULONGLONG, "long"},
    {TK_FLOAT, "float"},              {TK_DOUBLE, "double"},           {TK_LONGDOUBLE, "double"},
    {TK_WCHAR, "char"},               {TK_CHAR, "char"},               {TK_OCTET, "byte"},
};

struct EcoreType {
  const char* name;
  int tk;
};
constexpr EcoreType kEcoreTypes[] = {
    {"EString", TK_WSTRING},       {"EBoolean", TK_BOOLEAN},     {"EBooleanObject", TK_BOOLEAN},
    {"EInt", TK_LONG},             {"EIntegerObject", TK_LONG},  {"ELong", TK_LONGLONG},
    {"ELongObject", TK_LONGLONG},  {"EShort", TK_SHORT},         {"EShortObject", TK_SHORT},
    {"EFloat", TK_FLOAT},          {"EFloatObject", TK_FLOAT},   {"EDouble", TK_DOUBLE},
    {"EDoubleObject", TK_DOUBLE},  {"EChar", TK_WCHAR},          {"ECharacterObject", TK_WCHAR},
    {"EByte", TK_OCTET},           {"EByteObject", TK_OCTET},
};

bool identifierStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'; }
bool identifierPart(unsigned char c) { return identifierStart(c) || (c >= '0' && c <= '9'); }

constexpr char kHex[] = "0123456789ABCDEF";
void percent(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

}  // namespace

const char* instanceClassOf(int tk) {
  for (const InstanceClass& i : kInstanceClasses)
    if (i.tk == tk) return i.className;
  return nullptr;
}

int tkOfInstanceClass(std::string_view className) {
  for (const InstanceClass& i : kInstanceClasses)
    if (className == i.className) return i.tk;
  if (className == "java.lang.Integer") return TK_LONG;
  if (className == "java.lang.Boolean") return TK_BOOLEAN;
  if (className == "java.lang.Long") return TK_LONGLONG;
  if (className == "java.lang.Double") return TK_DOUBLE;
  if (className == "java.lang.Float") return TK_FLOAT;
  if (className == "java.lang.Short") return TK_SHORT;
  if (className == "java.lang.Character") return TK_WCHAR;
  if (className == "java.lang.Byte") return TK_OCTET;
  return -1;
}

int tkOfEcoreType(std::string_view name) {
  for (const EcoreType& t : kEcoreTypes)
    if (name == t.name) return t.tk;
  return -1;
}

std::string ecoreName(std::string_view mofName) {
  if (mofName.empty()) return "_";
  std::string out(mofName);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (!(i == 0 ? identifierStart(c) : identifierPart(c))) out[i] = '_';
  }
  return out;
}

std::string pathSegment(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) {
    if (c == '%' || c == '/' || c <= ' ') percent(out, c);
    else out += char(c);
  }
  return out;
}

void appendCodeText(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    if (c == '%' || c == ',' || c == '(' || c == ')' || c == '=' || c == '~' || c < ' ') percent(out, c);
    else out += char(c);
  }
}

}  // namespace ecore
