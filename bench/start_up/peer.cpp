// The bare program the start-up is measured against: a Qt main window with an MDI area, the main window's five
// menus with as many items, its tool bar with as many buttons of the same theme icons, placed as the program
// places a first start (maximized), shown, and closed once the show has completed.
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

class Ventana : public QMainWindow {
public:
    Ventana() {
        auto* mdi = new QMdiArea(this);
        mdi->setBackground(Qt::white);
        setCentralWidget(mdi);
        // Files, Graphs (one item a view plug-in), Options, Windows, Help.
        const int items[] = {11, 6, 8, 5, 2};
        const char* const nombres[] = {"&File", "&Graphs", "&Options", "&Window", "&Help"};
        for (int m = 0; m < 5; ++m) {
            QMenu* menu = menuBar()->addMenu(QString::fromLatin1(nombres[m]));
            for (int i = 0; i < items[m]; ++i)
                menu->addAction(QStringLiteral("Item %1").arg(i + 1));
        }
        QToolBar* barra = addToolBar(QString());
        barra->setIconSize(QSize(22, 22));
        barra->setMovable(false);
        const char* const iconos[] = {"document-open", "document-print", "", "view-list-details",
                                      "document-save-as", "", "x-office-spreadsheet", "office-chart-line",
                                      "text-x-generic", "office-chart-bar", "security-high", "document-export",
                                      "", "network-wired", "drive-removable-media"};
        for (const char* nombre : iconos) {
            if (!*nombre) {
                barra->addSeparator();
                continue;
            }
            auto* b = new QToolButton(barra);
            b->setMinimumSize(25, 25);
            b->setIcon(QIcon::fromTheme(QString::fromLatin1(nombre)));
            barra->addWidget(b);
        }
    }

protected:
    void showEvent(QShowEvent* evento) override {
        QMainWindow::showEvent(evento);
        QTimer::singleShot(0, this, [this] { close(); });
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Ventana ventana;
    ventana.setWindowState(Qt::WindowMaximized);
    ventana.show();
    return app.exec();
}
