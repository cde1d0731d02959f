#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMetaType>
#include <QPalette>
#include <QRect>

#include <optional>

class QWidget;

// The desktop as a platform theme sets it before the first window is built:
// its default font and its palette. Each holds while it lives.
namespace form::testing {

class DesktopFont
{
public:
    explicit DesktopFont(double points);
    ~DesktopFont();

private:
    QFont m_previous;
};

// A dark theme's palette: light text on dark ground.
class DarkPalette
{
public:
    DarkPalette();
    ~DarkPalette();

private:
    QPalette m_previous;
};

// The desktop a window of a test table's row opens on, as a column.
enum class Desktop { AsItIs, LargeFont, Dark };

// Sets up the row's desktop while it lives: a large font, a dark palette or
// the desktop as it is.
class DesktopAs
{
public:
    explicit DesktopAs(Desktop desktop);

private:
    std::optional<DesktopFont> m_font;
    std::optional<DarkPalette> m_palette;
};

// The desktop font sizes a layout must survive: GNOME's default, a larger
// one, and the large text a user who sees poorly sets.
inline constexpr double kGnomeDesktopFontPoints = 11;
inline constexpr double kLargeDesktopFontPoints = 16;
inline constexpr double kDesktopFontPoints[] = {kGnomeDesktopFontPoints, 13, kLargeDesktopFontPoints};

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b);

// The text's contrast in a region of a grab (layout pixels): its commonest
// colour is taken as the ground, the colour that stands out most from it as
// the text's.
double textContrast(const QImage &grab, const QRect &region);

// Whether a control's caption, in the font the control has, fits inside it
// with the room a button's frame takes.
bool captionFits(QWidget *control);

} // namespace form::testing

Q_DECLARE_METATYPE(form::testing::Desktop)
