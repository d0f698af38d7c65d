// The parse: our XML scanner fed by the reader, its events made into
// staging records (elements, their features, references).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "xmi_read.hpp"
#include "xmi_text.hpp"

namespace xmi {
namespace reading {

// Turns scanner events into flat staging records, without building a document tree. parseFile
// feeds blocks to the scanner, which calls back onStartTag; start then picks a handler by the kind
// of the innermost frame in frames_, and the handler usually pushes a frame for what it opened.
// Elements go to elems_, and references, anys and type nodes to arrays of their own, which
// settings address by first index and count. References stay unresolved slots, as their targets
// may come later in the file. The first failure is kept and stops the scanner, so handlers just
// return after reporting one. begin must come before the first feed.
Reader::~Reader() = default;

bool Reader::begin() {
  // The bottom frame: start looks at frames_.back() without asking whether there is one.
  frames_.push_back({Fr_Document});
  return true;
}

bool Reader::feed(const char* data, size_t size, bool last) {
  if (scanner_.feed(data, size, last)) return true;
  // The scanner also returns false when fail stopped it. Only if no failure is recorded yet is the
  // XML itself at fault.
  return failed_ ? false : parseError();
}

// Reads the descriptor to its end in blocks as large as the scanner asks for, up to 1 GiB each.
// The descriptor is not closed here.
bool Reader::parseFile(int fd) {
  std::vector<char> block;
  for (;;) {
    size_t want = std::min(nextFeed(), size_t(1) << 30);
    // The buffer only grows, and a fresh one is swapped in because the old bytes were already fed
    // and need no copying.
    if (block.size() < want) std::vector<char>(want).swap(block);
    char* buffer = block.data();
    size_t got = 0;
    while (got < want) {  // a whole block, so that a long token gets its large feed
      ssize_t n = ::read(fd, buffer + got, want - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(XMI_E_IO, std::string("reading failed: ") + std::strerror(errno)), false;
      if (n == 0) break;
      got += size_t(n);
    }
    // A short block means the end of the input. If the size is an exact multiple of the blocks,
    // one more round feeds zero bytes with last set, so the scanner still learns of the end.
    if (!feed(buffer, got, got < want)) return false;
    if (got < want) return true;
  }
}

// Keeps only the first failure, since later ones may merely follow from it, and stops the scanner
// so that it brings no more events.
void Reader::fail(int code, std::string message) {
  if (failed_) return;
  failed_ = true;
  failure_ = {code, std::move(message), {}, false};
  scanner_.stop();
}

void Reader::failHere(int code, std::string message) {
  if (failed_) return;
  // The position is taken before fail stops the scanner.
  Pos at = here();
  fail(code, std::move(message));
  failure_.pos = at;
  failure_.hasPos = true;
}

// Always returns false, so that a check can report and leave in one statement.
bool Reader::failAt(int code, std::string message, Pos pos) {
  if (failed_) return false;
  fail(code, std::move(message));
  failure_.pos = pos;
  failure_.hasPos = true;
  return false;
}

bool Reader::parseError() {
  if (failed_) return false;
  xml::Position at = scanner_.errorPosition();
  return failAt(XMI_E_SYNTAX, "not well-formed XML: " + scanner_.error(), {at.line, at.col});
}

void Reader::onDoctype(std::string_view, bool externalDtd, bool internalSubset) {
  externalSubset_ = externalDtd;
  if (internalSubset) failHere(XMI_E_FORBIDDEN, "a DOCTYPE with an internal subset");
}

void Reader::onEntity(std::string_view name) {
  // With an external DTD, which is not read, an entity may be declared where the reader cannot see
  // it; its text would silently be lost, so the reference is refused.
  if (externalSubset_)
    failHere(XMI_E_FORBIDDEN, "a reference to entity '" + std::string(name) + "', which is never loaded");
}

void Reader::onStartTag(std::string_view uri, std::string_view, std::string_view local, const xml::Attribute* attributes,
                        size_t count) {
  strayWarned_ = false;
  if (failed_) return;
  if (attrs_.size() < count) attrs_.resize(count);  // [0, count) are this tag's
  bool ofNamespace = false;
  for (size_t i = 0; i < count; ++i) {
    attrs_[i] = {attributes[i].local, attributes[i].value};
    ofNamespace |= !attributes[i].uri.empty();
  }
  if (ofNamespace) {
    // Their names "URI local" in one string that does not move once made,
    // so that the views into it stay valid.
    size_t namesNeeded = 0;
    for (size_t i = 0; i < count; ++i)
      if (!attributes[i].uri.empty()) namesNeeded += attributes[i].uri.size() + 1 + attributes[i].local.size();
    attrNames_.clear();
    attrNames_.reserve(namesNeeded);
    for (size_t i = 0; i < count; ++i) {
      const xml::Attribute& a = attributes[i];
      if (a.uri.empty()) continue;
      size_t at = attrNames_.size();
      attrNames_.append(a.uri).append(1, kNamespaceSeparator).append(a.local);
      attrs_[i].name = std::string_view(attrNames_).substr(at);
    }
  }
  Name n{NS::None, local};
  if (!uri.empty()) n.ns = isModelNamespace(uri) ? NS::Model : NS::Other;
  else if (local.substr(0, 6) == "Model.") n = {NS::Model, local.substr(6)};  // XMI 1.0: Model.Class
  start(n, Attrs{attrs_.data(), attrs_.data() + count});
}

void Reader::start(const Name& name, const Attrs& atts) {
  if (failed_) return;
  // Counted before the skip test, so skipped content is held to the same nesting limit.
  if (++depth_ > kMaxDepth) return failHere(XMI_E_FORBIDDEN, "nesting deeper than 256");
  // Inside a skipped element only the nesting is counted, and no frame is pushed.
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
      // An any carries plain text here. Extensions and elements of other namespaces may be passed
      // over, but anything else would be structure that this reader cannot keep.
      if (name.ns == NS::Other ||
          (name.ns == NS::None && (name.local == "XMI.extension" || name.local == "XMI.extensions")))
        return skipElement();
      return failHere(XMI_E_UNSUPPORTED, "structured any content");
    case Fr_TypeCode: return startTcNode(name, atts);
    case Fr_TcNode: return startInTcNode(name, atts);
    case Fr_TcField:
      if (name.ns == NS::None && name.local == "XMI.CorbaTypeCode") return startTypeCode(top.node, top.member);
      return startIgnorable(name, "a struct field");
    case Fr_Ext: return startExtEntry(name, atts);
  }
}

// Decides about an element that has no meaning at this place: extensions and other namespaces are
// skipped with all their content, the rest is an error naming where.
void Reader::startIgnorable(const Name& name, const char* where) {
  if (name.ns == NS::Other) return skipElement();
  if (name.ns == NS::None && (name.local == "XMI.extension" || name.local == "XMI.extensions"))
    return skipElement();
  rejectElement(name, where);
}

// Picks the most telling error: a difference element is unsupported, a name without namespace or
// XMI prefix is unknown, and what remains is simply in the wrong place.
void Reader::rejectElement(const Name& name, const char* where) {
  if (name.ns == NS::None && isDifference(name.local))
    return failHere(XMI_E_UNSUPPORTED, std::string(name.local) + " is not supported");
  if (name.ns == NS::None && name.local.substr(0, 4) != "XMI.")
    return failHere(XMI_E_UNKNOWN, "element '" + std::string(name.local) + "' of no namespace");
  failHere(XMI_E_VALUE, "element '" + std::string(name.local) + "' in " + where);
}

void Reader::startRoot(const Name& name, const Attrs& atts) {
  if (name.ns != NS::None || name.local != "XMI") return failHere(XMI_E_NOT_XMI, "the root is not XMI");
  const std::string_view* version = attr(atts, "xmi.version");
  if (!version) version = attr(atts, "version");
  // A root without a version is accepted; only a version that is given and not known is refused.
  if (version && *version != "1.0" && *version != "1.1" && *version != "1.2")
    return failHere(XMI_E_NOT_XMI, "xmi.version '" + std::string(*version) + "'");
  frames_.emplace_back(Fr_XMI);
}

void Reader::startInXMI(const Name& name) {
  if (name.ns == NS::None && name.local == "XMI.content") {
    sawContent_ = true;
    frames_.emplace_back(Fr_Content);
    return;
  }
  if (name.ns == NS::None && isDifference(name.local))
    return failHere(XMI_E_UNSUPPORTED, std::string(name.local) + " is not supported");
  if (name.ns == NS::None && name.local.substr(0, 4) != "XMI.")
    return failHere(XMI_E_UNKNOWN, "element '" + std::string(name.local) + "' of no namespace");
  skipElement();  // the header, extensions, documentation, other namespaces
}

void Reader::startInContent(const Name& name, const Attrs& atts) {
  if (name.ns == NS::Model) {
    if (name.local.find('.') != std::string_view::npos)
      return failHere(XMI_E_VALUE, "feature element '" + std::string(name.local) + "' outside an element");
    if (isReference(atts))
      return failHere(XMI_E_VALUE, "a reference outside a feature");
    return startDefinition(name, atts, -1);
  }
  if (name.ns == NS::Other) {
    // Remembered so that check can tell a file of some other model from one whose content is
    // really empty.
    ++otherElements_;
    return skipElement();
  }
  startIgnorable(name, "XMI.content");
}

// Stages a new element and reads its XML attributes. parent is -1 directly under XMI.content,
// otherwise the index of the element whose contents feature holds it.
void Reader::startDefinition(const Name& name, const Attrs& atts, int32_t parent) {
  Cls c = classNamed(name.local);
  if (c == C_None) return failHere(XMI_E_UNKNOWN, "no Model class '" + std::string(name.local) + "'");
  if (cls(c).abstract) return failHere(XMI_E_UNKNOWN, "an instance of abstract class '" + std::string(name.local) + "'");
  if (c > kLastCls) sawMof14_ = true;
  int32_t e = int32_t(elems_.size());
  elems_.emplace_back();
  Elem& el = elems_.back();  // stays in place: elems_ grows in blocks
  el.pos = here();
  el.parent = parent;
  el.cls = c;
  el.level = uint16_t(openCount_);
  if (open_.size() <= size_t(openCount_)) open_.emplace_back();
  // While an element is open its settings and contents collect in a buffer per nesting level. Its
  // nested elements bring settings of their own in between, and the finished ranges must be
  // contiguous. Clearing keeps the capacity for the next element at this level.
  OpenBuffers& own = open_[size_t(openCount_)];
  own.settings.clear();
  own.contents.clear();
  ++openCount_;
  // Nested elements enter the container's contents as plain indexes, in file order together with
  // those given by reference.
  if (parent >= 0) buffers(parent).contents.push_back(e);
  size_t place = 0;
  for (const Attr& a : atts) {
    if (failed_) break;
    Feat f = attributeNamed(c, place++, a.name);
    // The common case inline: a boolean or literal given once, as written
    // before for the feature.
    if (kScalarFeats.of[f] && !(el.seen & featBit(f))) {
      // The memo holds the untrimmed text last parsed for this feature, so equal bytes mean an
      // equal value and the parse can be left out.
      const ScalarMemo& memo = scalarMemo_[f];
      if (a.value.size() <= sizeof(memo.text) && memo.size == a.value.size() &&
          sameBytes(memo.text, a.value.data(), a.value.size())) {
        el.seen |= featBit(f);
        setScalar(el, f, memo.value);
        continue;
      }
    }
    elementAttribute(e, el, own, f, a.name, a.value);
  }
  frames_.emplace_back(Fr_Elem, e);
}

// Gives an id its slot, the same for a definition and for a reference to it, whichever comes
// first. defined grows in step with the table, and its -1 stays until an element claims the id;
// resolve reports a slot still at -1 as dangling.
int32_t Reader::slotFor(IdTable& table, std::vector<int32_t>& defined, std::string_view id) {
  int32_t slot = table.slot(id);
  if (size_t(slot) == defined.size()) defined.push_back(-1);
  return slot;
}

void Reader::elementAttribute(int32_t e, Elem& el, OpenBuffers& own, Feat f, std::string_view name,
                              std::string_view value) {
  // Feature names hold neither a '.' nor the namespace separator: the
  // common case is decided by the lookup alone.
  if (f == F_Count) {
    if (name == "xmi.id" || name == "xmi.uuid") {
      bool uuid = name == "xmi.uuid";
      int32_t slot = uuid ? uuidSlot(value) : idSlot(value);
      int32_t& owner = uuid ? uuidElem_[size_t(slot)] : idElem_[size_t(slot)];
      if (owner >= 0) return failHere(XMI_E_DANGLING, std::string(name) + " '" + std::string(value) + "' given twice");
      owner = e;
      return;
    }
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
    case Kind::Text: s.first = addText(value); break;
    case Kind::Bool:
    case Kind::Enum: {
      int32_t v;
      if (scalar(f, value, v)) setScalar(el, f, v);
      return;
    }
    case Kind::Ref:
    case Kind::Refs:
    case Kind::Contents: {
      s.first = int32_t(refs_.size());
      idList(value, el.pos);
      s.count = int32_t(refs_.size()) - s.first;
      if (fi.kind == Kind::Ref && s.count > 1)
        return failHere(XMI_E_VALUE, std::string("several values for single-valued ") + fi.name);
      if (fi.kind == Kind::Contents) {
        for (int32_t r = s.first; r < s.first + s.count; ++r) own.contents.push_back(-(r + 1));
        pulledIn_ = pulledIn_ || s.count > 0;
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
      a.untyped = true;
      s.first = int32_t(anys_.size());
      s.count = 1;
      anys_.push_back(a);
      break;
    }
    default:
      return failHere(XMI_E_VALUE, std::string(fi.name) + " given as an XML attribute");
  }
  own.settings.push_back(s);
}

// Appends one reference for each id between white space, all with the element's position. "a1  a2"
// gives two; an empty or blank value gives none, so the feature's count is 0.
void Reader::idList(std::string_view value, Pos pos) {
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\n' || value[i] == '\r')) ++i;
    size_t j = i;
    while (j < value.size() && !(value[j] == ' ' || value[j] == '\t' || value[j] == '\n' || value[j] == '\r')) ++j;
    if (j > i) refs_.push_back({idSlot(value.substr(i, j - i)), -1, pos});
    i = j;
  }
}

// Tells for which kinds a feature may come more than once in an element, each time adding to what
// came before.
bool Reader::repeatable(Feat f) {
  Kind k = kFeats[f].kind;
  return k == Kind::Contents || k == Kind::Label || k == Kind::Anys;
}

bool Reader::givenTwice(Feat f) {
  failHere(XMI_E_VALUE, std::string("feature ") + kFeats[f].name + " given twice");
  return false;
}

// Parses a boolean or enumeration literal, with surrounding blanks allowed, and reports text that
// is neither.
bool Reader::parseScalar(Feat f, std::string_view value, int32_t& out) {
  ScalarMemo& memo = scalarMemo_[f];
  const FeatInfo& fi = kFeats[f];
  std::string_view v = trimmed(value);
  int x;
  if (fi.kind == Kind::Bool ? parseBool(v, x) : (x = enumCode(fi.enumType, v)) >= 0) {
    out = x;
    // Remembers the text as written, blanks included, because the fast path compares untrimmed
    // bytes. Only texts that parsed get here, so a bad one is reported each time.
    if (value.size() <= sizeof(memo.text)) {
      memo.size = uint8_t(value.size());
      std::memcpy(memo.text, value.data(), value.size());
      memo.value = int8_t(x);
    }
    return true;
  }
  failHere(XMI_E_VALUE, std::string(fi.kind == Kind::Bool ? "not a boolean" : "not a literal") + " '" +
                            std::string(v) + "' for " + fi.name);
  return false;
}

// Takes the multiplicity's fields by position: lower, upper, ordered, unique. The caller must
// therefore add them in that order.
void Reader::addField(std::string_view text) {
  // Extra fields are counted but not stored, so that a count other than 4 shows a wrong number of
  // them.
  if (fieldCount_++ >= 4) return;
  int k = int(fieldCount_ - 1);
  int& value = k == 0 ? fieldValues_.lower : k == 1 ? fieldValues_.upper : k == 2 ? fieldValues_.ordered
                                                                             : fieldValues_.unique;
  ScalarMemo& memo = fieldMemo_[k];
  if (text.size() <= sizeof(memo.text) && memo.size == text.size() && sameBytes(memo.text, text.data(), text.size())) {
    value = memo.value;
    return;
  }
  std::string_view v = trimmed(text);
  bool ok = k < 2 ? parseInt(v, value) : parseBool(v, value);
  // A bad field is only noted in fieldsOk_ and not reported at this point.
  fieldsOk_ = fieldsOk_ && ok;
  // The memo keeps the value in a signed byte: an upper of -1 or 127 is remembered, 128 is parsed
  // anew each time.
  if (ok && text.size() <= sizeof(memo.text) && value >= -128 && value <= 127) {
    memo.size = uint8_t(text.size());
    std::memcpy(memo.text, text.data(), text.size());
    memo.value = int8_t(value);
  }
}

// Stores a copy of the text in the repository's form and returns its index. Most texts need no
// conversion and are added as they are.
int32_t Reader::addText(std::string_view utf8) {
  // Only four-byte sequences differ in the repository's form.
  bool same = std::none_of(utf8.begin(), utf8.end(), [](char c) { return uint8_t(c) >= 0xF0; });
  if (same) return texts_.add(utf8);
  scratch_.clear();
  appendRepositoryForm(scratch_, utf8);
  return texts_.add(scratch_);
}

int Reader::scalarOf(const Elem& e, Feat f) const {
  // A boolean takes one bit and an enumeration two, so a literal's code must lie between 0 and 3.
  // With shift 3 and scalars 0b10000, an enumeration reads as 2.
  return int((e.scalars >> kScalarBits.shift[f]) & (kFeats[f].kind == Kind::Bool ? 1u : 3u));
}

void Reader::addSetting(int32_t e, const Setting& s) {
  Elem& el = elems_[size_t(e)];
  if (el.open) {
    buffers(e).settings.push_back(s);
  } else {
    // For a closed element the setting goes to the end of settings_, which extends its range
    // correctly only if that range is the last one there.
    settings_.push_back(s);
    ++el.settingCount;
  }
}

void Reader::startInElem(const Name& name, const Attrs& atts) {
  int32_t e = frames_.back().elem;
  if (name.ns == NS::Model) {
    Elem& el = elems_[size_t(e)];
    Feat f = featureElementNamed(el.cls, name.local);
    if (f == F_Count) {
      if (name.local.find('.') == std::string_view::npos)
        return failHere(XMI_E_VALUE, "element '" + std::string(name.local) + "' outside a feature");
      return failHere(XMI_E_UNKNOWN, "no feature '" + std::string(name.local) + "' in Model " + cls(el.cls).name);
    }
    if (!markSeen(el, f)) return;
    if (kFeats[f].kind == Kind::Ignored) return skipElement();
    Frame fr{Fr_Feature, e};
    fr.keepsText = !elementsOnly(kFeats[f].kind);
    Setting s;
    s.feat = f;
    switch (kFeats[f].kind) {
      case Kind::Ref:
      case Kind::Refs:
      case Kind::Contents: s.first = int32_t(refs_.size()); break;
      case Kind::Anys: s.first = int32_t(anys_.size()); break;
      default: break;
    }
    if (const std::string_view* v = attr(atts, "xmi.value")) fr.value = addRaw(*v);
    std::vector<Setting>& pending = buffers(e).settings;
    fr.setting = int32_t(pending.size());
    pending.push_back(s);
    text_.clear();
    frames_.push_back(fr);
    return;
  }
  if (name.ns == NS::None && name.local == "XMI.extension") {
    const std::string_view* extender = attr(atts, "xmi.extender");
    if (extender && *extender == "Model_java") {
      frames_.emplace_back(Fr_Ext, e);
      return;
    }
  }
  startIgnorable(name, "an element");
}

// Resolves a qualified name such as Association.name for an element of class c. The prefix may be
// the declaring class or one between it and c: on an Association both ModelElement.name and
// Association.name are found, but Reference.name is not. F_Count means no match.
Feat Reader::featureElement(Cls c, std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return F_Count;
  Cls named = classNamed(name.substr(0, dot));
  Feat f = named == C_None ? F_Count : featureNamed(c, name.substr(dot + 1));
  if (f == F_Count || !isA(c, named) || !isA(named, kFeats[f].declaring)) return F_Count;
  return f;
}

void Reader::startInFeature(const Name& name, const Attrs& atts) {
  // A reference into frames_, which dies once a frame is pushed. All changes to fr, such as its
  // count, therefore come before the emplace_back or the call that pushes.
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
      bool isRef = isReference(atts);
      if (fi.kind == Kind::Contents && !isRef) {
        // The nested element adds itself to the container's contents in startDefinition; here it
        // is only counted.
        ++fr.count;
        return startDefinition(name, atts, fr.elem);
      }
      Cls named = classNamed(name.local);
      if (named == C_None) return failHere(XMI_E_UNKNOWN, "no Model class '" + std::string(name.local) + "'");
      if (!isRef) return failHere(XMI_E_VALUE, std::string("an element without a reference in ") + fi.name);
      // The written class goes along as named, and resolveRange later checks the target against
      // it.
      RefTok t{-1, -1, here(), named};
      if (const std::string_view* id = attr(atts, "xmi.idref")) {
        t.slot = idSlot(*id);
      } else if (const std::string_view* uuid = attr(atts, "xmi.uuidref")) {
        t.slot = uuidSlot(*uuid);
        t.uuid = true;
      } else {
        // The dereference counts on isReference: with neither of the other two attributes present,
        // href must be the one it found.
        std::string_view href = *attr(atts, "href");
        size_t mark = href.find_last_of("#|");
        // The mark must be the first character. "#a1" refers to id a1 in this file, while
        // "m.xml#a1" has its mark at 5 and is refused, as is an href without a mark.
        if (mark == std::string_view::npos || mark != 0)
          return failHere(XMI_E_UNSUPPORTED, "a link into another file: '" + std::string(href) + "'");
        t.slot = idSlot(href.substr(1));
      }
      ++fr.count;
      refs_.push_back(t);
      if (fi.kind == Kind::Contents) {
        // The reference is already pushed, so minus the size equals -(r + 1), the same coding as
        // for contents given as an attribute.
        buffers(fr.elem).contents.push_back(-int32_t(refs_.size()));
        pulledIn_ = true;
      }
      frames_.emplace_back(Fr_Leaf);
      return;
    }
    case Kind::Mult:
      if (name.ns == NS::None && name.local == "XMI.field") {
        text_.clear();
        ++fr.count;
        frames_.emplace_back(Fr_Field);
        return;
      }
      if (name.ns == NS::Model && name.local == "MultiplicityType") return multiplicityElement(fr, atts);
      return startIgnorable(name, fi.name);
    case Kind::Any:
    case Kind::Anys:
      if (name.ns == NS::None && name.local == "XMI.any") {
        // Bare text and an XMI.any are two ways to give the value, and only one may be used at a
        // time.
        if (!isBlank(text_.view())) return failHere(XMI_E_VALUE, std::string("text beside XMI.any in ") + fi.name);
        if (fi.kind == Kind::Any && fr.count) return failHere(XMI_E_VALUE, std::string("several values for single-valued ") + fi.name);
        ++fr.count;
        AnyRec a;
        a.pos = here();
        if (const std::string_view* type = attr(atts, "xmi.type")) {
          a.type = addText(*type);
          a.carried = carriedPart(std::string(*type).c_str());
        }
        anys_.push_back(a);
        // Drops the blanks before the XMI.any, so that the text collected next is the any's own.
        text_.clear();
        frames_.emplace_back(Fr_Any);
        return;
      }
      return startIgnorable(name, fi.name);
    case Kind::TypeCode:
      if (name.ns == NS::None && name.local == "XMI.CorbaTypeCode") {
        if (fr.count++) return failHere(XMI_E_VALUE, "several type codes");
        // The code's outermost node will take the next free index. The two -1 say that it belongs
        // to no other node or member.
        setting(fr).first = int32_t(nodes_.size());
        return startTypeCode(-1, -1);
      }
      return startIgnorable(name, fi.name);
    case Kind::Ignored: return;
  }
}

void Reader::multiplicityElement(Frame& fr, const Attrs& atts) {
  if (fr.count++) return failHere(XMI_E_VALUE, "several multiplicities");
  // XML attributes come in any order, but addField goes by position, so they are sorted into place
  // first.
  const std::string_view* field[4] = {};
  for (const Attr& a : atts) {
    std::string_view key = a.name;
    int k = key == "lower" ? 0 : key == "upper" ? 1 : key == "is_ordered" || key == "isOrdered" ? 2
            : key == "is_unique" || key == "isUnique" ? 3 : -1;
    if (k < 0) {
      if (key.substr(0, 4) == "xmi." || key.find(kNamespaceSeparator) != std::string_view::npos) continue;
      return failHere(XMI_E_UNKNOWN, "no attribute '" + std::string(key) + "' in Model MultiplicityType");
    }
    if (field[k]) return failHere(XMI_E_VALUE, "a multiplicity field given twice");
    field[k] = &a.value;
  }
  for (const std::string_view* f : field)
    if (f) addField(*f);
  // A missing attribute adds no field, so anything short of all four is caught by the count.
  if (fieldCount_ != 4) return failHere(XMI_E_VALUE, "a multiplicity without its four fields");
  frames_.emplace_back(Fr_Leaf);
}

}  // namespace reading
}  // namespace xmi
