#pragma once

#include "layout.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace form {

// The fonts a layout names, given to its controls when the window is first
// exposed. Choosing a face asks which families are installed, and the first
// such question reads the whole font configuration, some ten milliseconds;
// a plain Qt window reads it for its first paint, after it maps, and so does
// a layout's, with its captions painted in their faces from the first frame.
class LayoutFonts : public QObject
{
public:
    explicit LayoutFonts(QWidget &window);

    // The font a layout row names; with no family, the layout's default.
    void add(QWidget *control, const Font &font);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Named {
        QPointer<QWidget> control;
        Font font;
    };
    void give();

    QWidget &m_window;
    std::vector<Named> m_named;
};

} // namespace form
