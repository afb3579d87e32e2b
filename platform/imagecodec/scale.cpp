// Smooth resizing in two steps (each source row narrowed, then target rows summed from narrowed rows),
// each a weighted sum of source samples.
#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "platform/imagecodec/imagecodec.h"

namespace imagecodec {

namespace {

struct Tap {
    int index;
    float weight;
};

// For every target position the source samples it draws on and their weights (summing to 1): the
// covered area when shrinking, linear interpolation between the two nearest centres when enlarging.
std::vector<std::vector<Tap>> Weights(int sourceSize, int targetSize) {
    std::vector<std::vector<Tap>> taps(targetSize);
    const double scale = static_cast<double>(sourceSize) / targetSize;
    for (int t = 0; t < targetSize; ++t) {
        std::vector<Tap>& list = taps[t];
        if (scale >= 1.0) {
            const double from = t * scale, to = from + scale;
            for (int s = static_cast<int>(from); s < sourceSize && s < to; ++s) {
                const double covered = std::min<double>(s + 1, to) - std::max<double>(s, from);
                if (covered > 0) list.push_back({s, static_cast<float>(covered / scale)});
            }
        } else {
            const double centre = std::clamp((t + 0.5) * scale - 0.5, 0.0, sourceSize - 1.0);
            const int left = static_cast<int>(centre);
            const double fraction = centre - left;
            list.push_back({left, static_cast<float>(1.0 - fraction)});
            if (left + 1 < sourceSize && fraction > 0) list.push_back({left + 1, static_cast<float>(fraction)});
        }
    }
    return taps;
}

}  // namespace

RgbaImage ScaleSmooth(const RgbaImage& source, int width, int height) {
    RgbaImage out;
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0 ||
        source.pixels.size() < static_cast<size_t>(source.width) * source.height * 4)
        return out;
    const auto columns = Weights(source.width, width);
    const auto rows = Weights(source.height, height);
    const size_t rowFloats = static_cast<size_t>(width) * 4;

    // One source row narrowed to the target width, colours premultiplied by alpha.
    auto narrow = [&](int y, std::vector<float>& target) {
        target.resize(rowFloats);
        const uint8_t* in = source.pixels.data() + static_cast<size_t>(y) * source.width * 4;
        float* cell = target.data();
        for (int x = 0; x < width; ++x, cell += 4) {
            float r = 0, g = 0, b = 0, a = 0;
            for (const Tap& tap : columns[x]) {
                const uint8_t* p = in + static_cast<size_t>(tap.index) * 4;
                const float weightedAlpha = tap.weight * p[3];
                r += p[0] * weightedAlpha;
                g += p[1] * weightedAlpha;
                b += p[2] * weightedAlpha;
                a += weightedAlpha;
            }
            cell[0] = r, cell[1] = g, cell[2] = b, cell[3] = a;
        }
    };

    out.width = width;
    out.height = height;
    out.hasAlpha = source.hasAlpha;
    out.pixels.resize(static_cast<size_t>(width) * height * 4);
    // The narrowed rows that the current target row draws on: the taps of successive target rows move
    // down the source, so a window of rows suffices, however tall the source is.
    std::deque<std::pair<int, std::vector<float>>> window;
    std::vector<float> sum(rowFloats);
    for (int y = 0; y < height; ++y) {
        const std::vector<Tap>& taps = rows[y];
        while (!window.empty() && window.front().first < taps.front().index) window.pop_front();
        for (int next = window.empty() ? taps.front().index : window.back().first + 1; next <= taps.back().index;
             ++next) {
            window.emplace_back(next, std::vector<float>());
            narrow(next, window.back().second);
        }
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (const Tap& tap : taps) {
            const float* in = window[static_cast<size_t>(tap.index - window.front().first)].second.data();
            for (size_t i = 0; i < rowFloats; ++i) sum[i] += in[i] * tap.weight;
        }
        // Back to straight alpha.
        uint8_t* target = out.pixels.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const float* p = sum.data() + static_cast<size_t>(x) * 4;
            const float alpha = p[3];
            uint8_t* q = target + static_cast<size_t>(x) * 4;
            if (alpha <= 0.0f) {
                q[0] = q[1] = q[2] = q[3] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(std::clamp(std::lround(p[c] / alpha), 0L, 255L));
            q[3] = static_cast<uint8_t>(std::clamp(std::lround(alpha), 0L, 255L));
        }
    }
    return out;
}

}  // namespace imagecodec
