// The forms of model documents other tools write, one small document per
// row on the tiny metamodel of model_shop.hpp, each with the model it must
// give; every row is also written, read again to the same model, and
// written again to the same bytes.
#include <gtest/gtest.h>

#include "model_support.hpp"

using namespace xmi_test;
using namespace xmi::models;

namespace {

const char* kNs = "xmlns:Shop='org.omg.xmi.namespace.Shop' xmlns:EXT='org.omg.xmi.namespace.EXT'";

std::string doc(const std::string& content, const std::string& root = std::string("xmi.version='1.2' ") + kNs,
                const std::string& after = "") {
  return "<?xml version='1.0' encoding='UTF-8'?>\n<XMI " + root + "><XMI.header><XMI.documentation/></XMI.header>" +
         "<XMI.content>" + content + "</XMI.content>" + after + "</XMI>";
}

// "Class#id feature=value,value ...; ..." for every object in order.
std::string describe(const Metamodel& m, const Image& image) {
  std::vector<std::string> ids = documentIds(image);
  std::string out;
  for (size_t i = 0; i < image.objects.size(); ++i) {
    const ImageObject& o = image.objects[i];
    if (i) out += "; ";
    out += m.classes[o.cls].name + "#" + ids[i];
    if (!o.uuid.empty()) out += " uuid=" + o.uuid;
    for (const Slot& s : o.slots) {
      out += " " + m.features[s.feature].name + "=";
      std::string values;
      for (const std::string& t : s.texts) values += (values.empty() ? "" : ",") + t;
      for (int t : s.targets) values += (values.empty() ? "" : ",") + ids[t];
      for (const std::string& h : s.hrefs) values += (values.empty() ? "->" : ",->") + h;
      out += values;
    }
    if (!o.extension.empty()) out += " ext=" + o.extension;
  }
  if (!image.contentExtension.empty()) out += "; content ext=" + image.contentExtension;
  if (!image.extensions.empty()) out += "; extensions=" + image.extensions;
  return out;
}

struct Form {
  const char* name;
  std::string document;
  std::string model;
};

std::vector<Form> forms() {
  return {
      {"values as XML attributes", doc("<Shop:Store xmi.id='s' name='A' open='true' size='3' ratio='0.5'/>"),
       "Store#s name=A open=true size=3 ratio=0.5"},
      {"values as element text",
       doc("<Shop:Store xmi.id='s'><Shop:Named.name>A b</Shop:Named.name><Shop:Store.size> 3 </Shop:Store.size>"
           "</Shop:Store>"),
       "Store#s name=A b size=3"},
      {"values as xmi.value", doc("<Shop:Store xmi.id='s'><Shop:Store.open xmi.value='false'/></Shop:Store>"),
       "Store#s open=false"},
      {"a namespace URI of the writer's own, matched by its prefix",
       doc("<Shop:Store xmi.id='s' name='A'/>", "xmi.version='1.1' xmlns:Shop='http://example.com/any'"),
       "Store#s name=A"},
      {"a namespace URI naming the prefix under another prefix",
       doc("<x:Store xmi.id='s' name='A'/>", "xmi.version='1.2' xmlns:x='urn:tool:Shop'"), "Store#s name=A"},
      {"XMI 1.0 dotted names without namespace",
       doc("<Shop.Store xmi.id='s'><Shop.Named.name>A</Shop.Named.name><Shop.Store.open xmi.value='true'/>"
           "</Shop.Store>",
           "xmi.version='1.0'"),
       "Store#s name=A open=true"},
      {"unprefixed names", doc("<Store xmi.id='s' name='A'><Store.size>2</Store.size></Store>", "xmi.version='1.1'"),
       "Store#s name=A size=2"},
      {"several prefixes, each its package's", doc("<EXT:Note xmi.id='n' name='N' text='t'/>"),
       "Note#n name=N text=t"},
      {"an enumeration literal without its prefix", doc("<Shop:Store xmi.id='s' kind='online'/>"),
       "Store#s kind=sk_online"},
      {"an enumeration literal with its prefix", doc("<Shop:Store xmi.id='s' kind='sk_retail'/>"),
       "Store#s kind=sk_retail"},
      {"an unlimited bound as *", doc("<Shop:Store xmi.id='s' limit='*'/>"), "Store#s limit=-1"},
      {"an unlimited bound as -1", doc("<Shop:Store xmi.id='s' limit='-1'/>"), "Store#s limit=-1"},
      {"a multi-valued text as repeated elements",
       doc("<Shop:Store xmi.id='s'><Shop:Store.labels>x</Shop:Store.labels><Shop:Store.labels>y</Shop:Store.labels>"
           "</Shop:Store>"),
       "Store#s labels=x,y"},
      {"parts nested, the container given by nesting",
       doc("<Shop:Store xmi.id='s'><Shop:Store.items><Shop:Item xmi.id='i1'/><Shop:Item xmi.id='i2'/>"
           "</Shop:Store.items></Shop:Store>"),
       "Store#s items=i1,i2; Item#i1 store=s; Item#i2 store=s"},
      {"a link by nesting and again by reference",
       doc("<Shop:Store xmi.id='s'><Shop:Store.items><Shop:Item xmi.id='i'><Shop:Item.store>"
           "<Shop:Store xmi.idref='s'/></Shop:Item.store></Shop:Item></Shop:Store.items></Shop:Store>"),
       "Store#s items=i; Item#i store=s"},
      {"a link from both ends",
       doc("<Shop:Store xmi.id='s'><Shop:Store.manager><Shop:Person xmi.idref='p'/></Shop:Store.manager>"
           "</Shop:Store><Shop:Person xmi.id='p'><Shop:Person.stores><Shop:Store xmi.idref='s'/>"
           "</Shop:Person.stores></Shop:Person>"),
       "Store#s manager=p; Person#p stores=s"},
      {"a link element named by the reference's type",
       doc("<Shop:Person xmi.id='p'><Shop:Person.stores><Shop:Store xmi.idref='o'/></Shop:Person.stores>"
           "</Shop:Person><Shop:Outlet xmi.id='o'/>"),
       "Person#p stores=o; Outlet#o manager=p"},
      {"a link element named by the target's own class",
       doc("<Shop:Person xmi.id='p'><Shop:Person.stores><Shop:Outlet xmi.idref='o'/></Shop:Person.stores>"
           "</Shop:Person><Shop:Outlet xmi.id='o'/>"),
       "Person#p stores=o; Outlet#o manager=p"},
      {"links as an XML attribute of several ids",
       doc("<Shop:Person xmi.id='p' stores='s1 s2'/><Shop:Store xmi.id='s1'/><Shop:Store xmi.id='s2'/>"),
       "Person#p stores=s1,s2; Store#s1 manager=p; Store#s2 manager=p"},
      {"a single-valued link's attribute takes an id with a space",
       doc("<Shop:Store xmi.id='s' manager='p 1'/><Shop:Person xmi.id='p 1'/>"),
       "Store#s manager=p 1; Person#p 1 stores=s"},
      {"ids containing ':'",
       doc("<Shop:Store xmi.id='127-0-0-1-73a5d3:eef59cabcb:-8000' manager='127-0-0-1-73a5d3:eef59cabcb:-7fff'/>"
           "<Shop:Person xmi.id='127-0-0-1-73a5d3:eef59cabcb:-7fff'/>"),
       "Store#127-0-0-1-73a5d3:eef59cabcb:-8000 manager=127-0-0-1-73a5d3:eef59cabcb:-7fff; "
       "Person#127-0-0-1-73a5d3:eef59cabcb:-7fff stores=127-0-0-1-73a5d3:eef59cabcb:-8000"},
      {"an association element holding pairs",
       doc("<Shop:Person xmi.id='p'/><Shop:Item xmi.id='i'/><Shop:Item xmi.id='j'/><Shop:Likes>"
           "<Shop:Person xmi.idref='p'/><Shop:Item xmi.idref='i'/><Shop:Person xmi.idref='p'/>"
           "<Shop:Item xmi.idref='j'/></Shop:Likes>"),
       "Person#p liked=i,j; Item#i fan=p; Item#j fan=p"},
      {"xmi.uuid kept, and xmi.uuidref",
       doc("<Shop:Store xmi.id='s' xmi.uuid='u-1'/><Shop:Person xmi.id='p'><Shop:Person.stores>"
           "<Shop:Store xmi.uuidref='u-1'/></Shop:Person.stores></Shop:Person>"),
       "Store#s uuid=u-1 manager=p; Person#p stores=s"},
      {"href into the same document", doc("<Shop:Store xmi.id='s'><Shop:Store.manager><Shop:Person href='#p'/>"
                                          "</Shop:Store.manager></Shop:Store><Shop:Person xmi.id='p'/>"),
       "Store#s manager=p; Person#p stores=s"},
      {"links into other documents kept",
       doc("<Shop:Person xmi.id='p'><Shop:Person.stores><Shop:Store href='shops.xmi#s9'/>"
           "<Shop:Store href='more.xml|s3'/></Shop:Person.stores></Shop:Person>"),
       "Person#p stores=->shops.xmi#s9,->more.xml|s3"},
      {"XMI.extension and XMI.extensions kept where they stood",
       doc("<Shop:Store xmi.id='s'><XMI.extension xmi.extender='Tool'><d:shape xmlns:d='urn:d' x='1'>t</d:shape>"
           "</XMI.extension></Shop:Store><XMI.extension xmi.extender='Tool'><note/></XMI.extension>",
           std::string("xmi.version='1.2' ") + kNs,
           "<XMI.extensions xmi.extender='Tool'><diagram name='main'/></XMI.extensions>"),
       "Store#s ext=<XMI.extension xmi.extender='Tool'><d:shape xmlns:d='urn:d' x='1'>t</d:shape></XMI.extension>; "
       "content ext=<XMI.extension xmi.extender='Tool'><note/></XMI.extension>; "
       "extensions=<XMI.extensions xmi.extender='Tool'><diagram name='main'/></XMI.extensions>"},
      {"a forward reference and a class-typed link across prefixes",
       doc("<EXT:Note xmi.id='n'><EXT:Note.about><Shop:Item xmi.idref='i'/></EXT:Note.about></EXT:Note>"
           "<Shop:Item xmi.id='i'/>"),
       "Note#n about=i; Item#i note=n"},
      {"an object without xmi.id", doc("<Shop:Store name='A'/>"), "Store#a0 name=A"},
      {"CRLF line ends and a DOCTYPE naming an absent DTD",
       "<?xml version='1.0'?>\r\n<!DOCTYPE XMI SYSTEM 'uml.dtd'>\r\n<XMI xmi.version='1.2' " + std::string(kNs) +
           ">\r\n<XMI.content>\r\n<Shop:Store xmi.id='s' name='A'/>\r\n</XMI.content>\r\n</XMI>\r\n",
       "Store#s name=A"},
  };
}

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

class Forms : public testing::TestWithParam<Form> {};

TEST_P(Forms, ReadToTheModelAndBackToTheSameModel) {
  const Form& f = GetParam();
  const Metamodel& m = shopView();
  Image first;
  ReadResult r = readBytes(m, f.document.data(), f.document.size(), "shop.xmi", 0, first);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(describe(m, first), f.model);
  std::string once, twice, reason;
  ASSERT_TRUE(writeImage(m, first, once, reason)) << reason;
  Image second;
  r = readBytes(m, once.data(), once.size(), "shop.xmi", 0, second);
  ASSERT_TRUE(r.ok) << r.reason << "\n" << once;
  EXPECT_EQ(fingerprint(m, second), fingerprint(m, first)) << once;
  ASSERT_TRUE(writeImage(m, second, twice, reason));
  EXPECT_EQ(twice, once);
}

std::string rowName(const testing::TestParamInfo<Form>& info) {
  std::string n;
  for (const char* c = info.param.name; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Model, Forms, testing::ValuesIn(forms()), rowName);

TEST(ModelWriting, IsXmi12WithPrefixesValuesAsAttributesLinksAsIdrefsPartsNested) {
  const Metamodel& m = shopView();
  std::string in = doc("<Shop:Store xmi.id='s' name='A &amp; B' kind='online' limit='*'><Shop:Store.items>"
                       "<Shop:Item xmi.id='i' price='2.5'/></Shop:Store.items><Shop:Store.manager>"
                       "<Shop:Person xmi.idref='p'/></Shop:Store.manager></Shop:Store><Shop:Person xmi.id='p'/>"
                       "<EXT:Note xmi.id='n' about='i'/>");
  Image image;
  ReadResult r = readBytes(m, in.data(), in.size(), "shop.xmi", 0, image);
  ASSERT_TRUE(r.ok) << r.reason;
  std::string out, reason;
  ASSERT_TRUE(writeImage(m, image, out, reason));
  EXPECT_EQ(out,
            "<?xml version='1.0' encoding='UTF-8'?>\n"
            "<XMI xmi.version='1.2' xmlns:Shop='org.omg.xmi.namespace.Shop' xmlns:EXT='org.omg.xmi.namespace.EXT'>\n"
            "  <XMI.header>\n    <XMI.documentation>\n      <XMI.exporter>Model_java</XMI.exporter>\n"
            "    </XMI.documentation>\n  </XMI.header>\n"
            "  <XMI.content>\n"
            "    <Shop:Store xmi.id='s' name='A &amp; B' kind='online' limit='-1'>\n"
            "      <Shop:Store.items>\n"
            "        <Shop:Item xmi.id='i' price='2.5'/>\n"
            "      </Shop:Store.items>\n"
            "      <Shop:Store.manager>\n"
            "        <Shop:Person xmi.idref='p'/>\n"
            "      </Shop:Store.manager>\n"
            "    </Shop:Store>\n"
            "    <Shop:Person xmi.id='p'>\n"
            "      <Shop:Person.stores>\n"
            "        <Shop:Store xmi.idref='s'/>\n"
            "      </Shop:Person.stores>\n"
            "    </Shop:Person>\n"
            "    <EXT:Note xmi.id='n'>\n"
            "      <EXT:Note.about>\n"
            "        <Shop:Item xmi.idref='i'/>\n"
            "      </EXT:Note.about>\n"
            "    </EXT:Note>\n"
            "  </XMI.content>\n"
            "</XMI>\n");
}

}  // namespace
