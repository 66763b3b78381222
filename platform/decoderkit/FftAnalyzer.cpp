/*
 * Turns short blocks of 8-bit samples into values for a display. The spectrum takes two calls that
 * share the analyser object: one stores the samples scaled to -1..1, the other transforms whatever
 * was stored last. The interpolation functions need no analyser and go through one template, which
 * differs only in how a sample is made signed.
 */
#include "platform/decoderkit/DecoderKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

// The analyser shows levels over a 60 dB range: a full-scale sine fills its
// band (255), anything 60 dB below it is 0.
struct XA_FftAnalyzer {
    static constexpr unsigned kWindow = 128;
    static constexpr unsigned kBands = 64;
    static constexpr double kRangeDb = 60.0;

    std::array<double, kWindow> samples{};
    // Only the first count samples are valid; those after them may remain from a longer block.
    unsigned count = 0;
};

namespace {

// Hann-windowed DFT of the bins 1..64 of a 128-point frame; levels in dB.
void Spectrum(const XA_FftAnalyzer& analyzer, uint8_t* bands, unsigned bandCount) {
    // Stays 128 for a shorter block too, so the bands keep their frequencies: at 44100 Hz band 0
    // is around 345 Hz.
    constexpr unsigned n = XA_FftAnalyzer::kWindow;
    std::array<double, n> windowed{};
    double windowSum = 0;
    for (unsigned i = 0; i < analyzer.count; ++i) {
        // A single sample gets weight 1, as the formula would divide by zero.
        const double w =
            analyzer.count > 1 ? 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (analyzer.count - 1)) : 1.0;
        windowed[i] = analyzer.samples[i] * w;
        windowSum += w;
    }
    for (unsigned band = 0; band < bandCount; ++band) {
        const unsigned bin = band + 1;
        double re = 0, im = 0;
        for (unsigned i = 0; i < analyzer.count; ++i) {
            const double angle = 2 * std::numbers::pi * bin * i / n;
            re += windowed[i] * std::cos(angle);
            im -= windowed[i] * std::sin(angle);
        }
        // A full-scale sine (amplitude 1) on a bin gives 1.
        const double amplitude = windowSum > 0 ? 2 * std::hypot(re, im) / windowSum : 0;
        // Silence has no logarithm, so it takes the bottom of the range.
        const double db = amplitude > 0 ? 20 * std::log10(amplitude) : -XA_FftAnalyzer::kRangeDb;
        // An amplitude of 0.1 is -20 dB, which gives 255 * 40 / 60 = 170. The clamp is needed at
        // both ends: bin 64 can reach amplitude 2, about 6 dB over full scale, or level 281.
        const double level = 255 * (db + XA_FftAnalyzer::kRangeDb) / XA_FftAnalyzer::kRangeDb;
        bands[band] = static_cast<uint8_t>(std::clamp(std::lround(level), 0L, 255L));
    }
}

template <typename Sample, typename ToSigned>
int Interpolate(const Sample* samples, unsigned count, int8_t* out, unsigned outCount, ToSigned toSigned) {
    if (out == nullptr || (samples == nullptr && count > 0))
        return -1;
    for (unsigned j = 0; j < outCount; ++j) {
        if (count == 0) {
            out[j] = 0;
            continue;
        }
        // The first and last outputs fall on the first and last samples. With 3 samples over 5
        // values, j = 3 gives 1.5, halfway between samples 1 and 2.
        const double at = outCount > 1 ? double(j) * (count - 1) / (outCount - 1) : 0;
        const unsigned i = static_cast<unsigned>(at);
        const double f = at - i;
        const double a = toSigned(samples[i]);
        // The last output has no sample after it, so it is paired with itself.
        const double b = toSigned(samples[std::min(i + 1, count - 1)]);
        out[j] = static_cast<int8_t>(std::clamp(std::lround(a + (b - a) * f), -128L, 127L));
    }
    return 0;
}

} // namespace

extern "C" {

int fft_analyzer_new(XA_FftAnalyzer** analyzer) {
    if (analyzer == nullptr)
        return -1;
    *analyzer = new XA_FftAnalyzer;
    return 0;
}

int fft_analyzer_delete(XA_FftAnalyzer** analyzer) {
    if (analyzer == nullptr)
        return -1;
    delete *analyzer;
    *analyzer = nullptr;
    return 0;
}

int fft_analyzer_set_samples(XA_FftAnalyzer* analyzer, const int8_t* samples, unsigned count) {
    if (analyzer == nullptr || (samples == nullptr && count > 0))
        return -1;
    // Samples past the 128th are dropped.
    analyzer->count = std::min(count, XA_FftAnalyzer::kWindow);
    for (unsigned i = 0; i < analyzer->count; ++i)
        analyzer->samples[i] = samples[i] / 128.0;
    return 0;
}

int fft_analyzer_get_spectrum(XA_FftAnalyzer* analyzer, uint8_t* bands, unsigned count) {
    if (analyzer == nullptr || bands == nullptr)
        return -1;
    // Entries of bands past the 64th are left as they were.
    Spectrum(*analyzer, bands, std::min(count, XA_FftAnalyzer::kBands));
    return 0;
}

int fft_analyzer_interpolate_samples_signed(const int8_t* samples, unsigned count, int8_t* out,
                                            unsigned out_count) {
    return Interpolate(samples, count, out, out_count, [](int8_t s) { return double(s); });
}

int fft_analyzer_interpolate_samples_unsigned(const uint8_t* samples, unsigned count, int8_t* out,
                                              unsigned out_count) {
    return Interpolate(samples, count, out, out_count, [](uint8_t s) { return double(s) - 128; });
}
}
