/*
 * Builds the race's window from a table of rows and wires its signals to the rules. buildLayout
 * makes the widgets and timers and sets the pointers in m_controls; only then can these be
 * dereferenced for RaceRules, which reads the sprites' starting positions from them. After that
 * each connected click or timeout calls one method of the rules, and the rules answer through the
 * same controls and the form object.
 */
#include "racewindow.h"

#include "qt/layout.h"
#include "qt/qtform.h"

namespace race {

namespace {
const QColor kYellow(255, 255, 0);
const QColor kTrackBackground(128, 64, 64);
const QColor kCyan(0, 255, 255);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);
} // namespace

RaceWindow::RaceWindow(QWidget *parent) : QWidget(parent), m_form(new form::QtForm(this))
{
    using namespace form;
    // A reference, not a copy: the members start as null, the layout sets them, and controls()
    // hands them out later.
    Controls &c = m_controls;
    const WindowRow form1{"Scurrix", {379, 298}, Resizable, WhereTheSystemPlaces, kYellow, "cockroach"};
    // clang-format off
    const Row layout[] = {
        //          control     place       size        picture  background        accessible name  picture's name
        PictureRow{c.picture1,  {8, 8},     {360, 200}, "room",  kTrackBackground, "コース",         "部屋"},
        //          control     in          place       size        picture      accessible name
        ImageRow  {c.image2,    c.picture1, {0, 128},   {32, 32},   "spraycan",  "殺虫スプレー"},
        ImageRow  {c.image1,    c.picture1, {48, 128},  {32, 32},   "cockroach", "ゴキブリ"},
        //          control     place       size        caption   face    font                                  first state
        ButtonRow {c.command2,  {24, 216},  {81, 25},   "初級",   kCyan,  {},                                   Enabled},
        ButtonRow {c.command3,  {24, 241},  {81, 25},   "中級",   kGreen, {},                                   Enabled},
        ButtonRow {c.command4,  {24, 266},  {81, 25},   "上級",   kRed,   {},                                   Enabled},
        ButtonRow {c.command1,  {112, 216}, {153, 73},  "PUSH!!", kBlue,  {"Comic Sans MS", 27.75, Bold},       Disabled},
        //          control     place       size        caption   backdrop     ink     font
        LabelRow  {c.label1,    {272, 216}, {89, 49},   "TIME",   Transparent, kBlack, {"Palatino Linotype", 21.75, Bold | Italic}},
        LabelRow  {c.label2,    {344, 256}, {25, 25},   "秒",     Transparent, kBlack, {}},
        //          control     interval  first state
        TimerRow  {c.timer1,    0,        Off},
        TimerRow  {c.timer2,    50,       On},
        TimerRow  {c.timer3,    10,       Off},
    };
    // clang-format on
    buildLayout(*this, form1, layout);
    // PUSH!! stands second, yet Tab passes it by while it is disabled, that is, until the first
    // level click.
    setFocusOrder({c.picture1, c.command1, c.command2, c.command3, c.command4});

    // RaceControls holds references, so each of these pointers must be set by now. Designated
    // initialisers have to follow the order of the struct's members.
    m_rules = std::make_unique<RaceRules>(*m_form, RaceControls{.timer1 = *c.timer1,
                                                                .timer2 = *c.timer2,
                                                                .timer3 = *c.timer3,
                                                                .command1 = *c.command1,
                                                                .image1 = *c.image1,
                                                                .image2 = *c.image2,
                                                                .label1 = *c.label1});
    // The lambdas copy this raw pointer, so m_rules must keep the same object for as long as the
    // signals can arrive. They take no argument, so the checked flag of clicked is dropped.
    RaceRules *rules = m_rules.get();
    connect(c.command2, &QPushButton::clicked, this, [rules] { rules->levelClick(Level::Beginner); });
    connect(c.command3, &QPushButton::clicked, this, [rules] { rules->levelClick(Level::Intermediate); });
    connect(c.command4, &QPushButton::clicked, this, [rules] { rules->levelClick(Level::Advanced); });
    connect(c.command1, &QPushButton::clicked, this, [rules] { rules->pushClick(); });
    connect(c.timer1, &QTimer::timeout, this, [rules] { rules->chaseTick(); });
    connect(c.timer2, &QTimer::timeout, this, [rules] { rules->refereeTick(); });
    connect(c.timer3, &QTimer::timeout, this, [rules] { rules->clockTick(); });
}

RaceWindow::~RaceWindow() = default;

} // namespace race
