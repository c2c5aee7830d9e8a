// Colours, pixels, rectangles and the software surfaces everything is drawn into, and the BMP
// decoder.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

// A colour as the game's colour table holds it: byte 0 red, byte 1 green, byte 2 blue.
// Byte 3 is ignored: a value is always taken by its three low bytes.
using TColor = uint32_t;

// A pixel of a surface: 0x00RRGGBB.
using TPixel = uint32_t;

inline TPixel ColorToPixel(TColor c) { return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }

// Half-open rectangle: Left <= x < Right, Top <= y < Bottom.
struct TRect {
  int32_t Left, Top, Right, Bottom;
};

// A picture of 32-bit pixels.
//
// A picture that is only ever read (a sprite) may instead be kept as colour indexes: one byte a
// pixel and its colour table of at most 256 colours (SetIndexed), a quarter of the memory, with
// no tiles to keep track of (only which of its whole tiles hold one colour). Copies from it read
// the colours through the table; anything that writes into it, or asks for its 32-bit pixels
// with Pixels(), turns it into 32-bit pixels first, and from then on it is an ordinary surface.
//
// A surface keeps track of its 16 x 16 tiles so that a frame costs what changes in it, not the
// whole picture. Each tile remembers what its pixels are known to be (one colour, a tile of
// another surface, or such a tile keyed over one colour); fills, whole-tile boxes and copies that
// would leave a tile as it already is cost next to nothing. Whatever covers a whole tile (a fill,
// a box, a copy of a tile of another surface, a keyed copy over one colour) is only carried out
// when the tile is read or drawn into partly, so a tile drawn over several times in a frame
// costs only its last result, and nothing when that is what it holds already. A presenter can ask
// which tiles changed since it last looked. None of this shows: every reader sees exactly the
// pixels the operations made (a surface whose tiles stand for a copy of it is never changed,
// moved or destroyed before they are written).
class TSurface {
 public:
  TSurface() = default;
  TSurface(int32_t width, int32_t height);
  TSurface(const TSurface& other);
  TSurface(TSurface&& other) noexcept;
  TSurface& operator=(const TSurface& other);
  TSurface& operator=(TSurface&& other) noexcept;
  ~TSurface();

  int32_t Width() const { return Width_; }
  int32_t Height() const { return Height_; }
  // Re-creates the surface at the new size, all black.
  void SetSize(int32_t width, int32_t height);
  // Re-creates the surface as the indexed picture of width x height colour indexes (rows top to
  // bottom) into colours (at most 256). Missing indexes are 0; an index past the table is black.
  void SetIndexed(int32_t width, int32_t height, std::vector<uint8_t> indexes, std::vector<TPixel> colours);
  // Whether the surface is still kept as colour indexes.
  bool Indexed() const { return !Indexes_.empty(); }
  // The 32-bit pixels (an indexed picture becomes 32-bit pixels for good).
  const TPixel* Pixels() const {
    if (Indexed()) Unpack();
    Resolve();
    return Pixels_.data();
  }
  // For writing pixels directly: every tile then counts as drawn and changed.
  TPixel* Pixels();
  // 0 outside the surface.
  TPixel Pixel(int32_t x, int32_t y) const;

  void Fill(TPixel p);
  // Clipped to the surface.
  void FillRect(const TRect& r, TPixel p);
  // Copies the source rectangle src (clipped to the source) with its top-left corner at (x, y),
  // clipped to this surface. With useKey, source pixels equal to key are skipped.
  void CopyRect(const TSurface& from, const TRect& src, int32_t x, int32_t y, bool useKey, TPixel key);

  // For a presenter: appends to runs every run of tiles along a tile row whose pixels may have
  // changed since the previous call (the first call: all of them), then forgets them. The
  // caller keeps the vector from frame to frame, so nothing is allocated once it has grown.
  void TakeChanged(std::vector<TRect>& runs) const;
  // Changes whenever the pixels may have changed.
  uint64_t Version() const { return Version_; }

  static constexpr int32_t TileSize = 16;

 private:
  // What a tile's pixels are known to hold.
  // Kept small: a frame walks every tile of the screen, and what it walks must stay in the cache.
  struct TTileContent {
    // Copy, KeyedOverUniform: the tile of the surface that stood at this version (versions are
    // unique across all surfaces; a copy of a surface, which shares its version, holds the same
    // pixels) ...
    uint64_t Version = 0;
    TPixel Colour = 0;     // Uniform, KeyedOverUniform: the colour (under the copy)
    TPixel Key = 0;        // KeyedOverUniform: the colour left out
    int16_t X = 0, Y = 0;  // ... whose top-left corner is here
    // KeyedPartOverUniform: a keyed copy into part of the tile only, columns PartLeft..PartRight-1
    // of rows PartTop..PartBottom-1 of the tile (a sprite across the tile's edge), from the
    // source pixel (X, Y) on, over Colour.
    // (Each from 0 to TileSize, packed with the kind into one word.)
    uint32_t PartLeft : 5 = 0, PartTop : 5 = 0, PartRight : 5 = 0, PartBottom : 5 = 0;
    // Mixed: known to hold more than one colour, and nothing else.
    enum EKind { Unknown, Uniform, Copy, KeyedOverUniform, KeyedPartOverUniform, Mixed };
    EKind Kind : 3 = Unknown;
    // The rest of the word, always 0: every bit of a content is a member's, so that two contents
    // compare as three words.
    uint32_t Spare : 9 = 0;
    bool operator==(const TTileContent& other) const {
      uint64_t a[3], b[3];
      std::memcpy(a, this, sizeof a);
      std::memcpy(b, &other, sizeof b);
      return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2])) == 0;
    }
  };
  static_assert(sizeof(TTileContent) == 24 && std::has_unique_object_representations_v<TTileContent>);
  // Nothing known: copied as three words, where a TTileContent{} is made one bit-field at a time.
  static const TTileContent NoContent;
  // A tile's bookkeeping is one cache line.
  struct alignas(64) TTile {
    TTileContent Content;  // what the pixels hold
    // What the whole tile stands for, not yet written (Uniform, Copy or KeyedOverUniform; Unknown:
    // nothing waits), and the surface a copy comes from.
    TTileContent Want;
    const TSurface* WantSource = nullptr;
    bool Changed = true;  // pixels written since the presenter last looked
    bool Pending() const { return Want.Kind != TTileContent::Unknown; }
  };
  static_assert(sizeof(TTile) == 64);
  TTile& TileAt(int32_t tx, int32_t ty) const { return Tiles_[static_cast<size_t>(ty) * TilesX_ + tx]; }
  void Resolve() const;
  void ResolveTile(int32_t tx, int32_t ty) const;
  void FillWholeTile(TTile& t, TPixel p) const;
  // The whole tile is to hold want (from source, for a copy), written when it is next needed.
  void Defer(TTile& t, const TTileContent& want, const TSurface* source) const;
  // Before this surface's pixels change or it goes: every tile that stands for a copy of it, on
  // any surface, is written.
  void BeforeChange() const;
  // One step of CopyRect: a copy over a whole tile, settled without its rows when it can be.
  bool CopyWholeTile(const TSurface& from, int32_t sx, int32_t sy, bool fullSize, bool useKey, TPixel key,
                     TTile& t, TTileContent& after) const;
  // The one colour of a whole 16 x 16 tile at (x, y), when it has one.
  bool UniformTile(int32_t x, int32_t y, TPixel& colour) const;
  void Touch() const;
  // The picture of another surface, copied or taken.
  void CopyFrom(const TSurface& other);
  void MoveFrom(TSurface& other);
  // An indexed picture becomes 32-bit pixels with tiles that know nothing yet; the pixels and the
  // version stay, so that whatever stands for a copy of it still holds. Called only when Indexed().
  void Unpack() const;
  // The n pixels (at most TileSize) of row y from column x on: in the pixels themselves, or, for
  // an indexed picture, their colours written into buffer.
  const TPixel* SourceRow(int32_t x, int32_t y, int32_t n, TPixel* buffer) const;

  int32_t Width_ = 0, Height_ = 0;
  int32_t TilesX_ = 0, TilesY_ = 0;
  mutable bool AnyPending_ = false;
  // The round of lending in which tiles of another surface last came to stand for a copy of
  // this one (see Surface.cpp), and whether this one has such tiles.
  mutable uint64_t LentIn_ = 0;
  mutable bool Holding_ = false;
  mutable std::vector<TPixel> Pixels_;
  mutable std::vector<TTile> Tiles_;
  // An indexed picture (Pixels_ and Tiles_ are then empty): its indexes, its colour table (every
  // index has an entry), and for each tile whether it is whole and of one colour.
  mutable std::vector<uint8_t> Indexes_;
  mutable std::vector<TPixel> Colours_;
  mutable std::vector<uint8_t> UniformTiles_;
  // Changes whenever the pixels may have changed; unique across all surfaces.
  mutable uint64_t Version_ = 0;
};

// Decodes a Windows BMP (uncompressed 24 or 32 bits per pixel, or 1/4/8 bits with a colour table;
// bottom-up or top-down) into a surface. Raises Exception("Bitmap image is not valid") for
// anything else or for a damaged file; never reads past the given bytes.
TSurface DecodeBmp(const uint8_t* data, size_t size);
