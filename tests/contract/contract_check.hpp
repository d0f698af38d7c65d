// One call of an entry point with the values of a round, checked against
// the contract: the log of steps (borrows, char conversions, the C call,
// releases, result conversion) and the Java result.
#ifndef CONTRACT_CHECK_HPP
#define CONTRACT_CHECK_HPP

#include <string>

#include "entry_table.hpp"

namespace contract {

// Rounds of values: each gives every parameter and every scripted result
// another value (ints from INT_MIN to INT_MAX, both booleans, doubles such
// as -0.0, infinities and NaN payloads, Strings and chars in and beyond
// ASCII, text results from NULL to several characters).
constexpr int kRounds = 8;

// What goes wrong in the call, by the position of the String among the
// String parameters.
struct Trouble {
  int null_string = -1;          // this String is a null jstring
  int failing_borrow = -1;       // GetStringUTFChars gives NULL for it
  bool failing_char = false;     // the char conversion's size query answers -1
  bool failing_new_string = false;  // NewStringUTF gives NULL
};

// Runs one call (for a collection entry, with element type `code`) and
// records any mismatch as a gtest failure; false when there was one.
bool check_call(const Entry& entry, int round, const Trouble& trouble = {}, int code = 30);

int count_of(const Entry& entry, Kind kind);

}  // namespace contract

#endif
