// The warnings of a read (repository/warnings.hpp) as interchange code
// gives them and callers get them through ModelRepository_lastWarnings.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "repository_extensions.h"
#include "warnings.hpp"

namespace w = repo::warnings;

namespace {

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
