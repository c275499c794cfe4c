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
Result<void> endsRun(const Result<void>& result) {
  if (!result) return wrapped(msg::kError, result.error());
  return {};
}

// The line of the read and write modes: the name and the values.
Result<void> showValues(const Device& device, Console& console, const Control& control,
                        const elemValue& value) {
  return endsRun(console.out(
      format(msg::kValues, {nameStr(control.id), formatValue(device, control.info, value)})));
}

Result<Control> selectControl(const Device& device, std::string_view text) {
  if (auto numid = readUnsigned32(text)) {
    auto id = zeroed<elemID>();
    id.Numid = *numid;
    auto info = getElemInfo(device, id);
    if (!info) return Error{format(msg::kIdNotFound, {*numid, info.error()})};
    return Control{info->id, *info};
  }
  auto found = findControlByName(device, text);
  if (!found) return Error{format(msg::kNameNotFound, {text})};
  return *found;
}

Result<void> readMode(const Device& device, Console& console, const Control& control) {
  auto value = getElemValue(device, control.id);
  if (!value) return Error{format(msg::kReadFailed, {value.error()})};
  return showValues(device, console, control, *value);
}

Result<void> writeMode(const Device& device, Console& console, const Control& control,
                       std::string_view controlText, std::string_view valueText) {
  auto set = setElemValue(device, control.id, control.info, valueText);
  if (!set) return Error{format(msg::kSetFailed, {controlText, valueText, set.error()})};
  // The write took effect; a failed read-back leaves nothing to show.
  auto value = getElemValue(device, control.id);
  if (!value) return {};
  return showValues(device, console, control, *value);
}

Result<void> dumpMode(const Device& device, Console& console, const Control& control,
                      std::string_view controlText) {
  if (control.info.type != SNDRV_CTL_ELEM_TYPE_ENUMERATED)
    return Error{format(msg::kNotEnum, {controlText, typeName(control.info.type)})};
  return endsRun(dumpEnumItems(device, console, control.id, control.info));
}

Result<void> runModes(const Device& device, Console& console, const CommandLine& line) {
  if (line.positional.empty()) return endsRun(listControls(device, console));
  std::string_view controlText = line.positional[0];
  auto control = selectControl(device, controlText);
  if (!control) return control.error();
  if (line.enumDump) return dumpMode(device, console, *control, controlText);
  if (line.positional.size() == 1) return readMode(device, console, *control);
  return writeMode(device, console, *control, controlText, line.positional[1]);
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> words) {
  CommandLine line;
  std::vector<std::string_view> rest(words.begin(), words.end());
  std::size_t i = 0;
  while (i < rest.size()) {
    if (rest[i] == "-D" && i + 1 < rest.size()) {
      if (auto card = readSigned32(rest[i + 1])) {
        line.card = *card;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i),
                   rest.begin() + static_cast<std::ptrdiff_t>(i + 2));
        continue;
      }
    } else if (rest[i] == "-e") {
      line.enumDump = true;
      rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  line.positional = std::move(rest);
  return line;
}

Result<void> Console::out(std::string_view text) {
  long r = writeAll(system_, kStdout, text);
  if (r < 0) return wrapped(msg::kWriteStdout, Error::fromErrno(static_cast<int>(-r)));
  return {};
}

void Console::err(std::string_view text) { writeAll(system_, kStderr, text); }

Result<void> listControls(const Device& device, Console& console) {
  auto count = getElemCount(device);
  if (!count) return wrapped(msg::kListCount, count.error());
  if (*count == 0) return console.out(msg::kNoControls);
  auto ids = getElemIDs(device, *count);
  if (!ids) return wrapped(msg::kListIds, ids.error());
  if (auto r = console.out(format(msg::kControlCount, {ids->size()})); !r) return r;
  for (const elemID& id : *ids) {
    auto info = getElemInfo(device, id);
    if (!info) {
      console.err(format(msg::kInfoFailed, {id.Numid, info.error()}));
      continue;
    }
    auto value = getElemValue(device, id);
    std::string row = value ? format(msg::kRow, {id.Numid, typeName(info->type), info->count,
                                                 nameStr(id), formatValue(device, *info, *value)})
                            : format(msg::kRowReadError,
                                     {id.Numid, typeName(info->type), info->count, nameStr(id)});
    if (auto r = console.out(row); !r) return r;
  }
  return {};
}

std::optional<Control> findControlByName(const Device& device, std::string_view name) {
  auto count = getElemCount(device);
  if (!count) return std::nullopt;
  auto ids = getElemIDs(device, *count);
  if (!ids) return std::nullopt;
  for (const elemID& id : *ids) {
    if (nameStr(id) != name) continue;
    auto info = getElemInfo(device, id);
    if (!info) return std::nullopt;
    return Control{id, *info};
  }
  return std::nullopt;
}

std::optional<std::uint32_t> findEnumIndex(const Device& device, const elemID& id,
                                           const elemInfo& info, std::string_view text) {
  for (std::uint32_t k = 0; k < enumItems(info); ++k) {
    auto name = getEnumItemName(device, id, k);
    if (name && equalIgnoringCase(*name, text)) return k;
  }
  return std::nullopt;
}

Result<void> setElemValue(const Device& device, const elemID& id, const elemInfo& info,
                          std::string_view text) {
  auto value = zeroed<elemValue>();
  value.id = id;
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
        return Error{format(msg::kInvalidInteger, {text})};
      for (std::uint32_t i = 0; i < n; ++i) putLong(value, i, static_cast<long>(*number));
      break;
    }
    case SNDRV_CTL_ELEM_TYPE_ENUMERATED: {
      auto index = readUnsigned32(text);
      if (!index) index = findEnumIndex(device, id, info, text);
      if (!index) return Error{format(msg::kEnumValueNotFound, {text, enumItems(info)})};
      for (std::uint32_t i = 0; i < n; ++i) value.value.enumerated[i] = *index;
      break;
    }
    default:
      return Error{format(msg::kUnsupportedType, {typeName(info.type)})};
  }
  return ioctl(device, SNDRV_CTL_IOCTL_ELEM_WRITE, &value);
}

Result<void> dumpEnumItems(const Device& device, Console& console, const elemID& id,
                           const elemInfo& info) {
  auto printed =
      console.out(format(msg::kEnumHeader, {nameStr(id), id.Numid, enumItems(info), info.count}));
  if (!printed) return printed;
  for (std::uint32_t k = 0; k < enumItems(info); ++k) {
    elemInfo item = enumItemRequest(id, k);
    auto answered = ioctl(device, SNDRV_CTL_IOCTL_ELEM_INFO, &item);
    std::string line;
    if (!answered) {
      line = format(msg::kItemError, {k, answered.error()});
    } else if (std::string_view name = itemName(item); !name.empty()) {
      line = format(msg::kItem, {k, name});
    } else {
      line = format(msg::kItemNameless, {k});
      for (std::uint32_t p = 0; p < 96; ++p) {
        if (p % 16 == 0) line += format(msg::kHexOffset, {p});
        line += format(msg::kHexByte, {item.value.bytes[p]});
      }
      line += '\n';
    }
    if (auto r = console.out(line); !r) return r;
  }
  auto value = getElemValue(device, id);
  if (!value) return {};
  return console.out(format(msg::kCurrentValue, {formatValue(device, info, *value)}));
}

int run(System& system, int argc, const char* const* argv) {
  std::vector<std::string_view> words;
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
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
