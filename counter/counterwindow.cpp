#include "counterwindow.h"

#include "fonts.h"
#include "qtform.h"
#include "svgpicture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace counter {

CounterWindow::CounterWindow(QWidget *parent)
    : QWidget(parent), m_form(new form::QtForm(this, "Tallyo"))
{
    resize(214, 157);
    setWindowIcon(form::pictureIcon(":/counter.svg"));

    const auto opaque = form::LabelBackground::Opaque;
    const QFont gothic24Bold = form::layoutFont("ＭＳ Ｐゴシック", 24, form::Bold);
    const QFont gothic14BoldItalic = form::layoutFont("ＭＳ Ｐゴシック", 14.25, form::Bold | form::Italic);

    QLabel *label2 = m_form->addLabel("Label2", this, {8, 8, 49, 17}, "目標数", opaque);
    QLineEdit *text1 = m_form->addTextBox("Text1", this, {72, 8, 57, 25});
    label2->setBuddy(text1); // names the box for a screen reader
    m_form->addLabel("Label3", this, {144, 16, 25, 17}, "回", opaque);
    m_form->addLabel("Label5", this, {24, 48, 33, 25}, "現在", opaque);
    m_form->addLabel("Label1", this, {64, 48, 97, 33}, "0", opaque, gothic24Bold);
    m_form->addLabel("Label4", this, {176, 72, 17, 17}, "回", opaque);
    QPushButton *command1 = m_form->addButton("Command1", this, {24, 96, 129, 49}, "カウント+1",
                                              QColor(), gothic14BoldItalic, false);

    setTabOrder(command1, text1);
    text1->setFocus();

    m_rules = std::make_unique<CounterRules>(*m_form);
    CounterRules *rules = m_rules.get();
    connect(text1, &QLineEdit::textChanged, this, [rules] { rules->targetChange(); });
    connect(command1, &QPushButton::clicked, this, [rules] { rules->countClick(); });
}

CounterWindow::~CounterWindow() = default;

} // namespace counter
