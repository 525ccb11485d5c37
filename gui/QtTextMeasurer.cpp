#include "gui/QtTextMeasurer.h"

namespace quarrow::gui {

namespace {
/// Beyond this many remembered widths the memory starts over: titles come and go with the favorites.
constexpr qsizetype rememberedWidths = 4096;
} // namespace

QtTextMeasurer::QtTextMeasurer(const QFont& font)
    : metrics(font)
{
}

double QtTextMeasurer::width(std::string_view text) const
{
    if (text.empty())
        return 0;
    const QByteArray key = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
    if (const auto found = widths.constFind(key); found != widths.constEnd())
        return *found;
    const double measured = metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
    if (widths.size() >= rememberedWidths)
        widths.clear();
    widths.insert(QByteArray(text.data(), qsizetype(text.size())), measured);
    return measured;
}

} // namespace quarrow::gui
