#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "errnos.hpp"
#include "format.hpp"
#include "numbers.hpp"
#include "system.hpp"
#include "utf8.hpp"

namespace korvel {
namespace {

TEST(Format, Directives) {
  struct Case {
    Buffer got;
    std::string_view want;
  } cases[] = {
      {format("%-4d|", {5}), "5   |"},
      {format("%-4d|", {12345}), "12345|"},
      {format("%-2d|", {7u}), "7 |"},
      {format("%3d|", {5}), "  5|"},
      {format("%3d|", {1234}), "1234|"},
      {format("%d", {-5}), "-5"},
      {format("%d", {std::numeric_limits<std::int64_t>::min()}), "-9223372036854775808"},
      {format("%d", {std::numeric_limits<std::uint32_t>::max()}), "4294967295"},
      {format("%d", {std::uint64_t{1} << 32}), "4294967296"},
      {format("%d", {std::int64_t{-1} << 32}), "-4294967296"},
      {format("%d", {std::uint64_t{42949672959}}), "42949672959"},
      {format("%d", {std::uint64_t{10000000000000000000u}}), "10000000000000000000"},
      {format("%d", {std::numeric_limits<std::uint64_t>::max()}), "18446744073709551615"},
      {format("%d", {std::numeric_limits<std::int64_t>::max()}), "9223372036854775807"},
      {format("%02x %02x %02x", {10u, 255u, 0u}), "0a ff 00"},
      {format("%-4s|", {"INT"}), "INT |"},
      {format("%-4s|", {"IEC958"}), "IEC958|"},
      {format("%s: %v", {"open", Buffer("no such device")}), "open: no such device"},
      {format("100%% of %s", {"it"}), "100% of it"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got.view(), c.want);
}

// Widths count code points; a byte that is not valid UTF-8 counts as one.
TEST(Format, WidthsCountCodePoints) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t codePoints;
  } cases[] = {
      {"ascii", "Master", 6},
      {"two-byte", "Lautst\xc3\xa4rke", 10},
      {"three-byte", "\xe2\x82\xac", 1},
      {"four-byte", "\xf0\x9f\x8e\xb5", 1},
      {"lone continuation", "\x80", 1},
      {"invalid lead", "\xff\xfe", 2},
      {"overlong slash", "\xc0\xaf", 2},
      {"overlong three-byte", "\xe0\x80\xaf", 3},
      {"surrogate", "\xed\xa0\x80", 3},
      {"above U+10FFFF", "\xf4\x90\x80\x80", 4},
      {"cut short", "a\xe2\x82", 3},
      {"largest", "\xf4\x8f\xbf\xbf", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codePointCount(c.text), c.codePoints) << c.name;
    std::string padded(format("%-8s|", {c.text}).view());
    std::size_t fill = c.codePoints < 8 ? 8 - c.codePoints : 0;
    EXPECT_EQ(padded, c.text + std::string(fill, ' ') + "|") << c.name;
  }
}

TEST(Decimal, Readers) {
  using std::nullopt;
  struct Case {
    const char* text;
    std::optional<std::uint32_t> u32;
    std::optional<std::int32_t> i32;
    std::optional<std::int64_t> i64;
  } cases[] = {
      {"0", 0, 0, 0},
      {"007", 7, 7, 7},
      {"+12", nullopt, 12, 12},
      {"-1", nullopt, -1, -1},
      {"-0", nullopt, 0, 0},
      {"4294967295", 4294967295u, nullopt, 4294967295},
      {"4294967296", nullopt, nullopt, 4294967296},
      {"2147483647", 2147483647u, 2147483647, 2147483647},
      {"2147483648", 2147483648u, nullopt, 2147483648},
      {"-2147483648", nullopt, -2147483648, -2147483648},
      {"-2147483649", nullopt, nullopt, -2147483649},
      {"9223372036854775807", nullopt, nullopt, 9223372036854775807},
      {"9223372036854775808", nullopt, nullopt, nullopt},
      {"-9223372036854775808", nullopt, nullopt, std::numeric_limits<std::int64_t>::min()},
      {"-9223372036854775809", nullopt, nullopt, nullopt},
      {"", nullopt, nullopt, nullopt},
      {"+", nullopt, nullopt, nullopt},
      {"-", nullopt, nullopt, nullopt},
      {"+-1", nullopt, nullopt, nullopt},
      {"--1", nullopt, nullopt, nullopt},
      {" 1", nullopt, nullopt, nullopt},
      {"1 ", nullopt, nullopt, nullopt},
      {"12abc", nullopt, nullopt, nullopt},
      {"0x10", nullopt, nullopt, nullopt},
      {"1e3", nullopt, nullopt, nullopt},
      {"\xd9\xa1", nullopt, nullopt, nullopt},  // an Arabic-Indic digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readUnsigned32(c.text), c.u32) << '"' << c.text << '"';
    EXPECT_EQ(readSigned32(c.text), c.i32) << '"' << c.text << '"';
    EXPECT_EQ(readSigned64(c.text), c.i64) << '"' << c.text << '"';
  }
}

TEST(CaseFolding, SimpleFoldingOverUtf8) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"on", "ON", true},
      {"True", "tRUE", true},
      {"on", "o", false},
      // The edges of the letters and the bytes beside them, 0x20 apart as the pairs are.
      {"A", "a", true},
      {"Z", "z", true},
      {"@", "`", false},
      {"[", "{", false},
      {"", "", true},
      {"\xc3\x84rger", "\xc3\xa4RGER", true},  // Ä, ä
      {"\xce\xa3", "\xcf\x82", true},          // Σ and final ς fold to σ
      {"\xe2\x84\xaa", "k", true},             // the Kelvin sign folds to k
      {"\xc5\xbf", "S", true},                 // long s
      {"\xe1\xba\x9e", "\xc3\x9f", true},      // ẞ folds to ß (status S)
      {"Stra\xc3\x9f"
       "e",
       "STRASSE", false},        // ß to ss is full folding only
      {"\xc4\xb0", "i", false},  // İ folds only in Turkish or fully
      {"\xff", "\xfe", true},    // both are U+FFFD
      {"\xff", "\xef\xbf\xbd", true},
      {"a\xff", "A", false},
      {"\xd0\x93\xd1\x80\xd0\xbe\xd0\xbc", "\xd0\xb3\xd0\xa0\xd0\x9e\xd0\x9c", true},  // Гром
      // The table holds runs; every other code point of Latin Extended-A folds.
      {"\xc4\x80", "\xc4\x81", true},                  // Ā, ā: a run's first
      {"\xc4\xae", "\xc4\xaf", true},                  // Į, į: its last
      {"\xc4\x81", "\xc4\x82", false},                 // ā, Ă: between its members
      {"\xc4\xb1", "I", false},                        // dotless ı: no fold, past the run
      {"\xea\xad\xb0", "\xe1\x8e\xa0", true},          // Cherokee ꭰ to Ꭰ, far below
      {"\xf0\x9e\xa4\x80", "\xf0\x9e\xa4\xa2", true},  // Adlam, the last run
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equalIgnoringCase(c.a, c.b), c.equal) << c.a << " ~ " << c.b;
    EXPECT_EQ(equalIgnoringCase(c.b, c.a), c.equal) << c.b << " ~ " << c.a;
  }
}

// The numbers below 35 are the same on every ABI; the others are named as the C
// library of this build's ABI numbers them, which is the kernel's numbering.
TEST(ErrnoText, LinuxDescriptionsInLowerCase) {
  struct Case {
    int number;
    const char* text;
  } cases[] = {
      {1, "operation not permitted"},
      {2, "no such file or directory"},
      {5, "input/output error"},
      {6, "no such device or address"},
      {12, "cannot allocate memory"},
      {13, "permission denied"},
      {16, "device or resource busy"},
      {19, "no such device"},
      {22, "invalid argument"},
      {25, "inappropriate ioctl for device"},
      {28, "no space left on device"},
      {34, "numerical result out of range"},
      {EDEADLK, "resource deadlock avoided"},
      {ENAMETOOLONG, "file name too long"},
      {ENOSYS, "function not implemented"},
      {ELOOP, "too many levels of symbolic links"},
      {EAGAIN, "resource temporarily unavailable"},
      {EWOULDBLOCK, "resource temporarily unavailable"},
      {ENOMSG, "no message of desired type"},
      {ENOCSI, "no CSI structure available"},
      {EDOTDOT, "RFS specific error"},
      {EMSGSIZE, "message too long"},
      {EOPNOTSUPP, "operation not supported"},
      {ETIMEDOUT, "connection timed out"},
      {EDQUOT, "disk quota exceeded"},
      {EHWPOISON, "memory page has hardware error"},
      {0, "errno 0"},
      {-3, "errno -3"},
  };
  for (const Case& c : cases) EXPECT_EQ(errnoText(c.number).view(), c.text) << c.number;
}

// The numbers as this ABI's kernel gives them, where MIPS's differ from the others':
// most from 35 up (arch/mips/include/uapi/asm/errno.h). A number that the ABI leaves
// undefined, or whose name has no text elsewhere, prints as the number.
TEST(ErrnoText, TheAbisOwnNumbers) {
  struct Case {
    int number;
    const char* text;
  } cases[] = {
#if defined(__mips__)
    {35, "no message of desired type"},
    {40, "level 3 reset"},
    {43, "no CSI structure available"},
    {45, "resource deadlock avoided"},
    {56, "resource deadlock avoided"},  // EDEADLOCK, a number of its own on MIPS
    {73, "RFS specific error"},
    {78, "file name too long"},
    {89, "function not implemented"},
    {90, "too many levels of symbolic links"},
    {97, "message too long"},
    {122, "operation not supported"},
    {133, "transport endpoint is already connected"},
    {145, "connection timed out"},
    {168, "memory page has hardware error"},
    {1133, "disk quota exceeded"},
    {47, "errno 47"},
    {58, "errno 58"},
    {100, "errno 100"},
    {119, "errno 119"},
    {136, "errno 136"},
    {141, "errno 141"},  // EINIT, which only MIPS names
    {142, "errno 142"},  // EREMDEV, the same
    {152, "errno 152"},
    {157, "errno 157"},
    {169, "errno 169"},
    {1132, "errno 1132"},
    {1134, "errno 1134"},
#else
    {35, "resource deadlock avoided"},
    {40, "too many levels of symbolic links"},
    {42, "no message of desired type"},
    {50, "no CSI structure available"},
    {73, "RFS specific error"},
    {90, "message too long"},
    {95, "operation not supported"},
    {122, "disk quota exceeded"},
    {133, "memory page has hardware error"},
    {41, "errno 41"},
    {58, "errno 58"},
    {134, "errno 134"},
    {1133, "errno 1133"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(errnoText(c.number).view(), c.text) << c.number;
}

// The running kernel's numbers, through the real system: under user-mode qemu, those
// of the emulated ABI.
TEST(ErrnoText, TheRunningKernelsNumbers) {
  std::string dir = testing::TempDir() + "korvel-errno.XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr) << dir;
  const std::string loop = dir + "/loop";
  ASSERT_EQ(symlink("loop", loop.c_str()), 0) << loop;
  struct Case {
    const char* name;
    std::string path;
    int number;
    const char* text;
  } cases[] = {
      {"a link to itself", loop, ELOOP, "too many levels of symbolic links"},
      {"a name of 256 bytes", dir + "/" + std::string(256, 'n'), ENAMETOOLONG,
       "file name too long"},
      {"absent", dir + "/absent", ENOENT, "no such file or directory"},
  };
  RealSystem system;
  for (const Case& c : cases) {
    int fd = system.open(c.path.c_str(), O_RDWR);
    EXPECT_EQ(fd, -c.number) << c.name;
    EXPECT_EQ(errnoText(-fd).view(), c.text) << c.name;
  }
  unlink(loop.c_str());
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace korvel
