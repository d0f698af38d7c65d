// MOF 1.4 read onto MOF 1.3 where MOF 1.3 holds less: PrimitiveTypes of
// other names get the code of the kind that holds their values, collections
// become sequences, Constants get typed values; each thing mapped with a
// loss is said in a warning with its line.
#include <gtest/gtest.h>

#include <string>

#include "model_interface.h"
#include "repository_extensions.h"
#include "xmi.hpp"
#include "xmi_support.hpp"

using namespace xmi_test;

namespace {

// The content's first line is the document's third.
std::string mof14(const std::string& body) {
  return "<?xml version='1.0'?>\n<XMI xmi.version='1.2' xmlns:Model='org.omg.xmi.namespace.Model'><XMI.content>" +
         body + "</XMI.content></XMI>";
}

struct Read {
  int first = 0;
  std::vector<int> tops;
  std::string reason, warnings;
};

Read read(const std::string& doc) {
  std::string path = tempPath("mof14.xmi");
  writeFile(path, doc);
  Read r;
  int y = freshExtent();
  r.first = xmi::internalize(0, path.c_str(), y, r.reason);
  r.warnings = ModelRepository_lastWarnings();
  r.tops = outermost(y);
  std::remove(path.c_str());
  return r;
}

TEST(Mof14Mapping, PrimitiveTypeNamesGetTheCodeOfTheirKind) {
  struct Case {
    const char* name;
    int tkId;
    const char* warning;  // after "3:1: PrimitiveType 'name' "
  };
  const Case cases[] = {
      {"Integer", 3, nullptr},
      {"Long", 23, nullptr},
      {"String", 27, nullptr},
      {"CorbaChar", 9, nullptr},
      {"boolean", 8, nullptr},
      {"double", 7, nullptr},
      {"int", 3, nullptr},
      {"Char", 26, nullptr},
      {"UnlimitedNatural", 3,
       "read as long: its unlimited value * has no counterpart (-1 stands for it, as in multiplicities)"},
      {"Real", 7, "read as double: a real of any precision held as a double"},
      {"Date", 27, "read as wstring: a date held as a text"},
      {"Widget", 27, "is of no kind known: read as wstring, its values held as texts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r = read(mof14(std::string("\n<Model:PrimitiveType xmi.id='t' name='") + c.name + "'/>"));
    ASSERT_GT(r.first, 0) << r.reason;
    int code = ModelDataType_get_typeCode(r.first);
    ASSERT_NE(castToModelPrimitiveNode(code), 0);
    EXPECT_EQ(ModelPrimitiveNode_get_tkId(code), c.tkId);
    EXPECT_EQ(r.warnings, c.warning ? "3:1: PrimitiveType '" + std::string(c.name) + "' " + c.warning + "\n" : "");
  }
}

TEST(Mof14Mapping, CollectionTypesBecomeSequencesSayingWhatIsLost) {
  struct Case {
    const char* multiplicity;  // lower, upper, isOrdered, isUnique
    int length;
    const char* warning;  // after "3:1: CollectionType 'c' read as a sequence: "
  };
  const Case cases[] = {
      {"lower='0' upper='-1' isOrdered='true' isUnique='false'", 0, nullptr},
      {"lower='0' upper='8' isOrdered='false' isUnique='false'", 8, "its unordered elements become ordered"},
      {"lower='0' upper='-1' isOrdered='true' isUnique='true'", 0, "their uniqueness is not kept"},
      {"lower='1' upper='5' isOrdered='false' isUnique='true'", 5,
       "its unordered elements become ordered, their uniqueness is not kept, its lower bound 1 is not kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multiplicity);
    Read r = read(mof14(std::string("\n<Model:CollectionType xmi.id='c' name='c' type='i'>"
                                    "<Model:CollectionType.multiplicity><Model:MultiplicityType ") +
                        c.multiplicity +
                        "/></Model:CollectionType.multiplicity></Model:CollectionType>"
                        "<Model:PrimitiveType xmi.id='i' name='Integer'/>"));
    ASSERT_GT(r.first, 0) << r.reason;
    int code = ModelDataType_get_typeCode(r.first);
    ASSERT_NE(castToModelSequenceNode(code), 0);
    EXPECT_EQ(ModelSequenceNode_get_length(code), c.length);
    EXPECT_EQ(r.warnings, c.warning ? "3:1: CollectionType 'c' read as a sequence: " + std::string(c.warning) + "\n" : "");
  }
}

// A Constant's value given as text alone reads as the any the same model
// written in MOF 1.3 holds: typed by the Constant's type when the text is
// a value of it.
TEST(Mof14Mapping, ConstantsGetValuesOfTheirType) {
  struct Case {
    const char* type;
    const char* value;
    const char* anyType;  // of the value read; "string" when kept as text
    const char* warning;  // the whole line, or nullptr
  };
  const Case cases[] = {
      {"Integer", "-1", "long", nullptr},
      {"Boolean", "true", "boolean", nullptr},
      {"Double", "2.5", "double", nullptr},
      {"CorbaChar", "x", "char", nullptr},
      {"String", "all", "string", nullptr},
      {"Integer", "many", "string", "3:1: the value 'many' of Constant 'k' is no long of 32 bits: kept as a string\n"},
      {"Long", "9999999999", "string",
       "3:1: the value '9999999999' of Constant 'k' is no longlong of 32 bits: kept as a string\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    std::string type = std::string("<Model:PrimitiveType xmi.id='t' name='") + c.type + "'/>";
    Read r = read(mof14(std::string("\n<Model:Constant xmi.id='k' name='k' type='t' value='") + c.value + "'/>" + type));
    ASSERT_GT(r.first, 0) << r.reason;
    EXPECT_EQ(r.warnings, c.warning ? c.warning : "");
    Read canonical = read(mof14(std::string("<Model:Constant xmi.id='k' name='k' type='t'><Model:Constant.value>"
                                            "<XMI.any xmi.type='") + c.anyType + "'>" + c.value +
                                "</XMI.any></Model:Constant.value></Model:Constant>" + type));
    ASSERT_GT(canonical.first, 0) << canonical.reason;
    EXPECT_EQ(snapshot(r.tops), snapshot(canonical.tops));
  }
  // A value the file types itself keeps its type.
  Read typed = read(mof14("<Model:Constant xmi.id='k' name='k' type='t'><Model:Constant.value><XMI.any xmi.type='string'>"
                          "-1</XMI.any></Model:Constant.value></Model:Constant><Model:PrimitiveType xmi.id='t' name='Integer'/>"));
  ASSERT_GT(typed.first, 0) << typed.reason;
  EXPECT_EQ(Modelany_get_intVal(ModelConstant_get_value(typed.first)), 0);
}

}  // namespace
