#pragma once

#include "formservices.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

namespace form {

class Ground;

// A label that lies on the window's ground alone and shows one of a few short
// captions: each caption is drawn once over its part of the ground, as a
// transparent QLabel draws it, and from then on only copied, at once. An
// opaque widget that copies a picture repaints nothing beneath it, and a
// caption painted when it is set queues no event to paint it later: the
// reels' digits change twenty times a second. A new caption repaints only
// where the old one's ink or its own lies; the rest of the label is ground
// either way, and every pixel repainted is one more sent to the X server.
class DigitLabel : public QWidget, public Label
{
    Q_OBJECT
public:
    DigitLabel(const QString &caption, Ground &ground, QWidget *parent);

    void setCaption(const std::string &text) override;
    std::string caption() const override { return m_caption; }
    // The caption as shown, as a QLabel's text().
    QString text() const { return m_text; }
    Qt::Alignment alignment() const { return Qt::AlignLeft | Qt::AlignTop; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct Drawn {
        QString caption;
        QPixmap picture;
        // Where the picture differs from the ground beneath, in the label's
        // own coordinates.
        QRect ink;
    };

    // Where the label's pixels change from the caption shown to its own.
    QRect changedFrom(const QString &shown);
    // Forgets the pictures when the ground or the pixel ratio has changed.
    void keepOnlyCurrent();
    const Drawn *kept(const QString &caption) const;
    const Drawn &drawn();
    // The ground beneath the label with the caption drawn over it.
    QPixmap drawOverGround(const QString &caption);

    Ground &m_ground;
    std::string m_caption;
    QString m_text;
    qint64 m_groundKey = 0;
    std::vector<Drawn> m_drawn;
};

} // namespace form
