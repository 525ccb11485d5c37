#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include "platform/TextMeasurer.h"

namespace quarrow::gui {

/** Measures labels with the font metrics of the font the panel draws them in, so the rows the core lays out fit the
    text the front end paints. Remembers the widths it measured (up to a few thousand texts), as the same titles are
    measured again on every keystroke in the filter field. Main thread only. */
class QtTextMeasurer final : public TextMeasurer {
public:
    explicit QtTextMeasurer(const QFont& font);

    double width(std::string_view text) const override;

private:
    QFontMetricsF metrics;
    mutable QHash<QByteArray, double> widths;
};

} // namespace quarrow::gui
