// The sprite collection ("ZSPR" files) and the displays that draw it.
//
// A ZSPR file, little-endian throughout:
//   "ZSPR", uint32 version 1, uint32 item count (1..1024), then per item:
//   uint8 name length (1..32) and the name; uint16 width, uint16 height (1..1024 each);
//   uint8 transparent flag (0/1); uint8 r, g, b of the transparent colour;
//   uint16 colour count (1..256) and that many r, g, b triples;
//   width x height colour indexes, rows top to bottom, each below the colour count.
//   Nothing follows the last item.
#include <algorithm>
#include <cctype>

#include "base/Bytes.h"
#include "base/Errors.h"
#include "platform/PictureCollection.h"

namespace {

constexpr uint32_t MaxItems = 1024;
constexpr size_t MaxNameLength = 32;
constexpr uint16_t MaxSide = 1024;

std::string LowerCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reads the file front to back; every read is checked against what is left.
class TReader {
 public:
  TReader(const uint8_t* data, size_t size) : Data(data), Size(size) {}

  // Which part of the file is being read, for the messages.
  std::string Where = "the header";

  [[noreturn]] void Fail(const std::string& what) const {
    throw Exception("Sprite collection is damaged: " + what);
  }
  const uint8_t* Take(size_t n) {
    if (n > Size - Pos) Fail(Where + " runs past the end of the file");
    const uint8_t* p = Data + Pos;
    Pos += n;
    return p;
  }
  uint8_t U8() { return *Take(1); }
  uint16_t U16() { return Le16(Take(2)); }
  uint32_t U32() { return Le32(Take(4)); }
  bool AtEnd() const { return Pos == Size; }

 private:
  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;
};

TPixel Rgb(const uint8_t* p) {
  return (static_cast<TPixel>(p[0]) << 16) | (static_cast<TPixel>(p[1]) << 8) | p[2];
}

TPictureCollectionItem ReadItem(TReader& in, uint32_t number) {
  in.Where = "item " + std::to_string(number);
  TPictureCollectionItem item;
  const uint8_t nameLength = in.U8();
  if (nameLength < 1 || nameLength > MaxNameLength)
    in.Fail(in.Where + " has a name of " + std::to_string(nameLength) + " bytes");
  const uint8_t* name = in.Take(nameLength);
  item.Name.assign(reinterpret_cast<const char*>(name), nameLength);
  in.Where = "item " + std::to_string(number) + " (\"" + item.Name + "\")";

  const uint16_t width = in.U16(), height = in.U16();
  if (width < 1 || width > MaxSide || height < 1 || height > MaxSide)
    in.Fail(in.Where + " has the size " + std::to_string(width) + " x " + std::to_string(height));
  const uint8_t flag = in.U8();
  if (flag > 1) in.Fail(in.Where + " has the transparency flag " + std::to_string(flag));
  item.Transparent = flag == 1;
  item.TransparentColor = Rgb(in.Take(3));

  const uint16_t colorCount = in.U16();
  if (colorCount < 1 || colorCount > 256)
    in.Fail(in.Where + " has " + std::to_string(colorCount) + " colours");
  std::vector<TPixel> colors(colorCount);
  const uint8_t* table = in.Take(static_cast<size_t>(colorCount) * 3);
  for (uint16_t i = 0; i < colorCount; ++i) colors[i] = Rgb(table + i * 3);

  // Kept as the file has it, an index a pixel, with the picture's own colour table.
  const size_t pixelCount = static_cast<size_t>(width) * height;
  const uint8_t* indexes = in.Take(pixelCount);
  const uint8_t* bad =
      std::find_if(indexes, indexes + pixelCount, [&](uint8_t i) { return i >= colorCount; });
  if (bad != indexes + pixelCount)
    in.Fail(in.Where + " uses colour " + std::to_string(*bad) + " of " + std::to_string(colorCount));
  item.Picture.SetIndexed(width, height, std::vector<uint8_t>(indexes, indexes + pixelCount),
                          std::move(colors));
  return item;
}

}  // namespace

void TPictureCollectionItem::Draw(TSurface& target, int32_t x, int32_t y, int32_t /*pattern*/) const {
  // Every item holds one pattern, the whole picture; a pattern number wraps round to it.
  target.CopyRect(Picture, TRect{0, 0, Picture.Width(), Picture.Height()}, x, y, Transparent,
                  TransparentColor);
}

uint64_t TPictureCollection::TGeneration::Next() {
  static uint64_t counter = 0;
  return ++counter;
}

void TPictureCollection::Clear() {
  Items.clear();
  Index.clear();
  Generation = TGeneration();
}

void TPictureCollection::LoadFromBytes(const uint8_t* data, size_t size) {
  Clear();
  if (data == nullptr) size = 0;
  TReader in(data, size);
  const uint8_t* magic = in.Take(4);
  if (!std::equal(magic, magic + 4, "ZSPR")) in.Fail("it does not start with \"ZSPR\"");
  const uint32_t version = in.U32();
  if (version != 1) in.Fail("its version is " + std::to_string(version) + ", not 1");
  const uint32_t count = in.U32();
  if (count < 1 || count > MaxItems) in.Fail("it claims " + std::to_string(count) + " items");

  std::vector<TPictureCollectionItem> items;
  items.reserve(count);
  for (uint32_t i = 1; i <= count; ++i) items.push_back(ReadItem(in, i));
  if (!in.AtEnd()) in.Fail("there are bytes after the last item");

  std::unordered_map<std::string, size_t> index;
  for (size_t i = 0; i < items.size(); ++i)
    index.emplace(LowerCase(items[i].Name), i);  // the first of equal names wins
  Items = std::move(items);
  Index = std::move(index);
  Generation = TGeneration();
}

bool TPictureCollection::Contains(const std::string& name) const { return Index.count(LowerCase(name)) > 0; }

const TPictureCollectionItem& TPictureCollection::Find(const std::string& name) const {
  const auto it = Index.find(LowerCase(name));
  if (it == Index.end()) throw Exception("Image '" + name + "' not found");
  return Items[it->second];
}

const TPictureCollectionItem& TPictureCollection::Find(const TSpriteName& name) const {
  if (name.Item && name.Generation == Generation.Value) return *name.Item;
  const TPictureCollectionItem& item = Find(name.Str());
  name.Item = &item;
  name.Generation = Generation.Value;
  return item;
}
