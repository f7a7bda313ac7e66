// stagegen: turns the text stage source into the stage file and the map pictures.
//
//   stagegen SOURCE OUT_DIR
//
// Writes OUT_DIR/stage/0_0.kvb (msgpack, older type set: texts as raw, never
// str 8, bin or ext), OUT_DIR/img/map/map01.png (the ground with the walls
// painted in, since the game draws no walls) and OUT_DIR/img/system/main/grid.png
// (cell lines, same size). A map of W x H cells needs a picture of
// 60 (W + 9) x 60 (H + 6) pixels: three border cells left and top, six right
// (the camera's reach past the last column) and three below.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "canvas.h"
#include "image_io.h"

using namespace qdata;

namespace {

// Pixel size of one map cell; every picture size and position below is a multiple of it, so a 13 x
// 6 map gives pictures of 1320 x 720 pixels.
constexpr int kCell = 60;

// One record of the stage's object list; kind tells what it is: 1 to 31 (not 19) for enemies, 100
// for a wall, 140 or 141 for a trap, and 200 plus a character id for a start cell. Only enemies
// set aiType and the items.
struct Object {
    int aiType = 0, kind = 0, item1 = 0, item2 = 0, x = 0, y = 0;
};

// rows holds one string per map line, and all of them have the length of the first, so width()
// holds for every row.
struct Stage {
    std::string title, subtitle;
    int imageId = 0;
    std::vector<std::string> rows;
    std::vector<Object> objects;  // enemies, then walls, traps and start cells
    int width() const { return rows.empty() ? 0 : int(rows[0].size()); }
    int height() const { return int(rows.size()); }
};

// Errors carry the source line number so the text file can be corrected at that line.
[[noreturn]] void fail(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// Between "map" and "end", every line is a map row taken as it stands, so blank and '#' lines
// count as rows there. Outside the map, title and subtitle keep only the first
// whitespace-separated word.
Stage readStage(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    Stage st;
    std::vector<Object> enemies, starts;
    std::string line;
    int n = 0;
    bool inMap = false;
    while (std::getline(in, line)) {
        ++n;
        if (inMap) {
            if (line == "end") { inMap = false; continue; }
            // Keeps every row as long as the first one, which cell() and the packed tile count
            // rely on.
            if (!st.rows.empty() && line.size() != st.rows[0].size()) fail(n, "map rows differ in length");
            for (char c : line)
                if (c != '.' && c != '#' && c != '^' && c != 'o') fail(n, std::string("unknown map character ") + c);
            st.rows.push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        if (key == "title") ls >> st.title;
        else if (key == "subtitle") ls >> st.subtitle;
        else if (key == "image") ls >> st.imageId;
        else if (key == "map") inMap = true;
        else if (key == "player") {
            Object o;
            int id;
            // Ids 0 to 13 become kinds 200 to 213; the coordinates are checked only once the whole
            // map is known.
            if (!(ls >> id >> o.x >> o.y) || id < 0 || id > 13) fail(n, "player ID X Y expected");
            o.kind = 200 + id;
            starts.push_back(o);
        } else if (key == "enemy") {
            Object o;
            // In the source, KIND comes before the position, which is not the order of the fields
            // in Object.
            if (!(ls >> o.kind >> o.x >> o.y >> o.aiType >> o.item1 >> o.item2)) fail(n, "enemy KIND X Y AI ITEM1 ITEM2 expected");
            if (o.kind < 1 || o.kind > 31 || o.kind == 19) fail(n, "no enemy type " + std::to_string(o.kind));
            enemies.push_back(o);
        } else {
            fail(n, "unknown entry " + key);
        }
    }
    // The 13 x 6 minimum is checked by main; only the 100 x 100 maximum is checked here.
    if (st.rows.empty()) throw std::runtime_error("the stage has no map");
    if (st.width() > 100 || st.height() > 100) throw std::runtime_error("the map is larger than 100 x 100 cells");
    // Cells are addressed as (column, row), so the lambda indexes rows[y][x].
    auto cell = [&](int x, int y) { return st.rows[size_t(y)][size_t(x)]; };
    // The order is built in four passes: enemies in source order, walls row by row, traps row by
    // row, and start cells in source order.
    st.objects = enemies;
    for (int y = 0; y < st.height(); ++y)
        for (int x = 0; x < st.width(); ++x)
            if (cell(x, y) == '#') st.objects.push_back({0, 100, 0, 0, x, y});
    for (int y = 0; y < st.height(); ++y)
        for (int x = 0; x < st.width(); ++x)
            if (cell(x, y) == '^' || cell(x, y) == 'o') st.objects.push_back({0, cell(x, y) == '^' ? 140 : 141, 0, 0, x, y});
    for (const Object& o : starts) st.objects.push_back(o);
    // Walls and traps come from their own cells and pass the second test. Enemies and start cells
    // must stand on '.'; for example, a player at 2,3 fails if row 3 has '#' at column 2.
    for (const Object& o : st.objects) {
        if (o.x < 0 || o.y < 0 || o.x >= st.width() || o.y >= st.height())
            throw std::runtime_error("an object lies outside the map");
        if ((o.kind < 100 || o.kind >= 200) && cell(o.x, o.y) != '.')
            throw std::runtime_error("a unit stands on a wall or trap at " + std::to_string(o.x) + "," + std::to_string(o.y));
    }
    return st;
}

// msgpack in the older type set.
struct Packer {
    std::string out;
    // Only the low 8 bits are kept, so negative values cast to unsigned come out as their
    // two's-complement bytes.
    void byte(unsigned b) { out += char(b & 0xFF); }
    // Writes most significant byte first, so be(0x1234, 2) gives 0x12 then 0x34.
    void be(uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) byte(unsigned(v >> (8 * i)));
    }
    // Uses a one-byte header below 16 elements (13 gives 0x9d), then 16-bit and 32-bit counts.
    void array(size_t n) {
        if (n < 16) byte(0x90 | unsigned(n));
        else if (n <= 0xFFFF) { byte(0xdc); be(n, 2); }
        else { byte(0xdd); be(n, 4); }
    }
    // Picks the shortest form. 5 is the single byte 0x05, 200 gives 0xcc 0xc8, and -100 gives 0xd0
    // 0x9c.
    void integer(int64_t v) {
        if (v >= 0 && v < 128) byte(unsigned(v));
        else if (v < 0 && v >= -32) byte(unsigned(v) & 0xFF);
        else if (v >= 0 && v <= 0xFF) { byte(0xcc); be(uint64_t(v), 1); }
        else if (v >= 0 && v <= 0xFFFF) { byte(0xcd); be(uint64_t(v), 2); }
        else if (v >= 0) { byte(0xce); be(uint64_t(v), 4); }
        else if (v >= -128) { byte(0xd0); be(uint64_t(v), 1); }
        else if (v >= -32768) { byte(0xd1); be(uint64_t(v), 2); }
        else { byte(0xd2); be(uint64_t(v), 4); }
    }
    // The float's IEEE bits are copied unchanged, then written big-endian after 0xca.
    void float32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        byte(0xca);
        be(bits, 4);
    }
    // Texts of up to 31 bytes get a one-byte header ("map01" gives 0xa5). Longer ones use 0xda or
    // 0xdb, never the newer str 8 form. The bytes are copied as given.
    void raw(const std::string& s) {
        if (s.size() < 32) byte(0xa0 | unsigned(s.size()));
        else if (s.size() <= 0xFFFF) { byte(0xda); be(s.size(), 2); }
        else { byte(0xdb); be(s.size(), 4); }
        out += s;
    }
};

// Nesting: the stage record holds maps, value1, title, subtitle and value4. Its one map record has
// 13 members, with height fourth, the tiles sixth, the objects ninth and width last.
std::string packStage(const Stage& st) {
    Packer p;
    p.array(5);          // stage model
    p.array(1);          // maps
    p.array(13);         // the one map
    p.raw("map01");      // text0
    p.integer(0);        // value1
    p.integer(st.imageId);
    p.integer(st.height());
    p.integer(0);        // selector: the map set-up uses
    p.array(size_t(st.width()) * st.height());  // tiles, one record per cell
    for (int i = 0; i < st.width() * st.height(); ++i) {
        p.array(1);
        // Tiles are row-major. With width 13, i = 27 is row 2, column 1. Only '#' becomes 1, since
        // traps go into the object list.
        p.integer(st.rows[size_t(i / st.width())][size_t(i % st.width())] == '#' ? 1 : 0);
    }
    p.integer(0);        // value6
    p.raw("");           // text7
    p.array(st.objects.size());
    for (const Object& o : st.objects) {
        // The 18 members are aiType, two zeros, kind, both items, three ints, four floats, three
        // ints, x and y.
        p.array(18);
        p.integer(o.aiType);
        p.integer(0);
        p.integer(0);
        p.integer(o.kind);
        p.integer(o.item1);
        p.integer(o.item2);
        for (int i = 0; i < 3; ++i) p.integer(0);
        for (int i = 0; i < 4; ++i) p.float32(0.0f);
        for (int i = 0; i < 3; ++i) p.integer(0);
        p.integer(o.x);
        p.integer(o.y);
    }
    p.integer(0);        // value9
    p.integer(0);        // value10
    p.integer(0);        // value11
    p.integer(st.width());
    p.integer(0);        // value1
    p.raw(st.title);     // text2 (UTF-8)
    p.raw(st.subtitle);  // text3 (UTF-8)
    p.integer(0);        // value4
    return p.out;
}

// A small integer hash, so the ground's texture is the same on every build.
uint32_t hash(uint32_t x, uint32_t y, uint32_t salt) {
    uint32_t h = x * 374761393u + y * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// The playing field sits three cells in, so cell (x, y) starts at pixel ((x + 3) * 60, (y + 3) *
// 60). The grid starts fully transparent.
void paintMap(const Stage& st, Canvas& map, Canvas& grid) {
    const int W = st.width(), H = st.height();
    map = Canvas((W + 9) * kCell, (H + 6) * kCell, 0xFF2E4A2Eu);
    grid = Canvas(map.width, map.height, 0x00000000u);
    // Outside the playing field: dark forest floor with tree crowns.
    for (int cy = 0; cy < H + 6; ++cy)
        for (int cx = 0; cx < W + 9; ++cx) {
            int x = cx - 3, y = cy - 3;
            // Cells inside the field are skipped here and get grass and walls in the next loop.
            if (x >= 0 && y >= 0 && x < W && y < H) continue;
            uint32_t h = hash(uint32_t(cx), uint32_t(cy), 7);
            double r = 18 + (h % 12);
            // The darker ellipse is 4 pixels wider and sits 2 right and 3 down from the crown, so
            // it reads as a shadow. Both ellipses are jittered by -4 to +4 pixels.
            map.fillEllipse(cx * kCell + 30 + int(h % 9) - 4, cy * kCell + 30 + int((h >> 8) % 9) - 4, r + 4, r + 4, 0xFF1C301Cu);
            map.fillEllipse(cx * kCell + 28 + int(h % 9) - 4, cy * kCell + 27 + int((h >> 8) % 9) - 4, r, r, 0xFF3A6B34u);
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int px = (x + 3) * kCell, py = (y + 3) * kCell;
            uint32_t h = hash(uint32_t(x), uint32_t(y), 1);
            uint32_t grass = mix(0xFF7DB15Au, 0xFF6FA34Eu, (h % 100) / 100.0);
            map.fillRect(px, py, kCell, kCell, grass);
            for (int k = 0; k < 6; ++k) {  // tufts of grass
                // x * 8 + k gives each of the six tufts in a cell its own hash input.
                uint32_t g = hash(uint32_t(x * 8 + k), uint32_t(y), 3);
                // gx spans px+6 to px+53 and gy spans py+10 to py+51, and the blades rise 6
                // pixels, so every tuft stays inside its cell.
                int gx = px + 6 + int(g % 48), gy = py + 10 + int((g >> 8) % 42);
                map.line(gx, gy, gx - 2, gy - 6, 1.5, 0xFF4F8A3Au);
                map.line(gx, gy, gx + 2, gy - 6, 1.5, 0xFF4F8A3Au);
            }
            if (st.rows[size_t(y)][size_t(x)] == '#') {
                // A block of stone wall with its brick courses.
                map.fillRect(px, py, kCell, kCell, 0xFF6D6A66u);
                // Dark 8-pixel strip along the block's bottom edge.
                map.fillRect(px, py + kCell - 8, kCell, 8, 0xFF45423Fu);
                for (int r = 0; r < 4; ++r) {
                    int by = py + 2 + r * 13;
                    map.fillRect(px + 1, by + 11, kCell - 2, 2, 0xFF4E4B47u);
                    int off = (r % 2) ? 15 : 0;
                    for (int bx = px + off; bx < px + kCell; bx += 30) map.fillRect(bx, by, 2, 11, 0xFF4E4B47u);
                }
                map.frameRect(px, py, kCell, kCell, 2, 0xFF33312Eu);
            }
        }
    // Grid: one line per cell edge over the playing field, drawn faintly by the game.
    for (int x = 0; x <= W; ++x) grid.fillRect((x + 3) * kCell - 1, 3 * kCell - 1, 2, H * kCell + 2, 0xFF000000u);
    // Each line is 2 pixels wide and centred on the cell edge, so W + 1 vertical and H + 1
    // horizontal lines reach one pixel past the field.
    for (int y = 0; y <= H; ++y) grid.fillRect(3 * kCell - 1, (y + 3) * kCell - 1, W * kCell + 2, 2, 0xFF000000u);
}

}  // namespace

// Exit status 2 means wrong usage and 1 means any failure while reading or writing.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stagegen SOURCE OUT_DIR\n");
        return 2;
    }
    try {
        Stage st = readStage(argv[1]);
        // Checked before anything is written, so a map that is too small leaves no output.
        if (st.width() < 13 || st.height() < 6) throw std::runtime_error("the map must be at least 13 x 6 cells");
        const std::string out = argv[2];
        std::string bytes = packStage(st);
        makeParentDirs(out + "/stage/0_0.kvb");
        // The stage file is written before painting, so a failure in painting leaves it in place
        // without the pictures.
        std::ofstream(out + "/stage/0_0.kvb", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        Canvas map, grid;
        paintMap(st, map, grid);
        writePng(out + "/img/map/map01.png", map);
        writePng(out + "/img/system/main/grid.png", grid);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stagegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
