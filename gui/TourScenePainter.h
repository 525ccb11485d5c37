#pragma once

#include <QPainter>

#include "ui/TourScene.h"

namespace quarrow::gui {

/** Draws one moment of a tour scene as a Mac user knows the real things: a wallpaper, a Finder window with its three
    buttons, sidebar and folders, the favorites panel with its rounded rows, menus with rounded corners, the menu bar
    with its status items and "9:41", the click ring and the pointer. Everything stands where the frame puts it, in
    points from the painter's origin over a `TourScene::size` area, which it clips to. */
void paintTourScene(QPainter& painter, const TourScene::Frame& frame, bool isDark);

} // namespace quarrow::gui
