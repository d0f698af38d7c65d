// Scalar values in the file: numbers, booleans and which part of an `any`
// its text carries.
#ifndef XMI_VALUES_HPP
#define XMI_VALUES_HPP

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace xmi {

// Decides how scalar values are spelled as text and read back. carriedPart maps an `any`'s type
// name to the one field written as the element's text; the writer puts other fields that differ
// from their defaults into extension attributes. The parsers report bad text by returning false.
enum AnyPart { P_Bool, P_Int, P_Float, P_Char, P_Str };

inline AnyPart carriedPart(const char* type) {
  if (!type) return P_Str;
  std::string_view t(type);
  if (t == "boolean") return P_Bool;
  if (t == "short" || t == "long" || t == "ushort" || t == "ulong" || t == "octet" ||
      t == "longlong" || t == "ulonglong")
    return P_Int;
  if (t == "float" || t == "double" || t == "longdouble") return P_Float;
  if (t == "char" || t == "wchar") return P_Char;
  // An unlisted type name falls back to the string part, as a null one does.
  return P_Str;
}

// Compares bits because -0.0 == 0.0 holds; with == the writer would drop a negative zero's sign.
inline bool isPositiveZero(double v) {
  double zero = 0.0;
  return std::memcmp(&v, &zero, sizeof v) == 0;
}

// 17 significant digits, C locale; NaN, INF, -INF.
inline std::string formatReal(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char buf[64];
  // Seventeen digits let a double read back exactly: 0.1 becomes 0.10000000000000001.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
  return std::string(buf, r.ptr);
}

inline bool parseReal(std::string_view s, double& v) {
  if (s == "NaN") { v = std::nan(""); return true; }
  if (s == "INF") { v = HUGE_VAL; return true; }
  if (s == "-INF") { v = -HUGE_VAL; return true; }
  if (s.empty()) return false;
  // from_chars would also take "inf" and "nan" in any case; the file says them as above.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
      return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be consumed: "1.5e" stops at the e and fails, though v is already 1.5. A
  // leading plus also fails.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

inline bool parseInt(std::string_view s, int& v) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Out-of-range numbers fail and leave v unchanged.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

inline bool parseBool(std::string_view s, int& v) {
  if (s == "true") { v = 1; return true; }
  if (s == "false") { v = 0; return true; }
  return false;
}

inline std::string_view trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\n' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\n' || s[e - 1] == '\r')) --e;
  // The result views the caller's bytes; all-blank input gives an empty view.
  return s.substr(b, e - b);
}

}  // namespace xmi

#endif
