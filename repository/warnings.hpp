// The warnings of a read: what the interchange read past or mapped with a
// loss, kept for the calling thread until its next read starts and handed
// to callers by ModelRepository_lastWarnings (repository_extensions.h).
//
// Interchange code (the metamodel reader, the model reader) clears them
// when a read starts, then adds one for each thing it read past or could
// not keep as the file says, with its line and column.  A failed read keeps
// the warnings it gave before the failure.
#ifndef REPOSITORY_WARNINGS_HPP
#define REPOSITORY_WARNINGS_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace repo {
namespace warnings {

// At most this many are kept; the rest are only counted, so that a file
// made of faults cannot fill the memory with their warnings.
constexpr size_t kKept = 1000;

// A read starts: the calling thread's warnings are dropped.
void clear();

// One warning, "line:column: message"; line 0 gives the message alone.
void add(uint32_t line, uint32_t column, std::string_view message);
inline void add(std::string_view message) { add(0, 0, message); }

// How many were added since the last clear, kept or not.
size_t count();

// The kept ones, in the order added.
const std::vector<std::string>& kept();

// All of them as one text, one per line, "" when none; past kKept a last
// line says how many more there were.  Valid until the thread's next call
// of text(), add() or clear().
const char* text();

}  // namespace warnings
}  // namespace repo

#endif
