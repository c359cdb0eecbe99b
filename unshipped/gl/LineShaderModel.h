#pragma once

#include "plots/gl/LineShaderUniforms.h"
#include "plots/gl/PlotDataImage.h"

#include <array>

// The line program's fragment stage computed on the CPU, step for step as in
// the shader file, for checking rendered frames and the shader's rules
// without a GPU. The dither is left out: its noise is below one 8-bit step.
namespace LineShaderModel
{
using Colour = std::array<float, 4>; // red, green, blue, alpha; 0..1

// Hermite ramp from a to b that may also fall; equal edges make a step at a.
[[nodiscard]] float ss (float a, float b, float x);

// The shader's output for the pixel centre (px, py), in plot pixels from the
// top left: gamma-encoded colour with alpha, before blending.
[[nodiscard]] Colour shade (const LineShaderUniforms& u, const PlotDataImage& image, float px, float py);

// The framebuffer colour after blending that output over a cleared
// background given as 0..1 components.
[[nodiscard]] Colour blendOver (const Colour& source, const Colour& background);
} // namespace LineShaderModel
