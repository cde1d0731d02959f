#pragma once

#include "controls.h"
#include "digitlabel.h"
#include "fonts.h"

#include <QColor>
#include <QPoint>
#include <QSize>

#include <initializer_list>
#include <span>
#include <variant>

// A window's layout written as a table: one row per control, one struct per
// kind of control, read by one builder. Places are the top-left corner inside
// the container; places and sizes are layout pixels (1/96 inch), fonts points.
// A row names the member its control is built into, so a window's controls
// are reached by name through the compiler, never by a string.
namespace form {

// Text and faces that take the desktop's colours rather than the layout's.
inline const QColor FollowPalette;

enum Border { Resizable, FixedWithMinimizeBox };
enum FirstPlace { WhereTheSystemPlaces, ScreenTopLeft };
enum Start { Enabled, Disabled };
enum Running { Off, On };
enum Backdrop { Transparent, Opaque };

// A face by its layout name ("Comic Sans MS"); the empty one is the layout's
// default font.
struct Font {
    const char *family = nullptr;
    double points = 0;
    int style = Regular;
};

struct WindowRow {
    const char *title;
    QSize inner;
    Border border;
    FirstPlace firstPlace;
    QColor background; // FollowPalette: the desktop's window colour
    const char *icon;
    const char *backgroundPicture = nullptr; // drawn from the inner top-left
};

// A picture box: shows its picture and holds images, which it clips.
struct PictureRow {
    PictureBox *&control;
    QPoint place;
    QSize size;
    const char *picture;
    QColor background;
    const char *accessibleName;
    const char *pictureName; // what a screen reader calls the picture itself
};

struct ImageRow {
    QtImage *&control;
    PictureBox *&in;
    QPoint place;
    QSize size;
    const char *picture;
    const char *accessibleName;
};

struct ButtonRow {
    QtButton *&control;
    QPoint place;
    QSize size;
    const char *caption;
    QColor face; // kept when disabled; FollowPalette: the style's own button
    Font font;
    Start start;
    const char *description = nullptr; // where the caption alone is ambiguous
};

// A command button used as a panel: no caption, never usable, never focused.
struct PanelRow {
    QPushButton *&control;
    QPoint place;
    QSize size;
    QColor face;
};

struct LabelRow {
    QtLabel *&control;
    QPoint place;
    QSize size;
    const char *caption;
    Backdrop backdrop;
    QColor ink; // the text's colour
    Font font;
};

struct TextBoxRow {
    QtTextBox *&control;
    QPoint place;
    QSize size;
};

// A label on the window's ground alone, showing one of a few short captions
// that change often, such as a reel's digit: each caption is drawn once.
struct DigitRow {
    DigitLabel *&control;
    QPoint place;
    QSize size;
    const char *caption;
    QColor ink;
    Font font;
};

// A filled rounded rectangle, drawn on the window's ground under every
// control: a shape has no window of its own, so there is no control to name.
struct ShapeRow {
    QPoint place;
    QSize size;
    QColor outline;
    QColor fill;
};

struct TimerRow {
    QtTimer *&control;
    int interval;
    Running running;
};

using Row = std::variant<PictureRow, ImageRow, ButtonRow, PanelRow, LabelRow, DigitRow, TextBoxRow, ShapeRow,
                         TimerRow>;

// Builds the window and its controls; each row lies above the rows before it.
void buildLayout(QWidget &form1, const WindowRow &window, std::span<const Row> rows);

// Tab visits the controls in this order; the first of them that takes the
// focus has it when the window opens.
void setFocusOrder(std::initializer_list<QWidget *> chain);

} // namespace form
