#include "layoutfacerows.h"

#include <QtTest>

namespace form::testing {

// Windows' own faces where it has them; where not (a Windows without the
// Japanese fonts, or Wine), the IPAPGothic shipped beside the programs. The
// bitmap faces never serve: Qt cannot draw them.
void addLayoutFaceRows()
{
    QTest::addColumn<QString>("layoutFace");
    QTest::addColumn<QStringList>("installedFaces");
    QTest::newRow("Comic Sans MS") << "Comic Sans MS" << QStringList{"Comic Sans MS", "IPAPGothic"};
    QTest::newRow("Palatino Linotype")
        << "Palatino Linotype" << QStringList{"Palatino Linotype", "IPAPGothic"};
    QTest::newRow("MS Serif") << "MS Serif" << QStringList{"Times New Roman", "IPAPGothic"};
    QTest::newRow("Small Fonts") << "Small Fonts" << QStringList{"Arial", "IPAPGothic"};
    QTest::newRow("MS P Gothic") << "ＭＳ Ｐゴシック"
                                 << QStringList{"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic"};
}

} // namespace form::testing
