#include "commands.hpp"

#include <cerrno>
#include <limits>

#include "messages.hpp"
#include "text.hpp"
#include "values.hpp"

namespace korvel {

namespace {

constexpr int kStdout = 1;
constexpr int kStderr = 2;

// Writes all of text, across partial writes and interruptions; 0 or -errno.
long writeAll(System& system, int fd, std::string_view text) {
  while (!text.empty()) {
    long n = system.write(fd, text.data(), text.size());
    if (n == -EINTR) continue;
    if (n < 0) return n;
    if (n == 0) return -EIO;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// A lower layer's error as the message that ends the run.
Error ending(const Error& error) { return wrapped(msg::kError, error); }
Result<void> endsRun(const Result<void>& result) {
  if (!result) return ending(result.error());
  return {};
}

// A failed request of a search: the card's going away fails it, any other failure
// only means that nothing was found.
Result<bool> nothingUnlessGone(Error error) {
  if (cardGone(error)) return error;
  return false;
}

// The error of a failed request about one element, the request named by the format.
Error aboutElement(const Format& request, const elemID& id, const Error& error) {
  return {formatError(request, {id.Numid, error}), error.number};
}

// The line of the read and write modes, the name and the values, into line.
Result<void> valuesLine(Buffer& line, const Device& device, const Control& control,
                        const elemValue& value) {
  Buffer values;
  if (auto r = formatValue(values, device, control.info, value); !r) return r;
  appendFormat(line, msg::kValues, {nameStr(control.id), values});
  return {};
}

Result<void> selectControl(const Device& device, std::string_view text, Control& control) {
  if (auto numid = readUnsigned32(text)) {
    auto id = zeroed<elemID>();
    id.Numid = *numid;
    auto info = getElemInfo(device, id, control.info);
    if (!info) return Error{formatError(msg::kIdNotFound, {*numid, info.error()})};
    control.id = control.info.id;
    return {};
  }
  auto found = findControlByName(device, text, control);
  if (!found) return ending(found.error());
  if (!*found) return Error{formatError(msg::kNameNotFound, {text})};
  return {};
}

Result<void> readMode(const Device& device, Console& console, const Control& control) {
  elemValue value;
  auto read = getElemValue(device, control.id, value);
  if (!read) return Error{formatError(msg::kReadFailed, {read.error()})};
  Buffer line;
  if (auto r = valuesLine(line, device, control, value); !r) return endsRun(r);
  return endsRun(console.out(line));
}

Result<void> writeMode(const Device& device, Console& console, const Control& control,
                       std::string_view controlText, std::string_view valueText) {
  auto set = setElemValue(device, control.id, control.info, valueText);
  if (!set) return Error{formatError(msg::kSetFailed, {controlText, valueText, set.error()})};
  // The write took effect; a failed read-back leaves nothing to show, even when the
  // card went away.
  elemValue value;
  if (!getElemValue(device, control.id, value)) return {};
  Buffer line;
  if (!valuesLine(line, device, control, value)) return {};
  return endsRun(console.out(line));
}

Result<void> dumpMode(const Device& device, Console& console, const Control& control,
                      std::string_view controlText) {
  if (control.info.type != SNDRV_CTL_ELEM_TYPE_ENUMERATED)
    return Error{formatError(msg::kNotEnum, {controlText, typeName(control.info.type)})};
  return dumpEnumItems(device, console, control.id, control.info);
}

Result<void> runModes(const Device& device, Console& console, const CommandLine& line) {
  if (!line.control) return listControls(device, console);
  Control control;
  if (auto selected = selectControl(device, *line.control, control); !selected) return selected;
  if (line.enumDump) return dumpMode(device, console, control, *line.control);
  if (!line.value) return readMode(device, console, control);
  return writeMode(device, console, control, *line.control, *line.value);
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

// The error of a write to standard output that failed with number; out of line, as
// each row's write would otherwise carry it.
[[gnu::noinline]] static Error stdoutFailed(int number) {
  return wrapped(msg::kWriteStdout, Error::fromErrno(number));
}

Result<void> Console::out(std::string_view text) {
  if (long r = writeAll(system_, kStdout, text); r < 0) return stdoutFailed(static_cast<int>(-r));
  return {};
}

// The text's own write, not a call of the other out: every row of a listing pays it.
Result<void> Console::out(const Buffer& text) {
  if (text.failed()) return stdoutFailed(ENOMEM);
  if (long r = writeAll(system_, kStdout, text.view()); r < 0)
    return stdoutFailed(static_cast<int>(-r));
  return {};
}

void Console::err(std::string_view text) { writeAll(system_, kStderr, text); }

Result<void> listControls(const Device& device, Console& console) {
  auto count = getElemCount(device);
  if (!count) return ending(wrapped(msg::kListCount, count.error()));
  if (*count == 0) return endsRun(console.out(msg::kNoControls.text()));
  auto ids = getElemIDs(device, *count);
  if (!ids) return ending(wrapped(msg::kListIds, ids.error()));
  // The header's buffer then serves every row, and one more the values, with one record
  // of each kind: the heap is asked once for them.
  Buffer row = format(msg::kControlCount, {ids->size()});
  if (auto r = console.out(row); !r) return ending(r.error());
  elemInfo info;
  elemValue value;
  Buffer values;
  for (const elemID& id : *ids) {
    if (auto r = getElemInfo(device, id, info); !r) {
      Buffer message = formatError(msg::kInfoFailed, {id.Numid, r.error()});
      if (cardGone(r.error())) return Error{std::move(message), r.error().number};
      console.err(message);
      continue;
    }
    row.clear();
    if (auto read = getElemValue(device, id, value)) {
      values.clear();
      if (auto r = formatValue(values, device, info, value); !r) return ending(r.error());
      appendRow(row, id, info, values);
    } else if (cardGone(read.error())) {
      return ending(aboutElement(msg::kElemRead, id, read.error()));
    } else {
      appendFormat(row, msg::kRowReadError,
                   {id.Numid, typeName(info.type), info.count, nameStr(id)});
    }
    if (auto r = console.out(row); !r) return ending(r.error());
  }
  return {};
}

Result<bool> findControlByName(const Device& device, std::string_view name, Control& control) {
  auto count = getElemCount(device);
  if (!count) return nothingUnlessGone(wrapped(msg::kListCount, count.error()));
  auto ids = getElemIDs(device, *count);
  if (!ids) return nothingUnlessGone(wrapped(msg::kListIds, ids.error()));
  for (const elemID& id : *ids) {
    if (nameStr(id) != name) continue;
    control.id = id;
    auto info = getElemInfo(device, id, control.info);
    if (!info) return nothingUnlessGone(aboutElement(msg::kElemInfo, id, info.error()));
    return true;
  }
  return false;
}

Result<std::optional<std::uint32_t>> findEnumIndex(const Device& device, const elemID& id,
                                                   const elemInfo& info, std::string_view text) {
  elemInfo item;
  for (std::uint32_t k = 0; k < enumItems(info); ++k) {
    auto name = getEnumItemName(device, id, k, item);
    if (!name && cardGone(name.error())) return itemRequestError(id, k, name.error());
    if (name && equalIgnoringCase(*name, text)) return std::optional<std::uint32_t>(k);
  }
  return std::optional<std::uint32_t>();
}

Result<void> setElemValue(const Device& device, const elemID& id, const elemInfo& info,
                          std::string_view text) {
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
        return Error{formatError(msg::kInvalidInteger, {text})};
      for (std::uint32_t i = 0; i < n; ++i) putLong(value, i, static_cast<long>(*number));
      break;
    }
    case SNDRV_CTL_ELEM_TYPE_ENUMERATED: {
      auto index = readUnsigned32(text);
      if (!index) {
        auto found = findEnumIndex(device, id, info, text);
        if (!found) return found.error();
        index = *found;
      }
      if (!index) return Error{formatError(msg::kEnumValueNotFound, {text, enumItems(info)})};
      for (std::uint32_t i = 0; i < n; ++i) value.value.enumerated[i] = *index;
      break;
    }
    default:
      return Error{formatError(msg::kUnsupportedType, {typeName(info.type)})};
  }
  return ioctl(device, SNDRV_CTL_IOCTL_ELEM_WRITE, &value);
}

Result<void> dumpEnumItems(const Device& device, Console& console, const elemID& id,
                           const elemInfo& info) {
  auto printed =
      console.out(format(msg::kEnumHeader, {nameStr(id), id.Numid, enumItems(info), info.count}));
  if (!printed) return ending(printed.error());
  elemInfo item;
  Buffer line;
  for (std::uint32_t k = 0; k < enumItems(info); ++k) {
    auto name = getEnumItemName(device, id, k, item);
    if (!name && cardGone(name.error())) return ending(itemRequestError(id, k, name.error()));
    line.clear();
    if (!name) {
      appendFormat(line, msg::kItemError, {k, name.error()});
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
    if (auto r = console.out(line); !r) return ending(r.error());
  }
  elemValue value;
  if (auto read = getElemValue(device, id, value); !read) {
    if (cardGone(read.error())) return Error{formatError(msg::kReadFailed, {read.error()})};
    return {};
  }
  line.clear();
  if (auto r = formatValue(line, device, info, value); !r) return ending(r.error());
  return endsRun(console.out(format(msg::kCurrentValue, {line})));
}

int run(System& system, int argc, const char* const* argv) {
  std::span<const char* const> words;
  if (argc > 1) words = {argv + 1, static_cast<std::size_t>(argc - 1)};
  CommandLine line = parseCommandLine(words);
  Console console(system);
  auto device = openCard(system, line.card);
  auto ran = device ? runModes(*device, console, line) : endsRun(device.error());
  if (!ran) {
    console.err(ran.error().text);
    return 1;
  }
  system.close(device->fd);  // nothing is left to lose if it fails
  return 0;
}

}  // namespace korvel
