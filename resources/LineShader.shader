// Curves, fills, divides, DC marks and correlation bars of the magnitude plot,
// drawn per pixel on one full-screen quad from the packed sample texture.
#vertex___
#version 330

in vec2 aPosition;
out vec2 screenPos;

void main()
{
    // The quad is already in clip space; screenPos is 0 at the left and top
    // edges and 1 at the right and bottom edges.
    gl_Position = vec4 (aPosition.x, -aPosition.y, 0.0, 1.0);
    screenPos = vec2 (aPosition.x * 0.5 + 0.5, aPosition.y * 0.5 + 0.5);
}
#fragment___
#version 330

uniform vec2 resolution;
uniform vec4 dataTexResolution;
uniform sampler2D materialTex;
uniform vec3 dividePos;
uniform vec4 divideColBelow;
uniform vec4 divideColAbove;
uniform vec4 mainLineColour;
uniform vec2 mainLineThickness;
uniform vec4 fftLineColour;
uniform vec2 fftLineThickness;
uniform vec4 maskH;
uniform vec4 maskV;
uniform vec3 lineAlpha;
uniform vec3 mousePosAndAlpha;
uniform vec2 dcLevel;
uniform vec3 plotMinY;
uniform vec3 plotMaxY;
uniform vec3 plotMinX;
uniform vec3 plotMaxX;
uniform vec4 backgroundColour;
uniform vec4 correlation;

in vec2 screenPos;
out vec4 fragColour;

// Hermite ramp from a to b that may also fall (a > b); GLSL leaves
// smoothstep undefined for that. Equal edges make a step at a.
float ss (float a, float b, float x)
{
    if (a == b)
        return x < a ? 0.0 : 1.0;

    float t = clamp ((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Sample of a data row at a column, as a row of the plot in units of its
// height (0 at the top). Columns are held to the samples that exist.
float sampleAt (float column, int row)
{
    int last = max (int (dataTexResolution.x) - 1, 0);
    int c = clamp (int (column), 0, last);
    int textureRows = textureSize (materialTex, 0).y;
    vec4 texel = texelFetch (materialTex, ivec2 (c, textureRows - 1 - row), 0);
    vec3 bytes = floor (texel.rgb * 255.0 + 0.5);
    float code = bytes.r * 65536.0 + bytes.g * 256.0 + bytes.b;
    return (code / 512.0 - 200.0) / resolution.y;
}

// The four samples around a pixel column, at l - 1, l, l + 1 and l + 2 with
// l = floor (x * point count): read once, they give both the value of the curve
// and the distance to it.
struct Neighbours
{
    float before, left, right, after;
};

Neighbours neighboursAt (float x, int row)
{
    float l = floor (x * dataTexResolution.x);
    return Neighbours (sampleAt (l - 1.0, row), sampleAt (l, row), sampleAt (l + 1.0, row), sampleAt (l + 2.0, row));
}

float curveAt (float x, Neighbours s)
{
    float c = x * dataTexResolution.x;
    float lo = floor (c);
    float hi = ceil (c);

    if (lo == hi)
        return s.left;

    return mix (s.left, s.right, c - lo);
}

float segmentDistance (vec2 p, vec2 a, vec2 b)
{
    vec2 ab = b - a;
    float lengthSquared = dot (ab, ab);
    float t = lengthSquared > 0.0 ? clamp (dot (p - a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
    return length (p - (a + t * ab));
}

// Distance from p to the curve of a row through its four nearest samples, in
// units of the plot height; 10 u when p lies well above or below them.
float curveDistance (vec2 p, Neighbours s, float thickness)
{
    float n = dataTexResolution.x;
    float l = floor (p.x * n);
    float r = ceil (p.x * n);

    if (r == l)
        r = l + 1.0;

    float aspect = resolution.y / resolution.x;
    vec2 q = vec2 (p.x / aspect, p.y);
    vec2 p0 = vec2 ((l - 1.0) / n / aspect, s.before);
    vec2 p1 = vec2 (l / n / aspect, s.left);
    vec2 p2 = vec2 (r / n / aspect, s.right);
    vec2 p3 = vec2 ((r + 1.0) / n / aspect, s.after);

    float u = thickness / resolution.y * 1.5;
    float top = min (min (p0.y, p1.y), min (p2.y, p3.y));
    float bottom = max (max (p0.y, p1.y), max (p2.y, p3.y));

    if (q.y < top - 10.0 * u || q.y > bottom + 10.0 * u)
        return 10.0 * u;

    return min (segmentDistance (q, p1, p2), min (segmentDistance (q, p0, p1), segmentDistance (q, p3, p2)));
}

float lineCoverage (vec2 p, Neighbours s, float thickness)
{
    float u = thickness / resolution.y * 1.5;
    return 1.0 - ss (0.0, u, curveDistance (p, s, thickness));
}

float crosshairStrength (vec2 p, vec2 P, float t)
{
    float W = resolution.x;
    float H = resolution.y;
    vec2 mouse = mousePosAndAlpha.xy;
    float column = floor (p.x * W);
    float pixelRow = floor (p.y * H);
    float vertical = abs (column / W - mouse.x / W) < 0.5 / W ? 1.0 - ss (0.5, H, mouse.y - pixelRow) : 0.0;
    float horizontal = abs (pixelRow / H - mouse.y / H) < 0.5 / W ? 1.0 - ss (0.5, W / 4.0, column - mouse.x) : 0.0;
    float g = 200.0 - 200.0 * mousePosAndAlpha.z;
    return max (vertical, horizontal) * (0.4 + 0.6 * ss (5.0 * t + g, 30.0 * t + g, distance (P, mouse)));
}

vec3 regionColour (vec3 colour, float beyond, float below)
{
    return mix (mix (colour, divideColAbove.rgb, beyond), divideColBelow.rgb, below);
}

bool insideX (float x, int layer)
{
    return x >= plotMinX[layer] && x <= plotMaxX[layer];
}

// A bar of base alpha in its range, brightened to full near its end row.
float barAlpha (bool inBar, float baseAlpha, float distanceToEnd, float t)
{
    return max (inBar ? baseAlpha : 0.0, 1.0 - ss (0.0, 3.0 * t, distanceToEnd));
}

vec4 mixIn (vec4 colour, vec3 barColour, float alpha)
{
    return vec4 (mix (colour.rgb, barColour, alpha), max (colour.a, alpha));
}

// The fade mask of the insets of the plot, never below 0.1. The far-side ramps
// fall from w to y; written as rising ramps turned over, they also hold for
// a fade width of 0.
float maskAt (vec2 P)
{
    float m = ss (maskH.x, maskH.z, P.x) * (1.0 - ss (maskH.w, maskH.y, P.x))
            * ss (maskV.x, maskV.z, P.y) * (1.0 - ss (maskV.w, maskV.y, P.y));
    return 0.1 + 0.9 * m;
}

// How much of a spectrum covers a pixel: its fill below the curve, brightest
// just under it, and its line. A hidden or faded-out spectrum adds nothing,
// so it is not read at all.
float spectrumAlpha (vec2 p, int k, float t)
{
    if (lineAlpha[k] == 0.0)
        return 0.0;

    Neighbours s = neighboursAt (p.x, k);
    float v = curveAt (p.x, s);
    float fill = p.y >= v ? 1.0 : 0.0;
    float gradient = 0.18 + pow (0.12 / max (2.0 * (0.05 + p.y - v), 0.01), 2.0);
    float line = lineCoverage (p, s, 1.5 * t);
    return max (fill * lineAlpha[k] * 0.5 * gradient, line * lineAlpha[k] * 0.8);
}

// The two spectra, filled below their curves, over the background. Inside
// their region the spectrum colour takes on the divide colours.
vec4 drawSpectra (vec2 p, vec2 P, float beyond, float below, inout vec4 spectrumColour)
{
    if (P.y <= min (plotMinY[1], plotMinY[2]) || ! (insideX (P.x, 1) || insideX (P.x, 2)))
        return backgroundColour;

    spectrumColour = vec4 (regionColour (fftLineColour.rgb, beyond, below) + 0.3 * max (beyond, below), fftLineColour.a);
    float t = fftLineThickness.x;
    float inputAlpha = spectrumAlpha (p, 1, t);
    float outputAlpha = spectrumAlpha (p, 2, t);
    return max (mix (backgroundColour, spectrumColour, inputAlpha), spectrumColour * outputAlpha);
}

// The filter curve with its glow, which grows where the mask fades.
vec4 drawMainCurve (vec2 p, vec2 P, vec4 colour, float beyond, float below, float m)
{
    if (lineAlpha.x == 0.0 || P.y <= plotMinY[0] || P.y >= plotMaxY[0] || ! insideX (P.x, 0))
        return colour;

    float T = mainLineThickness.x;
    float d = curveDistance (p, neighboursAt (p.x, 0), T);
    float core = 1.0 - ss (0.0, 2.0 * T / resolution.y, d);
    float glow = pow (1.0 - ss (0.0, 8.0 * T / resolution.y, d), 1.5) * (0.4 + 0.6 * (1.0 - m));
    vec4 curveColour = vec4 (regionColour (mainLineColour.rgb, beyond, below), mainLineColour.a);
    return mix (colour, curveColour, max (core, glow) * lineAlpha.x);
}

vec4 drawCrosshair (vec2 p, vec2 P, vec4 colour)
{
    // Faded out, it would mix in nothing.
    if (mousePosAndAlpha.z == 0.0)
        return colour;

    float strength = crosshairStrength (p, P, fftLineThickness.x) * mousePosAndAlpha.z;
    colour.rgb = mix (colour.rgb, vec3 (0.9), strength);
    colour.a = max (0.8 * strength, colour.a);
    return colour;
}

// The DC levels of both spectra as bars at the left edge.
vec4 drawDcBars (vec2 P, vec4 colour, vec3 spectrum)
{
    float t = fftLineThickness.x;

    if (P.x >= 12.0 * t)
        return colour;

    for (int k = 0; k < 2; ++k)
    {
        float level = dcLevel[k];
        float a = barAlpha (level - P.y < 1.0, 0.3, abs (P.y - level), t)
                * lineAlpha[k + 1] * (0.3 + 0.7 * ss (-20.0 * t, 20.0 * t, dividePos.z - P.y));
        colour = mixIn (colour, spectrum, a);
    }

    return colour;
}

// Input and output correlation as bars from the middle of their column,
// reddish where the correlation is negative.
vec4 drawCorrelationBars (vec2 P, vec4 colour, vec3 spectrum)
{
    float t = fftLineThickness.x;
    float W = resolution.x;
    float barTop = correlation.x;
    float barBottom = correlation.y;

    if (barBottom <= 0.0 || P.x < W - 32.0 * t || P.x >= W - 20.0 * t
        || P.y < barTop - 2.0 * t || P.y >= barBottom + 2.0 * t)
        return colour;

    float middle = (barTop + barBottom) * 0.5;

    for (int k = 0; k < 2; ++k)
    {
        float c = correlation[2 + k];
        float y = barTop + (1.0 - c) * 0.5 * (barBottom - barTop);
        bool inBar = P.y >= min (middle, y) && P.y <= max (middle, y);
        float a = barAlpha (inBar, k == 0 ? 0.3 : 0.45, abs (P.y - y), t) * lineAlpha[1 + k];
        vec3 barColour = spectrum * vec3 (1.0, vec2 (1.0 - 0.8 * ss (0.0, 0.2, -c)));
        colour = mixIn (colour, barColour, a);
    }

    return colour;
}

void main()
{
    vec2 p = screenPos;
    vec2 P = p * resolution;
    float W = resolution.x;

    float upper = dividePos.y;
    float lower = max (0.0, dividePos.x);
    float beyond = ss (0.9 * upper / W, 1.2 * upper / W, p.x);
    float below = 1.0 - ss (0.8 * lower / W, 1.2 * lower / W, p.x);
    float edge = ss (4.0, 1.0, P.x) + 1.0 - ss (1.0, 4.0, W - P.x);
    float m = maskAt (P);

    vec4 spectrumColour = fftLineColour;
    vec4 colour = drawSpectra (p, P, beyond, below, spectrumColour);
    colour = drawMainCurve (p, P, colour, beyond, below, m);
    colour *= 1.0 - edge;
    colour = drawCrosshair (p, P, colour);
    colour.a *= m;
    colour = drawDcBars (P, colour, spectrumColour.rgb);
    colour = drawCorrelationBars (P, colour, spectrumColour.rgb);

    // Dither by up to half a step against banding in the dark gradients.
    float noise = fract (sin (dot (P, vec2 (12.9898, 78.233))) * 43758.5453);
    colour.rgb += (noise - 0.5) / 255.0;
    fragColour = vec4 (pow (max (colour.rgb, vec3 (0.0)), vec3 (1.0 / 2.2)), colour.a);
}
