#include "xml_scanner.hpp"

#include <algorithm>
#include <cstring>

#include "xml_chars.hpp"

namespace xml {

using namespace chars;

namespace {

constexpr size_t kNone = SIZE_MAX;
constexpr size_t kMinTake = 4096;   // bytes added at least to a cut token before it is scanned again
constexpr ptrdiff_t kLongRun = 64;  // a run cut by the end and this long is not scanned again
constexpr std::string_view kXmlUri = "http://www.w3.org/XML/1998/namespace";

}  // namespace

// ---- the scan ----

bool Scanner::feedUtf8(const char* data, size_t size, bool last) {
  for (;;) {
    if (pending_.empty()) {
      size_t used = scan(data, data + size, last);
      if (used == kNone) return false;
      pending_.assign(data + used, size - used);
      break;
    }
    // A token cut at the end of an earlier feed: completed in pending_ with
    // as many bytes again (so that it grows by doubling), then the scan
    // goes on in the feed itself.
    size_t take = std::min(size, std::max(pending_.size(), kMinTake));
    pending_.append(data, take);
    data += take, size -= take;
    bool lastHere = last && size == 0;
    rescan_ = true;
    size_t used = scan(pending_.data(), pending_.data() + pending_.size(), lastHere);
    rescan_ = false;
    if (used == kNone) return false;
    size_t rest = pending_.size() - used;
    if (rest <= take) {
      data -= rest, size += rest;
      pending_.clear();
      if (size == 0) break;
    } else {
      pending_.erase(0, used);
      if (size == 0) break;
    }
  }
  begin_ = pending_.data();
  end_ = begin_ + pending_.size();
  return true;
}

size_t Scanner::scan(const char* begin, const char* end, bool last) {
  if (stopped_ || failed_) return kNone;
  begin_ = begin, end_ = end, last_ = last, skipped_ = 0;
  const char* p = begin;
  while (p < end) {
    const char* next = *p == '<' ? markup(p) : text(p);
    if (stopped_) return kNone;  // a failure stops too
    if (!next || next == p) {
      if (last) return unfinished(p, "a tag"), kNone;
      break;
    }
    p = next;
  }
  counts_.scanned += uint64_t(end - begin) - std::min<uint64_t>(skipped_, uint64_t(end - begin));
  if (last && p == end) {
    endDocument();
    if (stopped_ || failed_) return kNone;
  }
  // The bytes before p go: what the positions need of them is kept.
  uint64_t done = offsetOf(p);
  if (tagAt_ != tagPosAt_ && tagAt_ >= consumed_ && tagAt_ < done) {
    tagPos_ = positionOf(tagAt_);
    tagPosAt_ = tagAt_;
  }
  countLines(done);
  keepNames();
  consumed_ = done;
  begin_ = p;
  return size_t(p - begin);
}

const char* Scanner::markup(const char* lt) {
  tagAt_ = offsetOf(lt);
  if (lt + 1 == end_) return nullptr;
  switch (lt[1]) {
    case '/': return endTag(lt);
    case '?': return instruction(lt);
    case '!': {
      int comment = startsWith(lt, end_, "<!--"), section = startsWith(lt, end_, "<![CDATA["),
          declaration = startsWith(lt, end_, "<!DOCTYPE");
      if (comment == 1) return this->comment(lt);
      if (section == 1) return cdata(lt);
      if (declaration == 1) return doctype(lt);
      if (comment < 0 || section < 0 || declaration < 0) return nullptr;
      return fail(lt, "markup '<!' that is neither a comment, a CDATA section nor the DOCTYPE"), nullptr;
    }
    default: return startTag(lt);
  }
}

__attribute__((noinline, cold)) bool Scanner::fail(const char* at, std::string message) {
  if (failed_ || stopped_) return false;
  failed_ = stopped_ = true;
  error_ = std::move(message);
  errorPos_ = positionOf(offsetOf(at));
  return false;
}

bool Scanner::unfinished(const char* at, const char*) {
  const char* what = "a start tag";
  if (at + 1 < end_) {
    if (at[1] == '/') what = "an end tag";
    if (at[1] == '?') what = "a processing instruction";
    if (at[1] == '!') what = startsWith(at, end_, "<!--") ? "a comment"
                             : startsWith(at, end_, "<![") ? "a CDATA section"
                                                           : "the DOCTYPE";
  }
  return fail(at, std::string("the input ends inside ") + what);
}

void Scanner::endDocument() {
  if (state_ == State::Prolog)
    fail(end_, offsetOf(end_) == 0 ? "the document is empty" : "no root element");
  else if (state_ == State::InRoot)
    fail(end_, "the input ends inside element '" +
                   std::string(openName(open_.back())) + "'");
}

// ---- runs, names ----

// 2-4: a valid UTF-8 character of that many bytes (one XML allows); 0: not
// one; -1: cut by the end of the bytes.
int Scanner::utf8(const char* p) const {
  uint8_t b = uint8_t(*p);
  int n;
  uint8_t lo = 0x80, hi = 0xBF;
  if (b < 0xC2) return 0;
  if (b < 0xE0) {
    n = 2;
  } else if (b < 0xF0) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b < 0xF5) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  ptrdiff_t avail = end_ - p;
  for (int k = 1; k < n; ++k) {
    if (k >= avail) return last_ ? 0 : -1;
    uint8_t c = uint8_t(p[k]);
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return 0;
  }
  if (n == 3 && b == 0xEF && uint8_t(p[1]) == 0xBF && uint8_t(p[2]) >= 0xBE) return 0;  // U+FFFE, U+FFFF
  return n;
}

// The bytes from p that need nothing: none of the `stop` class, UTF-8
// checked on the way.
const char* Scanner::run(const char* p, uint16_t stop, Run kind) {
  const char* from = p;
  p = resumed(p, kind);
  for (;;) {
    while (p < end_ && !(classOf(*p) & stop)) ++p;
    if (p == end_ || uint8_t(*p) < 0x80) break;
    int n = utf8(p);
    if (n <= 0) break;
    p += n;
  }
  if (end_ - p < 4 && p - from >= kLongRun) cut(from, p, kind);
  return p;
}

const char* Scanner::space(const char* p) {
  const char* from = p;
  p = resumed(p, RunSpace);
  while (p < end_ && (classOf(*p) & kSpace)) ++p;
  if (p == end_ && p - from >= kLongRun) cut(from, p, RunSpace);
  return p;
}

// A Name from p; nullptr when cut by the end of the bytes or failed.
const char* Scanner::name(const char* from) {
  if (from == end_) return nullptr;
  const char* p = resumed(from, RunName);
  if (p == from) {
    if (uint8_t(*p) < 0x80) {
      if (!(classOf(*p) & kNameStart)) return fail(p, "a name expected"), nullptr;
      ++p;
    } else {
      int n = utf8(p);
      if (n < 0) return nullptr;
      if (n == 0 || !isNameStart(decode(p, n))) return fail(p, "a name expected"), nullptr;
      p += n;
    }
  }
  bool cutInside = false;
  for (;;) {
    for (; p + 16 <= end_; p += 16)
      if (unsigned b = nameStops(load(p))) {
        p += __builtin_ctz(b);
        goto stopped;
      }
    while (p < end_ && (classOf(*p) & kNameChar)) ++p;
  stopped:
    if (p == end_ || uint8_t(*p) < 0x80) break;
    int n = utf8(p);
    if (n < 0) {
      cutInside = true;
      break;
    }
    if (n == 0 || !isNameChar(decode(p, n))) break;
    p += n;
  }
  if (size_t(p - from) > kMaxName) return fail(from, "a name longer than 10,000,000 bytes"), nullptr;
  if (p == end_ || cutInside) {
    if (p - from >= kLongRun) cut(from, p, RunName);
    return nullptr;
  }
  return p;
}

// The usual qualified name, decided sixteen bytes at a time: ASCII, shorter
// than 64 bytes, at most one colon, neither first nor last, and followed by
// an ASCII byte within the bytes at hand.  nullptr: not that case, which
// the general scan then decides (a failure included).
__attribute__((always_inline)) inline const char* Scanner::shortQname(const char* p, uint32_t& colon) {
  if (!(classOf(*p) & kNameStart) || *p == ':') return nullptr;
  const char* q = p;
  const char* c = nullptr;
  for (int chunk = 0; chunk < 4; ++chunk, q += 16) {
    if (end_ - q < 16) return nullptr;
    __m128i x = load(q);
    unsigned stops = nameStops(x), colons = bits(eq(x, ':'));
    if (stops) colons &= (1u << __builtin_ctz(stops)) - 1;
    if (colons) {
      if (c || (colons & (colons - 1))) return nullptr;
      c = q + __builtin_ctz(colons);
    }
    if (stops) {
      const char* e = q + __builtin_ctz(stops);
      if (uint8_t(*e) >= 0x80 || (c && c + 1 == e)) return nullptr;
      colon = c ? uint32_t(c - p) : 0;
      return e;
    }
  }
  return nullptr;
}

// A qualified name: at most one colon, neither first nor last.
__attribute__((always_inline)) inline const char* Scanner::qname(const char* p, uint32_t& colon) {
  if (const char* e = p < end_ ? shortQname(p, colon) : nullptr) return e;
  const char* e = name(p);
  if (!e) return nullptr;
  const char* c;
  if (e - p <= 16 && p + 16 <= end_) {
    unsigned colons = bits(eq(load(p), ':')) & ((1u << (e - p)) - 1);
    c = colons ? p + __builtin_ctz(colons) : nullptr;
  } else {
    c = static_cast<const char*>(std::memchr(p, ':', size_t(e - p)));
  }
  colon = c ? uint32_t(c - p) : 0;
  if (c && (c == p || c + 1 == e || std::memchr(c + 1, ':', size_t(e - c - 1))))
    return fail(p, "'" + std::string(p, size_t(e - p)) + "', which is no qualified name"), nullptr;
  return e;
}

// ---- tags ----

const char* Scanner::startTag(const char* lt) {
  if (state_ == State::Epilog) return fail(lt, "an element after the root element"), nullptr;
  const char* nm = lt + 1;
  uint32_t colon;
  const char* p = qname(nm, colon);
  if (!p) return nullptr;
  uint32_t length = uint32_t(p - nm);
  raw_.clear();
  values_.clear();
  bool empty, special = false;
  // Names that differ in length, first, middle or last byte differ: the
  // pairs are compared (unique()) only where a 128-bit mask of those finds
  // one again.
  uint64_t seenLow = 0, seenHigh = 0, again = 0;  // in registers, not an array in memory
  for (;;) {
    const char* s = p;
    if (p + 1 < end_ && *p == ' ' && !(classOf(p[1]) & kSpace)) ++p;
    else if (p < end_ && (classOf(*p) & kSpace)) p = space(p);
    if (p == end_) return nullptr;
    if (*p == '>') {
      ++p, empty = false;
      break;
    }
    if (*p == '/') {
      if (p + 1 == end_) return nullptr;
      if (p[1] != '>') return fail(p, "'>' expected after '/'"), nullptr;
      p += 2, empty = true;
      break;
    }
    if (p == s) return fail(p, "a space expected before an attribute"), nullptr;
    // All are held until the tag ends: a tag of countless attributes is
    // refused before it fills the memory.
    if (raw_.size() == kMaxAttributes) return fail(lt, "more than 100,000 attributes on one element"), nullptr;
    RawAttr& a = raw_.emplace_back();
    if (const char* next = shortAttribute(p, a)) {
      p = next;
      unsigned h = (a.nameLength * 7 + uint8_t(a.name[0]) * 3 + uint8_t(a.name[a.nameLength - 1]) +
                    uint8_t(a.name[a.nameLength / 2]) * 13) & 127;
      uint64_t bit = uint64_t(1) << (h & 63), low = h & 64 ? 0 : bit, high = h & 64 ? bit : 0;
      again |= (seenLow & low) | (seenHigh & high);
      seenLow |= low, seenHigh |= high;
      special |= a.colon != 0 || (a.nameLength == 5 && std::memcmp(a.name, "xmlns", 5) == 0);
      continue;
    }
    a.name = p;
    p = qname(p, a.colon);
    if (!p) return nullptr;
    a.nameLength = uint32_t(p - a.name);
    unsigned h = (a.nameLength * 7 + uint8_t(a.name[0]) * 3 + uint8_t(p[-1]) + uint8_t(a.name[a.nameLength / 2]) * 13) & 127;
    uint64_t bit = uint64_t(1) << (h & 63), low = h & 64 ? 0 : bit, high = h & 64 ? bit : 0;
    again |= (seenLow & low) | (seenHigh & high);
    seenLow |= low, seenHigh |= high;
    if (p + 1 < end_ && *p == '=' && (p[1] == '\'' || p[1] == '"')) {
      ++p;
    } else {
      p = space(p);
      if (p == end_) return nullptr;
      if (*p != '=') return fail(p, "'=' expected after attribute '" + std::string(a.name, a.nameLength) + "'"), nullptr;
      p = space(p + 1);
      if (p == end_) return nullptr;
    }
    special |= a.colon != 0 || (a.nameLength == 5 && std::memcmp(a.name, "xmlns", 5) == 0);
    if (*p != '\'' && *p != '"') return fail(p, "a quoted value expected"), nullptr;
    p = value(p + 1, *p, a);
    if (!p) return nullptr;
  }
  return reportStartTag(lt, nm, length, colon, empty, special, again != 0) ? p : nullptr;
}

// The usual attribute, decided on the 32 bytes from its name at once: an
// ASCII qualified name (as shortQname), '=' and a quote right after it, a
// value that needs no change, its closing quote, all within the 32 bytes.
// The next byte, or nullptr: not that case, and the general scan decides.
__attribute__((always_inline)) inline const char* Scanner::shortAttribute(const char* p, RawAttr& a) {
  if (end_ - p < 32 || !(classOf(*p) & kNameStart) || *p == ':') return nullptr;
  __m128i x0 = load(p), x1 = load(p + 16);
  auto both = [](unsigned low, unsigned high) { return low | high << 16; };
  unsigned stops = both(nameStops(x0), nameStops(x1));
  unsigned k = unsigned(__builtin_ctz(stops | 0x80000000u));  // the name's length
  if (k > 29 || p[k] != '=' || (p[k + 1] != '\'' && p[k + 1] != '"')) return nullptr;
  unsigned colons = both(bits(eq(x0, ':')), bits(eq(x1, ':'))) & ((1u << k) - 1);
  if (colons & (colons - 1)) return nullptr;
  unsigned colon = colons ? unsigned(__builtin_ctz(colons)) : 0;
  if (colons && colon + 1 == k) return nullptr;
  char quote = p[k + 1];
  // Both quotes' masks, so that none waits for the quote's byte.
  unsigned others = both(bits(valueSpecials(x0)), bits(valueSpecials(x1)));
  unsigned quotes = quote == '"' ? both(bits(eq(x0, '"')), bits(eq(x1, '"'))) : both(bits(eq(x0, '\'')), bits(eq(x1, '\'')));
  unsigned ends = (others | quotes) >> (k + 2);
  if (!ends) return nullptr;
  const char* close = p + k + 2 + __builtin_ctz(ends);
  if (*close != quote) return nullptr;
  a.name = p, a.nameLength = k, a.colon = colon;
  a.value = p + k + 2, a.valueLength = uint32_t(close - a.value);
  return close + 1;
}

// An attribute value from after its quote: as it stands when it needs no
// change (the usual case), else normalized into values_.
__attribute__((always_inline)) inline const char* Scanner::value(const char* p, char quote, RawAttr& a) {
  const char* from = p;
  uint16_t stop = quote == '\'' ? kAposStop : kQuotStop;
  p = resumed(p, RunValue);
  for (; p + 16 <= end_; p += 16)
    if (unsigned b = valueStops(load(p), quote)) {
      p += __builtin_ctz(b);
      break;
    }
  if (p + 16 > end_ || uint8_t(*p) >= 0x80) p = run(p, stop, RunNone);  // near the end of the bytes, UTF-8
  if (end_ - p < 4 && p - from >= kLongRun) cut(from, p, RunValue);
  if (p == end_) return nullptr;
  if (*p == quote) {
    a.value = from, a.valueLength = uint32_t(p - from);
    return p + 1;
  }
  a.value = nullptr, a.valueAt = uint32_t(values_.size());
  values_.append(from, size_t(p - from));
  for (;;) {
    if (p == end_) return nullptr;
    char c = *p;
    if (c == quote) break;
    if (c == '&') {
      p = reference(p, values_);
      if (!p) return nullptr;
    } else if (c == '<') {
      return fail(p, "'<' in an attribute value"), nullptr;
    } else if (c == '\t' || c == '\n') {
      values_ += ' ', ++p;
    } else if (c == '\r') {
      if (p + 1 == end_ && !last_) return nullptr;
      values_ += ' ';
      p += p + 1 < end_ && p[1] == '\n' ? 2 : 1;
    } else if (uint8_t(c) >= 0x80) {
      if (utf8(p) < 0) return nullptr;
      return fail(p, "bytes that are not UTF-8"), nullptr;
    } else {
      return fail(p, "a character XML does not allow (" + std::to_string(int(c)) + ")"), nullptr;
    }
    const char* s = p;
    p = run(p, stop, RunValue);
    values_.append(s, size_t(p - s));
  }
  a.valueLength = uint32_t(values_.size() - a.valueAt);
  return p + 1;
}

std::string_view Scanner::uriOf(std::string_view prefix) const {
  for (size_t i = bindings_.size(); i-- > 0;) {
    const std::string& bound = bindings_[i].prefix;
    if (bound.size() != prefix.size()) continue;
    size_t k = 0;  // prefixes are short: byte by byte, without a call
    while (k < prefix.size() && bound[k] == prefix[k]) ++k;
    if (k == prefix.size()) return bindings_[i].uri;
  }
  if (prefix == "xml") return kXmlUri;
  return {};
}

bool Scanner::reportStartTag(const char* lt, const char* nm, uint32_t length, uint32_t colon, bool empty, bool special,
                             bool again) {
  if (open_.size() >= kMaxDepth) return fail(lt, "nesting deeper than " + std::to_string(kMaxDepth));
  auto valueOf = [&](const RawAttr& a) {
    return a.value ? std::string_view(a.value, a.valueLength) : std::string_view(values_).substr(a.valueAt, a.valueLength);
  };
  auto isDeclaration = [](const RawAttr& a) {
    return (a.nameLength == 5 || a.colon == 5) && std::memcmp(a.name, "xmlns", 5) == 0;
  };
  uint32_t before = uint32_t(bindings_.size());
  bool declarations = false;
  for (const RawAttr& a : raw_) {
    if (!special) break;  // no prefix, no xmlns: no declaration
    if (!isDeclaration(a)) continue;
    if (bindings_.size() - before == kMaxDeclarations)
      return fail(lt, "more than " + std::to_string(kMaxDeclarations) + " namespace declarations on one element");
    declarations = true;
    std::string_view prefix = a.colon ? std::string_view(a.name + 6, a.nameLength - 6) : std::string_view();
    std::string_view uri = valueOf(a);
    if (prefix == "xmlns") return fail(lt, "the prefix xmlns declared");
    if ((prefix == "xml") != (uri == kXmlUri)) return fail(lt, "the prefix xml bound to another namespace, or its namespace to another prefix");
    if (a.colon && uri.empty()) return fail(lt, "the prefix '" + std::string(prefix) + "' declared with no namespace");
    if (bindings_.size() >= kMaxBindings)
      return fail(lt, "more than " + std::to_string(kMaxBindings) + " namespace declarations in scope");
    bindings_.push_back({std::string(prefix), std::string(uri)});
  }
  std::string_view qn(nm, length);
  std::string_view prefix = colon ? qn.substr(0, colon) : std::string_view();
  std::string_view local = colon ? qn.substr(colon + 1) : qn;
  std::string_view uri = uriOf(prefix);
  if (prefix == "xmlns") return fail(lt, "an element of the prefix xmlns");
  if (colon && uri.empty()) return fail(lt, "unbound prefix '" + std::string(prefix) + "'");
  if (attrs_.size() < raw_.size()) attrs_.resize(raw_.size());
  size_t count = 0;
  for (const RawAttr& a : raw_) {
    if (!special) {  // the usual case: no prefix, no declaration
      attrs_[count++] = {{}, {a.name, a.nameLength}, {}, valueOf(a)};
      continue;
    }
    if (declarations && isDeclaration(a)) continue;
    Attribute& x = attrs_[count++];
    x.prefix = std::string_view();
    x.uri = std::string_view();
    x.local = std::string_view(a.name, a.nameLength);
    x.value = valueOf(a);
    if (a.colon) {
      x.prefix = x.local.substr(0, a.colon);
      x.local.remove_prefix(a.colon + 1);
      x.uri = uriOf(x.prefix);
      if (x.uri.empty()) return fail(lt, "unbound prefix '" + std::string(x.prefix) + "'");
    }
  }
  attrCount_ = count;
  if ((special || again) && raw_.size() > 1 && !unique()) return fail(lt, error_);
  Open& o = open_.emplace_back();
  o.name = nm;
  o.nameLength = length;
  o.bindings = before;
  state_ = State::InRoot;
  handler_.onStartTag(uri, prefix, local, attrs_.data(), count);
  if (stopped_) return false;
  if (empty) {
    popElement();
    handler_.onEndTag();
    if (stopped_) return false;
  }
  return true;
}

// No attribute twice, by its name as written and by namespace and local
// name; on failure error_ says which (and the caller fails).
bool Scanner::unique() {
  auto raw = [](const RawAttr& a) { return std::string_view(a.name, a.nameLength); };
  size_t n = raw_.size();
  if (n <= 16) {
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j)
        if (raw(raw_[i]) == raw(raw_[j])) return error_ = "attribute '" + std::string(raw(raw_[i])) + "' given twice", false;
    for (size_t i = 0; i < attrCount_; ++i)
      for (size_t j = i + 1; j < attrCount_; ++j)
        if (!attrs_[i].uri.empty() && attrs_[i].local == attrs_[j].local && attrs_[i].uri == attrs_[j].uri)
          return error_ = "attribute '" + std::string(attrs_[i].local) + "' of one namespace given twice", false;
    return true;
  }
  std::vector<std::pair<std::string_view, std::string_view>> names;
  names.reserve(n);
  for (const RawAttr& a : raw_) names.push_back({raw(a), {}});
  std::sort(names.begin(), names.end());
  for (size_t i = 1; i < names.size(); ++i)
    if (names[i] == names[i - 1]) return error_ = "attribute '" + std::string(names[i].first) + "' given twice", false;
  names.clear();
  for (size_t i = 0; i < attrCount_; ++i)
    if (!attrs_[i].uri.empty()) names.push_back({attrs_[i].uri, attrs_[i].local});
  std::sort(names.begin(), names.end());
  for (size_t i = 1; i < names.size(); ++i)
    if (names[i] == names[i - 1])
      return error_ = "attribute '" + std::string(names[i].second) + "' of one namespace given twice", false;
  return true;
}

// Before the bytes at hand go, the names of the elements still open that
// stand in them are copied: each name at most once.
void Scanner::keepNames() {
  for (; kept_ < open_.size(); ++kept_) {
    Open& o = open_[kept_];
    o.nameAt = uint32_t(names_.size());
    names_.append(o.name, o.nameLength);
    o.name = nullptr;
  }
}

__attribute__((always_inline)) inline void Scanner::popElement() {
  const Open& o = open_.back();
  if (bindings_.size() != o.bindings) bindings_.resize(o.bindings);
  if (!o.name) names_.resize(o.nameAt);
  open_.pop_back();
  kept_ = std::min(kept_, open_.size());
  if (open_.empty()) state_ = State::Epilog;
}

// The name at nm (more than open.size() bytes before end_) is `open`.  An
// open element's name still in the bytes at hand stands before nm, so that
// 32 bytes from it are there to be read when they are from nm.
__attribute__((always_inline)) inline bool Scanner::sameName(const char* nm, std::string_view open) const {
  size_t n = open.size();
  if (!open_.back().name || n > 32 || end_ - nm < 32) return std::memcmp(nm, open.data(), n) == 0;
  const char* o = open.data();
  uint64_t same = bits(_mm_cmpeq_epi8(load(nm), load(o))) | uint64_t(bits(_mm_cmpeq_epi8(load(nm + 16), load(o + 16)))) << 16;
  uint64_t all = (uint64_t(1) << n) - 1;
  return (same & all) == all;
}

const char* Scanner::endTag(const char* lt) {
  const char* nm = lt + 2;
  if (!open_.empty()) {  // the usual case: the name of the open element, then '>'
    std::string_view open = openName(open_.back());
    if (size_t(end_ - nm) > open.size() && nm[open.size()] == '>' && sameName(nm, open)) {
      popElement();
      handler_.onEndTag();
      return stopped_ ? nullptr : nm + open.size() + 1;
    }
  }
  uint32_t colon;
  const char* p = qname(nm, colon);
  if (!p) return nullptr;
  std::string_view written(nm, size_t(p - nm));
  p = space(p);
  if (p == end_) return nullptr;
  if (*p != '>') return fail(p, "'>' expected at the end of an end tag"), nullptr;
  if (open_.empty()) return fail(lt, "an end tag '" + std::string(written) + "' without its start tag"), nullptr;
  std::string_view open = openName(open_.back());
  if (open != written)
    return fail(lt, "end tag '" + std::string(written) + "' for element '" + std::string(open) + "'"), nullptr;
  popElement();
  handler_.onEndTag();
  return stopped_ ? nullptr : p + 1;
}

// ---- text and references ----

const char* Scanner::outsideText(const char* p) {
  const char* q = space(p);
  if (q < end_ && *q != '<') return fail(q, "text outside the root element"), nullptr;
  return q;
}

const char* Scanner::text(const char* p) {
  if (state_ != State::InRoot) return outsideText(p);
  if (end_ - p >= 16) {  // the usual text: short, as it stands, up to a tag
    unsigned b = textStops(load(p));
    if (b && p[__builtin_ctz(b)] == '<') {
      textStart_ = p;
      handler_.onText(std::string_view(p, size_t(__builtin_ctz(b))));
      return stopped_ ? nullptr : p + __builtin_ctz(b);
    }
  }
  const char* start = p;
  const char* run = p;
  bool changed = false;
  auto change = [&] {
    if (!changed) text_.clear(), changed = true;
    text_.append(run, size_t(p - run));
    run = p;
  };
  for (;;) {
    for (; p + 16 <= end_; p += 16)
      if (unsigned b = textStops(load(p))) {
        p += __builtin_ctz(b);
        goto stopped;
      }
    while (p < end_ && !(classOf(*p) & kTextStop)) ++p;
  stopped:
    if (p == end_) break;
    char c = *p;
    if (c == '<') break;
    if (c == '&') {
      change();
      size_t keep = text_.size();
      const char* q = reference(p, text_);
      if (!q) {
        if (failed_ || stopped_) return nullptr;
        text_.resize(keep);
        break;  // cut: the reference is scanned with the next bytes
      }
      p = run = q;
    } else if (c == '\r') {
      if (p + 1 == end_ && !last_) break;
      change();
      text_ += '\n';
      p += p + 1 < end_ && p[1] == '\n' ? 2 : 1;
      run = p;
    } else if (c == ']') {
      if (end_ - p < 3) {
        if (!last_) break;
        ++p;
        continue;
      }
      if (p[1] == ']' && p[2] == '>') return fail(p, "']]>' in text"), nullptr;
      ++p;
    } else if (uint8_t(c) >= 0x80) {
      int n = utf8(p);
      if (n < 0) break;
      if (n == 0) return fail(p, "bytes that are not UTF-8"), nullptr;
      p += n;
    } else {
      return fail(p, "a character XML does not allow (" + std::to_string(int(c)) + ")"), nullptr;
    }
  }
  if (p == start) return p;
  textStart_ = start;
  if (changed) {
    text_.append(run, size_t(p - run));
    handler_.onText(text_);
  } else {
    handler_.onText(std::string_view(start, size_t(p - start)));
  }
  return stopped_ ? nullptr : p;
}

// A reference at '&', its character appended to out; nullptr when cut by
// the end of the bytes or failed.
const char* Scanner::reference(const char* amp, std::string& out) {
  const char* p = amp + 1;
  if (p == end_) return last_ ? (fail(amp, "an unfinished reference"), nullptr) : nullptr;
  if (*p == '#') {
    ++p;
    bool hex = p < end_ && *p == 'x';
    if (hex) ++p;
    const char* digits = p;
    uint32_t c = 0;
    for (; p < end_; ++p) {
      char d = *p;
      uint32_t v;
      if (d >= '0' && d <= '9') v = uint32_t(d - '0');
      else if (hex && d >= 'a' && d <= 'f') v = uint32_t(d - 'a' + 10);
      else if (hex && d >= 'A' && d <= 'F') v = uint32_t(d - 'A' + 10);
      else break;
      c = std::min<uint32_t>(c * (hex ? 16 : 10) + v, 0x110000);
    }
    if (p == end_) return last_ ? (fail(amp, "an unfinished reference"), nullptr) : nullptr;
    if (p == digits || *p != ';') return fail(amp, "a character reference that is not one"), nullptr;
    if (!isChar(c)) return fail(amp, "a reference to a character XML does not allow"), nullptr;
    appendUtf8(out, c);
    return p + 1;
  }
  const char* n = p;
  p = name(p);
  if (!p) return failed_ || !last_ ? nullptr : (fail(amp, "an unfinished reference"), nullptr);
  if (*p != ';') return fail(amp, "';' expected after an entity name"), nullptr;
  std::string_view entity(n, size_t(p - n));
  static constexpr struct { std::string_view name; char c; } kPredefined[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
  for (const auto& e : kPredefined)
    if (entity == e.name) return out += e.c, p + 1;
  handler_.onEntity(entity);
  if (stopped_) return nullptr;
  return fail(amp, "undefined entity '" + std::string(entity) + "'"), nullptr;
}

// ---- CDATA ----

const char* Scanner::cdata(const char* lt) {
  if (state_ != State::InRoot) return fail(lt, "a CDATA section outside the root element"), nullptr;
  const char* start = lt + 9;
  const char* p = start;
  const char* run = p;
  bool changed = false;
  for (;;) {
    p = this->run(p, kCDataStop, RunCData);
    if (p == end_) return nullptr;
    char c = *p;
    if (c == ']') {
      if (end_ - p < 3) return nullptr;
      if (p[1] == ']' && p[2] == '>') break;
      ++p;
    } else if (c == '\r') {
      if (p + 1 == end_) return nullptr;
      if (!changed) text_.clear(), changed = true;
      text_.append(run, size_t(p - run));
      text_ += '\n';
      p += p[1] == '\n' ? 2 : 1;
      run = p;
    } else if (uint8_t(c) >= 0x80) {
      if (utf8(p) < 0) return nullptr;
      return fail(p, "bytes that are not UTF-8"), nullptr;
    } else {
      return fail(p, "a character XML does not allow (" + std::to_string(int(c)) + ")"), nullptr;
    }
  }
  textStart_ = start;
  if (changed) {
    text_.append(run, size_t(p - run));
    handler_.onText(text_);
  } else if (p > start) {
    handler_.onText(std::string_view(start, size_t(p - start)));
  }
  return stopped_ ? nullptr : p + 3;
}

// ---- positions ----

void Scanner::countLines(uint64_t upTo) {
  if (upTo <= lineAt_ || !begin_ || lineAt_ < consumed_) return;
  const char* p = begin_ + (lineAt_ - consumed_);
  size_t n = size_t(std::min<uint64_t>(upTo - lineAt_, uint64_t(end_ - p)));
  if (size_t lines = countNewlines(p, n)) {
    line_ += uint32_t(lines);
    const char* nl = static_cast<const char*>(memrchr(p, '\n', n));
    lineStart_ = offsetOf(nl) + 1;
  }
  lineAt_ += n;
}

Position Scanner::positionOf(uint64_t offset) {
  if (offset >= lineAt_) {
    countLines(offset);
    return {line_, uint32_t(offset - lineStart_ + 1)};
  }
  // Before the lines counted (rare: an error inside the tag at hand after
  // a later position was asked): counted back within the bytes at hand.
  if (!begin_ || offset < consumed_ || offset < lineStart_) return {line_, 0};
  return {line_, uint32_t(offset - lineStart_ + 1)};
}

void Scanner::release() {
  std::string().swap(pending_);
  std::string().swap(head_);
  std::string().swap(decoded_);
  std::string().swap(values_);
  std::string().swap(text_);
  std::string().swap(names_);
  std::vector<RawAttr>().swap(raw_);
  std::vector<Attribute>().swap(attrs_);
  std::vector<Open>().swap(open_);
  std::vector<Binding>().swap(bindings_);
  begin_ = end_ = nullptr;
}

}  // namespace xml
