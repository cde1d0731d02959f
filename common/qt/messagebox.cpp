#include "messagebox.h"

#include "fixedsize.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace form {

namespace {
// Per side of a centred title: an icon or three buttons of about 24 px each,
// with their spacing and the frame (openbox, Qt's own Wayland title bar).
constexpr int kTitleBarSideRoom = 80;
// Qt's own Wayland title bar letters its title at 14 px.
constexpr int kLeastTitlePixels = 14;
} // namespace

int messageBoxMinimumWidth(const QString &title)
{
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const qreal pixels = QFontInfo(titleFont).pixelSize();
    if (pixels < kLeastTitlePixels)
        titleFont.setPixelSize(kLeastTitlePixels);
    return QFontMetrics(titleFont).horizontalAdvance(title) + 2 * kTitleBarSideRoom;
}

void showMessageBox(QWidget *window, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, window->windowTitle(), text, QMessageBox::Ok, window);
    box.setTextFormat(Qt::PlainText);
    // Some styles put a tick on dialog buttons; the box shows nothing but its text.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    // The box sizes itself to its layout's minimum width, so a spacer across
    // it holds it wide enough for the title.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(messageBoxMinimumWidth(box.windowTitle()), 0, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    // A box of fixed size offers no maximize; only Qt's own Wayland title bar
    // shows one whatever the flags, and there it is taken back.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::WindowCloseButtonHint);
    keepFixedSize(box);
    box.exec();
}

} // namespace form
