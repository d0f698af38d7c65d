// Broken and hostile Ecore input: each refused with its code, nothing made;
// no DTD read, no entity expanded, nothing opened but the file.
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>

#include "ecore.hpp"
#include "model_interface.h"
#include "xmi.hpp"
#include "xmi_support.hpp"

using namespace xmi_test;

namespace {

const char* const kHead = "<?xml version='1.0'?>\n";
const char* const kOpen = "<ecore:EPackage xmlns:ecore='http://www.eclipse.org/emf/2002/Ecore' "
                          "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' name='p'>";
const char* const kClose = "</ecore:EPackage>";
const char* const kOurs = "<eAnnotations source='http://orvo.com/mof/1.3'>";

struct Case {
  const char* name;
  int code;
  const char* body;    // inside the EPackage, or the whole file when `whole`
  const char* reason;  // a part of the reason
  bool whole = false;
};

const Case kCases[] = {
    {"not well-formed", xmi::XMI_E_SYNTAX, "<eClassifiers xsi:type='ecore:EClass' name='A'>", "", false},
    {"empty file", xmi::XMI_E_SYNTAX, "", "", true},
    {"internal DTD subset", xmi::XMI_E_FORBIDDEN,
     "<?xml version='1.0'?><!DOCTYPE p [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;'>]><p>&b;</p>",
     "a DOCTYPE with an internal subset", true},
    {"external entity", xmi::XMI_E_FORBIDDEN,
     "<?xml version='1.0'?><!DOCTYPE ecore:EPackage SYSTEM 'file:///etc/passwd'>"
     "<ecore:EPackage xmlns:ecore='http://www.eclipse.org/emf/2002/Ecore' name='&secret;'/>",
     "never expanded", true},
    {"nesting deeper than 256", xmi::XMI_E_FORBIDDEN, nullptr, "deeper than 256", true},
    {"root of another kind", xmi::XMI_E_NOT_XMI, "<?xml version='1.0'?><foo xmlns='urn:x'/>",
     "the root is <foo> of namespace 'urn:x'", true},
    {"XMI 2 without packages", xmi::XMI_E_NOT_XMI, "<xmi:XMI xmlns:xmi='http://www.omg.org/XMI'/>",
     "an XMI 2 document without Ecore packages", true},
    {"reference into another file", xmi::XMI_E_UNSUPPORTED,
     "<eClassifiers xsi:type='ecore:EClass' name='A' eSuperTypes='other.ecore#//B'/>", "into another file"},
    {"dangling reference", xmi::XMI_E_DANGLING, "<eClassifiers xsi:type='ecore:EClass' name='A' eSuperTypes='#//B'/>",
     "'#//B', which names nothing in the file at 2:"},
    {"classifier of no known type", xmi::XMI_E_VALUE, "<eClassifiers xsi:type='ecore:EFoo' name='A'/>", "EFoo"},
    {"our annotation for an unknown class", xmi::XMI_E_UNKNOWN,
     "<eAnnotations source='http://orvo.com/mof/1.3'><details key='element' value='Widget'/></eAnnotations>", "Widget"},
    {"our annotation for an abstract class", xmi::XMI_E_UNKNOWN,
     "<eAnnotations source='http://orvo.com/mof/1.3'><details key='element' value='Namespace'/></eAnnotations>",
     "Namespace"},
    {"a bad multiplicity", xmi::XMI_E_VALUE,
     "<eAnnotations source='http://orvo.com/mof/1.3'><details key='element' value='AssociationEnd'/>"
     "<details key='multiplicity' value='0 many'/></eAnnotations>",
     "a multiplicity '0 many'"},
    {"a bad type code", xmi::XMI_E_VALUE,
     "<eClassifiers xsi:type='ecore:EDataType' name='T'><eAnnotations source='http://orvo.com/mof/1.3'>"
     "<details key='typeCode' value='a~,x(p3'/></eAnnotations></eClassifiers>",
     "a type code"},
    {"a type code nested deeper than 256", xmi::XMI_E_FORBIDDEN, nullptr, "deeper than 256"},
    {"a bad literal, found by the XMI checks", xmi::XMI_E_VALUE,
     "<eClassifiers xsi:type='ecore:EClass' name='A'><eAnnotations source='http://orvo.com/mof/1.3'>"
     "<details key='visibility' value='everywhere'/></eAnnotations></eClassifiers>",
     "everywhere"},
    {"a generalization cycle, found by the XMI checks", xmi::XMI_E_CYCLE,
     "<eClassifiers xsi:type='ecore:EClass' name='A' eSuperTypes='#//B'/>"
     "<eClassifiers xsi:type='ecore:EClass' name='B' eSuperTypes='#//A'/>",
     "cycle"},
};

std::string document(const Case& c) {
  if (c.body == nullptr) {
    std::string nested;
    if (std::string(c.name).find("type code") != std::string::npos) {
      std::string code;
      for (int i = 0; i < 300; ++i) code += "a~,~(";
      code += "p3";
      for (int i = 0; i < 300; ++i) code += ")";
      nested = std::string("<eClassifiers xsi:type='ecore:EDataType' name='T'>") + kOurs + "<details key='typeCode' value='" +
               code + "'/></eAnnotations></eClassifiers>";
      return kHead + std::string(kOpen) + nested + kClose;
    }
    for (int i = 0; i < 300; ++i) nested += "<eSubpackages name='q'>";
    for (int i = 0; i < 300; ++i) nested += "</eSubpackages>";
    return kHead + std::string(kOpen) + nested + kClose;
  }
  if (c.whole) return c.body;
  return kHead + std::string(kOpen) + c.body + kClose;
}

class Hostile : public ::testing::TestWithParam<Case> {};

TEST_P(Hostile, IsRefusedAndNothingIsMade) {
  const Case& c = GetParam();
  std::string doc = document(c), reason, warnings;
  int extent = freshExtent();
  EXPECT_EQ(ecore::readBytes(doc.data(), doc.size(), extent, reason, warnings), c.code) << reason;
  EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  EXPECT_EQ(reason.rfind("readEcore: ", 0), 0u) << reason;
  EXPECT_TRUE(all(ModelModelElement_find_all(extent, 1)).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Hostile, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST(HostileFiles, OnlyARegularFileIsRead) {
  std::string reason, warnings;
  std::string fifo = tempPath("ecore.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ecore::read(fifo.c_str(), freshExtent(), reason, warnings), xmi::XMI_E_OPEN);
  EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
  unlink(fifo.c_str());
  EXPECT_EQ(ecore::read("/tmp", freshExtent(), reason, warnings), xmi::XMI_E_OPEN);
  EXPECT_EQ(ecore::read("/nonexistent/x.ecore", freshExtent(), reason, warnings), xmi::XMI_E_OPEN);
  EXPECT_EQ(ecore::read("", freshExtent(), reason, warnings), xmi::XMI_E_ARGUMENT);
}

TEST(HostileFiles, AWriteThatFailsLeavesTheFileAsItWas) {
  std::string reason;
  std::string path = tempPath("kept.ecore");
  writeFile(path, "old");
  EXPECT_EQ(ecore::write(12345678, path.c_str(), reason), xmi::XMI_E_ARGUMENT);
  EXPECT_EQ(readFile(path), "old");
  EXPECT_EQ(ecore::write(0, "/tmp", reason), xmi::XMI_E_ARGUMENT);
}

}  // namespace
