// Software surfaces: every operation clips, so no pixel outside a surface is ever touched.
#include "platform/Surface.h"

#include <algorithm>
#include <cstring>

namespace {

// The largest surface we make: far above anything the game draws, small enough that the pixel
// count never overflows.
constexpr int32_t MaxSide = 16384;

int32_t ClampSide(int32_t v) { return std::clamp(v, 0, MaxSide); }

// Versions are handed out from one counter, so a surface that reuses the memory of another never
// passes for it.
uint64_t NextVersion() {
  static uint64_t counter = 0;
  return ++counter;
}

// The surfaces with tiles that stand for a copy of another surface, not yet written, and the
// round of lending: a surface lent to them in this round must have them written before it
// changes, moves or goes. Writing them all starts a new round (one thread draws).
// Never destroyed: surfaces that live to the program's end still look at it as they go.
std::vector<const TSurface*>& Holders() {
  static auto* holders = new std::vector<const TSurface*>;
  return *holders;
}
uint64_t LendRound = 1;

// The part of one tile that a clipped rectangle covers: columns Left..Right-1 of rows
// Top..Bottom-1, in pixels of the surface.
struct TTilePart {
  int32_t TileX, TileY;       // the tile
  int32_t TileLeft, TileTop;  // its top-left pixel
  int32_t Left, Right, Top, Bottom;
  bool Whole;  // the rectangle covers the whole tile
};

// Calls visit with every tile the clipped rectangle touches, row by row.
template <class Visit>
void ForEachTile(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width, int32_t height,
                 int32_t tileSize, Visit visit) {
  for (int32_t ty = top / tileSize; ty <= (bottom - 1) / tileSize; ++ty) {
    const int32_t tt = ty * tileSize, tb = std::min(tt + tileSize, height);
    const int32_t c = std::max(top, tt), d = std::min(bottom, tb);
    for (int32_t tx = left / tileSize; tx <= (right - 1) / tileSize; ++tx) {
      const int32_t tl = tx * tileSize, tr = std::min(tl + tileSize, width);
      const int32_t a = std::max(left, tl), b = std::min(right, tr);
      visit(TTilePart{tx, ty, tl, tt, a, b, c, d, a == tl && b == tr && c == tt && d == tb});
    }
  }
}

// Whether a tile's content is one colour, p. (A content of one colour names nothing else.)
template <class TContent>
bool HoldsOnly(const TContent& c, TPixel p) {
  return c.Kind == TContent::Uniform && c.Colour == p;
}

// Writes one colour over a row segment unless it holds it already; true when something changed.
bool FillSegment(TPixel* d, int32_t n, TPixel p) {
  // The whole segment compared at once, its differences gathered into one word (no early exit,
  // no truth values), so that the compiler compares whole runs of pixels in one instruction.
  TPixel differs = 0;
  for (int32_t i = 0; i < n; ++i) differs |= d[i] ^ p;
  if (differs == 0) return false;
  std::fill(d, d + n, p);
  return true;
}

// Copies n pixels of a row unless the target holds them already, leaving out key when useKey;
// true when something changed.
bool CopyRow(const TPixel* s, TPixel* p, int32_t n, bool useKey, TPixel key) {
  if (!useKey) {
    if (std::equal(s, s + n, p)) return false;
    std::copy(s, s + n, p);
    return true;
  }
  // The differences of the pixels drawn gathered into one word, as in FillSegment.
  TPixel differs = 0;
  for (int32_t i = 0; i < n; ++i) {
    const TPixel v = s[i], w = p[i];
    differs |= (v ^ w) & (0u - static_cast<TPixel>(v != key));
  }
  if (differs == 0) return false;
  // Written as a select rather than a skipped store, so that the compiler can copy whole runs of
  // pixels at once.
  for (int32_t i = 0; i < n; ++i) {
    const TPixel v = s[i];
    p[i] = v != key ? v : p[i];
  }
  return true;
}

}  // namespace

constinit const TSurface::TTileContent TSurface::NoContent{};

TSurface::TSurface(int32_t width, int32_t height) { SetSize(width, height); }

TSurface::TSurface(const TSurface& other) { CopyFrom(other); }

TSurface::TSurface(TSurface&& other) noexcept { MoveFrom(other); }

TSurface& TSurface::operator=(const TSurface& other) {
  if (&other == this) return *this;
  BeforeChange();
  CopyFrom(other);
  return *this;
}

TSurface& TSurface::operator=(TSurface&& other) noexcept {
  if (&other == this) return *this;
  BeforeChange();
  MoveFrom(other);
  return *this;
}

void TSurface::CopyFrom(const TSurface& other) {
  other.Resolve();
  Width_ = other.Width_;
  Height_ = other.Height_;
  TilesX_ = other.TilesX_;
  TilesY_ = other.TilesY_;
  Pixels_ = other.Pixels_;
  Tiles_ = other.Tiles_;
  Indexes_ = other.Indexes_;
  Colours_ = other.Colours_;
  UniformTiles_ = other.UniformTiles_;
  AnyPending_ = false;
  Version_ = other.Version_;
}

void TSurface::MoveFrom(TSurface& other) {
  // The other's address goes: nothing may stand for a copy of it, or wait for one made of it.
  other.BeforeChange();
  other.Resolve();
  Width_ = other.Width_;
  Height_ = other.Height_;
  TilesX_ = other.TilesX_;
  TilesY_ = other.TilesY_;
  Pixels_ = std::move(other.Pixels_);
  Tiles_ = std::move(other.Tiles_);
  Indexes_ = std::move(other.Indexes_);
  Colours_ = std::move(other.Colours_);
  UniformTiles_ = std::move(other.UniformTiles_);
  AnyPending_ = false;
  Version_ = other.Version_;
  other.Width_ = other.Height_ = other.TilesX_ = other.TilesY_ = 0;
  other.Tiles_.clear();
  other.Pixels_.clear();
  other.Indexes_.clear();
  other.Colours_.clear();
  other.UniformTiles_.clear();
  other.Version_ = NextVersion();
}

TSurface::~TSurface() {
  BeforeChange();
  if (Holding_) {
    auto& holders = Holders();
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
  }
}

void TSurface::BeforeChange() const {
  if (LentIn_ != LendRound) return;
  // A new round: the holders written now lend nothing.
  auto& holders = Holders();
  ++LendRound;
  for (const TSurface* h : holders) {
    h->Resolve();
    h->Holding_ = false;
  }
  holders.clear();
}

// The routines of one tile below are inlined where the tile operations call them: a frame calls
// them for every tile it draws, and a call costs more than most of them do.
[[gnu::always_inline]] inline void TSurface::Defer(TTile& t, const TTileContent& want,
                                                   const TSurface* source) const {
  if (t.Content == want) {
    // The pixels hold it already.
    t.Want = NoContent;
    t.WantSource = nullptr;
    return;
  }
  t.Want = want;
  t.WantSource = source;
  AnyPending_ = true;
  if (!source) return;
  source->LentIn_ = LendRound;
  if (!Holding_) {
    Holders().push_back(this);
    Holding_ = true;
  }
}

void TSurface::SetSize(int32_t width, int32_t height) {
  BeforeChange();
  // An indexed picture's memory goes with it.
  std::vector<uint8_t>().swap(Indexes_);
  std::vector<TPixel>().swap(Colours_);
  std::vector<uint8_t>().swap(UniformTiles_);
  Width_ = ClampSide(width);
  Height_ = ClampSide(height);
  const size_t pixels = static_cast<size_t>(Width_) * static_cast<size_t>(Height_);
  // A surface made again at the size it has (the font's, at every load) is cleared in one go.
  if (pixels > 0 && Pixels_.size() == pixels) std::memset(Pixels_.data(), 0, pixels * sizeof(TPixel));
  else Pixels_.assign(pixels, 0);
  TilesX_ = (Width_ + TileSize - 1) / TileSize;
  TilesY_ = (Height_ + TileSize - 1) / TileSize;
  TTile black;
  black.Content.Kind = TTileContent::Uniform;
  Tiles_.assign(static_cast<size_t>(TilesX_) * static_cast<size_t>(TilesY_), black);
  AnyPending_ = false;
  Touch();
}

void TSurface::SetIndexed(int32_t width, int32_t height, std::vector<uint8_t> indexes,
                          std::vector<TPixel> colours) {
  SetSize(0, 0);
  std::vector<TPixel>().swap(Pixels_);
  std::vector<TTile>().swap(Tiles_);
  Width_ = ClampSide(width);
  Height_ = ClampSide(height);
  TilesX_ = (Width_ + TileSize - 1) / TileSize;
  TilesY_ = (Height_ + TileSize - 1) / TileSize;
  const size_t pixels = static_cast<size_t>(Width_) * static_cast<size_t>(Height_);
  if (pixels == 0) {
    SetSize(Width_, Height_);
    return;
  }
  indexes.resize(pixels, 0);
  indexes.shrink_to_fit();
  const uint8_t highest = *std::max_element(indexes.begin(), indexes.end());
  if (colours.size() <= highest) colours.resize(static_cast<size_t>(highest) + 1, 0);
  colours.shrink_to_fit();
  Indexes_ = std::move(indexes);
  Colours_ = std::move(colours);
  // Which whole tiles hold one colour, looked at once: the picture never changes. Colours are
  // compared, not indexes, as two indexes may hold the same colour.
  UniformTiles_.assign(static_cast<size_t>(TilesX_) * static_cast<size_t>(TilesY_), 0);
  for (int32_t ty = 0; ty < Height_ / TileSize; ++ty)
    for (int32_t tx = 0; tx < Width_ / TileSize; ++tx) {
      const TPixel first = Colours_[Indexes_[static_cast<size_t>(ty) * TileSize * Width_ + tx * TileSize]];
      bool uniform = true;
      for (int32_t y = ty * TileSize; y < (ty + 1) * TileSize && uniform; ++y) {
        const uint8_t* row = &Indexes_[static_cast<size_t>(y) * Width_ + tx * TileSize];
        uniform = std::all_of(row, row + TileSize, [&](uint8_t i) { return Colours_[i] == first; });
      }
      UniformTiles_[static_cast<size_t>(ty) * TilesX_ + tx] = uniform;
    }
  Touch();
}

void TSurface::Unpack() const {
  Pixels_.resize(Indexes_.size());
  for (size_t i = 0; i < Indexes_.size(); ++i) Pixels_[i] = Colours_[Indexes_[i]];
  // The tiles know nothing of the pixels yet; a presenter has not seen them.
  Tiles_.assign(static_cast<size_t>(TilesX_) * static_cast<size_t>(TilesY_), TTile{});
  std::vector<uint8_t>().swap(Indexes_);
  std::vector<TPixel>().swap(Colours_);
  std::vector<uint8_t>().swap(UniformTiles_);
}

const TPixel* TSurface::SourceRow(int32_t x, int32_t y, int32_t n, TPixel* buffer) const {
  const size_t at = static_cast<size_t>(y) * Width_ + static_cast<size_t>(x);
  if (!Indexed()) return &Pixels_[at];
  const uint8_t* row = &Indexes_[at];
  const TPixel* colours = Colours_.data();
  if (n == TileSize) {
    // A whole tile's row, the usual case: a loop the compiler unrolls.
    for (int32_t i = 0; i < TileSize; ++i) buffer[i] = colours[row[i]];
  } else {
    for (int32_t i = 0; i < n; ++i) buffer[i] = colours[row[i]];
  }
  return buffer;
}

void TSurface::Touch() const {
  BeforeChange();
  Version_ = NextVersion();
}

TPixel* TSurface::Pixels() {
  if (Indexed()) Unpack();
  Resolve();
  for (TTile& t : Tiles_) {
    t.Content = NoContent;
    t.Changed = true;
  }
  Touch();
  return Pixels_.data();
}

TPixel TSurface::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= Width_ || y >= Height_) return 0;
  if (Indexed()) return Colours_[Indexes_[static_cast<size_t>(y) * Width_ + x]];
  const TTile& t = TileAt(x / TileSize, y / TileSize);
  if (t.Want.Kind == TTileContent::Uniform) return t.Want.Colour;
  if (t.Pending()) ResolveTile(x / TileSize, y / TileSize);
  return Pixels_[static_cast<size_t>(y) * Width_ + x];
}

// Writes what a tile stands for.
void TSurface::ResolveTile(int32_t tx, int32_t ty) const {
  TTile& t = TileAt(tx, ty);
  if (!t.Pending()) return;
  const TTileContent want = t.Want;
  const TSurface* from = t.WantSource;
  t.Want = NoContent;
  t.WantSource = nullptr;
  if (t.Content == want) return;
  const int32_t left = tx * TileSize, top = ty * TileSize;
  const int32_t right = std::min(left + TileSize, Width_), bottom = std::min(top + TileSize, Height_);
  const bool part = want.Kind == TTileContent::KeyedPartOverUniform;
  TPixel buffer[TileSize];
  for (int32_t y = top; y < bottom; ++y) {
    TPixel* row = &Pixels_[static_cast<size_t>(y) * Width_ + left];
    bool changed = false;
    if (want.Kind != TTileContent::Copy) changed = FillSegment(row, right - left, want.Colour);
    if (part) {
      if (y - top >= want.PartTop && y - top < want.PartBottom) {
        const int32_t n = want.PartRight - want.PartLeft;
        const TPixel* src = from->SourceRow(want.X, want.Y + (y - top - want.PartTop), n, buffer);
        changed |= CopyRow(src, row + want.PartLeft, n, true, want.Key);
      }
    } else if (want.Kind != TTileContent::Uniform) {
      const TPixel* src = from->SourceRow(want.X, want.Y + (y - top), right - left, buffer);
      changed |= CopyRow(src, row, right - left, want.Kind == TTileContent::KeyedOverUniform, want.Key);
    }
    if (changed) t.Changed = true;
  }
  t.Content = want;
}

[[gnu::always_inline]] inline bool TSurface::UniformTile(int32_t x, int32_t y, TPixel& colour) const {
  // x and y are pixels of the surface (never negative).
  if (((x | y) & (TileSize - 1)) != 0 || x + TileSize > Width_ || y + TileSize > Height_) return false;
  if (Indexed()) {
    const size_t tx = static_cast<uint32_t>(x) / TileSize, ty = static_cast<uint32_t>(y) / TileSize;
    if (!UniformTiles_[ty * static_cast<size_t>(TilesX_) + tx]) return false;
    colour = Colours_[Indexes_[static_cast<size_t>(y) * Width_ + x]];
    return true;
  }
  TTile& t = TileAt(x / TileSize, y / TileSize);
  if (t.Want.Kind == TTileContent::Uniform) {
    colour = t.Want.Colour;
    return true;
  }
  if (t.Pending()) ResolveTile(x / TileSize, y / TileSize);
  if (t.Content.Kind == TTileContent::Unknown) {
    // Looked at once; the answer stands until the tile is written again.
    const TPixel first = Pixels_[static_cast<size_t>(y) * Width_ + x];
    bool uniform = true;
    for (int32_t row = y; row < y + TileSize && uniform; ++row) {
      const TPixel* p = &Pixels_[static_cast<size_t>(row) * Width_ + x];
      uniform = std::all_of(p, p + TileSize, [first](TPixel q) { return q == first; });
    }
    t.Content = uniform ? TTileContent{.Colour = first, .Kind = TTileContent::Uniform}
                        : TTileContent{.Kind = TTileContent::Mixed};
  }
  if (t.Content.Kind != TTileContent::Uniform) return false;
  colour = t.Content.Colour;
  return true;
}

void TSurface::Resolve() const {
  if (!AnyPending_) return;
  for (int32_t ty = 0; ty < TilesY_; ++ty)
    for (int32_t tx = 0; tx < TilesX_; ++tx)
      if (TileAt(tx, ty).Pending()) ResolveTile(tx, ty);
  AnyPending_ = false;
}

// A whole tile filled with one colour: written only when it is read or drawn into partly, and
// not at all when it holds the colour already.
[[gnu::always_inline]] inline void TSurface::FillWholeTile(TTile& t, TPixel p) const {
  Defer(t, TTileContent{.Colour = p, .Kind = TTileContent::Uniform}, nullptr);
}

void TSurface::Fill(TPixel p) {
  if (Width_ % TileSize != 0 || Height_ % TileSize != 0) {
    FillRect(TRect{0, 0, Width_, Height_}, p);
    return;
  }
  // Every tile is whole: no clipping, no parts.
  if (Indexed()) Unpack();
  if (Tiles_.empty()) return;
  Touch();
  // The tiles are walked in order, and asked for well ahead of their turn: after the program
  // slept between two frames they are rarely still in the cache.
  // Each tile is settled without a branch on what it held (the same as FillWholeTile): one that
  // holds the colour already waits for nothing, every other one waits for the colour.
  const size_t n = Tiles_.size();
  constexpr size_t Ahead = 64;
  bool any = false;
  const TTileContent fill{.Colour = p, .Kind = TTileContent::Uniform};
  for (size_t i = 0; i < n; ++i) {
    if (i + Ahead < n) __builtin_prefetch(&Tiles_[i + Ahead], 1);
    TTile& t = Tiles_[i];
    const bool holds = HoldsOnly(t.Content, p);
    t.Want = holds ? NoContent : fill;
    t.WantSource = nullptr;
    any |= !holds;
  }
  AnyPending_ = AnyPending_ || any;
}

void TSurface::FillRect(const TRect& r, TPixel p) {
  const int32_t left = std::max(r.Left, 0), top = std::max(r.Top, 0);
  const int32_t right = std::min(r.Right, Width_), bottom = std::min(r.Bottom, Height_);
  if (left >= right || top >= bottom) return;
  if (Indexed()) Unpack();
  Touch();
  ForEachTile(left, top, right, bottom, Width_, Height_, TileSize, [&](const TTilePart& part) {
    TTile& t = TileAt(part.TileX, part.TileY);
    if (part.Whole) {
      FillWholeTile(t, p);
      return;
    }
    ResolveTile(part.TileX, part.TileY);
    for (int32_t y = part.Top; y < part.Bottom; ++y)
      if (FillSegment(&Pixels_[static_cast<size_t>(y) * Width_ + part.Left], part.Right - part.Left, p))
        t.Changed = true;
    if (!HoldsOnly(t.Content, p)) t.Content = NoContent;
  });
}

namespace {

// A copy clipped to both surfaces: source columns SourceLeft.. and rows SourceTop.. land at
// target columns Left..Right-1 and rows Top..Bottom-1.
struct TClippedCopy {
  int32_t SourceLeft, SourceTop;
  int32_t Left, Top, Right, Bottom;
  // The source pixel under the target pixel (x, y).
  int32_t SourceX(int32_t x) const { return SourceLeft + (x - Left); }
  int32_t SourceY(int32_t y) const { return SourceTop + (y - Top); }
};

// Clips src (in a source of sourceWidth x sourceHeight) with its corner at (x, y) in a target of
// width x height. False when nothing is left. In 64 bits, so that extreme coordinates cannot
// overflow while clipping.
bool ClipCopy(const TRect& src, int32_t x, int32_t y, int32_t sourceWidth, int32_t sourceHeight,
              int32_t width, int32_t height, TClippedCopy& out) {
  int64_t sl = src.Left, st = src.Top, sr = src.Right, sb = src.Bottom;
  int64_t dx = x, dy = y;
  // The source rectangle to the source surface, the target corner moving along.
  if (sl < 0) {
    dx -= sl;
    sl = 0;
  }
  if (st < 0) {
    dy -= st;
    st = 0;
  }
  sr = std::min<int64_t>(sr, sourceWidth);
  sb = std::min<int64_t>(sb, sourceHeight);
  // The target rectangle to this surface, the source corner moving along.
  if (dx < 0) {
    sl -= dx;
    dx = 0;
  }
  if (dy < 0) {
    st -= dy;
    dy = 0;
  }
  sr = std::min<int64_t>(sr, sl + (width - dx));
  sb = std::min<int64_t>(sb, st + (height - dy));
  if (sl >= sr || st >= sb) return false;
  out = TClippedCopy{static_cast<int32_t>(sl),
                     static_cast<int32_t>(st),
                     static_cast<int32_t>(dx),
                     static_cast<int32_t>(dy),
                     static_cast<int32_t>(dx + (sr - sl)),
                     static_cast<int32_t>(dy + (sb - st))};
  return true;
}

}  // namespace

void TSurface::CopyRect(const TSurface& from, const TRect& src, int32_t x, int32_t y, bool useKey,
                        TPixel key) {
  if (&from == this) {
    // A copy within one surface may overlap itself: copy from a snapshot.
    const TSurface snapshot = from;
    CopyRect(snapshot, src, x, y, useKey, key);
    return;
  }
  TClippedCopy copy;
  if (!ClipCopy(src, x, y, from.Width_, from.Height_, Width_, Height_, copy)) return;
  from.Resolve();
  if (Indexed()) Unpack();
  Touch();
  // Tile by tile: a tile that would come out as it already is, is left alone; elsewhere pixels
  // that already hold what is drawn are not written again.
  ForEachTile(
      copy.Left, copy.Top, copy.Right, copy.Bottom, Width_, Height_, TileSize, [&](const TTilePart& part) {
        TTile& t = TileAt(part.TileX, part.TileY);
        TTileContent after = NoContent;  // what the tile holds after this copy, when that can be named
        const bool fullSize = part.Right - part.Left == TileSize && part.Bottom - part.Top == TileSize;
        if (part.Whole && CopyWholeTile(from, copy.SourceX(part.TileLeft), copy.SourceY(part.TileTop),
                                        fullSize, useKey, key, t, after))
          return;
        if (!part.Whole && useKey &&
            (t.Want.Kind == TTileContent::Uniform ||
             (!t.Pending() && t.Content.Kind == TTileContent::Uniform))) {
          // A sprite across the tile's edge over one colour waits too: a still one costs nothing.
          const TTileContent want{.Version = from.Version_,
                                  .Colour = t.Pending() ? t.Want.Colour : t.Content.Colour,
                                  .Key = key,
                                  .X = static_cast<int16_t>(copy.SourceX(part.Left)),
                                  .Y = static_cast<int16_t>(copy.SourceY(part.Top)),
                                  .PartLeft = static_cast<uint8_t>(part.Left - part.TileLeft),
                                  .PartTop = static_cast<uint8_t>(part.Top - part.TileTop),
                                  .PartRight = static_cast<uint8_t>(part.Right - part.TileLeft),
                                  .PartBottom = static_cast<uint8_t>(part.Bottom - part.TileTop),
                                  .Kind = TTileContent::KeyedPartOverUniform};
          Defer(t, want, &from);
          return;
        }
        ResolveTile(part.TileX, part.TileY);
        TPixel buffer[TileSize];
        for (int32_t row = part.Top; row < part.Bottom; ++row) {
          const TPixel* s =
              from.SourceRow(copy.SourceX(part.Left), copy.SourceY(row), part.Right - part.Left, buffer);
          TPixel* p = &Pixels_[static_cast<size_t>(row) * Width_ + part.Left];
          if (CopyRow(s, p, part.Right - part.Left, useKey, key)) t.Changed = true;
        }
        t.Content = after;
      });
}

// A copy that covers the whole tile t from the source tile at (sx, sy). True when the tile is
// settled without touching pixels: a full-size source tile of one colour becomes a box of that
// colour, a full-size copy (or keyed copy over one colour) waits to be written, and a tile that
// already holds the very result stays as it is. Otherwise after names what the tile will hold
// once the rows are copied (or stays Unknown when that cannot be named).
[[gnu::always_inline]] inline bool TSurface::CopyWholeTile(const TSurface& from, int32_t sx, int32_t sy,
                                                           bool fullSize, bool useKey, TPixel key, TTile& t,
                                                           TTileContent& after) const {
  TPixel u;
  if (!useKey && fullSize && from.UniformTile(sx, sy, u)) {
    FillWholeTile(t, u);
    return true;
  }
  if (fullSize && !useKey) {
    Defer(t,
          {.Version = from.Version_,
           .X = static_cast<int16_t>(sx),
           .Y = static_cast<int16_t>(sy),
           .Kind = TTileContent::Copy},
          &from);
    return true;
  }
  if (fullSize &&
      (t.Want.Kind == TTileContent::Uniform || (!t.Pending() && t.Content.Kind == TTileContent::Uniform))) {
    const TPixel under = t.Pending() ? t.Want.Colour : t.Content.Colour;
    Defer(t,
          {.Version = from.Version_,
           .Colour = under,
           .Key = key,
           .X = static_cast<int16_t>(sx),
           .Y = static_cast<int16_t>(sy),
           .Kind = TTileContent::KeyedOverUniform},
          &from);
    return true;
  }
  if (!useKey) {
    after = {.Version = from.Version_,
             .X = static_cast<int16_t>(sx),
             .Y = static_cast<int16_t>(sy),
             .Kind = TTileContent::Copy};
  } else if (t.Want.Kind == TTileContent::Uniform ||
             (!t.Pending() && t.Content.Kind == TTileContent::Uniform)) {
    const TPixel under = t.Pending() ? t.Want.Colour : t.Content.Colour;
    after = {.Version = from.Version_,
             .Colour = under,
             .Key = key,
             .X = static_cast<int16_t>(sx),
             .Y = static_cast<int16_t>(sy),
             .Kind = TTileContent::KeyedOverUniform};
  }
  if (after.Kind != TTileContent::Unknown && t.Content == after) {
    // The pixels hold the result already.
    t.Want = NoContent;
    t.WantSource = nullptr;
    return true;
  }
  return false;
}

void TSurface::TakeChanged(std::vector<TRect>& runs) const {
  if (Indexed()) Unpack();
  if (AnyPending_) {
    // The rows of the tiles about to be written are asked for all at once, so that their
    // fetches from memory overlap instead of coming one after another.
    for (int32_t ty = 0; ty < TilesY_; ++ty)
      for (int32_t tx = 0; tx < TilesX_; ++tx) {
        const TTile& t = TileAt(tx, ty);
        if (!t.Pending() || t.Content == t.Want) continue;
        const int32_t top = ty * TileSize, bottom = std::min(top + TileSize, Height_);
        const int32_t left = tx * TileSize, last = std::min(left + TileSize, Width_) - 1;
        for (int32_t y = top; y < bottom; ++y) {
          const TPixel* row = &Pixels_[static_cast<size_t>(y) * Width_];
          __builtin_prefetch(row + left, 1);
          __builtin_prefetch(row + last, 1);
        }
      }
  }
  // One walk over the tiles: pending fills are carried out on the way.
  const bool pending = AnyPending_;
  AnyPending_ = false;
  auto changed = [&](int32_t tx, int32_t ty) {
    const TTile& t = TileAt(tx, ty);
    if (pending && t.Pending()) ResolveTile(tx, ty);
    return t.Changed;
  };
  for (int32_t ty = 0; ty < TilesY_; ++ty) {
    for (int32_t tx = 0; tx < TilesX_;) {
      if (!changed(tx, ty)) {
        ++tx;
        continue;
      }
      const int32_t first = tx;
      TileAt(tx++, ty).Changed = false;
      while (tx < TilesX_ && changed(tx, ty)) TileAt(tx++, ty).Changed = false;
      runs.push_back(TRect{first * TileSize, ty * TileSize, std::min(tx * TileSize, Width_),
                           std::min((ty + 1) * TileSize, Height_)});
    }
  }
}
