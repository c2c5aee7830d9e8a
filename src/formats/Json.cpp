/*
 * Reads JSON text into a tree of TJson values and writes text as JSON string literals. ParseJson
 * runs a TParser once over the text; Value picks a reader by the first character, and arrays and
 * objects call Value again for what they contain. The readers share one position, which each
 * leaves just behind what it accepted. A failure stores its message and passes false up through
 * every caller, so reading stops at the first error. JsonString works apart from the parser and
 * checks its input for valid UTF-8 by itself.
 */
#include "formats/Json.h"

#include <cmath>
#include <cstdlib>

namespace json {
namespace {

// Bounds the recursion, and with it the stack that a deeply nested text can use. The outermost
// value has depth 0, so a value inside 32 arrays is still read and one inside 33 is refused.
constexpr int MaxDepth = 32;

// Keeps a reference to the text, which has to outlive the parser. The position is never reset, so
// a parser serves for one Parse.
class TParser {
 public:
  explicit TParser(const std::string& text) : Text(text) {}

  // On failure out may hold the part read so far; ParseJson discards it. The byte in the message
  // is where reading stopped, which can be just behind the offending character.
  bool Parse(TJson& out, std::string& error) {
    SkipBlanks();
    if (!Value(out, 0)) {
      error = Error.empty() ? "not JSON" : Error;
      error += " at byte " + std::to_string(Pos);
      return false;
    }
    SkipBlanks();
    // Only blanks may follow the value: "1 2" fails at byte 2.
    if (Pos != Text.size()) {
      error = "text after the value at byte " + std::to_string(Pos);
      return false;
    }
    return true;
  }

 private:
  void SkipBlanks() {
    while (Pos < Text.size() &&
           (Text[Pos] == ' ' || Text[Pos] == '\t' || Text[Pos] == '\n' || Text[Pos] == '\r'))
      ++Pos;
  }
  bool Fail(const char* what) {
    Error = what;
    return false;
  }
  // The whole word is compared before the position moves, so an error points at its start. What
  // follows is left to the caller: in "nullx" the x is refused as text after the value.
  bool Literal(const char* word) {
    for (size_t i = 0; word[i]; ++i)
      if (Pos + i >= Text.size() || Text[Pos + i] != word[i]) return Fail("unknown word");
    for (size_t i = 0; word[i]; ++i) ++Pos;
    return true;
  }
  // Expects a freshly made out: null stores nothing in it and false sets only the kind, so old
  // contents would show through.
  bool Value(TJson& out, int depth) {
    if (depth > MaxDepth) return Fail("nested too deep");
    if (Pos >= Text.size()) return Fail("the text ends");
    const char c = Text[Pos];
    if (c == 'n') return Literal("null");
    if (c == 't') {
      out.Kind = TJson::TKind::Bool;
      out.Bool = true;
      return Literal("true");
    }
    if (c == 'f') {
      out.Kind = TJson::TKind::Bool;
      return Literal("false");
    }
    if (c == '"') {
      out.Kind = TJson::TKind::String;
      return StringValue(out.String);
    }
    if (c == '[') return ArrayValue(out, depth);
    if (c == '{') return ObjectValue(out, depth);
    if (c == '-' || (c >= '0' && c <= '9')) return NumberValue(out);
    return Fail("unexpected character");
  }
  // The shape is checked here and strtod only converts the piece found. A number too large for a
  // double, such as 1e999, becomes infinity, which Integer later refuses.
  bool NumberValue(TJson& out) {
    const size_t start = Pos;
    if (Text[Pos] == '-') ++Pos;
    // Tells whether at least one digit was read, which is what refuses "-", "1." and "1e+".
    auto digits = [&] {
      const size_t from = Pos;
      while (Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9') ++Pos;
      return Pos > from;
    };
    if (!digits()) return Fail("a number without digits");
    if (Pos < Text.size() && Text[Pos] == '.') {
      ++Pos;
      if (!digits()) return Fail("a fraction without digits");
    }
    if (Pos < Text.size() && (Text[Pos] == 'e' || Text[Pos] == 'E')) {
      ++Pos;
      if (Pos < Text.size() && (Text[Pos] == '+' || Text[Pos] == '-')) ++Pos;
      if (!digits()) return Fail("an exponent without digits");
    }
    out.Kind = TJson::TKind::Number;
    out.Number = std::strtod(Text.substr(start, Pos - start).c_str(), nullptr);
    return true;
  }
  // The caller must not pass surrogates or values above 0x10FFFF. For example, 0x20AC takes the
  // three-byte branch and gives E2 82 AC.
  static void PutUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
      s += char(cp);
    } else if (cp < 0x800) {
      s += char(0xC0 | (cp >> 6));
      s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += char(0xE0 | (cp >> 12));
      s += char(0x80 | ((cp >> 6) & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    } else {
      s += char(0xF0 | (cp >> 18));
      s += char(0x80 | ((cp >> 12) & 0x3F));
      s += char(0x80 | ((cp >> 6) & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    }
  }
  bool Hex4(uint32_t& v) {
    // Checked once for all four digits, so the loop can read without looking for the end.
    if (Pos + 4 > Text.size()) return Fail("a cut \\u escape");
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = Text[Pos++];
      v <<= 4;
      if (h >= '0' && h <= '9') v |= uint32_t(h - '0');
      else if (h >= 'a' && h <= 'f') v |= uint32_t(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') v |= uint32_t(h - 'A' + 10);
      else return Fail("a bad \\u escape");
    }
    return true;
  }
  bool StringValue(std::string& s) {
    ++Pos;  // the opening quote
    while (true) {
      if (Pos >= Text.size()) return Fail("a string without its closing quote");
      // Unsigned, so that bytes from 0x80 up are not taken for control characters below; they are
      // copied as they are.
      const unsigned char c = static_cast<unsigned char>(Text[Pos++]);
      if (c == '"') return true;
      if (c < 0x20) return Fail("a control character in a string");
      if (c != '\\') {
        s += char(c);
        continue;
      }
      if (Pos >= Text.size()) return Fail("a cut escape");
      const char e = Text[Pos++];
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && Pos + 1 < Text.size() && Text[Pos] == '\\' &&
              Text[Pos + 1] == 'u') {
            Pos += 2;
            uint32_t low = 0;
            if (!Hex4(low)) return false;
            if (low >= 0xDC00 && low < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            else cp = 0xFFFD;
          } else if (cp >= 0xD800 && cp < 0xE000) {
            // A surrogate without its partner has no UTF-8 form, so the replacement character
            // takes its place.
            cp = 0xFFFD;
          }
          PutUtf8(s, cp);
          break;
        }
        default: return Fail("an unknown escape");
      }
    }
  }
  bool ArrayValue(TJson& out, int depth) {
    out.Kind = TJson::TKind::Array;
    ++Pos;
    SkipBlanks();
    // The empty array is settled here because the loop demands a value after the bracket and after
    // each comma, so "[1,]" fails.
    if (Pos < Text.size() && Text[Pos] == ']') {
      ++Pos;
      return true;
    }
    while (true) {
      SkipBlanks();
      out.Array.emplace_back();
      if (!Value(out.Array.back(), depth + 1)) return false;
      SkipBlanks();
      if (Pos >= Text.size()) return Fail("an array without its end");
      if (Text[Pos] == ',') {
        ++Pos;
        continue;
      }
      if (Text[Pos] == ']') {
        ++Pos;
        return true;
      }
      return Fail("expected , or ]");
    }
  }
  bool ObjectValue(TJson& out, int depth) {
    out.Kind = TJson::TKind::Object;
    ++Pos;
    SkipBlanks();
    if (Pos < Text.size() && Text[Pos] == '}') {
      ++Pos;
      return true;
    }
    while (true) {
      SkipBlanks();
      if (Pos >= Text.size() || Text[Pos] != '"') return Fail("expected a member's name");
      std::string name;
      if (!StringValue(name)) return false;
      SkipBlanks();
      if (Pos >= Text.size() || Text[Pos] != ':') return Fail("expected :");
      ++Pos;
      SkipBlanks();
      TJson value;
      if (!Value(value, depth + 1)) return false;
      // When a name occurs twice, the later value replaces the earlier.
      out.Object[name] = std::move(value);
      SkipBlanks();
      if (Pos >= Text.size()) return Fail("an object without its end");
      if (Text[Pos] == ',') {
        ++Pos;
        continue;
      }
      if (Text[Pos] == '}') {
        ++Pos;
        return true;
      }
      return Fail("expected , or }");
    }
  }

  const std::string& Text;
  size_t Pos = 0;
  std::string Error;
};

// The length of the valid UTF-8 sequence at S[I], or 0 when there is none.
size_t Utf8Length(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = 0;
  // The smallest code point that needs this length. It refuses overlong forms: C0 80 decodes to 0,
  // which is below 0x80.
  uint32_t min = 0;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) n = 2, min = 0x80;
  else if ((c & 0xF0) == 0xE0) n = 3, min = 0x800;
  else if ((c & 0xF8) == 0xF0) n = 4, min = 0x10000;
  else return 0;
  if (i + n > s.size()) return 0;
  // Keeps the data bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
  uint32_t cp = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
  return n;
}

}  // namespace

// A missing name, or a value that is no object, gives a shared empty value instead of an error, so
// look-ups can be chained without testing each step.
const TJson& TJson::operator[](const std::string& name) const {
  static const TJson none;
  if (Kind != TKind::Object) return none;
  const auto it = Object.find(name);
  return it == Object.end() ? none : it->second;
}

// The limit is 2 to the 53rd, up to which a double holds every whole number exactly. 1e3 gives
// 1000; 1.5 and infinity give nothing.
std::optional<int64_t> TJson::Integer() const {
  if (Kind != TKind::Number || !std::isfinite(Number) || std::floor(Number) != Number ||
      std::fabs(Number) > 9007199254740992.0)
    return std::nullopt;
  return static_cast<int64_t>(Number);
}

// The error pointer may be null, and its string is written only on failure.
std::optional<TJson> ParseJson(const std::string& text, std::string* error) {
  TJson out;
  std::string why;
  if (!TParser(text).Parse(out, why)) {
    if (error) *error = why;
    return std::nullopt;
  }
  return out;
}

std::string JsonString(const std::string& text, TEscapes escapes) {
  static const char hex[] = "0123456789abcdef";
  const bool page = escapes == TEscapes::Page;
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = Utf8Length(text, i);
    if (n == 0) {
      // Only one byte is skipped, so valid characters right after a damaged one survive; each bad
      // byte gets its own replacement.
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    ++i;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (page && (c == '\n' || c == '\r' || c == '\t')) {
      out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
    } else if (c < 0x20 || c == 0x7F || (page && (c == '<' || c == '>' || c == '&'))) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

}  // namespace json
