// The XML scanner on its own: what it reports of tags, namespaces,
// attributes, text and CDATA, whatever the feeds; what it refuses, with
// the line and column; and the encodings it decodes.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "xml_scanner.hpp"

namespace {

// The events as one line of text: <{uri}local {uri}name=value ...> for a
// start tag, </> for an end tag, [text] for the text between two other
// tags (its pieces joined), !DOCTYPE name, &name; for an entity, and the
// error with its position last.  Text not followed by a tag is left out:
// how much of it comes before an error depends on the feeds.
struct Recorder : xml::Handler {
  std::string log, text;
  void flush() {
    if (!text.empty()) log += "[" + text + "]";
    text.clear();
  }
  void onStartTag(std::string_view uri, std::string_view, std::string_view local, const xml::Attribute* attributes,
                  size_t count) override {
    flush();
    log += "<";
    if (!uri.empty()) log += "{" + std::string(uri) + "}";
    log += local;
    for (size_t i = 0; i < count; ++i) {
      const xml::Attribute& a = attributes[i];
      log += " ";
      if (!a.uri.empty()) log += "{" + std::string(a.uri) + "}";
      log += std::string(a.local) + "=" + std::string(a.value);
    }
    log += ">";
  }
  void onEndTag() override {
    flush();
    log += "</>";
  }
  void onText(std::string_view s) override { text += s; }
  void onDoctype(std::string_view name, bool externalDtd, bool internalSubset) override {
    log += "!DOCTYPE " + std::string(name) + (externalDtd ? " external" : "") + (internalSubset ? " internal" : "");
  }
  void onEntity(std::string_view name) override {
    log += "&" + std::string(name) + ";";
  }
};

// The document scanned in feeds of `feed` bytes (0: one feed), or of what
// the scanner keeps when that is more, as a reader feeds it.
std::string scan(const std::string& doc, size_t feed = 0) {
  Recorder r;
  xml::Scanner s(r);
  size_t done = 0;
  do {
    size_t n = feed ? std::min(std::max(feed, s.pending()), doc.size() - done) : doc.size();
    bool last = done + n == doc.size();
    if (!s.feed(doc.data() + done, n, last)) break;
    done += n;
  } while (done < doc.size());
  if (!s.failed()) r.flush();
  if (s.failed())
    r.log += " error " + std::to_string(s.errorPosition().line) + ":" + std::to_string(s.errorPosition().col) + ": " +
             s.error();
  return r.log;
}

struct Case {
  const char* name;
  std::string doc;
  std::string events;
};

// Each case gives the same events and error in one feed and in feeds of
// 1 to 9 bytes: every token cut at every place.
void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scan(c.doc), c.events);
    for (size_t feed = 1; feed <= 9; ++feed) EXPECT_EQ(scan(c.doc, feed), c.events) << "feeds of " << feed;
  }
}

TEST(Scanner, TagsAttributesAndText) {
  expectCases({
      {"an empty element", "<a/>", "<a></>"},
      {"nested elements and text", "<a>x<b>y</b>z</a>", "<a>[x]<b>[y]</>[z]</>"},
      {"attributes in both quotes, spaces around =", "<a x='1' y = \"2\" z='it\"s'/>", "<a x=1 y=2 z=it\"s></>"},
      {"attribute values normalized, character references kept", "<a x='a&#9;b\tc\nd\r\ne'/>",
       "<a x=a\tb c d e></>"},
      {"references in text", "<a>&lt;&amp;&gt;&apos;&quot;&#x41;&#66;&#x10000;</a>", "<a>[<&>'\"AB\xF0\x90\x80\x80]</>"},
      {"line ends made LF", "<a>1\r\n2\r3\n</a>", "<a>[1\n2\n3\n]</>"},
      {"non-ASCII names and text", "<\xC3\xA9l\xC3\xA9ment \xC3\xA0='\xE2\x82\xAC'>\xE2\x80\x9Cq\xE2\x80\x9D</\xC3\xA9l\xC3\xA9ment>",
       "<\xC3\xA9l\xC3\xA9ment \xC3\xA0=\xE2\x82\xAC>[\xE2\x80\x9Cq\xE2\x80\x9D]</>"},
      {"comments, instructions, the declaration and whitespace around the root",
       "<?xml version='1.0'?>\n<!-- c --><?pi data?>\n<a><!--x-->t<?p?>u</a>\n<!-- after -->\n", "<a>[tu]</>"},
      {"a DOCTYPE naming a DTD that is never read", "<!DOCTYPE a SYSTEM 'a.dtd'><a/>", "!DOCTYPE a external<a></>"},
      {"CDATA, its markup as text", "<a><![CDATA[<not a tag> & ]]]></a>", "<a>[<not a tag> & ]]</>"},
      {"CDATA beside text, CR LF inside it", "<a>x<![CDATA[y\r\nz]]>w</a>", "<a>[xy\nzw]</>"},
  });
}

TEST(Scanner, Namespaces) {
  const std::string xml = "http://www.w3.org/XML/1998/namespace";
  expectCases({
      {"default and prefixed; declarations are no attributes",
       "<a xmlns='u' xmlns:p='v'><p:b p:x='1' y='2'/><c/></a>", "<{u}a><{v}b {v}x=1 y=2></><{u}c></></>"},
      {"a prefix bound again in a child, as before after it", "<p:a xmlns:p='u'><p:b xmlns:p='v'/><p:c/></p:a>",
       "<{u}a><{v}b></><{u}c></></>"},
      {"the default namespace undeclared", "<a xmlns='u'><b xmlns=''/></a>", "<{u}a><b></></>"},
      {"the xml prefix, bound without declaration", "<a xml:lang='en'/>", "<a {" + xml + "}lang=en></>"},
      {"an unbound prefix", "<a>\n  <p:b/></a>", "<a> error 2:3: unbound prefix 'p'"},
      {"one attribute under two prefixes of one namespace", "<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>",
       " error 1:1: attribute 'x' of one namespace given twice"},
      {"a prefix declared with no namespace", "<a xmlns:p=''/>", " error 1:1: the prefix 'p' declared with no namespace"},
  });
}

TEST(Scanner, RefusalsSayWhatAndWhere) {
  std::string deep, deepEvents;
  for (size_t i = 0; i <= xml::Scanner::kMaxDepth; ++i) deep += "<a>";
  for (size_t i = 0; i < xml::Scanner::kMaxDepth; ++i) deepEvents += "<a>";
  deepEvents += " error 1:" + std::to_string(3 * xml::Scanner::kMaxDepth + 1) + ": nesting deeper than 100000";
  auto declarations = [](size_t from, size_t n) {
    std::string d;
    for (size_t i = from; i < from + n; ++i) d += " xmlns:p" + std::to_string(i) + "='u'";
    return d;
  };
  std::string attributes = "<a";
  for (size_t i = 0; i <= xml::Scanner::kMaxAttributes; ++i) attributes += " a" + std::to_string(i) + "=''";
  attributes += "/>";
  // Four elements, each with a quarter of the bound in scope, then one more.
  std::string inScope = "<a" + declarations(0, 256) + ">\n<b" + declarations(256, 256) + "><c" + declarations(512, 256) +
                        "><d" + declarations(768, 256) + "><e xmlns:q='v'/></d></c></b></a>";
  expectCases({
      {"a DOCTYPE with an internal subset", "<!DOCTYPE a [<!ENTITY x 'y'>]><a/>",
       "!DOCTYPE a internal error 1:13: a DOCTYPE with an internal subset, which is not read"},
      {"an entity that is not predefined", "<a>\n b&x;</a>", "<a>&x; error 2:3: undefined entity 'x'"},
      {"mismatched end tag", "<a>\n<b></a>", "<a>[\n]<b> error 2:4: end tag 'a' for element 'b'"},
      {"text after the root", "<a/>\nx", "<a></> error 2:1: text outside the root element"},
      {"']]>' in text", "<a>x]]>y</a>", "<a> error 1:5: ']]>' in text"},
      {"'<' in an attribute value", "<a x='<'/>", " error 1:7: '<' in an attribute value"},
      {"an attribute given twice", "<a x='1' x='2'/>", " error 1:1: attribute 'x' given twice"},
      {"a character XML does not allow", "<a>\x01</a>", "<a> error 1:4: a character XML does not allow (1)"},
      {"bytes that are not UTF-8", "<a>\xC3\x28</a>", "<a> error 1:4: bytes that are not UTF-8"},
      {"the input ends inside an element", "<a><b>", "<a><b> error 1:7: the input ends inside element 'b'"},
      {"an empty document", "", " error 1:1: the document is empty"},
      {"nesting deeper than the bound", deep, deepEvents},
      {"more namespace declarations on one element than the bound", "<a" + declarations(0, 257) + "/>",
       " error 1:1: more than 256 namespace declarations on one element"},
      {"more attributes on one element than the bound", attributes,
       " error 1:1: more than 100,000 attributes on one element"},
      {"more namespace declarations in scope than the bound", inScope,
       "<a>[\n]<b><c><d> error 2:" + std::to_string(inScope.find("<e") - inScope.find('\n')) +
           ": more than 1024 namespace declarations in scope"},
  });
}

// UTF-16 of an ASCII text, in either byte order, with or without a byte
// order mark.
std::string utf16(const std::string& ascii, bool little, bool bom) {
  std::string out;
  if (bom) out += little ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii) {
    out += little ? c : '\0';
    out += little ? '\0' : c;
  }
  return out;
}

std::string declared(const std::string& encoding) { return "<?xml version='1.0' encoding='" + encoding + "'?>"; }

TEST(Scanner, Encodings) {
  std::string e9 = "\xC3\xA9";  // é in UTF-8
  expectCases({
      {"UTF-8 without declaration", "<a>" + e9 + "</a>", "<a>[" + e9 + "]</>"},
      {"UTF-8 with its byte order mark", "\xEF\xBB\xBF" + declared("UTF-8") + "<a>" + e9 + "</a>", "<a>[" + e9 + "]</>"},
      {"UTF-16, little-endian, byte order mark", utf16("<a x='1'>t</a>", true, true), "<a x=1>[t]</>"},
      {"UTF-16, big-endian, by its first bytes", utf16(declared("UTF-16") + "<a>t</a>", false, false), "<a>[t]</>"},
      {"UTF-16, a character beyond 16 bits", utf16("<a>", true, true) + std::string("\x3D\xD8\x00\xDE", 4) + utf16("</a>", true, false), "<a>[\xF0\x9F\x98\x80]</>"},
      {"ISO-8859-1", declared("ISO-8859-1") + "<a x='\xE9'>\xFF</a>", "<a x=" + e9 + ">[\xC3\xBF]</>"},
      {"US-ASCII", declared("US-ASCII") + "<a>t</a>", "<a>[t]</>"},
      {"windows-1252: its 27 characters where ISO-8859-1 has controls",
       declared("windows-1252") + "<a x='\x80'>\x93q\x94 \x9F \xE9</a>",
       "<a x=\xE2\x82\xAC>[\xE2\x80\x9Cq\xE2\x80\x9D \xC5\xB8 " + e9 + "]</>"},
      {"Cp1252, as Java names it", declared("Cp1252") + "<a>\x85</a>", "<a>[\xE2\x80\xA6]</>"},
      {"windows-1251", declared("WINDOWS-1251") + "<a>\xCF\xF0\xE8</a>", "<a>[\xD0\x9F\xD1\x80\xD0\xB8]</>"},
      {"windows-1250", declared("x-cp1250") + "<a>\x8A\xB9</a>", "<a>[\xC5\xA0\xC4\x85]</>"},
      // refused
      {"a byte windows-1252 leaves undefined", declared("windows-1252") + "\n<a>ok\x81</a>",
       "<a> error 2:6: the byte 0x81, which windows-1252 does not define"},
      {"a byte above 127 in US-ASCII", declared("US-ASCII") + "\n<a>\xE9</a>",
       "<a> error 2:4: a byte above 127 in a document declared US-ASCII"},
      {"an encoding not decoded", declared("EBCDIC-US") + "<a/>",
       " error 1:1: the encoding 'EBCDIC-US', which this reader does not decode (it reads UTF-8, UTF-16, ISO-8859-1, "
       "US-ASCII and windows-1250 to windows-1258)"},
      {"UTF-16 declared in a document of single bytes", declared("UTF-16") + "<a/>",
       " error 1:1: a document declared 'UTF-16' that is not in UTF-16"},
      {"UTF-32", std::string("<\0\0\0a\0\0\0/\0\0\0>\0\0\0", 16), " error 1:1: UCS-4 (UTF-32), an encoding this reader does not decode"},
      {"UTF-16 with an unpaired surrogate", std::string("\xFF\xFE<\0a\0>\0\x00\xD8x\0", 12),
       "<a> error 1:4: an unpaired surrogate in UTF-16"},
  });
}

// Each code page byte by byte against the C library's iconv: the same
// character, or refused where iconv refuses the byte.
TEST(Scanner, CodePagesDecodeAsTheCLibraryDoes) {
  for (int page = 1250; page <= 1258; ++page) {
    std::string name = "windows-" + std::to_string(page);
    iconv_t cd = iconv_open("UTF-8", ("CP" + std::to_string(page)).c_str());
    ASSERT_NE(cd, iconv_t(-1)) << name;
    int undefined = 0;
    for (int b = 0x80; b <= 0xFF; ++b) {
      char in[1] = {char(b)}, out[8];
      char* ip = in;
      char* op = out;
      size_t il = 1, ol = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      bool defined = iconv(cd, &ip, &il, &op, &ol) != size_t(-1);
      if (defined) iconv(cd, nullptr, nullptr, &op, &ol);  // what it holds back to combine with a next byte
      std::string got = scan(declared(name) + "<a>" + std::string(1, char(b)) + "</a>");
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", b);
      if (defined) {
        EXPECT_EQ(got, "<a>[" + std::string(out, size_t(op - out)) + "]</>") << name << " " << hex;
      } else {
        EXPECT_EQ(got, std::string("<a> error 1:") + std::to_string(declared(name).size() + 4) + ": the byte " + hex +
                           ", which " + name + " does not define");
      }
      undefined += !defined;
    }
    iconv_close(cd);
    if (page == 1252) {
      EXPECT_EQ(undefined, 5);
    }
  }
}

// Positions as the handler asks them: of a tag, at its '<'; of a text, at
// its first byte, whatever the feeds; columns in bytes of UTF-8.
TEST(Scanner, PositionsOfTagsAndTexts) {
  struct Positions : xml::Handler {
    xml::Scanner* scanner = nullptr;
    std::string log;
    bool inText = false;
    static std::string at(xml::Position p) { return std::to_string(p.line) + ":" + std::to_string(p.col); }
    void onStartTag(std::string_view, std::string_view, std::string_view local, const xml::Attribute*, size_t) override {
      inText = false;
      log += "<" + std::string(local) + "@" + at(scanner->tagPosition()) + " ";
    }
    void onEndTag() override { inText = false; }
    void onText(std::string_view) override {
      if (!inText) log += "text@" + at(scanner->textPosition()) + " ";
      inText = true;
    }
    void onDoctype(std::string_view, bool, bool) override {}
    void onEntity(std::string_view) override {}
  };
  const std::string doc = "<?xml version='1.0'?>\r\n<a>\r\n  <b x='1'\n y='2'>\xC3\xA9t</b>`<c/>\n<d>&lt;x<![CDATA[y]]></d></a>";
  const std::string expected = "<a@2:1 text@2:4 <b@3:3 text@4:8 text@4:15 <c@4:16 text@4:20 <d@5:1 text@5:4 ";
  for (size_t feed : {doc.size(), size_t(1), size_t(2), size_t(3), size_t(5), size_t(8)}) {
    Positions h;
    xml::Scanner s(h);
    h.scanner = &s;
    for (size_t done = 0; done < doc.size(); done += feed)
      ASSERT_TRUE(s.feed(doc.data() + done, std::min(feed, doc.size() - done), done + feed >= doc.size())) << s.error();
    EXPECT_EQ(h.log, expected) << "feeds of " << feed;
  }
}

}  // namespace
