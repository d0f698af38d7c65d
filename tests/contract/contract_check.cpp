/*
 * Checks one JNI entry point call at a time against an exact list of expected steps. check_call
 * scripts the results of the recording double, lets plan_call build the Java arguments together
 * with the steps they should cause, makes the call, then compares the log and the returned value.
 * Both sides are plain text, with pointers replaced by role names such as borrow1, charbuf1 and
 * result1, since addresses differ from run to run. The double's log and scripts are shared between
 * calls, so each check resets them before scripting anything.
 */
#include "contract_check.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "fake_jni.hpp"
#include "recording_double.hpp"

namespace contract {
namespace {

// Read from the round onwards modulo 6, so up to six int parameters of one call get different
// values and a swap shows in the log. Round 4 gives 7, 123456, INT_MIN and so on.
const int kInts[] = {INT_MIN, -1, 0, INT_MAX, 7, 123456};
// Indexed by the round itself, like the other tables of eight, so kRounds must not exceed 8. Bit
// patterns are kept because comparing doubles would miss the sign of zero and never match a NaN.
const uint64_t kReals[] = {
    0x8000000000000000u,  // -0.0
    0x7FF0000000000000u,  // +infinity
    0xFFF0000000000000u,  // -infinity
    0x7FF80000DEADBEEFu,  // quiet NaN with a payload
    0xFFF4000000000001u,  // negative signalling NaN with a payload
    0x3FF8000000000000u,  // 1.5
    0x0000000000000001u,  // the smallest subnormal
    0x0000000000000000u,  // +0.0
};
const char* const kStrings[] = {"name", "", "caf\xC3\xA9 \xE2\x82\xAC", "\xC0\x80", "a b", "x"};
// Covers one, two and three bytes of UTF-8, with the edges 0x7F, 0x80 and 0x7FF. Surrogates must
// stay out, as utf8() does not handle them.
const jchar kChars[] = {'A', 0xE9, 0x20AC, 0xFFFF, 'z', 0x7FF, 0x80, 0x7F};
const int kIntResults[] = {INT_MIN, -1, 0, INT_MAX, 42, 7, 1, -42};
// Values other than 0 and 1 show that a flag byte comes back unchanged rather than reduced to true
// or false.
const unsigned char kFlagResults[] = {0x7F, 0xFE, 1, 0, 0xFF, 0x80, 2, 1};
const char* const kTextResults[] = {nullptr, "", "text", "caf\xC3\xA9", "\xC0\x80", "a", nullptr, "xyz"};

// Char results: the text, the UTF-16 units it converts to, the unit returned.
struct CharResult {
  const char* text;
  int units;
  jchar first;
};
// The fourth row has four bytes that become the pair D83D DE00, of which only the first unit is
// returned. An empty text would not fit here: firstUnitOfUTF8 returns before converting it, while
// result_steps expects a UTF8toUTF16 step.
const CharResult kCharResults[] = {
    {nullptr, 0, 0},      {"A", 1, 'A'},        {"AB", 2, 'A'},       {"\xF0\x9F\x98\x80", 2, 0xD83D},
    {"\xC3\xA9", 1, 0xE9}, {"\xE2\x82\xAC" "x", 2, 0x20AC}, {nullptr, 0, 0}, {"z", 1, 'z'},
};

// UTF-8 of a BMP unit outside the surrogates.
std::string utf8(jchar unit) {
  std::string out;
  // For 0xE9 the two-byte branch gives C3 (0xC0 | 3) and A9 (0x80 | 0x29).
  if (unit < 0x80) {
    out += static_cast<char>(unit);
  } else if (unit < 0x800) {
    out += static_cast<char>(0xC0 | (unit >> 6));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  }
  return out;
}

uint64_t bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

double real(uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

// ---- the log as text ----

std::string text_arg(const std::string& name, const std::string& bytes) {
  // An empty text shows as its bare name, so it differs from a null pointer only by that name:
  // borrow1 against null.
  if (bytes.empty()) return name;
  std::string out = name + "\"";
  // Unsigned, so that a byte such as 0xC3 is not sign-extended and its escape fits the four
  // characters hex can hold.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

std::string flag_arg(unsigned v) {
  char s[16];
  std::snprintf(s, sizeof s, "flag:0x%02X", v);
  return s;
}

std::string real_arg(uint64_t b) {
  char s[32];
  std::snprintf(s, sizeof s, "real:0x%016llX", static_cast<unsigned long long>(b));
  return s;
}

std::string step(const std::string& what, const std::vector<std::string>& args) {
  std::string out = what + "(";
  for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i];
  return out + ")";
}

// Names pointers by the role in which they first appear; a pointer seen in
// no role is "other".
class Names {
 public:
  void name(const void* p, std::string name) { known_[p] = std::move(name); }
  // Null and already named pointers use up no number, so a pointer keeps the role it was first
  // given.
  void learn(const void* p, const char* prefix, int& counter) {
    if (p != nullptr && known_.count(p) == 0) known_[p] = prefix + std::to_string(++counter);
  }
  std::string of(const void* p) const {
    if (p == nullptr) return "null";
    const auto it = known_.find(p);
    return it == known_.end() ? "other" : it->second;
  }

 private:
  std::map<const void*, std::string> known_;
};

std::string render(const recording::Value& v, const Names& names) {
  switch (v.kind) {
    case recording::Value::Int:
      return std::to_string(v.integer);
    case recording::Value::Flag:
      return flag_arg(v.flag);
    case recording::Value::Real:
      return real_arg(bits(v.real));
    case recording::Value::Text:
      return text_arg(names.of(v.pointer), v.bytes);
  }
  return "?";
}

// Names is taken by value, so roles learnt here stay out of the caller's copy. An event's pointer
// is learnt before its arguments are rendered; the size query of UTF16toUTF8 passes null and so
// does not advance the charbuf count.
std::string render_log(const std::vector<recording::Event>& events, Names names) {
  int borrows = 0, buffers = 0;
  std::string out;
  for (const recording::Event& e : events) {
    if (e.what == "GetStringUTFChars") names.learn(e.args.at(1).pointer, "borrow", borrows);
    if (e.what == "UTF16toUTF8") names.learn(e.args.at(0).pointer, "charbuf", buffers);
    std::vector<std::string> args;
    for (const recording::Value& v : e.args) args.push_back(render(v, names));
    out += step(e.what, args) + "\n";
  }
  return out;
}

jclass poisoned_class() {
  // Any access faults: the page can be neither read nor written.
  static void* const page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return static_cast<jclass>(page);
}

std::optional<std::string> c_name_of(int code) {
  for (const ElementType& t : element_types())
    if (t.code == code) return t.c_name;
  return std::nullopt;
}

}  // namespace

int count_of(const Entry& entry, Kind kind) {
  int n = 0;
  for (Kind k : entry.params) n += (k == kind);
  return n;
}

namespace {

// The Java arguments of one call and the steps they should give, up to and
// including the releases.
struct Plan {
  std::vector<jvalue> args;
  // Sized once before the loop, because Names keeps the addresses of the elements and a later
  // resize could move them.
  std::vector<fake::JavaString> strings;  // the String parameters, in order
  std::string steps;
  bool called = false;  // the C function is to be called
};

Plan plan_call(const Entry& entry, int r, const Trouble& trouble, int code, Names& names) {
  Plan plan;
  plan.strings.resize(static_cast<size_t>(count_of(entry, Kind::String)));
  std::vector<std::string> c_args, releases;
  // After a failed borrow the loop goes on, since every parameter still needs a jvalue, but later
  // Strings and chars add no steps.
  bool failed = false;
  int ints = 0, flags = 0, string_index = 0, borrows = 0, buffers = 0;
  for (Kind kind : entry.params) {
    jvalue v;
    std::memset(&v, 0, sizeof v);
    switch (kind) {
      case Kind::Int:
        v.i = kInts[(r + ints++) % 6];
        c_args.push_back(std::to_string(v.i));
        break;
      case Kind::Bool: {
        // Over the rounds, any two boolean positions differ at least once.
        const int k = flags++;
        // In round 5 (binary 101) the first four booleans are true, false, true, false: k % 3
        // picks the bit of r and k / 3 flips it. The patterns repeat from k = 6 on.
        v.z = (((r >> (k % 3)) ^ (k / 3)) & 1) ? JNI_TRUE : JNI_FALSE;
        c_args.push_back(flag_arg(v.z));
        break;
      }
      case Kind::Real:
        v.d = real(kReals[r]);
        c_args.push_back(real_arg(kReals[r]));
        break;
      case Kind::String: {
        const int k = string_index++;
        fake::JavaString& s = plan.strings[static_cast<size_t>(k)];
        s.utf = kStrings[(r + k) % 6];
        s.fail_borrow = (k == trouble.failing_borrow);
        const std::string js = "js" + std::to_string(k + 1);
        names.name(&s, js);
        // v.l is still null from the memset, and no borrow or release is expected.
        if (k == trouble.null_string) {
          c_args.push_back("null");
          break;
        }
        v.l = fake::java(s);
        if (failed) break;
        if (s.fail_borrow) {
          plan.steps += step("GetStringUTFChars", {js, "null", "0"}) + "\n";
          failed = true;
          break;
        }
        const std::string chars = text_arg("borrow" + std::to_string(++borrows), s.utf);
        plan.steps += step("GetStringUTFChars", {js, chars, "0"}) + "\n";
        c_args.push_back(chars);
        // Held back until after the C call and kept in borrow order, so giving back in reverse
        // would fail the comparison.
        releases.push_back(step("ReleaseStringUTFChars", {js, chars}) + "\n");
        break;
      }
      case Kind::Char: {
        v.c = kChars[r];
        if (failed) break;
        const std::string unit = std::to_string(v.c);
        // A size query of -1 makes charToUTF8 return NULL before it allocates, so the second
        // conversion never comes.
        if (trouble.failing_char) {
          plan.steps += step("UTF16toUTF8", {"null", unit, "1", "-1"}) + "\n";
          failed = true;
          break;
        }
        const std::string bytes = utf8(v.c);
        const std::string n = std::to_string(bytes.size());
        const std::string buffer = "charbuf" + std::to_string(++buffers);
        // The first call only asks for the size, the second fills the buffer: 0x20AC gives 3 both
        // times. Freeing the buffer is not among the expected steps.
        plan.steps += step("UTF16toUTF8", {"null", unit, "1", n}) + "\n";
        plan.steps += step("UTF16toUTF8", {buffer, unit, "1", n}) + "\n";
        c_args.push_back(text_arg(buffer, bytes));
        break;
      }
      case Kind::Ignored:
        // Differs from the call's first int and is left out of c_args, as the code is below.
        v.i = kInts[(r + 3) % 6];
        break;
      case Kind::Code:
        v.i = code;
        break;
      case Kind::Void:
        ADD_FAILURE() << "a parameter of kind Void";
        break;
    }
    plan.args.push_back(v);
  }

  std::string c_function = entry.c_function;
  plan.called = !failed;
  if (entry.collection()) {
    const auto c_name = c_name_of(code);
    // A code outside the table means no C call, yet the arguments are still borrowed and released.
    plan.called = plan.called && c_name.has_value();
    if (c_name) c_function = entry.c_prefix + *c_name + entry.c_suffix;
  }
  if (plan.called) plan.steps += step(c_function, c_args) + "\n";
  for (const std::string& release : releases) plan.steps += release;
  return plan;
}

// The steps of turning a text result into a String or a char.
std::string result_steps(Kind result, const char* text, const CharResult& char_result) {
  // The text must not be null. The units go to firstUnitOfUTF8's own array, which has no role and
  // hence shows as other. destructString is expected even when NewStringUTF fails.
  const std::string result1 = text_arg("result1", text);
  std::string steps;
  if (result == Kind::String) {
    steps += step("NewStringUTF", {result1}) + "\n";
  } else {
    const std::string n = std::to_string(std::strlen(text));
    steps += step("UTF8toUTF16", {"other", result1, n, std::to_string(char_result.units)}) + "\n";
  }
  return steps + step("destructString", {result1}) + "\n";
}

// Needs a running test. A passing expectation adds no part, so an unchanged count means that
// nothing failed in between.
int parts_so_far() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

}  // namespace

bool check_call(const Entry& entry, int round, const Trouble& trouble, int code) {
  SCOPED_TRACE(entry.symbol + ", round " + std::to_string(round) +
               (entry.collection() ? ", code " + std::to_string(code) : ""));
  const int parts_before = parts_so_far();

  recording::reset();
  fake::Env env;
  env.fail_new_string(trouble.failing_new_string);
  const int r = round % kRounds;
  recording::script_int(kIntResults[r]);
  recording::script_flag(kFlagResults[r]);
  recording::script_real(real(kReals[r]));
  const CharResult& char_result = kCharResults[r];
  const char* const text_result = entry.result == Kind::Char ? char_result.text : kTextResults[r];
  recording::script_text(text_result);
  if (trouble.failing_char) recording::script_size_query(-1);

  Names names;
  const Plan plan = plan_call(entry, r, trouble, code, names);
  const bool text_returned = plan.called && text_result != nullptr &&
                             (entry.result == Kind::String || entry.result == Kind::Char);
  const std::string expected =
      plan.steps + (text_returned ? result_steps(entry.result, text_result, char_result) : "");

  const jvalue result = entry.call(env.jni(), poisoned_class(), plan.args);

  const std::vector<const void*> results = recording::text_results();
  // The result pointers can be named only after the call, and must be before the log is rendered.
  for (size_t i = 0; i < results.size(); ++i) names.name(results[i], "result" + std::to_string(i + 1));
  EXPECT_EQ(expected, render_log(recording::events(), names));
  EXPECT_EQ(0u, env.outstanding_borrows());

  switch (entry.result) {
    case Kind::Int:
      // Without a C call the bridge returns the zero value of the result type, here and in the
      // cases below.
      EXPECT_EQ(plan.called ? kIntResults[r] : 0, result.i);
      break;
    case Kind::Bool:
      EXPECT_EQ(plan.called ? kFlagResults[r] : 0, result.z);
      break;
    case Kind::Real:
      // Compared as text of the bits, because a NaN is not equal to itself.
      EXPECT_EQ(real_arg(plan.called ? kReals[r] : 0), real_arg(bits(result.d)));
      break;
    case Kind::Char:
      EXPECT_EQ(plan.called ? char_result.first : 0, result.c);
      break;
    case Kind::String: {
      const jstring s = static_cast<jstring>(result.l);
      // Null is right in three cases: no C call, a NULL text from C, or a failing NewStringUTF.
      if (!text_returned || trouble.failing_new_string) {
        EXPECT_EQ(nullptr, s);
        break;
      }
      const fake::JavaString* made = env.made(s);
      EXPECT_NE(nullptr, made) << "the result is not the String that NewStringUTF made";
      if (made != nullptr) {
        EXPECT_EQ(text_result, made->utf);
      }
      break;
    }
    default:
      break;
  }
  recording::reset();
  return parts_so_far() == parts_before;
}

}  // namespace contract
