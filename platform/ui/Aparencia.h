#pragma once
// The look the screens were drawn for. Their positions and sizes are the
// design's pixels, applied one to one, for an 8-point sans-serif font whose
// lines are 13 pixels high with about 6 pixels per average letter; the font
// of the screens has those metrics, so a caption fits the box the design gave
// it. Scaling the geometry instead would push large screens off a laptop's
// display.

#include <QFont>
#include <QString>

namespace kv {

// The family of the screens' font and of the design's fixed-pitch texts.
QString familiaFonteTelas();
QString familiaFonteFixa();

// The screens' font: the family above at 8 points.
QFont fonteTelas();

// The family to use for a family a screen names: the design's proportional
// Windows families become the screens' family, its fixed-pitch ones the
// fixed family, anything else stays as named.
QString familiaEquivalente(const QString &familia);

// Sets the screens' style and font as the application's, before any form is
// created. Returns an empty text when the font system has the family,
// otherwise what it substituted (every caption would then be wider than its
// box).
QString aplicaAparenciaTelas();

} // namespace kv
