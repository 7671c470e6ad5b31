#pragma once
// Artwork shared by every control that shows it. Only files of platform/ui
// include this.

#include <QImage>
#include <QPixmap>

#include <string>

// The picture decoded once per source and shared (Qt copies share the
// pixels) by every control that shows it: dozens of windows show the same
// backgrounds and scales, and decoding them for each one was most of the
// start-up time. Embedded artwork (":/...") is kept for the program's life;
// a file path is read again each time, since the file may change. A source
// that cannot be read gives a null picture.
QImage SharedImage(const std::string& source);
QPixmap SharedPixmap(const std::string& source);
// The picture's size without decoding it where it has not been decoded yet
// (a window not yet shown need not decode its artwork); empty when the
// source cannot be read.
QSize SharedPictureSize(const std::string& source);
