// Grid lines of the magnitude plot, faded out towards the insets of the plot.
#vertex___
#version 330

in vec2 aPosition;
uniform vec2 resolution;
uniform vec2 position;
uniform vec4 mousePosAndAlpha;
out vec2 pixel;

void main()
{
    // Zoom around the mouse by 3 w; w is 0 unless a caller asks for a zoom.
    float zoom = 3.0 * mousePosAndAlpha.w;
    float x = aPosition.x * (1.0 + zoom) - (mousePosAndAlpha.x / resolution.x) * resolution.x * zoom;
    float y = aPosition.y;
    x = floor (x * resolution.x + 0.5) / resolution.x;
    y = floor (y * resolution.y + 0.5) / resolution.y;
    gl_Position = vec4 ((x + position.x) / resolution.x * 2.0 - 1.0,
                        -((y + position.y + 1.0) / resolution.y * 2.0 - 1.0), 0.0, 1.0);
    pixel = vec2 (x, y);
}
#fragment___
#version 330

uniform vec2 resolution;
uniform vec4 lineColour;
uniform bool darkenScreenCenter;
uniform vec4 maskH;
uniform vec4 maskV;

in vec2 pixel;
out vec4 fragColour;

// Hermite ramp that may also fall (a > b); equal edges make a step at a.
float ss (float a, float b, float x)
{
    if (a == b)
        return x < a ? 0.0 : 1.0;

    float t = clamp ((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

void main()
{
    float H = resolution.y;
    float brightness = darkenScreenCenter ? 1.0 - ss (0.0, 0.6 * H, pixel.y) * (1.0 - ss (0.4 * H, H, pixel.y)) : 1.0;
    float alpha = lineColour.a
                * ss (maskH.x, maskH.z, pixel.x) * (1.0 - ss (maskH.w, maskH.y, pixel.x))
                * ss (maskV.x, maskV.z, pixel.y) * (1.0 - ss (maskV.w, maskV.y, pixel.y));
    fragColour = vec4 (lineColour.rgb * brightness, alpha);
}
