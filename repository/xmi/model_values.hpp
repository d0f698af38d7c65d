// Data values of model features between the file and the store's text
// form: booleans true/false, integers and reals in C's form (an unlimited
// bound -1, read also as '*'), enumeration literals whole (read with or
// without the metamodel's unprefix), strings as they stand.
#ifndef XMI_MODEL_VALUES_HPP
#define XMI_MODEL_VALUES_HPP

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "model_meta.hpp"
#include "xmi_text.hpp"

namespace xmi::models {

inline std::string_view trimmed(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The file's text of a value (UTF-8) in the store's form; false with `why`.
inline bool normalizeValue(const Metamodel& m, const Feature& f, std::string_view in, std::string& out,
                           std::string& why) {
  out.clear();
  std::string_view t = trimmed(in);
  switch (f.kind) {
    case ValueKind::Boolean:
      if (t == "true" || t == "false") return out = std::string(t), true;
      return why = "a boolean is true or false", false;
    case ValueKind::Integer:
    case ValueKind::Long: {
      if (t == "*" && f.unlimited) return out = "-1", true;
      int64_t v = 0;
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      bool fits = f.kind == ValueKind::Long || (v >= INT32_MIN && v <= INT32_MAX);
      if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !fits)
        return why = f.kind == ValueKind::Long ? "not a 64-bit integer" : "not a 32-bit integer", false;
      return out = std::to_string(v), true;
    }
    case ValueKind::Double: {
      double v = 0;
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return why = "not a number", false;
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, v);
      return out.assign(buf, r.ptr), true;
    }
    case ValueKind::Enum: {
      const Enumeration& e = m.enumerations[f.enumeration];
      for (const std::string& literal : e.literals) {
        bool whole = literal == t;
        bool unprefixed = !e.unprefix.empty() && literal.size() == e.unprefix.size() + t.size() &&
                          literal.compare(0, e.unprefix.size(), e.unprefix) == 0 &&
                          literal.compare(e.unprefix.size(), std::string::npos, t) == 0;
        if (whole || unprefixed) return out = literal, true;
      }
      return why = "no literal of the enumeration", false;
    }
    case ValueKind::String:
    case ValueKind::Object:
      appendRepositoryForm(out, in);
      return true;
  }
  return false;
}

// The text the file gets for a value of the store (before escaping).
inline std::string_view fileValue(const Metamodel& m, const Feature& f, std::string_view stored) {
  if (f.kind != ValueKind::Enum) return stored;
  const std::string& un = m.enumerations[f.enumeration].unprefix;
  if (!un.empty() && stored.size() > un.size() && stored.compare(0, un.size(), un) == 0)
    return stored.substr(un.size());
  return stored;
}

}  // namespace xmi::models

#endif
