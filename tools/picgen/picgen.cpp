// picgen: draws every picture of the game's asset tables as placeholder art.
//
//   picgen DATA_SRC_PICTURES OUT_DIR ICON_PATH [LABEL_LIST]
//
// DATA_SRC_PICTURES holds labels.txt (the Japanese texts rendered into menus
// and buttons) and characters.txt (the look of every unit). Each picture is
// laid out so that every rectangle the game draws from it holds the element
// it stands for; unused areas stay transparent. The map picture and the grid
// come from stagegen, since they follow the stage.
//
// The game writes names, numbers and marks over several pictures; the places
// it writes, with the widest text each can hold, are listed in
// written_places.txt beside this file, and every label here is laid out clear
// of them. LABEL_LIST, when given, receives one line per label drawn into a
// picture (picture, x, y, width, height of its pixels, text), which the data
// tests check against that table.
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "canvas.h"
#include "figures.h"
#include "image_io.h"
#include "text.h"

using namespace qdata;

namespace {

// Palette shared by every screen.
constexpr uint32_t kPanel = 0xF04A5A78u;      // window body
constexpr uint32_t kPanelSolid = 0xFF4C5C7Au;
constexpr uint32_t kGold = 0xFFD8B060u;       // borders and highlights
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kInk = 0xFF141420u;
constexpr uint32_t kButton = 0xE0304060u;
constexpr uint32_t kSelected = 0xFFE8C46Au;
constexpr uint32_t kParchment = 0xFFF4E8D0u;
constexpr uint32_t kBrown = 0xFF6B4A2Au;

struct Ctx {
    TextPainter text;
    std::map<std::string, std::string> labels;
    std::vector<Look> players = std::vector<Look>(14);
    std::map<int, Look> enemies;  // by type id
    std::string out;
    std::ofstream labelList;  // open when the label list is asked for

    const std::string& L(const std::string& key) const {
        auto it = labels.find(key);
        if (it == labels.end()) throw std::runtime_error("labels.txt lacks " + key);
        return it->second;
    }
    void save(const std::string& name, const Canvas& cv) {
        writePng(out + "/" + name, cv);
        if (!labelList.is_open()) return;
        for (const DrawnLabel& l : cv.labels)
            labelList << name << '\t' << l.x << '\t' << l.y << '\t' << l.width << '\t' << l.height << '\t' << l.text << '\n';
    }
};

void readLabels(Ctx& c, const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t sp = line.find_first_of(" \t");
        if (sp == std::string::npos) continue;
        size_t v = line.find_first_not_of(" \t", sp);
        c.labels[line.substr(0, sp)] = v == std::string::npos ? "" : line.substr(v);
    }
}

void readCharacters(Ctx& c, const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string kind, name, a, b, w;
        int id;
        ls >> kind >> id >> name >> a >> b >> w;
        Look look;
        look.name = name;
        look.weapon = weaponFromName(w);
        if (kind == "player") {
            look.hair = parseColour(a.c_str());
            look.cloth = parseColour(b.c_str());
            if (id < 0 || id > 13) throw std::runtime_error("player row out of range");
            c.players[size_t(id)] = look;
        } else {
            // The first type of each group of three; the two variants differ by their band.
            static const uint32_t variantBand[3] = {0, 0xFF3060C0u, 0xFF30A050u};
            look.creature = id >= 20;
            look.hair = parseColour(a.c_str());
            look.cloth = parseColour(b.c_str());
            for (int v = 0; v < 3; ++v) {
                Look lv = look;
                lv.band = look.creature ? variantBand[v] : (v == 0 ? look.cloth : variantBand[v]);
                if (look.creature) lv.cloth = look.cloth;
                else lv.cloth = look.hair;  // outlaws: body colour is the class colour
                if (!look.creature) lv.hair = 0xFF403028u;
                c.enemies[id + v] = lv;
            }
        }
    }
}

// A labelled button or menu entry.
void button(Ctx& c, Canvas& cv, int x, int y, int w, int h, const std::string& label, bool selected, int px = 0) {
    if (!px) px = std::min(h - 10, 24);
    cv.fillRect(x, y, w, h, selected ? kSelected : kButton);
    cv.frameRect(x, y, w, h, 2, selected ? 0xFFFFF4C0u : kGold);
    c.text.drawCentred(cv, x, y, w, h, px, label, selected ? kInk : kWhite, selected ? 0 : 0xFF000000u, selected ? 0 : 1);
}

// A window body with a gold border.
void window(Canvas& cv, int x, int y, int w, int h, uint32_t body = kPanel) {
    cv.fillRect(x, y, w, h, body);
    cv.frameRect(x, y, w, h, 3, kGold);
    cv.frameRect(x + 4, y + 4, w - 8, h - 8, 1, withAlpha(kGold, 120));
}

Canvas placeholder(uint32_t colour) {
    Canvas cv(64, 64, colour);
    return cv;
}

// ---------------------------------------------------------------- title

void drawTitle(Ctx& c) {
    Canvas bg(1280, 720);
    bg.verticalGradient(0, 0, 1280, 720, 0xFF101838u, 0xFF5A3A6Au);
    for (int i = 0; i < 160; ++i) {  // stars
        uint32_t h = uint32_t(i) * 2654435761u;
        bg.fillEllipse(h % 1280, (h >> 11) % 420, 1.2 + (h >> 24) % 2, 1.2 + (h >> 24) % 2, 0xC0FFFFF0u);
    }
    for (int x = 0; x < 1280; ++x) {  // hills
        int y1 = 560 + int(40 * std::sin(x / 170.0) + 18 * std::sin(x / 53.0));
        bg.fillRect(x, y1, 1, 720 - y1, 0xFF1A2A22u);
        int y2 = 620 + int(25 * std::sin(x / 97.0 + 1));
        bg.fillRect(x, y2, 1, 720 - y2, 0xFF0E1A14u);
    }
    c.save("img/system/title/titlebg.png", bg);
    c.save("img/system/title/titlebg2.png", placeholder(0xFF202840u));

    Canvas inner(728, 728);
    inner.ring(364, 364, 250, 244, 0xA0FFFFFFu);
    inner.ring(364, 364, 200, 197, 0x80FFFFFFu);
    for (int k = 0; k < 12; ++k) {
        double a = k * M_PI / 6;
        inner.fillEllipse(364 + 222 * std::cos(a), 364 + 222 * std::sin(a), 9, 9, 0xC0D8B060u);
    }
    c.save("img/system/title/titlecircle_i.png", inner);
    Canvas outer(728, 728);
    outer.ring(364, 364, 356, 346, 0xB0D8B060u);
    outer.ring(364, 364, 330, 327, 0x90FFFFFFu);
    for (int k = 0; k < 36; ++k) {
        double a = k * M_PI / 18;
        outer.line(364 + 330 * std::cos(a), 364 + 330 * std::sin(a), 364 + 346 * std::cos(a), 364 + 346 * std::sin(a),
                   k % 3 ? 2 : 5, 0xB0D8B060u);
    }
    c.save("img/system/title/titlecircle_o.png", outer);

    Canvas sys(1280, 878);
    for (int x = 0; x < 1280; ++x) {  // highlight bar, brightest in the middle
        double t = 1.0 - std::abs(x - 640) / 640.0;
        sys.fillRect(x, 214, 1, 70, withAlpha(0xFFFFF0C0u, int(30 + 110 * t)));
    }
    sys.fillRect(0, 214, 1280, 2, 0xC0FFFFFFu);
    sys.fillRect(0, 282, 1280, 2, 0xC0FFFFFFu);
    // Emblem behind the circles (the piece goes to (17, 69); the circles' centre is at (310, 383)):
    // a bear trap's jaws in a ring.
    const double ex = 293, ey = 284 + 314;
    sys.fillEllipse(ex, ey, 150, 150, 0x60101830u);
    sys.ring(ex, ey, 150, 143, 0xC0D8B060u);
    for (int k = -3; k <= 3; ++k) {
        sys.fillTriangle(ex + k * 30 - 12, ey - 2, ex + k * 30 + 12, ey - 2, ex + k * 30, ey - 36, 0xD0E0E0E8u);
        sys.fillTriangle(ex + k * 30 - 12, ey + 4, ex + k * 30 + 12, ey + 4, ex + k * 30, ey + 38, 0xD0E0E0E8u);
    }
    sys.fillRect(int(ex - 120), int(ey - 2), 240, 6, 0xD0D8B060u);
    c.text.drawCentred(sys, 0, 284 + 40, 575, 80, 40, c.L("title.subtitle"), kWhite, 0xFF000000u, 2);
    // Title lettering.
    c.text.drawCentred(sys, 575, 300, 705, 130, 96, c.L("title.logo"), 0xFFFFE8A0u, 0xFF402010u, 3);
    c.text.drawCentred(sys, 575, 440, 705, 80, 44, c.L("title.trial"), kWhite, 0xFF402010u, 2);
    for (int k = 0; k < 5; ++k) {
        button(c, sys, 575, 545 + 45 * k, 157, 45, c.L("title.menu" + std::to_string(k)), false, 22);
        button(c, sys, 732, 545 + 45 * k, 157, 45, c.L("title.menu" + std::to_string(k)), true, 22);
    }
    c.text.drawCentred(sys, 889, 544, 186, 29, 18, c.L("title.caption"), kWhite, 0xFF000000u, 1);
    c.save("img/system/title/title_system.png", sys);
}

// Bands above and below the screens, and the help band.
void drawBands(Ctx& c) {
    Canvas cv(1280, 350);
    // The top band covers what lies under it (the battle map on the trial
    // end's message screen): it is opaque.
    cv.verticalGradient(0, 0, 1280, 59, 0xFF101830u, 0xFF203050u);
    cv.fillRect(0, 56, 1280, 3, kGold);
    // The lower, help and bottom bands carry the black help text: light bodies.
    cv.verticalGradient(0, 61, 1280, 153, 0xD0E4E8F0u, 0xF0C8D0DEu);
    cv.fillRect(0, 61, 1280, 3, kGold);
    cv.verticalGradient(0, 215, 1280, 74, 0xE0E4E8F0u, 0xF0CCD4E2u);
    cv.fillRect(0, 215, 1280, 2, kGold);
    cv.verticalGradient(0, 290, 1280, 60, 0xE0E4E8F0u, 0xF0CCD4E2u);
    cv.fillRect(0, 290, 1280, 2, kGold);
    c.save("img/system/jougebar.png", cv);
}

// ---------------------------------------------------------------- story screens

void drawStory(Ctx& c) {
    Canvas bg(1139, 630, kParchment);
    for (int y = 0; y < 630; y += 4) bg.fillRect(0, y, 1139, 1, 0xFFEFE0C4u);
    bg.frameRect(0, 0, 1139, 630, 6, kBrown);
    bg.frameRect(12, 12, 1115, 606, 2, 0xFFB08A5Au);
    bg.fillRect(120, 340, 900, 2, 0xFFB08A5Au);
    c.save("img/arasuji/arasuji_bg.png", bg);

    Canvas tr(1003, 718);
    for (int half = 0; half < 2; ++half) {
        int y0 = 359 * half;
        const std::string head = c.L(half ? "trialend.heading" : "greeting.heading");
        const std::string sub = c.L(half ? "trialend.sub" : "greeting.sub");
        c.text.drawCentred(tr, 0, y0 + 60, 1003, 80, 56, head, kBrown, 0xFFFFF8E8u, 2);
        tr.fillRect(150, y0 + 160, 703, 3, 0xFFB08A5Au);
        c.text.drawCentred(tr, 0, y0 + 180, 1003, 60, 32, sub, 0xFF8A5A2Au);
    }
    c.save("img/arasuji/arasuji_trial.png", tr);
    c.save("img/arasuji/arasuji_op.png", placeholder(kParchment));

    Canvas ch(1280, 720);
    ch.verticalGradient(0, 0, 1280, 720, 0xFF0A0A18u, 0xFF28203Au);
    ch.ring(640, 345, 300, 296, 0x60D8B060u);
    ch.ring(640, 345, 240, 238, 0x40FFFFFFu);
    ch.fillRect(240, 440, 800, 2, 0xA0D8B060u);
    c.save("img/system/chapter/chaptertitle.png", ch);
    // The lettering names the trial's one chapter: its label large, its title below.
    Canvas cf(580, 150);
    c.text.drawCentred(cf, 0, 0, 580, 92, 80, c.L("chapter.lettering"), 0xFFFFE8A0u, 0xFF402010u, 3);
    cf.fillRect(60, 96, 460, 3, kGold);
    c.text.drawCentred(cf, 0, 102, 580, 46, 36, c.L("chapter.sub"), kWhite, 0xFF402010u, 2);
    c.save("img/system/chapter/chaptertitle_font.png", cf);
    c.save("img/system/chapter/chapter_circle_i.png", placeholder(0x80D8B060u));
    c.save("img/system/chapter/chapter_circle_o.png", placeholder(0x80D8B060u));
}

// ---------------------------------------------------------------- configuration

void drawConfig(Ctx& c) {
    Canvas cv(2038, 720);
    for (int x = 0; x < 58; ++x)  // vertical cursor bar
        cv.fillRect(x, 0, 1, 720, withAlpha(0xFFFFF0C0u, int(120 - std::abs(x - 29) * 3)));
    window(cv, 58, 0, 798, 404);
    for (int y = 0; y < 52; ++y)  // horizontal cursor bar
        cv.fillRect(58, 404 + y, 1280, 1, withAlpha(0xFFFFF0C0u, int(120 - std::abs(y - 26) * 3)));
    for (int k = 0; k < 4; ++k) {
        button(c, cv, 856, 38 * k, 172, 38, c.L("config.item" + std::to_string(k)), false, 20);
        button(c, cv, 1028, 38 * k, 172, 38, c.L("config.item" + std::to_string(k)), true, 20);
    }
    cv.fillRect(856, 152, 245, 38, 0xE0101828u);  // value box; the digits go at 67..126
    cv.frameRect(856, 152, 245, 38, 2, kGold);
    c.text.draw(cv, 856 + 130, 152 + 8, 20, "/ 100", kWhite);
    button(c, cv, 856, 228, 233, 40, c.L("config.back"), false, 22);
    button(c, cv, 856, 268, 233, 40, c.L("config.back"), true, 22);
    for (int d = 0; d < 10; ++d) c.text.drawCentred(cv, 856 + 23 * d, 308, 23, 33, 30, std::to_string(d), kWhite, 0xFF000000u, 1);
    // Key configuration: menu items, plain and selected, and the action rows.
    const int mx[3] = {1200, 1344, 1508}, mw[3] = {98, 123, 97};
    for (int i = 0; i < 3; ++i) {
        button(c, cv, mx[i], 0, mw[i], 29, c.L("keyconfig.menu" + std::to_string(i)), false, 18);
        button(c, cv, mx[i], 29, mw[i], 29, c.L("keyconfig.menu" + std::to_string(i)), true, 18);
    }
    for (int k = 0; k < 12; ++k) {
        const std::string name = k < 11 ? c.L("keyconfig.action" + std::to_string(k)) : "";
        cv.fillRect(1200, 58 + 29 * k, 204, 29, k % 2 ? 0xC0283450u : 0xC0202A44u);
        c.text.draw(cv, 1210, 58 + 29 * k + 5, 18, name, kWhite, 0xFF000000u, 1);
        cv.fillRect(1404, 58 + 29 * k, 204, 29, 0xE0E8C46Au);
        cv.frameRect(1404, 58 + 29 * k, 204, 29, 2, 0xFFFFF4C0u);
        c.text.draw(cv, 1414, 58 + 29 * k + 5, 18, name, kInk);
    }
    window(cv, 1608, 0, 146, 54, kPanelSolid);
    c.text.drawCentred(cv, 1608, 0, 146, 54, 24, c.L("config.heading"), kWhite, 0xFF000000u, 1);
    window(cv, 1608, 54, 228, 54, kPanelSolid);
    c.text.drawCentred(cv, 1608, 54, 228, 54, 24, c.L("keyconfig.heading"), kWhite, 0xFF000000u, 1);
    window(cv, 1608, 108, 430, 205, kPanelSolid);
    c.text.drawCentred(cv, 1608, 130, 430, 60, 24, c.L("keyconfig.confirm"), kWhite, 0xFF000000u, 1);
    button(c, cv, 1608 + 76, 108 + 132, 92, 33, c.L("common.yes"), false, 20);
    button(c, cv, 1608 + 261, 108 + 132, 92, 33, c.L("common.no"), false, 20);
    button(c, cv, 1101, 152, 92, 33, c.L("common.yes"), true, 20);
    button(c, cv, 1101, 185, 92, 33, c.L("common.no"), true, 20);
    c.save("img/system/title/config.png", cv);
    c.save("img/system/main/gameconfig.png", placeholder(kPanelSolid));
}

// ---------------------------------------------------------------- slot selection

void drawSave(Ctx& c) {
    Canvas cv(1280, 772);
    // Panel rows by the slot's in-use value: 0 empty, 1 to 3 in use. The game
    // writes the chapter label and title over an in-use panel at (50, 50), so
    // those rows keep that area clear.
    const uint32_t used[4] = {0xE04A5068u, kPanel, kPanel, 0xF05A4A68u};
    for (int u = 0; u < 4; ++u) {
        int y = 93 * u, h = u == 3 ? 89 : 93;  // the last panel stops short of the buttons
        window(cv, 0, y, 327, h, used[u]);
        if (u == 0) c.text.draw(cv, 110, y + 48, 20, c.L("save.empty"), 0xFFA0A8B8u);
        else c.text.draw(cv, 50, y + 14, 16, c.L("save.heading"), kGold, 0xFF202020u, 1);
    }
    for (int s = 0; s < 5; ++s) {  // cursor frames around a 327 x 93 panel
        const uint32_t col = s == 1 ? 0xFFFFE080u : mix(0xFFFFE080u, 0xFF80C0FFu, s / 4.0);
        cv.frameRect(327 + 5, 114 * s + 8, 339, 103, 4, col);
        cv.frameRect(327 + 10, 114 * s + 13, 329, 93, 1, withAlpha(col, 140));
    }
    for (int x = 0; x < 58; ++x)
        cv.fillRect(676 + x, 0, 1, 720, withAlpha(0xFFFFF0C0u, int(110 - std::abs(x - 29) * 3)));
    for (int y = 0; y < 52; ++y)
        cv.fillRect(0, 720 + y, 1280, 1, withAlpha(0xFFFFF0C0u, int(110 - std::abs(y - 26) * 3)));
    button(c, cv, 0, 368, 142, 58, c.L("save.left"), false);
    button(c, cv, 0, 426, 142, 58, c.L("save.left"), true);
    button(c, cv, 142, 368, 142, 58, c.L("save.right"), false);
    button(c, cv, 142, 426, 142, 58, c.L("save.right"), true);
    for (int n = 0; n < 12; ++n) {
        int x = 36 * (n % 6), y = n < 6 ? 484 : 533;
        c.text.drawCentred(cv, x, y, 36, 49, 30, std::to_string(n + 1), kGold, 0xFF000000u, 2);
    }
    c.save("img/system/save.png", cv);
}

// ---------------------------------------------------------------- battle map pieces

void drawPhase(Ctx& c) {
    Canvas cv(800, 468);
    for (int x = 0; x < 800; ++x) {
        int a = int(220 * std::min(1.0, std::min(x, 799 - x) / 120.0));
        cv.fillRect(x, 0, 1, 82, withAlpha(0xFF2050C0u, a));
        cv.fillRect(x, 82, 1, 82, withAlpha(0xFFC02830u, a));
    }
    c.text.drawCentred(cv, 0, 246, 421, 111, 44, c.L("phase.player"), 0xFFE0F0FFu, 0xFF102060u, 3);
    c.text.drawCentred(cv, 0, 357, 421, 111, 44, c.L("phase.enemy"), 0xFFFFE8E8u, 0xFF601010u, 3);
    c.save("img/system/phase/phasestart.png", cv);
    auto rings = [&](const char* name, int size, uint32_t col, int spokes) {
        Canvas r(size, size);
        double m = size / 2.0;
        r.ring(m, m, m - 2, m - 12, col);
        r.ring(m, m, m - 40, m - 44, withAlpha(col, 120));
        for (int k = 0; k < spokes; ++k) {
            double a = k * 2 * M_PI / spokes;
            r.line(m + (m - 44) * std::cos(a), m + (m - 44) * std::sin(a), m + (m - 12) * std::cos(a),
                   m + (m - 12) * std::sin(a), 4, col);
        }
        c.save(name, r);
    };
    rings("img/system/phase/phasecircle_pi.png", 782, 0xC04080FFu, 8);
    rings("img/system/phase/phasecircle_ei.png", 782, 0xC0FF4040u, 8);
    rings("img/system/phase/phasecircle_oi.png", 782, 0xC0A0A0A0u, 8);
    rings("img/system/phase/phasecircle_po.png", 974, 0xA080B0FFu, 24);
    rings("img/system/phase/phasecircle_eo.png", 974, 0xA0FF8080u, 24);
    rings("img/system/phase/phasecircle_oo.png", 974, 0xA0C0C0C0u, 24);
}

void drawDots(Ctx& c) {
    Canvas cv(180, 210);
    cv.fillEllipse(27, 17, 24, 10, 0x90000000u);  // player shadow
    cv.fillEllipse(81, 17, 24, 10, 0x90400000u);  // enemy shadow
    const uint32_t tiles[3] = {0xFF3070FFu, 0xFFFF3030u, 0xFF30D060u};  // move, attack, staff
    for (int row = 0; row < 3; ++row)
        for (int f = 0; f < 3; ++f) {
            int x = 60 * f, y = 30 + 60 * row;
            cv.fillRect(x, y, 60, 60, mix(tiles[row], kWhite, 0.15 * f));
            cv.frameRect(x + 1, y + 1, 58, 58, 3, mix(tiles[row], kWhite, 0.5 + 0.15 * f));
        }
    c.save("img/dot/main_dot.png", cv);

    Canvas trap(120, 60);
    trap.ring(30, 32, 22, 17, 0xFF8A8A94u);  // bear trap: ring and teeth
    for (int k = 0; k < 8; ++k) {
        double a = k * M_PI / 4;
        trap.fillTriangle(30 + 17 * std::cos(a - 0.2), 32 + 17 * std::sin(a - 0.2), 30 + 17 * std::cos(a + 0.2),
                          32 + 17 * std::sin(a + 0.2), 30 + 8 * std::cos(a), 32 + 8 * std::sin(a), 0xFFD0D0D8u);
    }
    trap.line(8, 32, 52, 32, 3, 0xFF5A5A64u);
    trap.fillEllipse(90, 32, 24, 16, 0xFF2A1A10u);  // pitfall
    trap.ring(90, 32, 24, 20, 0xFF6A4A2Au);
    c.save("img/dot/trap.png", trap);
    c.save("img/dot/addeffect.png", placeholder(0x80FFFFFFu));
    c.save("img/addeffect.png", placeholder(0x80FFFFFFu));
}

void drawMapWindow(Ctx& c) {
    Canvas cv(1010, 1018);
    // Unit popup: name on top, then HP and weapon rows. The game writes the
    // name from the popup's top edge down (x +10, y 0 to 18), so the frame
    // starts below it and the name sits on a plain plate of the body colour.
    const uint32_t popupBody = 0xD84A5A78u;
    cv.fillRect(591, 0, 200, 21, popupBody);
    cv.fillRect(591, 0, 3, 21, kGold);
    cv.fillRect(788, 0, 3, 21, kGold);
    window(cv, 591, 19, 200, 81, popupBody);
    c.text.draw(cv, 596, 31, 12, c.L("stat.hp"), kGold, 0xFF202020u, 1);
    c.text.draw(cv, 591 + 49, 28, 18, "/", kWhite);  // between the HP at +29 and the maximum at +59
    c.text.draw(cv, 596, 56, 12, c.L("stat.weapon"), kGold, 0xFF202020u, 1);
    window(cv, 592, 107, 214, 93, 0xD84A5A78u);  // trap info
    cv.fillRect(996, 81, 14, 26, 0xFFE03020u);     // warning sign
    c.text.drawCentred(cv, 996, 81, 14, 26, 20, "!", kWhite);
    window(cv, 592, 200, 148, 59, 0xD84A5A78u);  // terrain
    // Map cursor frames: corner brackets that breathe.
    for (int f = 0; f < 4; ++f) {
        int x = 202 + 68 * f, y = 582, in = (f == 1 || f == 2) ? 3 : 0;
        uint32_t col = mix(0xFFFFE080u, kWhite, f * 0.2);
        int a = 4 + in, b = 68 - 4 - in, L = 18;
        for (auto [cx, cy, dx, dy] : {std::array<int, 4>{a, a, 1, 1}, {b, a, -1, 1}, {a, b, 1, -1}, {b, b, -1, -1}}) {
            cv.line(x + cx, y + cy, x + cx + dx * L, y + cy, 5, kInk);
            cv.line(x + cx, y + cy, x + cx, y + cy + dy * L, 5, kInk);
            cv.line(x + cx, y + cy, x + cx + dx * L, y + cy, 3, col);
            cv.line(x + cx, y + cy, x + cx, y + cy + dy * L, 3, col);
        }
    }
    // Path arrows, pointing right at angle 0: tail, straight, corner (top to right), head.
    // Each piece is drawn in a cell of its own so no stroke spills into its neighbour.
    const uint32_t arrow = 0xE0FFE060u, edge = 0xE0403010u;
    auto piece = [&](int sx, auto&& draw) {
        Canvas p(60, 60);
        auto path = [&](double x0, double y0, double x1, double y1) {
            p.line(x0, y0, x1, y1, 16, edge);
            p.line(x0, y0, x1, y1, 11, arrow);
        };
        draw(p, path);
        cv.paste(p, sx, 277);
    };
    piece(592, [&](Canvas& p, auto& path) {  // tail: from the centre out to the right
        path(30, 30, 68, 30);
        p.fillEllipse(30, 30, 11, 11, edge);
        p.fillEllipse(30, 30, 8, 8, arrow);
    });
    piece(652, [&](Canvas&, auto& path) { path(-8, 30, 68, 30); });                            // straight
    piece(712, [&](Canvas&, auto& path) { path(30, -8, 30, 30); path(30, 30, 68, 30); });      // corner: top to right
    piece(772, [&](Canvas& p, auto& path) {  // head: from the left, pointing right
        path(-8, 30, 36, 30);
        p.fillTriangle(32, 12, 32, 48, 56, 30, edge);
        p.fillTriangle(34, 16, 34, 44, 52, 30, arrow);
    });
    // HUD column: the chapter box (white label and title, the black number on
    // a light plate) and the side panel of the unit under the cursor (white
    // name on a dark strip, black figures on a light body).
    const int hx = 0, hy = 296;
    const uint32_t hudBody = 0xFF404E6Au;
    cv.fillRect(hx, hy, 202, 722, hudBody);
    cv.fillRect(hx, hy, 3, 722, kGold);
    window(cv, hx + 8, hy + 26, 188, 90, 0xE0566684u);
    cv.fillRect(hx + 12, hy + 84, 180, 29, 0xF0ECE4D0u);
    // The turn number goes at (1140, 90): its label stands left of it.
    c.text.draw(cv, hx + 14, hy + 91, 14, c.L("hud.turn"), kBrown);
    window(cv, hx + 4, hy + 296, 196, 190, 0xF0ECE4D0u);
    cv.fillRect(hx + 76, hy + 320, 120, 24, 0xFF4C5C7Au);
    cv.frameRect(hx + 9, hy + 304, 64, 64, 2, kGold);  // portrait frame at (1088, 305)
    c.text.draw(cv, hx + 78, hy + 349, 14, c.L("stat.lv"), kBrown);
    c.text.draw(cv, hx + 136, hy + 349, 14, c.L("stat.exp"), kBrown);
    c.text.draw(cv, hx + 48, hy + 372, 14, c.L("stat.hp"), kBrown);
    c.text.draw(cv, hx + 106, hy + 368, 18, "/", kInk);
    c.text.draw(cv, hx + 100, hy + 394, 14, c.L("stat.range"), kBrown);
    c.text.draw(cv, hx + 10, hy + 419, 14, c.L("stat.weapon"), kBrown);
    const char* heads[4] = {"stat.attack", "stat.hit", "stat.critical", "stat.avoid"};
    for (int i = 0; i < 4; ++i) c.text.draw(cv, hx + 18 + 41 * i + (i > 1 ? 6 : 0), hy + 442, 13, c.L(heads[i]), kBrown);
    // The column is drawn over the map: every pixel of it is opaque, the
    // translucent window bodies and lines as they look over the column.
    cv.flatten(hx, hy, 202, 722, hudBody);
    // System menu with its highlighted entries; each entry's text keeps 5
    // pixels clear of the entry's sides (ユニット一覧 is drawn smaller for it).
    window(cv, 832, 277, 93, 193);
    for (int m = 0; m < 5; ++m) {
        const std::string s = c.L("sysmenu." + std::to_string(m));
        c.text.drawCentred(cv, 837 + 3, 277 + 18 + 35 * m, 83 - 6, 35, 15, s, kWhite, 0xFF000000u, 1);
        cv.fillRect(925, 277 + 35 * m, 83, 35, kSelected);
        c.text.drawCentred(cv, 925 + 3, 277 + 35 * m, 83 - 6, 35, 15, s, kInk);
    }
    // Question boxes and highlighted answers; the question keeps clear of
    // the box's border by about 20 pixels on each side.
    for (auto [y, key] : {std::pair<int, const char*>{433, "sysmenu.suspend"}, {786, "sysmenu.endturn"}}) {
        window(cv, 202, y, 334, 149, kPanelSolid);
        c.text.drawCentred(cv, 202 + 18, y + 20, 334 - 36, 50, 22, c.L(key), kWhite, 0xFF000000u, 1);
        button(c, cv, 202 + 40, y + 92, 118, 32, c.L("common.yes"), false, 20);
        button(c, cv, 202 + 175, y + 92, 118, 32, c.L("common.no"), false, 20);
    }
    button(c, cv, 202, 295, 118, 32, c.L("common.yes"), true, 20);
    button(c, cv, 320, 295, 118, 32, c.L("common.no"), true, 20);
    c.save("img/system/main/mapwindow.png", cv);
}

void drawCommands(Ctx& c) {
    Canvas cv(273, 510);
    cv.fillRect(0, 0, 91, 30, 0xE0566684u);
    cv.frameRect(0, 0, 91, 30, 1, kGold);
    cv.fillRect(0, 30, 91, 30, kSelected);
    for (int code : {1, 2, 3, 5, 13, 17}) {
        const std::string s = c.L("command." + std::to_string(code));
        int y = 30 * (code - 1);
        c.text.drawCentred(cv, 91, y, 91, 30, 20, s, kWhite, 0xFF000000u, 1);
        c.text.drawCentred(cv, 182, y, 91, 30, 20, s, kInk, 0xFFFFF4C0u, 1);
    }
    c.save("img/system/main/main_command.png", cv);
}

void drawStatus(Ctx& c) {
    Canvas cv(220, 720);
    cv.fillRect(0, 0, 220, 720, 0xF0404E6Au);
    cv.frameRect(0, 0, 220, 720, 3, kGold);
    cv.frameRect(4, -2, 204, 204, 2, kGold);  // portrait frame
    auto lab = [&](int x, int y, const char* key) { c.text.draw(cv, x - 850, y + 2, 14, c.L(key), kGold, 0xFF202020u, 1); };
    // The class name runs from (870, 236) up to the level at 988 (シールドナイト
    // reaches 996), so the level's and experience's captions stand small
    // above their numbers, in the gap under the unit's name.
    auto caption = [&](int x, const char* key) { c.text.draw(cv, x - 850, 223, 12, c.L(key), kGold); };
    caption(988, "stat.lv");
    caption(1040, "stat.exp");
    lab(870, 265, "stat.hp");
    c.text.draw(cv, 960 - 850, 265, 18, "/", kWhite);
    lab(870, 307, "stat.attack");
    lab(870, 333, "stat.hit");
    lab(975, 306, "stat.critical");
    lab(975, 333, "stat.avoid");
    const char* left[4] = {"stat.str", "stat.mag", "stat.skl", "stat.spd"};
    const char* right[4] = {"stat.luk", "stat.def", "stat.res", "stat.move"};
    for (int i = 0; i < 4; ++i) {
        lab(870, 374 + 25 * i, left[i]);
        lab(975, 374 + 25 * i, right[i]);
    }
    cv.fillRect(10, 470, 200, 2, kGold);
    c.text.draw(cv, 14, 472, 13, c.L("stat.items"), kGold, 0xFF202020u, 1);
    c.save("img/system/main/main_status.png", cv);
    c.save("img/system/main/weapondot.png", placeholder(0xFF808080u));
    c.save("img/system/main/item_set.png", placeholder(kPanelSolid));
}

void drawCombat(Ctx& c) {
    Canvas cv(1012, 1004);
    // Unit panels: unit 2's (portrait on the right) and unit 1's (portrait on
    // the left). The VS emblem comes to rest over the inner edge of unit 2's
    // panel (screen x 422 to 651, y 110 to 254), so there the labels stand
    // beyond the figures, clear of it: the odds at screen x 630 and the HP
    // pair at 660 and 720 keep their places.
    auto unitPanel = [&](int x0, int labelX, int hpLabelX, bool portraitLeft) {
        window(cv, x0, 0, 360, 450, 0xE84A5A78u);
        cv.frameRect(x0 + (portraitLeft ? 0 : 172), 0, 190, 200, 2, kGold);
        const char* keys[3] = {"combat.damage", "combat.hit", "combat.critical"};
        for (int i = 0; i < 3; ++i) c.text.draw(cv, x0 + labelX, 75 + 56 * i + 2, 15, c.L(keys[i]), kGold, 0xFF202020u, 1);
        c.text.draw(cv, x0 + hpLabelX, 227, 15, c.L("stat.hp"), kGold, 0xFF202020u, 1);
        c.text.draw(cv, x0 + (portraitLeft ? 232 : 143), 225, 20, "/", kWhite);
        cv.fillRect(x0 + 20, 265, 320, 34, 0x80000000u);  // HP bar trough
    };
    unitPanel(0, 106, 196, false);
    unitPanel(360, 205, 150, true);
    // HP bar pieces: ally set and enemy set (left end, middle, right end, fill).
    auto bar = [&](int x, uint32_t fill) {
        cv.fillRect(x, 546, 5, 20, 0xFF202020u);
        cv.fillRect(x + 6, 546, 3, 20, 0xFF404040u);
        cv.fillRect(x + 10, 546, 5, 20, 0xFF202020u);
        cv.fillRect(x + 17, 550, 3, 12, fill);
        cv.fillRect(x + 6, 546, 3, 3, 0xFF202020u);
        cv.fillRect(x + 6, 563, 3, 3, 0xFF202020u);
    };
    bar(212, 0xFF40C0FFu);
    bar(234, 0xFFFF6040u);
    // Support and trap panel, name plates and the arrow piece.
    window(cv, 406, 571, 226, 433, 0xE84A5A78u);
    cv.frameRect(406, 571, 226, 200, 2, kGold);
    for (int k = 0; k < 2; ++k) {
        cv.fillRect(0, 833 + 79 * k, 275, 79, 0xE0566684u);
        cv.frameRect(0, 833 + 79 * k, 275, 79, 2, kGold);
    }
    cv.fillRect(275, 833, 90, 31, 0);
    cv.line(285, 848, 340, 848, 8, kGold);
    cv.fillTriangle(338, 836, 338, 860, 360, 848, kGold);
    cv.fillRect(275, 864, 106, 54, 0xE0566684u);  // the piece of the accessory holder
    cv.frameRect(275, 864, 106, 54, 2, kGold);
    // Emblem, slide pieces and the streak of a weapon strike. The emblem
    // rests between the two columns of odds the panels write (three digits
    // from x 400 and from x 630 on the screen), so its ring keeps within
    // x 736..930 of the sheet; it is drawn apart and pasted, so that the ring
    // stops at the piece's edges and never reaches the damage digits above.
    {
        constexpr int kX = 725, kY = 56, kW = 229, kH = 144;
        constexpr double kCentreX = 108, kCentreY = 72, kRadius = 97;
        Canvas emblem(kW, kH);
        emblem.fillEllipse(kCentreX, kCentreY, kRadius, 70, 0xC0202A44u);
        emblem.ring(kCentreX, kCentreY, kRadius, 62, kGold);
        cv.paste(emblem, kX, kY);
        c.text.drawCentred(cv, kX + int(kCentreX - kRadius), kY, int(2 * kRadius), kH, 44, "VS", 0xFFFFE8A0u,
                           0xFF402010u, 2);
    }
    cv.fillTriangle(954, 0, 954, 66, 1011, 33, 0xE04080FFu);
    cv.fillTriangle(1000, 66, 1000, 133, 954, 99, 0xE0FF5050u);
    for (int y = 0; y < 383; ++y) cv.fillRect(720, y, 5, 1, withAlpha(kWhite, 255 - y * 200 / 383));
    // Damage digits (19 x 28) at (725 + 19d, 0); MISS label; trap alert.
    for (int d = 0; d < 10; ++d) c.text.drawCentred(cv, 725 + 19 * d, 0, 19, 28, 26, std::to_string(d), kWhite, 0xFFA00000u, 2);
    c.text.drawCentred(cv, 954, 133, 58, 29, 22, c.L("combat.miss"), 0xFFB0D0FFu, 0xFF102040u, 2);
    cv.fillEllipse(354 + 24, 664 + 23, 22, 21, 0xFFE03020u);
    c.text.drawCentred(cv, 354, 664, 49, 46, 34, "!", kWhite);
    // Experience panel, EXP digits (19 x 28 at (19d, 546)) and the bar piece.
    window(cv, 0, 450, 366, 96, kPanelSolid);
    c.text.draw(cv, 12, 455, 18, c.L("combat.exp"), kGold, 0xFF202020u, 1);
    c.text.draw(cv, 12, 500, 20, "EXP", kGold, 0xFF202020u, 1);
    for (int d = 0; d < 10; ++d) c.text.drawCentred(cv, 19 * d, 546, 19, 28, 26, std::to_string(d), kWhite, 0xFF203060u, 2);
    cv.fillRect(209, 546, 2, 18, 0xFFFFD040u);
    // "+1" piece.
    c.text.drawCentred(cv, 318, 546, 50, 34, 28, "+1", 0xFFFFE060u, 0xFF603000u, 2);
    // Level-up title letters.
    struct Letter { int x, y, w, h; const char* s; };
    const Letter letters[8] = {{0, 574, 54, 77, "L"},    {54, 590, 50, 61, "e"},  {104, 590, 58, 61, "v"},
                               {162, 590, 51, 61, "e"},  {213, 574, 40, 77, "l"}, {253, 574, 65, 77, "U"},
                               {318, 590, 53, 73, "p"},  {371, 572, 35, 79, "!"}};
    for (const Letter& l : letters) {
        const bool tall = l.h >= 77;
        c.text.drawCentred(cv, l.x, l.y - (tall ? 0 : 16), l.w, tall ? l.h : l.h + 16, 84, l.s, 0xFFFFE060u, 0xFF803000u, 3);
    }
    // Level panel and its digits (41 x 50 at (368 + 41d, 520)).
    window(cv, 366, 450, 436, 70, kPanelSolid);
    c.text.draw(cv, 380, 470, 26, c.L("stat.lv"), kGold, 0, 0);
    cv.line(620 - 50, 485, 620 - 12, 485, 6, kGold);
    cv.fillTriangle(620 - 14, 473, 620 - 14, 497, 620, 485, kGold);
    for (int d = 0; d < 10; ++d) c.text.drawCentred(cv, 368 + 41 * d, 520, 41, 50, 46, std::to_string(d), kWhite, 0xFF203060u, 2);
    // Stat panel: labels beside the values drawn at x +95 and +245. The left
    // column's "+1" marks land at x +130 to +180, so the right column's
    // labels start after them.
    window(cv, 0, 663, 354, 170, kPanelSolid);
    const char* left[4] = {"stat.str", "stat.mag", "stat.skl", "stat.spd"};
    const char* right[4] = {"stat.luk", "stat.def", "stat.res", "stat.maxhp"};
    for (int i = 0; i < 4; ++i) {
        int y = 663 + int((41 + 26 * i) * 170 / 178.0) + 2;
        c.text.draw(cv, 20, y, 16, c.L(left[i]), kGold, 0xFF202020u, 1);
        c.text.draw(cv, 184, y, 16, c.L(right[i]), kGold, 0xFF202020u, 1);
    }
    c.save("img/system/main/battle.png", cv);
}

// ---------------------------------------------------------------- preparation screen

void drawPrep(Ctx& c) {
    Canvas cv(2022, 1636);
    window(cv, 0, 0, 388, 720, 0xE84A5A78u);
    // The header and the cards (the menu's cursor, and the sortie's and the
    // item screen's titles) lie over the menu entries and the panels: they
    // are opaque, so nothing under them shows through.
    window(cv, 0, 720, 800, 146, kPanelSolid);
    cv.flatten(0, 720, 800, 146, kPanelSolid);
    c.text.draw(cv, 30, 760, 44, c.L("prep.title"), 0xFFFFE8A0u, 0xFF402010u, 2);
    for (int k = 0; k < 7; ++k) button(c, cv, 1766, 40 * k, 200, 40, c.L("prep.menu" + std::to_string(k)), false, 22);
    for (int k = 0; k < 7; ++k) {
        int y = 866 + 110 * k;
        if (y + 110 > 1636) break;
        cv.fillRect(0, y, 340, 110, kSelected);
        cv.frameRect(0, y, 340, 110, 3, 0xFFFFF4C0u);
        c.text.drawCentred(cv, 0, y, 340, 110, 32, c.L("prep.cursor" + std::to_string(k)), kInk);
    }
    // The sortie's title card covers the panel's top (screen 165..505 x
    // 9..119): the list's heading stands below it, above the first row.
    window(cv, 389, 0, 508, 720, 0xE84A5A78u);
    c.text.draw(cv, 409, 128, 20, c.L("prep.units"), kGold, 0xFF202020u, 1);
    button(c, cv, 1966, 34, 42, 26, c.L("prep.deployed"), true, 14);
    button(c, cv, 1966, 60, 42, 26, c.L("prep.waiting"), false, 14);
    cv.fillRect(1766, 280, 153, 39, 0x90FFE080u);
    cv.frameRect(1766, 280, 153, 39, 2, 0xFFFFE080u);
    // Help and menu pointer.
    cv.fillTriangle(1966, 2, 1966, 32, 2014, 17, kGold);
    cv.fillTriangle(1970, 8, 1970, 26, 2004, 17, 0xFFFFF0B0u);
    // Item screen.
    // The unit list: the title card covers its top, and its rows start right
    // under the card, so the list carries no heading.
    window(cv, 896, 0, 350, 720, 0xE84A5A78u);
    cv.fillRect(1766, 319, 153, 32, 0x90FFE080u);
    cv.frameRect(1766, 319, 153, 32, 2, 0xFFFFE080u);
    // The item boxes. The game puts the box piece (194 x 134) at screen
    // (568, 252) over the item panel and at (870, 252) over the partner's
    // panel, writes the first item 2 pixels below the piece's top and the
    // items from 47 pixels in, where the longest item name runs 160 pixels,
    // past the piece's right edge. So the piece carries only the box's body,
    // its left side and its foot; the panel under it carries the box's head
    // with its heading (30 pixels above the piece, below the portraits, which
    // end at y 214, and right of the slot pointers, which end at x 596 and
    // 886) and the box's right part beyond the piece, in the same opaque
    // colour. The unit's box ends at screen x 785, short of the menu panel;
    // in the exchange the partner's panel, from x 779, closes it. The
    // partner's box ends at the partner panel's own border.
    constexpr int kBoxW = 194, kBoxH = 134, kHeadH = 30, kEdge = 3;
    constexpr uint32_t kBoxBody = 0xFF566684u;
    // A box whose piece lies at screen (x, 252), on a panel whose picture
    // is offset (dx, dy) from the screen; its right side at screen x `right`,
    // with a border of its own when `border` is set.
    auto boxOnPanel = [&](int dx, int dy, int x, int right, bool border, const std::string& heading, int headingX) {
        const int top = 252 - kHeadH + dy, left = x + dx, end = right + dx;
        cv.fillRect(left, top, end - left, kHeadH, kBoxBody);
        cv.fillRect(left, top, end - left, kEdge, kGold);
        cv.fillRect(left, top, kEdge, kHeadH, kGold);
        cv.fillRect(left + kBoxW, top + kHeadH, end - left - kBoxW, kBoxH, kBoxBody);
        cv.fillRect(left + kBoxW, top + kHeadH + kBoxH - kEdge, end - left - kBoxW, kEdge, kGold);
        if (border) cv.fillRect(end - kEdge, top, kEdge, kHeadH + kBoxH, kGold);
        c.text.draw(cv, headingX + dx, top + 5, 18, heading, kGold, 0xFF202020u, 1);
    };
    window(cv, 1246, 0, 520, 720, 0xE84A5A78u);
    boxOnPanel(1246 - 520, 0, 568, 785, true, c.L("prep.itemlist"), 604);
    window(cv, 1766, 401, 230, 310, kPanelSolid);
    cv.fillRect(1320, 720, kBoxW, kBoxH, kBoxBody);
    cv.fillRect(1320, 720, kEdge, kBoxH, kGold);
    cv.fillRect(1320, 720 + kBoxH - kEdge, kBoxW, kEdge, kGold);
    // The exchange partner's panel goes to screen x 775, over the unit's
    // box, and the HUD column starts at 1078: the panel's window runs from
    // 779 to 1078, opaque, as it lies over the item menu, and the rest of
    // the piece stays clear.
    window(cv, 340 + 4, 1149, 1078 - 779, 400, 0xE84A5A78u);
    cv.flatten(340 + 4, 1149, 1078 - 779, 400, kPanelSolid);
    boxOnPanel(340 - 775, 1149, 870, 1073, false, c.L("prep.partner"), 906);
    cv.line(1970, 101, 2004, 101, 8, kGold);
    cv.fillTriangle(2002, 89, 2002, 113, 2020, 101, kGold);
    // Bag list, its tabs and scroll knob.
    // The bag's list goes to screen x 560: it too stops at the HUD column,
    // and it is opaque, as it lies over the item panel and the item box.
    window(cv, 800, 720, 1078 - 560, 340, 0xE84A5A78u);
    // The tab label sits at (68 + 62t, 27) and the eight rows below it, so the
    // heading goes under the rows; the knob runs down a trough on the right.
    c.text.draw(cv, 820, 1020, 20, c.L("prep.bag"), kGold, 0xFF202020u, 1);
    cv.fillRect(1253, 779, 29, 190, 0x80101828u);
    cv.frameRect(1253, 779, 29, 190, 1, withAlpha(kGold, 160));
    cv.flatten(800, 720, 1078 - 560, 340, kPanelSolid);
    for (int t = 0; t < 6; ++t) button(c, cv, 800 + 62 * t, 1061, 62, 26, c.L("prep.tab" + std::to_string(t)), t == 0, 16);
    cv.fillRect(762, 866, 29, 25, kGold);
    cv.frameRect(762, 866, 29, 25, 2, 0xFF604020u);
    c.save("img/system/main/hensei.png", cv);
}

// ---------------------------------------------------------------- endings, wipe, colours

void drawEndings(Ctx& c) {
    Canvas cv(2033, 947);
    // Game over: a dark band, the subtitle under it, and the two words that
    // slide in from the sides and meet over the band.
    cv.verticalGradient(0, 0, 1280, 472, 0x00000000u, 0xE0200000u);
    cv.fillRect(0, 150, 1280, 180, 0xC0100000u);
    cv.fillRect(0, 150, 1280, 3, 0xFF802020u);
    cv.fillRect(0, 327, 1280, 3, 0xFF802020u);
    c.text.drawCentred(cv, 1280, 330, 483, 90, 52, c.L("gameover.sub"), kWhite, 0xFF400000u, 2);
    // The two words come to rest at screen (359, 274) and (682, 271), each
    // piece 270 x 111, so 53 pixels of seam lie between them: the first word
    // ends at its piece's right edge and the second starts at its piece's
    // left edge, each 2 pixels in, in the largest size both pieces hold, the
    // second 3 pixels lower in its piece so that both stand on one baseline.
    {
        constexpr int kPieceW = 270, kPieceH = 111, kMargin = 2, kOutline = 3, kDrop = 274 - 271;
        const std::string game = c.L("gameover.piece0"), over = c.L("gameover.piece1");
        // The pixels a word touches, relative to where it is drawn.
        auto ink = [&](const std::string& word, int px) {
            Canvas probe(4 * px * int(word.size()) + 4 * px, 4 * px);
            c.text.draw(probe, 2 * px, 2 * px, px, word, kWhite, kWhite, kOutline);
            if (probe.labels.empty()) throw std::runtime_error("the game-over words draw nothing");
            DrawnLabel box = probe.labels.back();
            box.x -= 2 * px;
            box.y -= 2 * px;
            return box;
        };
        int px = 160;
        DrawnLabel a, b;
        for (;; --px) {
            a = ink(game, px);
            b = ink(over, px);
            const int top = std::min(a.y, b.y), bottom = std::max(a.y + a.height, b.y + b.height);
            if (std::max(a.width, b.width) <= kPieceW - 2 * kMargin && bottom - top + kDrop <= kPieceH - 2 * kMargin)
                break;
            if (px <= 12) throw std::runtime_error("the game-over words fit no size");
        }
        const int top = std::min(a.y, b.y), bottom = std::max(a.y + a.height, b.y + b.height);
        const int lineTop = (kPieceH - kDrop - (bottom - top)) / 2 - top;
        c.text.draw(cv, 1763 + kPieceW - kMargin - (a.x + a.width), lineTop, px, game, 0xFFE02020u, 0xFF200000u,
                    kOutline);
        c.text.draw(cv, 1763 + kMargin - b.x, kPieceH + lineTop + kDrop, px, over, 0xFFE02020u, 0xFF200000u,
                    kOutline);
    }
    cv.verticalGradient(0, 475, 1280, 472, 0x00000000u, 0xC0102040u);
    cv.fillRect(0, 475 + 120, 1280, 160, 0xA0102040u);
    // The thank-you line in two pieces that the game puts side by side, the
    // first at screen (332, 242) and the second at (650, 241), each 318 wide:
    // the first piece's text ends at its right edge and the second's starts at
    // its left edge, half a word space from the seam each, in one size and on
    // one baseline, so the two read as one line. (The font's own space is half
    // an em, wider than a word space in Latin text; a third of the size is
    // used.) The glow copies below them are laid out the same.
    const std::string thank = c.L("trialend.piece0"), playing = c.L("trialend.piece1");
    int px = 52;
    while (px > 12 && std::max(c.text.measure(thank, px), c.text.measure(playing, px)) + px / 3 > 318 - 8) --px;
    const int space = px / 3;
    const int thankX = 318 - space / 2 - c.text.measure(thank, px), playingX = space - space / 2;
    const int top = (114 - px) / 2;
    for (auto [y, colour, outline] : {std::tuple<int, uint32_t, int>{475, 0xFFFFE8A0u, 2}, {589, 0x80FFFFFFu, 0}}) {
        c.text.draw(cv, 1280 + thankX, y + top, px, thank, colour, 0xFF402010u, outline);
        c.text.draw(cv, 1598 + playingX, y + top + 1, px, playing, colour, 0xFF402010u, outline);
    }
    c.save("img/system/main/gameover.png", cv);

    Canvas wipe(450, 900);
    wipe.fillRect(0, 0, 50, 50, 0xFF000000u);     // plain black
    wipe.fillRect(400, 300, 50, 50, 0xFFFFFFFFu); // plain white
    wipe.verticalGradient(0, 600, 400, 300, 0xFF101830u, 0xFF302048u);
    c.text.drawCentred(wipe, 0, 700, 400, 100, 36, c.L("wipe.cover"), kWhite);
    c.save("img/system/wipe.png", wipe);
    c.save("img/system/color.png", placeholder(0xFFFFFFFFu));
    c.save("img/system/commonsystem.png", placeholder(kPanelSolid));
}

// ---------------------------------------------------------------- units

void drawUnits(Ctx& c) {
    // Players: 4 frames of 62 x 62 per row, rows in drawing order.
    Canvas party(248, 868), partyEnd(248, 868);
    for (int n = 0; n < 14; ++n)
        for (int f = 0; f < 4; ++f) {
            drawFigure(party, 62 * f, 62 * n, 62, 62, c.players[size_t(n)], f);
            drawFigure(partyEnd, 62 * f, 62 * n, 62, 62, c.players[size_t(n)], f, 0xA0303038u);
        }
    c.save("img/character/party.png", party);
    c.save("img/character/party_end.png", partyEnd);
    Canvas nar(240, 1116), narEnd(240, 1116);
    for (int t = 1; t <= 18; ++t)
        for (int f = 0; f < 4; ++f) {
            drawFigure(nar, 60 * f, 62 * (t - 1), 60, 62, c.enemies.at(t), f);
            drawFigure(narEnd, 60 * f, 62 * (t - 1), 60, 62, c.enemies.at(t), f, 0xA0303038u);
        }
    c.save("img/character/narazumono.png", nar);
    c.save("img/character/narazumono_end.png", narEnd);
    Canvas tuk(252, 756), tukEnd(252, 756);
    for (int t = 20; t <= 31; ++t)
        for (int f = 0; f < 4; ++f) {
            drawFigure(tuk, 63 * f, 63 * (t - 20), 63, 63, c.enemies.at(t), f);
            drawFigure(tukEnd, 63 * f, 63 * (t - 20), 63, 63, c.enemies.at(t), f, 0xA0303038u);
        }
    c.save("img/character/tukaima.png", tuk);
    c.save("img/character/tukaima_end.png", tukEnd);

    Canvas fp(1000, 600);
    for (int n = 0; n < 14; ++n) drawPortrait(fp, 200 * (n % 5), 200 * (n / 5), c.players[size_t(n)], c.text);
    c.save("img/character/face_player.png", fp);
    Canvas fn(600, 1200);
    const int rowOfGroup[6] = {0, 1000, 200, 400, 600, 800};  // types 1-3, 4-6, 7-9, ...
    for (int t = 1; t <= 18; ++t) drawPortrait(fn, 200 * ((t - 1) % 3), rowOfGroup[(t - 1) / 3], c.enemies.at(t), c.text);
    c.save("img/character/face_narazumono.png", fn);
    Canvas ft(600, 600);
    // Several familiar types share the first portrait, so these carry the family's name.
    for (int t = 20; t <= 26; ++t) {
        Look look = c.enemies.at(t);
        look.name = c.L("face.familiar");
        drawPortrait(ft, 200 * ((t - 20) % 3), 200 * ((t - 20) / 3), look, c.text);
    }
    c.save("img/character/face_tukaima.png", ft);
}

void drawIcon(Ctx& c, const std::string& path) {
    Canvas icon(32, 32);
    icon.fillEllipse(16, 16, 15, 15, 0xFF4C5C7Au);
    icon.ring(16, 16, 15, 13, kGold);
    for (int k = -1; k <= 1; ++k) {
        icon.fillTriangle(16 + 7 * k - 3, 16, 16 + 7 * k + 3, 16, 16 + 7 * k, 8, 0xFFE0E0E8u);
        icon.fillTriangle(16 + 7 * k - 3, 18, 16 + 7 * k + 3, 18, 16 + 7 * k, 26, 0xFFE0E0E8u);
    }
    icon.fillRect(6, 16, 20, 2, kGold);
    (void)c;
    writePng(path, icon);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: picgen DATA_SRC_PICTURES OUT_DIR ICON_PATH [LABEL_LIST]\n");
        return 2;
    }
    try {
        Ctx c;
        c.out = argv[2];
        if (argc == 5) {
            c.labelList.open(argv[4], std::ios::binary | std::ios::trunc);
            if (!c.labelList) throw std::runtime_error(std::string("cannot write ") + argv[4]);
            c.labelList << "# picture\tx\ty\twidth\theight\ttext: the pixels of every label picgen drew\n";
        }
        readLabels(c, std::string(argv[1]) + "/labels.txt");
        readCharacters(c, std::string(argv[1]) + "/characters.txt");
        drawTitle(c);
        drawBands(c);
        drawStory(c);
        drawConfig(c);
        drawSave(c);
        drawPhase(c);
        drawDots(c);
        drawMapWindow(c);
        drawCommands(c);
        drawStatus(c);
        drawCombat(c);
        drawPrep(c);
        drawEndings(c);
        drawUnits(c);
        drawIcon(c, argv[3]);
        if (c.labelList.is_open()) {
            c.labelList.close();
            if (!c.labelList) throw std::runtime_error(std::string("cannot write ") + argv[4]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "picgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
