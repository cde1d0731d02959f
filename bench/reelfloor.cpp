// The floor Reelora's spinning is held to: its scene as a plain Qt program
// would build it, and nothing else. The field grey, the diamond picture
// (the PNG the build drew from its SVG) and the reel box (a rounded rectangle drawn
// once), each shown by a QLabel, and three transparent QLabels with the
// reels' font and colour whose digits step 1, 2, 3 on precise timers of
// 100, 67 and 49 ms, running from the start. No buttons, no sound, none of
// the programs' own code: what the same picture costs in Qt as it comes.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Pictures drawn once and shown by QLabels, as Reelora draws its own once
// per size and pixel ratio.
QPixmap reelBox(QSize size, qreal ratio)
{
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 0, 255), 1));
    painter.setBrush(Qt::black);
    const qreal radius = std::min(size.width(), size.height()) / 6.0;
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    return pixmap;
}

// The PNG the build drew for the ratio, as Reelora's own ground is.
QPixmap diamond(qreal ratio)
{
    QPixmap pixmap(QStringLiteral(":/pictures/diamond-%1.png").arg(std::lround(ratio * 100)));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Reel floor");
    window.setFixedSize(301, 198);
    QPalette field = window.palette();
    field.setColor(QPalette::Window, QColor(200, 200, 200));
    window.setPalette(field);
    window.setAutoFillBackground(true);

    auto *picture = new QLabel(&window);
    picture->setPixmap(diamond(window.devicePixelRatioF()));
    picture->setGeometry(0, 0, 300, 200);
    auto *box = new QLabel(&window);
    box->setPixmap(reelBox(QSize(161, 49), window.devicePixelRatioF()));
    box->setGeometry(72, 24, 161, 49);

    QFont digits(QStringLiteral("Nimbus Sans"));
    digits.setPointSizeF(33.75);
    digits.setBold(true);
    struct Reel {
        QRect place;
        int interval;
    };
    const Reel reels[] = {{{80, 24, 48, 57}, 100}, {{130, 24, 49, 65}, 67}, {{179, 24, 49, 65}, 49}};
    for (const Reel &reel : reels) {
        auto *label = new QLabel(QStringLiteral("0"), &window);
        label->setGeometry(reel.place);
        label->setFont(digits);
        QPalette ink = label->palette();
        ink.setColor(QPalette::WindowText, QColor(255, 128, 0));
        label->setPalette(ink);
        auto *timer = new QTimer(label);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, label,
                         [label] { label->setText(QString::number(label->text().toInt() % 3 + 1)); });
        timer->start(reel.interval);
    }
    window.show();
    return app.exec();
}
