// The labels picgen draws into the pictures against the places the game
// writes over them (tools/picgen/written_places.txt): no label's pixels under
// a text, a number, an emblem or a mark; the pieces that cover what lies
// under them opaque; the texts of boxes and menu entries clear of their
// edges; pieces clear where they would run under the HUD column; and the
// words of the trial end's thank-you line and of the game over's title,
// each split over two pieces, read as one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/items/item.h"
#include "battle/units/enemy_character.h"
#include "battle/units/player_character.h"
#include "data_set.h"
#include "kit/image.h"
#include "text/font_sprite.h"

namespace {

// Edges are doubles with x1 and y1 exclusive. Intersect may return an inverted box, which Empty
// reports, so Overlaps needs a common area above zero. Boxes that only share an edge, such as
// (0,0)-(10,10) and (10,0)-(20,10), do not overlap.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1 and y1 exclusive
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  Box Intersect(const Box& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  bool Overlaps(const Box& o) const { return !Intersect(o).Empty(); }
  std::string Text() const {
    std::ostringstream s;
    s << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
    return s.str();
  }
};

// One draw of the picture's src rectangle onto the screen's dst rectangle. The two sizes may
// differ, which scales the draw; see ToPicture.
struct Quad {
  std::string picture;
  Box src, dst;
};

// A place the game writes or draws over, in screen coordinates.
struct Place {
  Box box;
  std::string what;
  bool isText = false;
  // When set, srcX and srcY hold the piece's source origin, which is matched against a quad's
  // source corner so the piece is not checked against its own quad.
  bool hasSource = false;  // a piece from one of the screen's own pictures
  double srcX = 0, srcY = 0;
};

// A figure of a picture drawn among the screen's texts.
struct Figure {
  std::string picture;
  Box src;
  // The figure is drawn unscaled, at its source size, with its top-left corner here.
  double x = 0, y = 0;  // where it is drawn
};

// One "screen" block of written_places.txt. The quad, text, figure and piece lines after it are
// added to it.
struct Screen {
  std::string name;
  std::vector<Quad> quads;
  std::vector<Place> places;
  std::vector<Figure> figures;
};

struct PictureRect {
  std::string picture;
  Box box;
  // Read only for "room" lines: how far a label must stay from each edge.
  int margin = 0;
};

struct Table {
  std::vector<Screen> screens;
  // Pictures the table lists on "nothing" lines: they carry labels but nothing is written over
  // them.
  std::set<std::string> nothingWritten;
  std::vector<PictureRect> opaque, clear, rooms, plain;
};

struct Label {
  std::string picture, text;
  // One line of picture-labels.tsv, with its box in picture coordinates.
  Box box;
};

// UTF-8 to code page 932, character by character, as the game's strings are.
std::string ToCp932(const std::string& utf8) {
  std::string out;
  for (const std::string& ch : dataset::Utf8Chars(utf8)) {
    const uint16_t code = dataset::Cp932Code(ch);
    if (code == 0) {
      ADD_FAILURE() << "no code page 932 code for " << ch << " in " << utf8;
      continue;
    }
    // A two-byte code is written lead byte first. A character without a code fails the test and is
    // left out, so the result is shorter than the text.
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  }
  return out;
}

class PictureLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dataset::OpenDataPack()) GTEST_SKIP() << "data.bin has not been built";
    // The table is read first because text lines are measured with the fonts, which come from the
    // pack opened just above.
    ReadTable();
    ReadLabels();
  }

  // The bitmap font of a name in the table ("black20" is font_black20.lfd).
  CFontSprite2D& Font(const std::string& name) {
    // Each font is loaded once and kept in fonts_. The map owns it, so the returned reference
    // stays valid for the whole test.
    auto it = fonts_.find(name);
    if (it != fonts_.end()) return *it->second;
    const std::string file = "font_" + name + ".lfd";
    std::vector<uint8_t> data;
    EXPECT_TRUE(dataset::Load(file, data)) << file;
    auto font = std::make_unique<CFontSprite2D>();
    EXPECT_TRUE(font->LoadFromMemory(data.data(), data.size(), nullptr, 14)) << file;
    return *(fonts_[name] = std::move(font));
  }

  // The rectangle of the glyph quads the game draws for a code page 932 text.
  static Box TextBox(const CFontSprite2D& font, const std::string& cp932, double x, double y) {
    // The box starts inverted so the first glyph sets all four edges. If the layout places no
    // glyph, the box stays inverted and Empty reports it.
    Box box{1e9, 1e9, -1e9, -1e9};
    // The position is truncated to whole pixels, as the layout takes int32_t.
    font.LayoutFixedPitch(cp932.c_str(), static_cast<int32_t>(x), static_cast<int32_t>(y),
                          [&](const CFontSprite2D::PlacedGlyph& g) {
                            box.x0 = std::min<double>(box.x0, g.dst.x);
                            box.y0 = std::min<double>(box.y0, g.dst.y);
                            box.x1 = std::max<double>(box.x1, g.dst.x + g.dst.w);
                            box.y1 = std::max<double>(box.y1, g.dst.y + g.dst.h);
                          });
    return box;
  }

  // The game's texts a token stands for, in code page 932.
  static std::vector<std::string> TokenTexts(const std::string& token) {
    std::vector<std::string> texts;
    // @class and @name cover roster ids 0 to kRosterSize - 1 and enemy types 0 to 39, skipping ids
    // without a row. @item covers the party's and the enemies' items. Any other token yields no
    // text, which WidestTextBox reports.
    if (token == "@class" || token == "@name") {
      for (int32_t id = 0; id < kRosterSize; ++id) {
        const RosterRow* row = FindRosterRow(id);
        if (row != nullptr) texts.push_back(token == "@class" ? row->classText : row->name);
      }
      for (int32_t type = 0; type < 40; ++type) {
        const EnemyTypeRow* row = FindEnemyTypeRow(type);
        if (row == nullptr) continue;
        if (token == "@class") {
          texts.push_back(row->classText);
        } else {
          std::unique_ptr<CEnemyCharacter> enemy(CreateEnemyOfType(type));
          if (enemy) texts.push_back(enemy->name);
        }
      }
    } else if (token == "@item") {
      for (int32_t id : PartyItemIds()) {
        Item item;
        if (ConstructItem(item, id)) texts.push_back(item.name);
      }
      for (int32_t id : EnemyItemRequestIds()) {
        Item item;
        if (ConstructEnemyItem(item, id)) texts.push_back(item.name);
      }
    }
    return texts;
  }

  // The widest box among the texts a table text stands for.
  Box WidestTextBox(const std::string& font, const std::string& text, double x, double y) {
    // A literal text is converted from UTF-8. A token stands for every text of its kind, and the
    // widest one is kept because any of them may be written there. text[0] exists because
    // ReadTable rejects empty texts.
    if (text[0] != '@') return TextBox(Font(font), ToCp932(text), x, y);
    const std::vector<std::string> texts = TokenTexts(text);
    EXPECT_FALSE(texts.empty()) << "no texts for " << text;
    // The box starts as a zero-size box at the position, which is Empty, so the first non-empty
    // text replaces it. If no text gives a box, the place stays empty and never overlaps anything.
    Box widest{x, y, x, y};
    for (const std::string& t : texts) {
      const Box b = TextBox(Font(font), t, x, y);
      if (b.Empty()) continue;
      if (widest.Empty() || b.x1 - b.x0 > widest.x1 - widest.x0) widest = b;
    }
    return widest;
  }

  void ReadTable() {
    std::istringstream in(dataset::ReadSource("tools/picgen/written_places.txt"));
    // ReadSource gives an empty string when the file cannot be read, so an empty stream means the
    // table is missing.
    ASSERT_TRUE(in.good() && in.rdbuf()->in_avail() > 0) << "tools/picgen/written_places.txt is missing";
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line);
      std::string kind;
      ls >> kind;
      const std::string where = "written_places.txt line " + std::to_string(number) + ": ";
      if (kind == "screen") {
        // substr(7) drops the word "screen" and one space; the rest of the line is the screen's
        // name.
        table_.screens.push_back(Screen{line.substr(7), {}, {}, {}});
        continue;
      }
      if (kind == "nothing") {
        std::string picture;
        ls >> picture;
        table_.nothingWritten.insert(picture);
        continue;
      }
      // These lines are "picture x y w h", and a room adds a margin. Width and height become
      // exclusive corners, so "room p 10 20 100 40 6" gives (10, 20) to (110, 60) with margin 6.
      if (kind == "opaque" || kind == "clear" || kind == "room" || kind == "plain") {
        PictureRect r;
        double x, y, w, h;
        ls >> r.picture >> x >> y >> w >> h;
        if (kind == "room") ls >> r.margin;
        ASSERT_FALSE(ls.fail()) << where << line;
        r.box = {x, y, x + w, y + h};
        (kind == "opaque"  ? table_.opaque
         : kind == "clear" ? table_.clear
         : kind == "room"  ? table_.rooms
                           : table_.plain)
            .push_back(r);
        continue;
      }
      // Every other kind of line belongs to the most recent screen line.
      ASSERT_FALSE(table_.screens.empty()) << where << "a place before any screen";
      Screen& screen = table_.screens.back();
      if (kind == "quad") {
        Quad q;
        double sx, sy, sw, sh, dx, dy, dw, dh;
        ls >> q.picture >> sx >> sy >> sw >> sh >> dx >> dy;
        ASSERT_FALSE(ls.fail()) << where << line;
        // The destination size is optional. Without it the quad is drawn at its source size, a
        // scale of 1.
        if (!(ls >> dw >> dh)) {
          dw = sw;
          dh = sh;
        }
        q.src = {sx, sy, sx + sw, sy + sh};
        q.dst = {dx, dy, dx + dw, dy + dh};
        screen.quads.push_back(q);
      } else if (kind == "text") {
        std::string font;
        double x, y;
        ls >> font >> x >> y;
        std::string text;
        // The text is the rest of the line after the font and position, with inner spaces kept.
        std::getline(ls >> std::ws, text);
        ASSERT_FALSE(text.empty()) << where << line;
        Place p;
        p.isText = true;
        p.box = WidestTextBox(font, text, x, y);
        p.what = "text " + text + " at (" + std::to_string(int(x)) + ", " + std::to_string(int(y)) + ")";
        screen.places.push_back(p);
      } else if (kind == "figure") {
        Figure f;
        double sx, sy, sw, sh;
        ls >> f.picture >> sx >> sy >> sw >> sh >> f.x >> f.y;
        ASSERT_FALSE(ls.fail()) << where << line;
        f.src = {sx, sy, sx + sw, sy + sh};
        screen.figures.push_back(f);
      } else if (kind == "piece") {
        Place p;
        double x, y, w, h;
        ls >> x >> y >> w >> h;
        ASSERT_FALSE(ls.fail()) << where << line;
        p.box = {x, y, x + w, y + h};
        // The source origin is optional; only pieces that give one are skipped against their own
        // quad.
        if (ls >> p.srcX >> p.srcY) p.hasSource = true;
        p.what = "piece at " + p.box.Text();
        screen.places.push_back(p);
      } else {
        // FAIL returns from ReadTable, so lines after an unknown kind are not read.
        FAIL() << where << "unknown kind " << kind;
      }
    }
  }

  void ReadLabels() {
    const std::string path = std::string(Q_BINARY_DIR) + "/picture-labels.tsv";
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path << " is missing: picgen writes it with the data set";
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line);
      Label l;
      double x, y, w, h;
      // The line is the picture name up to a tab, then four numbers; get() skips the one separator
      // before the label's text, which runs to the end of the line.
      std::getline(ls, l.picture, '\t');
      ls >> x >> y >> w >> h;
      ASSERT_FALSE(ls.fail()) << line;
      ls.get();
      std::getline(ls, l.text);
      l.box = {x, y, x + w, y + h};
      labels_.push_back(l);
    }
    ASSERT_FALSE(labels_.empty()) << path << " lists no label";
  }

  // The pointers point into labels_, which is filled only in SetUp, so they stay valid for the
  // test.
  std::vector<const Label*> LabelsOf(const std::string& picture) const {
    std::vector<const Label*> out;
    for (const Label& l : labels_) {
      if (l.picture == picture) out.push_back(&l);
    }
    return out;
  }

  Table table_;
  std::vector<Label> labels_;
  std::map<std::string, std::unique_ptr<CFontSprite2D>> fonts_;
};

// A screen rectangle, as far as it lies on a quad, in the quad's picture.
Box ToPicture(const Quad& q, const Box& screen) {
  // Clips the screen box to the quad's destination, then maps it through the quad's scale,
  // rounding outward so partly covered pixels count. For a destination of (100,100)-(300,200)
  // drawn from (0,0)-(100,50), the screen box (150,120)-(171,130) becomes (25,10)-(36,15).
  const Box on = screen.Intersect(q.dst);
  if (on.Empty()) return on;
  const double kx = (q.src.x1 - q.src.x0) / (q.dst.x1 - q.dst.x0);
  const double ky = (q.src.y1 - q.src.y0) / (q.dst.y1 - q.dst.y0);
  return {std::floor(q.src.x0 + (on.x0 - q.dst.x0) * kx), std::floor(q.src.y0 + (on.y0 - q.dst.y0) * ky),
          std::ceil(q.src.x0 + (on.x1 - q.dst.x0) * kx), std::ceil(q.src.y0 + (on.y1 - q.dst.y0) * ky)};
}

TEST_F(PictureLabels, EveryPictureWithLabelsIsInTheTable) {
  // A picture is known when a screen draws a quad from it or a "nothing" line names it. The
  // reported set makes each unknown picture fail only once.
  std::set<std::string> known = table_.nothingWritten;
  for (const Screen& s : table_.screens) {
    for (const Quad& q : s.quads) known.insert(q.picture);
  }
  std::set<std::string> reported;
  for (const Label& l : labels_) {
    if (!known.count(l.picture) && reported.insert(l.picture).second) {
      ADD_FAILURE() << l.picture << " carries labels (\"" << l.text
                    << "\"), but written_places.txt does not say what the game writes over it";
    }
  }
}

TEST_F(PictureLabels, NoLabelLiesUnderWhatTheGameWritesOverIt) {
  int checked = 0;
  for (const Screen& s : table_.screens) {
    for (const Quad& q : s.quads) {
      const std::vector<const Label*> labels = LabelsOf(q.picture);
      for (const Place& p : s.places) {
        // A piece is not checked against the quad it is itself drawn from.
        if (p.hasSource && p.srcX == q.src.x0 && p.srcY == q.src.y0) continue;
        const Box keepOut = ToPicture(q, p.box);
        if (keepOut.Empty()) continue;
        ++checked;
        for (const Label* l : labels) {
          EXPECT_FALSE(l->box.Overlaps(keepOut))
              << s.name << ": the label \"" << l->text << "\" of " << q.picture << " at " << l->box.Text()
              << " lies under the " << p.what << ", which covers " << keepOut.Text() << " of the picture";
        }
      }
    }
  }
  // This guards against a table whose places all miss their quads, which would let the test pass
  // without checking anything.
  EXPECT_GT(checked, 50) << "the table's places should land on its quads";
}

kit::Image LoadPicture(const std::string& name) {
  std::vector<uint8_t> bytes;
  kit::Image image;
  std::string error;
  EXPECT_TRUE(dataset::Load(name, bytes)) << name;
  EXPECT_TRUE(kit::DecodeImage(bytes.data(), bytes.size(), image, error)) << name << ": " << error;
  return image;
}

// The picture a rectangle check reads; false when the rectangle does not fit.
bool LoadPictureHolding(const PictureRect& r, kit::Image& image) {
  image = LoadPicture(r.picture);
  // The exclusive corner is compared with the picture's size. This assumes the rectangle does not
  // start at a negative position.
  const bool fits = r.box.x1 <= image.width && r.box.y1 <= image.height;
  EXPECT_TRUE(fits) << r.picture << " " << r.box.Text() << " lies outside the picture";
  return fits;
}

// The pixels of a rectangle check whose alpha is not the wanted one.
void ExpectAlphaThroughout(const std::vector<PictureRect>& rects, uint8_t wanted, const char* what) {
  // Each check kind needs at least one line in the table. ASSERT here returns only from this
  // helper.
  ASSERT_FALSE(rects.empty());
  for (const PictureRect& r : rects) {
    kit::Image image;
    if (!LoadPictureHolding(r, image)) continue;
    int others = 0;
    std::string first;
    for (int y = int(r.box.y0); y < int(r.box.y1); ++y) {
      for (int x = int(r.box.x0); x < int(r.box.x1); ++x) {
        const uint8_t alpha = image.rgba[(size_t(y) * image.width + size_t(x)) * 4 + 3];
        if (alpha == wanted) continue;
        // Every wrong pixel is counted, but only the first is kept for the message.
        if (others++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") alpha " + std::to_string(alpha);
      }
    }
    EXPECT_EQ(others, 0) << r.picture << " " << r.box.Text() << ": " << others << " pixels are not " << what
                         << ", the first at " << first;
  }
}

TEST_F(PictureLabels, PiecesThatCoverWhatLiesUnderThemAreOpaque) {
  ExpectAlphaThroughout(table_.opaque, 255, "opaque");
}

TEST_F(PictureLabels, PiecesStopShortOfWhatTheGameDrawsBesideThem) {
  ExpectAlphaThroughout(table_.clear, 0, "clear");
}

TEST_F(PictureLabels, TextsKeepOffTheFiguresDrawnAmongThem) {
  int figures = 0;
  for (const Screen& s : table_.screens) {
    for (const Figure& f : s.figures) {
      ++figures;
      const kit::Image image = LoadPicture(f.picture);
      // The figure is drawn unscaled, so its screen box is its source size placed at (x, y).
      const Box drawn{f.x, f.y, f.x + (f.src.x1 - f.src.x0), f.y + (f.src.y1 - f.src.y0)};
      for (const Place& p : s.places) {
        const Box on = p.box.Intersect(drawn);
        // Only text places are checked against figures; pieces are not.
        if (!p.isText || on.Empty()) continue;
        int covered = 0;
        std::string first;
        for (int y = int(std::floor(on.y0)); y < int(std::ceil(on.y1)); ++y) {
          for (int x = int(std::floor(on.x0)); x < int(std::ceil(on.x1)); ++x) {
            // Maps the screen pixel back into the figure's picture. Pixels outside the picture or
            // with alpha 0 do not count as covered.
            const size_t px = size_t(f.src.x0 + (x - f.x)), py = size_t(f.src.y0 + (y - f.y));
            if (px >= image.width || py >= image.height || image.rgba[(py * image.width + px) * 4 + 3] == 0) continue;
            if (covered++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
          }
        }
        EXPECT_EQ(covered, 0) << s.name << ": the " << p.what << " lies over " << covered
                              << " drawn pixels of the figure from " << f.picture << ", the first at " << first;
      }
    }
  }
  EXPECT_GT(figures, 0) << "the table names the figures drawn among texts";
}

TEST_F(PictureLabels, TextsWrittenOnPlainPlatesHaveNothingUnderThem) {
  ASSERT_FALSE(table_.plain.empty());
  for (const PictureRect& r : table_.plain) {
    kit::Image image;
    if (!LoadPictureHolding(r, image)) continue;
    auto pixel = [&](int x, int y) {
      const uint8_t* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
      return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    // The plate's colour is its top-left pixel. Pixels are compared as packed RGBA, so a change in
    // alpha alone also counts.
    const uint32_t body = pixel(int(r.box.x0), int(r.box.y0));
    int others = 0;
    std::string first;
    for (int y = int(r.box.y0); y < int(r.box.y1); ++y) {
      for (int x = int(r.box.x0); x < int(r.box.x1); ++x) {
        if (pixel(x, y) == body) continue;
        if (others++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
    EXPECT_EQ(others, 0) << r.picture << " " << r.box.Text() << ": " << others
                         << " pixels differ from the plate's colour, the first at " << first;
  }
}

TEST_F(PictureLabels, TextsKeepClearOfTheirBoxesEdges) {
  ASSERT_FALSE(table_.rooms.empty());
  for (const PictureRect& r : table_.rooms) {
    // The box shrinks by the margin on every side: (10,20)-(110,60) with margin 6 gives
    // (16,26)-(104,54).
    const Box inner{r.box.x0 + r.margin, r.box.y0 + r.margin, r.box.x1 - r.margin, r.box.y1 - r.margin};
    int inside = 0;
    for (const Label* l : LabelsOf(r.picture)) {
      // A label belongs to the room its middle lies in.
      const double mx = (l->box.x0 + l->box.x1) / 2, my = (l->box.y0 + l->box.y1) / 2;
      // The middle is tested half-open, so a label whose middle lies on a shared edge belongs to
      // the box to its right or below.
      if (mx < r.box.x0 || mx >= r.box.x1 || my < r.box.y0 || my >= r.box.y1) continue;
      ++inside;
      EXPECT_TRUE(l->box.x0 >= inner.x0 && l->box.y0 >= inner.y0 && l->box.x1 <= inner.x1 && l->box.y1 <= inner.y1)
          << r.picture << ": the label \"" << l->text << "\" at " << l->box.Text() << " comes within " << r.margin
          << " pixels of the edge of its box " << r.box.Text();
    }
    // Every room must hold at least one label, or its line checks nothing.
    EXPECT_GT(inside, 0) << r.picture << " " << r.box.Text() << " holds no label";
  }
}

// Two words of one line, each on a piece of its own that the game puts
// beside the other: the thank-you line of the trial end and the game over's
// title. Source rectangles on gameover.png and where each comes to rest.
struct SplitLine {
  const char* name;
  const char* firstKey;
  const char* secondKey;
  Box firstSource, secondSource;
  double firstX, firstY, secondX, secondY;
};

// Each piece's source rectangle on gameover.png and its resting point. For example, the first
// piece's source starts at x 1280 and rests at x 332, so its label moves left by 948.
const SplitLine kSplitLines[] = {
    {"the trial end's thank-you line", "trialend.piece0", "trialend.piece1", {1280, 475, 1598, 589},
     {1598, 475, 1916, 589}, 332, 242, 650, 241},
    {"the game over's title", "gameover.piece0", "gameover.piece1", {1763, 0, 2033, 111}, {1763, 111, 2033, 222},
     359, 274, 682, 271},
};

TEST_F(PictureLabels, WordsOnPiecesSideBySideReadAsOneLine) {
  const std::string labels = dataset::ReadSource("data-src/pictures/labels.txt");
  auto labelText = [&](const std::string& key) {
    std::istringstream in(labels);
    std::string line;
    while (std::getline(in, line)) {
      // Returns the rest of the first line that starts with the key and a space, skipping spaces
      // and tabs before it. It returns an empty string when no line matches, which the asserts
      // below reject.
      if (line.compare(0, key.size() + 1, key + " ") == 0) {
        const size_t v = line.find_first_not_of(" \t", key.size());
        return line.substr(v);
      }
    }
    return std::string();
  };
  // The label of a text inside a source rectangle, moved to where the piece rests.
  auto onScreen = [&](const std::string& text, const Box& source, double x, double y, Box& out) {
    // Takes the first label with exactly this text that lies wholly inside the source rectangle,
    // and shifts it by the piece's resting point minus the source corner.
    for (const Label* l : LabelsOf("img/system/main/gameover.png")) {
      if (l->text != text || l->box.x0 < source.x0 || l->box.x1 > source.x1 || l->box.y0 < source.y0 ||
          l->box.y1 > source.y1) {
        continue;
      }
      out = {l->box.x0 - source.x0 + x, l->box.y0 - source.y0 + y, l->box.x1 - source.x0 + x,
             l->box.y1 - source.y0 + y};
      return true;
    }
    return false;
  };
  for (const SplitLine& line : kSplitLines) {
    SCOPED_TRACE(line.name);
    const std::string first = labelText(line.firstKey), second = labelText(line.secondKey);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    Box a, b;
    ASSERT_TRUE(onScreen(first, line.firstSource, line.firstX, line.firstY, a)) << "no \"" << first << "\" in the first piece";
    ASSERT_TRUE(onScreen(second, line.secondSource, line.secondX, line.secondY, b))
        << "no \"" << second << "\" in the second piece";
    const double height = a.y1 - a.y0;
    const double gap = b.x0 - a.x1;
    // About one space apart (half the letters' height), one size, one line.
    EXPECT_GT(gap, 0.0) << "the pieces overlap";
    // The gap must be positive and at most 0.6 of the first word's height: letters 40 pixels high
    // allow a gap of up to 24 pixels.
    EXPECT_LE(gap, 0.6 * height) << "\"" << first << "\" and \"" << second << "\" stand " << gap
                                 << " pixels apart on the screen, the letters " << height << " high";
    // Both words' tops and bottoms must match within 2 pixels, so they read as one size on one
    // line.
    EXPECT_NEAR(a.y0, b.y0, 2.0);
    EXPECT_NEAR(a.y1, b.y1, 2.0);
  }
}

}  // namespace
