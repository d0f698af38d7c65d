// The XML scanner, continued: the encodings (the byte order mark, the XML
// declaration, UTF-16, ISO-8859-1, US-ASCII and the windows-125x code
// pages made UTF-8), comments,
// processing instructions, the XML declaration and the DOCTYPE.
#include <algorithm>
#include <cstring>

#include "xml_chars.hpp"
#include "xml_codepages.hpp"
#include "xml_scanner.hpp"

namespace xml {

using namespace chars;

// ---- the encodings ----

namespace {

enum class Family { Unknown, Utf8, Ascii, Latin1, Utf16, CodePage };

// windows-1252, cp1252 (as Java names it) or x-cp1252, and the like for
// the other code pages; nullptr for another name.
const codepages::CodePage* codePageNamed(std::string_view name) {
  for (const codepages::CodePage& page : codepages::kCodePages) {
    std::string number = std::to_string(page.number);
    for (const char* prefix : {"windows-", "cp", "x-cp"})
      if (sameLetters(name, prefix + number)) return &page;
  }
  return nullptr;
}

Family familyNamed(std::string_view name) {
  if (codePageNamed(name)) return Family::CodePage;
  for (const char* n : {"UTF-8", "UTF8"})
    if (sameLetters(name, n)) return Family::Utf8;
  for (const char* n : {"US-ASCII", "ASCII"})
    if (sameLetters(name, n)) return Family::Ascii;
  for (const char* n : {"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "LATIN1", "LATIN-1", "L1"})
    if (sameLetters(name, n)) return Family::Latin1;
  for (const char* n : {"UTF-16", "UTF16", "UTF-16LE", "UTF-16BE"})
    if (sameLetters(name, n)) return Family::Utf16;
  return Family::Unknown;
}

// The value of the encoding pseudo-attribute of an XML declaration, or empty.
std::string_view declaredEncoding(std::string_view decl) {
  size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  size_t i = at + 8;
  auto skip = [&] {
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\n' || decl[i] == '\r')) ++i;
  };
  skip();
  if (i >= decl.size() || decl[i] != '=') return {};
  ++i;
  skip();
  if (i >= decl.size() || (decl[i] != '\'' && decl[i] != '"')) return {};
  size_t close = decl.find(decl[i], i + 1);
  if (close == std::string_view::npos) return {};
  return decl.substr(i + 1, close - i - 1);
}

}  // namespace

bool Scanner::feed(const char* data, size_t size, bool last) {
  ++counts_.feeds;
  if (stopped_ || failed_) return false;
  if (encoding_ == Encoding::Unknown) return decideEncoding(data, size, last);
  if (encoding_ == Encoding::Utf8) return feedUtf8(data, size, last);
  return transcode(data, size, last);
}

// The byte order mark, the first bytes or the XML declaration tell the
// encoding; until they are all there, the first bytes are kept.
bool Scanner::decideEncoding(const char* data, size_t size, bool last) {
  if (!head_.empty() || size < 5) head_.append(data, size);
  std::string_view in = head_.empty() ? std::string_view(data, size) : std::string_view(head_);
  auto at = [&](size_t i) { return i < in.size() ? uint8_t(in[i]) : 0x100; };
  if (in.size() < 5 && !last) return true;  // enough for "<?xml" or a byte order mark
  size_t skip = 0;
  Encoding e = Encoding::Utf8;
  if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    skip = 3;
    bom_ = true;
  } else if ((at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) ||
             (at(0) == 0 && at(1) == 0 && (at(2) == 0xFE || at(2) == 0 || at(3) == 0)) ||
             (at(0) == '<' && at(1) == 0 && at(2) == 0 && at(3) == 0)) {
    return failAtEnd("UCS-4 (UTF-32), an encoding this reader does not decode");
  } else if (at(0) == 0xFF && at(1) == 0xFE) {
    e = Encoding::Utf16LE, skip = 2, bom_ = true;
  } else if (at(0) == 0xFE && at(1) == 0xFF) {
    e = Encoding::Utf16BE, skip = 2, bom_ = true;
  } else if (at(0) == '<' && at(1) == 0 && at(2) == '?' && at(3) == 0) {
    e = Encoding::Utf16LE;
  } else if (at(0) == 0 && at(1) == '<' && at(2) == 0 && at(3) == '?') {
    e = Encoding::Utf16BE;
  } else if (in.substr(0, 5) == "<?xml") {
    size_t close = in.find("?>");
    if (close == std::string_view::npos && !last) {
      if (head_.empty()) head_.assign(data, size);
      return true;
    }
    std::string_view name = declaredEncoding(in.substr(0, close));
    switch (name.empty() ? Family::Utf8 : familyNamed(name)) {
      case Family::Utf8: break;
      case Family::Ascii: e = Encoding::Ascii; break;
      case Family::Latin1: e = Encoding::Latin1; break;
      case Family::CodePage:
        e = Encoding::CodePage;
        codePage_ = codePageNamed(name);
        break;
      case Family::Utf16: return failAtEnd("a document declared '" + std::string(name) + "' that is not in UTF-16");
      case Family::Unknown:
        return failAtEnd("the encoding '" + std::string(name) +
                         "', which this reader does not decode (it reads UTF-8, UTF-16, ISO-8859-1, US-ASCII and "
                         "windows-1250 to windows-1258)");
    }
  }
  encoding_ = e;
  std::string head = std::move(head_);
  head_.clear();
  if (!head.empty()) in = head;
  in.remove_prefix(std::min(skip, in.size()));
  return e == Encoding::Utf8 ? feedUtf8(in.data(), in.size(), last) : transcode(in.data(), in.size(), last);
}

bool Scanner::failAtEnd(std::string message) {
  if (failed_ || stopped_) return false;
  failed_ = stopped_ = true;
  error_ = std::move(message);
  errorPos_ = positionOf(consumed_ + uint64_t(end_ - begin_));
  return false;
}

// Other encodings are made UTF-8, a feed at a time.
bool Scanner::transcode(const char* data, size_t size, bool last) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(data);
  decoded_.clear();
  if (encoding_ == Encoding::Ascii) {
    const uint8_t* bad = std::find_if(s, s + size, [](uint8_t b) { return b >= 0x80; });
    if (bad == s + size) return feedUtf8(data, size, last);
    if (!feedUtf8(data, size_t(bad - s), false)) return false;
    return failAtEnd("a byte above 127 in a document declared US-ASCII");
  }
  if (encoding_ == Encoding::Latin1) {
    decoded_.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) appendUtf8(decoded_, s[i]);
    return feedUtf8(decoded_.data(), decoded_.size(), last);
  }
  if (encoding_ == Encoding::CodePage) {
    decoded_.reserve(size * 3);
    for (size_t i = 0; i < size; ++i) {
      if (s[i] < 0x80) {
        decoded_ += char(s[i]);
        continue;
      }
      if (uint16_t c = codePage_->high[s[i] - 0x80]) {
        appendUtf8(decoded_, c);
        continue;
      }
      // A byte the code page leaves undefined stands for no character.
      if (!feedUtf8(decoded_.data(), decoded_.size(), false)) return false;
      static const char* kHex = "0123456789ABCDEF";
      return failAtEnd(std::string("the byte 0x") + kHex[s[i] >> 4] + kHex[s[i] & 15] + ", which windows-" +
                       std::to_string(codePage_->number) + " does not define");
    }
    return feedUtf8(decoded_.data(), decoded_.size(), last);
  }
  decoded_.reserve(size / 2 * 3 + 4);
  bool little = encoding_ == Encoding::Utf16LE;
  size_t i = 0;
  const char* bad = nullptr;
  while (i < size) {
    uint8_t a, b;
    if (carryByte_ >= 0) {
      a = uint8_t(carryByte_), b = s[i++], carryByte_ = -1;
    } else if (i + 1 < size) {
      a = s[i], b = s[i + 1], i += 2;
    } else {
      carryByte_ = s[i++];
      break;
    }
    uint32_t u = little ? uint32_t(a | b << 8) : uint32_t(a << 8 | b);
    if (high_) {
      if (u < 0xDC00 || u > 0xDFFF) {
        bad = "an unpaired surrogate in UTF-16";
        break;
      }
      appendUtf8(decoded_, 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00));
      high_ = 0;
    } else if (u >= 0xD800 && u <= 0xDBFF) {
      high_ = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      bad = "an unpaired surrogate in UTF-16";
      break;
    } else {
      appendUtf8(decoded_, u);
    }
  }
  if (!bad && last && (carryByte_ >= 0 || high_)) bad = "UTF-16 that ends inside a character";
  if (!bad) return feedUtf8(decoded_.data(), decoded_.size(), last);
  if (!feedUtf8(decoded_.data(), decoded_.size(), false)) return false;
  return failAtEnd(bad);
}

// ---- comments, instructions, the XML declaration, the DOCTYPE ----

const char* Scanner::comment(const char* lt) {
  const char* p = lt + 4;
  for (;;) {
    p = run(p, kCommentStop, RunComment);
    if (p == end_) return nullptr;
    char c = *p;
    if (c == '-') {
      if (end_ - p < 3) return nullptr;
      if (p[1] != '-') {
        ++p;
        continue;
      }
      if (p[2] == '>') return p + 3;
      return fail(p, "'--' in a comment"), nullptr;
    }
    if (uint8_t(c) >= 0x80) {
      if (utf8(p) < 0) return nullptr;
      return fail(p, "bytes that are not UTF-8"), nullptr;
    }
    return fail(p, "a character XML does not allow (" + std::to_string(int(c)) + ")"), nullptr;
  }
}

const char* Scanner::instruction(const char* lt) {
  const char* t = lt + 2;
  const char* p = name(t);
  if (!p) return nullptr;
  std::string_view target(t, size_t(p - t));
  if (sameLetters(target, "xml")) {
    if (offsetOf(lt) == 0 && target == "xml") return xmlDeclaration(lt, p);
    return fail(lt, "an XML declaration that is not at the start"), nullptr;
  }
  if (*p == '?') {
    if (p + 1 == end_) return nullptr;
    if (p[1] == '>') return p + 2;
  }
  if (!(classOf(*p) & kSpace)) return fail(p, "a space expected after the target of an instruction"), nullptr;
  for (;;) {
    p = run(p, kPIStop, RunPI);
    if (p == end_) return nullptr;
    char c = *p;
    if (c == '?') {
      if (p + 1 == end_) return nullptr;
      if (p[1] == '>') return p + 2;
      ++p;
      continue;
    }
    if (uint8_t(c) >= 0x80) {
      if (utf8(p) < 0) return nullptr;
      return fail(p, "bytes that are not UTF-8"), nullptr;
    }
    return fail(p, "a character XML does not allow (" + std::to_string(int(c)) + ")"), nullptr;
  }
}

// <?xml version='1.x' encoding='...' standalone='yes|no'?>, in this order,
// version required.  The encoding was chosen before (by the byte order
// mark or this declaration); here it must agree.
const char* Scanner::xmlDeclaration(const char* lt, const char* p) {
  static constexpr std::string_view kKeys[] = {"version", "encoding", "standalone"};
  int next = 0;
  for (;;) {
    const char* s = p;
    p = space(p);
    if (p == end_) return nullptr;
    if (*p == '?') {
      if (p + 1 == end_) return nullptr;
      if (p[1] != '>') return fail(p, "'?>' expected"), nullptr;
      if (next == 0) return fail(lt, "an XML declaration without version"), nullptr;
      return p + 2;
    }
    if (p == s) return fail(p, "a space expected in the XML declaration"), nullptr;
    const char* k = p;
    p = name(p);
    if (!p) return nullptr;
    std::string_view key(k, size_t(p - k));
    p = space(p);
    if (p == end_) return nullptr;
    if (*p != '=') return fail(p, "'=' expected in the XML declaration"), nullptr;
    p = space(p + 1);
    if (p == end_) return nullptr;
    char quote = *p;
    if (quote != '\'' && quote != '"') return fail(p, "a quoted value expected"), nullptr;
    const char* v = p + 1;
    const char* close = static_cast<const char*>(std::memchr(v, quote, size_t(end_ - v)));
    if (!close) return nullptr;
    std::string_view value(v, size_t(close - v));
    p = close + 1;
    int at = next;
    while (at < 3 && key != kKeys[at]) ++at;
    if (at == 3 || (next == 0 && at != 0)) return fail(k, "'" + std::string(key) + "' in the XML declaration"), nullptr;
    next = at + 1;
    bool ok = true;
    if (at == 0) {
      ok = value.size() >= 3 && value.substr(0, 2) == "1." &&
           std::all_of(value.begin() + 2, value.end(), [](char c) { return c >= '0' && c <= '9'; });
    } else if (at == 1) {
      ok = !value.empty() && ((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z')) &&
           std::all_of(value.begin(), value.end(), [](char c) {
             return (classOf(c) & kNameChar) && c != ':';
           });
      Family f = familyNamed(value);
      bool utf16 = encoding_ == Encoding::Utf16LE || encoding_ == Encoding::Utf16BE;
      if (ok && utf16 != (f == Family::Utf16))
        return fail(v, "a document in " + std::string(utf16 ? "UTF-16" : "UTF-8") + " declared '" + std::string(value) + "'"), nullptr;
      if (ok && bom_ && !utf16 && f != Family::Utf8)
        return fail(v, "a document with the UTF-8 byte order mark declared '" + std::string(value) + "'"), nullptr;
    } else {
      ok = value == "yes" || value == "no";
    }
    if (!ok) return fail(v, "'" + std::string(value) + "', no value of " + std::string(key)), nullptr;
  }
}

// A quoted literal of the DOCTYPE's external id.
const char* Scanner::literal(const char* p, bool pubid) {
  if (p == end_) return nullptr;
  char quote = *p;
  if (quote != '\'' && quote != '"') return fail(p, "a quoted literal expected"), nullptr;
  for (++p; p < end_ && *p != quote; ++p) {
    uint8_t b = uint8_t(*p);
    if (b >= 0x80) {
      int n = pubid ? 0 : utf8(p);
      if (n < 0) return nullptr;
      if (n == 0) return fail(p, pubid ? "a character a public id does not allow" : "bytes that are not UTF-8"), nullptr;
      p += n - 1;
    } else if (b < 0x20 && !(classOf(char(b)) & kSpace)) {
      return fail(p, "a character XML does not allow (" + std::to_string(int(b)) + ")"), nullptr;
    }
  }
  return p == end_ ? nullptr : p + 1;
}

// <!DOCTYPE name [SYSTEM 'x' | PUBLIC 'p' 'x'] [internal subset]>: no DTD is
// read; an internal subset is reported and ends the scan.
const char* Scanner::doctype(const char* lt) {
  if (state_ != State::Prolog || sawDoctype_) return fail(lt, "a DOCTYPE out of place"), nullptr;
  const char* p = space(lt + 9);
  if (p == end_) return nullptr;
  if (p == lt + 9) return fail(p, "a space expected after DOCTYPE"), nullptr;
  const char* n = p;
  p = name(p);
  if (!p) return nullptr;
  std::string_view root(n, size_t(p - n));
  const char* s = p;
  p = space(p);
  if (p == end_) return nullptr;
  bool external = false;
  if (p > s && (*p == 'S' || *p == 'P')) {
    int system = startsWith(p, end_, "SYSTEM"), pub = startsWith(p, end_, "PUBLIC");
    if (system < 0 || pub < 0) return nullptr;
    if (!system && !pub) return fail(p, "SYSTEM or PUBLIC expected"), nullptr;
    external = true;
    for (int literals = pub ? 2 : 1, i = 0; i < literals; ++i) {
      const char* before = i == 0 ? p + 6 : p;
      p = space(before);
      if (p == end_) return nullptr;
      if (p == before) return fail(p, "a space expected before a literal"), nullptr;
      p = literal(p, pub && i == 0);
      if (!p) return nullptr;
    }
    p = space(p);
    if (p == end_) return nullptr;
  }
  if (*p == '[') {
    sawDoctype_ = true;
    handler_.onDoctype(root, external, true);
    if (stopped_) return nullptr;
    return fail(p, "a DOCTYPE with an internal subset, which is not read"), nullptr;
  }
  if (*p != '>') return fail(p, "'>' expected at the end of the DOCTYPE"), nullptr;
  sawDoctype_ = true;
  handler_.onDoctype(root, external, false);
  return stopped_ ? nullptr : p + 1;
}

}  // namespace xml
