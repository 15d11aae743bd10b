#pragma once
// An airport's picture as an SVG document: north up, a legend, a scale bar
// in metres, coordinates to a tenth of a pixel.
#include <string>

#include "engine/airport_picture.h"

namespace varonel {

std::string pictureSvg(const AirportPicture& picture);

}  // namespace varonel
