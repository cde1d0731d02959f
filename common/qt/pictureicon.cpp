#include "picturesource.h"

// The window icons are PNGs on every platform.
namespace form {

QIcon pictureIcon(const QString &name)
{
    QIcon icon;
    for (int size : {16, 32, 64})
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size), QSize(size, size));
    return icon;
}

} // namespace form
