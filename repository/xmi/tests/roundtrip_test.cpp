// Round trips through the file, the forms the reader accepts, and the
// writer's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "model_interface.h"
#include "xmi.hpp"
#include "xmi_support.hpp"

using namespace xmi_test;

namespace {

std::vector<int> rootsInFileOrder(int package, int extent) {
  std::vector<int> roots{package};
  for (int h : outermost(extent))
    if (h != package) roots.push_back(h);
  return roots;
}

TEST(RoundTrip, FullModelReadsBackIdenticalAndWritesTheSameBytes) {
  int x = freshExtent();
  int p = buildFullModel(x);
  std::string reason;
  std::string first = tempPath("full1.xmi"), second = tempPath("full2.xmi");
  int written = xmi::externalize(p, first.c_str(), reason);
  ASSERT_GT(written, 60) << reason;

  int y = freshExtent();
  int q = xmi::internalize(0, first.c_str(), y, reason);
  ASSERT_GT(q, 0) << reason;
  std::vector<int> read = outermost(y);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(q, read[0]) << "the first outermost element has the lowest handle";
  EXPECT_EQ(snapshot(rootsInFileOrder(p, x)), snapshot(read));

  EXPECT_EQ(xmi::externalize(q, second.c_str(), reason), written) << reason;
  EXPECT_EQ(readFile(first), readFile(second));
  std::remove(first.c_str());
  std::remove(second.c_str());
}

// Big enough that the index entries of the read are entered in several
// rounds while it creates: every element is found by name afterwards.
TEST(RoundTrip, WideModelReadsBackIdenticalAndFoundByName) {
  int x = freshExtent();
  int p = buildWideModel(x, 12000);
  std::string reason, path = tempPath("wide.xmi");
  ASSERT_GT(xmi::externalize(p, path.c_str(), reason), 36000) << reason;
  int y = freshExtent();
  int q = xmi::internalize(0, path.c_str(), y, reason);
  ASSERT_GT(q, 0) << reason;
  EXPECT_EQ(snapshot({p}), snapshot({q}));
  for (int i : {0, 1, 5000, 11999}) {
    std::string name = "C" + std::to_string(i);
    int c = ModelNamespace_lookupElement(q, name.c_str());
    ASSERT_GT(c, 0) << name;
    EXPECT_EQ(ModelModelElement_find_name(y, name.c_str()), c) << name;
    int a = ModelNamespace_lookupElement(c, "b");
    ASSERT_GT(a, 0) << name;
    EXPECT_EQ(ModelModelElement_get_container(a), c);
  }
  std::remove(path.c_str());
}

TEST(RoundTrip, ReadIntoANamespaceAppendsTheOutermostElementsInFileOrder) {
  int x = freshExtent();
  int p = buildFullModel(x);
  std::string reason, path = tempPath("into.xmi");
  ASSERT_GT(xmi::externalize(p, path.c_str(), reason), 0) << reason;

  int y = freshExtent();
  int holder = initModelPackage(y);
  int before = initModelClass(y);
  ModelNamespace_add_contents(holder, before, -1);
  int q = xmi::internalize(holder, path.c_str(), y, reason);
  ASSERT_GT(q, 0) << reason;
  ASSERT_EQ(ModelNamespace_size_contents(holder), 3);
  EXPECT_EQ(ModelNamespace_get_contents_loc(holder, 0), before);
  EXPECT_EQ(ModelNamespace_get_contents_loc(holder, 1), q);
  std::vector<int> roots = rootsInFileOrder(p, x);
  // Only the container differs: the holder lies outside the snapshot.
  std::string moved = snapshot({ModelNamespace_get_contents_loc(holder, 2)});
  moved.replace(moved.find(" in outside "), 12, " in - ");
  EXPECT_EQ(snapshot({roots[1]}), moved);
  std::remove(path.c_str());
}

TEST(RoundTrip, NestedPackageIsWrittenFirstAndPulledBackIntoItsContainer) {
  int x = freshExtent();
  int outer = initModelPackage(x);
  ModelModelElement_set_name(outer, "Outer");
  int other = initModelClass(x);
  ModelNamespace_add_contents(outer, other, -1);
  int inner = initModelPackage(x);
  ModelModelElement_set_name(inner, "Inner");
  ModelNamespace_add_contents(outer, inner, -1);
  int c = initModelClass(x);
  ModelGeneralizableElement_add_supertypes(c, other, -1);
  ModelNamespace_add_contents(inner, c, -1);

  std::string reason, path = tempPath("nested.xmi");
  ASSERT_EQ(xmi::externalize(inner, path.c_str(), reason), 4) << reason;
  int y = freshExtent();
  ASSERT_GT(xmi::internalize(0, path.c_str(), y, reason), 0) << reason;
  std::vector<int> tops = outermost(y);
  ASSERT_EQ(tops.size(), 1u);
  EXPECT_EQ(snapshot({outer}), snapshot(tops));
  std::remove(path.c_str());
}

// A read writes its values into fresh objects by a path of its own: the
// entries it makes are those a set makes, so lookups and finds answer
// them and a later set replaces them.  Names of every length the object
// holds inline or not, "" among them, a code and a long annotation.
TEST(RoundTrip, ReadValuesAreIndexedAsSetValuesAre) {
  const char* kNames[] = {"", "x", "abcdefg", "abcdefgh", "a name longer than its slot"};
  std::string doc = "<?xml version='1.0'?>\n<XMI xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'>"
                    "<XMI.header><XMI.model xmi.name='x'/></XMI.header><XMI.content>"
                    "<Model:Package xmi.id='p' name='P'><Model:Namespace.contents>";
  for (size_t i = 0; i < std::size(kNames); ++i)
    doc += "<Model:Class xmi.id='c" + std::to_string(i) + "' name='" + kNames[i] +
           "' annotation='an annotation of some length' visibility='private_vis'/>";
  doc += "</Model:Namespace.contents></Model:Package></XMI.content></XMI>";
  int y = freshExtent();
  std::string reason;
  int p = xmi::internalize_bytes(0, doc.data(), doc.size(), y, true, reason);
  ASSERT_GT(p, 0) << reason;
  std::vector<int> classes;
  for (const char* name : kNames) {
    int c = ModelNamespace_lookupElement(p, name);
    ASSERT_GT(c, 0) << '"' << name << '"';
    if (*name) {
      EXPECT_EQ(all(ModelModelElement_find_string(y, "name", name, 1)), std::vector<int>{c}) << name;
    }
    classes.push_back(c);
  }
  std::sort(classes.begin(), classes.end());
  EXPECT_EQ(all(ModelModelElement_find_string(y, "annotation", "an annotation of some length", 1)), classes);
  EXPECT_EQ(all(ModelGeneralizableElement_find_integer(y, "visibility", 2, 1)), classes);
  for (const char* name : kNames) {
    int c = ModelNamespace_lookupElement(p, name);
    std::string renamed = std::string("renamed ") + name;
    ModelModelElement_set_name(c, renamed.c_str());
    ModelGeneralizableElement_set_visibility(c, 0);
    EXPECT_EQ(ModelNamespace_lookupElement(p, name), 0) << '"' << name << '"';
    if (*name) {
      EXPECT_EQ(ModelModelElement_find_name(y, name), 0) << name;
    }
    EXPECT_EQ(ModelNamespace_lookupElement(p, renamed.c_str()), c) << renamed;
  }
  EXPECT_EQ(all(ModelGeneralizableElement_find_integer(y, "visibility", 2, 1)), std::vector<int>{});
}

TEST(RoundTrip, FileWithoutElementsChangesNothing) {
  int y = freshExtent();
  std::string before = census(y), reason, path = tempPath("empty.xmi");
  writeFile(path, "<XMI xmi.version='1.1'><XMI.header/><XMI.content>\n</XMI.content></XMI>");
  EXPECT_EQ(xmi::internalize(0, path.c_str(), y, reason), 0) << reason;
  EXPECT_EQ(census(y), before);
  std::remove(path.c_str());
}

// ---- forms the reader accepts beyond those the writer writes ----

const char* kHead = "<?xml version='1.0'?>\n<XMI xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'>"
                    "<XMI.header><XMI.model xmi.name='x'/></XMI.header><XMI.content>";
const char* kTail = "</XMI.content></XMI>";

struct Form {
  const char* name;
  const char* canonical;  // inside XMI.content
  const char* variant;    // a whole document when it starts with '<' and `whole`, else inside XMI.content
  bool whole = false;
};

const Form kForms[] = {
    {"values as child elements",
     "<Model:Class xmi.id='c' name='A' annotation='' isAbstract='true' visibility='private_vis'/>",
     "<Model:Class xmi.id='c'><Model:ModelElement.name>A</Model:ModelElement.name>"
     "<Model:ModelElement.annotation></Model:ModelElement.annotation>"
     "<Model:GeneralizableElement.isAbstract xmi.value='true'/>"
     "<Model:GeneralizableElement.visibility>\n  private_vis\n</Model:GeneralizableElement.visibility></Model:Class>"},
    {"feature element named by the element's own class",
     "<Model:Class xmi.id='a'/><Model:Class xmi.id='b' supertypes='a' isLeaf='true'/>",
     "<Model:Class xmi.id='a'/><Model:Class xmi.id='b'><Model:Class.isLeaf>true</Model:Class.isLeaf>"
     "<Model:Classifier.supertypes><Model:Class xmi.idref='a'/></Model:Classifier.supertypes></Model:Class>"},
    {"references by idref, href and uuidref, forward",
     "<Model:Class xmi.id='b' supertypes='a c d'/><Model:Class xmi.id='a'/><Model:Class xmi.id='c'/><Model:Class xmi.id='d'/>",
     "<Model:Class xmi.id='b'><Model:GeneralizableElement.supertypes><Model:GeneralizableElement xmi.idref='a'/>"
     "<Model:Class href='#c'/><Model:Class href='|d'/></Model:GeneralizableElement.supertypes></Model:Class>"
     "<Model:Class xmi.id='a'/><Model:Class xmi.id='c' xmi.uuid='DCE:1'/><Model:Class xmi.uuid='DCE:2' xmi.id='d'/>"},
    {"numbered ids that differ in the last digit, in leading zeros, in length or past nine digits",
     "<Model:Class xmi.id='b' name='B' supertypes='a c d e f g'/><Model:Class xmi.id='a' name='A'/>"
     "<Model:Class xmi.id='c' name='C'/><Model:Class xmi.id='d' name='D'/><Model:Class xmi.id='e' name='E'/>"
     "<Model:Class xmi.id='f' name='F'/><Model:Class xmi.id='g' name='G'/>",
     "<Model:Class xmi.id='x10' name='B' supertypes='x1 x01 1 x19 x1234567890 x1234567891'/>"
     "<Model:Class xmi.id='x1' name='A'/><Model:Class xmi.id='x01' name='C'/><Model:Class xmi.id='1' name='D'/>"
     "<Model:Class xmi.id='x19' name='E'/><Model:Class xmi.id='x1234567890' name='F'/>"
     "<Model:Class xmi.id='x1234567891' name='G'/>"},
    {"uuidref",
     "<Model:Class xmi.id='b' supertypes='a'/><Model:Class xmi.id='a'/>",
     "<Model:Class xmi.id='b'><Model:GeneralizableElement.supertypes><Model:Class xmi.uuidref='U-1'/>"
     "</Model:GeneralizableElement.supertypes></Model:Class><Model:Class xmi.uuid='U-1'/>"},
    {"other namespaces, extenders, labels, comments and instructions are skipped",
     "<Model:Package xmi.id='p' name='P'><Model:Namespace.contents><Model:Class xmi.id='c' name='C'/>"
     "</Model:Namespace.contents></Model:Package>",
     "<!-- note --><?pi data?><Model:Package xmi.id='p' xmi.label='l' name='P' xmlns:u='urn:other' u:x='1'>"
     "<u:thing><Model:Class xmi.id='z'/></u:thing><XMI.extension xmi.extender='Other'><Model:Bogus/></XMI.extension>"
     "<Model:Namespace.contents><Model:Class xmi.id='c' name='C'/><u:more/></Model:Namespace.contents>"
     "<XMI.extensions xmi.extender='X'><foo/></XMI.extensions></Model:Package><u:after xmlns:u='urn:u'/>"},
    {"the http namespace under another prefix",
     "<Model:Class xmi.id='c' name='C'/>",
     "<M:Class xmlns:M='http://www.omg.org/mof.Model/1.3' xmi.id='c' name='C'/>"},
    {"XMI.reference inside a text keeps the text around it",
     "<Model:Class xmi.id='c' name='AB'/>",
     "<Model:Class xmi.id='c'><Model:ModelElement.name>A<XMI.reference xmi.idref='c'/>B</Model:ModelElement.name></Model:Class>"},
    {"an outermost element pulled into contents by idref",
     "<Model:Package xmi.id='p'><Model:Namespace.contents><Model:Class xmi.id='c' name='C'/>"
     "</Model:Namespace.contents></Model:Package>",
     "<Model:Package xmi.id='p'><Model:Namespace.contents><Model:Class xmi.idref='c'/>"
     "</Model:Namespace.contents></Model:Package><Model:Class xmi.id='c' name='C'/>"},
    {"constraints given on the constrained element",
     "<Model:Package xmi.id='p'><Model:Namespace.contents><Model:Constraint xmi.id='k' constrainedElements='a b'/>"
     "<Model:Class xmi.id='a'/><Model:Class xmi.id='b'/></Model:Namespace.contents></Model:Package>",
     "<Model:Package xmi.id='p'><Model:Namespace.contents><Model:Constraint xmi.id='k' constrainedElements='a'/>"
     "<Model:Class xmi.id='a' constraints='k'/><Model:Class xmi.id='b'><Model:ModelElement.constraints>"
     "<Model:Constraint xmi.idref='k'/></Model:ModelElement.constraints></Model:Class></Model:Namespace.contents></Model:Package>"},
    {"bare text as an any of type string",
     "<Model:Tag xmi.id='t'><Model:Tag.values><XMI.any xmi.type='string'>v 1</XMI.any></Model:Tag.values></Model:Tag>",
     "<Model:Tag xmi.id='t'><Model:Tag.values>v 1</Model:Tag.values></Model:Tag>"},
    {"derived features given anyway are ignored",
     "<Model:Package xmi.id='p' name='P'><Model:Namespace.contents><Model:Class xmi.id='c' name='C'/>"
     "</Model:Namespace.contents></Model:Package>",
     "<Model:Package xmi.id='p' name='P' qualifiedName='P'><Model:Namespace.contents><Model:Class xmi.id='c' name='C'>"
     "<Model:ModelElement.container><Model:Package xmi.idref='p'/></Model:ModelElement.container>"
     "<Model:ModelElement.qualifiedName>P::C</Model:ModelElement.qualifiedName></Model:Class>"
     "</Model:Namespace.contents></Model:Package>"},
    {"elements without xmi.id",
     "<Model:Package xmi.id='p'><Model:Namespace.contents><Model:Class xmi.id='c'/></Model:Namespace.contents></Model:Package>",
     "<Model:Package><Model:Namespace.contents><Model:Class/></Model:Namespace.contents></Model:Package>"},
    {"xmi.version 1.0 and a DOCTYPE without internal subset",
     "<Model:Class xmi.id='c'/>",
     "<?xml version='1.0'?><!DOCTYPE XMI SYSTEM 'Model.dtd'><XMI xmi.version='1.0' "
     "xmlns:Model='omg.org/mof.Model/1.3'><XMI.content><Model:Class/></XMI.content></XMI>",
     true},
    {"type codes: Objref spelling, absent names and lengths",
     "<Model:DataType xmi.id='d'><Model:DataType.typeCode><XMI.CorbaTypeCode><XMI.CorbaTcObjRef/></XMI.CorbaTypeCode>"
     "</Model:DataType.typeCode></Model:DataType>",
     "<Model:DataType xmi.id='d'><Model:DataType.typeCode><XMI.CorbaTypeCode><XMI.CorbaTcObjref/></XMI.CorbaTypeCode>"
     "</Model:DataType.typeCode></Model:DataType>"},
};

std::string document(const char* body) { return std::string(kHead) + body + kTail; }

std::string readBack(const std::string& doc, const std::string& name, std::string& reason) {
  std::string path = tempPath(name);
  writeFile(path, doc);
  int y = freshExtent();
  int q = xmi::internalize(0, path.c_str(), y, reason);
  std::remove(path.c_str());
  if (q <= 0) return "failed " + std::to_string(q) + ": " + reason;
  return snapshot(outermost(y));
}

TEST(ReadingForms, EachAcceptedFormReadsAsItsCanonicalForm) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    std::string reason;
    std::string expected = readBack(document(f.canonical), "canonical.xmi", reason);
    ASSERT_EQ(expected.rfind("failed", 0), std::string::npos) << expected;
    EXPECT_EQ(readBack(f.whole ? std::string(f.variant) : document(f.variant), "variant.xmi", reason), expected);
  }
}

// Numbered ids are slotted by number in an array that grows with the ids
// seen; one that came past its end went to the hash table, and stays the
// same id when the array reaches it later.
TEST(ReadingForms, NumberedIdsKeepTheirElementWhereverTheyWereSlotted) {
  auto classes = [](const char* first, const char* last) {
    std::string body = std::string("<Model:Package xmi.id='p' name='P'><Model:Namespace.contents>") + first;
    for (int i = 1; i <= 3000; ++i)
      body += "<Model:Class xmi.id='x" + std::to_string(i) + "' name='C" + std::to_string(i) + "'/>";
    return document((body + last + "</Model:Namespace.contents></Model:Package>").c_str());
  };
  const char* far = "<Model:Class xmi.id='x9000' name='Far'/>";
  std::string doc = classes(far, "<Model:Class xmi.id='late' name='Late' supertypes='x9000 x2999'/>"), reason;
  int y = freshExtent();
  int p = xmi::internalize_bytes(0, doc.data(), doc.size(), y, true, reason);
  ASSERT_GT(p, 0) << reason;
  std::vector<std::string> names;
  for (int sup : all(ModelGeneralizableElement_get_supertypes(ModelNamespace_lookupElement(p, "Late"))))
    names.push_back(name(sup));
  EXPECT_EQ(names, (std::vector<std::string>{"Far", "C2999"}));

  doc = classes(far, far);
  EXPECT_EQ(xmi::internalize_bytes(0, doc.data(), doc.size(), freshExtent(), false, reason), xmi::XMI_E_DANGLING);
  EXPECT_NE(reason.find("'x9000' given twice"), std::string::npos) << reason;
}

TEST(ReadingForms, ExposedEndIsDerivedWhenTheFileDoesNotGiveIt) {
  std::string doc = document(
      "<Model:Package xmi.id='p'><Model:Namespace.contents>"
      "<Model:Class xmi.id='c'><Model:Namespace.contents><Model:Reference xmi.id='r' referencedEnd='e2'/>"
      "<Model:Reference xmi.id='s' referencedEnd='e2'><XMI.extension xmi.extender='Model_java' xmi.extenderID='1'>"
      "<link feature='exposedEnd' idrefs=''/></XMI.extension></Model:Reference></Model:Namespace.contents></Model:Class>"
      "<Model:Association xmi.id='a'><Model:Namespace.contents><Model:AssociationEnd xmi.id='e1' type='c'/>"
      "<Model:AssociationEnd xmi.id='e2' type='c'/></Model:Namespace.contents></Model:Association>"
      "</Model:Namespace.contents></Model:Package>");
  std::string path = tempPath("derive.xmi"), reason;
  writeFile(path, doc);
  int y = freshExtent();
  int p = xmi::internalize(0, path.c_str(), y, reason);
  ASSERT_GT(p, 0) << reason;
  int cls = ModelNamespace_get_contents_loc(p, 0), assoc = ModelNamespace_get_contents_loc(p, 1);
  int r = ModelNamespace_get_contents_loc(cls, 0), s = ModelNamespace_get_contents_loc(cls, 1);
  EXPECT_EQ(ModelReference_get_exposedEnd(r), ModelNamespace_get_contents_loc(assoc, 0));
  EXPECT_EQ(ModelReference_get_exposedEnd(s), 0);
  std::remove(path.c_str());
}

// ---- the writer's refusals: found before the file is touched ----

struct WriteRefusal {
  const char* name;
  int code;
  void (*spoil)(int extent, int package);
};

int dataTypeWith(int x, int p, int node) {
  int d = initModelDataType(x);
  ModelDataType_set_typeCode(d, node);
  ModelNamespace_add_contents(p, d, -1);
  return d;
}

const WriteRefusal kWriteRefusals[] = {
    {"control character", xmi::XMI_E_VALUE,
     [](int, int p) { ModelModelElement_set_annotation(p, "bell\x07"); }},
    {"U+0000", xmi::XMI_E_VALUE, [](int, int p) { ModelModelElement_set_name(p, "a\xC0\x80" "b"); }},
    {"U+FFFE", xmi::XMI_E_VALUE, [](int, int p) { ModelModelElement_set_name(p, "\xEF\xBF\xBE"); }},
    {"lone high surrogate", xmi::XMI_E_VALUE, [](int, int p) { ModelModelElement_set_name(p, "x\xED\xA0\x80y"); }},
    {"lone low surrogate in an any", xmi::XMI_E_VALUE,
     [](int x, int p) {
       int t = initModelTag(x);
       int a = initModelany(x);
       Modelany_set_strVal(a, "\xED\xB0\x80");
       ModelTag_add_values(t, a);
       ModelNamespace_add_contents(p, t, -1);
     }},
    {"alias without type", xmi::XMI_E_INCOMPLETE,
     [](int x, int p) { dataTypeWith(x, p, initModelAliasNode(x)); }},
    {"sequence without type", xmi::XMI_E_INCOMPLETE,
     [](int x, int p) { dataTypeWith(x, p, initModelSequenceNode(x)); }},
    {"struct member without type", xmi::XMI_E_INCOMPLETE,
     [](int x, int p) {
       int s = initModelStructNode(x);
       ModelStructNode_add_members(s, initModelStructMember(x), -1);
       dataTypeWith(x, p, s);
     }},
    {"primitive node of no primitive kind", xmi::XMI_E_INCOMPLETE,
     [](int x, int p) {
       int n = initModelPrimitiveNode(x);
       ModelPrimitiveNode_set_tkId(n, 14);
       dataTypeWith(x, p, n);
     }},
    {"type nodes referring back to an ancestor", xmi::XMI_E_CYCLE,
     [](int x, int p) {
       int a = initModelAliasNode(x);
       int s = initModelSequenceNode(x);
       ModelAliasNode_set_type(a, s);
       ModelSequenceNode_set_type(s, a);
       dataTypeWith(x, p, a);
     }},
};

TEST(Writing, RefusalsLeaveAnExistingFileUntouched) {
  for (const WriteRefusal& w : kWriteRefusals) {
    SCOPED_TRACE(w.name);
    int x = freshExtent();
    int p = initModelPackage(x);
    ModelNamespace_add_contents(p, initModelClass(x), -1);
    w.spoil(x, p);
    std::string path = tempPath("refused.xmi"), reason;
    writeFile(path, "previous");
    EXPECT_EQ(xmi::externalize(p, path.c_str(), reason), w.code) << reason;
    EXPECT_EQ(reason.rfind("externalize: ", 0), 0u) << reason;
    EXPECT_EQ(readFile(path), "previous");
    std::remove(path.c_str());
  }
}

TEST(Writing, ArgumentsAndFilesThatCannotBeWritten) {
  int x = freshExtent();
  int p = initModelPackage(x);
  int c = initModelClass(x);
  std::string reason, path = tempPath("args.xmi");
  EXPECT_EQ(xmi::externalize(p, nullptr, reason), xmi::XMI_E_ARGUMENT);
  EXPECT_EQ(xmi::externalize(p, "", reason), xmi::XMI_E_ARGUMENT);
  EXPECT_EQ(xmi::externalize(c, path.c_str(), reason), xmi::XMI_E_ARGUMENT);
  EXPECT_EQ(xmi::externalize(0, path.c_str(), reason), xmi::XMI_E_ARGUMENT);
  EXPECT_EQ(xmi::externalize(-7, path.c_str(), reason), xmi::XMI_E_ARGUMENT);
  EXPECT_FALSE(exists(path));
  EXPECT_EQ(xmi::externalize(p, "/nonexistent-dir/x.xmi", reason), xmi::XMI_E_OPEN);
  EXPECT_EQ(xmi::externalize(p, "/tmp", reason), xmi::XMI_E_OPEN);
}

}  // namespace
