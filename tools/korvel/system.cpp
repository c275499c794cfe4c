#include "system.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace korvel {

namespace {

// A system call of three arguments: its result, or -errno. Where the calling convention
// is known it is made directly, since every row of a listing pays it three times and the
// C library's wrappers of ioctl and write add their own work and an errno to read back
// (and ioctl a conversion table of requests that no control request needs).
long call3(long number, long a, long b, long c) {
#if defined(__arm__)
  register long r7 asm("r7") = number;
  register long r0 asm("r0") = a;
  register long r1 asm("r1") = b;
  register long r2 asm("r2") = c;
  asm volatile("svc 0" : "+r"(r0) : "r"(r7), "r"(r1), "r"(r2) : "memory");
  return r0;
#elif defined(__aarch64__)
  register long x8 asm("x8") = number;
  register long x0 asm("x0") = a;
  register long x1 asm("x1") = b;
  register long x2 asm("x2") = c;
  asm volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2) : "memory");
  return x0;
#elif defined(__x86_64__)
  long r;
  asm volatile("syscall" : "=a"(r) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
  return r;
#elif defined(__riscv)
  register long a7 asm("a7") = number;
  register long a0 asm("a0") = a;
  register long a1 asm("a1") = b;
  register long a2 asm("a2") = c;
  asm volatile("ecall" : "+r"(a0) : "r"(a7), "r"(a1), "r"(a2) : "memory");
  return a0;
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
