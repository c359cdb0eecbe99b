#pragma once

// The edge geometry of a plot or a layer: four fade widths and four insets,
// in pixels. Left and right of the insets share the available width.
struct PlotInsets
{
    int fadeLeft = 0, fadeRight = 0, fadeTop = 0, fadeBottom = 0;
    int left = 0, right = 0, top = 0, bottom = 0;

    bool operator== (const PlotInsets&) const = default;

    // The stored form of a request for a component of the given width: fade
    // widths are at least 0; when left and right together do not fit, both
    // become width - (left + right) / 2.
    [[nodiscard]] PlotInsets fittedTo (int width) const
    {
        PlotInsets fitted = *this;
        fitted.fadeLeft = fadeLeft < 0 ? 0 : fadeLeft;
        fitted.fadeRight = fadeRight < 0 ? 0 : fadeRight;
        fitted.fadeTop = fadeTop < 0 ? 0 : fadeTop;
        fitted.fadeBottom = fadeBottom < 0 ? 0 : fadeBottom;

        if (left + right > width)
            fitted.left = fitted.right = width - (left + right) / 2;

        return fitted;
    }
};
