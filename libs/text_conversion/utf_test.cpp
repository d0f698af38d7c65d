// The conversion contract: the size query and the conversion agree, pairs
// and lone halves convert as documented, and malformed UTF-8 never makes the
// decoder write more units than it was given bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_conversion.h"

namespace {

std::string to_utf8(const std::u16string& units) {
  const auto* src = reinterpret_cast<const uint16_t*>(units.data());
  const int n = UTF16toUTF8(nullptr, src, static_cast<int>(units.size()));
  // Guard bytes after the reported size must stay untouched.
  std::string out(static_cast<size_t>(n) + 4, '#');
  UTF16toUTF8(out.data(), src, static_cast<int>(units.size()));
  EXPECT_EQ(out.substr(static_cast<size_t>(n)), "####");
  out.resize(static_cast<size_t>(n));
  return out;
}

std::u16string to_utf16(const std::string& bytes) {
  std::vector<uint16_t> out(bytes.size() + 4, 0xBEEF);
  const int n = UTF8toUTF16(out.data(), bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_LE(n, static_cast<int>(bytes.size()));
  for (size_t i = static_cast<size_t>(n); i < out.size(); ++i) EXPECT_EQ(out[i], 0xBEEF);
  return std::u16string(out.begin(), out.begin() + n);
}

struct Sample {
  std::u16string units;
  std::string bytes;
};

TEST(TextConversion, EncodesAndDecodesBothWays) {
  const Sample samples[] = {
      {u"A", "A"},
      {u"\u00e9", "\xc3\xa9"},
      {u"\u20ac", "\xe2\x82\xac"},
      {u"\uffff", "\xef\xbf\xbf"},
      {u"\U0001F600", "\xf0\x9f\x98\x80"},  // a pair is one four-byte character
      {std::u16string(1, u'\0'), "\xc0\x80"},  // NUL in its two-byte form
      {u"a\u00e9\U0001F600z", "a\xc3\xa9\xf0\x9f\x98\x80z"},
  };
  for (const Sample& s : samples) {
    EXPECT_EQ(to_utf8(s.units), s.bytes);
    EXPECT_EQ(to_utf16(s.bytes), s.units);
  }
}

TEST(TextConversion, LoneSurrogatesKeepTheirValue) {
  EXPECT_EQ(to_utf8(std::u16string(1, char16_t(0xD83D))), "\xed\xa0\xbd");
  EXPECT_EQ(to_utf8(std::u16string(1, char16_t(0xDE00))), "\xed\xb8\x80");
  // Six-byte pairs, as Java writes characters outside the BMP, decode to both units.
  EXPECT_EQ(to_utf16("\xed\xa0\xbd\xed\xb8\x80"), u"\U0001F600");
}

TEST(TextConversion, MalformedBytesBecomeReplacements) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"\x80", u"\ufffd"},                  // stray continuation
      {"\xc3", u"\ufffd"},                  // truncated two-byte form
      {"\xe2\x82", u"\ufffd\ufffd"},        // truncated three-byte form
      {"\xe2(a", u"\ufffd(a"},              // continuation missing
      {"\xff\xfe", u"\ufffd\ufffd"},        // bytes that start nothing
      {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},  // above U+10FFFF
  };
  for (const auto& [bytes, units] : cases) EXPECT_EQ(to_utf16(bytes), units) << bytes;
}

TEST(TextConversion, EmptyAndInvalidArgumentsGiveNothing) {
  const uint16_t unit = 'A';
  uint16_t out = 0;
  EXPECT_EQ(UTF16toUTF8(nullptr, &unit, 0), 0);
  EXPECT_EQ(UTF16toUTF8(nullptr, &unit, -1), 0);
  EXPECT_EQ(UTF16toUTF8(nullptr, nullptr, 1), 0);
  EXPECT_EQ(UTF8toUTF16(&out, "A", 0), 0);
  EXPECT_EQ(UTF8toUTF16(&out, nullptr, 1), 0);
  EXPECT_EQ(UTF8toUTF16(nullptr, "A", 1), 0);
}

}  // namespace
