// The one seam between korvel and the outside world. Tests put a model of the
// kernel's control device behind it; the real one is a few lines over the calls.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace korvel {

// Each call returns what the system call returns, or -errno on failure.
class System {
 public:
  virtual int open(const char* path, int flags) = 0;
  virtual int ioctl(int fd, unsigned long request, void* record) = 0;
  virtual int close(int fd) = 0;
  virtual long write(int fd, const void* data, std::size_t size) = 0;

 protected:
  ~System() = default;  // never deleted through the seam
};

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
inline long call3(long number, long a, long b, long c) {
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
#undef KORVEL_CALL3

// The running kernel. Its requests and writes are defined here, where the command layer
// makes them through ioctlThrough and writeThrough.
class RealSystem final : public System {
 public:
  int open(const char* path, int flags) override;
  int ioctl(int fd, unsigned long request, void* record) override {
    return static_cast<int>(
        call3(SYS_ioctl, fd, static_cast<long>(request), reinterpret_cast<long>(record)));
  }
  int close(int fd) override;
  long write(int fd, const void* data, std::size_t size) override {
    return call3(SYS_write, fd, reinterpret_cast<long>(data), static_cast<long>(size));
  }
};

// The seam that main runs korvel on.
extern RealSystem kernel;

// A request and a write through the seam. On the kernel they trap in place, known by the
// seam's address alone: a look into the seam's table would read the table's page after
// every system call, a page that a row would pay a refill for each time (hot.hpp).
inline int ioctlThrough(System& system, int fd, unsigned long request, void* record) {
  if (&system == &kernel) return kernel.ioctl(fd, request, record);
  return system.ioctl(fd, request, record);
}
inline long writeThrough(System& system, int fd, const void* data, std::size_t size) {
  if (&system == &kernel) return kernel.write(fd, data, size);
  return system.write(fd, data, size);
}

}  // namespace korvel
