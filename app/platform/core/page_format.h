#pragma once

#include <QRectF>
#include <QSizeF>

// A page size and its margins, in points (1/72 inch).
struct PageFormat {
    double width = 0;
    double height = 0;
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;

    static constexpr double pointsPerMillimetre = 72.0 / 25.4;

    static PageFormat fromMillimetres(double width, double height, double margin);
    static PageFormat a4();
    static PageFormat a3();

    PageFormat landscape() const;
    PageFormat withMargins(double margin) const;

    QSizeF size() const { return {width, height}; }
    // The area inside the margins, from the top-left corner of the page.
    QRectF contentRect() const;

    bool operator==(const PageFormat&) const = default;
};
