/*
 * Fills the current QtTest data table with five layout faces and, for each, the one Linux family
 * accepted in its place.
 */
#include "layoutfacerows.h"

#include <QtTest>

namespace form::testing {

// The look-alikes of Debian's packages (tools/packages/build.txt).
void addLayoutFaceRows()
{
    QTest::addColumn<QString>("layoutFace");
    QTest::addColumn<QStringList>("installedFaces");
    QTest::newRow("Comic Sans MS") << "Comic Sans MS" << QStringList{"Comic Neue"};
    QTest::newRow("Palatino Linotype") << "Palatino Linotype" << QStringList{"P052"};
    QTest::newRow("MS Serif") << "MS Serif" << QStringList{"Nimbus Roman"};
    QTest::newRow("Small Fonts") << "Small Fonts" << QStringList{"Nimbus Sans"};
    // The tag is ASCII, but the face itself is spelled in full-width letters.
    QTest::newRow("MS P Gothic") << "ＭＳ Ｐゴシック" << QStringList{"IPAPGothic"};
}

} // namespace form::testing
