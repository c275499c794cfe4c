#include "errnos.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "system.hpp"

namespace korvel {
namespace {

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
// most from 35 up (arch/mips/include/uapi/asm/errno.h), and PowerPC's EDEADLOCK
// (arch/powerpc/include/uapi/asm/errno.h). A number that the ABI leaves undefined, or
// whose name has no text elsewhere, prints as the number.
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
#if defined(__powerpc__)
    {58, "resource deadlock avoided"},  // EDEADLOCK, a number of its own on PowerPC
#else
    {58, "errno 58"},
#endif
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
