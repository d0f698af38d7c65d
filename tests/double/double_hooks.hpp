// What the support and text conversion doubles need from the shared log in
// libOrvoModel (the double); not for tests.
#ifndef DOUBLE_HOOKS_HPP
#define DOUBLE_HOOKS_HPP

namespace recording::hooks {

// True, with the scripted answer, when a size query is scripted.
bool scripted_size_query(int& bytes);

// True when `text` is an outstanding text result; it is then no longer one.
bool take_text_result(const void* text);

}  // namespace recording::hooks

#endif
