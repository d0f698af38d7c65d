// The forms other tools write, MOF 1.3 and MOF 1.4: each a small document
// that must read as the model its canonical form (what our writer writes)
// reads as.
#include <gtest/gtest.h>

#include "xmi.hpp"
#include "xmi_support.hpp"

using namespace xmi_test;

namespace {

// A document of the content `body`: `root` the attributes of the XMI
// element (the namespace binding included), `prolog` what comes before it.
std::string document(const std::string& body, const std::string& root = "xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'",
                     const std::string& prolog = "<?xml version='1.0' encoding='UTF-8'?>\n") {
  // The body goes in as it is, so a caller escapes its own markup and text. The header holds a
  // bare XMI.model each time; a form that is about the header, or about white space around the
  // outer tags, spells out its whole document instead of calling this.
  return prolog + "<XMI " + root + "><XMI.header><XMI.model xmi.name='x'/></XMI.header><XMI.content>" + body +
         "</XMI.content></XMI>";
}

// Writes `doc` to a temporary file, reads it into a new extent and returns the snapshot of what
// came out, or a text starting with "failed " that holds the code and the reason. Both sides of
// each comparison pass through here, so a form is judged by the model it yields. The forms pair
// ids such as 'a' and 'a3A6600C5031F' and expect equal results, so the snapshot must not depend on
// xmi.id values.
std::string readBack(const std::string& doc, std::string& reason) {
  std::string path = tempPath("form.xmi");
  writeFile(path, doc);
  // A new extent for each read: the snapshot covers the outermost elements of the whole extent, so
  // a shared one would mix in the models of earlier forms.
  int y = freshExtent();
  int first = xmi::internalize(0, path.c_str(), y, reason);
  // Removed before the result is looked at, so that the early return below leaves no file behind
  // either.
  std::remove(path.c_str());
  // Zero counts as a failure too: a read that creates elements returns a positive number, and
  // these forms each hold at least one element.
  if (first <= 0) return "failed " + std::to_string(first) + ": " + reason;
  return snapshot(outermost(y));
}

// One row of the table. The two documents are given differently: `canonical` is wrapped by
// document() with its default root and prolog, while `variant` is complete, so that it can change
// the XML declaration, the root's attributes, the namespace or even the encoding. Both are
// std::string because rows are put together from pieces, and a UTF-16 variant holds NUL bytes that
// a plain C string would end at.
struct Form {
  const char* name;
  std::string canonical;  // inside XMI.content
  std::string variant;    // a whole document
};

// The canonical multiplicity: four XMI.field elements told apart by their order alone, which is
// lower, upper, is_ordered, is_unique. The values 0, -1, false, true match the variant that names
// them as attributes, and since the two booleans differ, a reader that swapped them would be
// caught.
const std::string kMult4 =
    "<Model:StructuralFeature.multiplicity><XMI.field>0</XMI.field><XMI.field>-1</XMI.field>"
    "<XMI.field>false</XMI.field><XMI.field>true</XMI.field></Model:StructuralFeature.multiplicity>";

// The canonical data type. `typeCode` is markup, one type code node with all it holds, and goes in
// unescaped. A type that has no type code, such as 'Unheard' in the table, can't be made with this
// and is written out by hand.
std::string dataType(const char* id, const char* name, const std::string& typeCode) {
  return std::string("<Model:DataType xmi.id='") + id + "' name='" + name + "'><Model:DataType.typeCode><XMI.CorbaTypeCode>" +
         typeCode + "</XMI.CorbaTypeCode></Model:DataType.typeCode></Model:DataType>";
}

// The document in UTF-16, little-endian with its byte order mark or
// big-endian without.
std::string utf16(const std::string& utf8, bool little) {
  // The mark FF FE is written as bytes, ahead of the loop. The big-endian text gets none and
  // starts with 00 3C, the '<' of the XML declaration, from which the reader has to tell the byte
  // order.
  std::string out = little ? "\xFF\xFE" : "";
  // Each round takes one whole character; `i` moves on by its length in bytes inside the body,
  // hence no step here. The input must be well-formed UTF-8, since a sequence cut short at the end
  // would be read past.
  for (size_t i = 0; i < utf8.size();) {
    // Unsigned, because a plain char may be signed: 0xC3 would then be negative and pass for a
    // one-byte character in the test below.
    unsigned char b = utf8[i];
    uint32_t c = b;
    // The lead byte gives the length of the sequence: below 0x80 one byte, below 0xE0 two, below
    // 0xF0 three, otherwise four.
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // Keeps the payload bits of the lead byte: five for two bytes, four for three, three for four.
    // For C3 A9 that is 0xC3 & 0x1F = 3, and the next line makes 3 << 6 | 0x29 = 0xE9 of it.
    if (n > 1) c = b & (0xFF >> (n + 1));
    for (int k = 1; k < n; ++k) c = c << 6 | (utf8[i + k] & 0x3F);
    i += n;
    // Appends one 16-bit unit in the chosen byte order: 0xE9 becomes E9 00 in little-endian and 00
    // E9 in big-endian. `u` must be below 0x10000, which both branches below ensure.
    auto unit = [&](uint32_t u) {
      out += char(little ? u & 0xFF : u >> 8);
      out += char(little ? u >> 8 : u & 0xFF);
    };
    if (c < 0x10000) {
      unit(c);
    } else {
      // A character beyond 16 bits takes two units, the high surrogate first. F0 9D 84 9E decodes
      // to 0x1D11E; less 0x10000 that is 0xD11E, whose upper ten bits 0x34 give D834 and whose
      // lower ten bits 0x11E give DD1E.
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// A document whose content `body` the end of the reader's first block
// (256 KiB) cuts `into` bytes after its start, after a comment that fills
// the block.
std::string cutAtTheFirstBlock(const std::string& body, size_t into) {
  // The frame comes from document() so that it has the same root and header as the other forms;
  // cutting it off at the end tag leaves XMI.content open for the comment and the body.
  std::string head = document("");
  head = head.substr(0, head.find("</XMI.content>"));
  // The 7 is the length of "<!--" and "-->". The body thus starts `into` bytes before the 256 KiB
  // mark. With 30 the mark falls just behind the opening quote of name='Cut...'; with 59 it falls
  // between "&a" and "mp;" of the reference. Head, 7 and `into` together must stay within 256 KiB,
  // or the unsigned difference wraps. Whoever edits such a body has to count `into` again.
  size_t pad = 256 * 1024 - head.size() - 7 - into;
  return head + "<!--" + std::string(pad, 'x') + "-->" + body + "</XMI.content></XMI>";
}

// Differs from the default root in the xmi.version and the namespace bound; the prefix stays
// `Model`, so bodies look alike in both metamodels.
std::string mof14(const std::string& body) {
  return document(body, "xmi.version='1.2' xmlns:Model='org.omg.xmi.namespace.Model'");
}

const std::vector<Form>& forms() {
  static const std::vector<Form> table = {
      // ---- MOF 1.3 as other tools write it ----
      {"multiplicity as one element with four attributes",
       "<Model:Attribute xmi.id='a'>" + kMult4 + "</Model:Attribute>",
       document("<Model:Attribute xmi.id='a'><Model:StructuralFeature.multiplicity>"
                "<Model:MultiplicityType lower='0' upper='-1' is_ordered='false' is_unique='true'/>"
                "</Model:StructuralFeature.multiplicity></Model:Attribute>")},
      {"namespace org.omg.mof/Model/1.3", "<Model:Class xmi.id='c' name='C'/>",
       document("<Model:Class xmi.id='c' name='C'/>", "xmi.version='1.1' xmlns:Model='org.omg.mof/Model/1.3'")},
      {"namespace omg.org.mof.Model", "<Model:Class xmi.id='c' name='C'/>",
       document("<M:Class xmi.id='c' name='C'/>", "xmi.version='1.2' xmlns:M='omg.org.mof.Model'")},
      {"namespace org.omg.xmi.namespace.Model", "<Model:Class xmi.id='c' name='C'/>",
       document("<Model:Class xmi.id='c' name='C'/>", "xmi.version='1.2' xmlns:Model='org.omg.xmi.namespace.Model'")},
      {"root with version instead of xmi.version, timestamp and verified", "<Model:Class xmi.id='c'/>",
       document("<Model:Class xmi.id='c'/>",
                "version='1.0' timestamp='Thu Dec 13 11:49:36 2001' verified='false' xmlns:Model='omg.org/mof.Model/1.3'")},
      {"a header with richer documentation and the metamodel named org.omg.mof.Model", "<Model:Class xmi.id='c'/>",
       "<?xml version='1.0'?><XMI xmi.version='1.2' xmlns:Model='omg.org/mof.Model/1.3'><XMI.header><XMI.documentation>"
       "<XMI.exporter>Unisys.JCR.1</XMI.exporter><XMI.exporterVersion>1.3.2</XMI.exporterVersion><XMI.owner>o</XMI.owner>"
       "<XMI.contact>c</XMI.contact><XMI.longDescription>l<b>x</b></XMI.longDescription><XMI.notice/>"
       "</XMI.documentation><XMI.metamodel xmi.name='org.omg.mof.Model' xmi.version='1.3'/></XMI.header>"
       "<XMI.content><Model:Class xmi.id='c'/></XMI.content></XMI>"},
      {"a DOCTYPE naming a DTD that is not there, standalone", "<Model:Class xmi.id='c' name='C'/>",
       document("<Model:Class xmi.id='c' name='C'/>", "xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'",
                "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<!DOCTYPE XMI SYSTEM 'no/such/Model.dtd' >\n")},
      {"ISO-8859-1", "<Model:Class xmi.id='c' name='caf\xC3\xA9'/>",
       document("<Model:Class xmi.id='c' name='caf\xE9'/>", "xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'",
                "<?xml version = '1.0' encoding = 'ISO-8859-1' ?>\n")},
      {"windows-1252, as XMI writers on Windows declare it (curly quotes, a euro sign, a dash)",
       "<Model:Class xmi.id='c' name='caf\xC3\xA9' annotation='\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC" "5 \xE2\x80\x93 ok'/>",
       document("<Model:Class xmi.id='c' name='caf\xE9' annotation='\x93q\x94 \x80" "5 \x96 ok'/>",
                "xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'", "<?xml version='1.0' encoding='windows-1252'?>\n")},
      {"CRLF, comments before every element, double quotes, spaces around =",
       "<Model:Package xmi.id='p' name='P'><Model:Namespace.contents><Model:Class xmi.id='c' name='C'/>"
       "</Model:Namespace.contents></Model:Package>",
       "<?xml version = \"1.0\" ?>\r\n<!-- a -->\r\n<XMI xmi.version = \"1.1\" xmlns:Model = 'omg.org/mof.Model/1.3' >\r\n"
       "<!-- b --><XMI.content>\r\n<!-- c -->\r\n<Model:Package xmi.id = \"p\"\r\n  name = \"P\" >\r\n<!-- d -->"
       "<Model:Namespace.contents>\r\n<!-- e --><Model:Class xmi.id =\"c\" name= 'C' />\r\n<!-- f -->"
       "</Model:Namespace.contents>\r\n</Model:Package>\r\n<!-- g --></XMI.content>\r\n</XMI>\r\n"},
      {"an annotation as element text over several lines",
       "<Model:Class xmi.id='c' annotation='first line&#10;  second line'/>",
       document("<Model:Class xmi.id='c'><Model:ModelElement.annotation>first line\n  second line"
                "</Model:ModelElement.annotation></Model:Class>")},
      {"character references to C1 control characters", "<Model:Class xmi.id='c' name='a\xC2\x92" "b\xC2\x92'/>",
       document("<Model:Class xmi.id='c' name='a&#x0092;b&#146;'/>")},
      {"two Namespace.contents under one owner add up in order",
       "<Model:Package xmi.id='p'><Model:Namespace.contents><Model:Class xmi.id='a' name='A'/>"
       "<Model:Class xmi.id='b' name='B'/><Model:Class xmi.id='c' name='C'/></Model:Namespace.contents></Model:Package>",
       document("<Model:Package xmi.id='p'><Model:Namespace.contents><Model:Class xmi.id='a' name='A'/>"
                "</Model:Namespace.contents><Model:Namespace.contents><Model:Class xmi.id='b' name='B'/>"
                "<Model:Class xmi.idref='c'/></Model:Namespace.contents></Model:Package><Model:Class xmi.id='c' name='C'/>")},
      {"a Tag with neither xmi.id nor name, its values bare text",
       "<Model:Class xmi.id='c'/><Model:Tag xmi.id='t' tagId='k' elements='c'><Model:Tag.values>"
       "<XMI.any xmi.type='string'>v</XMI.any></Model:Tag.values></Model:Tag>",
       document("<Model:Class xmi.id='c'/><Model:Tag tagId='k' elements='c'><Model:Tag.values>v</Model:Tag.values></Model:Tag>")},
      {"CRLF and lone CR: LF in text, one space in attribute values; &#13; kept",
       "<Model:Class xmi.id='c' name='x y z' annotation='a&#10;b&#10;c&#13;d'/>",
       document("<Model:Class xmi.id='c' name='x\r\ny\rz'><Model:ModelElement.annotation>a\r\nb\rc&#13;d"
                "</Model:ModelElement.annotation></Model:Class>")},
      {"character references, decimal and hex, the five entities and a CDATA section",
       "<Model:Class xmi.id='c' name='AB&lt;&gt;&amp;&apos;&quot;' annotation='a&lt;b&amp;c'/>",
       document("<Model:Class xmi.id='c' name='&#65;&#x42;&lt;&gt;&amp;&apos;&quot;'><Model:ModelElement.annotation>"
                "<![CDATA[a<b]]>&amp;c</Model:ModelElement.annotation></Model:Class>")},
      {"UTF-16 little-endian with its byte order mark", "<Model:Class xmi.id='c' name='caf\xC3\xA9 \xF0\x9D\x84\x9E'/>",
       utf16(document("<Model:Class xmi.id='c' name='caf\xC3\xA9 \xF0\x9D\x84\x9E'/>", "xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'",
                      "<?xml version='1.0' encoding='UTF-16'?>\n"), true)},
      {"UTF-16 big-endian without byte order mark", "<Model:Class xmi.id='c' name='caf\xC3\xA9'/>",
       utf16(document("<Model:Class xmi.id='c' name='caf\xC3\xA9'/>", "xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'",
                      "<?xml version='1.0' encoding='UTF-16'?>\n"), false)},
      {"a tag cut by the end of the reader's first block in an attribute value",
       "<Model:Class xmi.id='c' name='CutAcross'/>", cutAtTheFirstBlock("<Model:Class xmi.id='c' name='Cut&#x41;cross'/>", 30)},
      {"text cut by the end of the reader's first block in a reference",
       "<Model:Class xmi.id='c' annotation='x &amp; y'/>",
       cutAtTheFirstBlock("<Model:Class xmi.id='c'><Model:ModelElement.annotation>x &amp; y</Model:ModelElement.annotation>"
                          "</Model:Class>", 59)},
      {"ids such as a3A6600C5031F and G.319", "<Model:Class xmi.id='a' supertypes='b'/><Model:Class xmi.id='b'/>",
       document("<Model:Class xmi.id='a3A6600C5031F' supertypes='G.319'/><Model:Class xmi.id='G.319'/>")},
      // ---- MOF 1.4 ----
      {"MOF 1.4: links as child elements naming MOF 1.4 classes, readable ids",
       dataType("s", "String", "<XMI.CorbaTcWstring xmi.tcLength='0'/>") +
           "<Model:Class xmi.id='c'><Model:Namespace.contents><Model:Attribute xmi.id='a' type='s'/>"
           "</Model:Namespace.contents></Model:Class>",
       mof14("<Model:PrimitiveType xmi.id='String' name='String'/><Model:Class xmi.id='Thing'><Model:Namespace.contents>"
             "<Model:Attribute xmi.id='Thing.a'><Model:TypedElement.type><Model:PrimitiveType xmi.idref='String'/>"
             "</Model:TypedElement.type></Model:Attribute></Model:Namespace.contents></Model:Class>")},
      {"XMI 1.0: unprefixed dotted elements",
       "<Model:Class xmi.id='c' name='C'><Model:Namespace.contents><Model:Attribute xmi.id='a' name=' x '/>"
       "</Model:Namespace.contents></Model:Class>",
       "<?xml version='1.0'?><XMI xmi.version='1.0'><XMI.header/><XMI.content><Model.Class xmi.id='c'>"
       "<Model.ModelElement.name xml:space='preserve'>C</Model.ModelElement.name><Model.Namespace.contents>"
       "<Model.Attribute><Model.ModelElement.name xml:space='preserve'> x </Model.ModelElement.name></Model.Attribute>"
       "</Model.Namespace.contents></Model.Class></XMI.content></XMI>"},
      {"MOF 1.4: PrimitiveTypes become DataTypes with primitive codes (a name of no kind known: a wide string)",
       dataType("b", "Boolean", "<XMI.CorbaTcBoolean/>") + dataType("i", "Integer", "<XMI.CorbaTcLong/>") +
           dataType("l", "Long", "<XMI.CorbaTcLongLong/>") + dataType("o", "CorbaOctet", "<XMI.CorbaTcOctet/>") +
           dataType("s", "CorbaString", "<XMI.CorbaTcString xmi.tcLength='0'/>") +
           dataType("u", "Unheard", "<XMI.CorbaTcWstring xmi.tcLength='0'/>"),
       mof14("<Model:PrimitiveType name='Boolean'/><Model:PrimitiveType name='Integer'/><Model:PrimitiveType name='Long'/>"
             "<Model:PrimitiveType name='CorbaOctet'/><Model:PrimitiveType name='CorbaString'/>"
             "<Model:PrimitiveType name='Unheard'/>")},
      {"MOF 1.4: an EnumerationType becomes an enum code of its labels",
       dataType("e", "Kind", "<XMI.CorbaTcEnum xmi.tcName='Kind'><XMI.CorbaTcEnumLabel xmi.tcName='one'/>"
                             "<XMI.CorbaTcEnumLabel xmi.tcName='two'/></XMI.CorbaTcEnum>"),
       mof14("<Model:EnumerationType xmi.id='e' name='Kind'><Model:EnumerationType.labels>one</Model:EnumerationType.labels>"
             "<Model:EnumerationType.labels>two</Model:EnumerationType.labels></Model:EnumerationType>")},
      {"MOF 1.4: a StructureType becomes a struct code, its fields the members",
       dataType("i", "Integer", "<XMI.CorbaTcLong/>") +
           "<Model:Class xmi.id='k' name='K'/>" +
           dataType("s", "Pair", "<XMI.CorbaTcStruct xmi.tcName='Pair'><XMI.CorbaTcField xmi.tcName='n'><XMI.CorbaTypeCode>"
                                 "<XMI.CorbaTcLong/></XMI.CorbaTypeCode></XMI.CorbaTcField><XMI.CorbaTcField xmi.tcName='k'>"
                                 "<XMI.CorbaTypeCode><XMI.CorbaTcObjRef xmi.tcName='K'/></XMI.CorbaTypeCode></XMI.CorbaTcField>"
                                 "</XMI.CorbaTcStruct>"),
       mof14("<Model:PrimitiveType xmi.id='i' name='Integer'/><Model:Class xmi.id='k' name='K'/>"
             "<Model:StructureType xmi.id='s' name='Pair'><Model:Namespace.contents>"
             "<Model:StructureField name='n' annotation='' type='i'/><Model:StructureField name='k'>"
             "<Model:TypedElement.type><Model:Class xmi.idref='k'/></Model:TypedElement.type></Model:StructureField>"
             "</Model:Namespace.contents></Model:StructureType>")},
      {"MOF 1.4: AliasType and CollectionType become alias and sequence codes",
       dataType("i", "Integer", "<XMI.CorbaTcLong/>") +
           dataType("a", "Count", "<XMI.CorbaTcAlias xmi.tcName='Count'><XMI.CorbaTypeCode><XMI.CorbaTcLong/>"
                                  "</XMI.CorbaTypeCode></XMI.CorbaTcAlias>") +
           dataType("c", "Counts", "<XMI.CorbaTcSequence xmi.tcLength='5'><XMI.CorbaTypeCode><XMI.CorbaTcAlias xmi.tcName='Count'>"
                                   "<XMI.CorbaTypeCode><XMI.CorbaTcLong/></XMI.CorbaTypeCode></XMI.CorbaTcAlias>"
                                   "</XMI.CorbaTypeCode></XMI.CorbaTcSequence>"),
       mof14("<Model:PrimitiveType xmi.id='i' name='Integer'/><Model:AliasType xmi.id='a' name='Count' type='i'/>"
             "<Model:CollectionType xmi.id='c' name='Counts'><Model:CollectionType.multiplicity><XMI.field>0</XMI.field>"
             "<XMI.field>5</XMI.field><XMI.field>true</XMI.field><XMI.field>false</XMI.field>"
             "</Model:CollectionType.multiplicity><Model:TypedElement.type><Model:AliasType xmi.idref='a'/>"
             "</Model:TypedElement.type></Model:CollectionType>")},
      {"MOF 1.4: parameter directions, String values and expressions as XML attributes",
       "<Model:Operation xmi.id='o'><Model:Namespace.contents><Model:Parameter xmi.id='r' direction='return_dir'/>"
       "<Model:Parameter xmi.id='p' direction='out_dir'/></Model:Namespace.contents></Model:Operation>"
       "<Model:Constant xmi.id='k'><Model:Constant.value><XMI.any xmi.type='string'>42</XMI.any></Model:Constant.value>"
       "</Model:Constant><Model:Constraint xmi.id='x' language='OCL' evaluationPolicy='deferred'><Model:Constraint.expression>"
       "<XMI.any xmi.type='string'>a &gt;= 0</XMI.any></Model:Constraint.expression></Model:Constraint>",
       mof14("<Model:Operation xmi.id='o'><Model:Namespace.contents><Model:Parameter xmi.id='r' direction='return_dir'/>"
             "<Model:Parameter xmi.id='p' direction = 'out_dir'/></Model:Namespace.contents></Model:Operation>"
             "<Model:Constant xmi.id='k' value='42'/><Model:Constraint xmi.id='x' expression='a &gt;= 0' language='OCL'"
             " evaluationPolicy='deferred'/>")},
  };
  return table;
}

// Reads both sides of each row and compares the two snapshots. No expected snapshot is spelled out
// here, so this test shows that a variant equals its canonical form, not that the canonical form
// itself is read correctly.
TEST(ReadingForms, EachFormOfOtherToolsReadsAsItsCanonicalForm) {
  for (const Form& f : forms()) {
    SCOPED_TRACE(f.name);
    std::string reason;
    std::string expected = readBack(document(f.canonical), reason);
    // Without this check a row whose two sides fail with the same code and reason would compare
    // equal and pass. It ends the test at that row, whereas a differing variant below is reported
    // and the loop goes on.
    ASSERT_EQ(expected.rfind("failed", 0), std::string::npos) << expected;
    EXPECT_EQ(readBack(f.variant, reason), expected);
  }
}

}  // namespace
