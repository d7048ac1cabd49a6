#pragma once

// The fonts of the window's controls on a Linux desktop. The buttons and the list take the desktop's own
// family (through Qt's platform theme) at the size of the stock GUI font of the program's other platform,
// 8 points at 96 pixels per inch, and a caption that would still not fit its button with room to spare is
// set smaller. The display's face is taken from a metric-compatible stand-in where the face itself is not
// installed, and is made smaller where even then the widest text it must show would not fit the box. It
// chooses no colours and knows no control of the program.

#include <QFont>
#include <QString>

namespace davlo {

// The stock GUI font's character height at 96 pixels per inch: 8 points.
inline constexpr int kStockGuiFontPixels = 11;
// The room a caption keeps from each side edge of its button, in the window's pixels.
inline constexpr int kCaptionMarginPx = 6;

// Registers metric-compatible stand-ins for the faces the program asks for by name, so that one of
// them is taken where the face itself is not installed. Call once, after the application object exists.
void RegisterFaceStandIns();

// The desktop's family, normal weight, at the stock GUI font's height.
QFont StockGuiFont();

// font, made smaller where caption would not fit in width pixels with kCaptionMarginPx on each side.
QFont FitCaption(QFont font, const QString& caption, int width);

// font, made smaller where widest, with the caret after it, would not fit in room pixels: a smaller text
// is better than one that is cut.
QFont FitWidestText(QFont font, const QString& widest, int room);

}  // namespace davlo
