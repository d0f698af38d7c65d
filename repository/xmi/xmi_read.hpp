// The reader of a package file, by phase: the parse into staging records
// (xmi_read_parse.cpp, with the values and type codes in
// xmi_read_values.cpp), the checks of the whole file (xmi_read_check.cpp),
// MOF 1.4 onto MOF 1.3 (xmi_read_mof14.cpp), and the creation
// (xmi_read_create.cpp).  The entry points are in xmi_reader.cpp.
#ifndef XMI_READ_HPP
#define XMI_READ_HPP

#include <unordered_set>

#include "xmi.hpp"
#include "xmi_read_staging.hpp"
#include "xml_scanner.hpp"

namespace xmi {
namespace reading {

class Reader : private xml::Handler {
 public:
  Reader(int ns, int extent) : ns_(ns), extent_(extent) {}
  ~Reader() override;

  // The parse, by our XML scanner (xml_scanner.hpp): no DTD is ever read,
  // no entity but the five predefined ones expanded.  False on failure
  // (see failure()).
  bool begin();

  // A token cut by the end of a feed is kept by the scanner; the next feed
  // is at least as large as what it keeps, so that a token of any size
  // grows by doubling and the time stays linear whatever the file's shape.
  size_t nextFeed() const { return std::max(xml::Scanner::kBlock, scanner_.pending()); }

  bool feed(const char* data, size_t size, bool last);

  bool parseFile(int fd);

  ParseCounts counts() const { return {scanner_.counts().feeds, scanner_.counts().scanned}; }

  // After the parse: the checks of the whole file.  False on failure.
  bool check();

  // Gives back what only the parse and the checks need, so that it does not
  // add to the peak of the creation.
  void releaseParsing();

  // Creates everything; returns the handle of the first outermost element.
  int create();

  const Failure& failure() const { return failure_; }
  bool failed() const { return failed_; }
  // The parse's handler, for events that come from elsewhere than a file.
  xml::Handler& events() { return *this; }
  bool empty() const { return elems_.empty(); }

 private:
  // The last literal of each boolean or enumeration feature, as written
  // (the values of a file repeat: 'false', 'public_vis').
  struct ScalarMemo {
    uint8_t size = 0xFF;
    char text[15];
    int8_t value;
  };

  // ---- failures ----

  void fail(int code, std::string message);

  void failHere(int code, std::string message);

  bool failAt(int code, std::string message, Pos pos);

  // The line and column of the '<' of the tag at hand.
  Pos here() {
    xml::Position p = scanner_.tagPosition();
    return {p.line, p.col};
  }

  // A well-formedness error of the scanner ends the read.
  bool parseError();

  // ---- the scanner's events ----

  // An element as the scanner gives it, made into the name and the views
  // the staging takes, without copying but for the names of attributes of
  // a namespace ("URI local").
  void onStartTag(std::string_view uri, std::string_view prefix, std::string_view local,
                  const xml::Attribute* attributes, size_t count) override;
  void onEndTag() override {
    strayWarned_ = false;
    end();
  }
  void onText(std::string_view s) override { text(s); }
  // A DOCTYPE: an internal subset is refused before anything in it is read;
  // an external DTD is never read.
  void onDoctype(std::string_view name, bool externalDtd, bool internalSubset) override;
  // A reference to an entity other than the five predefined ones: with an
  // external DTD (never read) it is refused; without, it is not
  // well-formed, as the scanner says.
  void onEntity(std::string_view name) override;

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

  // One attribute of element `e` (`el`, its open buffers `own`), whose name
  // stands for feature f of its class (F_Count: none).
  void elementAttribute(int32_t e, Elem& el, OpenBuffers& own, Feat f, std::string_view name, std::string_view value);

  void idList(std::string_view value, Pos pos);

  // Contents, labels and tag values may come in several feature elements,
  // which add up in order.
  static bool repeatable(Feat f);

  bool markSeen(Elem& el, Feat f) {
    uint64_t bit = featBit(f);
    if ((el.seen & bit) && !repeatable(f)) return givenTwice(f);
    el.seen |= bit;
    return true;
  }
  bool givenTwice(Feat f);

  // A boolean or a literal: as the last one of the feature, or parsed.
  bool scalar(Feat f, std::string_view value, int32_t& out) {
    const ScalarMemo& memo = scalarMemo_[f];
    if (value.size() <= sizeof(memo.text) && memo.size == value.size() &&
        sameBytes(memo.text, value.data(), value.size())) {
      out = memo.value;
      return true;
    }
    return parseScalar(f, value, out);
  }
  bool parseScalar(Feat f, std::string_view value, int32_t& out);

  // One field of a multiplicity, in the order lower, upper, isOrdered,
  // isUnique: parsed as it comes (what follows the fourth only counts).
  void addField(std::string_view text);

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

  // Text is kept where a value may be given as text; where only elements
  // belong, text other than whitespace is read past with a warning
  // (inline: most texts are the indentation).
  void text(std::string_view s) {
    if (failed_ || skip_) return;
    if (frames_.back().keepsText) return text_.append(s);
    if (!strayWarned_ && !isBlank(s)) strayText(s);
  }
  // A feature whose element holds only elements: references, contents, a
  // multiplicity's fields, a type code.
  static bool elementsOnly(Kind k) {
    return k == Kind::Ref || k == Kind::Refs || k == Kind::Contents || k == Kind::Mult || k == Kind::TypeCode;
  }
  void strayText(std::string_view s);
  bool strayWarned_ = false;  // for the text between the last tag and the next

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

  // A Constant whose value the file gives as text alone (as MOF 1.4 writes
  // every value) gets it typed by the Constant's type: -1 of an Integer
  // becomes an any of type long.  A text that is no value of the type stays
  // a string, with a warning.
  void typeConstants();

  // A warning for what is read past or mapped with a loss (warnings.hpp).
  void warn(Pos at, const std::string& message);

  bool checkField(int32_t e);

  int32_t typeTarget(int32_t e) const;

  int32_t nameOf(int32_t e) const;
  std::string nameText(int32_t e) const;  // 'name' as warnings give it, or (unnamed)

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
  xml::Scanner scanner_{*this};
  std::string attrNames_;            // the names of the attributes of a namespace at hand
  std::vector<Attr> attrs_;          // the attributes of the element at hand, first (it only grows)
  std::vector<Frame> frames_;
  int depth_ = 0, skip_ = 0;
  bool failed_ = false;
  Failure failure_{};
  bool sawContent_ = false;
  bool externalSubset_ = false;
  bool sawMof14_ = false;
  std::vector<int32_t> typeNode_;  // by element: its built typeCode node, kBusy, kNoCode or -1
  std::vector<std::pair<int64_t, int64_t>> measured_;  // by node: size and depth, -1 until measured
  int64_t mappedNodes_ = 0;
  int otherElements_ = 0;
  bool pulledIn_ = false;    // contents given by reference
  uint64_t seenAll_ = 0;     // the features given to any element, by Feat bit

  Blocks<Elem> elems_;
  Blocks<Setting> settings_;
  Blocks<int32_t> contents_;
  std::vector<OpenBuffers> open_;  // by nesting level of open elements
  int openCount_ = 0;
  TextStore texts_;
  std::string scratch_;
  Blocks<RefTok> refs_;
  Blocks<AnyRec> anys_;
  std::vector<NodeRec> nodes_;
  Blocks<Mult> mults_;
  int64_t fieldCount_ = 0;  // fields of the multiplicity at hand
  bool fieldsOk_ = true;    // all of them parsed
  Mult fieldValues_;
  std::vector<std::pair<int32_t, ExtEntry>> exts_;
  std::vector<ExtEntry> pendingExt_;
  std::vector<std::pair<int32_t, int32_t>> derivedExposed_;
  TextBuffer text_;

  Cls classNamed(std::string_view name) {
    return classes_.get(0, name, [&] { return clsByName(name); });
  }
  Feat featureNamed(Cls c, std::string_view name) {
    return features_.get(c, name, [&] { return featByName(c, name); });
  }
  // The feature an XML attribute of an element of class c names, by its
  // place among the element's attributes first: the elements of a class
  // mostly give the same attributes in the same order.
  Feat attributeNamed(Cls c, size_t place, std::string_view name) {
    if (place >= kPlaces || name.size() > sizeof(PlaceMemo::name)) return featureNamed(c, name);
    PlaceMemo& m = attributes_[c][place];
    if (m.size == name.size() && sameBytes(m.name, name.data(), name.size())) return m.feat;
    Feat f = featureNamed(c, name);
    m.size = uint8_t(name.size());
    std::memcpy(m.name, name.data(), name.size());
    m.feat = f;
    return f;
  }
  static constexpr size_t kPlaces = 16;
  struct PlaceMemo {
    uint8_t size = 0xFF;  // none yet
    char name[22];
    Feat feat;
  };
  PlaceMemo attributes_[kLastReadCls + 1][kPlaces];
  ScalarMemo scalarMemo_[F_Count];
  ScalarMemo fieldMemo_[4];  // the last of each multiplicity field
  // The feature a feature element ("Class.feature") of an element of class
  // c stands for, or F_Count where it names none that fits.
  Feat featureElementNamed(Cls c, std::string_view name) {
    return featureElements_.get(c, name, [&] { return featureElement(c, name); });
  }
  Feat featureElement(Cls c, std::string_view name);
  NameMemo<Cls> classes_;
  NameMemo<Feat> features_;
  NameMemo<Feat, 46> featureElements_;

  IdTable ids_, uuids_;
  std::vector<int32_t> idElem_, uuidElem_;
};

}  // namespace reading
}  // namespace xmi

#endif
