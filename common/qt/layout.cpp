/*
 * Turns a table of rows into a window and its controls. buildLayout() sets up the window, then
 * visits the rows in order with Builder, which makes each row's control and stores it in the row
 * for later steps and callers; shapes go to the shared ground instead. Row order matters: a
 * picture box must precede its images, and a later control lies over an earlier one. Clipping
 * comes last, as it reads the finished geometry.
 */
#include "layout.h"

#include "accessibility.h"
#include "digitlabel.h"
#include "fixedsize.h"
#include "ground.h"
#include "layoutfonts.h"
#include "picturesource.h"

#include <QGuiApplication>
#include <QScreen>

#include <cassert>

namespace form {

namespace {

// A command button that shows its face colour, enabled or not, with the
// raised edges of a classic button and black lettering on any desktop.
QString faceStyle(const QColor &face)
{
    // Border colours run top, right, bottom, left: white above and left looks raised, and the
    // pressed rule swaps them to look sunken. The focus rules follow, so a focused button keeps
    // its black edge while pressed.
    return QStringLiteral("QPushButton { background-color: %1; color: black;"
                          " border-style: solid; border-width: 2px;"
                          " border-color: white rgb(64,64,64) rgb(64,64,64) white; }"
                          "QPushButton:pressed { border-color: rgb(64,64,64) white white rgb(64,64,64); }"
                          "QPushButton:focus { border-color: black; }"
                          "QPushButton:pressed:focus { border-color: black; }"
                          "QPushButton:disabled { color: rgb(128,128,128); }")
        .arg(face.name());
}

void place(QWidget *control, const QPoint &at, const QSize &size) { control->setGeometry(QRect(at, size)); }

// The visitor for the rows, with one overload for each kind. It carries the ground from row to
// row, so one object must serve the whole layout.
struct Builder {
    QWidget &form1;
    LayoutFonts &fonts;
    Ground *ground = nullptr;

    // Makes a ground without a picture when a digit label or shape first needs one. Controls may
    // exist by then; the ground lowers itself beneath them.
    Ground &theGround()
    {
        if (!ground)
            ground = new Ground(QString(), form1);
        return *ground;
    }

    void operator()(const PictureRow &row) const
    {
        row.control = new PictureBox(QString::fromUtf8(row.picture), QString::fromUtf8(row.pictureName),
                                     row.background, &form1);
        place(row.control, row.place, row.size);
        // After place(), since contentsRect() follows from the box's size: the inner area is what
        // the frame leaves free.
        row.control->inner()->setGeometry(row.control->contentsRect());
        row.control->setFocusPolicy(Qt::StrongFocus);
        row.control->setAccessibleName(QString::fromUtf8(row.accessibleName));
    }

    void operator()(const ImageRow &row) const
    {
        assert(row.in && "an image's picture box comes before it in the layout");
        row.control = new QtImage(QString::fromUtf8(row.picture), QString::fromUtf8(row.accessibleName),
                                  row.in->inner());
        place(row.control, row.place, row.size);
        // The image keeps its left edge as a float of its own, which setGeometry() does not touch;
        // without this left() would answer 0 until the first move.
        row.control->setLeft(float(row.place.x()));
    }

    void operator()(const ButtonRow &row) const
    {
        row.control = new QtButton(QString::fromUtf8(row.caption), &form1);
        place(row.control, row.place, row.size);
        fonts.add(row.control, row.font);
        // With no face colour given, the button keeps the desktop's own look.
        if (row.face.isValid())
            row.control->setStyleSheet(faceStyle(row.face));
        if (row.description)
            row.control->setAccessibleDescription(QString::fromUtf8(row.description));
        row.control->setEnabled(row.start == Enabled);
    }

    // A panel is a button used as a plain raised surface: disabled and out of the focus chain, so
    // it takes neither clicks nor keys.
    void operator()(const PanelRow &row) const
    {
        row.control = new QPushButton(&form1);
        place(row.control, row.place, row.size);
        row.control->setStyleSheet(faceStyle(row.face));
        row.control->setFocusPolicy(Qt::NoFocus);
        row.control->setEnabled(false);
        markAsDecoration(row.control);
    }

    void operator()(const LabelRow &row) const
    {
        row.control = new QtLabel(QString::fromUtf8(row.caption), &form1);
        place(row.control, row.place, row.size);
        fonts.add(row.control, row.font);
        row.control->setAutoFillBackground(row.backdrop == Opaque);
        if (row.ink.isValid())
            setColour(row.control, QPalette::WindowText, row.ink);
    }

    void operator()(const DigitRow &row)
    {
        row.control = new DigitLabel(QString::fromUtf8(row.caption), theGround(), &form1);
        place(row.control, row.place, row.size);
        fonts.add(row.control, row.font);
        if (row.ink.isValid())
            setColour(row.control, QPalette::WindowText, row.ink);
    }

    void operator()(const TextBoxRow &row) const
    {
        row.control = new QtTextBox(&form1);
        place(row.control, row.place, row.size);
        fonts.add(row.control, Font{});
    }

    // A shape gets no control. Being part of the ground it lies under the controls, wherever its
    // row stands in the table.
    void operator()(const ShapeRow &row)
    {
        theGround().addShape(QRect(row.place, row.size), row.outline, row.fill);
    }

    void operator()(const TimerRow &row) const
    {
        row.control = new QtTimer(&form1, row.interval, row.running == On);
    }
};

void buildWindow(QWidget &form1, const WindowRow &row)
{
    form1.setWindowTitle(QString::fromUtf8(row.title));
    form1.setWindowIcon(pictureIcon(QString::fromUtf8(row.icon)));
    if (row.border == FixedWithMinimizeBox) {
        // The buttons are listed one by one, which leaves out the maximize button; keepFixedSize()
        // below handles requests that come another way.
        form1.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                             | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                             | Qt::WindowCloseButtonHint);
        form1.setFixedSize(row.inner);
        keepFixedSize(form1);
    } else {
        form1.resize(row.inner);
    }
    // The available area, so that a panel along the top cannot cover the
    // title bar.
    if (row.firstPlace == ScreenTopLeft)
        if (QScreen *screen = QGuiApplication::primaryScreen())
            form1.move(screen->availableGeometry().topLeft());
    if (row.background.isValid()) {
        setColour(&form1, QPalette::Window, row.background);
        form1.setAutoFillBackground(true);
    }
}

// The controls that hide all that lies beneath them: the buttons with a face.
QWidget *opaqueControl(const Row &row)
{
    // Other controls are not counted as covers. A label beneath one is then left unclipped there,
    // which costs some painting but shows nothing wrong.
    if (const auto *button = std::get_if<ButtonRow>(&row); button && button->face.isValid())
        return button->control;
    if (const auto *panel = std::get_if<PanelRow>(&row))
        return panel->control;
    return nullptr;
}

// The labels that draw over what lies beneath them.
QWidget *labelOverOthers(const Row &row)
{
    if (const auto *label = std::get_if<LabelRow>(&row); label && label->backdrop == Transparent)
        return label->control;
    if (const auto *digit = std::get_if<DigitRow>(&row))
        return digit->control;
    return nullptr;
}

// Such a label draws only where no opaque control lies over it, so a new
// caption repaints none of those: a reel's digit changes twenty times a
// second, and the panel and STOP buttons cover its label's foot.
void clipToWhatShows(std::span<const Row> rows)
{
    // Rows further on were built later, and Qt stacks a later sibling over an earlier one, so the
    // search for covers starts just after the label.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QWidget *label = labelOverOthers(rows[i]);
        if (!label)
            continue;
        const QRect own = label->geometry();
        const QRegion whole(QRect(QPoint(0, 0), own.size()));
        QRegion shows = whole;
        for (std::size_t above = i + 1; above < rows.size(); ++above) {
            QWidget *cover = opaqueControl(rows[above]);
            // Geometries compare only under one parent. The cover is moved into the label's
            // coordinates: for a label at (100, 50) of 40 by 60 and a panel at (90, 90) of 80 by
            // 40, it starts at (-10, 40), and the label's top 40 rows remain.
            if (cover && cover->parentWidget() == label->parentWidget())
                shows -= cover->geometry().translated(-own.topLeft());
        }
        // Labels with nothing over them go without a mask. The mask is worked out once, here: code
        // that later moves or resizes a label or its cover must set it anew.
        if (shows != whole)
            label->setMask(shows);
    }
}

} // namespace

void buildLayout(QWidget &form1, const WindowRow &window, std::span<const Row> rows)
{
    buildWindow(form1, window);
    Builder builder{form1, *new LayoutFonts(form1)};
    // Before the rows: the first digit label or shape would otherwise make a ground without the
    // picture, and that one would be kept.
    if (window.backgroundPicture)
        builder.ground = new Ground(QString::fromUtf8(window.backgroundPicture), form1);
    for (const Row &row : rows)
        std::visit(builder, row);
    // Needs each control built and placed, the covers as well as the labels.
    clipToWhatShows(rows);
}

// Links the controls into a tab chain in the order given, then focuses the first that is enabled
// and takes focus by Tab. Call it after buildLayout(), when the controls exist and their enabled
// state is set; the pointers must not be null. If none qualifies, the focus stays where it was.
void setFocusOrder(std::initializer_list<QWidget *> chain)
{
    QWidget *previous = nullptr;
    for (QWidget *control : chain) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
    for (QWidget *control : chain) {
        if (control->isEnabled() && control->focusPolicy() & Qt::TabFocus) {
            control->setFocus();
            break;
        }
    }
}

} // namespace form
