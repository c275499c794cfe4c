#include "shapes.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "errnos.hpp"
#include "messages.hpp"

namespace korvel::fuzz {

namespace {

struct Shape;

// What one directive of a shape may stand for: a decimal number, the text of an error
// number, one of the texts, or a text of one of the shapes.
struct Filler {
  bool number = false;
  bool errorNumber = false;
  std::vector<std::string_view> texts;
  std::vector<Shape> shapes;
};

// A message format with a filler for each of its directives.
struct Shape {
  std::string_view format;
  std::vector<Filler> fillers;
};

using Ends = std::vector<std::size_t>;

Ends match(const Shape& shape, std::string_view text, std::size_t start);

// The end of a decimal number at start, if one is there.
std::optional<std::size_t> numberEnd(std::string_view text, std::size_t start) {
  std::size_t i = start;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits) return std::nullopt;
  return i;
}

// The numbers with a description; every other one reads "errno N".
const std::vector<std::string>& errorDescriptions() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    for (int n = 1; n <= 133; ++n)
      if (std::string text(errnoText(n).view()); !text.starts_with("errno ")) t.push_back(text);
    return t;
  }();
  return texts;
}

Ends match(const Filler& filler, std::string_view text, std::size_t start) {
  Ends ends;
  std::string_view rest = text.substr(start);
  if (filler.number)
    if (auto end = numberEnd(text, start)) ends.push_back(*end);
  if (filler.errorNumber) {
    if (rest.starts_with("errno "))
      if (auto end = numberEnd(text, start + 6)) ends.push_back(*end);
    for (const std::string& t : errorDescriptions())
      if (rest.starts_with(t)) ends.push_back(start + t.size());
  }
  for (std::string_view t : filler.texts)
    if (rest.starts_with(t)) ends.push_back(start + t.size());
  for (const Shape& s : filler.shapes) {
    Ends more = match(s, text, start);
    ends.insert(ends.end(), more.begin(), more.end());
  }
  return ends;
}

// Every end at which text, from start, can be read as the shape.
Ends match(const Shape& shape, std::string_view text, std::size_t start) {
  Ends ends{start};
  auto filler = shape.fillers.begin();
  for (std::size_t i = 0; i < shape.format.size() && !ends.empty(); ++i) {
    Ends next;
    if (shape.format[i] == '%') {
      ++i;  // the messages on standard error use no flags or widths
      for (std::size_t e : ends) {
        Ends more = match(*filler, text, e);
        next.insert(next.end(), more.begin(), more.end());
      }
      ++filler;
    } else {
      for (std::size_t e : ends)
        if (e < text.size() && text[e] == shape.format[i]) next.push_back(e + 1);
    }
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    ends = std::move(next);
  }
  return ends;
}

Filler typeNames() {
  return {.texts = {"NONE", "BOOL", "INT", "ENUM", "BYTES", "IEC958", "INT64"},
          .shapes = {{"TYPE_%d", {{.number = true}}}}};
}

}  // namespace

std::optional<StandardError> readStandardError(std::string_view err,
                                               std::span<const std::string> words) {
  const Filler number{.number = true};
  const Filler error{.errorNumber = true};
  static const std::string goneText(errnoText(ENODEV).view());
  const Filler gone{.texts = {goneText}};  // the card went away
  const Shape itemGone{msg::kItemInfo.text(), {number, number, gone}};
  Filler word;
  word.texts.assign(words.begin(), words.end());

  const Shape goesOn{msg::kInfoFailed.text(), {number, error}};
  const Shape ends{"%s",
                   {{.shapes = {
                         {msg::kError.text(),
                          {{.shapes =
                                {
                                    {msg::kOpen.text(),
                                     {{.shapes = {{"/dev/snd/controlC%d", {number}}}}, error}},
                                    {msg::kListCount.text(), {error}},
                                    {msg::kListIds.text(), {error}},
                                    {msg::kWriteStdout.text(), {error}},
                                    {msg::kElemInfo.text(), {number, gone}},
                                    {msg::kElemRead.text(), {number, gone}},
                                    itemGone,
                                }}}},
                         {msg::kInfoFailed.text(), {number, gone}},
                         {msg::kIdNotFound.text(), {number, error}},
                         {msg::kNameNotFound.text(), {word}},
                         {msg::kReadFailed.text(), {error}},
                         {msg::kSetFailed.text(),
                          {word,
                           word,
                           {.errorNumber = true,
                            .shapes =
                                {
                                    {msg::kInvalidInteger.text(), {word}},
                                    {msg::kEnumValueNotFound.text(), {word, number}},
                                    {msg::kUnsupportedType.text(), {typeNames()}},
                                    itemGone,
                                }}}},
                         {msg::kNotEnum.text(), {word, typeNames()}},
                     }}}};

  // Messages that let the run go on, as many as there are, then the one that ends it.
  auto read = [&](auto& self, std::size_t at) -> std::optional<StandardError> {
    if (at == err.size()) return StandardError{};
    for (std::size_t end : match(ends, err, at))
      if (end == err.size()) return StandardError{at};
    for (std::size_t end : match(goesOn, err, at))
      if (auto rest = self(self, end)) return rest;
    return std::nullopt;
  };
  return read(read, 0);
}

}  // namespace korvel::fuzz
