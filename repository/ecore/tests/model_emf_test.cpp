// Models as EMF's XMI on the tiny shop metamodel (model_shop.hpp): the form
// written (namespaces by nsURI, values as attributes, parts nested, plain
// links as ids, defaults left out, a link EMF's form cannot hold counted in
// the warnings) and read back to the same model; the reader's forms and
// refusals as a table; a refused read makes nothing.  EMF's own check of
// the real models is the CTest ecore.models_emf_check.
#include <gtest/gtest.h>

#include <cstdio>

#include "model_emf.hpp"
#include "model_support.hpp"
#include "repository_extensions.h"
#include "repository_support.h"
#include "xmi_support.hpp"

using namespace xmi_test;

namespace {

int shopExtent() {
  const std::vector<int>& packages = shopPackages();
  int extent = ModelRepository_instantiate(packages.data(), int(packages.size()));
  EXPECT_LT(extent, 0) << ModelRepository_lastRejection();
  return extent;
}

const ecore::emf::Names& shopNames() {
  static const ecore::emf::Names names = [] {
    ecore::emf::Names n;
    std::string reason;
    EXPECT_TRUE(n.build(shopView(), reason)) << reason;
    return n;
  }();
  return names;
}

std::string dumpOf(int extent) {
  std::string reason;
  auto view = xmi::models::extentView(extent, reason);
  xmi::models::Image image;
  EXPECT_TRUE(view && xmi::models::extentImage(extent, *view, image, reason)) << reason;
  return view ? ecore::emf::canonicalDump(*view, shopNames(), image) : "";
}

// A shop in XMI 1.2: every value kind, parts, links at both ends, a link
// of Likes (no Reference), a class of the other package.
const char* kShopXmi1 =
    "<XMI xmi.version='1.2' xmlns:Shop='org.omg.xmi.namespace.Shop' xmlns:EXT='org.omg.xmi.namespace.EXT'>"
    "<XMI.content>"
    "<Shop:Store xmi.id='s' name='Main' kind='online' open='true' size='0' limit='-1' ratio='2.5'>"
    "<Shop:Store.labels>a</Shop:Store.labels><Shop:Store.labels>b &amp; c</Shop:Store.labels>"
    "<Shop:Store.items><Shop:Item xmi.id='tea' name='tea'/><Shop:Item xmi.id='cake' name='cake'/></Shop:Store.items>"
    "</Shop:Store>"
    "<Shop:Outlet xmi.id='o' name='Corner'><Shop:Store.items><Shop:Item xmi.id='pie' name='pie'/></Shop:Store.items>"
    "</Shop:Outlet>"
    "<Shop:Person xmi.id='ann' name='Ann'><Shop:Person.stores><Shop:Store xmi.idref='s'/><Shop:Outlet xmi.idref='o'/>"
    "</Shop:Person.stores></Shop:Person>"
    "<Shop:Likes><Shop:Person xmi.idref='ann'/><Shop:Item xmi.idref='pie'/></Shop:Likes>"
    "<EXT:Note xmi.id='n' name='n' text='x&lt;y'><EXT:Note.about><Shop:Item xmi.idref='cake'/></EXT:Note.about>"
    "</EXT:Note>"
    "</XMI.content></XMI>";

TEST(ModelEmf, WrittenInEmfsFormAndReadBackToTheSameModel) {
  int extent = shopExtent();
  std::string source = tempPath("shop-xmi1.xmi");
  writeFile(source, kShopXmi1);
  ASSERT_EQ(ModelRepository_readModel(extent, source.c_str(), 0), 7) << ModelRepository_lastRejection();
  std::string path = tempPath("shop-emf.xmi");
  ASSERT_EQ(ModelRepository_writeModelEmf(extent, path.c_str()), 1) << ModelRepository_lastRejection();
  EXPECT_NE(std::string(ModelRepository_lastWarnings()).find("association Likes"), std::string::npos)
      << ModelRepository_lastWarnings();
  std::string text = readFile(path);
  for (const char* part : {"<xmi:XMI xmi:version=\"2.0\"", "xmlns:Shop=\"http://orvo.com/mof/ecore/Shop\"",
                           "xmlns:EXT=\"http://orvo.com/mof/ecore/Extra\"", "<Shop:Store xmi:id=\"s\" name=\"Main\"",
                           "kind=\"sk_online\" open=\"true\" limit=\"-1\" ratio=\"2.5\"", "<labels>b &amp; c</labels>",
                           "<items xmi:id=\"cake\" name=\"cake\"/>", "<Shop:Outlet xmi:id=\"o\"",
                           "<Shop:Person xmi:id=\"ann\" name=\"Ann\" stores=\"s o\"/>", "manager=\"ann\"",
                           "<EXT:Note xmi:id=\"n\" name=\"n\" text=\"x&lt;y\" about=\"cake\"/>"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  EXPECT_EQ(text.find("size="), std::string::npos) << "a default is left out";
  EXPECT_EQ(text.find("store="), std::string::npos) << "a container is given by the nesting";

  int again = shopExtent();
  ASSERT_EQ(ModelRepository_readModelEmf(again, path.c_str(), 0), 7) << ModelRepository_lastRejection();
  EXPECT_EQ(dumpOf(again), dumpOf(extent));
  EXPECT_NE(dumpOf(again).find("s http://orvo.com/mof/ecore/Shop#Store\n  items: #cake #tea\n  kind: 'sk_online'\n"),
            std::string::npos)
      << dumpOf(again);
  std::remove(source.c_str());
  std::remove(path.c_str());
}

struct Form {
  const char* name;
  std::string body;      // inside an xmi:XMI root declaring the shop's namespaces, or a whole document
  const char* expected;  // in the canonical text, or in the reason of a refusal
  bool refused;
  int options = 0;
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

const std::string kHead = "<?xml version=\"1.0\"?>\n";
const std::string kNamespaces =
    " xmlns:xmi=\"http://www.omg.org/XMI\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:Shop=\"http://orvo.com/mof/ecore/Shop\" xmlns:EXT=\"http://orvo.com/mof/ecore/Extra\"";
std::string inXmi(const std::string& body) { return kHead + "<xmi:XMI xmi:version=\"2.0\"" + kNamespaces + ">" + body + "</xmi:XMI>"; }

const Form kForms[] = {
    {"OneRootObject", kHead + "<Shop:Store xmi:version=\"2.0\"" + kNamespaces + " xmi:id=\"s\" name=\"S\"/>",
     "s http://orvo.com/mof/ecore/Shop#Store\n  name: 'S'\n", false},
    {"XsiTypeChoosesTheClass", inXmi("<Shop:Store xsi:type=\"Shop:Outlet\" xmi:id=\"o\"/>"),
     "o http://orvo.com/mof/ecore/Shop#Outlet\n", false},
    {"FragmentPaths",
     inXmi("<Shop:Store><items name=\"tea\"/><items name=\"cake\"/></Shop:Store><Shop:Person stores=\"/0\"/>"
           "<EXT:Note about=\"/0/@items.1\"/>"),
     "a4 http://orvo.com/mof/ecore/Extra#Note\n  about: #a2\n", false},
    {"HrefIntoTheFileItself",
     inXmi("<Shop:Store xmi:id=\"s\"><items xmi:id=\"i\"/></Shop:Store><EXT:Note xmi:id=\"n\"><about href=\"shop.xmi#i\"/></EXT:Note>"),
     "n http://orvo.com/mof/ecore/Extra#Note\n  about: #i\n", false},
    {"LinkGivenAtBothEnds",
     inXmi("<Shop:Store xmi:id=\"s\" manager=\"p\"/><Shop:Person xmi:id=\"p\" stores=\"s\"/>"),
     "p http://orvo.com/mof/ecore/Shop#Person\n  stores: #s\n", false},
    {"LiteralWithoutItsPrefix", inXmi("<Shop:Store xmi:id=\"s\" kind=\"online\"/>"), "  kind: 'sk_online'\n", false},
    {"ValuesAsElements", inXmi("<Shop:Store xmi:id=\"s\"><labels>one</labels><labels>two</labels></Shop:Store>"),
     "  labels: 'one' 'two'\n", false},
    {"UnknownAttributeSkipped", inXmi("<Shop:Store xmi:id=\"s\" colour=\"red\"/>"), "s http://orvo.com/mof/ecore/Shop#Store\n",
     false, xmi::models::kSkipUnknown},
    {"UnknownAttribute", inXmi("<Shop:Store colour=\"red\"/>"), "an attribute of no feature 'colour' of Shop::Store at 2:", true},
    {"Dangling", inXmi("<Shop:Person stores=\"nowhere\"/>"), "a link to 'nowhere', which names nothing in the file", true},
    {"BadPath", inXmi("<Shop:Person stores=\"/0/@items.7\"/>"), "which names nothing in the file", true},
    {"BadValue", inXmi("<Shop:Store open=\"yes\"/>"), "'yes' for open: a boolean is true or false", true},
    {"TwoValuesOfOne", inXmi("<Shop:Store manager=\"p q\"/><Shop:Person xmi:id=\"p\"/><Shop:Person xmi:id=\"q\"/>"),
     "more than one value of manager", true},
    {"UnknownClass", inXmi("<Shop:Shelf/>"), "an object of an unknown class 'Shelf'", true},
    {"NotThisMetamodel", kHead + "<foo xmlns=\"urn:x\"/>", "not EMF's XMI of this metamodel: the root is <foo> of namespace 'urn:x'", true},
    {"InternalSubset", "<!DOCTYPE x [<!ENTITY e 'boom'>]><x/>", "a DOCTYPE with an internal subset", true},
    {"Entity", inXmi("<Shop:Store name=\"&e;\"/>"), "entity 'e', which is never expanded", true},
};

class ModelEmfForms : public testing::TestWithParam<Form> {};

TEST_P(ModelEmfForms, ReadAsEmfWritesThem) {
  const Form& f = GetParam();
  xmi::models::Image image;
  xmi::models::ReadResult r =
      ecore::emf::readBytes(shopView(), shopNames(), f.body.data(), f.body.size(), "shop.xmi", f.options, image);
  if (f.refused) {
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find(f.expected), std::string::npos) << r.reason;
    return;
  }
  ASSERT_TRUE(r.ok) << r.reason;
  std::string dump = ecore::emf::canonicalDump(shopView(), shopNames(), image);
  EXPECT_NE(dump.find(f.expected), std::string::npos) << dump;
  if (f.options) {
    EXPECT_EQ(r.warnings, "skipped 1 x an attribute of no feature\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, ModelEmfForms, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<Form>& i) { return std::string(i.param.name); });

TEST(ModelEmf, ARefusedReadMakesNothing) {
  int extent = shopExtent();
  std::string path = tempPath("shop-dangling.xmi");
  writeFile(path, inXmi("<Shop:Store xmi:id=\"s\"/><Shop:Person stores=\"s nowhere\"/>"));
  EXPECT_EQ(ModelRepository_readModelEmf(extent, path.c_str(), 0), -1);
  EXPECT_NE(std::string(ModelRepository_lastRejection()).find("ModelRepository_readModelEmf: a link to 'nowhere'"),
            std::string::npos)
      << ModelRepository_lastRejection();
  EXPECT_EQ(ModelRepository_readModelEmf(extent, "/tmp", 0), -1);
  EXPECT_NE(std::string(ModelRepository_lastRejection()).find("not a regular file"), std::string::npos);
  EXPECT_EQ(dumpOf(extent), "");
  std::remove(path.c_str());
}

TEST(ModelEmf, Xmi2ToldFromXmi1ByContent) {
  EXPECT_TRUE(ecore::emf::looksLikeXmi2(inXmi("")));
  EXPECT_TRUE(ecore::emf::looksLikeXmi2("<?xml version='1.0'?><!-- c --><a:B xmi:version='2.0' xmlns:xmi='http://www.omg.org/XMI'/>"));
  EXPECT_FALSE(ecore::emf::looksLikeXmi2("<?xml version='1.0'?><XMI xmi.version='1.2' xmlns:UML='org.omg.xmi.namespace.UML'>"));
  EXPECT_FALSE(ecore::emf::looksLikeXmi2("not xml"));
}

}  // namespace
