#include "commands.hpp"

#include <cerrno>
#include <limits>

#include "errnos.hpp"
#include "hot.hpp"
#include "messages.hpp"
#include "numbers.hpp"
#include "utf8.hpp"
#include "values.hpp"

namespace korvel {

namespace {

constexpr int kStdout = 1;
constexpr int kStderr = 2;

// Writes all of text, across partial writes and interruptions; 0 or -errno.
KORVEL_ROW_PATH long writeAll(System& system, int fd, std::string_view text) {
  while (!text.empty()) {
    long n = writeThrough(system, fd, text.data(), text.size());
    if (n == -EINTR) continue;
    if (n < 0) return n;
    if (n == 0) return -EIO;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// How a line names each request that failed, indexed by Request: the format, and how
// many of the failure's numbers (numid, item) it takes before the error's text.
struct Naming {
  Format format;
  int numbers;
};
constexpr Naming kNamings[] = {
    {msg::kOpen, 0},         // Open: the card's path instead, made from its number
    {msg::kListCount, 0},    // ListCount
    {msg::kListIds, 0},      // ListIds
    {msg::kElemInfo, 1},     // ElemInfo
    {msg::kElemRead, 1},     // ElemRead
    {"%v", 0},               // ElemWrite: the mode's line says what was written
    {msg::kItemInfo, 2},     // ItemInfo
    {msg::kWriteStdout, 0},  // WriteStdout
};
static_assert(std::size(kNamings) == static_cast<std::size_t>(Request::WriteStdout) + 1);

// The text of the failure's error number: "no such device".
Buffer why(const Failure& failure) { return errnoText(failure.number); }

// The failure as a line puts it, its request named: "ELEM_INFO 3 item 1: no such device".
Buffer named(const Failure& failure) {
  Buffer text = why(failure);
  const Naming& naming = kNamings[static_cast<std::size_t>(failure.request)];
  if (failure.request == Request::Open)
    return formatError(naming.format, {CardPath(static_cast<int>(failure.numid)), text});
  if (naming.numbers == 0) return formatError(naming.format, {text});
  if (naming.numbers == 1) return formatError(naming.format, {failure.numid, text});
  return formatError(naming.format, {failure.numid, failure.item, text});
}

// A failed request of a search: the card's going away fails it, any other failure
// only means that nothing was found.
Result<bool> nothingUnlessGone(const Failure& failure) {
  if (cardGone(failure)) return failure;
  return false;
}

// The line of the read and write modes, the name and the values, into line.
Result<void> valuesLine(Buffer& line, const Device& device, const Control& control,
                        const elemValue& value) {
  Buffer values;
  elemInfo item;
  if (auto r = formatValue(values, device, control.info, value, item); !r) return r.error();
  appendFormat(line, msg::kValues, {nameStr(control.id), values});
  return {};
}

Result<void, Ending> selectControl(const Device& device, std::string_view text, Control& control) {
  if (auto numid = readUnsigned32(text)) {
    auto id = zeroed<elemID>();
    id.Numid = *numid;
    if (auto r = getElemInfo(device, id, control.info); !r)
      return Ending(msg::kIdNotFound, {*numid, why(r.error())});
    control.id = control.info.id;
    return {};
  }
  auto found = findControlByName(device, text, control);
  if (!found) return found.error();
  if (!*found) return Ending(msg::kNameNotFound, {text});
  return {};
}

Result<void, Ending> readMode(const Device& device, Console& console, const Control& control) {
  elemValue value;
  if (auto r = getElemValue(device, control.id, value); !r)
    return Ending(msg::kReadFailed, {why(r.error())});
  Buffer line;
  if (auto r = valuesLine(line, device, control, value); !r) return r.error();
  if (auto r = console.out(line); !r) return r.error();
  return {};
}

Result<void, Ending> writeMode(const Device& device, Console& console, const Control& control,
                               std::string_view controlText, std::string_view valueText) {
  if (auto r = setElemValue(device, control, controlText, valueText); !r) return r;
  // The write took effect; a failed read-back leaves nothing to show, even when the
  // card went away.
  elemValue value;
  if (!getElemValue(device, control.id, value)) return {};
  Buffer line;
  if (!valuesLine(line, device, control, value)) return {};
  if (auto r = console.out(line); !r) return r.error();
  return {};
}

Result<void, Ending> dumpMode(const Device& device, Console& console, const Control& control,
                              std::string_view controlText) {
  if (control.info.type != SNDRV_CTL_ELEM_TYPE_ENUMERATED)
    return Ending(msg::kNotEnum, {controlText, typeName(control.info.type)});
  return dumpEnumItems(device, console, control.id, control.info);
}

Result<void, Ending> runModes(const Device& device, Console& console, const CommandLine& line) {
  if (!line.control) return listControls(device, console);
  Control control;
  if (auto r = selectControl(device, *line.control, control); !r) return r;
  if (line.enumDump) return dumpMode(device, console, control, *line.control);
  if (!line.value) return readMode(device, console, control);
  return writeMode(device, console, control, *line.control, *line.value);
}

// Prints the line that ends the run; the run's status.
int ended(Console& console, const Ending& ending) {
  console.err(ending.text());
  return 1;
}

}  // namespace

CommandLine parseCommandLine(std::span<const char* const> words) {
  CommandLine line;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view word = words[i];
    if (word == "-D" && i + 1 < words.size()) {
      if (auto card = readSigned32(words[i + 1])) {
        line.card = *card;
        ++i;
        continue;
      }
    } else if (word == "-e") {
      line.enumDump = true;
      continue;
    }
    if (!line.control)
      line.control = word;
    else if (!line.value)
      line.value = word;
  }
  return line;
}

// The line as it is printed: one that memory ran out for ends after its last whole code
// point and a newline, in place of its last byte where it has no room for one more.
static Buffer wholeLine(Buffer line) {
  if (!line.failed()) return line;
  std::string_view text = line.view();
  std::size_t size = wholeCodePointBytes(text.substr(0, text.size() - (line.spare(1) ? 0 : 1)));
  line.keep(text.data() + size);
  *line.spare(1) = '\n';
  line.keep(text.data() + size + 1);
  return line;
}

Ending::Ending(const Failure& failure)
    : line_(wholeLine(formatError(msg::kError, {named(failure)}))) {}

Ending::Ending(const Format& line, std::initializer_list<Arg> args)
    : line_(wholeLine(formatError(line, args))) {}

Ending::Ending(Buffer line) : line_(wholeLine(std::move(line))) {}

// The failure of a write to standard output with number; out of line, as each row's
// write would otherwise carry it.
[[gnu::noinline]] static Result<void> stdoutFailed(int number) {
  return Failure{Request::WriteStdout, number};
}

Result<void> Console::out(std::string_view text) {
  if (long r = writeAll(system_, kStdout, text); r < 0) return stdoutFailed(static_cast<int>(-r));
  return {};
}

// The text's own write, not a call of the other out: every row of a listing pays it.
KORVEL_ROW_PATH Result<void> Console::out(const Buffer& text) {
  if (text.failed()) return stdoutFailed(ENOMEM);
  if (long r = writeAll(system_, kStdout, text.view()); r < 0)
    return stdoutFailed(static_cast<int>(-r));
  return {};
}

void Console::err(std::string_view text) { writeAll(system_, kStderr, text); }

// The rows of a listing, in row, the header's buffer. The device and the console by
// value: the rows then read them from this frame, on the rows' own page of the stack.
[[gnu::noinline]] KORVEL_ROW_PATH static Result<void, Ending> listRows(Device device,
                                                                       Console console,
                                                                       const ElemIDs& ids,
                                                                       Buffer& row) {
  // The rows' records lie on a page of their own: on the stack they would often spread
  // the rows' stack over two pages, each refilled after every system call (hot.hpp).
  alignas(4096) static struct {
    elemInfo info;
    elemValue value;
    elemInfo item;  // of the enumerated slots
  } records;
  elemInfo& info = records.info;
  elemValue& value = records.value;
  Buffer values;
  for (const elemID& id : ids) {
    if (auto r = getElemInfo(device, id, info); !r) {
      Buffer message = formatError(msg::kInfoFailed, {id.Numid, why(r.error())});
      if (cardGone(r.error())) return Ending(std::move(message));
      console.err(message);
      continue;
    }
    row.clear();
    if (auto read = getElemValue(device, id, value)) {
      values.clear();
      if (auto r = formatValue(values, device, info, value, records.item); !r) return r.error();
      appendRow(row, id, info, values);
    } else if (cardGone(read.error())) {
      return read.error();
    } else {
      appendFormat(row, msg::kRowReadError,
                   {id.Numid, typeName(info.type), info.count, nameStr(id)});
    }
    if (auto r = console.out(row); !r) return r.error();
  }
  return {};
}

Result<void, Ending> listControls(const Device& device, Console& console) {
  auto count = getElemCount(device);
  if (!count) return count.error();
  if (*count == 0) {
    if (auto r = console.out(msg::kNoControls.text()); !r) return r.error();
    return {};
  }
  auto ids = getElemIDs(device, *count);
  if (!ids) return ids.error();
  // The header's buffer then serves every row.
  Buffer row = format(msg::kControlCount, {ids->size()});
  if (auto r = console.out(row); !r) return r.error();
  return listRows(device, console, *ids, row);
}

Result<bool> findControlByName(const Device& device, std::string_view name, Control& control) {
  auto count = getElemCount(device);
  if (!count) return nothingUnlessGone(count.error());
  auto ids = getElemIDs(device, *count);
  if (!ids) return nothingUnlessGone(ids.error());
  for (const elemID& id : *ids) {
    if (nameStr(id) != name) continue;
    control.id = id;
    if (auto r = getElemInfo(device, id, control.info); !r) return nothingUnlessGone(r.error());
    return true;
  }
  return false;
}

Result<std::optional<std::uint32_t>> findEnumIndex(const Device& device, const elemID& id,
                                                   const elemInfo& info, std::string_view text) {
  elemInfo item;
  for (std::uint32_t k = 0; k < enumItems(info); ++k) {
    auto name = getEnumItemName(device, id, k, item);
    if (!name && cardGone(name.error())) return name.error();
    if (name && equalIgnoringCase(*name, text)) return std::optional<std::uint32_t>(k);
  }
  return std::optional<std::uint32_t>();
}

Result<void, Ending> setElemValue(const Device& device, const Control& control,
                                  std::string_view controlText, std::string_view text) {
  auto refused = [&](const Buffer& why) {
    return Ending(msg::kSetFailed, {controlText, text, why});
  };
  const elemID& id = control.id;
  const elemInfo& info = control.info;
  elemValue value;
  addressTo(value, id);
  std::uint32_t n = std::min(valueCapacity(info.type), info.count);
  switch (info.type) {
    case SNDRV_CTL_ELEM_TYPE_BOOLEAN: {
      long on = text == "1" || equalIgnoringCase(text, "on") || equalIgnoringCase(text, "true");
      for (std::uint32_t i = 0; i < n; ++i) putLong(value, i, on);
      break;
    }
    case SNDRV_CTL_ELEM_TYPE_INTEGER: {
      // A number the slot cannot hold would be stored cut to another level.
      auto number = readSigned64(text);
      if (!number || *number < std::numeric_limits<long>::min() ||
          *number > std::numeric_limits<long>::max())
        return refused(formatError(msg::kInvalidInteger, {text}));
      for (std::uint32_t i = 0; i < n; ++i) putLong(value, i, static_cast<long>(*number));
      break;
    }
    case SNDRV_CTL_ELEM_TYPE_ENUMERATED: {
      auto index = readUnsigned32(text);
      if (!index) {
        auto found = findEnumIndex(device, id, info, text);
        if (!found) return refused(named(found.error()));
        index = *found;
      }
      if (!index) return refused(formatError(msg::kEnumValueNotFound, {text, enumItems(info)}));
      for (std::uint32_t i = 0; i < n; ++i) value.value.enumerated[i] = *index;
      break;
    }
    default:
      return refused(formatError(msg::kUnsupportedType, {typeName(info.type)}));
  }
  if (auto r = ioctl(device, SNDRV_CTL_IOCTL_ELEM_WRITE, &value, Request::ElemWrite, &id); !r)
    return refused(named(r.error()));
  return {};
}

Result<void, Ending> dumpEnumItems(const Device& device, Console& console, const elemID& id,
                                   const elemInfo& info) {
  if (auto r = console.out(
          format(msg::kEnumHeader, {nameStr(id), id.Numid, enumItems(info), info.count}));
      !r)
    return r.error();
  elemInfo item;
  Buffer line;
  for (std::uint32_t k = 0; k < enumItems(info); ++k) {
    auto name = getEnumItemName(device, id, k, item);
    if (!name && cardGone(name.error())) return name.error();
    line.clear();
    if (!name) {
      appendFormat(line, msg::kItemError, {k, why(name.error())});
    } else if (!name->empty()) {
      appendFormat(line, msg::kItem, {k, *name});
    } else {
      appendFormat(line, msg::kItemNameless, {k});
      for (std::uint32_t p = 0; p < 96; ++p) {
        if (p % 16 == 0) appendFormat(line, msg::kHexOffset, {p});
        appendFormat(line, msg::kHexByte, {item.value.bytes[p]});
      }
      line.append(1, '\n');
    }
    if (auto r = console.out(line); !r) return r.error();
  }
  elemValue value;
  if (auto r = getElemValue(device, id, value); !r) {
    if (cardGone(r.error())) return Ending(msg::kReadFailed, {why(r.error())});
    return {};
  }
  line.clear();
  if (auto r = formatValue(line, device, info, value, item); !r) return r.error();
  if (auto r = console.out(format(msg::kCurrentValue, {line})); !r) return r.error();
  return {};
}

int run(System& system, int argc, const char* const* argv) {
  std::span<const char* const> words;
  if (argc > 1) words = {argv + 1, static_cast<std::size_t>(argc - 1)};
  CommandLine line = parseCommandLine(words);
  Console console(system);
  auto device = openCard(system, line.card);
  if (!device) return ended(console, device.error());
  if (auto r = runModes(*device, console, line); !r) return ended(console, r.error());
  system.close(device->fd);  // nothing is left to lose if it fails
  return 0;
}

}  // namespace korvel
