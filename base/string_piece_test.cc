/*
 * Exercises base::StringPiece as a view over bytes it does not own: construction from null, from C
 * strings and from std::string, copying out, and forward and reverse searches for substrings,
 * single bytes and byte sets. It also covers substr clamping, comparison and stream output. Each
 * search test builds a table of (result, expected) pairs whose calls all run while the table is
 * initialised, then one loop compares them and reports the failing index. The cases pin edge
 * behaviour that callers rely on: positions at or past the end, empty needles and sets, embedded
 * NULs and bytes of 0x80 and above.
 */
#include "base/string_piece.h"

#include <sstream>
#include <string>

#include "base/basictypes.h"
#include "gtest/gtest.h"

namespace base {
namespace {

// Short alias so the case tables below fit one case per line.
const StringPiece::size_type npos = StringPiece::npos;

// A null C string gives a zero-length view; copying it out empties the target, while appending
// leaves the target as it was.
TEST(StringPieceTest, NullPointerMakesAnEmptyView) {
  const char* null_str = NULL;
  StringPiece piece(null_str);
  EXPECT_TRUE(piece.empty());
  EXPECT_EQ(0u, piece.size());

  std::string target = "old";
  piece.CopyToString(&target);
  EXPECT_EQ("", target);
  target = "old";
  piece.AppendToString(&target);
  EXPECT_EQ("old", target);
}

TEST(StringPieceTest, ConstructionAndCopyingOut) {
  // The explicit length keeps the embedded NUL; the view then points at the string's own buffer
  // (the same data() pointer) and counts all three bytes.
  const std::string source("a\0b", 3);
  StringPiece piece(source);
  EXPECT_EQ(source.data(), piece.data());
  EXPECT_EQ(3u, piece.length());
  EXPECT_EQ('\0', piece[1]);
  EXPECT_EQ(piece.begin() + 3, piece.end());

  std::string target = "xyz";
  StringPiece("bc").AppendToString(&target);
  EXPECT_EQ("xyzbc", target);
  // CopyToString replaces the target's contents, whereas AppendToString above added to them.
  StringPiece("q").CopyToString(&target);
  EXPECT_EQ("q", target);

  // From a C string the length counts up to the terminating NUL, so "hello" gives 5.
  EXPECT_EQ(5u, StringPiece("hello").length());
}

TEST(StringPieceTest, Copy) {
  StringPiece piece("abcd");
  char buf[8] = "-------";
  // copy(buf, n, pos) writes min(n, size - pos) bytes starting at pos and adds no NUL: copying 2
  // from position 1 puts "bc" over the first two dashes and leaves the rest, so the buffer reads
  // "bc-----".
  EXPECT_EQ(2u, piece.copy(buf, 2, 1));
  EXPECT_EQ("bc-----", std::string(buf));
  // Only one byte remains from position 3 of "abcd", so a request for 10 copies just 'd' into
  // buf[0].
  EXPECT_EQ(1u, piece.copy(buf, 10, 3));
  EXPECT_EQ('d', buf[0]);
  // A position equal to the size is the end of the view: nothing is copied and the count is 0.
  EXPECT_EQ(0u, piece.copy(buf, 10, 4));
  EXPECT_EQ(0u, piece.copy(buf, 10, 5));  // a position past the end copies nothing
  EXPECT_EQ('d', buf[0]);
}

// An empty needle is found at any start up to the size ("abc" from 3 gives 3) and at no start
// beyond it; a needle longer than what remains, as "bc" from 2, is never found.
TEST(StringPieceTest, FindSubstringAndCharacter) {
  StringPiece abc("abc");
  StringPiece empty;
  // Every got value is computed when the array is initialised, before the loop checks any of them.
  struct Case {
    StringPiece::size_type got, want;
  } cases[] = {
      {abc.find(StringPiece(""), 0), 0},
      {abc.find(StringPiece(""), 3), 3},
      {abc.find(StringPiece(""), 4), npos},
      {abc.find(StringPiece("x"), 3), npos},
      {abc.find(StringPiece("bc"), 0), 1},
      {abc.find(StringPiece("bc"), 2), npos},
      {abc.find(StringPiece("abcd"), 0), npos},
      {abc.find(StringPiece(""), npos), npos},
      {empty.find(StringPiece(""), 0), 0},
      {empty.find(StringPiece("a"), 0), npos},
      {abc.find('c', 0), 2},
      {abc.find('c', 3), npos},
      {abc.find('a', 1), npos},
      {empty.find('a', 0), npos},
      {abc.find_first_of('b', 0), 1},
  };
  for (size_t i = 0; i < arraysize(cases); ++i) {
    EXPECT_EQ(cases[i].want, cases[i].got) << "case " << i;
  }
}

// rfind(needle, pos) gives the last match starting at or before pos, with pos clamped to the size:
// the empty needle in "abcd" from 10 gives 4, and "ab" in "abab" from 1 gives 0 because the match
// at 2 starts too late.
TEST(StringPieceTest, ReverseFind) {
  StringPiece abcd("abcd");
  StringPiece abab("abab");
  StringPiece empty;
  struct Case {
    StringPiece::size_type got, want;
  } cases[] = {
      {abcd.rfind(StringPiece(""), 10), 4},
      {abcd.rfind(StringPiece(""), 2), 2},
      {abcd.rfind(StringPiece("abcde"), npos), npos},
      {abab.rfind(StringPiece("ab"), npos), 2},
      {abab.rfind(StringPiece("ab"), 1), 0},
      {abab.rfind(StringPiece("ab"), 2), 2},
      {abab.rfind(StringPiece("ba"), 0), npos},
      {abab.rfind(StringPiece("abab"), 0), 0},
      {empty.rfind(StringPiece(""), npos), 0},
      {abab.rfind('b', npos), 3},
      {abab.rfind('b', 2), 1},
      {abab.rfind('a', 0), 0},
      {abab.rfind('b', 0), npos},
      {empty.rfind('a', npos), npos},
      {abab.find_last_of('a', npos), 2},
  };
  for (size_t i = 0; i < arraysize(cases); ++i) {
    EXPECT_EQ(cases[i].want, cases[i].got) << "case " << i;
  }
}

// With an empty set, the not-of searches return the start position itself while it is inside the
// view, and the of-searches never match.
TEST(StringPieceTest, SetSearches) {
  StringPiece abcd("abcd");
  StringPiece empty;
  StringPiece no_set("");
  // The trailing 0 ends each array so the C-string constructor stops there, giving views of four
  // and two bytes; the cases below check that bytes of 0x80 and above match as set members like
  // any other byte.
  const char high_bytes[] = {'a', static_cast<char>(0x80), 'b', static_cast<char>(0xff), 0};
  StringPiece high(high_bytes);
  const char high_set_bytes[] = {static_cast<char>(0xff), static_cast<char>(0x80), 0};
  StringPiece high_set(high_set_bytes);
  struct Case {
    StringPiece::size_type got, want;
  } cases[] = {
      // Empty set.
      {abcd.find_first_not_of(no_set, 2), 2},
      {abcd.find_first_not_of(no_set, 4), npos},
      {abcd.find_last_not_of(no_set, npos), 3},
      {abcd.find_last_not_of(no_set, 1), 1},
      {empty.find_first_not_of(no_set, 0), npos},
      {empty.find_last_not_of(no_set, npos), npos},
      {abcd.find_first_of(no_set, 0), npos},
      {abcd.find_last_of(no_set, npos), npos},
      // One byte.
      {abcd.find_first_of(StringPiece("c"), 0), 2},
      {abcd.find_last_of(StringPiece("a"), npos), 0},
      {abcd.find_first_not_of(StringPiece("a"), 0), 1},
      {abcd.find_last_not_of(StringPiece("d"), npos), 2},
      // Several bytes, duplicates included.
      {abcd.find_first_of(StringPiece("dcc"), 0), 2},
      {abcd.find_first_of(StringPiece("dc"), 4), npos},
      {abcd.find_last_of(StringPiece("ab"), npos), 1},
      {abcd.find_last_of(StringPiece("cd"), 1), npos},
      {abcd.find_first_not_of(StringPiece("ba"), 0), 2},
      {abcd.find_first_not_of(StringPiece("abcd"), 0), npos},
      {abcd.find_last_not_of(StringPiece("dc"), npos), 1},
      {abcd.find_last_not_of(StringPiece("abcd"), npos), npos},
      {empty.find_first_of(StringPiece("ab"), 0), npos},
      {empty.find_last_not_of(StringPiece("ab"), npos), npos},
      // Bytes of 0x80 and above.
      {high.find_first_of(high_set, 0), 1},
      {high.find_last_of(high_set, npos), 3},
      {high.find_first_not_of(high_set, 1), 2},
      {high.find_first_of(StringPiece(high_bytes + 3, 1), 0), 3},
      // Character forms of the not-of searches.
      {abcd.find_first_not_of('a', 0), 1},
      {StringPiece("aaa").find_first_not_of('a', 0), npos},
      {abcd.find_last_not_of('d', npos), 2},
      {StringPiece("aaa").find_last_not_of('a', npos), npos},
  };
  for (size_t i = 0; i < arraysize(cases); ++i) {
    EXPECT_EQ(cases[i].want, cases[i].got) << "case " << i;
  }
}

// A start past the end is clamped to the size, giving an empty view that points just past the last
// byte; a length beyond the rest is cut to what remains, so substr(3, 5) is "d".
TEST(StringPieceTest, Substr) {
  StringPiece abcd("abcd");
  StringPiece past = abcd.substr(10, 2);
  EXPECT_TRUE(past.empty());
  EXPECT_EQ(abcd.data() + 4, past.data());
  EXPECT_EQ(StringPiece("bcd"), abcd.substr(1, npos));
  EXPECT_EQ(StringPiece("bc"), abcd.substr(1, 2));
  EXPECT_EQ(StringPiece("d"), abcd.substr(3, 5));
}

// Equality compares bytes, not pointers, embedded NULs included, and a default view equals "".
// Ordering treats bytes as unsigned, so 0x80 sorts after 0x7f, and a proper prefix sorts first.
TEST(StringPieceTest, EqualityAndOrder) {
  std::string first("ab"), second("ab");
  EXPECT_TRUE(StringPiece(first) == StringPiece(second));
  EXPECT_FALSE(StringPiece("ab") == StringPiece("abc"));
  EXPECT_TRUE(StringPiece() == StringPiece(""));
  EXPECT_TRUE(StringPiece("a\0b", 3) == StringPiece(std::string("a\0b", 3)));
  EXPECT_FALSE(StringPiece("a\0b", 3) == StringPiece("a\0c", 3));
  EXPECT_TRUE(StringPiece("ab") < StringPiece("abc"));
  EXPECT_TRUE(StringPiece("a\x80") > StringPiece("a\x7f"));
}

// The width of 10 and fill '*' set on the stream leave no mark: the output is exactly the three
// bytes, NUL included.
TEST(StringPieceTest, StreamWritesEveryByte) {
  std::ostringstream out;
  out.width(10);
  out.fill('*');
  out << StringPiece("a\0b", 3);
  EXPECT_EQ(std::string("a\0b", 3), out.str());
}

}  // namespace
}  // namespace base
