/*
 * Describes the window as one table of rows, has buildLayout turn the table into widgets, and
 * hands those the game changes to a SlotRules. After that, events go one way: a click or timeout
 * calls a SlotRules method, which changes the widgets through its own references. The constructor
 * depends on its order. The control pointers start null and are dereferenced for SlotControls, so
 * the layout has to be built first, and the rules must exist before the signals are connected.
 */
#include "slotwindow.h"

#include "qt/layout.h"
#include "qt/qtform.h"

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
const form::Font kDigitFont{"Small Fonts", 33.75, form::Bold};
} // namespace

SlotWindow::SlotWindow(QWidget *parent) : QWidget(parent), m_form(new form::QtForm(this))
{
    using namespace form;
    // The rows below name these pointers while they are still null; they can be used once
    // buildLayout has returned.
    Controls &c = m_controls;
    const WindowRow form1{"Reelora",     {301, 198}, FixedWithMinimizeBox, ScreenTopLeft, kFieldGrey,
                          "slotmachine", "diamond"};
    // Bottom first: the reel window, its digits, the panel, the buttons on it.
    // clang-format off
    const Row layout[] = {
        //          place       size        outline   fill
        ShapeRow  {{72, 24},    {161, 49},  kMagenta, kBlack},
        //          control     place       size        caption ink      font
        DigitRow  {c.label1,    {80, 24},   {48, 57},   "0",    kOrange, kDigitFont},
        DigitRow  {c.label2,    {130, 24},  {49, 65},   "0",    kOrange, kDigitFont},
        DigitRow  {c.label3,    {179, 24},  {49, 65},   "0",    kOrange, kDigitFont},
        //          control     place       size        face
        PanelRow  {c.command5,  {73, 80},   {161, 73},  kOrange},
        //          control     place       size        caption  face   font  first state  description
        ButtonRow {c.command2,  {81, 88},   {49, 31},   "STOP",  kRed,  {},   Disabled,    "リール1を止める"},
        ButtonRow {c.command3,  {129, 88},  {49, 31},   "STOP",  kRed,  {},   Disabled,    "リール2を止める"},
        ButtonRow {c.command4,  {177, 88},  {49, 31},   "STOP",  kRed,  {},   Disabled,    "リール3を止める"},
        ButtonRow {c.command1,  {81, 120},  {145, 25},  "start", kBlue, {},   Enabled},
        //          control     place       size        caption backdrop     ink     font
        LabelRow  {c.label5,    {112, 160}, {33, 17},   "残り", Transparent, kBlack, {}},
        LabelRow  {c.label4,    {136, 152}, {49, 33},   "10",   Transparent, kBlack, {"MS Serif", 20.25, Bold}},
        LabelRow  {c.label6,    {168, 176}, {25, 17},   "回",   Transparent, kBlack, {}},
        //          control     interval  first state
        TimerRow  {c.timer1,    100,      Off},
        TimerRow  {c.timer2,    67,       Off},
        TimerRow  {c.timer3,    49,       Off},
    };
    // clang-format on
    buildLayout(*this, form1, layout);
    // Not the left-to-right order: after start come STOP 2, STOP 3 and, last, STOP 1.
    setFocusOrder({c.command1, c.command3, c.command4, c.command2});

    // SlotRules copies this struct of references, so the temporary may go but the widgets must
    // stay. Start, the panel and the two fixed texts are left out because the rules never change
    // them.
    m_rules = std::make_unique<SlotRules>(*m_form, SlotControls{.timer1 = *c.timer1,
                                                                .timer2 = *c.timer2,
                                                                .timer3 = *c.timer3,
                                                                .command2 = *c.command2,
                                                                .command3 = *c.command3,
                                                                .command4 = *c.command4,
                                                                .label1 = *c.label1,
                                                                .label2 = *c.label2,
                                                                .label3 = *c.label3,
                                                                .label4 = *c.label4});
    // The lambdas keep this plain pointer while m_rules owns the object, so m_rules must not be
    // replaced after the connections are made.
    SlotRules *rules = m_rules.get();
    // SlotRules does not check whether a click is allowed. The STOP order holds because Qt emits
    // no clicked signal for a click on a disabled button.
    connect(c.command1, &QPushButton::clicked, this, [rules] { rules->startClick(); });
    connect(c.command2, &QPushButton::clicked, this, [rules] { rules->firstStopClick(); });
    connect(c.command3, &QPushButton::clicked, this, [rules] { rules->secondStopClick(); });
    connect(c.command4, &QPushButton::clicked, this, [rules] { rules->thirdStopClick(); });
    connect(c.timer1, &QTimer::timeout, this, [rules] { rules->reelTick(1); });
    connect(c.timer2, &QTimer::timeout, this, [rules] { rules->reelTick(2); });
    connect(c.timer3, &QTimer::timeout, this, [rules] { rules->reelTick(3); });
    // Raises the credits from 0 to 10, matching the "10" in the layout row. A second call would
    // make them 20 and leave the label as it is.
    rules->load();
}

SlotWindow::~SlotWindow() = default;

} // namespace slot
