// The calling thread's warnings of its last read (warnings.hpp) and the C
// surface that hands them out.
#include "warnings.hpp"

#include "call.hpp"
#include "repository_extensions.h"

namespace repo {
namespace warnings {

namespace {

struct ThreadWarnings {
  std::vector<std::string> kept;
  size_t count = 0;
  std::string text;         // kept joined, made when asked
  bool textCurrent = true;  // text matches kept and count
};

ThreadWarnings& mine() {
  thread_local ThreadWarnings w;
  return w;
}

}  // namespace

void clear() {
  ThreadWarnings& w = mine();
  w.kept.clear();
  w.count = 0;
  w.textCurrent = false;
}

void add(uint32_t line, uint32_t column, std::string_view message) {
  ThreadWarnings& w = mine();
  ++w.count;
  w.textCurrent = false;
  if (w.kept.size() >= kKept) return;
  std::string s;
  if (line) s = std::to_string(line) + ":" + std::to_string(column) + ": ";
  s.append(message);
  // One line each: a line end inside a message (from a file's text) would
  // split it in the joined text.
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  w.kept.push_back(std::move(s));
}

size_t count() { return mine().count; }

const std::vector<std::string>& kept() { return mine().kept; }

const char* text() {
  ThreadWarnings& w = mine();
  if (!w.textCurrent) {
    w.text.clear();
    for (const std::string& s : w.kept) w.text.append(s).append(1, '\n');
    if (w.count > w.kept.size())
      w.text.append("and ").append(std::to_string(w.count - w.kept.size())).append(" more warnings\n");
    w.textCurrent = true;
  }
  return w.text.c_str();
}

}  // namespace warnings
}  // namespace repo

REPO_EXPORT const char* ModelRepository_lastWarnings(void) { return repo::warnings::text(); }
