#include "system.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace korvel {

namespace {

// The register of the call's number, of its three arguments (the first also takes the
// result) and the instruction that traps, as each machine's calling convention has them.
// The trap is an asm template, which takes no parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define KORVEL_CALL3(trap, numberReg, aReg, bReg, cReg)               \
  register long n asm(numberReg) = number;                            \
  register long r asm(aReg) = a;                                      \
  register long b1 asm(bReg) = b;                                     \
  register long c1 asm(cReg) = c;                                     \
  asm volatile(trap : "+r"(r) : "r"(n), "r"(b1), "r"(c1) : "memory"); \
  return r
// NOLINTEND(bugprone-macro-parentheses)

// A system call of three arguments: its result, or -errno. Where the calling convention
// is known it is made directly, since every row of a listing pays it three times and the
// C library's wrappers of ioctl and write add their own work and an errno to read back
// (and ioctl a conversion table of requests that no control request needs).
long call3(long number, long a, long b, long c) {
#if defined(__arm__)
  KORVEL_CALL3("svc 0", "r7", "r0", "r1", "r2");
#elif defined(__aarch64__)
  KORVEL_CALL3("svc 0", "x8", "x0", "x1", "x2");
#elif defined(__riscv)
  KORVEL_CALL3("ecall", "a7", "a0", "a1", "a2");
#elif defined(__x86_64__)
  long r;
  asm volatile("syscall" : "=a"(r) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
  return r;
#else
  // Any other machine (MIPS, which flags an error apart from the result, among them)
  // through the C library's generic call.
  long r = syscall(number, a, b, c);
  return r < 0 ? -errno : r;
#endif
}

}  // namespace

int RealSystem::open(const char* path, int flags) {
  int fd = ::open(path, flags);
  return fd < 0 ? -errno : fd;
}

int RealSystem::ioctl(int fd, unsigned long request, void* record) {
  return static_cast<int>(
      call3(SYS_ioctl, fd, static_cast<long>(request), reinterpret_cast<long>(record)));
}

int RealSystem::close(int fd) { return ::close(fd) < 0 ? -errno : 0; }

long RealSystem::write(int fd, const void* data, std::size_t size) {
  return call3(SYS_write, fd, reinterpret_cast<long>(data), static_cast<long>(size));
}

}  // namespace korvel
