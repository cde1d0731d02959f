/*
 * Changes the application's font or palette for as long as an object lives, and measures whether
 * text stays legible and fits under such conditions. The guards save the application-wide value on
 * construction and put it back on destruction, so nested ones must end in reverse order. The
 * measurements change nothing: contrast is worked out from relative luminance, for two given
 * colours or for those counted in a grab.
 */
#include "desktopconditions.h"

#include "windowgrab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace form::testing {

DesktopFont::DesktopFont(double points) : m_previous(QApplication::font())
{
    // A copy of the current font, so that only the size changes.
    QFont font = m_previous;
    font.setPointSizeF(points);
    QApplication::setFont(font);
}

DesktopFont::~DesktopFont() { QApplication::setFont(m_previous); }

DarkPalette::DarkPalette() : m_previous(QApplication::palette())
{
    QPalette dark;
    const QColor ground(36, 36, 36), raised(53, 53, 53), text(238, 238, 236);
    // Disabled and inactive controls get the same colours as active ones; roles not named here
    // keep QPalette's defaults.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, ground);
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Base, ground);
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::Button, raised);
        dark.setColor(group, QPalette::ButtonText, text);
    }
    QApplication::setPalette(dark);
}

DarkPalette::~DarkPalette() { QApplication::setPalette(m_previous); }

DesktopAs::DesktopAs(Desktop desktop)
{
    // AsItIs leaves both members empty, so nothing is set or restored.
    if (desktop == Desktop::LargeFont)
        m_font.emplace(kLargeDesktopFontPoints);
    else if (desktop == Desktop::Dark)
        m_palette.emplace();
}

namespace {
double luminance(const QColor &colour)
{
    auto channel = [](double value) {
        value /= 255;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green())
           + 0.0722 * channel(colour.blue());
}
} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // Lighter over darker, so the order of the arguments doesn't matter. Black and white give 1.05
    // / 0.05 = 21; DarkPalette's text on its ground gives about 13.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double textContrast(const QImage &grab, const QRect &region)
{
    QHash<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            ++counts[colourAt(grab, {x, y}).rgb()];
    QRgb ground = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    // Starts at the ratio of equal colours, which is also the result for an empty region or one of
    // a single colour. Taking the maximum keeps blended edge pixels from lowering the result.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(QColor(ground), QColor(it.key())));
    return best;
}

bool captionFits(QWidget *control)
{
    QString caption;
    int frame = 0;
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        caption = button->text();
        frame = 4; // a two-pixel edge and a pixel of air on each side
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        caption = label->text();
    } else if (qobject_cast<QLineEdit *>(control)) {
        caption = QStringLiteral("0123"); // a target of four digits
        frame = 3;
    }
    // The frame comes off both sides: a line edit 40 pixels wide leaves 34 for its digits. Other
    // kinds of control have an empty caption here, so only the font's height can fail them.
    const QFontMetrics metrics(control->font());
    return metrics.horizontalAdvance(caption) <= control->width() - 2 * frame
           && metrics.height() <= control->height() - 2 * frame;
}

} // namespace form::testing
