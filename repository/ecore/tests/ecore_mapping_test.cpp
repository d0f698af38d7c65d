// The mapping both ways, one row per row of docs/ecore.md: small MOF
// packages written as Ecore (what the file says, and that they read back
// the same), and small Ecore packages as EMF users write them read into
// MOF (what the MOF elements say, seen through their XMI).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ecore.hpp"
#include "xmi.hpp"
#include "xmi_support.hpp"

using namespace xmi_test;

namespace {

struct ToEcore {
  const char* row;
  const char* mof;  // the contents of package 'p', as XMI of the MOF Model
  std::vector<const char*> ecore;  // what the Ecore file holds
};

const char* const kMult = "<Model:StructuralFeature.multiplicity><XMI.field>0</XMI.field><XMI.field>-1</XMI.field>"
                          "<XMI.field>false</XMI.field><XMI.field>true</XMI.field></Model:StructuralFeature.multiplicity>";
const char* const kOne = "<Model:StructuralFeature.multiplicity><XMI.field>1</XMI.field><XMI.field>1</XMI.field>"
                         "<XMI.field>false</XMI.field><XMI.field>false</XMI.field></Model:StructuralFeature.multiplicity>";
const char* const kString = "<Model:DataType xmi.id='s' name='String'><Model:DataType.typeCode><XMI.CorbaTypeCode>"
                            "<XMI.CorbaTcWstring xmi.tcLength='0'/></XMI.CorbaTypeCode></Model:DataType.typeCode>"
                            "</Model:DataType>";

std::string mofDocument(const std::string& contents) {
  return "<XMI xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'><XMI.content>"
         "<Model:Package xmi.id='p' name='p'><Model:Namespace.contents>" +
         contents + "</Model:Namespace.contents></Model:Package></XMI.content></XMI>";
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

class MofToEcore : public ::testing::TestWithParam<ToEcore> {};

TEST_P(MofToEcore, WritesTheEcoreFormAndReadsBackTheSame) {
  std::string mof = replaceAll(replaceAll(GetParam().mof, "$MANY", kMult), "$ONE", kOne);
  mof = replaceAll(mof, "$STRING", kString);
  std::string doc = mofDocument(mof), reason, warnings;
  int extent = freshExtent();
  int package = xmi::internalize_bytes(0, doc.data(), doc.size(), extent, true, reason);
  ASSERT_GT(package, 0) << reason;
  std::string path = tempPath(std::string("row.ecore"));
  ASSERT_GT(ecore::write(package, path.c_str(), reason), 0) << reason;
  std::string written = readFile(path);
  for (const char* expected : GetParam().ecore) EXPECT_NE(written.find(expected), std::string::npos) << expected << "\n" << written;
  int again = freshExtent();
  ASSERT_GT(ecore::read(path.c_str(), again, reason, warnings), 0) << reason;
  EXPECT_EQ(snapshot(outermost(again)), snapshot(outermost(extent))) << written;
  std::remove(path.c_str());
}

const ToEcore kToEcore[] = {
    {"Package", "<Model:Package xmi.id='q' name='Inner'/>",
     {"<ecore:EPackage xmi:version=\"2.0\"", "name=\"p\" nsURI=\"http://orvo.com/mof/ecore/p\" nsPrefix=\"p\"",
      "<eSubpackages name=\"Inner\" nsURI=\"http://orvo.com/mof/ecore/p/Inner\" nsPrefix=\"Inner\"/>"}},
    {"Class", "<Model:Class xmi.id='a' name='A' isAbstract='true'/><Model:Class xmi.id='b' name='B'/>"
              "<Model:Class xmi.id='c' name='C' supertypes='a b' isSingleton='true'/>",
     {"<eClassifiers xsi:type=\"ecore:EClass\" name=\"A\" abstract=\"true\"/>",
      "name=\"C\" eSuperTypes=\"#//A #//B\">", "<details key=\"isSingleton\" value=\"true\"/>"}},
    {"Attribute", "$STRING<Model:Class xmi.id='a' name='A'><Model:Namespace.contents>"
                  "<Model:Attribute xmi.id='t' name='tags' isChangeable='false' isDerived='true' type='s'>$MANY"
                  "</Model:Attribute></Model:Namespace.contents></Model:Class>",
     {"<eStructuralFeatures xsi:type=\"ecore:EAttribute\" name=\"tags\" ordered=\"false\" upperBound=\"-1\" "
      "eType=\"#//String\" changeable=\"false\" volatile=\"true\" transient=\"true\" derived=\"true\""}},
    {"Attribute of a class type", "<Model:Class xmi.id='a' name='A'><Model:Namespace.contents>"
                                  "<Model:Attribute xmi.id='t' name='owner' isChangeable='true' type='a'>$ONE"
                                  "</Model:Attribute></Model:Namespace.contents></Model:Class>",
     {"xsi:type=\"ecore:EReference\" name=\"owner\" ordered=\"false\" lowerBound=\"1\" eType=\"#//A\"",
      "<details key=\"class\" value=\"Attribute\"/>", "<details key=\"multiplicity\" value=\"1 1 false false\"/>"}},
    {"DataType", "<Model:DataType xmi.id='i' name='Count'><Model:DataType.typeCode><XMI.CorbaTypeCode><XMI.CorbaTcLong/>"
                 "</XMI.CorbaTypeCode></Model:DataType.typeCode></Model:DataType>"
                 "<Model:DataType xmi.id='k' name='Kind'><Model:DataType.typeCode><XMI.CorbaTypeCode>"
                 "<XMI.CorbaTcEnum xmi.tcName='Kind'><XMI.CorbaTcEnumLabel xmi.tcName='one'/>"
                 "<XMI.CorbaTcEnumLabel xmi.tcName='two'/></XMI.CorbaTcEnum></XMI.CorbaTypeCode>"
                 "</Model:DataType.typeCode></Model:DataType>"
                 "<Model:DataType xmi.id='n' name='Name'><Model:DataType.typeCode><XMI.CorbaTypeCode>"
                 "<XMI.CorbaTcAlias xmi.tcName='Name' xmi.tcId='IDL:p/Name:1.0'><XMI.CorbaTypeCode>"
                 "<XMI.CorbaTcString xmi.tcLength='0'/></XMI.CorbaTypeCode></XMI.CorbaTcAlias></XMI.CorbaTypeCode>"
                 "</Model:DataType.typeCode></Model:DataType>",
     {"<eClassifiers xsi:type=\"ecore:EDataType\" name=\"Count\" instanceClassName=\"int\"/>",
      "<eClassifiers xsi:type=\"ecore:EEnum\" name=\"Kind\">", "<eLiterals name=\"two\" value=\"1\"/>",
      "name=\"Name\" instanceClassName=\"java.lang.String\">",
      "<details key=\"typeCode\" value=\"aIDL:p/Name:1.0,Name(p18)\"/>"}},
    {"Reference and Association", "<Model:Class xmi.id='a' name='A'><Model:Namespace.contents>"
                                  "<Model:Reference xmi.id='r1' name='kids' type='a' referencedEnd='e2' isChangeable='true'>$MANY"
                                  "</Model:Reference><Model:Reference xmi.id='r2' name='parent' type='a' referencedEnd='e1' "
                                  "isChangeable='true'>$ONE</Model:Reference></Model:Namespace.contents></Model:Class>"
                                  "<Model:Association xmi.id='as' name='Nest'><Model:Namespace.contents>"
                                  "<Model:AssociationEnd xmi.id='e1' name='parent' aggregation='composite' isNavigable='true' type='a'/>"
                                  "<Model:AssociationEnd xmi.id='e2' name='kids' isNavigable='true' type='a'/>"
                                  "</Model:Namespace.contents></Model:Association>",
     {"name=\"kids\" ordered=\"false\" upperBound=\"-1\" eType=\"#//A\" containment=\"true\" eOpposite=\"#//A/parent\"",
      "name=\"parent\" ordered=\"false\" lowerBound=\"1\" eType=\"#//A\" eOpposite=\"#//A/kids\"",
      "<details key=\"element\" value=\"Association\"/>", "<details key=\"referencedEnd\" value=\"#//Nest/kids\"/>"}},
    {"Operation", "$STRING<Model:Exception xmi.id='x' name='Oops'/><Model:Class xmi.id='a' name='A'><Model:Namespace.contents>"
                  "<Model:Operation xmi.id='o' name='op' isQuery='true' exceptions='x'><Model:Namespace.contents>"
                  "<Model:Parameter xmi.id='p1' name='x' direction='in_dir' type='s'/>"
                  "<Model:Parameter xmi.id='p2' name='result' direction='return_dir' type='s'/>"
                  "</Model:Namespace.contents></Model:Operation></Model:Namespace.contents></Model:Class>",
     {"<eClassifiers xsi:type=\"ecore:EClass\" name=\"Oops\">", "<details key=\"class\" value=\"Exception\"/>",
      "<eOperations name=\"op\" eType=\"#//String\" eExceptions=\"#//Oops\">", "<eParameters name=\"x\" eType=\"#//String\">",
      "<details key=\"isQuery\" value=\"true\"/>", "<details key=\"direction\" value=\"return_dir\"/>"}},
    {"Tag, Constraint, Import, Constant",
     "$STRING<Model:Tag xmi.id='t' name='t1' tagId='org.example.note' elements='s'><Model:Tag.values>"
     "<XMI.any xmi.type='string'>hello</XMI.any></Model:Tag.values></Model:Tag>"
     "<Model:Constraint xmi.id='c' name='positive' language='OCL' constrainedElements='s'><Model:Constraint.expression>"
     "<XMI.any xmi.type='string'>self.size() &gt; 0</XMI.any></Model:Constraint.expression></Model:Constraint>"
     "<Model:Constant xmi.id='k' name='Max' type='s'><Model:Constant.value><XMI.any xmi.type='string'>99</XMI.any>"
     "</Model:Constant.value></Model:Constant><Model:Import xmi.id='i' name='self' importedNamespace='p'/>",
     {"<details key=\"element\" value=\"Tag\"/>", "<details key=\"values.0\" value=\"string hello\"/>",
      "<details key=\"element\" value=\"Constraint\"/>", "<details key=\"expression\" value=\"string self.size() &gt; 0\"/>",
      "<details key=\"element\" value=\"Constant\"/>", "<details key=\"importedNamespace\" value=\"#/\"/>"}},
    {"An OCL constraint of a class, also as EMF's OCL annotation",
     "<Model:Class xmi.id='a' name='A'><Model:Namespace.contents>"
     "<Model:Constraint xmi.id='c' name='positive' language='OCL' constrainedElements='a'><Model:Constraint.expression>"
     "<XMI.any xmi.type='string'>self.size &gt; 0</XMI.any></Model:Constraint.expression></Model:Constraint>"
     "<Model:Constraint xmi.id='d' name='prose' language='English' constrainedElements='a'><Model:Constraint.expression>"
     "<XMI.any xmi.type='string'>never empty</XMI.any></Model:Constraint.expression></Model:Constraint>"
     "</Model:Namespace.contents></Model:Class>",
     {"<eAnnotations source=\"http://www.eclipse.org/emf/2002/Ecore\">\n      <details key=\"constraints\" value=\"positive\"/>",
      "<eAnnotations source=\"http://www.eclipse.org/emf/2002/Ecore/OCL\">\n      <details key=\"positive\" value=\"self.size &gt; 0\"/>",
      "<details key=\"element\" value=\"Constraint\"/>"}},
    {"Names and annotations", "<Model:Class xmi.id='a' name='my class' annotation='What it is.'/>"
                              "<Model:Class xmi.id='b' name='B' annotation=''/>",
     {"<eClassifiers xsi:type=\"ecore:EClass\" name=\"my_class\">", "<details key=\"name\" value=\"my class\"/>",
      "source=\"http://www.eclipse.org/emf/2002/GenModel\">\n      <details key=\"documentation\" value=\"What it is.\"/>",
      "<details key=\"annotation\" value=\"\"/>"}},
    {"Visibility and scope", "$STRING<Model:Class xmi.id='a' name='A' visibility='private_vis'><Model:Namespace.contents>"
                             "<Model:Attribute xmi.id='t' name='n' scope='classifier_level' type='s'/>"
                             "</Model:Namespace.contents></Model:Class>",
     {"<details key=\"visibility\" value=\"private_vis\"/>", "<details key=\"scope\" value=\"classifier_level\"/>"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, MofToEcore, ::testing::ValuesIn(kToEcore), [](const auto& info) {
  std::string n = info.param.row;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

struct FromEcore {
  const char* row;
  const char* ecore;  // the contents of EPackage 'p' (or a whole file when it starts with '<?')
  std::vector<const char*> mof;  // what the MOF elements read say, as XMI
  const char* warning;
};

std::string ecoreDocument(const std::string& body) {
  if (body.rfind("<?", 0) == 0) return body;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ecore:EPackage xmi:version=\"2.0\" xmlns:xmi=\"http://www.omg.org/XMI\""
         " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:ecore=\"http://www.eclipse.org/emf/2002/Ecore\""
         " name=\"p\">" +
         body + "</ecore:EPackage>";
}

class EcoreToMof : public ::testing::TestWithParam<FromEcore> {};

TEST_P(EcoreToMof, ReadsTheMofForm) {
  std::string doc = ecoreDocument(GetParam().ecore), reason, warnings;
  int extent = freshExtent();
  int roots = ecore::readBytes(doc.data(), doc.size(), extent, reason, warnings);
  ASSERT_GT(roots, 0) << reason;
  std::vector<int> tops = outermost(extent);
  ASSERT_EQ(int(tops.size()), roots);
  std::string path = tempPath("row.xmi"), xmi;
  for (int top : tops) {
    ASSERT_GT(xmi::externalize(top, path.c_str(), reason), 0) << reason;
    xmi += readFile(path);
  }
  std::remove(path.c_str());
  for (const char* expected : GetParam().mof) EXPECT_NE(xmi.find(expected), std::string::npos) << expected << "\n" << xmi;
  if (GetParam().warning) EXPECT_NE(warnings.find(GetParam().warning), std::string::npos) << warnings;
  else EXPECT_EQ(warnings, "");
}

const FromEcore kFromEcore[] = {
    {"EPackage", "<eSubpackages name=\"q\" nsURI=\"http://example.org/q\" nsPrefix=\"qq\"/>",
     {"<Model:Package xmi.id='a0' name='p' isRoot='false'", "name='q'", "tagId='org.eclipse.emf.ecore.nsURI'",
      "<XMI.any xmi.type='string'>http://example.org/q</XMI.any>", "tagId='org.eclipse.emf.ecore.nsPrefix'"},
     nullptr},
    {"EClass", "<eClassifiers xsi:type=\"ecore:EClass\" name=\"A\" abstract=\"true\" interface=\"true\"/>"
               "<eClassifiers xsi:type=\"ecore:EClass\" name=\"B\" eSuperTypes=\"#//A\"/>",
     {"name='A' isRoot='false' isLeaf='false' isAbstract='true'", "name='B' isRoot='false' isLeaf='false' isAbstract='false' "
                                                                  "visibility='public_vis' isSingleton='false' supertypes='a1'"},
     nullptr},
    {"EAttribute", "<eClassifiers xsi:type=\"ecore:EClass\" name=\"A\"><eStructuralFeatures xsi:type=\"ecore:EAttribute\" "
                   "name=\"n\" eType=\"ecore:EDataType http://www.eclipse.org/emf/2002/Ecore#//EString\"/>"
                   "<eStructuralFeatures xsi:type=\"ecore:EAttribute\" name=\"d\" ordered=\"false\" lowerBound=\"1\" "
                   "upperBound=\"-1\" changeable=\"false\" derived=\"true\" eType=\"ecore:EDataType "
                   "http://www.eclipse.org/emf/2002/Ecore#//EInt\"/></eClassifiers>",
     {"<Model:Attribute xmi.id='a2' name='n' scope='instance_level' visibility='public_vis' isChangeable='true' isDerived='false'",
      "<XMI.field>0</XMI.field><XMI.field>1</XMI.field><XMI.field>true</XMI.field><XMI.field>true</XMI.field>",
      "name='d' scope='instance_level' visibility='public_vis' isChangeable='false' isDerived='true'",
      "<XMI.field>1</XMI.field><XMI.field>-1</XMI.field><XMI.field>false</XMI.field><XMI.field>true</XMI.field>",
      "<Model:Package xmi.id='a0' name='ecore'", "name='EString'", "<XMI.CorbaTcWstring xmi.tcLength='0'/>",
      "name='EInt'", "<XMI.CorbaTcLong/>"},
     nullptr},
    {"EReference alone", "<eClassifiers xsi:type=\"ecore:EClass\" name=\"C\"><eStructuralFeatures xsi:type=\"ecore:EReference\" "
                         "name=\"r\" upperBound=\"-1\" eType=\"#//C\"/></eClassifiers>",
     {"<Model:Association xmi.id='a3' name='A_C_r' isRoot='true' isLeaf='true'",
      "<Model:AssociationEnd xmi.id='a4' name='r' isNavigable='true' aggregation='none' isChangeable='true'",
      "name='oppositeOf_r' isNavigable='false' aggregation='none'", "referencedEnd='a4'"},
     nullptr},
    {"EReference pair and containment",
     "<eClassifiers xsi:type=\"ecore:EClass\" name=\"C\"><eStructuralFeatures xsi:type=\"ecore:EReference\" name=\"kids\" "
     "upperBound=\"-1\" eType=\"#//C\" containment=\"true\" eOpposite=\"#//C/parent\"/><eStructuralFeatures "
     "xsi:type=\"ecore:EReference\" name=\"parent\" eType=\"#//C\" eOpposite=\"#//C/kids\"/></eClassifiers>",
     {"name='A_C_kids_C_parent'", "name='kids' isNavigable='true' aggregation='none'",
      "name='parent' isNavigable='true' aggregation='composite'"},
     nullptr},
    {"EEnum and EDataType", "<eClassifiers xsi:type=\"ecore:EEnum\" name=\"Color\"><eLiterals name=\"red\"/><eLiterals "
                            "name=\"green\" value=\"1\"/></eClassifiers><eClassifiers xsi:type=\"ecore:EDataType\" "
                            "name=\"Flag\" instanceClassName=\"boolean\"/><eClassifiers xsi:type=\"ecore:EDataType\" "
                            "name=\"Blob\"/>",
     {"<XMI.CorbaTcEnum xmi.tcName='Color'>", "<XMI.CorbaTcEnumLabel xmi.tcName='green'/>", "<XMI.CorbaTcBoolean/>",
      "<Model:DataType xmi.id='a3' name='Blob' isRoot='false' isLeaf='false' isAbstract='false' visibility='public_vis'/>"},
     "EDataType 'Blob' has no instance class: read as a DataType without type code at 2:"},
    {"EOperation", "<eClassifiers xsi:type=\"ecore:EClass\" name=\"C\"><eOperations name=\"f\" upperBound=\"-1\" "
                   "eType=\"#//C\"><eParameters name=\"x\" eType=\"#//C\"/></eOperations></eClassifiers>",
     {"<Model:Operation xmi.id='a2' name='f'", "<Model:Parameter xmi.id='a3' name='x' direction='in_dir'",
      "<Model:Parameter xmi.id='a4' name='return' direction='return_dir'",
      "<XMI.field>0</XMI.field><XMI.field>-1</XMI.field><XMI.field>true</XMI.field><XMI.field>true</XMI.field>"},
     nullptr},
    {"EGenericType", "<eClassifiers xsi:type=\"ecore:EClass\" name=\"C\"><eStructuralFeatures xsi:type=\"ecore:EReference\" "
                     "name=\"r\"><eGenericType eClassifier=\"#//C\"/></eStructuralFeatures></eClassifiers>",
     {"<Model:Reference xmi.id='a2' name='r'", "type='a1' referencedEnd="}, nullptr},
    {"EAnnotation", "<eAnnotations source=\"http://www.eclipse.org/emf/2002/GenModel\"><details key=\"documentation\" "
                    "value=\"Docs.\"/></eAnnotations><eAnnotations source=\"http://example.org/note\"><details key=\"k\" "
                    "value=\"v\"/></eAnnotations>",
     {"name='p' annotation='Docs.'", "tagId='http://example.org/note' elements='a0'",
      "<XMI.any xmi.type='string'>k=v</XMI.any>"},
     nullptr},
    {"Several roots", "<?xml version=\"1.0\"?>\n<xmi:XMI xmi:version=\"2.0\" xmlns:xmi=\"http://www.omg.org/XMI\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:ecore=\"http://www.eclipse.org/emf/2002/Ecore\">"
                      "<ecore:EPackage name=\"Types\"><eClassifiers xsi:type=\"ecore:EDataType\" name=\"T\" "
                      "instanceClassName=\"java.lang.String\"/></ecore:EPackage><ecore:EPackage name=\"Main\">"
                      "<eClassifiers xsi:type=\"ecore:EClass\" name=\"C\"><eStructuralFeatures xsi:type=\"ecore:EAttribute\" "
                      "name=\"a\" eType=\"/0/T\"/></eClassifiers></ecore:EPackage></xmi:XMI>",
     {"<Model:Package xmi.id='a0' name='Types'", "<Model:Package xmi.id='a0' name='Main'",
      "<Model:Import xmi.id='a3' name='Types' visibility='public_vis' isClustered='true' importedNamespace='a4'/>"},
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Rows, EcoreToMof, ::testing::ValuesIn(kFromEcore), [](const auto& info) {
  std::string n = info.param.row;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

}  // namespace
