// Renders the program's SVG logo into square PNG icons.
//   lumetra_render_icon <logo.svg> <output folder> <size>...
// writes <output folder>/<size>x<size>/apps/lumetra.png for every size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Returns 2 when arguments are missing, 1 for an unreadable SVG, a bad size or a failed write, and
// 0 once every size is written. Sizes are handled in order and the first failure ends the run, so
// icons written before it stay on disk.
int main(int argc, char** argv)
{
    // Runs in the build, where no display may exist.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication cApp(argc, argv);
    const QStringList lstArgs = cApp.arguments();
    // The program name counts as an argument, so a call with a single size has four.
    if (lstArgs.size() < 4) {
        std::fprintf(stderr, "usage: lumetra_render_icon <logo.svg> <output folder> <size>...\n");
        return 2;
    }
    QSvgRenderer cRenderer(lstArgs.at(1));
    if (!cRenderer.isValid()) {
        std::fprintf(stderr, "lumetra_render_icon: cannot read the SVG file %s\n", qPrintable(lstArgs.at(1)));
        return 1;
    }
    for (int i = 3; i < lstArgs.size(); ++i) {
        bool bOk = false;
        const int iSize = lstArgs.at(i).toInt(&bOk);
        if (!bOk || iSize <= 0 || iSize > 1024) {
            std::fprintf(stderr, "lumetra_render_icon: invalid icon size '%s'\n", qPrintable(lstArgs.at(i)));
            return 1;
        }
        QImage cImage(iSize, iSize, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and the logo is drawn over whatever is there.
        cImage.fill(Qt::transparent);
        QPainter cPainter(&cImage);
        cPainter.setRenderHint(QPainter::Antialiasing);
        cRenderer.render(&cPainter);
        // Painting has to be finished before the image is saved below.
        cPainter.end();
        // One arg call fills both %2 places: folder out and size 48 give out/48x48/apps.
        const QString sFolder = QStringLiteral("%1/%2x%2/apps").arg(lstArgs.at(2)).arg(iSize);
        const QString sFile = sFolder + QStringLiteral("/lumetra.png");
        if (!QDir().mkpath(sFolder) || !cImage.save(sFile, "PNG")) {
            std::fprintf(stderr, "lumetra_render_icon: cannot write %s\n", qPrintable(sFile));
            return 1;
        }
    }
    return 0;
}
