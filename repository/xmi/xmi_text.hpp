// Texts between the repository's form (Java's modified UTF-8: U+0000 as
// C0 80, a supplementary character as two three-byte surrogates) and plain
// UTF-8 in the file.
#ifndef XMI_TEXT_HPP
#define XMI_TEXT_HPP

#include <string>
#include <string_view>

namespace xmi {

// Appends the repository text as escaped UTF-8 for an attribute value or
// element content (both escape & < > ' " tab LF CR).  False when the text
// holds a character XML 1.0 cannot hold, or bytes that are no UTF-8.
bool appendEscaped(std::string& out, std::string_view repositoryText);

// Appends UTF-8 from the parser in the repository's form.
void appendRepositoryForm(std::string& out, std::string_view utf8);

}  // namespace xmi

#endif
