// The parse: libxml2's SAX2 push parser fed by the reader, its events made
// into staging records (elements, their features, references).
#include <libxml/parserInternals.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <algorithm>
#include <cstring>
#include <string>

#include "xmi_read.hpp"
#include "xmi_text.hpp"

namespace xmi {
namespace reading {

Reader::~Reader() {
  if (ctxt_) xmlFreeParserCtxt(ctxt_);
}

bool Reader::begin() {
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

void Reader::fed(size_t n) {
  ++counts_.feeds;
  counts_.scanned += stalled_ + n;
  stalled_ = events_ == eventsBefore_ ? stalled_ + n : 0;
  eventsBefore_ = events_;
}

bool Reader::feed(const char* data, size_t size, bool last) {
  int rc = xmlParseChunk(ctxt_, data, int(size), last);
  if (failed_) return false;
  if (rc != 0 || !ctxt_->wellFormed) return parseError();
  fed(size);
  return true;
}

bool Reader::parseFile(int fd) {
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

void Reader::fail(int code, std::string message) {
  if (failed_) return;
  failed_ = true;
  failure_ = {code, std::move(message), {}, false};
  if (ctxt_) xmlStopParser(ctxt_);
}

void Reader::failHere(int code, std::string message) {
  if (failed_) return;
  fail(code, std::move(message));
  failure_.pos = here();
  failure_.hasPos = true;
}

bool Reader::failAt(int code, std::string message, Pos pos) {
  if (failed_) return false;
  fail(code, std::move(message));
  failure_.pos = pos;
  failure_.hasPos = true;
  return false;
}

Pos Reader::here() const {
  if (!ctxt_ || !ctxt_->input) return {};
  const xmlParserInputPtr in = ctxt_->input;
  Pos at{uint32_t(in->line), uint32_t(in->col)};
  if (!in->base || !in->cur || in->cur <= in->base) return at;
  const char* base = reinterpret_cast<const char*>(in->base);
  const char* cur = reinterpret_cast<const char*>(in->cur);
  const char* lt = static_cast<const char*>(memrchr(base, '<', size_t(cur - base)));
  if (!lt) return at;
  uint32_t lines = 0;  // most tags hold no line end: one memchr
  for (const char* p = lt; (p = static_cast<const char*>(std::memchr(p, '\n', size_t(cur - p)))); ++p) ++lines;
  if (lines == 0) return {at.line, at.col > uint32_t(cur - lt) ? at.col - uint32_t(cur - lt) : 1};
  const char* nl = static_cast<const char*>(memrchr(base, '\n', size_t(lt - base)));
  return {at.line - lines, uint32_t(nl ? lt - nl : lt - base + 1)};
}

bool Reader::parseError() {
  if (failed_) return false;
  const xmlError* e = xmlCtxtGetLastError(ctxt_);
  std::string message = e && e->message ? std::string(trimmed(e->message)) : "not well-formed";
  if (e && e->code == XML_ERR_NO_MEMORY) return failAt(XMI_E_MEMORY, "out of memory", here());
  return failAt(XMI_E_SYNTAX, "not well-formed XML: " + message, e ? Pos{uint32_t(e->line), uint32_t(e->int2)} : here());
}

void Reader::parserError(const xmlError* e) {
  if (failed_ || !e || e->level < XML_ERR_ERROR) return;
  std::string message = e->message ? std::string(trimmed(e->message)) : "not well-formed";
  if (e->code == XML_ERR_NO_MEMORY) return (void)failAt(XMI_E_MEMORY, "out of memory", here());
  failAt(XMI_E_SYNTAX, "not well-formed XML: " + message, {uint32_t(e->line), uint32_t(e->int2)});
}

void Reader::onStart(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int, const xmlChar**,
                    int attributeCount, int, const xmlChar** attributes) {
  self(ctx)->startNs(reinterpret_cast<const char*>(local), reinterpret_cast<const char*>(prefix),
                     reinterpret_cast<const char*>(uri), attributeCount, reinterpret_cast<const char**>(attributes));
}

void Reader::onText(void* ctx, const xmlChar* s, int len) {
  self(ctx)->text(std::string_view(reinterpret_cast<const char*>(s), size_t(len)));
}

void Reader::onDoctype(void* ctx, const xmlChar*, const xmlChar* externalId, const xmlChar* systemId) {
  Reader* r = self(ctx);
  r->externalSubset_ = externalId || systemId;
  const xmlParserInputPtr in = r->ctxt_->input;
  const xmlChar* p = in ? in->cur : nullptr;
  while (p && p < in->end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  if (!p || p >= in->end || *p == '[') r->failHere(XMI_E_FORBIDDEN, "a DOCTYPE with an internal subset");
}

void Reader::onEntityDecl(void* ctx, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*) {
  self(ctx)->failHere(XMI_E_FORBIDDEN, std::string("an entity declaration '") + reinterpret_cast<const char*>(name) + "'");
}

xmlEntityPtr Reader::onGetEntity(void* ctx, const xmlChar* name) {
  Reader* r = self(ctx);
  if (r->externalSubset_)
    r->failHere(XMI_E_FORBIDDEN, std::string("a reference to entity '") + reinterpret_cast<const char*>(name) +
                                     "', which is never loaded");
  return nullptr;
}

void Reader::startNs(const char* local, const char* prefix, const char* uri, int count, const char** attributes) {
  ++events_;
  if (failed_) return;
  if (prefix && !uri) return failHere(XMI_E_SYNTAX, std::string("not well-formed XML: unbound prefix '") + prefix + "'");
  // At the end of the input the parser reports a start tag it could not
  // finish before it says so.
  const xmlParserInputPtr in = ctxt_->input;
  if (in->cur >= in->end || (*in->cur != '>' && !(*in->cur == '/' && in->cur + 1 < in->end && in->cur[1] == '>')))
    return failHere(XMI_E_SYNTAX, "not well-formed XML: a start tag without its end");
  // The names of attributes of a namespace are made first, in one string
  // that does not move, so that the views into it stay valid.
  size_t namesNeeded = 0;
  for (int i = 0; i < count; ++i) {
    const char** a = attributes + 5 * i;
    if (a[1] && !a[2]) return failHere(XMI_E_SYNTAX, std::string("not well-formed XML: unbound prefix '") + a[1] + "'");
    if (a[2]) namesNeeded += std::strlen(a[2]) + 1 + std::strlen(a[0]);
  }
  attrNames_.clear();
  attrNames_.reserve(namesNeeded);
  attrs_.clear();
  for (int i = 0; i < count; ++i) {
    const char** a = attributes + 5 * i;
    std::string_view name(a[0]);
    if (a[2]) {
      size_t at = attrNames_.size();
      attrNames_.append(a[2]).append(1, kNamespaceSeparator).append(a[0]);
      name = std::string_view(attrNames_).substr(at);
    }
    attrs_.push_back({name, std::string_view(a[3], size_t(a[4] - a[3]))});
  }
  std::string_view name(local);
  Name n{NS::None, name};
  if (uri) n.ns = isModelNamespace(uri) ? NS::Model : NS::Other;
  else if (name.substr(0, 6) == "Model.") n = {NS::Model, name.substr(6)};  // XMI 1.0: Model.Class
  start(n, Attrs{attrs_.data(), attrs_.data() + attrs_.size()});
}

void Reader::start(const Name& name, const Attrs& atts) {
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
      if (name.ns == NS::None && name.local == "XMI.CorbaTypeCode") return startTypeCode(top.node, top.member);
      return startIgnorable(name, "a struct field");
    case Fr_Ext: return startExtEntry(name, atts);
  }
}

void Reader::startIgnorable(const Name& name, const char* where) {
  if (name.ns == NS::Other) return skipElement();
  if (name.ns == NS::None && (name.local == "XMI.extension" || name.local == "XMI.extensions"))
    return skipElement();
  rejectElement(name, where);
}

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
  OpenBuffers& own = open_[size_t(openCount_)];
  own.settings.clear();
  own.contents.clear();
  ++openCount_;
  if (parent >= 0) buffers(parent).contents.push_back(e);
  for (const Attr& a : atts) {
    if (failed_) break;
    elementAttribute(e, el, own, a.name, a.value);
  }
  frames_.emplace_back(Fr_Elem, e);
}

int32_t Reader::slotFor(IdTable& table, std::vector<int32_t>& defined, std::string_view id) {
  int32_t slot = table.slot(id);
  if (size_t(slot) == defined.size()) defined.push_back(-1);
  return slot;
}

void Reader::elementAttribute(int32_t e, Elem& el, OpenBuffers& own, std::string_view name, std::string_view value) {
  if (name == "xmi.id" || name == "xmi.uuid") {
    bool uuid = name == "xmi.uuid";
    int32_t slot = uuid ? uuidSlot(value) : idSlot(value);
    int32_t& owner = uuid ? uuidElem_[size_t(slot)] : idElem_[size_t(slot)];
    if (owner >= 0) return failHere(XMI_E_DANGLING, std::string(name) + " '" + std::string(value) + "' given twice");
    owner = e;
    return;
  }
  // Feature names hold neither the namespace separator nor "xmi.": the
  // common case is decided by the lookup alone.
  Feat f = featureNamed(el.cls, name);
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

bool Reader::repeatable(Feat f) {
  Kind k = kFeats[f].kind;
  return k == Kind::Contents || k == Kind::Label || k == Kind::Anys;
}

bool Reader::markSeen(Elem& el, Feat f) {
  uint64_t bit = featBit(f);
  if ((el.seen & bit) && !repeatable(f)) {
    failHere(XMI_E_VALUE, std::string("feature ") + kFeats[f].name + " given twice");
    return false;
  }
  el.seen |= bit;
  return true;
}

bool Reader::scalar(Feat f, std::string_view value, int32_t& out) {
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

int32_t Reader::addText(std::string_view utf8) {
  // Only four-byte sequences differ in the repository's form.
  bool same = std::none_of(utf8.begin(), utf8.end(), [](char c) { return uint8_t(c) >= 0xF0; });
  if (same) return texts_.add(utf8);
  scratch_.clear();
  appendRepositoryForm(scratch_, utf8);
  return texts_.add(scratch_);
}

int Reader::scalarOf(const Elem& e, Feat f) const {
  return int((e.scalars >> kScalarBits.shift[f]) & (kFeats[f].kind == Kind::Bool ? 1u : 3u));
}

void Reader::addSetting(int32_t e, const Setting& s) {
  Elem& el = elems_[size_t(e)];
  if (el.open) {
    buffers(e).settings.push_back(s);
  } else {
    settings_.push_back(s);
    ++el.settingCount;
  }
}

void Reader::startInElem(const Name& name, const Attrs& atts) {
  int32_t e = frames_.back().elem;
  if (name.ns == NS::Model) {
    Elem& el = elems_[size_t(e)];
    size_t dot = name.local.find('.');
    if (dot == std::string_view::npos)
      return failHere(XMI_E_VALUE, "element '" + std::string(name.local) + "' outside a feature");
    Cls named = classNamed(name.local.substr(0, dot));
    std::string_view featName = name.local.substr(dot + 1);
    Feat f = named == C_None ? F_Count : featureNamed(el.cls, featName);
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

void Reader::startInFeature(const Name& name, const Attrs& atts) {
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
      Cls named = classNamed(name.local);
      if (named == C_None) return failHere(XMI_E_UNKNOWN, "no Model class '" + std::string(name.local) + "'");
      if (!isRef) return failHere(XMI_E_VALUE, std::string("an element without a reference in ") + fi.name);
      RefTok t{-1, -1, here(), named};
      if (const std::string_view* id = attr(atts, "xmi.idref")) {
        t.slot = idSlot(*id);
      } else if (const std::string_view* uuid = attr(atts, "xmi.uuidref")) {
        t.slot = uuidSlot(*uuid);
        t.uuid = true;
      } else {
        std::string_view href = *attr(atts, "href");
        size_t mark = href.find_last_of("#|");
        if (mark == std::string_view::npos || mark != 0)
          return failHere(XMI_E_UNSUPPORTED, "a link into another file: '" + std::string(href) + "'");
        t.slot = idSlot(href.substr(1));
      }
      ++fr.count;
      refs_.push_back(t);
      if (fi.kind == Kind::Contents) buffers(fr.elem).contents.push_back(-int32_t(refs_.size()));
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
        if (!isBlank(text_)) return failHere(XMI_E_VALUE, std::string("text beside XMI.any in ") + fi.name);
        if (fi.kind == Kind::Any && fr.count) return failHere(XMI_E_VALUE, std::string("several values for single-valued ") + fi.name);
        ++fr.count;
        AnyRec a;
        a.pos = here();
        if (const std::string_view* type = attr(atts, "xmi.type")) {
          a.type = addText(*type);
          a.carried = carriedPart(std::string(*type).c_str());
        }
        anys_.push_back(a);
        text_.clear();
        frames_.emplace_back(Fr_Any);
        return;
      }
      return startIgnorable(name, fi.name);
    case Kind::TypeCode:
      if (name.ns == NS::None && name.local == "XMI.CorbaTypeCode") {
        if (fr.count++) return failHere(XMI_E_VALUE, "several type codes");
        setting(fr).first = int32_t(nodes_.size());
        return startTypeCode(-1, -1);
      }
      return startIgnorable(name, fi.name);
    case Kind::Ignored: return;
  }
}

void Reader::multiplicityElement(Frame& fr, const Attrs& atts) {
  if (fr.count++) return failHere(XMI_E_VALUE, "several multiplicities");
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
    if (f) fields_.emplace_back(*f);
  if (fields_.size() != 4) return failHere(XMI_E_VALUE, "a multiplicity without its four fields");
  frames_.emplace_back(Fr_Leaf);
}

}  // namespace reading
}  // namespace xmi
