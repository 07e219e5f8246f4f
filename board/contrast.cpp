#include "board/contrast.h"

#include <algorithm>
#include <cmath>

namespace tervalo {
namespace {

// One sRGB channel (0-255) as linear light.
double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// `a` mixed with `b`: `part` of 256 parts b.
Color Mix(Color a, Color b, int part) {
  const auto channel = [part](int x, int y) { return static_cast<Color>((x * (256 - part) + y * part) / 256); };
  return channel(Red(a), Red(b)) | channel(Green(a), Green(b)) << 8 | channel(Blue(a), Blue(b)) << 16;
}

}  // namespace

double RelativeLuminance(Color color) {
  return 0.2126 * Linear(Red(color)) + 0.7152 * Linear(Green(color)) + 0.0722 * Linear(Blue(color));
}

double ContrastRatio(Color a, Color b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color ReadableTextOn(Color back) {
  return ContrastRatio(back, kBlack) >= ContrastRatio(back, kWhite) ? kBlack : kWhite;
}

Color ReadableShadeOf(Color back, Color text) {
  // Toward black or white, whichever stands out more from the text: that one reaches it.
  const Color away = ReadableTextOn(text);
  for (int part = 0; part < 256; ++part) {
    const Color shade = Mix(back, away, part);
    if (ContrastRatio(shade, text) >= kReadableContrast) return shade;
  }
  return away;
}

}  // namespace tervalo
