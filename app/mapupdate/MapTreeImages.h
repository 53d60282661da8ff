#pragma once

#include <QPixmap>

// Cells of the map-sheet tree's two image lists, 16 x 16 pixels each.
enum MapTreeImage : int
{
    kRootImage = 0,           // the whole map
    kLayersImage = 1,         // a stack of map layers
    kLayersSelectedImage = 2, // the same stack, highlighted
};

enum MapTreeStateImage : int
{
    kNoStateImage = 0,
    kRegionNothingCurrent = 1,   // grey eye in a dotted frame
    kRegionSomethingCurrent = 2, // black eye in a red dotted frame
    kSheetToDownload = 3,        // grey eye
    kSheetCurrent = 4,           // black eye
};

inline constexpr int kMapTreeImageSize = 16;

// A null pixmap for a cell that does not exist (state cell 0 included).
QPixmap MapTreeNormalPixmap(int cell);
QPixmap MapTreeStatePixmap(int cell);
