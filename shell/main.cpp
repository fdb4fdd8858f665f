#include "Main.h"
#include "Startup.h"
#include "core/platform/Platform.h"
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <cstring>

namespace {
// The program's icon: an open book, drawn rather than shipped as a file.
QIcon bookIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x6b, 0x1f, 0x1f));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(3, 5, 26, 22, 3, 3);
    p.setBrush(QColor(0xf4, 0xe9, 0xc8));
    p.drawRect(6, 7, 9, 18);
    p.drawRect(17, 7, 9, 18);
    p.setPen(QPen(QColor(0xc9, 0xa2, 0x27), 2));
    p.drawLine(21, 10, 21, 20);
    p.drawLine(18, 13, 24, 13);
    return QIcon(pm);
}
}  // namespace

int main(int argc, char** argv) {
    // Answered before the toolkit starts, so that it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Vesperon %s\n", VESPERON_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vesperon"));
    QApplication::setWindowIcon(bookIcon());
    Startup startup(QApplication::arguments());
    const int rc = startup.run([&] { return Main(QApplication::arguments(), startup.ini()); });
    // A restart asked for by a screen starts the program anew once this run has shut down cleanly.
    if (Platform::restartRequested() && !Platform::restartProgram()) return 1;
    return rc;
}
