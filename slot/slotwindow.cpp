#include "slotwindow.h"

#include "fonts.h"
#include "qtform.h"
#include "shapebox.h"
#include "svgpicture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace slot {

namespace {

const QColor kMagenta(255, 0, 255);
const QColor kBlack(0, 0, 0);
const QColor kOrange(255, 128, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
// The diamond picture is a pixel narrower than the window: its grey field
// colour fills the column it leaves uncovered.
const QColor kFieldGrey(200, 200, 200);

void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

SlotWindow::SlotWindow(QWidget *parent)
    : QWidget(parent), m_form(new form::QtForm(this, "Reelora"))
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(301, 198);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
    setWindowIcon(form::pictureIcon(":/slotmachine.svg"));
    setColour(this, QPalette::Window, kFieldGrey);
    setAutoFillBackground(true);

    // Made in the order they lie, bottom first: the picture, the reel window,
    // the labels, then the panel and the buttons on it.
    auto *background = new form::SvgPicture(":/diamond.svg", "ダイヤ", this);
    background->setGeometry(0, 0, 300, 200);

    auto *shape2 = new form::ShapeBox(kMagenta, kBlack, this);
    shape2->setObjectName("Shape2");
    shape2->setGeometry(72, 24, 161, 49);

    const QFont digitFont = form::layoutFont("Small Fonts", 33.75, form::Bold);
    const auto transparent = form::LabelBackground::Transparent;
    for (QLabel *digit : {
             m_form->addLabel("Label1", this, {80, 24, 48, 57}, "0", transparent, digitFont),
             m_form->addLabel("Label2", this, {130, 24, 49, 65}, "0", transparent, digitFont),
             m_form->addLabel("Label3", this, {179, 24, 49, 65}, "0", transparent, digitFont),
         })
        setColour(digit, QPalette::WindowText, kOrange);
    m_form->addLabel("Label5", this, {112, 160, 33, 17}, "残り", transparent);
    m_form->addLabel("Label4", this, {136, 152, 49, 33}, "10", transparent,
                     form::layoutFont("MS Serif", 20.25, form::Bold));
    m_form->addLabel("Label6", this, {168, 176, 25, 17}, "回", transparent);

    QPushButton *command5 =
        m_form->addButton("Command5", this, {73, 80, 161, 73}, QString(), kOrange, QFont(), false);
    command5->setFocusPolicy(Qt::NoFocus);
    QPushButton *command2 =
        m_form->addButton("Command2", this, {81, 88, 49, 31}, "STOP", kRed, QFont(), false);
    QPushButton *command3 =
        m_form->addButton("Command3", this, {129, 88, 49, 31}, "STOP", kRed, QFont(), false);
    QPushButton *command4 =
        m_form->addButton("Command4", this, {177, 88, 49, 31}, "STOP", kRed, QFont(), false);
    QPushButton *command1 = m_form->addButton("Command1", this, {81, 120, 145, 25}, "start", kBlue);

    QTimer *timer1 = m_form->addTimer("Timer1", 100, false);
    QTimer *timer2 = m_form->addTimer("Timer2", 67, false);
    QTimer *timer3 = m_form->addTimer("Timer3", 49, false);

    setTabOrder(command1, command3);
    setTabOrder(command3, command4);
    setTabOrder(command4, command2);
    command1->setFocus();

    m_rules = std::make_unique<SlotRules>(*m_form);
    SlotRules *rules = m_rules.get();
    connect(command1, &QPushButton::clicked, this, [rules] { rules->startClick(); });
    connect(command2, &QPushButton::clicked, this, [rules] { rules->firstStopClick(); });
    connect(command3, &QPushButton::clicked, this, [rules] { rules->secondStopClick(); });
    connect(command4, &QPushButton::clicked, this, [rules] { rules->thirdStopClick(); });
    connect(timer1, &QTimer::timeout, this, [rules] { rules->reelTick(1); });
    connect(timer2, &QTimer::timeout, this, [rules] { rules->reelTick(2); });
    connect(timer3, &QTimer::timeout, this, [rules] { rules->reelTick(3); });
    rules->load();
}

SlotWindow::~SlotWindow() = default;

} // namespace slot
