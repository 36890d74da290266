// Pictures of the model library's own: the component bar buttons.
#pragma once

#include <QIcon>
#include <QImage>

namespace voltmdls {

// Logical size of a component bar button picture.
inline constexpr int kButtonSize = 24;

// The button picture of that number, rendered for a device pixel ratio (its
// logical size stays kButtonSize), or a null image when there is none.
QImage LoadButtonPicture(unsigned number, double ratio = 1.0);

// The button picture of that number as a toolbar icon, drawn from its SVG at
// whatever size and pixel ratio the toolbar asks; an empty icon when there
// is none.
QIcon ButtonIcon(unsigned number);

} // namespace voltmdls
