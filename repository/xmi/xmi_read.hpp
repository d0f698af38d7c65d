// The reader of a package file, by phase: the parse into staging records
// (xmi_read_parse.cpp, with the values and type codes in
// xmi_read_values.cpp), the checks of the whole file (xmi_read_check.cpp),
// MOF 1.4 onto MOF 1.3 (xmi_read_mof14.cpp), and the creation
// (xmi_read_create.cpp).  The entry points are in xmi_reader.cpp.
#ifndef XMI_READ_HPP
#define XMI_READ_HPP

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <unordered_set>

#include "xmi.hpp"
#include "xmi_read_staging.hpp"

namespace xmi {
namespace reading {

class Reader {
 public:
  Reader(int ns, int extent) : ns_(ns), extent_(extent) {}
  ~Reader();

  // The parse; false on failure (see failure()).  No DTD is ever loaded
  // (no DTDLOAD, no external subset handler, no network) and no entity can
  // be declared (an internal subset stops the parse before it is read), so
  // NOENT substitutes only the five predefined ones; without it libxml2
  // would hand `&amp;` in attribute values on as `&#38;`.  HUGE lifts its
  // length limits to 1 GB for texts (10 MB for names) and its depth limit
  // above ours.
  bool begin();

  // A parser may scan a token it could not finish again from its start at
  // the next feed.  While a feed ends inside one token (no event came), the next
  // feed is as large as all that token's bytes so far, so that a token of any
  // size is scanned a bounded number of times: the time stays linear in the
  // file whatever its shape.
  size_t nextFeed() const { return std::max(kChunk, stalled_); }

  void fed(size_t n);

  bool feed(const char* data, size_t size, bool last);

  bool parseFile(int fd);

  const ParseCounts& counts() const { return counts_; }

  // After the parse: the checks of the whole file.  False on failure.
  bool check();

  // Gives back what only the parse and the checks need, so that it does not
  // add to the peak of the creation.
  void releaseParsing();

  // Creates everything; returns the handle of the first outermost element.
  int create();

  const Failure& failure() const { return failure_; }
  bool empty() const { return elems_.empty(); }

 private:
  // ---- failures ----

  void fail(int code, std::string message);

  void failHere(int code, std::string message);

  bool failAt(int code, std::string message, Pos pos);

  // The line and column of the tag at hand: the parser stands after it, at
  // its end, so the position is found back from the '<' that began it (no
  // '<' can stand in a tag).
  Pos here() const;

  bool parseError();

  // An error of the parser: the first one that is not a warning ends the
  // read (XML well-formedness and namespace errors alike).
  void parserError(const xmlError* e);

  // ---- parser callbacks ----

  static Reader* self(void* ctx) { return static_cast<Reader*>(ctx); }
  static void onStart(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int, const xmlChar**,
                      int attributeCount, int, const xmlChar** attributes);
  static void onEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { self(ctx)->end(); }
  static void onText(void* ctx, const xmlChar* s, int len);
  // A DOCTYPE: an internal subset (the input goes on with '[') is refused
  // before anything in it is parsed; an external DTD is never loaded.
  static void onDoctype(void* ctx, const xmlChar*, const xmlChar* externalId, const xmlChar* systemId);
  static void onEntityDecl(void* ctx, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*);
  // A reference to an entity other than the five predefined ones.  Without
  // a DTD it is not well-formed (the parser says so when it gets none); with
  // an external DTD, which is never loaded, it is refused here, since the
  // parser would drop it from an attribute value without a word.
  static xmlEntityPtr onGetEntity(void* ctx, const xmlChar* name);
  static void onError(void* ctx, xmlErrorPtr e) { self(ctx)->parserError(e); }

  // An element as the parser gives it: the name by namespace, the
  // attributes as (localname, prefix, URI, value, end) each, made into the
  // views the handlers take, without copying but for the names of
  // attributes of a namespace.
  void startNs(const char* local, const char* prefix, const char* uri, int count, const char** attributes);

  void start(const Name& name, const Attrs& atts);

  void skipElement() { skip_ = 1; }

  // Children that are skipped anywhere; anything else is out of place.
  void startIgnorable(const Name& name, const char* where);

  void rejectElement(const Name& name, const char* where);

  void startRoot(const Name& name, const Attrs& atts);

  void startInXMI(const Name& name);

  void startInContent(const Name& name, const Attrs& atts);

  // ---- model elements ----

  void startDefinition(const Name& name, const Attrs& atts, int32_t parent);

  // The slot of an id; idElem_[slot] is the element defining it, or -1.
  static int32_t slotFor(IdTable& table, std::vector<int32_t>& defined, std::string_view id);
  int32_t idSlot(std::string_view id) { return slotFor(ids_, idElem_, id); }
  int32_t uuidSlot(std::string_view id) { return slotFor(uuids_, uuidElem_, id); }

  // One attribute of element `e` (`el`, its open buffers `own`).
  void elementAttribute(int32_t e, Elem& el, OpenBuffers& own, std::string_view name, std::string_view value);

  void idList(std::string_view value, Pos pos);

  // Contents, labels and tag values may come in several feature elements,
  // which add up in order.
  static bool repeatable(Feat f);

  bool markSeen(Elem& el, Feat f);

  bool scalar(Feat f, std::string_view value, int32_t& out);

  int32_t addText(std::string_view utf8);

  OpenBuffers& buffers(int32_t e) { return open_[elems_[size_t(e)].level]; }

  void setScalar(Elem& el, Feat f, int32_t value) { el.scalars |= uint32_t(value) << kScalarBits.shift[f]; }
  int scalarOf(const Elem& e, Feat f) const;

  // A setting of an element, open or ended (an ended one's are the tail of
  // settings_ until the next element ends).
  void addSetting(int32_t e, const Setting& s);

  void startInElem(const Name& name, const Attrs& atts);

  int32_t addRaw(std::string_view utf8) { return texts_.add(utf8); }

  Setting& setting(const Frame& fr) { return buffers(fr.elem).settings[size_t(fr.setting)]; }

  void startInFeature(const Name& name, const Attrs& atts);

  // <Model:MultiplicityType lower='0' upper='-1' is_ordered='false'
  // is_unique='true'/>: the four fields as attributes (MOF 1.4 spells the
  // last two isOrdered, isUnique).
  void multiplicityElement(Frame& fr, const Attrs& atts);

  // ---- type descriptions ----

  void startTypeCode(int32_t ownerNode, int32_t member);

  void tcText(const Attrs& atts, std::string_view name, int32_t& out);

  bool tcLength(const Attrs& atts, int& out);

  void startTcNode(const Name& name, const Attrs& atts);

  void startInTcNode(const Name& name, const Attrs& atts);

  // ---- our extension ----

  void startExtEntry(const Name& name, const Attrs& atts);

  // ---- text and ends ----

  void text(std::string_view s);

  void end();

  void endFeature(const Frame& fr);

  // Applies the element's extension entries.
  void endElement(int32_t e);

  const Setting* find(int32_t e, Feat f) const;

  bool extFail(const ExtEntry& x, const std::string& message);

  void applyExt(int32_t e, const ExtEntry& x);

  void applyLink(int32_t e, const ExtEntry& x, std::string_view feature);

  void applyNode(int32_t e, const ExtEntry& x, std::string_view path);

  void applyAny(int32_t e, const ExtEntry& x, std::string_view path);

  // ---- checks ----

  std::string idName(const RefTok& t) const;

  // Resolves the references of one feature and checks their classes.
  bool resolveRange(int32_t e, Feat f, int32_t first, int32_t count);

  bool resolve();

  bool checkContainment();

  bool checkSupertypes();

  // The text of each any against the part it carries.
  bool checkAnys();

  // The collections an any names, asked under a lock the caller holds.
  bool collectionsThere(const AnyRec& a);

  // Exactly one character, as the repository takes it: a supplementary
  // character (two surrogates in the repository's form) becomes its
  // four-byte UTF-8.
  bool oneChar(int32_t& text);

  // exposedEnd, where not given: the other end of the association that
  // holds the referenced end, when it has exactly two.
  bool derive();

  // ---- MOF 1.4 onto MOF 1.3 ----
  // A PrimitiveType, EnumerationType, StructureType, CollectionType or
  // AliasType becomes a DataType whose typeCode is built here from what it
  // says (a typeCode the file gives wins); a StructureField becomes a member
  // of its structure's code and no element of its own.

  bool linkToField(const RefTok& t);

  static constexpr int32_t kBusy = -2, kNoCode = -3;
  static constexpr int64_t kMaxMappedNodes = int64_t(1) << 22;

  bool mapTypes();

  bool checkField(int32_t e);

  int32_t typeTarget(int32_t e) const;

  int32_t nameOf(int32_t e) const;

  // Nodes in the tree below node i, its own included; depth likewise.
  int64_t nodeSize(int32_t i) { return measure(i).first; }
  int nodeDepth(int32_t i) { return int(measure(i).second); }
  std::pair<int64_t, int64_t> measure(int32_t i);

  int32_t addNode(NodeRec&& n);

  // The type description of element e when something is of that type: its
  // typeCode, the one built for it, or an object reference to a class.
  int32_t typeOf(int32_t e, int depth, Pos at);

  // The typeCode of a MOF 1.4 type (kNoCode: none, -1: failed).
  int32_t build(int32_t e, int depth);

  // The typeCode a DataType is created with: given, built, or none (-1).
  int32_t typeCodeOf(int32_t e) const;

  // ---- creation ----

  const char* roomForCreation() const;
  int createAll();  // create()'s work; what it made is undone on failure
  int makeNode(int32_t i);
  int makeAny(const AnyRec& a);
  int makeMultiplicity(const Mult& m);
  void setValues(int32_t index, std::unordered_set<uint64_t>& constrained, std::vector<int32_t>& constraining);
  const char* textOf(int32_t t) const { return t < 0 ? nullptr : texts_.c_str(t); }
  repo::BulkCreation* bulk_ = nullptr;  // while create() runs

  int ns_, extent_;
  xmlParserCtxtPtr ctxt_ = nullptr;
  std::string attrNames_;            // the names of the attributes of a namespace at hand
  std::vector<Attr> attrs_;          // the attributes of the element at hand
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

  Cls classNamed(std::string_view name) {
    return classes_.get(0, name, [&] { return clsByName(name); });
  }
  Feat featureNamed(Cls c, std::string_view name) {
    return features_.get(c, name, [&] { return featByName(c, name); });
  }
  NameMemo<Cls> classes_;
  NameMemo<Feat> features_;

  IdTable ids_, uuids_;
  std::vector<int32_t> idElem_, uuidElem_;
};

}  // namespace reading
}  // namespace xmi

#endif
