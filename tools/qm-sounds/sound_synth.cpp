/*
 * Renders a clip in doubles and converts to 16 bits only at the end. Render sizes one mix buffer
 * and lets RenderLayer add each layer to it: oscillator or noise, shaped by the envelope, goes
 * into a buffer of the layer's own, is low-passed if asked and then scaled by the volume. After
 * that Render checks the peak of the whole mix, and EncodeWav packs the finished samples. Times
 * become indices through SampleCount, so event and clip boundaries round alike.
 */
#include "sound_synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Band-limited step correction for the square and saw edges, so high notes do not alias.
double PolyBlep(double t, double dt) {
  // The correction runs from -1 to 0 in the step after an edge and from 0 to 1 in the step before
  // it. dt must stay below 0.5 or the zones overlap; at 11000 Hz it is about 0.499.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Oscillator(Wave wave, double phase, double dt, double duty) {
  switch (wave) {
    case Wave::Sine: return std::sin(2.0 * kPi * phase);
    case Wave::Triangle: return 1.0 - 4.0 * std::fabs(phase - 0.5);
    case Wave::Saw: return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    case Wave::Square: {
      double v = phase < duty ? 1.0 : -1.0;
      // The wave rises at phase 0 and falls at `duty`; the second phase is shifted so that the
      // fall sits at 0: with duty 0.25, phase 0.25 maps to 0.
      return v + PolyBlep(phase, dt) - PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
    }
    case Wave::Noise: break;
  }
  return 0.0;
}

// Exponential glide, so a sweep sounds even across octaves.
double SweepAt(const SoundSweep& sweep, double fraction) {
  if (sweep.from == sweep.to) return sweep.from;
  // A glide from 200 to 800 Hz passes 400 at half time, an octave for each half.
  return sweep.from * std::pow(sweep.to / sweep.from, std::clamp(fraction, 0.0, 1.0));
}

double EnvelopeAt(const SoundEnvelope& env, double t, double length) {
  if (length <= 0.0) return 0.0;
  double attack = env.attack;
  double release = env.release;
  // With attack 0.03, release 0.01 and length 0.02 the scale is 0.5, giving 0.015 and 0.005.
  if (attack + release > length) {
    double scale = length / (attack + release);
    attack *= scale;
    release *= scale;
  }
  double level;
  if (t < attack) {
    level = t / attack;
  } else if (t - attack < env.decay) {
    double left = 1.0 - (t - attack) / env.decay;
    level = env.sustain + (1.0 - env.sustain) * left * left;
  } else {
    level = env.sustain;
  }
  double remaining = length - t;
  if (remaining < release) level *= std::max(0.0, remaining / release);
  return level;
}

// xorshift32: cheap, and the same on every platform.
struct NoiseSource {
  // Must not be 0, as the shifts would then give 0 forever; Seed sees to that.
  std::uint32_t state;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

std::uint32_t Seed(const std::string& name, size_t layer) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : name) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
  // Mixing in the index gives two noise layers of one clip different seeds.
  h = (h ^ static_cast<std::uint32_t>(layer + 1)) * 16777619u;
  return h == 0 ? 1u : h;
}

void RenderLayer(const SoundLayer& layer, std::uint32_t seed, std::vector<double>& mix) {
  const double rate = kSoundSampleRate;
  const size_t total = mix.size();
  const double layerStart = layer.Start();
  const double layerSpan = std::max(layer.End() - layerStart, 1e-9);
  std::vector<double> out(total, 0.0);
  NoiseSource noise{seed};
  size_t first = total;
  size_t last = 0;
  for (const auto& event : layer.events) {
    const size_t begin = std::min(total, SoundSynth::SampleCount(event.start));
    // Both ends are rounded from absolute times, so errors do not add up over a long sequence.
    const size_t end = std::min(total, SoundSynth::SampleCount(event.start + event.length));
    first = std::min(first, begin);
    last = std::max(last, end);
    std::vector<double> phases(std::max<size_t>(1, event.hz.size()), 0.0);
    // Measured to the last sample, so that sample is silent: no click where a loop wraps.
    const double envelopeLength = end > begin + 1 ? static_cast<double>(end - begin - 1) / rate : 0.0;
    for (size_t i = begin; i < end; ++i) {
      const double t = static_cast<double>(i - begin) / rate;
      double v = 0.0;
      if (layer.wave == Wave::Noise) {
        v = noise.Next();
      } else if (event.hz.empty()) {
        double hz = SweepAt(layer.pitch, (static_cast<double>(i) / rate - layerStart) / layerSpan);
        v = Oscillator(layer.wave, phases[0], hz / rate, layer.duty);
        // Advancing the phase step by step keeps the wave continuous while the pitch glides.
        phases[0] = std::fmod(phases[0] + hz / rate, 1.0);
      } else {
        for (size_t n = 0; n < event.hz.size(); ++n) {
          v += Oscillator(layer.wave, phases[n], event.hz[n] / rate, layer.duty);
          phases[n] = std::fmod(phases[n] + event.hz[n] / rate, 1.0);
        }
      }
      out[i] += v * EnvelopeAt(layer.envelope, t, envelopeLength);
    }
  }
  if (layer.lowPass.set) {
    // Two one-pole stages: a gentle 12 dB per octave that cannot ring.
    double y1 = 0.0;
    double y2 = 0.0;
    double cutoff = -1.0;
    double alpha = 0.0;
    // Runs past the last event so that the filter's tail fades out instead of being cut, and stops
    // once the tail is negligible.
    for (size_t i = first; i < total; ++i) {
      double now = SweepAt(layer.lowPass, (static_cast<double>(i) / rate - layerStart) / layerSpan);
      if (now != cutoff) {
        cutoff = now;
        alpha = 1.0 - std::exp(-2.0 * kPi * cutoff / rate);
      }
      y1 += alpha * (out[i] - y1);
      y2 += alpha * (y1 - y2);
      out[i] = y2;
      if (i >= last && std::fabs(y2) < 1e-9) break;
    }
  }
  for (size_t i = first; i < total; ++i) mix[i] += out[i] * layer.volume;
}

}  // namespace

size_t SoundSynth::SampleCount(double seconds) { return static_cast<size_t>(std::llround(seconds * kSoundSampleRate)); }

bool SoundSynth::Render(const SoundClip& clip, std::vector<std::int16_t>& samples, double* peak) {
  std::vector<double> mix(SampleCount(clip.length), 0.0);
  for (size_t i = 0; i < clip.layers.size(); ++i) RenderLayer(clip.layers[i], Seed(clip.name, i), mix);
  double top = 0.0;
  for (double v : mix) top = std::max(top, std::fabs(v));
  // Set before the test, so a caller sees the peak of a rejected mix too; `samples` is left
  // untouched then.
  if (peak) *peak = top;
  if (top > 1.0) return false;
  samples.resize(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) samples[i] = static_cast<std::int16_t>(std::lround(mix[i] * 32767.0));
  return true;
}

std::string SoundSynth::EncodeWav(const std::vector<std::int16_t>& samples) {
  std::string out;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.reserve(44 + dataBytes);
  // Bytes are shifted out lowest first, as WAV requires, whatever the host's byte order.
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&out](std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  };
  out += "RIFF";
  // The RIFF size leaves out the first 8 bytes of the header: 44 - 8 = 36, plus the data.
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kSoundSampleRate);
  u32(kSoundSampleRate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(dataBytes);
  for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
  return out;
}
