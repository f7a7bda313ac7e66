// soundgen: synthesises the game's sound effects and music.
//
//   soundgen effects EFFECTS_FILE OUT_DIR         every effect as OUT_DIR/SE/<name>.wav
//   soundgen track TRACKS_FILE NUMBER OUT_DIR     one track as OUT_DIR/BGM/<file>
//
// Effects are 16-bit PCM WAV; tracks are Ogg Vorbis (libvorbisenc) with a
// fixed stream serial number, so the same sources always give the same bytes.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "image_io.h"

namespace {

// Every sample rate below uses this one value: WAV headers, segment lengths, note timing and the
// Vorbis encoder all derive from it, so changing it rescales all of them together.
constexpr int kRate = 44100;

// A small deterministic noise source.
struct Noise {
    uint32_t state = 0x12345678u;
    // Xorshift step: three shift-xors update the 32-bit state, then the low 16 bits map to [-1, 1]
    // (0 gives -1.0, 65535 gives 1.0). Output depends only on the seed and call count, which keeps
    // renders repeatable.
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state & 0xFFFF) / 32767.5 - 1.0;
    }
};

// Only the fractional part of phase matters, so callers may let phase grow without wrapping it.
// Square and saw are scaled to 0.6 and 0.7 peaks; an unrecognised kind throws.
double wave(const std::string& kind, double phase, Noise& noise) {
    double p = phase - std::floor(phase);
    if (kind == "sine") return std::sin(2 * M_PI * p);
    if (kind == "square") return p < 0.5 ? 0.6 : -0.6;
    if (kind == "tri") return 4 * std::abs(p - 0.5) - 1;
    if (kind == "saw") return (2 * p - 1) * 0.7;
    if (kind == "noise") return noise.next();
    throw std::runtime_error("unknown wave " + kind);
}

// One segment: a tone gliding from f0 to f1 (for noise, a low-pass cut-off gliding).
void segment(std::vector<double>& out, const std::string& kind, double f0, double f1, double ms, double vol, Noise& noise) {
    // Length is truncated to whole samples: 100 ms gives 4410 samples.
    const int n = int(ms * kRate / 1000);
    double phase = 0, lp = 0;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / n;
        // Exponential glide, so pitch moves evenly in octaves: from 200 to 800 Hz, halfway (t =
        // 0.5) is 400 Hz.
        double f = f0 * std::pow(f1 / f0, t);
        // A linear 3 ms attack (about 132 samples) avoids a click at the start, then (1 - t)^1.5
        // fades the segment to zero by its end.
        double env = std::min(1.0, i / (0.003 * kRate)) * std::pow(1 - t, 1.5);
        double s;
        if (kind == "noise") {
            // One-pole low-pass on white noise: f acts as the cut-off, so a gliding f sweeps the
            // noise colour. The 1.6 gain makes up for level lost in filtering.
            double a = 1 - std::exp(-2 * M_PI * f / kRate);
            lp += a * (noise.next() - lp);
            s = lp * 1.6;
        } else {
            s = wave(kind, phase, noise);
            // Phase advances by f/kRate per sample, so frequency changes during the glide stay
            // continuous instead of jumping.
            phase += f / kRate;
        }
        out.push_back(s * env * vol);
    }
}

void writeWav(const std::string& path, const std::vector<double>& samples) {
    qdata::makeParentDirs(path);
    std::string d;
    // Little-endian field writers, as the RIFF format requires.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) d += char((v >> (8 * i)) & 0xFF); };
    auto u16 = [&](uint16_t v) { d += char(v & 0xFF); d += char(v >> 8); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    d += "RIFF"; u32(36 + bytes); d += "WAVE";
    // PCM format tag 1, one channel, byte rate kRate * 2 and block align 2 for 16-bit mono.
    d += "fmt "; u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
    d += "data"; u32(bytes);
    // Samples are clamped to [-1, 1] and scaled by 32000, slightly under the 16-bit limit.
    for (double s : samples) u16(uint16_t(int16_t(std::lround(std::clamp(s, -1.0, 1.0) * 32000))));
    std::ofstream f(path, std::ios::binary);
    if (!f.write(d.data(), std::streamsize(d.size()))) throw std::runtime_error("cannot write " + path);
}

int effects(const std::string& file, const std::string& outDir) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string name, seg;
        ls >> name;
        std::vector<double> samples;
        // A fresh generator per effect line means each effect's noise is the same whatever other
        // lines the file holds.
        Noise noise;
        while (ls >> seg) {
            std::istringstream ss(seg);
            // Each segment token is kind,f0,f1,ms[,vol]. When vol is omitted, the stream has
            // already hit end of input, so the last getline stores nothing and vol keeps "0.5".
            std::string kind, f0, f1, ms, vol = "0.5";
            std::getline(ss, kind, ',');
            std::getline(ss, f0, ',');
            std::getline(ss, f1, ',');
            std::getline(ss, ms, ',');
            std::getline(ss, vol, ',');
            segment(samples, kind, std::stod(f0), std::stod(f1), std::stod(ms), std::stod(vol), noise);
        }
        if (samples.empty()) throw std::runtime_error("effect " + name + " has no sound");
        // kRate / 100 appends 441 zero samples, 10 ms.
        samples.resize(samples.size() + kRate / 100, 0.0);  // a short silent tail
        // A repeated name rewrites the same file, so the later line wins.
        writeWav(outDir + "/SE/" + name + ".wav", samples);
        ++count;
    }
    return count;
}

// Accepts a letter A–G, an optional '#' and an octave: "C4" gives MIDI 60 (about 261.6 Hz), "A4"
// gives 69 and 440 Hz. Anything else after the letter reaches stoi, which throws if it is not a
// number.
double noteHz(const std::string& n) {
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (n.size() < 2 || n[0] < 'A' || n[0] > 'G') throw std::runtime_error("bad note " + n);
    int s = semis[n[0] - 'A'];
    size_t i = 1;
    if (n[i] == '#') { ++s; ++i; }
    int octave = std::stoi(n.substr(i));
    int midi = 12 * (octave + 1) + s;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream ss(s);
    std::vector<std::string> w;
    for (std::string x; ss >> x;) w.push_back(x);
    return w;
}

std::vector<float> renderTrack(double seconds, double bpm, const std::vector<std::string>& melody,
                               const std::vector<std::string>& bass) {
    const size_t total = size_t(seconds * kRate);
    std::vector<float> out(total, 0.0f);
    // At 120 bpm an eighth is 0.25 s.
    const double eighth = 30.0 / bpm;  // seconds
    // The bass line is stretched to last as long as the melody loop: 16 melody notes and 4 bass
    // notes at 120 bpm give 1 s per bass note.
    const double bassLen = eighth * double(melody.size()) / double(bass.size());
    auto voice = [&](const std::vector<std::string>& notes, double len, double vol, bool soft) {
        const double loop = len * double(notes.size());
        // Each voice repeats its pattern from time zero until the track length. Notes that run
        // past the end are cut at total.
        for (double start = 0; start < seconds; start += loop)
            for (size_t k = 0; k < notes.size(); ++k) {
                // "-" is a rest, which leaves the slot silent.
                if (notes[k] == "-") continue;
                const double hz = noteHz(notes[k]);
                const size_t s0 = size_t((start + k * len) * kRate);
                // Notes sound for 95% of their slot, leaving a short gap between repeated pitches.
                const size_t n = size_t(len * kRate * 0.95);
                for (size_t i = 0; i < n && s0 + i < total; ++i) {
                    double t = double(i) / kRate;
                    double env = std::min(1.0, t / 0.01) * std::exp(-t * (soft ? 2.5 : 4.0));
                    double ph = hz * t;
                    // Bass (soft) is mostly sine with some triangle and decays more slowly. Melody
                    // is triangle plus a sine at twice the pitch. Voices are summed without
                    // clamping.
                    double s = soft ? 0.7 * std::sin(2 * M_PI * ph) + 0.3 * (4 * std::abs(ph - std::floor(ph) - 0.5) - 1)
                                    : (4 * std::abs(ph - std::floor(ph) - 0.5) - 1) * 0.8 + 0.2 * std::sin(4 * M_PI * ph);
                    out[s0 + i] += float(s * env * vol);
                }
            }
    };
    voice(melody, eighth, 0.35, false);
    voice(bass, bassLen, 0.3, true);
    return out;
}

void writeOgg(const std::string& path, const std::vector<float>& pcm, int serial) {
    qdata::makeParentDirs(path);
    std::ofstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot write " + path);
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Mono at kRate with VBR quality 0.0; failure here throws before any stream state exists.
    if (vorbis_encode_init_vbr(&vi, 1, kRate, 0.0f) != 0) throw std::runtime_error("Vorbis encoder set-up failed");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The caller's serial goes into every page header, so a fixed serial keeps output
    // byte-for-byte repeatable.
    ogg_stream_init(&os, serial);
    ogg_packet h0, h1, h2;
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_stream_packetin(&os, &h0);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_page og;
    auto put = [&](const ogg_page& p) {
        f.write(reinterpret_cast<const char*>(p.header), p.header_len);
        f.write(reinterpret_cast<const char*>(p.body), p.body_len);
    };
    while (ogg_stream_flush(&os, &og)) put(og);
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // Audio is fed in blocks of up to 4096 frames; once pos reaches the end, chunk is 0.
        const size_t chunk = std::min<size_t>(4096, pcm.size() - pos);
        if (chunk == 0) {
            // Writing zero frames tells the encoder the input has ended, so it emits its final
            // packets.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(chunk));
            for (size_t i = 0; i < chunk; ++i) buf[0][i] = pcm[pos + i];
            vorbis_analysis_wrote(&vd, int(chunk));
            pos += chunk;
        }
        // Completed blocks are analysed and their packets moved onto pages as they become
        // available.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    put(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // After end of input the remaining partial page is forced out, and the loop stops even if
        // no end-of-stream page was seen.
        if (chunk == 0) {
            while (ogg_stream_flush(&os, &og)) put(og);
            eos = true;
        }
    }
    // Encoder state is cleared in the reverse order it was set up.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // Write failures on the page writes are only detected here, from the stream state.
    if (!f) throw std::runtime_error("cannot write " + path);
}

void track(const std::string& file, int number, const std::string& outDir) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        int n;
        std::string name;
        double seconds, bpm;
        // Line layout: number name seconds bpm | melody notes | bass notes. The first line whose
        // number matches is used.
        ls >> n >> name >> seconds >> bpm;
        if (n != number) continue;
        std::string rest;
        std::getline(ls, rest);
        size_t a = rest.find('|'), b = rest.find('|', a + 1);
        if (a == std::string::npos || b == std::string::npos) throw std::runtime_error("track line needs melody and bass");
        auto melody = words(rest.substr(a + 1, b - a - 1)), bass = words(rest.substr(b + 1));
        if (melody.empty() || bass.empty()) throw std::runtime_error("track with no notes");
        // Track 3 gets serial 0x5103.
        writeOgg(outDir + "/BGM/" + name, renderTrack(seconds, bpm, melody, bass), 0x5100 + number);
        return;
    }
    throw std::runtime_error("no track " + std::to_string(number));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "effects" && argc == 4) {
            effects(argv[2], argv[3]);
        } else if (mode == "track" && argc == 5) {
            // A non-numeric NUMBER becomes 0 through atoi.
            track(argv[2], std::atoi(argv[3]), argv[4]);
        } else {
            std::fprintf(stderr, "usage: soundgen effects EFFECTS_FILE OUT_DIR | soundgen track TRACKS_FILE NUMBER OUT_DIR\n");
            // Exit code 2 is bad usage; 1 means any error thrown while generating.
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
