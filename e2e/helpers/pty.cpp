// Board helper of the completion test: runs a command on a new pseudo terminal, so
// that bash reads it through readline as from a keyboard, and copies what the
// terminal shows to standard output. Standard input holds the keys; they are typed
// in chunks that each end in MARK's key, the next chunk only once the terminal has
// shown MARK as often as chunks were typed, plus once for the start.
//
//   pty MARK COMMAND [ARG...] <KEYS
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kEnd = '\x14';  // Ctrl-T, bound to print MARK and the line
constexpr int kBoundMs = 20000;

[[noreturn]] void die(const char* what) {
  perror(what);
  exit(1);
}

std::size_t count(const std::string& text, const std::string& mark) {
  std::size_t n = 0;
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    (void)fprintf(stderr, "usage: pty MARK COMMAND [ARG...] <KEYS\n");
    return 2;
  }
  std::string keys, seen;
  char buf[4096];
  for (ssize_t n; (n = read(0, buf, sizeof buf)) > 0;) keys.append(buf, static_cast<size_t>(n));

  int master = open("/dev/ptmx", O_RDWR | O_NOCTTY);
  int unlock = 0, number = -1;
  if (master < 0 || ioctl(master, TIOCSPTLCK, &unlock) < 0 || ioctl(master, TIOCGPTN, &number) < 0)
    die("pty: /dev/ptmx");
  std::string slave = "/dev/pts/" + std::to_string(number);
  // Wide enough that no line of the test wraps.
  winsize size{};
  size.ws_row = 40;
  size.ws_col = 400;
  ioctl(master, TIOCSWINSZ, &size);

  pid_t child = fork();
  if (child < 0) die("pty: fork");
  if (child == 0) {
    setsid();
    int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) < 0) die(slave.c_str());
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    if (fd > 2) close(fd);
    close(master);
    execvp(argv[2], argv + 2);
    die(argv[2]);
  }

  const std::string mark = argv[1];
  std::size_t typed = 0, chunks = 0;
  for (;;) {
    if (typed < keys.size() && count(seen, mark) > chunks) {
      std::size_t end = keys.find(kEnd, typed);
      end = end == std::string::npos ? keys.size() : end + 1;
      if (write(master, keys.data() + typed, end - typed) < 0) die("pty: write");
      typed = end;
      ++chunks;
    }
    pollfd p{master, POLLIN, 0};
    int ready = poll(&p, 1, kBoundMs);
    if (ready == 0) {
      (void)fprintf(stderr, "pty: nothing shown for %d ms\n", kBoundMs);
      kill(child, SIGKILL);
      break;
    }
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // the command has ended: its terminal is gone
    seen.append(buf, static_cast<size_t>(n));
    if (fwrite(buf, 1, static_cast<size_t>(n), stdout) != static_cast<size_t>(n))
      die("pty: stdout");
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
