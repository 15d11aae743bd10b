/*
 * Renders an AirportPicture as SVG text. pictureSvg scales the picture's coordinates by one factor
 * so the drawing fits 900 by 700 pixels, and flips y so that larger y is drawn higher. It draws
 * each shape as label text, a translucent bar-box polygon or a polyline, then adds a north arrow,
 * a scale bar and a legend below the drawing. The helpers format numbers to one decimal, write
 * colours as hex and escape text.
 */
#include "engine/picture_svg.h"

#include <algorithm>
#include <cstdio>

namespace varonel {

namespace {

constexpr double DRAWING_WIDTH = 900;  // pixels the airport's longer side gets at most
constexpr double DRAWING_HEIGHT = 700;
constexpr double MARGIN = 30;
constexpr double LEGEND_ROW = 20;

// 12.0 becomes "12" and 12.34 becomes "12.3"; -0.04 prints as "-0.0", is cut to "-0" and returned
// as "0".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string out = text;
    if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
    return out == "-0" ? "0" : out;
}

std::string colour(unsigned rgb) {
    char text[8];
    // The mask keeps at most six hex digits, which with '#' and the terminator fit the eight
    // bytes.
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xffffffu);
    return text;
}

// Replaces & < > and " so the text can sit in element content or in the double-quoted attributes
// used here.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

std::string strokeOf(const ShapeLook& look) {
    std::string text = " stroke=\"" + colour(look.rgb) + "\" stroke-width=\"" + number(look.width) + "\"";
    if (look.dashed) text += " stroke-dasharray=\"6 4\"";
    return text;
}

}  // namespace

std::string pictureSvg(const AirportPicture& picture) {
    // Spans are at least 1 so a picture of a single point still divides safely.
    const double spanX = std::max(picture.maxX - picture.minX, 1.0);
    const double spanY = std::max(picture.maxY - picture.minY, 1.0);
    // For spans of 1800 by 700, min(0.5, 1.0) gives 0.5 pixels per unit, and width is 900 + 60 =
    // 960.
    const double scale = std::min(DRAWING_WIDTH / spanX, DRAWING_HEIGHT / spanY);  // pixels per metre
    const double width = spanX * scale + 2 * MARGIN;
    const double drawingBottom = spanY * scale + 2 * MARGIN;
    // Reserves rows below the drawing for the legend.
    const double height = drawingBottom + MARGIN + (SHAPE_KINDS - 1) * LEGEND_ROW;
    // x is measured from minX and y down from maxY, so north is at the top.
    auto px = [&](const PicturePoint& p) {
        return number(MARGIN + (p.x - picture.minX) * scale) + "," + number(MARGIN + (picture.maxY - p.y) * scale);
    };

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" + number(height) +
           "\" viewBox=\"0 0 " + number(width) + " " + number(height) +
           "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    svg += "<title>" + escaped(picture.airport) + " taxiway lights</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#f7f7f2\"/>\n";
    for (const Shape& shape : picture.shapes) {
        const ShapeLook& look = shapeLook(shape.kind);
        // A label is drawn at a fixed spot in the top margin, whatever its points.
        if (shape.kind == ShapeKind::LABEL) {
            svg += "<text class=\"label\" x=\"" + number(MARGIN) + "\" y=\"" + number(MARGIN - 10) +
                   "\" font-weight=\"bold\">" + escaped(shape.text) + "</text>\n";
            continue;
        }
        std::string points;
        for (const PicturePoint& p : shape.points) points += (points.empty() ? "" : " ") + px(p);
        if (shape.kind == ShapeKind::BAR_BOX)
            svg += "<polygon class=\"" + std::string(look.key) + "\" points=\"" + points + "\" fill=\"" +
                   colour(look.rgb) + "\" fill-opacity=\"0.12\"" + strokeOf(look) + "/>\n";
        else
            svg += "<polyline class=\"" + std::string(look.key) + "\" points=\"" + points + "\" fill=\"none\"" +
                   strokeOf(look) + " stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
    }

    // North up, and a scale bar about a fifth of the drawing wide.
    svg += "<g class=\"north\"><path d=\"M " + number(width - MARGIN) + "," + number(MARGIN - 20) +
           " l -6,16 l 12,0 z\" fill=\"#333333\"/>";
    svg += "<text x=\"" + number(width - MARGIN) + "\" y=\"" + number(MARGIN + 10) +
           "\" text-anchor=\"middle\">N</text></g>\n";
    // The bar's length comes from scaleBarMetres on a fifth of the picture's width, then turns
    // into metres * scale pixels.
    const double metres = scaleBarMetres(spanX / 5);
    // Drawn 8 pixels above drawingBottom, inside the bottom margin.
    const double barY = drawingBottom - 8;
    svg += "<g class=\"scale\"><line x1=\"" + number(MARGIN) + "\" y1=\"" + number(barY) + "\" x2=\"" +
           number(MARGIN + metres * scale) + "\" y2=\"" + number(barY) + "\" stroke=\"#333333\" stroke-width=\"3\"/>";
    svg += "<text x=\"" + number(MARGIN) + "\" y=\"" + number(barY - 6) + "\">" + number(metres) + " m</text></g>\n";

    svg += "<g class=\"legend\">\n";
    double y = drawingBottom + MARGIN / 2;
    // Goes through each kind number from 0 up to SHAPE_KINDS; a kind with an empty name gets no
    // legend row.
    for (int k = 0; k < SHAPE_KINDS; ++k) {
        const ShapeLook& look = shapeLook(static_cast<ShapeKind>(k));
        if (*look.name == '\0') continue;
        svg += "<line x1=\"" + number(MARGIN) + "\" y1=\"" + number(y) + "\" x2=\"" + number(MARGIN + 40) + "\" y2=\"" +
               number(y) + "\"" + strokeOf(look) + "/>";
        svg +=
            "<text x=\"" + number(MARGIN + 50) + "\" y=\"" + number(y + 4) + "\">" + escaped(look.name) + "</text>\n";
        y += LEGEND_ROW;
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

}  // namespace varonel
