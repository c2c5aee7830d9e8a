// A small JSON reader and the escaping of strings: the score server reads what `zolbarix
// --inspect` prints (one object on one line) with it, and `zolbarix --submit` the server's
// answers. The reader is bounded: nesting at most 32 deep, and it never reads past the text it
// was given.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace json {

struct TJson {
  enum class TKind { Null, Bool, Number, String, Array, Object };
  TKind Kind = TKind::Null;
  bool Bool = false;
  double Number = 0;
  std::string String;
  std::vector<TJson> Array;
  std::map<std::string, TJson> Object;

  // The member NAME of an object, or a null value when there is none (or this is no object).
  const TJson& operator[](const std::string& name) const;
  bool IsNull() const { return Kind == TKind::Null; }
  // The value as a whole number when it is one that fits (no fraction, within 2^53).
  std::optional<int64_t> Integer() const;
  // The text of a string, or an empty one.
  const std::string& Text() const { return String; }
};

// Parses TEXT as one JSON value with nothing but white space around it; nullopt (and ERROR set)
// when it is not one.
std::optional<TJson> ParseJson(const std::string& text, std::string* error = nullptr);

// What JsonString escapes besides the quote and the backslash.
enum class TEscapes {
  // Line feed, carriage return and tab as \n, \r and \t; every other control character and '<',
  // '>' and '&' as \u00xx, so that the text is safe inside a page as well (the server's answers).
  Page,
  // Every control character (DEL too) as \u00xx, and nothing else: the form --inspect prints.
  Controls,
};

// TEXT as a JSON string literal, quotes included. Bytes that are not valid UTF-8 (overlong forms,
// surrogates and code points past U+10FFFF among them) become U+FFFD, one for each byte.
std::string JsonString(const std::string& text, TEscapes escapes = TEscapes::Page);

}  // namespace json
