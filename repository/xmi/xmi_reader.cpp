// The reader: one streaming pass with libxml2's SAX2 push parser into
// compact staging records, then the checks of the whole file, then the
// creation of everything.
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

#include "model_interface.h"
#include "xmi.hpp"
#include "xmi_access.hpp"
#include "xmi_text.hpp"
#include "xmi_values.hpp"

namespace xmi {

namespace {

constexpr char kNamespaceSeparator = ' ';
constexpr int kMaxDepth = 256;
constexpr size_t kChunk = 64 * 1024;

struct Pos {
  uint32_t line = 0, col = 0;
};

// A reference as written: an id (or uuid) to resolve after the parse.
struct RefTok {
  int32_t slot;         // into ids_ (or uuids_ when `uuid`)
  int32_t target = -1;  // the element, once resolved
  Pos pos;
  Cls named = C_None;   // the class a child element names
  bool uuid = false;
};

// One feature given for an element.  Text: a = text or -1 (NULL);
// Ref, Refs: refs [a, a+b); Mult: a = record; Any: a = any; Anys: anys
// [a, a+b); TypeCode: nodes [a, a+b) in pre-order.  Booleans and
// enumerations live in the element's `scalars`.
struct Setting {
  int32_t a = -1, b = 0;
  Feat feat;
};

// Bit position of each boolean (one bit) and enumeration (two bits) in
// Elem::scalars.
struct ScalarBits {
  uint8_t shift[F_Count] = {};
  ScalarBits() {
    int next = 0;
    for (int f = 0; f < F_Count; ++f) {
      if (kFeats[f].kind == Kind::Bool) shift[f] = uint8_t(next++);
      if (kFeats[f].kind == Kind::Enum) shift[f] = uint8_t(next), next += 2;
    }
  }
};
const ScalarBits kScalarBits;

// An element of the file.  Its settings and contents are gathered while it
// is open (in the buffers of its nesting level) and stored together when
// it ends: [firstSetting, +settingCount) of Reader::settings_ and
// [firstContent, +contentCount) of Reader::contents_, each content an
// element, or -(ref + 1) for one pulled in by reference until resolved.
struct Elem {
  Pos pos;
  uint64_t seen = 0;     // features given, by Feat bit
  uint32_t scalars = 0;  // booleans and enumerations given
  int32_t parent = -1;
  int32_t firstSetting = 0, settingCount = 0;
  int32_t firstContent = 0, contentCount = 0;
  int handle = 0;
  uint16_t level = 0;    // nesting level while open
  bool open = true;
  Cls cls = C_None;
};

// Ids seen in the file, each given a slot (0, 1, ...) on first sight: an
// open-addressing table over names kept in a TextStore.
class IdTable;

struct OpenBuffers {
  std::vector<Setting> settings;
  std::vector<int32_t> contents;
};

// Texts kept NUL-terminated in blocks that never move.
class TextStore {
 public:
  int32_t add(std::string_view s) {
    size_t need = s.size() + 1;
    if (blocks_.empty() || used_ + need > kBlock) {
      blocks_.emplace_back(new char[std::max(kBlock, need)]);
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, s.data(), s.size());
    at[s.size()] = 0;
    used_ = need > kBlock ? kBlock : used_ + need;
    index_.push_back(at);
    return int32_t(index_.size() - 1);
  }
  const char* c_str(int32_t i) const { return index_[size_t(i)]; }
  std::string_view view(int32_t i) const { return index_[size_t(i)]; }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;
  std::deque<const char*> index_;
};

class IdTable {
 public:
  int32_t slot(std::string_view id) {
    if (size_t(count_ + 1) * 2 > table_.size()) grow();
    size_t mask = table_.size() - 1;
    for (size_t i = std::hash<std::string_view>{}(id) & mask;; i = (i + 1) & mask) {
      if (table_[i] == 0) {
        int32_t s = names_.add(id);
        table_[i] = uint32_t(s) + 1;
        ++count_;
        return s;
      }
      if (names_.view(int32_t(table_[i] - 1)) == id) return int32_t(table_[i] - 1);
    }
  }
  std::string_view name(int32_t slot) const { return names_.view(slot); }

 private:
  void grow() {
    std::vector<uint32_t> bigger(std::max<size_t>(1024, table_.size() * 2), 0);
    size_t mask = bigger.size() - 1;
    for (int32_t s = 0; s < count_; ++s) {
      size_t i = std::hash<std::string_view>{}(names_.view(s)) & mask;
      while (bigger[i]) i = (i + 1) & mask;
      bigger[i] = uint32_t(s) + 1;
    }
    table_.swap(bigger);
  }
  TextStore names_;
  std::vector<uint32_t> table_;
  int32_t count_ = 0;
};

struct AnyRec {
  Pos pos;
  int32_t type = -1;  // text
  AnyPart carried = P_Str;
  bool carriedNull = false;
  int32_t text = -1;  // the element's text, until checked
  int boolVal = 0, intVal = 0, textVal = 0, enumVal = 0, sequenceVal = 0, structVal = 0;
  bool hasEnum = false;
  double floatVal = 0;
  int32_t charVal = -1, strVal = -1;  // texts
  int32_t objRef = -1;                // ref
};

struct NodeRec {
  NodeCls cls = N_None;
  Pos pos;
  int tkId = 0, length = 0, isWide = 0, minValue = 0, maxValue = 0;
  int32_t name = -1, id = -1;  // texts
  int32_t type = -1;           // node (alias, sequence)
  std::vector<std::pair<int32_t, int32_t>> members;  // struct: (name, node); enum: (label, -1)
  uint32_t extended = 0;       // extension attributes applied
};

struct Mult {
  int lower = 0, upper = 0, ordered = 0, unique = 0;
};

// An entry of our extension, applied when its element ends.
struct ExtEntry {
  enum Kind { Link, Node, Any } kind;
  Pos pos;
  std::vector<std::pair<std::string, std::string>> attrs;
};

enum FrameKind : uint8_t {
  Fr_Document, Fr_XMI, Fr_Content, Fr_Elem, Fr_Feature, Fr_Leaf, Fr_Field, Fr_Any,
  Fr_TypeCode, Fr_TcNode, Fr_TcField, Fr_Ext, Fr_ExtEntry,
};

struct Frame {
  FrameKind kind;
  int32_t elem = -1;   // Fr_Elem, Fr_Feature, Fr_Ext: the element
  int32_t setting = -1;  // Fr_Feature: index into the element's settings
  int32_t a = -1;      // Fr_TypeCode: owner node (-1: the feature); Fr_TcNode, Fr_TcField: node
  int32_t b = -1;      // Fr_TypeCode in a field: member index
  int32_t count = 0;   // children seen
  int32_t value = -1;  // Fr_Feature: xmi.value text
};

struct Failure {
  int code;
  std::string message;
  Pos pos;
  bool hasPos;
};

enum class NS { None, Model, Other };

struct Name {
  NS ns;
  std::string_view local;
};

// The namespace names under which tools write the Model, MOF 1.3 and 1.4.
bool isModelNamespace(std::string_view uri) {
  return uri == "omg.org/mof.Model/1.3" || uri == "org.omg.mof/Model/1.3" ||
         uri == "http://www.omg.org/mof.Model/1.3" || uri == "omg.org.mof.Model" ||
         uri == "org.omg.xmi.namespace.Model";
}

bool isBlank(std::string_view s) { return trimmed(s).empty(); }

bool isDifference(std::string_view local) {
  return local == "XMI.difference" || local == "XMI.add" || local == "XMI.delete" ||
         local == "XMI.replace";
}

const char* attr(const char** atts, const char* name) {
  for (int i = 0; atts[i]; i += 2)
    if (std::strcmp(atts[i], name) == 0) return atts[i + 1];
  return nullptr;
}

class Reader {
 public:
  Reader(int ns, int extent) : ns_(ns), extent_(extent) {}
  ~Reader() {
    if (ctxt_) xmlFreeParserCtxt(ctxt_);
  }

  // The parse; false on failure (see failure()).  No DTD is ever loaded
  // (no DTDLOAD, no external subset handler, no network) and no entity can
  // be declared (an internal subset stops the parse before it is read), so
  // NOENT substitutes only the five predefined ones; without it libxml2
  // would hand `&amp;` in attribute values on as `&#38;`.  HUGE lifts its
  // length limits to 1 GB for texts (10 MB for names) and its depth limit
  // above ours.
  bool begin() {
    static std::once_flag initialized;
    std::call_once(initialized, xmlInitParser);
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &Reader::onStart;
    sax.endElementNs = &Reader::onEnd;
    sax.characters = &Reader::onText;
    sax.cdataBlock = &Reader::onText;
    sax.ignorableWhitespace = &Reader::onText;
    sax.internalSubset = &Reader::onDoctype;
    sax.entityDecl = &Reader::onEntityDecl;
    sax.getEntity = &Reader::onGetEntity;
    sax.serror = &Reader::onError;
    ctxt_ = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
    if (!ctxt_) return fail(XMI_E_MEMORY, "out of memory"), false;
    xmlCtxtUseOptions(ctxt_, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOENT);
    frames_.push_back({Fr_Document});
    return true;
  }

  // A parser may scan a token it could not finish again from its start at
  // the next feed.  While a feed ends inside one token (no event came), the next
  // feed is as large as all that token's bytes so far, so that a token of any
  // size is scanned a bounded number of times: the time stays linear in the
  // file whatever its shape.
  size_t nextFeed() const { return std::max(kChunk, stalled_); }

  void fed(size_t n) {
    ++counts_.feeds;
    counts_.scanned += stalled_ + n;
    stalled_ = events_ == eventsBefore_ ? stalled_ + n : 0;
    eventsBefore_ = events_;
  }

  bool feed(const char* data, size_t size, bool last) {
    int rc = xmlParseChunk(ctxt_, data, int(size), last);
    if (failed_) return false;
    if (rc != 0 || !ctxt_->wellFormed) return parseError();
    fed(size);
    return true;
  }

  bool parseFile(int fd) {
    std::vector<char> chunk;
    for (;;) {
      size_t want = std::min(nextFeed(), size_t(1) << 30);
      if (chunk.size() < want) std::vector<char>(want).swap(chunk);
      char* buffer = chunk.data();
      size_t got = 0;
      while (got < want) {  // a whole feed, so that a long token gets its large feed
        ssize_t n = ::read(fd, static_cast<char*>(buffer) + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(XMI_E_IO, std::string("reading failed: ") + std::strerror(errno)), false;
        if (n == 0) break;
        got += size_t(n);
      }
      if (!feed(buffer, got, got == 0)) return false;
      if (got == 0) return true;
    }
  }

  const ParseCounts& counts() const { return counts_; }

  // After the parse: the checks of the whole file.  False on failure.
  bool check() {
    if (!sawContent_) return fail(XMI_E_NOT_XMI, "no XMI.content"), false;
    if (elems_.empty()) {
      if (otherElements_) return fail(XMI_E_NOT_XMI, "XMI.content holds no element of the MOF 1.3 Model"), false;
      return true;
    }
    if (!(resolve() && checkContainment() && checkSupertypes() && checkAnys() && mapTypes() && derive()))
      return false;
    releaseParsing();
    return true;
  }

  // Gives back what only the parse and the checks need, so that it does not
  // add to the peak of the creation.
  void releaseParsing() {
    if (ctxt_) xmlFreeParserCtxt(ctxt_);
    ctxt_ = nullptr;
    ids_ = IdTable();
    uuids_ = IdTable();
    std::vector<int32_t>().swap(idElem_);
    std::vector<int32_t>().swap(uuidElem_);
    std::vector<OpenBuffers>().swap(open_);
    std::vector<Frame>().swap(frames_);
  }

  // Creates everything; returns the handle of the first outermost element.
  int create();

  const Failure& failure() const { return failure_; }
  bool empty() const { return elems_.empty(); }

 private:
  // ---- failures ----

  void fail(int code, std::string message) {
    if (failed_) return;
    failed_ = true;
    failure_ = {code, std::move(message), {}, false};
    if (ctxt_) xmlStopParser(ctxt_);
  }

  void failHere(int code, std::string message) {
    if (failed_) return;
    fail(code, std::move(message));
    failure_.pos = here();
    failure_.hasPos = true;
  }

  bool failAt(int code, std::string message, Pos pos) {
    if (failed_) return false;
    fail(code, std::move(message));
    failure_.pos = pos;
    failure_.hasPos = true;
    return false;
  }

  // The line and column of the tag at hand: the parser stands after it, at
  // its end, so the position is found back from the '<' that began it (no
  // '<' can stand in a tag).
  Pos here() const {
    if (!ctxt_ || !ctxt_->input) return {};
    const xmlParserInputPtr in = ctxt_->input;
    Pos at{uint32_t(in->line), uint32_t(in->col)};
    if (!in->base || !in->cur || in->cur <= in->base) return at;
    const char* base = reinterpret_cast<const char*>(in->base);
    const char* cur = reinterpret_cast<const char*>(in->cur);
    const char* lt = static_cast<const char*>(memrchr(base, '<', size_t(cur - base)));
    if (!lt) return at;
    uint32_t lines = uint32_t(std::count(lt, cur, '\n'));
    if (lines == 0) return {at.line, at.col > uint32_t(cur - lt) ? at.col - uint32_t(cur - lt) : 1};
    const char* nl = static_cast<const char*>(memrchr(base, '\n', size_t(lt - base)));
    return {at.line - lines, uint32_t(nl ? lt - nl : lt - base + 1)};
  }

  bool parseError() {
    if (failed_) return false;
    const xmlError* e = xmlCtxtGetLastError(ctxt_);
    std::string message = e && e->message ? std::string(trimmed(e->message)) : "not well-formed";
    if (e && e->code == XML_ERR_NO_MEMORY) return failAt(XMI_E_MEMORY, "out of memory", here());
    return failAt(XMI_E_SYNTAX, "not well-formed XML: " + message, e ? Pos{uint32_t(e->line), uint32_t(e->int2)} : here());
  }

  // An error of the parser: the first one that is not a warning ends the
  // read (XML well-formedness and namespace errors alike).
  void parserError(const xmlError* e) {
    if (failed_ || !e || e->level < XML_ERR_ERROR) return;
    std::string message = e->message ? std::string(trimmed(e->message)) : "not well-formed";
    if (e->code == XML_ERR_NO_MEMORY) return (void)failAt(XMI_E_MEMORY, "out of memory", here());
    failAt(XMI_E_SYNTAX, "not well-formed XML: " + message, {uint32_t(e->line), uint32_t(e->int2)});
  }

  // ---- parser callbacks ----

  static Reader* self(void* ctx) { return static_cast<Reader*>(ctx); }
  static void onStart(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int, const xmlChar**,
                      int attributeCount, int, const xmlChar** attributes) {
    self(ctx)->startNs(reinterpret_cast<const char*>(local), reinterpret_cast<const char*>(prefix),
                       reinterpret_cast<const char*>(uri), attributeCount, reinterpret_cast<const char**>(attributes));
  }
  static void onEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { self(ctx)->end(); }
  static void onText(void* ctx, const xmlChar* s, int len) {
    self(ctx)->text(std::string_view(reinterpret_cast<const char*>(s), size_t(len)));
  }
  // A DOCTYPE: an internal subset (the input goes on with '[') is refused
  // before anything in it is parsed; an external DTD is never loaded.
  static void onDoctype(void* ctx, const xmlChar*, const xmlChar* externalId, const xmlChar* systemId) {
    Reader* r = self(ctx);
    r->externalSubset_ = externalId || systemId;
    const xmlParserInputPtr in = r->ctxt_->input;
    const xmlChar* p = in ? in->cur : nullptr;
    while (p && p < in->end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    if (!p || p >= in->end || *p == '[') r->failHere(XMI_E_FORBIDDEN, "a DOCTYPE with an internal subset");
  }
  static void onEntityDecl(void* ctx, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*) {
    self(ctx)->failHere(XMI_E_FORBIDDEN, std::string("an entity declaration '") + reinterpret_cast<const char*>(name) + "'");
  }
  // A reference to an entity other than the five predefined ones.  Without
  // a DTD it is not well-formed (the parser says so when it gets none); with
  // an external DTD, which is never loaded, it is refused here, since the
  // parser would drop it from an attribute value without a word.
  static xmlEntityPtr onGetEntity(void* ctx, const xmlChar* name) {
    Reader* r = self(ctx);
    if (r->externalSubset_)
      r->failHere(XMI_E_FORBIDDEN, std::string("a reference to entity '") + reinterpret_cast<const char*>(name) +
                                       "', which is never loaded");
    return nullptr;
  }
  static void onError(void* ctx, xmlErrorPtr e) { self(ctx)->parserError(e); }

  // An element as the parser gives it: the name by namespace, the
  // attributes as (localname, prefix, URI, value, end) each, made into the
  // NUL-terminated pairs the handlers take; an attribute of a namespace is
  // named "URI local", as no Model attribute is.
  void startNs(const char* local, const char* prefix, const char* uri, int count, const char** attributes) {
    ++events_;
    if (failed_) return;
    if (prefix && !uri) return failHere(XMI_E_SYNTAX, std::string("not well-formed XML: unbound prefix '") + prefix + "'");
    // At the end of the input the parser reports a start tag it could not
    // finish before it says so.
    const xmlParserInputPtr in = ctxt_->input;
    if (in->cur >= in->end || (*in->cur != '>' && !(*in->cur == '/' && in->cur + 1 < in->end && in->cur[1] == '>')))
      return failHere(XMI_E_SYNTAX, "not well-formed XML: a start tag without its end");
    attrText_.clear();
    for (int i = 0; i < count; ++i) {
      const char** a = attributes + 5 * i;
      if (a[1] && !a[2]) return failHere(XMI_E_SYNTAX, std::string("not well-formed XML: unbound prefix '") + a[1] + "'");
      if (a[2]) attrText_.append(a[2]).push_back(kNamespaceSeparator);
      attrText_.append(a[0]).push_back('\0');
      attrText_.append(a[3], size_t(a[4] - a[3])).push_back('\0');
    }
    attrs_.clear();
    for (size_t at = 0; attrs_.size() < size_t(2 * count); at += std::strlen(attrText_.data() + at) + 1)
      attrs_.push_back(attrText_.data() + at);
    attrs_.push_back(nullptr);
    std::string_view name(local);
    Name n{NS::None, name};
    if (uri) n.ns = isModelNamespace(uri) ? NS::Model : NS::Other;
    else if (name.substr(0, 6) == "Model.") n = {NS::Model, name.substr(6)};  // XMI 1.0: Model.Class
    start(n, attrs_.data());
  }

  void start(const Name& name, const char** atts) {
    if (failed_) return;
    if (++depth_ > kMaxDepth) return failHere(XMI_E_FORBIDDEN, "nesting deeper than 256");
    if (skip_) {
      ++skip_;
      return;
    }
    Frame& top = frames_.back();
    switch (top.kind) {
      case Fr_Document: return startRoot(name, atts);
      case Fr_XMI: return startInXMI(name);
      case Fr_Content: return startInContent(name, atts);
      case Fr_Elem: return startInElem(name, atts);
      case Fr_Feature: return startInFeature(name, atts);
      case Fr_Leaf:
      case Fr_ExtEntry: return startIgnorable(name, "nothing");
      case Fr_Field: return startIgnorable(name, "a multiplicity field");
      case Fr_Any:
        if (name.ns == NS::Other ||
            (name.ns == NS::None && (name.local == "XMI.extension" || name.local == "XMI.extensions")))
          return skipElement();
        return failHere(XMI_E_UNSUPPORTED, "structured any content");
      case Fr_TypeCode: return startTcNode(name, atts);
      case Fr_TcNode: return startInTcNode(name, atts);
      case Fr_TcField:
        if (name.ns == NS::None && name.local == "XMI.CorbaTypeCode") return startTypeCode(top.a, top.b);
        return startIgnorable(name, "a struct field");
      case Fr_Ext: return startExtEntry(name, atts);
    }
  }

  void skipElement() { skip_ = 1; }

  // Children that are skipped anywhere; anything else is out of place.
  void startIgnorable(const Name& name, const char* where) {
    if (name.ns == NS::Other) return skipElement();
    if (name.ns == NS::None && (name.local == "XMI.extension" || name.local == "XMI.extensions"))
      return skipElement();
    rejectElement(name, where);
  }

  void rejectElement(const Name& name, const char* where) {
    if (name.ns == NS::None && isDifference(name.local))
      return failHere(XMI_E_UNSUPPORTED, std::string(name.local) + " is not supported");
    if (name.ns == NS::None && name.local.substr(0, 4) != "XMI.")
      return failHere(XMI_E_UNKNOWN, "element '" + std::string(name.local) + "' of no namespace");
    failHere(XMI_E_VALUE, "element '" + std::string(name.local) + "' in " + where);
  }

  void startRoot(const Name& name, const char** atts) {
    if (name.ns != NS::None || name.local != "XMI") return failHere(XMI_E_NOT_XMI, "the root is not XMI");
    const char* version = attr(atts, "xmi.version");
    if (!version) version = attr(atts, "version");
    if (version && std::strcmp(version, "1.0") && std::strcmp(version, "1.1") && std::strcmp(version, "1.2"))
      return failHere(XMI_E_NOT_XMI, std::string("xmi.version '") + version + "'");
    frames_.push_back({Fr_XMI});
  }

  void startInXMI(const Name& name) {
    if (name.ns == NS::None && name.local == "XMI.content") {
      sawContent_ = true;
      frames_.push_back({Fr_Content});
      return;
    }
    if (name.ns == NS::None && isDifference(name.local))
      return failHere(XMI_E_UNSUPPORTED, std::string(name.local) + " is not supported");
    if (name.ns == NS::None && name.local.substr(0, 4) != "XMI.")
      return failHere(XMI_E_UNKNOWN, "element '" + std::string(name.local) + "' of no namespace");
    skipElement();  // the header, extensions, documentation, other namespaces
  }

  void startInContent(const Name& name, const char** atts) {
    if (name.ns == NS::Model) {
      if (name.local.find('.') != std::string_view::npos)
        return failHere(XMI_E_VALUE, "feature element '" + std::string(name.local) + "' outside an element");
      if (attr(atts, "xmi.idref") || attr(atts, "xmi.uuidref") || attr(atts, "href"))
        return failHere(XMI_E_VALUE, "a reference outside a feature");
      return startDefinition(name, atts, -1);
    }
    if (name.ns == NS::Other) {
      ++otherElements_;
      return skipElement();
    }
    startIgnorable(name, "XMI.content");
  }

  // ---- model elements ----

  void startDefinition(const Name& name, const char** atts, int32_t parent) {
    Cls c = clsByName(name.local);
    if (c == C_None) return failHere(XMI_E_UNKNOWN, "no Model class '" + std::string(name.local) + "'");
    if (cls(c).abstract) return failHere(XMI_E_UNKNOWN, "an instance of abstract class '" + std::string(name.local) + "'");
    if (c > kLastCls) sawMof14_ = true;
    int32_t e = int32_t(elems_.size());
    elems_.emplace_back();
    Elem& el = elems_.back();  // stays in place: elems_ is a deque
    el.pos = here();
    el.parent = parent;
    el.cls = c;
    el.level = uint16_t(openCount_);
    if (open_.size() <= size_t(openCount_)) open_.emplace_back();
    OpenBuffers& own = open_[size_t(openCount_)];
    own.settings.clear();
    own.contents.clear();
    ++openCount_;
    if (parent >= 0) buffers(parent).contents.push_back(e);
    for (int i = 0; atts[i] && !failed_; i += 2) elementAttribute(e, el, own, atts[i], atts[i + 1]);
    frames_.push_back({Fr_Elem, e});
  }

  // The slot of an id; idElem_[slot] is the element defining it, or -1.
  static int32_t slotFor(IdTable& table, std::vector<int32_t>& defined, std::string_view id) {
    int32_t slot = table.slot(id);
    if (size_t(slot) == defined.size()) defined.push_back(-1);
    return slot;
  }
  int32_t idSlot(std::string_view id) { return slotFor(ids_, idElem_, id); }
  int32_t uuidSlot(std::string_view id) { return slotFor(uuids_, uuidElem_, id); }

  // One attribute of element `e` (`el`, its open buffers `own`).
  void elementAttribute(int32_t e, Elem& el, OpenBuffers& own, const char* rawName, const char* value) {
    std::string_view name(rawName);
    if (name == "xmi.id" || name == "xmi.uuid") {
      bool uuid = name == "xmi.uuid";
      int32_t slot = uuid ? uuidSlot(value) : idSlot(value);
      int32_t& owner = uuid ? uuidElem_[size_t(slot)] : idElem_[size_t(slot)];
      if (owner >= 0) return failHere(XMI_E_DANGLING, std::string(rawName) + " '" + value + "' given twice");
      owner = e;
      return;
    }
    // Feature names hold neither the namespace separator nor "xmi.": the
    // common case is decided by the lookup alone.
    Feat f = featByName(el.cls, name);
    if (f == F_Count) {
      if (name.find(kNamespaceSeparator) != std::string_view::npos) return;  // another namespace's
      if (name.substr(0, 4) == "xmi.") return;  // labels and the like
      return failHere(XMI_E_UNKNOWN, "no attribute '" + std::string(name) + "' in Model " + cls(el.cls).name);
    }
    if (!markSeen(el, f)) return;
    const FeatInfo& fi = kFeats[f];
    Setting s;
    s.feat = f;
    switch (fi.kind) {
      case Kind::Ignored: return;
      case Kind::Text: s.a = addText(value); break;
      case Kind::Bool:
      case Kind::Enum: {
        int32_t v;
        if (scalar(f, value, v)) setScalar(el, f, v);
        return;
      }
      case Kind::Ref:
      case Kind::Refs:
      case Kind::Contents: {
        s.a = int32_t(refs_.size());
        idList(value, el.pos);
        s.b = int32_t(refs_.size()) - s.a;
        if (fi.kind == Kind::Ref && s.b > 1)
          return failHere(XMI_E_VALUE, std::string("several values for single-valued ") + fi.name);
        if (fi.kind == Kind::Contents) {
          for (int32_t r = s.a; r < s.a + s.b; ++r) own.contents.push_back(-(r + 1));
          return;
        }
        break;
      }
      case Kind::Any:
      case Kind::Anys: {
        // A text as an XML attribute (MOF 1.4 has String values): one any of
        // type string, as bare text in the feature element.
        AnyRec a;
        a.pos = el.pos;
        a.type = addText("string");
        a.text = addText(value);
        s.a = int32_t(anys_.size());
        s.b = 1;
        anys_.push_back(a);
        break;
      }
      default:
        return failHere(XMI_E_VALUE, std::string(fi.name) + " given as an XML attribute");
    }
    own.settings.push_back(s);
  }

  void idList(std::string_view value, Pos pos) {
    size_t i = 0;
    while (i < value.size()) {
      while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\n' || value[i] == '\r')) ++i;
      size_t j = i;
      while (j < value.size() && !(value[j] == ' ' || value[j] == '\t' || value[j] == '\n' || value[j] == '\r')) ++j;
      if (j > i) refs_.push_back({idSlot(value.substr(i, j - i)), -1, pos});
      i = j;
    }
  }

  // Contents, labels and tag values may come in several feature elements,
  // which add up in order.
  static bool repeatable(Feat f) {
    Kind k = kFeats[f].kind;
    return k == Kind::Contents || k == Kind::Label || k == Kind::Anys;
  }

  bool markSeen(Elem& el, Feat f) {
    uint64_t bit = uint64_t(1) << f;
    if ((el.seen & bit) && !repeatable(f)) {
      failHere(XMI_E_VALUE, std::string("feature ") + kFeats[f].name + " given twice");
      return false;
    }
    el.seen |= bit;
    return true;
  }

  bool scalar(Feat f, std::string_view value, int32_t& out) {
    const FeatInfo& fi = kFeats[f];
    std::string_view v = trimmed(value);
    int x;
    if (fi.kind == Kind::Bool ? parseBool(v, x) : (x = enumCode(fi.enumType, v)) >= 0) {
      out = x;
      return true;
    }
    failHere(XMI_E_VALUE, std::string(fi.kind == Kind::Bool ? "not a boolean" : "not a literal") + " '" +
                              std::string(v) + "' for " + fi.name);
    return false;
  }

  int32_t addText(std::string_view utf8) {
    // Only four-byte sequences differ in the repository's form.
    bool same = std::none_of(utf8.begin(), utf8.end(), [](char c) { return uint8_t(c) >= 0xF0; });
    if (same) return texts_.add(utf8);
    scratch_.clear();
    appendRepositoryForm(scratch_, utf8);
    return texts_.add(scratch_);
  }

  OpenBuffers& buffers(int32_t e) { return open_[elems_[size_t(e)].level]; }

  void setScalar(Elem& el, Feat f, int32_t value) { el.scalars |= uint32_t(value) << kScalarBits.shift[f]; }
  int scalarOf(const Elem& e, Feat f) const {
    return int((e.scalars >> kScalarBits.shift[f]) & (kFeats[f].kind == Kind::Bool ? 1u : 3u));
  }

  // A setting of an element, open or ended (an ended one's are the tail of
  // settings_ until the next element ends).
  void addSetting(int32_t e, const Setting& s) {
    Elem& el = elems_[size_t(e)];
    if (el.open) {
      buffers(e).settings.push_back(s);
    } else {
      settings_.push_back(s);
      ++el.settingCount;
    }
  }

  void startInElem(const Name& name, const char** atts) {
    int32_t e = frames_.back().elem;
    if (name.ns == NS::Model) {
      Elem& el = elems_[size_t(e)];
      size_t dot = name.local.find('.');
      if (dot == std::string_view::npos)
        return failHere(XMI_E_VALUE, "element '" + std::string(name.local) + "' outside a feature");
      Cls named = clsByName(name.local.substr(0, dot));
      std::string_view featName = name.local.substr(dot + 1);
      Feat f = named == C_None ? F_Count : featByName(el.cls, featName);
      if (f == F_Count || !isA(el.cls, named) || !isA(named, kFeats[f].declaring))
        return failHere(XMI_E_UNKNOWN, "no feature '" + std::string(name.local) + "' in Model " + cls(el.cls).name);
      if (!markSeen(el, f)) return;
      if (kFeats[f].kind == Kind::Ignored) return skipElement();
      Frame fr{Fr_Feature, e};
      Setting s;
      s.feat = f;
      switch (kFeats[f].kind) {
        case Kind::Ref:
        case Kind::Refs:
        case Kind::Contents: s.a = int32_t(refs_.size()); break;
        case Kind::Anys: s.a = int32_t(anys_.size()); break;
        default: break;
      }
      if (const char* v = attr(atts, "xmi.value")) fr.value = addRaw(v);
      std::vector<Setting>& pending = buffers(e).settings;
      fr.setting = int32_t(pending.size());
      pending.push_back(s);
      text_.clear();
      frames_.push_back(fr);
      return;
    }
    if (name.ns == NS::None && name.local == "XMI.extension") {
      const char* extender = attr(atts, "xmi.extender");
      if (extender && std::strcmp(extender, "Model_java") == 0) {
        frames_.push_back({Fr_Ext, e});
        return;
      }
    }
    startIgnorable(name, "an element");
  }

  int32_t addRaw(std::string_view utf8) { return texts_.add(utf8); }

  Setting& setting(const Frame& fr) { return buffers(fr.elem).settings[size_t(fr.setting)]; }

  void startInFeature(const Name& name, const char** atts) {
    Frame& fr = frames_.back();
    const FeatInfo& fi = kFeats[setting(fr).feat];
    switch (fi.kind) {
      case Kind::Text:
      case Kind::Label:
      case Kind::Bool:
      case Kind::Enum:
        if (name.ns == NS::None && name.local == "XMI.reference") return skipElement();
        return startIgnorable(name, fi.name);
      case Kind::Ref:
      case Kind::Refs:
      case Kind::Contents: {
        if (name.ns != NS::Model) return startIgnorable(name, fi.name);
        if (name.local.find('.') != std::string_view::npos)
          return failHere(XMI_E_VALUE, "element '" + std::string(name.local) + "' in " + fi.name);
        bool isRef = attr(atts, "xmi.idref") || attr(atts, "xmi.uuidref") || attr(atts, "href");
        if (fi.kind == Kind::Contents && !isRef) {
          ++fr.count;
          return startDefinition(name, atts, fr.elem);
        }
        Cls named = clsByName(name.local);
        if (named == C_None) return failHere(XMI_E_UNKNOWN, "no Model class '" + std::string(name.local) + "'");
        if (!isRef) return failHere(XMI_E_VALUE, std::string("an element without a reference in ") + fi.name);
        RefTok t{-1, -1, here(), named};
        if (const char* id = attr(atts, "xmi.idref")) {
          t.slot = idSlot(id);
        } else if (const char* uuid = attr(atts, "xmi.uuidref")) {
          t.slot = uuidSlot(uuid);
          t.uuid = true;
        } else {
          std::string_view href = attr(atts, "href");
          size_t mark = href.find_last_of("#|");
          if (mark == std::string_view::npos || mark != 0)
            return failHere(XMI_E_UNSUPPORTED, "a link into another file: '" + std::string(href) + "'");
          t.slot = idSlot(href.substr(1));
        }
        ++fr.count;
        refs_.push_back(t);
        if (fi.kind == Kind::Contents) buffers(fr.elem).contents.push_back(-int32_t(refs_.size()));
        frames_.push_back({Fr_Leaf});
        return;
      }
      case Kind::Mult:
        if (name.ns == NS::None && name.local == "XMI.field") {
          text_.clear();
          ++fr.count;
          frames_.push_back({Fr_Field});
          return;
        }
        if (name.ns == NS::Model && name.local == "MultiplicityType") return multiplicityElement(fr, atts);
        return startIgnorable(name, fi.name);
      case Kind::Any:
      case Kind::Anys:
        if (name.ns == NS::None && name.local == "XMI.any") {
          if (!isBlank(text_)) return failHere(XMI_E_VALUE, std::string("text beside XMI.any in ") + fi.name);
          if (fi.kind == Kind::Any && fr.count) return failHere(XMI_E_VALUE, std::string("several values for single-valued ") + fi.name);
          ++fr.count;
          AnyRec a;
          a.pos = here();
          if (const char* type = attr(atts, "xmi.type")) {
            a.type = addText(type);
            a.carried = carriedPart(type);
          }
          anys_.push_back(a);
          text_.clear();
          frames_.push_back({Fr_Any});
          return;
        }
        return startIgnorable(name, fi.name);
      case Kind::TypeCode:
        if (name.ns == NS::None && name.local == "XMI.CorbaTypeCode") {
          if (fr.count++) return failHere(XMI_E_VALUE, "several type codes");
          setting(fr).a = int32_t(nodes_.size());
          return startTypeCode(-1, -1);
        }
        return startIgnorable(name, fi.name);
      case Kind::Ignored: return;
    }
  }

  // <Model:MultiplicityType lower='0' upper='-1' is_ordered='false'
  // is_unique='true'/>: the four fields as attributes (MOF 1.4 spells the
  // last two isOrdered, isUnique).
  void multiplicityElement(Frame& fr, const char** atts) {
    if (fr.count++) return failHere(XMI_E_VALUE, "several multiplicities");
    const char* field[4] = {};
    for (int i = 0; atts[i]; i += 2) {
      std::string_view key(atts[i]);
      int k = key == "lower" ? 0 : key == "upper" ? 1 : key == "is_ordered" || key == "isOrdered" ? 2
              : key == "is_unique" || key == "isUnique" ? 3 : -1;
      if (k < 0) {
        if (key.substr(0, 4) == "xmi." || key.find(kNamespaceSeparator) != std::string_view::npos) continue;
        return failHere(XMI_E_UNKNOWN, "no attribute '" + std::string(key) + "' in Model MultiplicityType");
      }
      if (field[k]) return failHere(XMI_E_VALUE, "a multiplicity field given twice");
      field[k] = atts[i + 1];
    }
    for (const char* f : field)
      if (f) fields_.emplace_back(f);
    if (fields_.size() != 4) return failHere(XMI_E_VALUE, "a multiplicity without its four fields");
    frames_.push_back({Fr_Leaf});
  }

  // ---- type descriptions ----

  void startTypeCode(int32_t ownerNode, int32_t member) {
    Frame fr{Fr_TypeCode};
    fr.a = ownerNode;
    fr.b = member;
    frames_.push_back(fr);
  }

  void tcText(const char** atts, const char* name, int32_t& out) {
    if (const char* v = attr(atts, name)) out = addText(v);
  }

  bool tcLength(const char** atts, int& out) {
    const char* v = attr(atts, "xmi.tcLength");
    if (!v) return true;
    if (parseInt(trimmed(v), out)) return true;
    failHere(XMI_E_VALUE, std::string("not an integer: xmi.tcLength '") + v + "'");
    return false;
  }

  void startTcNode(const Name& name, const char** atts) {
    Frame& fr = frames_.back();
    if (name.ns != NS::None || name.local.substr(0, 11) != "XMI.CorbaTc")
      return startIgnorable(name, "XMI.CorbaTypeCode");
    if (fr.count++) return failHere(XMI_E_VALUE, "several nodes in one XMI.CorbaTypeCode");
    std::string_view kind = name.local.substr(11);
    NodeRec n;
    n.cls = N_Primitive;
    n.pos = here();
    int tk = primitiveTkId(kind);
    if (tk >= 0) {
      n.tkId = tk;
    } else if (kind == "String" || kind == "Wstring") {
      if (!tcLength(atts, n.length)) return;
      if (n.length == 0) {
        n.tkId = kind == "String" ? 18 : 27;
      } else {
        n.cls = N_String;
        n.isWide = kind == "Wstring";
      }
    } else if (kind == "ObjRef" || kind == "Objref") {
      n.cls = N_ObjRef;
    } else if (kind == "Alias") {
      n.cls = N_Alias;
    } else if (kind == "Sequence") {
      n.cls = N_Sequence;
      if (!tcLength(atts, n.length)) return;
    } else if (kind == "Struct") {
      n.cls = N_Struct;
    } else if (kind == "Enum") {
      n.cls = N_Enum;
    } else if (kind == "Union" || kind == "UnionMbr" || kind == "Array" || kind == "Fixed" ||
               kind == "Except" || kind == "Recursive") {
      return failHere(XMI_E_UNSUPPORTED, std::string(name.local) + " is not supported");
    } else {
      return failHere(XMI_E_VALUE, "no type code '" + std::string(name.local) + "'");
    }
    if (n.cls == N_ObjRef || n.cls == N_Alias || n.cls == N_Struct || n.cls == N_Enum) {
      tcText(atts, "xmi.tcName", n.name);
      tcText(atts, "xmi.tcId", n.id);
    }
    int32_t idx = int32_t(nodes_.size());
    nodes_.push_back(std::move(n));
    if (fr.a >= 0) {
      NodeRec& owner = nodes_[size_t(fr.a)];
      if (fr.b >= 0) owner.members[size_t(fr.b)].second = idx;
      else owner.type = idx;
    }
    Frame child{Fr_TcNode};
    child.a = idx;
    frames_.push_back(child);
  }

  void startInTcNode(const Name& name, const char** atts) {
    Frame& fr = frames_.back();
    NodeRec& n = nodes_[size_t(fr.a)];
    if (name.ns == NS::None) {
      if ((n.cls == N_Alias || n.cls == N_Sequence) && name.local == "XMI.CorbaTypeCode") {
        if (fr.count++) return failHere(XMI_E_VALUE, "several types in one type node");
        return startTypeCode(fr.a, -1);
      }
      if (n.cls == N_Struct && name.local == "XMI.CorbaTcField") {
        int32_t label = -1;
        tcText(atts, "xmi.tcName", label);
        n.members.push_back({label, -1});
        Frame field{Fr_TcField};
        field.a = fr.a;
        field.b = int32_t(n.members.size() - 1);
        frames_.push_back(field);
        return;
      }
      if (n.cls == N_Enum && name.local == "XMI.CorbaTcEnumLabel") {
        int32_t label = -1;
        tcText(atts, "xmi.tcName", label);
        if (label < 0) return failHere(XMI_E_VALUE, "an enumeration label without xmi.tcName");
        for (auto [other, unused] : n.members)
          if (texts_.view(other) == texts_.view(label))
            return failHere(XMI_E_VALUE, "enumeration label '" + std::string(texts_.view(label)) + "' given twice");
        n.members.push_back({label, -1});
        frames_.push_back({Fr_Leaf});
        return;
      }
    }
    startIgnorable(name, "a type node");
  }

  // ---- our extension ----

  void startExtEntry(const Name& name, const char** atts) {
    if (name.ns != NS::None || (name.local != "link" && name.local != "node" && name.local != "any"))
      return failHere(XMI_E_VALUE, "no extension entry '" + std::string(name.local) + "'");
    ExtEntry x{name.local == "link" ? ExtEntry::Link : name.local == "node" ? ExtEntry::Node : ExtEntry::Any, here(), {}};
    for (int i = 0; atts[i]; i += 2) x.attrs.emplace_back(atts[i], atts[i + 1]);
    exts_.emplace_back(frames_.back().elem, std::move(x));
    frames_.push_back({Fr_ExtEntry});
  }

  // ---- text and ends ----

  void text(std::string_view s) {
    ++events_;
    if (failed_ || skip_) return;
    switch (frames_.back().kind) {
      case Fr_Feature:
      case Fr_Field:
      case Fr_Any:
        text_.append(s);
        return;
      default:
        if (!isBlank(s)) failHere(XMI_E_VALUE, "text where none belongs");
    }
  }

  void end() {
    ++events_;
    if (failed_) return;
    --depth_;
    if (skip_) {
      --skip_;
      return;
    }
    Frame fr = frames_.back();
    frames_.pop_back();
    switch (fr.kind) {
      case Fr_Feature: return endFeature(fr);
      case Fr_Field: {
        fields_.push_back(text_);
        text_.clear();
        return;
      }
      case Fr_Any: {
        anys_.back().text = addText(text_);
        text_.clear();
        return;
      }
      case Fr_TypeCode:
        if (fr.count != 1) return failHere(XMI_E_VALUE, "an XMI.CorbaTypeCode without its node");
        return;
      case Fr_TcNode: {
        const NodeRec& n = nodes_[size_t(fr.a)];
        if ((n.cls == N_Alias || n.cls == N_Sequence) && n.type < 0)
          return failHere(XMI_E_VALUE, "a type node without its type");
        return;
      }
      case Fr_TcField:
        if (nodes_[size_t(fr.a)].members[size_t(fr.b)].second < 0)
          return failHere(XMI_E_VALUE, "a struct field without its type");
        return;
      case Fr_Elem: return endElement(fr.elem);
      default: return;
    }
  }

  void endFeature(const Frame& fr) {
    Setting& s = setting(fr);
    const FeatInfo& fi = kFeats[s.feat];
    std::vector<Setting>& pending = buffers(fr.elem).settings;
    switch (fi.kind) {
      case Kind::Text:
        s.a = addText(fr.value >= 0 ? texts_.view(fr.value) : std::string_view(text_));
        break;
      case Kind::Bool:
      case Kind::Enum: {
        int32_t v;
        Feat f = s.feat;
        pending.pop_back();
        if (!scalar(f, fr.value >= 0 ? texts_.view(fr.value) : std::string_view(text_), v)) return;
        setScalar(elems_[size_t(fr.elem)], f, v);
        break;
      }
      case Kind::Ref:
      case Kind::Refs:
        if (!isBlank(text_)) return failHere(XMI_E_VALUE, std::string("text in ") + fi.name);
        s.b = int32_t(refs_.size()) - s.a;
        if (fi.kind == Kind::Ref && s.b > 1)
          return failHere(XMI_E_VALUE, std::string("several values for single-valued ") + fi.name);
        break;
      case Kind::Contents:
        if (!isBlank(text_)) return failHere(XMI_E_VALUE, "text in contents");
        pending.pop_back();  // the contents list holds it
        break;
      case Kind::Mult: {
        if (!isBlank(text_) && fr.count == 0) return failHere(XMI_E_VALUE, "text in multiplicity");
        if (fields_.size() != 4) return failHere(XMI_E_VALUE, "a multiplicity of " + std::to_string(fields_.size()) + " fields");
        Mult m;
        bool ok = parseInt(trimmed(fields_[0]), m.lower) && parseInt(trimmed(fields_[1]), m.upper) &&
                  parseBool(trimmed(fields_[2]), m.ordered) && parseBool(trimmed(fields_[3]), m.unique);
        fields_.clear();
        if (!ok) return failHere(XMI_E_VALUE, "not a multiplicity");
        s.a = int32_t(mults_.size());
        mults_.push_back(m);
        break;
      }
      case Kind::Any:
      case Kind::Anys:
        if (fr.count == 0) {
          if (isBlank(text_)) {
            if (fi.kind == Kind::Any) {
              pending.pop_back();
              return;
            }
          } else {
            AnyRec a;  // bare text: one any of type string
            a.pos = here();
            a.type = addText("string");
            a.text = addText(text_);
            anys_.push_back(a);
          }
        } else if (!isBlank(text_)) {
          return failHere(XMI_E_VALUE, std::string("text beside XMI.any in ") + fi.name);
        }
        if (fi.kind == Kind::Any) s.a = int32_t(anys_.size() - 1);
        else s.b = int32_t(anys_.size()) - s.a;
        break;
      case Kind::TypeCode:
        if (fr.count != 1) return failHere(XMI_E_VALUE, "typeCode without XMI.CorbaTypeCode");
        s.b = int32_t(nodes_.size()) - s.a;
        break;
      case Kind::Label: s.a = addText(fr.value >= 0 ? texts_.view(fr.value) : std::string_view(text_)); break;
      case Kind::Ignored: break;
    }
    text_.clear();
  }

  // Applies the element's extension entries.
  void endElement(int32_t e) {
    Elem& el = elems_[size_t(e)];
    OpenBuffers& b = open_[el.level];
    el.firstSetting = int32_t(settings_.size());
    el.settingCount = int32_t(b.settings.size());
    settings_.insert(settings_.end(), b.settings.begin(), b.settings.end());
    el.firstContent = int32_t(contents_.size());
    el.contentCount = int32_t(b.contents.size());
    contents_.insert(contents_.end(), b.contents.begin(), b.contents.end());
    el.open = false;
    --openCount_;
    while (!exts_.empty() && exts_.back().first == e) {
      pendingExt_.push_back(std::move(exts_.back().second));
      exts_.pop_back();
    }
    for (auto it = pendingExt_.rbegin(); it != pendingExt_.rend() && !failed_; ++it) applyExt(e, *it);
    pendingExt_.clear();
  }

  const Setting* find(int32_t e, Feat f) const {
    const Elem& el = elems_[size_t(e)];
    if (!(el.seen >> f & 1)) return nullptr;  // a setting only for a feature given
    for (int32_t i = el.firstSetting; i < el.firstSetting + el.settingCount; ++i)
      if (settings_[size_t(i)].feat == f) return &settings_[size_t(i)];
    return nullptr;
  }

  bool extFail(const ExtEntry& x, const std::string& message) {
    return failAt(XMI_E_VALUE, "extension: " + message, x.pos);
  }

  void applyExt(int32_t e, const ExtEntry& x) {
    const char* path = nullptr;
    for (auto& [k, v] : x.attrs)
      if (k == "path" || k == "feature") path = v.c_str();
    if (!path) return (void)extFail(x, "an entry without feature or path");
    std::string_view p(path);
    if (x.kind == ExtEntry::Link) return applyLink(e, x, p);
    if (x.kind == ExtEntry::Node) return applyNode(e, x, p);
    applyAny(e, x, p);
  }

  void applyLink(int32_t e, const ExtEntry& x, std::string_view feature) {
    Feat f = feature == "requiredElements" ? F_requiredElements
             : feature == "exposedEnd" && elems_[e].cls == C_Reference ? F_exposedEnd : F_Count;
    if (f == F_Count) return (void)extFail(x, "no link '" + std::string(feature) + "' here");
    const char* idrefs = nullptr;
    for (auto& [k, v] : x.attrs)
      if (k == "idrefs") idrefs = v.c_str();
      else if (k != "feature") return (void)extFail(x, "attribute '" + k + "' in a link");
    if (!idrefs) return (void)extFail(x, "a link without idrefs");
    uint64_t bit = uint64_t(1) << f;
    if (elems_[e].seen & bit) return (void)failAt(XMI_E_VALUE, std::string("feature ") + kFeats[f].name + " given twice", x.pos);
    elems_[e].seen |= bit;
    Setting s;
    s.feat = f;
    s.a = int32_t(refs_.size());
    idList(idrefs, x.pos);
    s.b = int32_t(refs_.size()) - s.a;
    if (f == F_exposedEnd && s.b > 1) return (void)extFail(x, "several values for exposedEnd");
    addSetting(e, s);
  }

  void applyNode(int32_t e, const ExtEntry& x, std::string_view path) {
    const Setting* tc = find(e, F_typeCode);
    int k;
    if (path.substr(0, 9) != "typeCode/" || !tc || !parseInt(path.substr(9), k) || k < 0 || k >= tc->b)
      return (void)extFail(x, "no node '" + std::string(path) + "'");
    NodeRec& n = nodes_[size_t(tc->a + k)];
    for (auto& [key, v] : x.attrs) {
      if (key == "path") continue;
      int value = 0;
      if (key == "class") {
        if (n.extended & 1) return (void)extFail(x, "class given twice");
        n.extended |= 1;
        if (v == "IntegerNode" && n.cls == N_Primitive && (n.tkId == 2 || n.tkId == 3 || n.tkId == 4)) n.cls = N_Integer;
        else if (v == "StringNode" && n.cls == N_Primitive && (n.tkId == 18 || n.tkId == 27)) {
          n.cls = N_String;
          n.isWide = n.tkId == 27;
          n.length = 0;
        } else if (v == "TcNode" && n.cls == N_Primitive && n.tkId == 0) n.cls = N_TcNode;
        else return (void)extFail(x, "class '" + v + "' does not fit its node");
        continue;
      }
      if (key == "name" && n.cls == N_Sequence) {
        n.name = addText(v);
        continue;
      }
      if (!parseInt(v, value)) return (void)extFail(x, "not an integer: " + key + "='" + v + "'");
      if (key == "minValue" && n.cls == N_Integer) n.minValue = value;
      else if (key == "maxValue" && n.cls == N_Integer) n.maxValue = value;
      else if (key == "isWide" && n.cls == N_String) n.isWide = value;
      else return (void)extFail(x, "attribute '" + key + "' does not fit its node");
    }
  }

  void applyAny(int32_t e, const ExtEntry& x, std::string_view path) {
    int32_t any = -1;
    Cls c = elems_[e].cls;
    if (path == "value" && c == C_Constant) {
      if (const Setting* s = find(e, F_value)) any = s->a;
    } else if (path == "expression" && c == C_Constraint) {
      if (const Setting* s = find(e, F_expression)) any = s->a;
    } else if (path.substr(0, 7) == "values/" && c == C_Tag) {
      int i;
      const Setting* s = find(e, F_values);
      if (s && parseInt(path.substr(7), i) && i >= 0 && i < s->b) any = s->a + i;
    }
    if (any < 0) return (void)extFail(x, "no any '" + std::string(path) + "'");
    AnyRec& a = anys_[size_t(any)];
    for (auto& [key, v] : x.attrs) {
      if (key == "path") continue;
      int part = key == "boolVal" ? P_Bool : key == "intVal" ? P_Int : key == "floatVal" ? P_Float
                 : key == "charVal" ? P_Char : key == "strVal" ? P_Str : -1;  // -1: not a scalar part
      if (part == int(a.carried)) return (void)extFail(x, key + " is carried by the text");
      bool ok = true;
      if (key == "boolVal") ok = parseBool(v, a.boolVal);
      else if (key == "intVal") ok = parseInt(v, a.intVal);
      else if (key == "floatVal") ok = parseReal(v, a.floatVal);
      else if (key == "charVal") a.charVal = addText(v);
      else if (key == "strVal") a.strVal = addText(v);
      else if (key == "textVal") ok = parseInt(v, a.textVal);
      else if (key == "enumVal") ok = (a.hasEnum = parseInt(v, a.enumVal));
      else if (key == "sequenceVal") ok = parseInt(v, a.sequenceVal) && a.sequenceVal > 0;
      else if (key == "structVal") ok = parseInt(v, a.structVal) && a.structVal > 0;
      else if (key == "objRefVal") {
        size_t first = refs_.size();
        idList(v, x.pos);
        ok = refs_.size() == first + 1;
        a.objRef = int32_t(first);
      } else if (key == "null") {
        ok = v == "true" && (a.carried == P_Char || a.carried == P_Str);
        a.carriedNull = ok;
      } else {
        return (void)extFail(x, "no part '" + key + "' in an any");
      }
      if (!ok) return (void)extFail(x, "bad value " + key + "='" + v + "'");
    }
  }

  // ---- checks ----

  std::string idName(const RefTok& t) const {
    return std::string((t.uuid ? uuids_ : ids_).name(t.slot));
  }

  // Resolves the references of one feature and checks their classes.
  bool resolveRange(int32_t e, Feat f, int32_t first, int32_t count) {
    const FeatInfo& fi = kFeats[f];
    for (int32_t r = first; r < first + count; ++r) {
      RefTok& t = refs_[size_t(r)];
      t.target = (t.uuid ? uuidElem_ : idElem_)[size_t(t.slot)];
      if (t.target < 0)
        return failAt(XMI_E_DANGLING, "dangling reference '" + idName(t) + "' in " + fi.name, t.pos);
      Cls tc = elems_[t.target].cls;
      if (tc == C_StructureField && f != F_contents) return linkToField(t);
      if (t.named != C_None && !isA(tc, t.named))
        return failAt(XMI_E_VALUE, "'" + idName(t) + "' is no " + cls(t.named).name, t.pos);
      if (!isA(tc, fi.target))
        return failAt(XMI_E_VALUE, std::string("link to an element of the wrong class in ") + fi.name + ": '" +
                                       idName(t) + "' is a " + cls(tc).name,
                      t.pos);
      if (f == F_supertypes && storedAs(tc) != storedAs(elems_[e].cls))
        return failAt(XMI_E_VALUE, "supertype '" + idName(t) + "' is a " + cls(tc).name + ", not a " +
                                       cls(elems_[e].cls).name,
                      t.pos);
    }
    if (count > 1) {
      std::unordered_set<int32_t> targets;
      for (int32_t r = first; r < first + count; ++r)
        if (!targets.insert(refs_[size_t(r)].target).second)
          return failAt(XMI_E_VALUE, "target '" + idName(refs_[size_t(r)]) + "' repeated in " + fi.name,
                        refs_[size_t(r)].pos);
    }
    return true;
  }

  bool resolve() {
    for (int32_t e = 0; e < int32_t(elems_.size()); ++e) {
      Elem& el = elems_[size_t(e)];
      for (int32_t i = el.firstSetting; i < el.firstSetting + el.settingCount; ++i) {
        const Setting& s = settings_[size_t(i)];
        Kind k = kFeats[s.feat].kind;
        if (k == Kind::Ref || k == Kind::Refs || s.feat == F_requiredElements)
          if (!resolveRange(e, s.feat, s.a, s.b)) return false;
        if (k == Kind::Any || k == Kind::Anys) {
          for (int32_t i = s.a; i < s.a + (k == Kind::Any ? 1 : s.b); ++i)
            if (anys_[size_t(i)].objRef >= 0) {
              RefTok& t = refs_[size_t(anys_[size_t(i)].objRef)];
              t.target = (t.uuid ? uuidElem_ : idElem_)[size_t(t.slot)];
              if (t.target < 0)
                return failAt(XMI_E_DANGLING, "dangling reference '" + idName(t) + "' in objRefVal", t.pos);
              if (elems_[t.target].cls == C_StructureField) return linkToField(t);
            }
        }
      }
      for (int32_t i = el.firstContent; i < el.firstContent + el.contentCount; ++i) {
        int32_t& c = contents_[size_t(i)];
        if (c >= 0) continue;
        int32_t r = -c - 1;
        if (!resolveRange(e, F_contents, r, 1)) return false;
        RefTok& t = refs_[size_t(r)];
        Elem& child = elems_[t.target];
        if (t.target == e) return failAt(XMI_E_CYCLE, "'" + idName(t) + "' contains itself", t.pos);
        if (child.parent >= 0)
          return failAt(XMI_E_VALUE, "an element in two containers: '" + idName(t) + "'", t.pos);
        if (!isA(elems_[e].cls, C_Namespace))
          return failAt(XMI_E_VALUE, "contents of no namespace", t.pos);
        child.parent = e;
        c = t.target;
      }
    }
    return true;
  }

  bool checkContainment() {
    // Only pulled-in elements can close a cycle; walk each chain once.
    std::vector<uint8_t> state(elems_.size(), 0);  // 0 new, 1 on the walk, 2 done
    std::vector<int32_t> walk;
    for (int32_t e = 0; e < int32_t(elems_.size()); ++e) {
      walk.clear();
      int32_t x = e;
      while (x >= 0 && state[size_t(x)] == 0) {
        state[size_t(x)] = 1;
        walk.push_back(x);
        x = elems_[x].parent;
      }
      if (x >= 0 && state[size_t(x)] == 1)
        return failAt(XMI_E_CYCLE, std::string("a containment cycle through a ") + cls(elems_[x].cls).name,
                      elems_[x].pos);
      for (int32_t w : walk) state[size_t(w)] = 2;
    }
    return true;
  }

  bool checkSupertypes() {
    std::vector<uint8_t> state(elems_.size(), 0);
    std::vector<std::pair<int32_t, int32_t>> stack;  // element, next supertype
    for (int32_t root = 0; root < int32_t(elems_.size()); ++root) {
      if (state[size_t(root)]) continue;
      stack.push_back({root, 0});
      state[size_t(root)] = 1;
      while (!stack.empty()) {
        auto& [e, next] = stack.back();
        const Setting* s = find(e, F_supertypes);
        if (!s || next >= s->b) {
          state[size_t(e)] = 2;
          stack.pop_back();
          continue;
        }
        const RefTok& t = refs_[size_t(s->a + next++)];
        if (state[size_t(t.target)] == 1)
          return failAt(XMI_E_CYCLE, "a generalization cycle through '" + idName(t) + "'", t.pos);
        if (state[size_t(t.target)] == 0) {
          state[size_t(t.target)] = 1;
          stack.push_back({t.target, 0});
        }
      }
    }
    return true;
  }

  // The text of each any against the part it carries.
  bool checkAnys() {
    for (AnyRec& a : anys_) {
      std::string t(texts_.view(a.text));
      if (a.carriedNull && !t.empty()) return failAt(XMI_E_VALUE, "null='true' for an any with text", a.pos);
      bool ok = true;
      switch (a.carried) {
        case P_Bool: ok = parseBool(trimmed(t), a.boolVal); break;
        case P_Int: ok = parseInt(trimmed(t), a.intVal); break;
        case P_Float: ok = parseReal(trimmed(t), a.floatVal); break;
        case P_Char:
          if (!a.carriedNull) {
            a.charVal = a.text;
            ok = oneChar(a.charVal);
          }
          break;
        case P_Str:
          if (!a.carriedNull) a.strVal = a.text;
          break;
      }
      if (!ok) return failAt(XMI_E_VALUE, "not a value of its type: any '" + t + "'", a.pos);
      if (a.carried != P_Char && a.charVal >= 0 && !oneChar(a.charVal))
        return failAt(XMI_E_VALUE, "charVal is not one character", a.pos);
      if (a.sequenceVal || a.structVal) {
        const ReadLocked locked;
        if (!collectionsThere(a)) return false;
      }
    }
    return true;
  }

  // The collections an any names, asked under a lock the caller holds.
  bool collectionsThere(const AnyRec& a) {
    if (a.sequenceVal && !isCollectionOf(a.sequenceVal, repo::K_any))
      return failAt(XMI_E_VALUE, "sequenceVal names no collection of any", a.pos);
    if (a.structVal && !isCollectionOf(a.structVal, repo::K_NamedValueType))
      return failAt(XMI_E_VALUE, "structVal names no collection of NamedValueType", a.pos);
    return true;
  }

  // Exactly one character, as the repository takes it: a supplementary
  // character (two surrogates in the repository's form) becomes its
  // four-byte UTF-8.
  bool oneChar(int32_t& text) {
    std::string t(texts_.view(text));
    if (t.empty()) return false;
    uint8_t b = uint8_t(t[0]);
    size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
    bool surrogate = n == 3 && b == 0xED && uint8_t(t[1]) >= 0xA0;
    if (!surrogate) return t.size() == n;
    if (t.size() != 6) return false;
    uint32_t high = ((uint32_t(uint8_t(t[1])) & 0x3F) << 6 | (uint8_t(t[2]) & 0x3F)) + 0xD000;
    uint32_t low = ((uint32_t(uint8_t(t[4])) & 0x3F) << 6 | (uint8_t(t[5]) & 0x3F)) + 0xD000;
    uint32_t c = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    const char utf8[] = {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                         char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    text = texts_.add(std::string_view(utf8, 4));
    return true;
  }

  // exposedEnd, where not given: the other end of the association that
  // holds the referenced end, when it has exactly two.
  bool derive() {
    for (int32_t e = 0; e < int32_t(elems_.size()); ++e) {
      Elem& el = elems_[e];
      if (el.cls != C_Reference || (el.seen & (uint64_t(1) << F_exposedEnd))) continue;
      const Setting* re = find(e, F_referencedEnd);
      if (!re || re->b == 0) continue;
      int32_t end = refs_[size_t(re->a)].target;
      int32_t association = elems_[end].parent;
      if (association < 0 || elems_[association].cls != C_Association) continue;
      int32_t other = -1, ends = 0;
      const Elem& a = elems_[size_t(association)];
      for (int32_t i = a.firstContent; i < a.firstContent + a.contentCount; ++i)
        if (int32_t c = contents_[size_t(i)]; elems_[size_t(c)].cls == C_AssociationEnd) {
          ++ends;
          if (c != end) other = c;
        }
      if (ends == 2) derivedExposed_.push_back({e, other});
    }
    return true;
  }

  // ---- MOF 1.4 onto MOF 1.3 ----
  // A PrimitiveType, EnumerationType, StructureType, CollectionType or
  // AliasType becomes a DataType whose typeCode is built here from what it
  // says (a typeCode the file gives wins); a StructureField becomes a member
  // of its structure's code and no element of its own.

  bool linkToField(const RefTok& t) {
    return failAt(XMI_E_UNSUPPORTED, "a link to StructureField '" + idName(t) +
                                         "', which is read as a member of its structure's type code",
                  t.pos);
  }

  static constexpr int32_t kBusy = -2, kNoCode = -3;
  static constexpr int64_t kMaxMappedNodes = int64_t(1) << 22;

  bool mapTypes() {
    if (!sawMof14_) return true;
    typeNode_.assign(elems_.size(), -1);
    for (int32_t e = 0; e < int32_t(elems_.size()); ++e)
      if (elems_[e].cls == C_StructureField && !checkField(e)) return false;
    for (int32_t e = 0; e < int32_t(elems_.size()); ++e) {
      Cls c = elems_[e].cls;
      if (c <= kLastCls || c == C_StructureField) continue;
      int32_t n = build(e, 0);
      if (n == -1) return false;
      if (n >= 0 && !find(e, F_typeCode) && (mappedNodes_ += nodeSize(n)) > kMaxMappedNodes)
        return failAt(XMI_E_FORBIDDEN, "type descriptions of more than 4194304 nodes", elems_[e].pos);
    }
    return true;
  }

  bool checkField(int32_t e) {
    const Elem& el = elems_[size_t(e)];
    if (el.parent < 0 || elems_[el.parent].cls != C_StructureType)
      return failAt(XMI_E_VALUE, "a StructureField outside a StructureType", el.pos);
    for (int32_t i = el.firstSetting; i < el.firstSetting + el.settingCount; ++i) {
      const Setting& s = settings_[size_t(i)];
      if (s.feat == F_name || s.feat == F_type) continue;
      if (s.feat == F_annotation && (s.a < 0 || texts_.view(s.a).empty())) continue;
      return failAt(XMI_E_UNSUPPORTED, std::string(kFeats[s.feat].name) + " of a StructureField, which has no counterpart",
                    el.pos);
    }
    return typeTarget(e) >= 0 || failAt(XMI_E_VALUE, "a StructureField without type", el.pos);
  }

  int32_t typeTarget(int32_t e) const {
    const Setting* t = find(e, F_type);
    return t && t->b ? refs_[size_t(t->a)].target : -1;
  }

  int32_t nameOf(int32_t e) const {
    const Setting* n = find(e, F_name);
    return n ? n->a : -1;
  }

  // Nodes in the tree below node i, its own included; depth likewise.
  int64_t nodeSize(int32_t i) { return measure(i).first; }
  int nodeDepth(int32_t i) { return int(measure(i).second); }
  std::pair<int64_t, int64_t> measure(int32_t i) {
    if (measured_.size() < nodes_.size()) measured_.resize(nodes_.size(), {-1, -1});
    if (measured_[size_t(i)].first >= 0) return measured_[size_t(i)];
    const NodeRec& n = nodes_[size_t(i)];
    int64_t size = 1, depth = 0;
    auto child = [&](int32_t c) {
      if (c < 0) return;
      auto [s, d] = measure(c);
      size = std::min(size + s, kMaxMappedNodes + 1);
      depth = std::max(depth, d);
    };
    child(n.type);
    if (n.cls == N_Struct)
      for (auto [unused, c] : n.members) child(c);
    return measured_[size_t(i)] = {size, depth + 1};
  }

  int32_t addNode(NodeRec&& n) {
    nodes_.push_back(std::move(n));
    return int32_t(nodes_.size() - 1);
  }

  // The type description of element e when something is of that type: its
  // typeCode, the one built for it, or an object reference to a class.
  int32_t typeOf(int32_t e, int depth, Pos at) {
    const Elem& el = elems_[size_t(e)];
    int32_t n = -1;
    if (el.cls > kLastCls) {
      n = build(e, depth);
    } else if (const Setting* tc = find(e, F_typeCode)) {
      n = tc->a;
    } else if (el.cls == C_DataType) {
      n = kNoCode;
    } else {
      if (typeNode_[size_t(e)] >= 0) return typeNode_[size_t(e)];
      NodeRec r;
      r.cls = N_ObjRef;
      r.pos = el.pos;
      r.name = nameOf(e);
      return typeNode_[size_t(e)] = addNode(std::move(r));
    }
    if (n == kNoCode) return failAt(XMI_E_UNSUPPORTED, "a type without type description", at), -1;
    return n;
  }

  // The typeCode of a MOF 1.4 type (kNoCode: none, -1: failed).
  int32_t build(int32_t e, int depth) {
    int32_t& memo = typeNode_[size_t(e)];
    if (memo >= 0 || memo == kNoCode) return memo;
    const Elem& el = elems_[size_t(e)];
    if (memo == kBusy) return failAt(XMI_E_CYCLE, "a type that contains itself", el.pos), -1;
    if (depth > kMaxDepth) return failAt(XMI_E_FORBIDDEN, "types nested deeper than 256", el.pos), -1;
    if (const Setting* tc = find(e, F_typeCode)) return memo = tc->a;
    memo = kBusy;
    NodeRec n;
    n.pos = el.pos;
    n.name = nameOf(e);
    auto typed = [&](int32_t owner, int32_t& out) {
      int32_t target = typeTarget(owner);
      if (target < 0)
        return failAt(XMI_E_VALUE, std::string("a ") + cls(elems_[owner].cls).name + " without type", elems_[owner].pos);
      out = typeOf(target, depth + 1, elems_[owner].pos);
      return out >= 0;
    };
    switch (el.cls) {
      case C_PrimitiveType: {
        int tk = n.name < 0 ? -1 : mof14PrimitiveTkId(texts_.view(n.name));
        if (tk < 0) return memo = kNoCode;
        n.cls = N_Primitive;
        n.tkId = tk;
        n.name = -1;
        break;
      }
      case C_EnumerationType:
        n.cls = N_Enum;
        for (int32_t i = el.firstSetting; i < el.firstSetting + el.settingCount; ++i) {
          const Setting& s = settings_[size_t(i)];
          if (s.feat != F_labels) continue;
          for (auto [other, unused] : n.members)
            if (texts_.view(other) == texts_.view(s.a))
              return failAt(XMI_E_VALUE, "enumeration label '" + std::string(texts_.view(s.a)) + "' given twice", el.pos), -1;
          n.members.push_back({s.a, -1});
        }
        break;
      case C_StructureType:
        n.cls = N_Struct;
        for (int32_t i = el.firstContent; i < el.firstContent + el.contentCount; ++i) {
          int32_t field = contents_[size_t(i)];
          if (elems_[field].cls != C_StructureField) continue;
          int32_t type;
          if (!typed(field, type)) return -1;
          n.members.push_back({nameOf(field), type});
        }
        break;
      case C_AliasType:
        n.cls = N_Alias;
        if (!typed(e, n.type)) return -1;
        break;
      case C_CollectionType: {
        n.cls = N_Sequence;
        n.name = -1;
        if (const Setting* m = find(e, F_multiplicityColl)) {
          const Mult& mult = mults_[size_t(m->a)];
          if (mult.lower != 0 || mult.unique)
            return failAt(XMI_E_UNSUPPORTED, "a CollectionType whose multiplicity a sequence cannot hold", el.pos), -1;
          n.length = mult.upper > 0 ? mult.upper : 0;
        }
        if (!typed(e, n.type)) return -1;
        break;
      }
      default: return memo = kNoCode;
    }
    int32_t i = addNode(std::move(n));
    if (nodeDepth(i) > kMaxDepth) return failAt(XMI_E_FORBIDDEN, "types nested deeper than 256", el.pos), -1;
    return memo = i;
  }

  // The typeCode a DataType is created with: given, built, or none (-1).
  int32_t typeCodeOf(int32_t e) const {
    if (const Setting* tc = find(e, F_typeCode)) return tc->a;
    if (size_t(e) < typeNode_.size() && typeNode_[size_t(e)] >= 0) return typeNode_[size_t(e)];
    return -1;
  }

  // ---- creation ----

  int makeNode(int32_t i);
  int makeAny(const AnyRec& a);
  int makeMultiplicity(const Mult& m);
  uint64_t construct(int32_t index);
  const char* textOf(int32_t t) const { return t < 0 ? nullptr : texts_.c_str(t); }

  int ns_, extent_;
  xmlParserCtxtPtr ctxt_ = nullptr;
  std::string attrText_;             // the attributes of the element at hand
  std::vector<const char*> attrs_;
  std::vector<Frame> frames_;
  int depth_ = 0, skip_ = 0;
  size_t events_ = 0, eventsBefore_ = 0, stalled_ = 0;  // parser events; bytes fed since the last one
  ParseCounts counts_;
  bool failed_ = false;
  Failure failure_{};
  bool sawContent_ = false;
  bool externalSubset_ = false;
  bool sawMof14_ = false;
  std::vector<int32_t> typeNode_;  // by element: its built typeCode node, kBusy, kNoCode or -1
  std::vector<std::pair<int64_t, int64_t>> measured_;  // by node: size and depth, -1 until measured
  int64_t mappedNodes_ = 0;
  int otherElements_ = 0;

  // Deques: they grow without copying, which keeps the peak low.
  std::deque<Elem> elems_;
  std::deque<Setting> settings_;
  std::deque<int32_t> contents_;
  std::vector<OpenBuffers> open_;  // by nesting level of open elements
  int openCount_ = 0;
  TextStore texts_;
  std::string scratch_;
  std::deque<RefTok> refs_;
  std::deque<AnyRec> anys_;
  std::vector<NodeRec> nodes_;
  std::deque<Mult> mults_;
  std::vector<std::string> fields_;
  std::vector<std::pair<int32_t, ExtEntry>> exts_;
  std::vector<ExtEntry> pendingExt_;
  std::vector<std::pair<int32_t, int32_t>> derivedExposed_;
  std::string text_;

  IdTable ids_, uuids_;
  std::vector<int32_t> idElem_, uuidElem_;
};

int Reader::makeNode(int32_t i) {
  const NodeRec& n = nodes_[size_t(i)];
  int h = 0;
  switch (n.cls) {
    case N_TcNode: h = held::init(repo::K_TcNode, extent_); break;
    case N_Primitive:
      h = held::init(repo::K_PrimitiveNode, extent_);
      held::set(repo::K_PrimitiveNode, repo::F_PrimitiveNode_tkId, h, n.tkId);
      break;
    case N_String:
      h = held::init(repo::K_StringNode, extent_);
      held::set(repo::K_StringNode, repo::F_StringNode_length, h, n.length);
      held::set(repo::K_StringNode, repo::F_StringNode_isWide, h, n.isWide);
      break;
    case N_Integer:
      h = held::init(repo::K_IntegerNode, extent_);
      held::set(repo::K_IntegerNode, repo::F_IntegerNode_minValue, h, n.minValue);
      held::set(repo::K_IntegerNode, repo::F_IntegerNode_maxValue, h, n.maxValue);
      break;
    case N_Sequence:
      h = held::init(repo::K_SequenceNode, extent_);
      if (n.name >= 0) held::set(repo::K_SequenceNode, repo::F_SequenceNode_name, h, textOf(n.name));
      held::set(repo::K_SequenceNode, repo::F_SequenceNode_length, h, n.length);
      held::setRef(repo::K_SequenceNode, repo::F_SequenceNode_type, h, makeNode(n.type));
      break;
    case N_Alias:
      h = held::init(repo::K_AliasNode, extent_);
      if (n.id >= 0) held::set(repo::K_AliasNode, repo::F_AliasNode_id, h, textOf(n.id));
      if (n.name >= 0) held::set(repo::K_AliasNode, repo::F_AliasNode_name, h, textOf(n.name));
      held::setRef(repo::K_AliasNode, repo::F_AliasNode_type, h, makeNode(n.type));
      break;
    case N_ObjRef:
      h = held::init(repo::K_ObjRefNode, extent_);
      if (n.id >= 0) held::set(repo::K_ObjRefNode, repo::F_ObjRefNode_id, h, textOf(n.id));
      if (n.name >= 0) held::set(repo::K_ObjRefNode, repo::F_ObjRefNode_name, h, textOf(n.name));
      break;
    case N_Struct:
      h = held::init(repo::K_StructNode, extent_);
      if (n.id >= 0) held::set(repo::K_StructNode, repo::F_StructNode_id, h, textOf(n.id));
      if (n.name >= 0) held::set(repo::K_StructNode, repo::F_StructNode_name, h, textOf(n.name));
      for (auto [name, type] : n.members) {
        int m = held::init(repo::K_StructMember, extent_);
        if (name >= 0) held::set(repo::K_StructMember, repo::F_StructMember_name, m, textOf(name));
        held::setRef(repo::K_StructMember, repo::F_StructMember_type, m, makeNode(type));
        held::add(repo::K_StructNode, repo::F_StructNode_members, h, m);
      }
      break;
    case N_Enum:
      h = held::init(repo::K_EnumNode, extent_);
      if (n.id >= 0) held::set(repo::K_EnumNode, repo::F_EnumNode_id, h, textOf(n.id));
      if (n.name >= 0) held::set(repo::K_EnumNode, repo::F_EnumNode_name, h, textOf(n.name));
      for (auto [label, unused] : n.members) held::add(repo::K_EnumNode, repo::F_EnumNode_members, h, textOf(label));
      break;
    case N_None: break;
  }
  return h;
}

int Reader::makeAny(const AnyRec& a) {
  int h = held::init(repo::K_any, extent_);
  if (a.type >= 0) held::set(repo::K_any, repo::F_any_type, h, textOf(a.type));
  if (a.boolVal) held::set(repo::K_any, repo::F_any_boolVal, h, 1);
  if (a.intVal) held::set(repo::K_any, repo::F_any_intVal, h, a.intVal);
  if (!isPositiveZero(a.floatVal)) held::set(repo::K_any, repo::F_any_floatVal, h, a.floatVal);
  if (a.charVal >= 0) held::set(repo::K_any, repo::F_any_charVal, h, textOf(a.charVal));
  if (a.strVal >= 0) held::set(repo::K_any, repo::F_any_strVal, h, textOf(a.strVal));
  if (a.textVal) held::set(repo::K_any, repo::F_any_textVal, h, a.textVal);
  if (a.hasEnum) held::setRef(repo::K_any, repo::F_any_enumVal, h, a.enumVal);
  if (a.objRef >= 0) held::setRef(repo::K_any, repo::F_any_objRefVal, h, elems_[refs_[size_t(a.objRef)].target].handle);
  if (a.sequenceVal) held::setRef(repo::K_any, repo::F_any_sequenceVal, h, a.sequenceVal);
  if (a.structVal) held::setRef(repo::K_any, repo::F_any_structVal, h, a.structVal);
  return h;
}

int Reader::makeMultiplicity(const Mult& m) {
  int record = held::init(repo::K_MultiplicityType, extent_);
  held::construct(repo::K_MultiplicityType, record, m.lower, m.upper, (unsigned char)m.ordered, (unsigned char)m.unique);
  return record;
}

// Sets the attributes of the element's construct list in one call; an
// attribute the file does not give gets the value of a fresh object (NULL,
// 0, false, no record).  Returns the features so set.
uint64_t Reader::construct(int32_t index) {
  const Elem& e = elems_[size_t(index)];
  const Setting* given[F_Count] = {};
  for (int32_t i = e.firstSetting; i < e.firstSetting + e.settingCount; ++i)
    given[settings_[size_t(i)].feat] = &settings_[size_t(i)];
  uint64_t done = 0;
  auto text = [&](Feat f) {
    done |= uint64_t(1) << f;
    return given[f] ? textOf(given[f]->a) : nullptr;
  };
  auto value = [&](Feat f) {  // booleans and enumerations
    done |= uint64_t(1) << f;
    return scalarOf(e, f);
  };
  auto flag = [&](Feat f) { return (unsigned char)value(f); };
  auto mult = [&](Feat f) {
    done |= uint64_t(1) << f;
    return given[f] ? makeMultiplicity(mults_[size_t(given[f]->a)]) : 0;
  };
  auto any = [&](Feat f) {
    done |= uint64_t(1) << f;
    return given[f] ? makeAny(anys_[size_t(given[f]->a)]) : 0;
  };
  int h = e.handle;
  switch (storedAs(e.cls)) {
    case C_Package:
      held::construct(repo::K_Package, h, text(F_name), text(F_annotation), flag(F_isRoot), flag(F_isLeaf),
                             flag(F_isAbstract), value(F_visibilityGE));
      break;
    case C_Class:
      held::construct(repo::K_Class, h, text(F_name), text(F_annotation), flag(F_isRoot), flag(F_isLeaf),
                           flag(F_isAbstract), value(F_visibilityGE), flag(F_isSingleton));
      break;
    case C_Association:
      held::construct(repo::K_Association, h, text(F_name), text(F_annotation), flag(F_isRoot), flag(F_isLeaf),
                                 flag(F_isAbstract), value(F_visibilityGE), flag(F_isDerivedAssoc));
      break;
    case C_DataType: {
      int32_t code = typeCodeOf(index);
      int node = code >= 0 ? makeNode(code) : 0;
      done |= uint64_t(1) << F_typeCode;
      held::construct(repo::K_DataType, h, text(F_name), text(F_annotation), flag(F_isRoot), flag(F_isLeaf),
                              flag(F_isAbstract), value(F_visibilityGE), node);
      break;
    }
    case C_Attribute:
      held::construct(repo::K_Attribute, h, text(F_name), text(F_annotation), value(F_scope), value(F_visibilityFeature),
                               mult(F_multiplicitySF), flag(F_isChangeableSF), flag(F_isDerivedAttr));
      break;
    case C_Reference:
      held::construct(repo::K_Reference, h, text(F_name), text(F_annotation), value(F_scope), value(F_visibilityFeature),
                               mult(F_multiplicitySF), flag(F_isChangeableSF));
      break;
    case C_AssociationEnd:
      held::construct(repo::K_AssociationEnd, h, text(F_name), text(F_annotation), flag(F_isNavigable),
                                    value(F_aggregation), mult(F_multiplicityEnd), flag(F_isChangeableEnd));
      break;
    case C_Parameter:
      held::construct(repo::K_Parameter, h, text(F_name), text(F_annotation), value(F_direction), mult(F_multiplicityParam));
      break;
    case C_Operation:
      held::construct(repo::K_Operation, h, text(F_name), text(F_annotation), value(F_scope), value(F_visibilityFeature),
                               flag(F_isQuery));
      break;
    case C_Exception:
      held::construct(repo::K_Exception, h, text(F_name), text(F_annotation), value(F_scope), value(F_visibilityFeature));
      break;
    case C_Constant: held::construct(repo::K_Constant, h, text(F_name), text(F_annotation), any(F_value)); break;
    case C_TypeAlias: held::construct(repo::K_TypeAlias, h, text(F_name), text(F_annotation)); break;
    case C_Import:
      held::construct(repo::K_Import, h, text(F_name), text(F_annotation), value(F_visibilityImport), flag(F_isClustered));
      break;
    case C_Constraint:
      held::construct(repo::K_Constraint, h, text(F_name), text(F_annotation), any(F_expression), text(F_language),
                                value(F_evaluationPolicy));
      break;
    default: break;  // Tag: its construct takes the values as a collection
  }
  return done;
}

int Reader::create() {
  if (elems_.empty()) return 0;
  // Asked again under the writer lock: they may have gone since the checks.
  if (ns_ && !repo::store().isA(ns_, repo::K_Namespace))
    return fail(XMI_E_ARGUMENT, "not a Namespace: " + std::to_string(ns_)), XMI_E_ARGUMENT;
  for (const AnyRec& a : anys_)
    if ((a.sequenceVal || a.structVal) && !collectionsThere(a)) return failure_.code;
  // Elements first, in file order, so that their handles follow the file.
  for (Elem& e : elems_) {
    if (storedAs(e.cls) == C_None) continue;  // a StructureField: a member of its structure's code
    e.handle = newElement(storedAs(e.cls), extent_);
    if (!e.handle) return failAt(XMI_E_MEMORY, "the repository made no element", e.pos), XMI_E_MEMORY;
  }
  // Links from the element side of constraints go in after those the
  // constraints give, once each.
  std::unordered_set<uint64_t> constrained;
  auto key = [](int32_t c, int32_t e) { return (uint64_t(uint32_t(c)) << 32) | uint32_t(e); };
  for (int32_t c = 0; c < int32_t(elems_.size()); ++c)
    if (const Setting* s = find(c, F_constrainedElements))
      for (int32_t r = s->a; r < s->a + s->b; ++r) constrained.insert(key(c, refs_[size_t(r)].target));

  for (int32_t i = 0; i < int32_t(elems_.size()); ++i) {
    Elem& e = elems_[i];
    int h = e.handle;
    if (!h) continue;
    Cls stored = storedAs(e.cls);
    uint64_t done = construct(i);
    for (Feat f : cls(stored).features)
      if ((kFeats[f].kind == Kind::Bool || kFeats[f].kind == Kind::Enum) && (e.seen >> f & 1) && !(done >> f & 1))
        setInt(h, f, scalarOf(e, f));
    for (int32_t k = e.firstSetting; k < e.firstSetting + e.settingCount; ++k) {
      const Setting& s = settings_[size_t(k)];
      if (done & (uint64_t(1) << s.feat)) continue;
      const FeatInfo& fi = kFeats[s.feat];
      if (!isA(stored, fi.declaring)) continue;  // a MOF 1.4 feature, read into the type code
      switch (fi.kind) {
        case Kind::Text: setText(h, s.feat, textOf(s.a)); break;
        case Kind::Bool:
        case Kind::Enum: setInt(h, s.feat, s.a); break;
        case Kind::Ref:
          if (s.b) setRef(h, s.feat, elems_[refs_[size_t(s.a)].target].handle);
          break;
        case Kind::Refs:
        case Kind::Ignored:  // requiredElements from the extension
          if (s.feat == F_constraints) break;
          for (int32_t r = s.a; r < s.a + s.b; ++r) append(h, s.feat, elems_[refs_[size_t(r)].target].handle);
          break;
        case Kind::Mult: setRef(h, s.feat, makeMultiplicity(mults_[size_t(s.a)])); break;
        case Kind::Any: setRef(h, s.feat, makeAny(anys_[size_t(s.a)])); break;
        case Kind::Anys:
          for (int32_t a = s.a; a < s.a + s.b; ++a) append(h, s.feat, makeAny(anys_[size_t(a)]));
          break;
        case Kind::TypeCode: setRef(h, s.feat, makeNode(s.a)); break;
        case Kind::Contents:
        case Kind::Label: break;
      }
    }
    for (int32_t k = e.firstContent; k < e.firstContent + e.contentCount; ++k)
      if (int child = elems_[size_t(contents_[size_t(k)])].handle) append(h, F_contents, child);
  }
  for (int32_t i = 0; i < int32_t(elems_.size()); ++i)
    if (const Setting* s = find(i, F_constraints))
      for (int32_t r = s->a; r < s->a + s->b; ++r) {
        int32_t c = refs_[size_t(r)].target;
        if (constrained.insert(key(c, i)).second) append(elems_[c].handle, F_constrainedElements, elems_[i].handle);
      }
  for (auto [reference, end] : derivedExposed_) setRef(elems_[reference].handle, F_exposedEnd, elems_[end].handle);
  int first = 0;
  for (const Elem& e : elems_) {
    if (e.parent >= 0) continue;
    if (!first) first = e.handle;
    if (ns_) held::add(repo::K_Namespace, repo::F_Namespace_contents, ns_, e.handle);
  }
  return first;
}

int fail(std::string& reason, int code, const std::string& message) {
  reason = "internalize: " + message;
  return code;
}

int failed(std::string& reason, const Failure& f) {
  std::string m = f.message;
  if (f.hasPos) m += " at " + std::to_string(f.pos.line) + ":" + std::to_string(f.pos.col);
  return fail(reason, f.code, m);
}

int checkArguments(int ns, int extent, std::string& reason) {
  if (ns != 0 && (ns < 0 || !castToModelNamespace(ns)))
    return fail(reason, XMI_E_ARGUMENT, "not a Namespace: " + std::to_string(ns));
  if (extent < 0) return fail(reason, XMI_E_ARGUMENT, "negative extent " + std::to_string(extent));
  return 0;
}

int finish(Reader& reader, bool create, std::string& reason) {
  if (!reader.check()) return failed(reason, reader.failure());
  if (!create) return 0;
  // Readers of the repository see all of it or none of it.
  const WriteLocked locked;
  int first = reader.create();
  if (first < 0) return failed(reason, reader.failure());
  return first;
}

const char* fileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

int internalize(int ns, const char* path, int extent, std::string& reason, ParseCounts* counts) {
  if (!path || !*path) return fail(reason, XMI_E_ARGUMENT, "no path");
  if (int rc = checkArguments(ns, extent, reason)) return rc;
  try {
    // Non-blocking, so that opening a FIFO without writer returns at once;
    // then only a regular file is read.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(reason, XMI_E_OPEN, std::string("cannot open '") + path + "': " + std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      std::string what = fileKind(st.st_mode);
      ::close(fd);
      return fail(reason, XMI_E_OPEN, std::string("cannot read '") + path + "': " + what);
    }
    Reader reader(ns, extent);
    bool ok = reader.begin() && reader.parseFile(fd);
    ::close(fd);
    if (counts) *counts = reader.counts();
    if (!ok) return failed(reason, reader.failure());
    return finish(reader, true, reason);
  } catch (const std::bad_alloc&) {
    return fail(reason, XMI_E_MEMORY, "out of memory");
  }
}

int internalize_bytes(int ns, const char* data, std::size_t size, int extent, bool create,
                      std::string& reason) {
  if (!data && size) return fail(reason, XMI_E_ARGUMENT, "no data");
  if (int rc = checkArguments(ns, extent, reason)) return rc;
  try {
    Reader reader(ns, extent);
    if (!reader.begin()) return failed(reason, reader.failure());
    size_t done = 0;
    do {
      size_t n = std::min(reader.nextFeed(), size - done);
      if (!reader.feed(data + done, n, done + n == size)) return failed(reason, reader.failure());
      done += n;
    } while (done < size);
    return finish(reader, create, reason);
  } catch (const std::bad_alloc&) {
    return fail(reason, XMI_E_MEMORY, "out of memory");
  }
}

}  // namespace xmi
