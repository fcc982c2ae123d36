#pragma once

#include <QIcon>

// The tool bar images that the host draws itself, where the icon theme's own read as disabled
// (a grey copy, a pale help): "vok-edit-copy" and "vok-help". A null icon for any other name.
// Drawn at whatever size is asked for; the disabled image is drawn grey, not derived.
QIcon VokToolBarIcon(const char* pszImage);
