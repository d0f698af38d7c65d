// The warnings of a read (repository/warnings.hpp) as interchange code
// gives them and callers get them through ModelRepository_lastWarnings.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "repository_extensions.h"
#include "warnings.hpp"
#include "xmi.hpp"
#include "xmi_support.hpp"

namespace w = repo::warnings;
using namespace xmi_test;

namespace {

const char* kHead = "<?xml version='1.0'?>\n<XMI xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'><XMI.content>";
const char* kTail = "</XMI.content></XMI>";

// Reads the bytes into a fresh extent: the snapshot of what it made, or the
// failure.
std::string readBytes(const std::string& bytes, std::string& reason) {
  std::string path = tempPath("warned.xmi");
  writeFile(path, bytes);
  int y = freshExtent();
  int first = xmi::internalize(0, path.c_str(), y, reason);
  std::remove(path.c_str());
  if (first <= 0) return "failed " + std::to_string(first) + ": " + reason;
  return snapshot(outermost(y));
}

TEST(Warnings, AreLinesWithTheirPositionClearedWhenAReadStarts) {
  w::clear();
  EXPECT_STREQ(ModelRepository_lastWarnings(), "");
  w::add(58, 11, "text where only elements belong, read past: '`'");
  w::add("a note without position\nover two lines");
  EXPECT_EQ(w::count(), 2u);
  EXPECT_STREQ(ModelRepository_lastWarnings(),
               "58:11: text where only elements belong, read past: '`'\n"
               "a note without position over two lines\n");
  w::clear();
  EXPECT_STREQ(ModelRepository_lastWarnings(), "");
  EXPECT_EQ(w::count(), 0u);
}

TEST(Warnings, AreKeptPerThread) {
  w::clear();
  w::add(1, 1, "mine");
  std::string theirs;
  std::thread([&] {
    w::add(2, 2, "theirs");
    theirs = ModelRepository_lastWarnings();
  }).join();
  EXPECT_EQ(theirs, "2:2: theirs\n");
  EXPECT_STREQ(ModelRepository_lastWarnings(), "1:1: mine\n");
}

TEST(Warnings, PastTheBoundAreOnlyCounted) {
  w::clear();
  for (size_t i = 0; i < w::kKept + 5; ++i) w::add(uint32_t(i + 1), 1, "stray");
  EXPECT_EQ(w::kept().size(), w::kKept);
  EXPECT_EQ(w::count(), w::kKept + 5);
  std::string text = ModelRepository_lastWarnings();
  EXPECT_NE(text.find("1000:1: stray\nand 5 more warnings\n"), std::string::npos) << text.substr(text.size() - 60);
  w::clear();
}

}  // namespace

namespace {

// Text where only elements belong is read past, one warning a run of it,
// at its first character: the model is the one the file makes without it.
TEST(Warnings, StrayTextIsReadPastWithItsLine) {
  struct Case {
    const char* name;
    const char* body;   // the content, its first line the document's third
    const char* clean;  // the same without the stray text
    const char* warnings;
  };
  const Case cases[] = {
      {"between the elements of a link",
       "\n<Model:Class xmi.id='a' name='A'>\n <Model:GeneralizableElement.supertypes>\n  <Model:Class xmi.idref='b'/>`\n"
       " </Model:GeneralizableElement.supertypes>\n</Model:Class><Model:Class xmi.id='b' name='B'/>",
       "\n<Model:Class xmi.id='a' name='A' supertypes='b'/><Model:Class xmi.id='b' name='B'/>",
       "5:31: text where only elements belong, read past: '`'\n"},
      {"in an element", "\n<Model:Class xmi.id='c'>stray</Model:Class>", "<Model:Class xmi.id='c'/>",
       "3:25: text where only elements belong, read past: 'stray'\n"},
      {"in contents, on a line of its own",
       "\n<Model:Package xmi.id='p'><Model:Namespace.contents>\n    x y\n  <Model:Class xmi.id='c'/>\n"
       "</Model:Namespace.contents></Model:Package>",
       "<Model:Package xmi.id='p'><Model:Namespace.contents><Model:Class xmi.id='c'/></Model:Namespace.contents>"
       "</Model:Package>",
       "4:5: text where only elements belong, read past: 'x y'\n"},
      {"in XMI.content, and CR LF line ends, twice",
       "\r\n<Model:Class xmi.id='c'/> ;\r\n<Model:Class xmi.id='d'>\r\n  #\r\n</Model:Class>",
       "<Model:Class xmi.id='c'/><Model:Class xmi.id='d'/>",
       "3:27: text where only elements belong, read past: ';'\n"
       "5:3: text where only elements belong, read past: '#'\n"},
      {"beside a multiplicity's fields",
       "<Model:Attribute xmi.id='a'><Model:StructuralFeature.multiplicity>0..1<XMI.field>0</XMI.field><XMI.field>1"
       "</XMI.field><XMI.field>false</XMI.field><XMI.field>false</XMI.field></Model:StructuralFeature.multiplicity>"
       "</Model:Attribute>",
       "<Model:Attribute xmi.id='a'><Model:StructuralFeature.multiplicity><XMI.field>0</XMI.field><XMI.field>1"
       "</XMI.field><XMI.field>false</XMI.field><XMI.field>false</XMI.field></Model:StructuralFeature.multiplicity>"
       "</Model:Attribute>",
       "2:139: text where only elements belong, read past: '0..1'\n"},
      {"long, shown cut", "<Model:Class xmi.id='c'>0123456789012345678901234567890123456789and more</Model:Class>",
       "<Model:Class xmi.id='c'/>",
       "2:97: text where only elements belong, read past: '0123456789012345678901234567890123456789...'\n"},
      {"a value as text stays a value, without warning",
       "<Model:Class xmi.id='c'><Model:ModelElement.name>N</Model:ModelElement.name></Model:Class>",
       "<Model:Class xmi.id='c' name='N'/>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason, cleanReason;
    std::string read = readBytes(std::string(kHead) + c.body + kTail, reason);
    std::string warned = ModelRepository_lastWarnings();
    EXPECT_EQ(read, readBytes(std::string(kHead) + c.clean + kTail, cleanReason)) << reason << cleanReason;
    EXPECT_EQ(warned, c.warnings);
    EXPECT_STREQ(ModelRepository_lastWarnings(), "") << "the clean read cleared them";
  }
}

// The MOF 1.4 Model with a stray character after a link's element, as the
// copy its makers publish has: the same 303 elements, one warning.
TEST(Warnings, TheMof14ModelWithAStrayCharacterReadsWithOneWarning) {
  std::string bytes = readFile(sharedXmiPath("mof-1.4-model.xmi"));
  size_t at = 0;
  for (int line = 1; line < 57; ++line) at = bytes.find('\n', at) + 1;
  size_t end = bytes.find('\n', at);
  ASSERT_EQ(bytes.substr(at, end - at), "            <Model:Package xmi.idref = 'a9'/>");
  std::string stray = bytes.substr(0, end) + "`" + bytes.substr(end);
  std::string reason, cleanReason;
  std::string read = readBytes(stray, reason);
  EXPECT_STREQ(ModelRepository_lastWarnings(), "57:46: text where only elements belong, read past: '`'\n");
  EXPECT_EQ(read, readBytes(bytes, cleanReason)) << reason << cleanReason;
  EXPECT_STREQ(ModelRepository_lastWarnings(), "");
}

}  // namespace
