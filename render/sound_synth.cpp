#include "render/sound_synth.hpp"

#include "engine/audio/sound_catalog.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace render {

namespace {

constexpr double kTau = 6.283185307179586;

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Deterministic noise, so that every start-up makes the same sounds.
struct Noise {
  uint32_t state = 0x9E3779B9u;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

struct Buffer {
  int rate;
  std::vector<float> s;
  Buffer(int r, double seconds) : rate(r), s(static_cast<size_t>(seconds * r), 0.0f) {}
  size_t At(double t) const { return static_cast<size_t>(std::max(0.0, t) * rate); }

  // A tone from `start` for `length` s: a waveform mix, an attack and an exponential decay.
  void Tone(double start, double length, double freq, float gain, double decay, float harmonics = 0.3f,
            double attack = 0.005, double vibrato = 0) {
    size_t a = At(start), n = static_cast<size_t>(length * rate);
    for (size_t i = 0; i < n && a + i < s.size(); ++i) {
      double t = static_cast<double>(i) / rate;
      double f = freq * (1 + vibrato * std::sin(kTau * 5.5 * t));
      double ph = kTau * f * t;
      double v = std::sin(ph) + harmonics * std::sin(2 * ph) + harmonics * 0.5 * std::sin(3 * ph);
      double env = std::min(1.0, t / attack) * std::exp(-t * decay);
      double release = std::min(1.0, (length - t) / 0.01);  // no click at the end
      s[a + i] += static_cast<float>(v * env * release * gain);
    }
  }

  // A pitch-dropping thump with a little noise: a hoof or a kick drum.
  void Thump(double start, double freqHigh, double freqLow, float gain, double length, Noise& noise,
             float noiseGain = 0.3f) {
    size_t a = At(start), n = static_cast<size_t>(length * rate);
    double ph = 0;
    for (size_t i = 0; i < n; ++i) {
      size_t at = (a + i) % s.size();  // wraps, so loops can carry a hit over their end
      double t = static_cast<double>(i) / rate;
      double f = freqLow + (freqHigh - freqLow) * std::exp(-t * 40);
      ph += kTau * f / rate;
      double env = std::exp(-t * 28);
      s[at] += static_cast<float>((std::sin(ph) + noiseGain * noise.Next() * std::exp(-t * 60)) * env * gain);
    }
  }

  // Short filtered noise: a hi-hat or a click.
  void Hiss(double start, double length, float gain, double decay, Noise& noise, float brightness = 0.6f) {
    size_t a = At(start), n = static_cast<size_t>(length * rate);
    float last = 0;
    for (size_t i = 0; i < n; ++i) {
      size_t at = (a + i) % s.size();
      double t = static_cast<double>(i) / rate;
      float w = noise.Next();
      float hp = w - last * brightness;  // a crude high-pass keeps it crisp
      last = w;
      s[at] += static_cast<float>(hp * std::exp(-t * decay) * gain);
    }
  }

  std::vector<float> Finish(float peak = 0.8f) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0)
      for (float& v : s) v = v / m * peak;
    return std::move(s);
  }
};

std::vector<float> Gallop(int rate) {
  // Three hooves and a pause, twice a second: da-da-dum ... (one stride per 0.5 s).
  Buffer b(rate, 0.5);
  Noise n;
  b.Thump(0.00, 140, 60, 0.7f, 0.12, n, 0.5f);
  b.Thump(0.09, 150, 65, 0.6f, 0.12, n, 0.5f);
  b.Thump(0.18, 130, 55, 0.9f, 0.15, n, 0.6f);
  return b.Finish(0.7f);
}

std::vector<float> Coin(int rate) {
  Buffer b(rate, 0.45);
  b.Tone(0.0, 0.08, Note(14), 0.6f, 6, 0.5f);   // B5
  b.Tone(0.07, 0.38, Note(19), 0.7f, 9, 0.5f);  // E6
  return b.Finish(0.7f);
}

std::vector<float> Fanfare(int rate) {
  Buffer b(rate, 2.0);
  // C5 E5 G5, then a held C6 over a C major chord.
  const int notes[] = {3, 7, 10};
  for (int i = 0; i < 3; ++i) b.Tone(i * 0.16, 0.2, Note(notes[i]), 0.6f, 3, 0.6f, 0.01, 0.004);
  b.Tone(0.48, 1.5, Note(15), 0.7f, 1.2, 0.6f, 0.02, 0.006);
  for (int n : {3, 7, 10}) b.Tone(0.48, 1.5, Note(n - 12), 0.25f, 1.4, 0.4f, 0.03);
  return b.Finish(0.8f);
}

std::vector<float> Nitro(int rate) {
  // A rising whoosh: noise and a tone sweeping up.
  Buffer b(rate, 0.9);
  Noise n;
  double ph = 0;
  float last = 0;
  for (size_t i = 0; i < b.s.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    double env = std::sin(std::min(1.0, t / 0.9) * 3.14159);
    ph += kTau * (200 + 900 * t * t) / rate;
    float w = n.Next();
    last = last * 0.7f + w * 0.3f;
    b.s[i] = static_cast<float>((0.5 * std::sin(ph) + 0.6 * last) * env);
  }
  return b.Finish(0.7f);
}

std::vector<float> Tick(int rate) {
  // One tick a second: a looping source counts the last seconds down.
  Buffer b(rate, 1.0);
  b.Tone(0.0, 0.09, 1200, 0.8f, 45, 0.2f, 0.001);
  return b.Finish(0.6f);
}

std::vector<float> Click(int rate) {
  Buffer b(rate, 0.06);
  Noise n;
  b.Tone(0.0, 0.05, 900, 0.5f, 80, 0.1f, 0.001);
  b.Hiss(0.0, 0.03, 0.3f, 150, n);
  return b.Finish(0.5f);
}

// Four bars of a chord progression with a melody over it; `bpm` sets the pace.
std::vector<float> Music(int rate, double bpm, bool race) {
  double beat = 60.0 / bpm;
  double length = beat * 16;  // four bars of four
  Buffer b(rate, length);
  Noise n;
  // I - vi - IV - V in C: roots as semitones from A4.
  const int roots[4] = {-9, -12, -16, -14};
  const int thirds[4] = {4, 3, 4, 4};
  for (int bar = 0; bar < 4; ++bar) {
    double t0 = bar * 4 * beat;
    int r = roots[bar];
    for (int k : {0, thirds[bar], 7}) b.Tone(t0, 4 * beat, Note(r + k), 0.12f, 0.6, 0.2f, 0.05);
    for (int q = 0; q < 4; ++q) {
      b.Tone(t0 + q * beat, beat * 0.9, Note(r - 12), race ? 0.3f : 0.2f, 3, 0.5f, 0.01);
      if (race) {
        b.Thump(t0 + q * beat, 120, 45, 0.5f, 0.2, n, 0.2f);
        b.Hiss(t0 + (q + 0.5) * beat, 0.06, 0.12f, 60, n);
      }
    }
  }
  // The melody: a note per beat, from the chord and a passing step.
  const int melody[16] = {3, 7, 10, 7, 3, 0, 3, 7, -4, 0, 3, 5, 7, 5, 2, -2};
  for (int i = 0; i < 16; ++i)
    b.Tone(i * beat, beat * 0.95, Note(melody[i] + (race ? 0 : 12)), race ? 0.22f : 0.18f, race ? 4 : 2.5, 0.35f, 0.01,
           0.003);
  return b.Finish(race ? 0.6f : 0.5f);
}

}  // namespace

std::vector<float> SoundSynth::Make(std::string_view name, int rate) {
  std::vector<float> s;
  if (name == "gallop") s = Gallop(rate);
  else if (name == "coin") s = Coin(rate);
  else if (name == "fanfare") s = Fanfare(rate);
  else if (name == "nitro") s = Nitro(rate);
  else if (name == "tick") s = Tick(rate);
  else if (name == "click") s = Click(rate);
  else if (name == "menu_music") s = Music(rate, 96, false);
  else if (name == "race_music") s = Music(rate, 132, true);
  else return s;
  // Exactly the catalogue's length, which the engine counts on to know when a sound has ended.
  for (const auto& e : engine::SoundCatalog::kClips)
    if (e.name == name) s.resize(static_cast<size_t>(e.seconds * rate), 0.0f);
  return s;
}

}  // namespace render
