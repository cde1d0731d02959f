#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QMessageBox;

namespace form::testing {

// Answers the real message boxes a window shows, as a user would: records each
// box's text and title, keeps it open for holdMilliseconds, then clicks OK.
class MessageAnswerer : public QObject
{
    Q_OBJECT
public:
    explicit MessageAnswerer(int holdMilliseconds = 0);

    // The first box alone may be held for another time (-1: the same).
    int firstHoldMilliseconds = -1;

    QStringList texts;
    QStringList titles;
    // Buttons each box offered, and whether it showed an icon.
    QList<int> buttonCounts;
    QList<bool> hadIcon;
    // The most boxes seen open at one time.
    int mostOpenAtOnce = 0;
    // Runs once when a box is first seen, inside its event loop.
    std::function<void(QMessageBox *)> onShown;
    // Runs on every poll while a box is open.
    std::function<void(QMessageBox *)> whileOpen;

private:
    void poll();

    int m_holdMilliseconds;
    QTimer m_poll;
    QPointer<QMessageBox> m_current;
    QElapsedTimer m_openFor;
};

} // namespace form::testing
