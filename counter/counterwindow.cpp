#include "counterwindow.h"

#include "qt/layout.h"
#include "qt/qtform.h"

namespace counter {

namespace {
// "ＭＳ Ｐゴシック" is a Japanese face, mapped to one with Japanese glyphs.
const form::Font kCountFont{"ＭＳ Ｐゴシック", 24, form::Bold};
const form::Font kButtonFont{"ＭＳ Ｐゴシック", 14.25, form::Bold | form::Italic};
} // namespace

CounterWindow::CounterWindow(QWidget *parent) : QWidget(parent), m_form(new form::QtForm(this))
{
    using namespace form;
    Controls &c = m_controls;
    // The window and its labels take the desktop's colours.
    const WindowRow form1{"Tallyo", {214, 157}, Resizable, WhereTheSystemPlaces, FollowPalette, "counter"};
    // clang-format off
    const Row layout[] = {
        //          control     place      size       caption   backdrop   ink            font
        LabelRow  {c.label2,    {8, 8},    {49, 17},  "目標数", Opaque,    FollowPalette, {}},
        //          control     place      size
        TextBoxRow{c.text1,     {72, 8},   {57, 25}},
        //          control     place      size       caption   backdrop   ink            font
        LabelRow  {c.label3,    {144, 16}, {25, 17},  "回",     Opaque,    FollowPalette, {}},
        LabelRow  {c.label5,    {24, 48},  {33, 25},  "現在",   Opaque,    FollowPalette, {}},
        LabelRow  {c.label1,    {64, 48},  {97, 33},  "0",      Opaque,    FollowPalette, kCountFont},
        LabelRow  {c.label4,    {176, 72}, {17, 17},  "回",     Opaque,    FollowPalette, {}},
        //          control     place      size       caption       face           font         first state
        ButtonRow {c.command1,  {24, 96},  {129, 49}, "カウント+1", FollowPalette, kButtonFont, Disabled},
    };
    // clang-format on
    buildLayout(*this, form1, layout);
    c.label2->setBuddy(c.text1); // names the box for a screen reader
    // As the button starts disabled, the box has the focus at start.
    setFocusOrder({c.command1, c.text1});

    m_rules = std::make_unique<CounterRules>(*m_form, CounterControls{.text1 = *c.text1,
                                                                      .label1 = *c.label1,
                                                                      .command1 = *c.command1});
    CounterRules *rules = m_rules.get();
    connect(c.text1, &QLineEdit::textChanged, this, [rules] { rules->targetChange(); });
    connect(c.command1, &QPushButton::clicked, this, [rules] { rules->countClick(); });
}

CounterWindow::~CounterWindow() = default;

} // namespace counter
