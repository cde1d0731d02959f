// The yardstick for start-up and memory: a bare QApplication and one window
// of the given size, nothing else. Each further word adds one thing the
// programs do, to tell what each costs by itself:
//   caption  a push button with a caption (fonts and text shaping)
//   label    a label with a number
//   edit     a focused line edit (its text layout loads the font database
//            before the window is shown)
//   style    a push button with a style sheet, as the coloured buttons have
//   icon     an SVG window icon
//   japanese the label's and the button's captions in Japanese, as the
//            programs' are (a Japanese face is mapped)
// "label caption" is the floor the programs' start-up is held to: the least
// Qt window with a text and a button.
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    QWidget window;
    window.setWindowTitle("Baseline");
    window.resize(args.size() > 2 ? args.at(1).toInt() : 379, args.size() > 2 ? args.at(2).toInt() : 298);
    const bool japanese = args.contains("japanese");
    if (args.contains("label"))
        (new QLabel(japanese ? QString::fromUtf8("残り") : QStringLiteral("10"), &window))
            ->setGeometry(136, 152, 49, 33);
    if (args.contains("caption"))
        (new QPushButton(japanese ? QString::fromUtf8("初級") : QStringLiteral("start"), &window))
            ->setGeometry(81, 120, 145, 25);
    if (args.contains("edit")) {
        auto *edit = new QLineEdit(&window);
        edit->setGeometry(72, 8, 57, 25);
        edit->setFocus();
    }
    if (args.contains("style")) {
        auto *button = new QPushButton("PUSH!!", &window);
        button->setGeometry(112, 216, 153, 73);
        button->setStyleSheet("QPushButton { background-color: #0000ff; border-style: solid;"
                              " border-width: 2px; }");
    }
    if (args.contains("icon"))
        window.setWindowIcon(QIcon(GAME_ASSETS_DIR "/cockroach.svg"));
    window.show();
    return app.exec();
}
