// The sprite collection: named pictures, looked up by name and drawn with their transparent colour.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Surface.h"

// One named picture of the sprite collection.
class TPictureCollectionItem {
 public:
  std::string Name;
  bool Transparent = true;
  TPixel TransparentColor = 0;
  TSurface Picture;
  // Draws pattern 0 (the whole picture) with its top-left corner at (x, y), leaving out the
  // transparent colour when Transparent is set; clipped to the target.
  void Draw(TSurface& target, int32_t x, int32_t y, int32_t pattern) const;
};

// The name of a sprite of the collection. It finds its item at its first draw and keeps it until
// the name or the collection changes, so drawing a sprite again costs no look-up.
class TSpriteName {
 public:
  TSpriteName() = default;
  TSpriteName(const char* name) : Name_(name) {}
  TSpriteName(std::string name) : Name_(std::move(name)) {}
  TSpriteName(const TSpriteName&) = default;
  TSpriteName& operator=(const TSpriteName& other) = default;
  TSpriteName& operator=(const char* name) { return Set(name); }
  TSpriteName& operator=(const std::string& name) { return Set(name); }

  const std::string& Str() const { return Name_; }
  operator const std::string&() const { return Name_; }
  bool empty() const { return Name_.empty(); }
  void clear() { Set(std::string()); }
  friend bool operator==(const TSpriteName& a, std::string_view b) { return a.Name_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const TSpriteName& n) { return out << n.Name_; }

 private:
  friend class TPictureCollection;
  TSpriteName& Set(std::string_view name) {
    if (Name_ != name) {
      Name_.assign(name);
      Item = nullptr;
    }
    return *this;
  }
  std::string Name_;
  // The item found for the name, in the collection as it stood at Generation.
  mutable const TPictureCollectionItem* Item = nullptr;
  mutable uint64_t Generation = 0;
};

// The sprite collection. Its file format ("ZSPR", version 1) is written up in docs/data-formats.md.
class TPictureCollection {
 public:
  void Clear();
  // Replaces the collection with the items of a sprite collection file. A damaged file raises
  // Exception with a message naming the fault and leaves the collection empty.
  void LoadFromBytes(const uint8_t* data, size_t size);
  // Looks an item up by name, ignoring letter case; raises Exception("Image '<name>' not found").
  const TPictureCollectionItem& Find(const std::string& name) const;
  const TPictureCollectionItem& Find(const char* name) const { return Find(std::string(name)); }
  // The same, the answer kept in the name for the next time.
  const TPictureCollectionItem& Find(const TSpriteName& name) const;
  // Whether an item of this name (ignoring letter case) is in the collection.
  bool Contains(const std::string& name) const;
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }

 private:
  // Changes with every load (and copy) of a collection; unique across all collections.
  struct TGeneration {
    TGeneration() : Value(Next()) {}
    TGeneration(const TGeneration&) : Value(Next()) {}
    TGeneration& operator=(const TGeneration&) {
      Value = Next();
      return *this;
    }
    static uint64_t Next();
    uint64_t Value;
  };
  TGeneration Generation;
  std::vector<TPictureCollectionItem> Items;
  std::unordered_map<std::string, size_t> Index;  // lower-case name -> item
};

class TDXImageList {
 public:
  TPictureCollection Items;
};
