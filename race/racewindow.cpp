#include "racewindow.h"

#include "fonts.h"
#include "qtform.h"
#include "svgpicture.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace race {

namespace {

const QColor kYellow(255, 255, 0);
const QColor kTrackBackground(128, 64, 64);
const QColor kCyan(0, 255, 255);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

void fillBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Picture1: a plain one-pixel frame around an inner area that holds the room
// and clips the sprites that run past its edge.
QWidget *makeTrack(QWidget *window, QFrame *&frame)
{
    frame = new QFrame(window);
    frame->setObjectName("Picture1");
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    frame->setGeometry(8, 8, 360, 200);
    frame->setFocusPolicy(Qt::StrongFocus);
    frame->setAccessibleName("コース");

    auto *inner = new QWidget(frame);
    inner->setGeometry(frame->contentsRect());
    fillBackground(inner, kTrackBackground);
    auto *room = new form::SvgPicture(":/room.svg", "部屋", inner);
    room->setGeometry(0, 0, 358, 200);
    return inner;
}

} // namespace

RaceWindow::RaceWindow(QWidget *parent)
    : QWidget(parent), m_form(new form::QtForm(this, "Scurrix"))
{
    resize(379, 298);
    setWindowIcon(form::pictureIcon(":/cockroach.svg"));
    fillBackground(this, kYellow);

    QFrame *picture1 = nullptr;
    QWidget *track = makeTrack(this, picture1);
    m_form->addImage("Image2", track, {0, 128, 32, 32}, ":/spraycan.svg", "殺虫スプレー");
    m_form->addImage("Image1", track, {48, 128, 32, 32}, ":/cockroach.svg", "ゴキブリ");

    QPushButton *command2 = m_form->addButton("Command2", this, {24, 216, 81, 25}, "初級", kCyan);
    QPushButton *command3 = m_form->addButton("Command3", this, {24, 241, 81, 25}, "中級", kGreen);
    QPushButton *command4 = m_form->addButton("Command4", this, {24, 266, 81, 25}, "上級", kRed);
    QPushButton *command1 = m_form->addButton(
        "Command1", this, {112, 216, 153, 73}, "PUSH!!", kBlue,
        form::layoutFont("Comic Sans MS", 27.75, form::Bold), false);
    m_form->addLabel("Label1", this, {272, 216, 89, 49}, "TIME", form::LabelBackground::Transparent,
                     form::layoutFont("Palatino Linotype", 21.75, form::Bold | form::Italic));
    m_form->addLabel("Label2", this, {344, 256, 25, 25}, "秒", form::LabelBackground::Transparent);

    QTimer *timer1 = m_form->addTimer("Timer1", 0, false);
    QTimer *timer2 = m_form->addTimer("Timer2", 50, true);
    QTimer *timer3 = m_form->addTimer("Timer3", 10, false);

    setTabOrder(picture1, command1);
    setTabOrder(command1, command2);
    setTabOrder(command2, command3);
    setTabOrder(command3, command4);
    picture1->setFocus();

    m_rules = std::make_unique<RaceRules>(*m_form);
    RaceRules *rules = m_rules.get();
    connect(command2, &QPushButton::clicked, this, [rules] { rules->levelClick(Level::Beginner); });
    connect(command3, &QPushButton::clicked, this, [rules] { rules->levelClick(Level::Intermediate); });
    connect(command4, &QPushButton::clicked, this, [rules] { rules->levelClick(Level::Advanced); });
    connect(command1, &QPushButton::clicked, this, [rules] { rules->pushClick(); });
    connect(timer1, &QTimer::timeout, this, [rules] { rules->chaseTick(); });
    connect(timer2, &QTimer::timeout, this, [rules] { rules->refereeTick(); });
    connect(timer3, &QTimer::timeout, this, [rules] { rules->clockTick(); });
}

RaceWindow::~RaceWindow() = default;

} // namespace race
