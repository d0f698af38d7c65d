// Broken and hostile input: each rejected with its code, the repository
// unchanged.
#include <dirent.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include "model_interface.h"
#include "repository_extensions.h"
#include "store.hpp"
#include "xmi.hpp"
#include "xmi_support.hpp"

using namespace xmi_test;

namespace {

const char* kHead = "<?xml version='1.0'?>\n<XMI xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'><XMI.content>";
const char* kTail = "</XMI.content></XMI>";

struct Case {
  const char* name;
  int code;
  const char* body;  // inside XMI.content, or the whole file when `whole`
  bool whole = false;
};

#define CLS(x) "<Model:Class xmi.id='" x "'/>"
// 257 namespace declarations, one past the scanner's bound for one element.
#define NS1(x) " xmlns:p" x "='u'"
#define NS16(x) NS1(x "0") NS1(x "1") NS1(x "2") NS1(x "3") NS1(x "4") NS1(x "5") NS1(x "6") NS1(x "7") \
  NS1(x "8") NS1(x "9") NS1(x "a") NS1(x "b") NS1(x "c") NS1(x "d") NS1(x "e") NS1(x "f")
#define NS256 NS16("0") NS16("1") NS16("2") NS16("3") NS16("4") NS16("5") NS16("6") NS16("7") NS16("8") NS16("9") \
  NS16("a") NS16("b") NS16("c") NS16("d") NS16("e") NS16("f")
#define NS_DECLARATIONS_257 NS256 NS1("x")

const Case kCases[] = {
    // ids and references
    {"dangling reference", xmi::XMI_E_DANGLING, "<Model:Class xmi.id='a' supertypes='zz'/>"},
    {"dangling idref in contents", xmi::XMI_E_DANGLING,
     "<Model:Package xmi.id='p'><Model:Namespace.contents><Model:Class xmi.idref='nope'/></Model:Namespace.contents></Model:Package>"},
    {"dangling uuidref", xmi::XMI_E_DANGLING,
     "<Model:Class xmi.id='b'><Model:GeneralizableElement.supertypes><Model:Class xmi.uuidref='u9'/>"
     "</Model:GeneralizableElement.supertypes></Model:Class>"},
    {"duplicate id", xmi::XMI_E_DANGLING, CLS("a") CLS("a")},
    {"duplicate uuid", xmi::XMI_E_DANGLING, "<Model:Class xmi.uuid='u'/><Model:Class xmi.uuid='u'/>"},
    {"dangling objRefVal", xmi::XMI_E_DANGLING,
     "<Model:Tag xmi.id='t'><Model:Tag.values><XMI.any xmi.type='objref'></XMI.any></Model:Tag.values>"
     "<XMI.extension xmi.extender='Model_java'><any path='values/0' objRefVal='q'/></XMI.extension></Model:Tag>"},
    {"link to an element of the wrong class", xmi::XMI_E_VALUE,
     "<Model:Attribute xmi.id='t' type='i'/><Model:Import xmi.id='i'/>"},
    {"referencedEnd to a class", xmi::XMI_E_VALUE, "<Model:Reference xmi.id='r' referencedEnd='c'/>" CLS("c")},
    {"child element naming another class than the target's", xmi::XMI_E_VALUE,
     "<Model:Class xmi.id='b'><Model:GeneralizableElement.supertypes><Model:Package xmi.idref='a'/>"
     "</Model:GeneralizableElement.supertypes></Model:Class>" CLS("a")},
    {"supertype of another kind", xmi::XMI_E_VALUE, "<Model:Class xmi.id='b' supertypes='p'/><Model:Package xmi.id='p'/>"},
    {"repeated target", xmi::XMI_E_VALUE, "<Model:Class xmi.id='b' supertypes='a a'/>" CLS("a")},
    {"several values for a single-valued feature", xmi::XMI_E_VALUE,
     "<Model:Attribute xmi.id='t' type='a b'/>" CLS("a") CLS("b")},
    {"feature given twice", xmi::XMI_E_VALUE,
     "<Model:Class xmi.id='a' name='x'><Model:ModelElement.name>y</Model:ModelElement.name></Model:Class>"},
    {"element in two containers", xmi::XMI_E_VALUE,
     "<Model:Package xmi.id='p'><Model:Namespace.contents><Model:Class xmi.idref='c'/></Model:Namespace.contents></Model:Package>"
     "<Model:Package xmi.id='q'><Model:Namespace.contents><Model:Class xmi.idref='c'/></Model:Namespace.contents></Model:Package>"
     CLS("c")},
    {"nested element pulled into another container", xmi::XMI_E_VALUE,
     "<Model:Package xmi.id='p'><Model:Namespace.contents>" CLS("c") "</Model:Namespace.contents></Model:Package>"
     "<Model:Package xmi.id='q' contents='c'/>"},
    // values
    {"bad boolean", xmi::XMI_E_VALUE, "<Model:Class xmi.id='a' isRoot='yes'/>"},
    {"bad literal", xmi::XMI_E_VALUE, "<Model:Class xmi.id='a' visibility='public'/>"},
    {"bad boolean after good ones of the same feature", xmi::XMI_E_VALUE,
     "<Model:Class xmi.id='a' isRoot='false'/><Model:Class xmi.id='b' isRoot=' false '/><Model:Class xmi.id='c' isRoot='False'/>"},
    {"bad literal after a good one of the same feature", xmi::XMI_E_VALUE,
     "<Model:Class xmi.id='a' visibility='public_vis'/><Model:Class xmi.id='b' visibility='public_vis '/>"
     "<Model:Class xmi.id='c' visibility='public_vis_'/>"},
    {"bad literal as xmi.value", xmi::XMI_E_VALUE,
     "<Model:Attribute><Model:Feature.scope xmi.value='static'/></Model:Attribute>"},
    {"bad multiplicity number", xmi::XMI_E_VALUE,
     "<Model:Attribute><Model:StructuralFeature.multiplicity><XMI.field>one</XMI.field><XMI.field>1</XMI.field>"
     "<XMI.field>false</XMI.field><XMI.field>false</XMI.field></Model:StructuralFeature.multiplicity></Model:Attribute>"},
    {"bad multiplicity field after a good multiplicity", xmi::XMI_E_VALUE,
     "<Model:Attribute><Model:StructuralFeature.multiplicity><XMI.field>1</XMI.field><XMI.field>1</XMI.field>"
     "<XMI.field>false</XMI.field><XMI.field>false</XMI.field></Model:StructuralFeature.multiplicity></Model:Attribute>"
     "<Model:Attribute><Model:StructuralFeature.multiplicity><XMI.field>1</XMI.field><XMI.field>1</XMI.field>"
     "<XMI.field>1</XMI.field><XMI.field>false</XMI.field></Model:StructuralFeature.multiplicity></Model:Attribute>"},
    {"multiplicity of five fields after a good multiplicity", xmi::XMI_E_VALUE,
     "<Model:Attribute><Model:StructuralFeature.multiplicity><XMI.field>1</XMI.field><XMI.field>1</XMI.field>"
     "<XMI.field>false</XMI.field><XMI.field>false</XMI.field></Model:StructuralFeature.multiplicity></Model:Attribute>"
     "<Model:Attribute><Model:StructuralFeature.multiplicity><XMI.field>1</XMI.field><XMI.field>1</XMI.field>"
     "<XMI.field>false</XMI.field><XMI.field>false</XMI.field><XMI.field>1</XMI.field>"
     "</Model:StructuralFeature.multiplicity></Model:Attribute>"},
    {"multiplicity of three fields", xmi::XMI_E_VALUE,
     "<Model:Attribute><Model:StructuralFeature.multiplicity><XMI.field>1</XMI.field><XMI.field>1</XMI.field>"
     "<XMI.field>false</XMI.field></Model:StructuralFeature.multiplicity></Model:Attribute>"},
    {"integer any beyond 32 bits", xmi::XMI_E_VALUE,
     "<Model:Constant><Model:Constant.value><XMI.any xmi.type='long'>2147483648</XMI.any></Model:Constant.value></Model:Constant>"},
    {"integer any with junk", xmi::XMI_E_VALUE,
     "<Model:Constant><Model:Constant.value><XMI.any xmi.type='short'>12x</XMI.any></Model:Constant.value></Model:Constant>"},
    {"real any", xmi::XMI_E_VALUE,
     "<Model:Constant><Model:Constant.value><XMI.any xmi.type='double'>1,5</XMI.any></Model:Constant.value></Model:Constant>"},
    {"boolean any", xmi::XMI_E_VALUE,
     "<Model:Constant><Model:Constant.value><XMI.any xmi.type='boolean'>TRUE</XMI.any></Model:Constant.value></Model:Constant>"},
    {"char any of two characters", xmi::XMI_E_VALUE,
     "<Model:Constant><Model:Constant.value><XMI.any xmi.type='char'>ab</XMI.any></Model:Constant.value></Model:Constant>"},
    {"two anys in a single value", xmi::XMI_E_VALUE,
     "<Model:Constant><Model:Constant.value><XMI.any>a</XMI.any><XMI.any>b</XMI.any></Model:Constant.value></Model:Constant>"},
    {"type code shape: alias without its type", xmi::XMI_E_VALUE,
     "<Model:DataType><Model:DataType.typeCode><XMI.CorbaTypeCode><XMI.CorbaTcAlias xmi.tcName='x'/>"
     "</XMI.CorbaTypeCode></Model:DataType.typeCode></Model:DataType>"},
    {"type code shape: two nodes", xmi::XMI_E_VALUE,
     "<Model:DataType><Model:DataType.typeCode><XMI.CorbaTypeCode><XMI.CorbaTcLong/><XMI.CorbaTcShort/>"
     "</XMI.CorbaTypeCode></Model:DataType.typeCode></Model:DataType>"},
    {"type code: unknown node", xmi::XMI_E_VALUE,
     "<Model:DataType><Model:DataType.typeCode><XMI.CorbaTypeCode><XMI.CorbaTcHuge/>"
     "</XMI.CorbaTypeCode></Model:DataType.typeCode></Model:DataType>"},
    {"extension entry that does not fit its node", xmi::XMI_E_VALUE,
     "<Model:DataType><Model:DataType.typeCode><XMI.CorbaTypeCode><XMI.CorbaTcBoolean/></XMI.CorbaTypeCode>"
     "</Model:DataType.typeCode><XMI.extension xmi.extender='Model_java'><node path='typeCode/0' class='IntegerNode'/>"
     "</XMI.extension></Model:DataType>"},
    {"extension entry of no node", xmi::XMI_E_VALUE,
     "<Model:Class><XMI.extension xmi.extender='Model_java'><node path='typeCode/0' class='TcNode'/></XMI.extension></Model:Class>"},
    {"unknown extension entry", xmi::XMI_E_VALUE,
     "<Model:Class><XMI.extension xmi.extender='Model_java'><magic/></XMI.extension></Model:Class>"},
    {"text in a multiplicity, which is no multiplicity", xmi::XMI_E_VALUE,
     "<Model:Attribute><Model:StructuralFeature.multiplicity>1..*</Model:StructuralFeature.multiplicity></Model:Attribute>"},
    {"enumeration label given twice", xmi::XMI_E_VALUE,
     "<Model:DataType><Model:DataType.typeCode><XMI.CorbaTypeCode><XMI.CorbaTcEnum><XMI.CorbaTcEnumLabel xmi.tcName='a'/>"
     "<XMI.CorbaTcEnumLabel xmi.tcName='a'/></XMI.CorbaTcEnum></XMI.CorbaTypeCode></Model:DataType.typeCode></Model:DataType>"},
    {"extension charVal of two characters", xmi::XMI_E_VALUE,
     "<Model:Tag><Model:Tag.values><XMI.any xmi.type='string'>s</XMI.any></Model:Tag.values>"
     "<XMI.extension xmi.extender='Model_java'><any path='values/0' charVal='ab'/></XMI.extension></Model:Tag>"},
    {"extension part carried by the text", xmi::XMI_E_VALUE,
     "<Model:Tag><Model:Tag.values><XMI.any xmi.type='long'>1</XMI.any></Model:Tag.values>"
     "<XMI.extension xmi.extender='Model_java'><any path='values/0' intVal='2'/></XMI.extension></Model:Tag>"},
    {"sequenceVal naming no collection", xmi::XMI_E_VALUE,
     "<Model:Tag><Model:Tag.values><XMI.any xmi.type='sequence'></XMI.any></Model:Tag.values>"
     "<XMI.extension xmi.extender='Model_java'><any path='values/0' sequenceVal='2147483000' null='true'/></XMI.extension></Model:Tag>"},
    {"multiplicity element with three attributes", xmi::XMI_E_VALUE,
     "<Model:Attribute><Model:StructuralFeature.multiplicity><Model:MultiplicityType lower='0' upper='1' is_ordered='false'/>"
     "</Model:StructuralFeature.multiplicity></Model:Attribute>"},
    {"multiplicity element beside fields", xmi::XMI_E_VALUE,
     "<Model:Attribute><Model:StructuralFeature.multiplicity><XMI.field>1</XMI.field>"
     "<Model:MultiplicityType lower='0' upper='1' is_ordered='false' is_unique='false'/>"
     "</Model:StructuralFeature.multiplicity></Model:Attribute>"},
    {"multiplicity element with an unknown attribute", xmi::XMI_E_UNKNOWN,
     "<Model:Attribute><Model:StructuralFeature.multiplicity><Model:MultiplicityType lower='0' upper='1' is_ordered='false'"
     " is_unique='false' step='2'/></Model:StructuralFeature.multiplicity></Model:Attribute>"},
    {"two Constraint.language elements", xmi::XMI_E_VALUE,
     "<Model:Constraint><Model:Constraint.language>a</Model:Constraint.language>"
     "<Model:Constraint.language>b</Model:Constraint.language></Model:Constraint>"},
    // MOF 1.4 that has no counterpart in MOF 1.3
    {"StructureField outside a StructureType", xmi::XMI_E_VALUE,
     "<Model:PrimitiveType xmi.id='i' name='Integer'/><Model:StructureField name='f' type='i'/>"},
    {"StructureField without type", xmi::XMI_E_VALUE,
     "<Model:StructureType><Model:Namespace.contents><Model:StructureField name='f'/></Model:Namespace.contents></Model:StructureType>"},
    {"StructureField with an annotation", xmi::XMI_E_UNSUPPORTED,
     "<Model:PrimitiveType xmi.id='i' name='Integer'/><Model:StructureType><Model:Namespace.contents>"
     "<Model:StructureField name='f' annotation='why' type='i'/></Model:Namespace.contents></Model:StructureType>"},
    {"link to a StructureField", xmi::XMI_E_UNSUPPORTED,
     "<Model:PrimitiveType xmi.id='i' name='Integer'/><Model:StructureType><Model:Namespace.contents>"
     "<Model:StructureField xmi.id='f' name='f' type='i'/><Model:Tag elements='f'/></Model:Namespace.contents></Model:StructureType>"},
    {"AliasType without type", xmi::XMI_E_VALUE, "<Model:AliasType name='a'/>"},
    {"field of a type without type description", xmi::XMI_E_UNSUPPORTED,
     "<Model:DataType xmi.id='i' name='Unheard'/><Model:AliasType name='a' type='i'/>"},
    {"CollectionType without type", xmi::XMI_E_VALUE, "<Model:CollectionType name='c'/>"},
    {"enumeration labels repeated", xmi::XMI_E_VALUE,
     "<Model:EnumerationType><Model:EnumerationType.labels>a</Model:EnumerationType.labels>"
     "<Model:EnumerationType.labels>a</Model:EnumerationType.labels></Model:EnumerationType>"},
    {"alias of itself", xmi::XMI_E_CYCLE, "<Model:AliasType xmi.id='a' name='a' type='a'/>"},
    {"structure holding itself", xmi::XMI_E_CYCLE,
     "<Model:StructureType xmi.id='s'><Model:Namespace.contents><Model:StructureField name='f' type='s'/>"
     "</Model:Namespace.contents></Model:StructureType>"},
    // cycles
    {"generalization cycle", xmi::XMI_E_CYCLE,
     "<Model:Class xmi.id='a' supertypes='c'/><Model:Class xmi.id='b' supertypes='a'/><Model:Class xmi.id='c' supertypes='b'/>"},
    {"supertype of itself", xmi::XMI_E_CYCLE, "<Model:Class xmi.id='a' supertypes='a'/>"},
    {"containment cycle", xmi::XMI_E_CYCLE,
     "<Model:Package xmi.id='p' contents='q'/><Model:Package xmi.id='q'><Model:Namespace.contents>"
     "<Model:Package xmi.idref='p'/></Model:Namespace.contents></Model:Package>"},
    {"container of itself", xmi::XMI_E_CYCLE, "<Model:Package xmi.id='p' contents='p'/>"},
    // names
    {"unknown class", xmi::XMI_E_UNKNOWN, "<Model:Widget xmi.id='a'/>"},
    {"abstract class", xmi::XMI_E_UNKNOWN, "<Model:Classifier xmi.id='a'/>"},
    {"unknown attribute", xmi::XMI_E_UNKNOWN, "<Model:Class xmi.id='a' colour='red'/>"},
    {"unknown feature element", xmi::XMI_E_UNKNOWN, "<Model:Class><Model:Class.colour>red</Model:Class.colour></Model:Class>"},
    {"feature of another class", xmi::XMI_E_UNKNOWN,
     "<Model:Class><Model:Association.isDerived>true</Model:Association.isDerived></Model:Class>"},
    {"feature element named by a subclass", xmi::XMI_E_UNKNOWN,
     "<Model:Package><Model:Class.isLeaf>true</Model:Class.isLeaf></Model:Package>"},
    {"element of no namespace", xmi::XMI_E_UNKNOWN, "<Widget/>"},
    // not XMI
    {"root is not XMI", xmi::XMI_E_NOT_XMI, "<Model xmlns:Model='omg.org/mof.Model/1.3'><XMI.content/></Model>", true},
    {"no XMI.content", xmi::XMI_E_NOT_XMI, "<XMI xmi.version='1.1'><XMI.header/></XMI>", true},
    {"xmi.version 2.0", xmi::XMI_E_NOT_XMI, "<XMI xmi.version='2.0'><XMI.content/></XMI>", true},
    {"content of another metamodel only", xmi::XMI_E_NOT_XMI, "<UML:Class xmlns:UML='org.omg/UML1.3'/>"},
    // not XML
    {"unbound prefix", xmi::XMI_E_SYNTAX, "<Bad:Class/>"},
    {"bad encoding", xmi::XMI_E_SYNTAX, "<Model:Class name='\xff\xfe'/>"},
    {"empty file", xmi::XMI_E_SYNTAX, "", true},
    {"mismatched tags", xmi::XMI_E_SYNTAX, "<Model:Class></Model:Package>"},
    {"undefined entity", xmi::XMI_E_SYNTAX, "<Model:Class name='&nope;'/>"},
    {"bad name", xmi::XMI_E_SYNTAX, "<Model:Class 1x='a'/>"},
    {"attribute given twice under two prefixes of one namespace", xmi::XMI_E_SYNTAX,
     "<o:x xmlns:o='urn:o' xmlns:p='urn:o' o:a='1' p:a='2'/>"},
    {"'<' in an attribute value", xmi::XMI_E_SYNTAX, "<Model:Class name='a<b'/>"},
    // the same faults where the scanner decides a short name or attribute at once
    {"attribute given twice", xmi::XMI_E_SYNTAX, "<Model:Class name='a' isRoot='false' name='b'/><Model:Class/>"},
    {"attribute name with two colons", xmi::XMI_E_SYNTAX, "<Model:Class a:b:c='x'/><Model:Class/><Model:Class/>"},
    {"attribute name ending in a colon", xmi::XMI_E_SYNTAX, "<Model:Class ab:='x'/><Model:Class/><Model:Class/>"},
    {"attribute name starting with a colon", xmi::XMI_E_SYNTAX, "<Model:Class :ab='x'/><Model:Class/><Model:Class/>"},
    {"element name with two colons", xmi::XMI_E_SYNTAX, "<Model:Cl:ass name='x'/><Model:Class/><Model:Class/>"},
    {"'&' alone in a short value", xmi::XMI_E_SYNTAX, "<Model:Class name='a&b'/><Model:Class/><Model:Class/>"},
    {"a control character in a short value", xmi::XMI_E_SYNTAX, "<Model:Class name='a\x01b'/><Model:Class/><Model:Class/>"},
    {"end tag differing in its last letter", xmi::XMI_E_SYNTAX, "<Model:Class></Model:Clasz><Model:Class/><Model:Class/>"},
    {"end tag differing past sixteen bytes", xmi::XMI_E_SYNTAX,
     "<Model:Class><Model:Namespace.contents></Model:Namespace.contentz></Model:Class><Model:Class/>"},
    {"bytes that are not UTF-8 in a short name", xmi::XMI_E_SYNTAX, "<Model:Class na\xffme='x'/><Model:Class/><Model:Class/>"},
    {"']]>' in text", xmi::XMI_E_SYNTAX, "<Model:Class><Model:ModelElement.name>a]]>b</Model:ModelElement.name></Model:Class>"},
    {"reference to a character XML does not allow", xmi::XMI_E_SYNTAX, "<Model:Class name='&#1;'/>"},
    {"a second root element", xmi::XMI_E_SYNTAX,
     "<XMI xmlns:Model='omg.org/mof.Model/1.3'><XMI.content/></XMI><XMI/>", true},
    {"an encoding the reader does not decode", xmi::XMI_E_SYNTAX,
     "<?xml version='1.0' encoding='EBCDIC-US'?><XMI><XMI.content/></XMI>", true},
    {"a byte windows-1252 leaves undefined", xmi::XMI_E_SYNTAX,
     "<?xml version='1.0' encoding='windows-1252'?><XMI><XMI.content>\x81</XMI.content></XMI>", true},
    {"more namespace declarations on one element than the bound", xmi::XMI_E_SYNTAX,
     "<XMI xmlns:Model='omg.org/mof.Model/1.3'" NS_DECLARATIONS_257 "><XMI.content/></XMI>", true},
    {"UTF-16 with an unpaired surrogate", xmi::XMI_E_SYNTAX,
     "\xFF\xFE<\0\x00\xD8X\0/\0>\0", true},
    // valid, but not ours to hold
    {"XMI.difference", xmi::XMI_E_UNSUPPORTED, "<XMI.difference/>"},
    {"link into another file", xmi::XMI_E_UNSUPPORTED,
     "<Model:Class xmi.id='b'><Model:GeneralizableElement.supertypes><Model:Class href='other.xmi#a'/>"
     "</Model:GeneralizableElement.supertypes></Model:Class>"},
    {"union type code", xmi::XMI_E_UNSUPPORTED,
     "<Model:DataType><Model:DataType.typeCode><XMI.CorbaTypeCode><XMI.CorbaTcUnion/></XMI.CorbaTypeCode>"
     "</Model:DataType.typeCode></Model:DataType>"},
    {"recursive type code", xmi::XMI_E_UNSUPPORTED,
     "<Model:DataType><Model:DataType.typeCode><XMI.CorbaTypeCode><XMI.CorbaTcRecursive/></XMI.CorbaTypeCode>"
     "</Model:DataType.typeCode></Model:DataType>"},
    {"structured any", xmi::XMI_E_UNSUPPORTED,
     "<Model:Tag><Model:Tag.values><XMI.any xmi.type='struct'><XMI.field>1</XMI.field></XMI.any></Model:Tag.values></Model:Tag>"},
    // hostile
    {"entity expansion", xmi::XMI_E_FORBIDDEN,
     "<?xml version='1.0'?><!DOCTYPE XMI [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
     "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>]><XMI xmlns:Model='omg.org/mof.Model/1.3'><XMI.content>"
     "<Model:Class name='&c;&c;&c;&c;'/></XMI.content></XMI>",
     true},
    {"external entity", xmi::XMI_E_FORBIDDEN,
     "<?xml version='1.0'?><!DOCTYPE XMI [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
     "<XMI xmlns:Model='omg.org/mof.Model/1.3'><XMI.content><Model:Class name='&x;'/></XMI.content></XMI>",
     true},
    {"DOCTYPE with an internal subset", xmi::XMI_E_FORBIDDEN,
     "<?xml version='1.0'?><!DOCTYPE XMI [<!ELEMENT XMI ANY>]><XMI><XMI.content/></XMI>", true},
    {"entity of an external DTD that is never loaded", xmi::XMI_E_FORBIDDEN,
     "<?xml version='1.0'?><!DOCTYPE XMI SYSTEM 'file:///etc/xml/evil.dtd'>"
     "<XMI xmlns:Model='omg.org/mof.Model/1.3'><XMI.content><Model:Class name='&x;'/></XMI.content></XMI>",
     true},
};

// The text of the file for a case, with the frame around it unless the row gives the whole file.
std::string document(const Case& c) {
  // The UTF-16 row is known by its byte order mark. Its length is stated because a conversion from
  // the C string would stop at the first NUL, after three bytes. The twelve bytes are the mark and
  // five units: '<', the high surrogate D800, 'X', '/' and '>'. As 'X' is no low surrogate, the
  // pair is broken. Another UTF-16 row of a different length would need this number changed. The
  // empty body passes this test without harm, since substr(0, 2) of an empty view is empty.
  if (c.whole && std::string_view(c.body).substr(0, 2) == "\xFF\xFE") return std::string(c.body, 12);  // holds NULs
  return c.whole ? std::string(c.body) : std::string(kHead) + c.body + kTail;
}

// An extent that already holds a model, to see that nothing changes.
int populatedExtent() {
  // An empty extent would hide a read that removes or alters what was there; with a model in it,
  // the census taken before and after can differ in both directions.
  int x = freshExtent();
  buildWideModel(x, 3);
  return x;
}

// All cases run against the same extent, so a later case also meets whatever an earlier one might
// have left.
TEST(Hostile, EachCaseIsRejectedWithItsCodeAndChangesNothing) {
  int x = populatedExtent();
  // Taken once, ahead of the loop, and compared once behind it. If the comparison fails, the
  // culprit is found by running the cases one at a time, as the trace names no case at that point.
  std::string before = census(x);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string path = tempPath("hostile.xmi"), reason;
    writeFile(path, document(c));
    // An EXPECT, so that one wrong code doesn't hide the results of the remaining rows; the reason
    // is printed to show which fault the reader saw instead.
    EXPECT_EQ(xmi::internalize(0, path.c_str(), x, reason), c.code) << reason;
    // rfind with position 0 can match at the very start and nowhere else, so this asks for the
    // prefix that each reason carries, whatever stage of the read refused the file.
    EXPECT_EQ(reason.rfind("internalize: ", 0), 0u) << reason;
    std::remove(path.c_str());
  }
  // A refused document must leave neither new elements nor changed ones, including those whose
  // fault shows up late, such as a cycle among elements that are fine one by one.
  EXPECT_EQ(census(x), before);
}

// A reason says what and where: the feature and the reference at fault, or
// for a syntax error the '<' of the tag at fault.
TEST(Hostile, ReasonsSayWhatAndWhere) {
  // Hides the Case of the table above inside this test. It adds the exact reason, and its body is
  // the content alone, put between kHead and kTail.
  struct Case {
    const char* name;
    std::string body;
    int code;
    const char* reason;
  };
  const Case cases[] = {
      {"a dangling reference", "\n<Model:Class xmi.id='a'\n  supertypes='a12'/>", xmi::XMI_E_DANGLING,
       "internalize: dangling reference 'a12' in supertypes at 3:1"},
      {"a syntax error", "\r\n<Model:Package xmi.id='p'>\r\n  </Model:Class>", xmi::XMI_E_SYNTAX,
       "internalize: not well-formed XML: end tag 'Model:Class' for element 'Model:Package' at 4:3"},
  };
  for (const Case& c : cases) {
    std::string path = tempPath("reason.xmi"), reason;
    writeFile(path, std::string(kHead) + c.body + kTail);
    // A new extent per case is enough here, since this test is about the wording and the one above
    // covers the unchanged model.
    EXPECT_EQ(xmi::internalize(0, path.c_str(), freshExtent(), reason), c.code) << c.name;
    // The whole text is compared, so rewording a reason in the reader or moving a line break in
    // kHead means changing these strings too.
    EXPECT_EQ(reason, c.reason) << c.name;
    std::remove(path.c_str());
  }
}

// The elements belong to a foreign namespace, which shows that the limit on depth holds for
// content that is not part of the model as well.
TEST(Hostile, DeepNestingIsRefused) {
  int x = populatedExtent();
  std::string before = census(x);
  // With XMI and XMI.content the smaller document has 302 elements open at its deepest point, so
  // the limit must lie below that. The larger one checks that the refusal does not depend on first
  // taking in the whole depth, for example by a recursion that would use up the stack.
  for (int depth : {300, 100000}) {
    std::string doc = kHead;
    for (int i = 0; i < depth; ++i) doc += "<o:x xmlns:o='urn:o'>";
    // Closing each element keeps the document well-formed; depth is then the one thing left to
    // refuse, and a syntax error can't stand in for it.
    for (int i = 0; i < depth; ++i) doc += "</o:x>";
    doc += kTail;
    std::string path = tempPath("deep.xmi"), reason;
    writeFile(path, doc);
    EXPECT_EQ(xmi::internalize(0, path.c_str(), x, reason), xmi::XMI_E_FORBIDDEN) << depth << " " << reason;
    std::remove(path.c_str());
  }
  EXPECT_EQ(census(x), before);
}

// MOF 1.4 types refer to each other by id; the type codes built from them
// are copies, so a chain of references could nest without bound and a few
// structures of two fields each could ask for 2^40 nodes.
TEST(Hostile, TypeCodesBuiltFromMof14TypesAreBounded) {
  // Both documents below are flat, a list of types side by side, so the limit on element nesting
  // does not catch them. The bound has to be kept while type codes are built.
  int x = populatedExtent();
  std::string before = census(x);
  std::string chain = "<Model:PrimitiveType xmi.id='t0' name='Integer'/>";
  // Each alias names the one before it: t1 is of type t0, and so on up to t300. The code of t300
  // would be 300 alias nodes around the code of Integer.
  for (int i = 1; i <= 300; ++i)
    chain += "<Model:AliasType xmi.id='t" + std::to_string(i) + "' type='t" + std::to_string(i - 1) + "'/>";
  std::string doubling = "<Model:PrimitiveType xmi.id='s0' name='Integer'/>";
  // Both fields of s1 are of type s0, both fields of s2 of type s1. Written out as copies, s1
  // holds 2 integer codes, s2 holds 4, s3 holds 8 and s40 holds 2^40, from a document of just 41
  // types.
  for (int i = 1; i <= 40; ++i) {
    std::string prev = "s" + std::to_string(i - 1);
    doubling += "<Model:StructureType xmi.id='s" + std::to_string(i) + "'><Model:Namespace.contents>"
                "<Model:StructureField name='a' type='" + prev + "'/><Model:StructureField name='b' type='" + prev +
                "'/></Model:Namespace.contents></Model:StructureType>";
  }
  for (const std::string& body : {chain, doubling}) {
    std::string path = tempPath("types.xmi"), reason;
    writeFile(path, kHead + body + kTail);
    // FORBIDDEN, not CYCLE: no type here refers back to itself, and each reference resolves. What
    // is refused is the size or depth of the result.
    EXPECT_EQ(xmi::internalize(0, path.c_str(), x, reason), xmi::XMI_E_FORBIDDEN) << reason;
    std::remove(path.c_str());
  }
  EXPECT_EQ(census(x), before);
}

// Cuts a large valid document short at many places and expects the same answer each time: a syntax
// error, and nothing created from the part that was complete.
TEST(Hostile, TruncatedMetamodelIsRefusedAtEveryCut) {
  std::string whole = readFile(metamodelPath());
  // Stops the test if the metamodel was not read or is much shorter than expected; the loop would
  // otherwise make few cuts, or none, and pass.
  ASSERT_GT(whole.size(), 300000u);
  // Cuts stay below the start of the last end tag, so each one leaves the root element open. A cut
  // behind that tag could lose mere trailing white space and still be a valid document.
  size_t end = whole.rfind("</XMI>");
  int x = populatedExtent();
  std::string before = census(x), path = tempPath("cut.xmi");
  // Byte by byte through the first 200, where the XML declaration and the start of the root lie,
  // then in strides: 199, 200, 5199, 10198. The cut at 0 is the empty file.
  for (size_t cut = 0; cut < end; cut += cut < 200 ? 1 : 4999) {
    writeFile(path, whole.substr(0, cut));
    std::string reason;
    int rc = xmi::internalize(0, path.c_str(), x, reason);
    // An ASSERT, unlike in the table test: once one cut gives another code, the many cuts after it
    // would most likely repeat the same message.
    ASSERT_EQ(rc, xmi::XMI_E_SYNTAX) << "cut at " << cut << ": " << reason;
  }
  std::remove(path.c_str());
  EXPECT_EQ(census(x), before);
}

// Two groups of refusals: ARGUMENT for a parameter that can't be used, and OPEN for a path that
// does not lead to a regular file that can be read.
TEST(Hostile, ArgumentsAndFilesThatCannotBeRead) {
  int x = populatedExtent();
  std::string before = census(x), reason;
  // A number handed out for an element, so not just an arbitrary value, yet a Tag is not accepted
  // as the first argument. It lives in an extent of its own and so leaves the census of `x` alone.
  int tag = initModelTag(freshExtent());
  std::string path = metamodelPath();
  // In these five calls one argument is wrong and the others are good, so each code can be traced
  // to that argument.
  EXPECT_EQ(xmi::internalize(0, nullptr, x, reason), xmi::XMI_E_ARGUMENT);
  EXPECT_EQ(xmi::internalize(0, "", x, reason), xmi::XMI_E_ARGUMENT);
  EXPECT_EQ(xmi::internalize(tag, path.c_str(), x, reason), xmi::XMI_E_ARGUMENT);
  EXPECT_EQ(xmi::internalize(-3, path.c_str(), x, reason), xmi::XMI_E_ARGUMENT);
  EXPECT_EQ(xmi::internalize(0, path.c_str(), -1, reason), xmi::XMI_E_ARGUMENT);
  EXPECT_EQ(xmi::internalize(0, "/nonexistent-dir/none.xmi", x, reason), xmi::XMI_E_OPEN);
  // For something other than a regular file, the reason must say what kind of thing the path is,
  // which is why the text is compared along with the code.
  EXPECT_EQ(xmi::internalize(0, "/tmp", x, reason), xmi::XMI_E_OPEN);
  EXPECT_EQ(reason, "internalize: cannot read '/tmp': a directory");
  // Read like a file, this device would yield no bytes and end as the syntax error of an empty
  // file. The expected code shows that the kind of file is checked before its content.
  EXPECT_EQ(xmi::internalize(0, "/dev/null", x, reason), xmi::XMI_E_OPEN);
  EXPECT_EQ(reason, "internalize: cannot read '/dev/null': a character device");
  // A FIFO without writer: refused at once instead of waiting for one.
  std::string fifo = tempPath("fifo.xmi");
  // mkfifo fails if the name exists, so a FIFO left by an interrupted run would make the next line
  // fail.
  std::remove(fifo.c_str());
  // Without the FIFO the call below would still return XMI_E_OPEN, for a missing file, so the test
  // stops here if it can't be made.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(xmi::internalize(0, fifo.c_str(), x, reason), xmi::XMI_E_OPEN);
  EXPECT_EQ(reason, "internalize: cannot read '" + fifo + "': a FIFO");
  std::remove(fifo.c_str());
  EXPECT_EQ(census(x), before);
}

// One token over many feeds (a 32 MB attribute value, comment, text; an
// 8 MB name): the
// parser scans each byte a bounded number of times, not once per feed.
TEST(Hostile, ALongTokenIsScannedInLinearTime) {
  // 32 << 20 is 33554432 bytes. Made once and copied into the shapes below, the name taking the
  // first 8 MB of it.
  const std::string big(32u << 20, 'x');
  struct Shape { const char* name; std::string body; };
  // Four places where a single token can outlast many feeds. Each document is valid and has to be
  // read in full, so refusing long tokens outright is no way to pass.
  const Shape shapes[] = {
      {"attribute value", "<Model:Class xmi.id='c' name='" + big + "'/>"},
      {"comment", "<!--" + big + "--><Model:Class xmi.id='c'/>"},
      {"attribute name of another namespace (8 MB: names are held to 10 MB)",
       "<Model:Class xmlns:o='urn:o' xmi.id='c' o:" + big.substr(0, 8u << 20) + "='1'/>"},
      {"text", "<Model:Class xmi.id='c'><Model:ModelElement.annotation>" + big + "</Model:ModelElement.annotation></Model:Class>"},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    std::string path = tempPath("long.xmi"), reason, doc = kHead + shape.body + kTail;
    writeFile(path, doc);
    // Filled in by the read through the optional last argument: the bytes scanned and the number
    // of feeds.
    xmi::ParseCounts counts;
    EXPECT_GT(xmi::internalize(0, path.c_str(), freshExtent(), reason, &counts), 0) << reason;
    // Counting bytes instead of measuring time gives the same verdict on a slow machine. If 32 MB
    // arrived in blocks of 256 KiB, that would be 128 feeds, and a scan that began again at the
    // start of the token with each one would add up to about 64 times the size. Three times the
    // size leaves room for a few fixed passes and none for that.
    EXPECT_LE(counts.scanned, 3ull * doc.size()) << counts.feeds << " feeds";
    std::remove(path.c_str());
  }
}

// With `false` as the fifth argument the bytes are checked in full but no model is made; with
// `true` the same bytes are read into the extent.
TEST(Hostile, ChecksAloneFromMemoryCreateNothing) {
  int x = populatedExtent();
  std::string before = census(x), whole = readFile(metamodelPath()), reason;
  // Zero is the good result of a check: there is no first element to return, and failures give
  // negative codes.
  EXPECT_EQ(xmi::internalize_bytes(0, whole.data(), whole.size(), x, false, reason), 0) << reason;
  std::string broken = whole.substr(0, whole.size() / 2);
  EXPECT_EQ(xmi::internalize_bytes(0, broken.data(), broken.size(), x, false, reason), xmi::XMI_E_SYNTAX);
  // Has to come before the last call, which does add the metamodel to this extent. That call also
  // proves that the checks passed on a document that can really be read.
  EXPECT_EQ(census(x), before);
  EXPECT_GT(xmi::internalize_bytes(0, whole.data(), whole.size(), x, true, reason), 0) << reason;
}

// The room for all a read makes is asked for before its first element:
// without it, nothing is made.
TEST(Hostile, NoRoomForTheModelCreatesNothing) {
  // The store is shared by the whole process, so the limit set here also binds the tests that run
  // later, until it is lifted again below.
  repo::HandleTable& table = repo::store().handles;
  // No handle beyond those drawn so far may be drawn from here on. Handles given back earlier may
  // still be free, though, and the loop below takes those up as well.
  table.limitHandles(table.drawn());
  std::vector<int> taken;  // every handle left
  // Goes on until a call returns 0, which means that no handle is left. Each one is kept in
  // `taken`, as it has to be given back at the end.
  for (int c; (c = initOrvoSet_ModelClass(0, nullptr)) != 0;) taken.push_back(c);
  // Made while the handles are used up, like the extent it is compared with below, so the test
  // relies on a new extent needing none.
  int x = freshExtent();
  std::string whole = readFile(metamodelPath()), reason;
  // The metamodel itself is valid, so the failure can come from the lack of room alone; the reason
  // must name the handle space and not, say, the heap.
  EXPECT_EQ(xmi::internalize_bytes(0, whole.data(), whole.size(), x, true, reason), xmi::XMI_E_MEMORY);
  EXPECT_NE(reason.find("handle space is used up"), std::string::npos) << reason;
  // Equal to the census of an extent that nothing was read into: not even the first few elements
  // may have been made before the room ran out.
  EXPECT_EQ(census(x), census(freshExtent()));
  // The checks since the limit was set are EXPECTs for a reason: an ASSERT would leave the test
  // early, and the limit and the taken handles would stay in force for all later tests.
  table.limitHandles(INT32_MAX);
  for (int c : taken) ModelRepository_release(c);
  // The same bytes into the same extent now succeed, so the failed read left nothing behind that
  // would get in the way of another try.
  EXPECT_GT(xmi::internalize_bytes(0, whole.data(), whole.size(), x, true, reason), 0) << reason;
}

// Inputs the fuzzer found; each must be read or refused without harm.
TEST(Hostile, FuzzerFindingsStayHarmless) {
  // Whatever lies in this directory is a case; adding a file there is enough, with no change to
  // the code. An empty directory passes, a missing one stops the test on the next line.
  DIR* dir = opendir(XMI_CASES_DIR);
  ASSERT_NE(dir, nullptr);
  while (dirent* d = readdir(dir)) {
    // Skips the entries "." and ".." along with hidden files.
    if (d->d_name[0] == '.') continue;
    std::string path = std::string(XMI_CASES_DIR) + "/" + d->d_name, reason;
    SCOPED_TRACE(path);
    int x = freshExtent();
    // Either outcome is accepted, so no code is expected per file. A crash, a hang or a report
    // from a checking tool would show up as a failure of the run, and the trace gives the file.
    int rc = xmi::internalize(0, path.c_str(), x, reason);
    if (rc < 0) {
      // A refused file must leave its extent like an empty one. Each file gets an extent of its
      // own, so an accepted one before it does not disturb the comparison.
      EXPECT_EQ(census(x), census(freshExtent()));
    }
  }
  closedir(dir);
}

}  // namespace
