/*
 * Decides a chase from the clicks and timer ticks passed in. A push moves the player, one tick
 * moves the chaser, one sums the time, and the referee's tick alone compares the positions. They
 * meet in m_state, whose decided flag closes the race: the tick handlers test it first, and the
 * referee sets it before showing a message, because an open message box can let further ticks in.
 */
#include "racerules.h"

#include "conversions.h"

namespace race {

namespace {
constexpr float kStep = 1;
constexpr float kCatchDistance = 10;
constexpr float kFinishLine = 100;
constexpr double kClockStep = 0.01;
constexpr double kFastLimit = 12;
constexpr double kSlowLimit = 20;
} // namespace

int chaseInterval(Level level)
{
    switch (level) {
    case Level::Beginner:
        return 200;
    case Level::Intermediate:
        return 170;
    case Level::Advanced:
        return 130;
    }
    // Reached only by a value outside the enumerators.
    return 0;
}

RaceRules::RaceRules(form::FormServices &form, const RaceControls &controls)
    : m_form(form),
      m_controls(controls)
{
    // The sprites' positions are read once, here; from then on m_state leads and the sprites
    // follow it.
    m_state.playerX = m_controls.image1.left();
    m_state.chaserX = m_controls.image2.left();
}

void RaceRules::levelClick(Level level)
{
    m_controls.timer1.setInterval(chaseInterval(level));
    m_controls.command1.setEnabled(true);
}

void RaceRules::pushClick()
{
    m_controls.timer1.setOn(true);
    m_controls.timer3.setOn(true);
    m_state.playerX += kStep;
    m_controls.image1.setLeft(m_state.playerX);
}

void RaceRules::chaseTick()
{
    if (m_state.decided)
        return;
    m_state.chaserX += kStep;
    m_controls.image2.setLeft(m_state.chaserX);
}

void RaceRules::clockTick()
{
    if (m_state.decided)
        return;
    // Summed tick by tick, drift included: the shown time is this sum.
    m_state.raceTime = m_state.raceTime.value_or(0) + kClockStep;
    m_controls.label1.setCaption(form::doubleToText(*m_state.raceTime));
}

void RaceRules::refereeTick()
{
    if (m_state.decided)
        return;

    // Caught comes first: a tick where both hold is a loss.
    const float reach = m_state.chaserX + kCatchDistance;
    // With the player at 49, a chaser at 38 reaches 48 and the race goes on; at 39 it reaches 49
    // and catches.
    if (reach >= m_state.playerX) {
        m_state.decided = true;
        m_controls.timer3.setOn(false);
        m_form.showMessage("死ぬぅ～～");
        m_form.showMessage("GAME OVER");
        m_form.closeWindow();
        return;
    }

    if (m_state.playerX >= kFinishLine) {
        m_state.decided = true;
        m_controls.timer1.setOn(false);
        m_controls.timer3.setOn(false);
        m_form.showMessage("(=￣▽￣=)Ｖ やったね");
        m_form.showMessage("こうしてゴキブリ君は殺虫地獄から逃げ出せました");
        m_form.showMessage("TIME=" + (m_state.raceTime ? form::doubleToText(*m_state.raceTime) : ""));
        showVerdict();
        m_form.endProgram();
    }
}

std::vector<std::string> verdictMessages(const std::optional<double> &raceTime)
{
    std::vector<std::string> messages{"評価、、、、、、、、"};
    // A race without a clock tick counts as 0 and so earns the first grade.
    const double time = raceTime.value_or(0);
    if (time < kFastLimit)
        messages.push_back("ゴシゴシ(-_＼)(/_-)三( ゜Д゜) ス、スゲー!");
    else if (time > kFastLimit && time < kSlowLimit)
        messages.push_back("o(-_-;*) ウゥム…");
    else if (time >= kSlowLimit)
        messages.push_back("(≧◇≦)乂ダメダメッ!");
    return messages;
}

void RaceRules::showVerdict()
{
    for (const std::string &message : verdictMessages(m_state.raceTime))
        m_form.showMessage(message);
}

} // namespace race
