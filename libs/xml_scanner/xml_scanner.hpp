// A streaming XML 1.0 scanner with namespaces, of our own: it reads a
// document in feeds of any size, without recursion, and reports its start
// tags (names resolved), end tags, text, the DOCTYPE and the first error
// (with its line and column) to a handler.  It knows nothing of what the
// document means.
//
// What it never does: read a DTD (an internal subset is reported and ends
// the scan before any of it is read), expand an entity other than the five
// predefined ones, open or fetch anything.  Every byte is scanned a bounded
// number of times whatever the document's shape: a token cut by the end of
// a feed keeps its bytes, and a long run inside it (a value, a comment, a
// name) is not scanned again when the next feed completes it.
#ifndef XMI_XML_SCANNER_HPP
#define XMI_XML_SCANNER_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

namespace codepages {
struct CodePage;
}

struct Position {
  uint32_t line = 0, col = 0;  // from 1; the column in bytes of UTF-8
};

// An attribute of a start tag (namespace declarations are not among them):
// `uri` empty when it has no prefix, as attributes without one have no
// namespace.
struct Attribute {
  std::string_view prefix, local, uri, value;
};

// What the scanner reports.  The views are valid until the call returns.
// A handler that wants no more calls stops the scanner (Scanner::stop).
class Handler {
 public:
  virtual ~Handler() = default;
  // A start tag, complete: the element's namespace (empty: none), prefix
  // and local name.  An empty-element tag is followed by onEndTag.
  virtual void onStartTag(std::string_view uri, std::string_view prefix, std::string_view local,
                          const Attribute* attributes, size_t count) = 0;
  virtual void onEndTag() = 0;
  // Text inside the root element (line ends and references resolved,
  // CDATA sections included), possibly in several pieces.
  virtual void onText(std::string_view text) = 0;
  // The DOCTYPE: whether it names an external DTD (never read), whether an
  // internal subset follows (never read: the scan fails after this call
  // unless the handler stopped it).
  virtual void onDoctype(std::string_view name, bool externalDtd, bool internalSubset) = 0;
  // A reference to an entity other than the five predefined ones: it is
  // never expanded, and the scan fails after this call unless stopped.
  virtual void onEntity(std::string_view name) = 0;
};

class Scanner {
 public:
  // Feeds no longer than this are scanned in place; a file is best read in
  // blocks of this size (or pending(), when larger).
  static constexpr size_t kBlock = 256 * 1024;
  static constexpr size_t kMaxName = 10000000;
  static constexpr size_t kMaxDepth = 100000;
  // Namespace declarations: on one element, and in scope at once.  Each
  // binding is kept while its element is open and every prefix is looked
  // up among those in scope, so neither may grow with the file.
  static constexpr size_t kMaxDeclarations = 256;
  static constexpr size_t kMaxBindings = 1024;
  // Attributes of one tag (declarations included): all are held until the
  // tag ends, about 140 bytes each with the handler's copy.
  static constexpr size_t kMaxAttributes = 100000;

  struct Counts {
    size_t feeds = 0;
    unsigned long long scanned = 0;  // bytes examined, again when a cut token is scanned again
  };

  explicit Scanner(Handler& handler) : handler_(handler) {}

  // The next bytes of the document, `last` with its end.  The bytes are
  // scanned where they are; only a token cut by the end is copied.  False
  // once the scan is over: an error (failed()) or a stop.
  bool feed(const char* data, size_t size, bool last);

  // Ends the scan: no further calls reach the handler.
  void stop() { stopped_ = true; }

  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }
  Position errorPosition() const { return errorPos_; }

  // The line and column of the '<' of the markup at hand (in a handler's
  // call: of the tag reported, or for text of the tag before it).
  Position tagPosition() { return tagAt_ == tagPosAt_ ? tagPos_ : positionOf(tagAt_); }

  // In onText: the line and column of the first byte of the text reported
  // (of a CDATA section, of its first byte inside).
  Position textPosition() {
    if (tagAt_ != tagPosAt_) {  // lines are counted forward: the tag's position is kept first
      tagPos_ = positionOf(tagAt_);
      tagPosAt_ = tagAt_;
    }
    return positionOf(offsetOf(textStart_));
  }

  // The bytes kept from earlier feeds: the next feed should be at least as
  // large, so that a long token grows by doubling.
  size_t pending() const { return pending_.size() + head_.size(); }

  const Counts& counts() const { return counts_; }
  // The namespace a prefix is bound to in the current start tag's scope
  // (during onStartTag), empty when unbound: for QNames in attribute
  // values, such as xsi:type="uml:Class".
  std::string_view namespaceOfPrefix(std::string_view prefix) const { return uriOf(prefix); }

  // Gives back the buffers.
  void release();

 private:
  enum class Encoding { Unknown, Utf8, Ascii, Latin1, CodePage, Utf16LE, Utf16BE };
  enum class State { Prolog, InRoot, Epilog };
  enum Run : uint8_t { RunNone, RunName, RunSpace, RunValue, RunComment, RunPI, RunCData };

  struct RawAttr {
    const char* name;
    uint32_t nameLength, colon;  // colon: its offset in the name, or 0 for none
    const char* value;           // or nullptr: at valueAt in values_
    uint32_t valueAt, valueLength;
  };
  // An open element: its name where its start tag stands, until the bytes
  // at hand go (then at nameAt in names_, and `name` null).
  struct Open {
    const char* name;
    uint32_t nameAt, nameLength;
    uint32_t bindings;  // bindings_ before its declarations
  };
  struct Binding {
    std::string prefix, uri;  // prefix empty: the default namespace; uri empty: none
  };

  // ---- the encodings ----
  bool decideEncoding(const char* data, size_t size, bool last);
  bool transcode(const char* data, size_t size, bool last);
  bool failAtEnd(std::string message);

  // ---- the scan of UTF-8 ----
  bool feedUtf8(const char* data, size_t size, bool last);
  // Scans [begin, end), which starts at stream offset consumed_; returns
  // the bytes consumed (up to a cut token), or SIZE_MAX when the scan ended.
  size_t scan(const char* begin, const char* end, bool last);
  const char* markup(const char* lt);
  const char* startTag(const char* lt);
  bool reportStartTag(const char* lt, const char* name, uint32_t length, uint32_t colon, bool empty, bool special,
                      bool again);
  const char* endTag(const char* lt);
  bool sameName(const char* nm, std::string_view open) const;
  const char* comment(const char* lt);
  const char* instruction(const char* lt);
  const char* xmlDeclaration(const char* lt, const char* p);
  const char* cdata(const char* lt);
  const char* doctype(const char* lt);
  const char* text(const char* p);
  const char* run(const char* p, uint16_t stop, Run kind);
  int utf8(const char* p) const;
  void popElement();
  void keepNames();
  std::string_view openName(const Open& o) const {
    return o.name ? std::string_view(o.name, o.nameLength) : std::string_view(names_).substr(o.nameAt, o.nameLength);
  }
  const char* outsideText(const char* p);
  const char* reference(const char* amp, std::string& out);
  void endDocument();

  const char* qname(const char* p, uint32_t& colon);
  const char* shortQname(const char* p, uint32_t& colon);
  const char* name(const char* p);
  const char* space(const char* p);
  const char* value(const char* p, char quote, RawAttr& a);
  const char* shortAttribute(const char* p, RawAttr& a);
  const char* literal(const char* p, bool pubid);
  std::string_view uriOf(std::string_view prefix) const;
  bool unique();

  // The hint: bytes [from, to) of the stream were found to be a run of the
  // kind at a scan that the end of the bytes cut; the scan of the same
  // token again goes on from `to`.
  const char* resumed(const char* p, Run kind) {
    if (rescan_ && kind != RunNone && hint_.kind == kind && offsetOf(p) == hint_.from) {
      skipped_ += hint_.to - hint_.from;
      return p + (hint_.to - hint_.from);
    }
    return p;
  }
  void cut(const char* from, const char* to, Run kind) { hint_ = {offsetOf(from), offsetOf(to), kind}; }

  bool fail(const char* at, std::string message);
  bool unfinished(const char* at, const char* what);
  uint64_t offsetOf(const char* p) const { return consumed_ + uint64_t(p - begin_); }
  Position positionOf(uint64_t offset);
  void countLines(uint64_t upTo);

  Handler& handler_;
  Counts counts_;
  bool stopped_ = false, failed_ = false;
  std::string error_;
  Position errorPos_;

  Encoding encoding_ = Encoding::Unknown;
  std::string head_;      // the first bytes, until the encoding is known
  std::string decoded_;   // a feed made UTF-8
  int carryByte_ = -1;    // UTF-16: the odd byte at the end of the last feed
  uint32_t high_ = 0;     // UTF-16: a high surrogate at the end of the last feed
  bool bom_ = false;
  const codepages::CodePage* codePage_ = nullptr;  // Encoding::CodePage: which

  std::string pending_;   // a token cut by the end of a feed, from its start
  uint64_t consumed_ = 0; // stream offset of the first byte not consumed
  const char* begin_ = nullptr;  // the bytes at hand, from stream offset consumed_
  const char* end_ = nullptr;
  bool last_ = false, rescan_ = false;
  struct { uint64_t from = 0, to = 0; Run kind = RunNone; } hint_;
  uint64_t skipped_ = 0;

  State state_ = State::Prolog;
  bool sawDoctype_ = false;
  uint64_t tagAt_ = 0, tagPosAt_ = UINT64_MAX;
  const char* textStart_ = nullptr;  // of the text at hand, while onText runs
  Position tagPos_;
  std::vector<RawAttr> raw_;
  std::vector<Attribute> attrs_;  // [0, attrCount_) those of the tag at hand
  size_t attrCount_ = 0;
  std::string values_;     // attribute values that needed a change
  std::string text_;       // text that needed a change
  std::vector<Open> open_;
  std::string names_;      // the names of the open elements whose tags are gone, outermost first
  size_t kept_ = 0;        // open_[0, kept_) have their names in names_
  std::vector<Binding> bindings_;

  // Lines counted up to offset lineAt_: line_ is the line there, which
  // starts at offset lineStart_.
  uint64_t lineAt_ = 0, lineStart_ = 0;
  uint32_t line_ = 1;
};

}  // namespace xml

#endif
