// Model documents refused, each with its reason and position; the skip
// mode's warnings; hostile input.  On the tiny metamodel of model_shop.hpp.
#include <gtest/gtest.h>

#include "model_support.hpp"

using namespace xmi_test;
using namespace xmi::models;

namespace {

// The content on line 3, from column 1.
std::string doc(const std::string& content) {
  return "<?xml version='1.0'?>\n<XMI xmi.version='1.2' xmlns:Shop='org.omg.xmi.namespace.Shop'><XMI.content>\n" +
         content + "\n</XMI.content></XMI>";
}

struct Refusal {
  const char* name;
  std::string document;
  std::string reason;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

std::vector<Refusal> refusals() {
  return {
      {"unknown element", doc("<Shop:Shelf xmi.id='x'/>"), "unknown element 'Shop:Shelf' at 3:1"},
      {"unknown feature element", doc("<Shop:Store xmi.id='s'><Shop:Store.color>red</Shop:Store.color></Shop:Store>"),
       "unknown element 'Shop:Store.color' in 'Store' at 3:24"},
      {"feature element of a class the object is not",
       doc("<Shop:Store xmi.id='s'><Shop:Item.price>1</Shop:Item.price></Shop:Store>"),
       "unknown element 'Shop:Item.price' in 'Store' at 3:24"},
      {"unknown attribute", doc("<Shop:Store xmi.id='s' color='red'/>"),
       "unknown attribute 'color' of 'Shop:Store' at 3:1"},
      {"bad boolean", doc("<Shop:Store xmi.id='s' open='yes'/>"),
       "bad value 'yes' for 'open' of 'Store': a boolean is true or false at 3:1"},
      {"bad integer", doc("<Shop:Store xmi.id='s'>\n<Shop:Store.size>3x</Shop:Store.size></Shop:Store>"),
       "bad value '3x' for 'size' of 'Store': not a 32-bit integer at 4:1"},
      {"integer too large", doc("<Shop:Store xmi.id='s' size='4294967296'/>"),
       "bad value '4294967296' for 'size' of 'Store': not a 32-bit integer at 3:1"},
      {"* for a bounded integer", doc("<Shop:Store xmi.id='s' size='*'/>"),
       "bad value '*' for 'size' of 'Store': not a 32-bit integer at 3:1"},
      {"bad literal", doc("<Shop:Store xmi.id='s' kind='offline'/>"),
       "bad value 'offline' for 'kind' of 'Store': no literal of the enumeration at 3:1"},
      {"bad real", doc("<Shop:Item xmi.id='i' price='cheap'/>"),
       "bad value 'cheap' for 'price' of 'Item': not a number at 3:1"},
      {"dangling id", doc("<Shop:Store xmi.id='s'>\n  <Shop:Store.manager><Shop:Person xmi.idref='nobody'/>"
                          "</Shop:Store.manager></Shop:Store>"),
       "dangling reference 'nobody' at 4:23"},
      {"dangling id in an attribute", doc("<Shop:Store xmi.id='s' manager='nobody'/>"),
       "dangling reference 'nobody' at 3:1"},
      {"an id given twice", doc("<Shop:Store xmi.id='s'/><Shop:Person xmi.id='s'/>"),
       "xmi.id 's' given twice at 3:25"},
      {"several values for a single-valued feature",
       doc("<Shop:Store xmi.id='s'><Shop:Named.name>a</Shop:Named.name><Shop:Named.name>b</Shop:Named.name>"
           "</Shop:Store>"),
       "several values for the single-valued 'name' of 'Store' at 3:60"},
      {"several links for a single-valued reference",
       doc("<Shop:Store xmi.id='s'><Shop:Store.manager><Shop:Person xmi.idref='p'/><Shop:Person xmi.idref='q'/>"
           "</Shop:Store.manager></Shop:Store><Shop:Person xmi.id='p'/><Shop:Person xmi.id='q'/>"),
       "several values for the single-valued 'manager' of 'Store' at 3:72"},
      {"a link to an element of the wrong class", doc("<Shop:Store xmi.id='s' manager='i'/><Shop:Item xmi.id='i'/>"),
       "a link to an element of the wrong class: 'manager' of 'Store' takes a Person, not the Item 'i' at 3:1"},
      {"a link element naming a class the target is not",
       doc("<Shop:Person xmi.id='p'><Shop:Person.stores><Shop:Outlet xmi.idref='s'/></Shop:Person.stores>"
           "</Shop:Person><Shop:Store xmi.id='s'/>"),
       "element 's' is no Outlet at 3:45"},
      {"an element in two containers",
       doc("<Shop:Store xmi.id='s1'><Shop:Store.items><Shop:Item xmi.id='i' store='s2'/></Shop:Store.items>"
           "</Shop:Store><Shop:Store xmi.id='s2'/>"),
       "several values for the single-valued 'store' of 'Item' at 3:43"},
      {"text where none belongs", doc("<Shop:Store xmi.id='s'>stray</Shop:Store>"), "text where none belongs at 3:1"},
      {"text in a link", doc("<Shop:Store xmi.id='s'><Shop:Store.manager>p</Shop:Store.manager></Shop:Store>"),
       "text where none belongs in 'manager' at 3:24"},
      {"the root not XMI", "<?xml version='1.0'?><Model/>", "the root is not XMI at 1:22"},
      {"another XMI version", "<XMI xmi.version='2.0'><XMI.content/></XMI>",
       "XMI version '2.0' is none of 1.0, 1.1, 1.2 at 1:1"},
      {"no content", "<XMI xmi.version='1.2'><XMI.header/></XMI>", "no XMI.content"},
      {"XMI.difference", "<XMI xmi.version='1.2'><XMI.difference/><XMI.content/></XMI>",
       "XMI.difference is not supported at 1:24"},
      {"an association element's end without a reference",
       doc("<Shop:Person xmi.id='p'/><Shop:Likes><Shop:Person xmi.ref='p'/></Shop:Likes>"),
       "an end of an association element without xmi.idref, href or xmi.uuidref at 3:38"},
      {"an odd association element",
       doc("<Shop:Person xmi.id='p'/><Shop:Likes><Shop:Person xmi.idref='p'/></Shop:Likes>"),
       "an association element holds an odd number of ends at 3:26"},
  };
}

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, RefusedWithReasonAndPosition) {
  const Refusal& r = GetParam();
  Image image;
  ReadResult result = readBytes(shopView(), r.document.data(), r.document.size(), "shop.xmi", 0, image);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, r.reason);
  EXPECT_TRUE(image.objects.empty());
}

std::string rowName(const char* name) {
  std::string n;
  for (const char* c = name; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Model, Refusals, testing::ValuesIn(refusals()),
                         [](const testing::TestParamInfo<Refusal>& i) { return rowName(i.param.name); });

TEST(ModelSkipUnknown, EachKindSkippedIsAWarningWithItsCount) {
  std::string in = doc(
      "<Shop:Store xmi.id='s' color='red' name='A'><Shop:Store.color>x</Shop:Store.color>"
      "<Shop:Store.items><Shop:Item xmi.id='i' color='blue'/></Shop:Store.items></Shop:Store>"
      "<Shop:Shelf xmi.id='x'><Shop:Store xmi.id='inside'/></Shop:Shelf><Shop:Shelf/>");
  Image image;
  ReadResult r = readBytes(shopView(), in.data(), in.size(), "shop.xmi", kSkipUnknown, image);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(r.warnings,
            "skipped unknown attribute 'color' of 'Shop:Item' (1)\n"
            "skipped unknown attribute 'color' of 'Shop:Store' (1)\n"
            "skipped unknown element 'Shop:Shelf' (2)\n"
            "skipped unknown element 'Shop:Store.color' in 'Store' (1)\n");
  ASSERT_EQ(image.objects.size(), 2u);
  EXPECT_EQ(image.objects[1].container, 0);
}

// Hostile input: refused as the metamodel reader refuses it, nothing read
// but the bytes given.
TEST(ModelHostileInput, Refused) {
  std::string deep = "<XMI xmi.version='1.2'><XMI.header>", deeper = deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  deeper += "</XMI.header><XMI.content><XMI.extension>";
  for (int i = 0; i < 300; ++i) deeper += "<a>";
  std::string laughs = "<?xml version='1.0'?><!DOCTYPE XMI [<!ENTITY a 'aaaa'><!ENTITY b '&a;&a;&a;&a;'>]>"
                       "<XMI xmi.version='1.2'><XMI.content>&b;</XMI.content></XMI>";
  struct Case {
    const char* name;
    std::string document, reason;
  } cases[] = {
      {"an internal DTD subset (entity expansion)", laughs,
       "a DOCTYPE with an internal subset is refused (no DTD is read) at 1:22"},
      {"an entity of an external DTD, never loaded",
       "<!DOCTYPE XMI SYSTEM 'x.dtd'><XMI xmi.version='1.2'><XMI.content>&ent;</XMI.content></XMI>",
       "a reference to entity 'ent', which is never loaded at 1:53"},
      {"nesting deeper than 256, in what is skipped", deep, "nesting deeper than 256 at 1:798"},
      {"nesting deeper than 256, in what is kept", deeper, "nesting deeper than 256 at 1:836"},
      {"truncated", doc("<Shop:Store xmi.id='s'>").substr(0, 80),
       "not well-formed XML: the input ends inside a start tag at 2:1"},
      {"not well-formed", doc("<Shop:Store xmi.id='s'></Shop:Item>"),
       "not well-formed XML: end tag 'Shop:Item' for element 'Shop:Store' at 3:24"},
      {"an unbound prefix", doc("<Other:Store xmi.id='s'/>"), "not well-formed XML: unbound prefix 'Other' at 3:1"},
  };
  for (const Case& c : cases) {
    Image image;
    ReadResult r = readBytes(shopView(), c.document.data(), c.document.size(), "shop.xmi", 0, image);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.reason, c.reason) << c.name;
  }
  Image image;
  ReadResult r = readFile(shopView(), "/dev/null", 0, image);
  EXPECT_EQ(r.reason, "cannot read '/dev/null': not a regular file");
}

}  // namespace
