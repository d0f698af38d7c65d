// Package interchange: a package written and read as XMI 1.1 of the MOF 1.3
// Model.  Both hold the store's lock themselves, once, for the step that
// must see or change the model in one piece.
#ifndef XMI_XMI_HPP
#define XMI_XMI_HPP

#include <cstddef>
#include <functional>
#include <string>

namespace xml {
class Handler;
}

namespace xmi {

enum Code {
  XMI_E_ARGUMENT = -1,
  XMI_E_OPEN = -2,
  XMI_E_IO = -3,
  XMI_E_SYNTAX = -4,
  XMI_E_FORBIDDEN = -5,
  XMI_E_NOT_XMI = -6,
  XMI_E_UNKNOWN = -7,
  XMI_E_DANGLING = -8,
  XMI_E_VALUE = -9,
  XMI_E_CYCLE = -10,
  XMI_E_UNSUPPORTED = -11,
  XMI_E_INCOMPLETE = -12,
  XMI_E_MEMORY = -13,
};

// What ModelPackage_externalize and ModelPackage_internalize return: the
// number of model elements written, or the handle of the first outermost
// element read (0 for a file without elements), or a negative Code.  On
// failure `reason` gets the text for the per-thread reason, e.g.
// "internalize: dangling reference 'a12' in supertypes at 40:9".
int externalize(int package, const char* path, std::string& reason);

// What a read gave the XML parser: the number of feeds, and the bytes it had
// to scan, counting again the unfinished token it holds from earlier feeds
// (a token spanning many feeds is scanned again from its start at each).
struct ParseCounts {
  std::size_t feeds = 0;
  unsigned long long scanned = 0;
};
int internalize(int ns, const char* path, int extent, std::string& reason, ParseCounts* counts = nullptr);

// The reader on bytes in memory (the fuzzer's entry): the same checks and
// creation as internalize.  With `create` false it stops after the checks
// and changes nothing; it then returns 0 or a negative Code.
int internalize_bytes(int ns, const char* data, std::size_t size, int extent, bool create,
                      std::string& reason);

// The reader on the events of a document in place of its bytes (the Ecore
// reader hands its MOF elements over so, without writing and scanning
// their text): `produce` calls the handler it is given as our XML scanner
// would, for one whole document, names resolved.  The same checks and
// creation as internalize_bytes.
int internalize_events(int ns, int extent, const std::function<void(xml::Handler&)>& produce, std::string& reason);

}  // namespace xmi

#endif
