/*
 * Operates the application's windows without a person and reports what looks wrong in them. One
 * group of functions walks a window's widgets and returns the faults found in its texts, charts,
 * tool bars, icons and columns. The other answers modal dialogs: a Conductor polls for the active
 * one and gives it to the first queued Respuesta that accepts it. Answers have to be queued before
 * the action that opens their dialog, because a modal dialog holds the caller until it closes. An
 * unexpected dialog is recorded as a fault and dismissed, so that the run can go on.
 */
#include "tools/pilot/Piloto.h"

#include "platform/ui/CajaMensajes.h"
#include "main/TFluxaraWin.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fx::pilot {
namespace {

// The result is UTF-8, so names and captions compared with it must be UTF-8 as well.
std::string u(const QString& s) {
    return s.toStdString();
}

std::string nombreDe(const QWidget* w) {
    // A workspace frame goes by its window's name.
    if (auto* s = qobject_cast<const QMdiSubWindow*>(w);
        s && s->widget() && !s->widget()->objectName().isEmpty())
        return u(s->widget()->objectName());
    // Without an object name the class name at least tells which kind of widget a fault belongs
    // to.
    const QString n =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return u(n);
}

// Qt marks the shortcut letter with an ampersand: "&Aceptar" has to compare equal to "Aceptar".
QString sinAmpersand(QString s) {
    return s.remove(QLatin1Char('&'));
}

// A text the table did not have: empty, an identifier alone, or a placeholder left in.
std::string defecto(const QString& texto, bool numeroValido) {
    // The result is the end of a sentence that the caller begins with the place of the fault; an
    // empty result means no fault. The first problem found wins.
    const QString t = texto.trimmed();
    if (t.isEmpty() || t == QLatin1String("&")) return "is empty";
    // Three to five digits and nothing else: "1234" is a fault, "12" and "123456" are not. Callers
    // pass numeroValido for labels and headings, where a number can be proper content.
    static const QRegularExpression id(QStringLiteral("^\\d{3,5}$"));
    if (!numeroValido && id.match(t).hasMatch()) return "is a bare identifier \"" + u(t) + "\"";
    // Looks for Qt and printf markers anywhere in the text, such as "%1", "%s" or "%.2f". A plain
    // percentage like "50 %" passes, since nothing that follows the sign completes a marker.
    static const QRegularExpression marcador(QStringLiteral("%(\\d|L\\d|[sdifu]|\\.\\d+f|l[du])"));
    if (marcador.match(t).hasMatch()) return "holds a placeholder: \"" + u(t) + "\"";
    return {};
}

// Matches the object name or the class; inherits also accepts a class derived from the named one.
bool esDialogo(QWidget* w, const std::string& nombre) {
    return w != nullptr && (u(w->objectName()) == nombre || w->inherits(nombre.c_str()));
}

// Searches the whole tree below the widget by object name or by caption without ampersands. The
// first match wins; null tells the caller that there is no such button.
QAbstractButton* botonDe(QWidget* d, const std::string& boton) {
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
        if (u(b->objectName()) == boton || u(sinAmpersand(b->text())) == boton) return b;
    return nullptr;
}

} // namespace

// Checks the title on request and then the descendants that would show with the window, choosing
// by widget type which text matters. The entries of valores are prefixes of object names: labels
// that match one may be empty. Faults are collected and returned together, so one bad text does
// not hide the next.
Faltas revisarTextos(const QWidget* ventana, bool conTitulo, const std::vector<QString>& valores) {
    Faltas f;
    const std::string donde = nombreDe(ventana);
    auto falta = [&](const std::string& que, const std::string& problema) {
        if (!problema.empty()) f.push_back(donde + ": " + que + " " + problema);
    };
    if (conTitulo) {
        const QString titulo = ventana->windowTitle();
        falta("the title", defecto(titulo, false));
        // A title that begins with its file's name in brackets lost the text before it.
        if (titulo.startsWith(QLatin1String(" (")) || titulo.startsWith(QLatin1Char('(')))
            falta("the title", "lacks its text: \"" + u(titulo) + "\"");
    }
    for (QWidget* c : ventana->findChildren<QWidget*>()) {
        // Asks about visibility relative to the window, so a window not yet on screen can be
        // checked, while widgets on hidden pages are left out.
        if (!c->isVisibleTo(ventana)) continue;
        const std::string n = nombreDe(c);
        // A table's corner button is Qt's own, with no caption by design.
        if (c->inherits("QTableCornerButton")) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            // A tool button shows its icon and tells its name in the tool tip.
            auto* herramienta = qobject_cast<QToolButton*>(b);
            // The action's name identifies the command better than the button; a button without a
            // default action goes by its own name.
            const std::string accion = herramienta && herramienta->defaultAction()
                                           ? u(herramienta->defaultAction()->objectName())
                                           : n;
            // A disabled tool button's hint may be empty; an arrow (a tab bar's scroll buttons) is its picture.
            if (herramienta && (!b->isEnabled() || herramienta->arrowType() != Qt::NoArrow)) continue;
            // The tool tip is what names a button with a picture; its text stands in when the tip
            // is empty.
            if (herramienta && !b->icon().isNull())
                falta("tool button " + accion,
                      defecto(b->toolTip().isEmpty() ? b->text() : b->toolTip(), false));
            // A colour swatch is a small button with no caption.
            else if (b->maximumWidth() <= 24 && b->maximumHeight() <= 24 && b->text().isEmpty())
                continue;
            else if (b->icon().isNull() || !b->text().isEmpty() || qobject_cast<QPushButton*>(b))
                falta((herramienta ? "tool button " + accion : "button " + n), defecto(b->text(), false));
        } else if (auto* l = qobject_cast<QLabel*>(c)) {
            const bool valor = std::any_of(valores.begin(), valores.end(),
                                           [&](const QString& v) { return l->objectName().startsWith(v); });
            // Labels showing a picture or an animation have no text to check. A label listed in
            // valores is excused only while empty: once filled, it is checked for placeholders
            // like the others.
            if (l->pixmap().isNull() && l->movie() == nullptr && !(valor && l->text().isEmpty()))
                falta("label " + n, defecto(l->text(), true));
        } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
            falta("group box " + n, defecto(g->title(), false));
        } else if (auto* t = qobject_cast<QTabBar*>(c)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    falta("tab " + std::to_string(i) + " of " + n, defecto(t->tabText(i), false));
        } else if (auto* v = qobject_cast<QAbstractItemView*>(c)) {
            auto* tabla = qobject_cast<QTableView*>(v);
            auto* arbol = qobject_cast<QTreeView*>(v);
            // Only tables and trees have column headings here; another item view, such as a list,
            // leaves this null and is skipped.
            QHeaderView* cabecera = tabla ? tabla->horizontalHeader() : arbol ? arbol->header() : nullptr;
            if (cabecera == nullptr || cabecera->isHidden() || v->model() == nullptr) continue;
            for (int k = 0; k < v->model()->columnCount(); ++k)
                if (!cabecera->isSectionHidden(k) && cabecera->sectionSize(k) > 0)
                    falta("heading " + std::to_string(k) + " of " + n,
                          defecto(v->model()->headerData(k, Qt::Horizontal).toString(), true));
        }
    }
    return f;
}

// Replots each chart and then checks its points, annotation segments, cursor colour and axis
// labels. etiquetasX is a regular expression that the readable x labels have to match somewhere;
// an empty one turns that check off.
Faltas revisarGraficos(const QWidget* ventana, const QString& etiquetasX) {
    Faltas f;
    const std::string donde = nombreDe(ventana);
    const QRegularExpression tipoX(etiquetasX);
    for (QCustomPlot* p : ventana->findChildren<QCustomPlot*>()) {
        // Drawn at once and not queued, because the tick positions and labels read below are
        // worked out during a replot.
        p->replot(QCustomPlot::rpImmediateRefresh);
        auto dentro = [](const QCPRange& r, double v) {
            // The margin absorbs rounding at the ends of a range and grows with its span: 0 to
            // 86400 allows 0.0000864, and spans below 1 allow 1e-9.
            const double holgura = 1e-9 * std::max(1.0, std::abs(r.upper - r.lower));
            return v >= r.lower - holgura && v <= r.upper + holgura;
        };
        // A point of a curve lies off the frame, by half its mark when it has one.
        auto enMarco = [](QCPGraph* g, double x, double y) {
            // Works in pixels, so a point inside the axis range can still fail: a mark of size 6
            // needs its centre at least 3 pixels from every edge.
            const QRectF r = g->keyAxis()->axisRect()->rect();
            const double holgura = g->scatterStyle().isNone() ? 1.0 : g->scatterStyle().size() / 2;
            const double px = g->keyAxis()->coordToPixel(x), py = g->valueAxis()->coordToPixel(y);
            return px >= r.left() + holgura && px <= r.right() - holgura && py >= r.top() + holgura &&
                   py <= r.bottom() - holgura;
        };
        // Counts series with at least one finite point, plus the annotation segments; zero at the
        // end means an empty chart.
        int conDatos = 0;
        for (int i = 0; i < p->plottableCount(); ++i) {
            QCPAbstractPlottable* s = p->plottable(i);
            const QCPRange rx = s->keyAxis()->range(), ry = s->valueAxis()->range();
            int fuera = 0, total = 0;
            std::string ejemplo;
            auto* curva = qobject_cast<QCPGraph*>(s);
            auto punto = [&](double x, double y) {
                // Non-finite values are gaps in a curve and neither count as points nor as faults.
                // A series made of nothing else counts as not drawn.
                if (!std::isfinite(x) || !std::isfinite(y)) return;
                ++total;
                if (!dentro(rx, x) || !dentro(ry, y) || (curva && !enMarco(curva, x, y))) {
                    // The first stray point serves as the example; the rest only raise the count,
                    // so a series yields one fault however many points are out.
                    if (fuera++ == 0)
                        ejemplo = "(" + std::to_string(x) + ", " + std::to_string(y) + ") outside [" +
                                  std::to_string(rx.lower) + ", " + std::to_string(rx.upper) + "] x [" +
                                  std::to_string(ry.lower) + ", " + std::to_string(ry.upper) + "]";
                }
            };
            // Curves and bars are read; other kinds of series add no points. The pixel test on the
            // frame applies to curves alone, since bars may well touch their base line.
            if (auto* g = qobject_cast<QCPGraph*>(s))
                for (const QCPGraphData& d : *g->data())
                    punto(d.key, d.value);
            else if (auto* b = qobject_cast<QCPBars*>(s))
                for (const QCPBarsData& d : *b->data())
                    punto(d.key, d.value);
            if (total > 0) ++conDatos;
            if (fuera > 0)
                f.push_back(donde + ": " + std::to_string(fuera) + " of " + std::to_string(total) +
                            " points of \"" + u(s->name()) + "\" outside the axes or on their frame, " +
                            ejemplo);
        }
        for (int i = 0; i < p->itemCount(); ++i) {
            auto* l = qobject_cast<QCPItemLine*>(p->item(i));
            // Segments bearing this object name are part of the drawn data; other line items are
            // ignored.
            if (l == nullptr || l->objectName() != QLatin1String("anotacion")) continue;
            ++conDatos;
            // A segment may run out of a range the window fixed; one with neither end on the chart is lost.
            auto visible = [&](QCPItemPosition* e) {
                return dentro(e->keyAxis()->range(), e->coords().x()) &&
                       dentro(e->valueAxis()->range(), e->coords().y());
            };
            // One visible end is enough: with a range of 0 to 10, a segment from 5 to 20 passes.
            if (!visible(l->start) && !visible(l->end))
                f.push_back(donde + ": a curve segment from (" + std::to_string(l->start->coords().x()) +
                            ", " + std::to_string(l->start->coords().y()) + ") to (" +
                            std::to_string(l->end->coords().x()) + ", " +
                            std::to_string(l->end->coords().y()) + ") outside the axes");
        }
        if (conDatos == 0) f.push_back(donde + ": a chart with nothing drawn");
        // The cursor lies over the series: in a colour of its own, or a series seems to change colour.
        for (int i = 0; i < p->itemCount(); ++i)
            if (auto* t = qobject_cast<QCPItemTracer*>(p->item(i));
                t && t->objectName() == QLatin1String("cursor"))
                for (int k = 0; k < p->graphCount(); ++k)
                    if (p->graph(k)->pen().color() == t->pen().color() && !p->graph(k)->data()->isEmpty()) {
                        f.push_back(donde + ": the cursor has the colour of the series \"" +
                                    u(p->graph(k)->name()) + "\"");
                        // Leaves the loop over the series only, so a cursor is reported once and
                        // the next cursor is still checked.
                        break;
                    }
        // The x labels a person can read: on the axis that shows them, inside the chart's width (the plot
        // leaves out a label that would run over its border).
        for (QCPAxisRect* r : p->axisRects()) {
            QCPAxis* x = r->axis(QCPAxis::atBottom);
            if (!x->visible() || !x->tickLabels()) continue;
            // Measured in the axis's own label font, so the boxes match what the plot prints.
            const QFontMetrics m(x->tickLabelFont());
            int leidas = 0;
            // Neighbouring labels keep apart along the axis: by their widths, or their heights when upright.
            const bool derechas = std::abs(x->tickLabelRotation()) == 90;
            // Far to the left of any pixel, so the first label cannot overlap a predecessor.
            double finAnterior = -1e300;
            QString anterior;
            bool encima = false;
            // Positions and labels are parallel lists; the double bound keeps to the shorter one.
            for (int i = 0; i < x->tickVector().size() && i < x->tickVectorLabels().size(); ++i) {
                const QString t = x->tickVectorLabels().at(i);
                const double px = x->coordToPixel(x->tickVector().at(i));
                const QRect caja = m.boundingRect(QRect(), Qt::AlignCenter, t);
                const double ancho = caja.width();
                // Skips labels that are not printed or would be cut. One 40 pixels wide centred at
                // 15 would start at -5, so it does not count as readable.
                if (t.trimmed().isEmpty() || !dentro(x->range(), x->tickVector().at(i)) ||
                    px - ancho / 2 < 0 || px + ancho / 2 > p->width())
                    continue;
                ++leidas;
                if (!etiquetasX.isEmpty() && !tipoX.match(t).hasMatch())
                    f.push_back(donde + ": the x label \"" + u(t) + "\" is not of the kind " + u(etiquetasX));
                const double mitad = (derechas ? caja.height() : ancho) / 2;
                // Labels 40 pixels wide centred at 100 and 130 overlap: the first ends at 120, the
                // second starts at 110. The flag limits this to one fault per axis, as crowded
                // labels tend to collide all along it.
                if (!encima && px - mitad < finAnterior) {
                    f.push_back(donde + ": the x labels \"" + u(anterior) + "\" and \"" + u(t) +
                                "\" print over each other");
                    encima = true;
                }
                finAnterior = px + mitad;
                anterior = t;
            }
            // A single label gives a position but no scale, so at least two have to be readable.
            if (leidas < 2)
                f.push_back(donde + ": " + std::to_string(leidas) + " readable x labels of " +
                            std::to_string(x->tickVectorLabels().size()));
        }
        for (QCPAxisRect* r : p->axisRects())
            for (QCPAxis* a : r->axes())
                for (const QString& t : a->tickVectorLabels())
                    if (t.contains(QLatin1String("1899")) || t.contains(QLatin1String("1900"))) {
                        // Day counts that start at the end of 1899 print values near zero with
                        // these years, so such a label points to a date that was not set. One
                        // fault is enough for an axis.
                        f.push_back(donde + ": an axis labelled with a date of " + u(t));
                        break;
                    }
    }
    return f;
}

namespace {

// The tool bar as its window draws it: one that draws no ground of its own shows the window's through. On a
// screen, the screen's own pixels where nothing covers it.
QImage comoSeVe(const QWidget* ventana, QToolBar* barra) {
    // grab is not a const method, hence the cast; the window is only painted, not altered.
    auto* marco = const_cast<QWidget*>(ventana);
    const QRect r(barra->mapTo(marco, QPoint(0, 0)), barra->size());
    QWidget* arriba = barra->window();
    const QPoint centro = barra->mapToGlobal(barra->rect().center());
    QWidget* encima = QApplication::widgetAt(centro);
    // Screen pixels are used when there is a real screen and the widget at the bar's centre is the
    // bar or something inside it. With another window over that point, the image would show that
    // window instead.
    if (QGuiApplication::platformName() != QLatin1String("offscreen") && arriba->windowHandle() != nullptr &&
        encima != nullptr && (encima == barra || barra->isAncestorOf(encima)))
        if (QScreen* pantalla = arriba->windowHandle()->screen()) {
            const QPoint o = barra->mapTo(arriba, QPoint(0, 0));
            const QImage i =
                pantalla->grabWindow(arriba->winId(), o.x(), o.y(), barra->width(), barra->height()).toImage();
            if (!i.isNull()) return i;
        }
    // Otherwise the window paints itself into an image cut to the bar, which includes the window's
    // ground behind it.
    return marco->grab(r).toImage();
}

} // namespace

// A bar counts as dark when more than half of its sampled pixels have a grey level below 48. Every
// second pixel in both directions is read: a bar of 200 by 30 gives 1500 samples, and 751 dark
// ones make a fault.
Faltas revisarBarras(const QWidget* ventana) {
    Faltas f;
    for (QToolBar* b : ventana->findChildren<QToolBar*>()) {
        // A bar under 8 pixels in either direction has too little surface to judge.
        if (!b->isVisibleTo(ventana) || b->width() < 8 || b->height() < 8) continue;
        const QImage imagen = comoSeVe(ventana, b);
        int oscuros = 0, total = 0;
        for (int y = 0; y < imagen.height(); y += 2)
            for (int x = 0; x < imagen.width(); x += 2, ++total)
                if (qGray(imagen.pixel(x, y)) < 48) ++oscuros;
        if (total > 0 && oscuros * 2 > total)
            f.push_back(nombreDe(ventana) + ": the tool bar " + nombreDe(b) + " is drawn dark");
    }
    return f;
}

// Draws each visible tool button's icon at its bar's size and counts the pixels opaque enough to
// be seen. A missing icon gives an empty image, so it ends in the same fault as a transparent one.
Faltas revisarIconos(const QWidget* ventana) {
    Faltas f;
    for (QToolBar* b : ventana->findChildren<QToolBar*>()) {
        if (!b->isVisibleTo(ventana)) continue;
        for (QToolButton* t : b->findChildren<QToolButton*>()) {
            if (!t->isVisibleTo(ventana)) continue;
            const QSize lado = b->iconSize().isValid() ? b->iconSize() : QSize(16, 16);
            const QImage imagen = t->icon().pixmap(lado).toImage();
            int vistos = 0;
            for (int y = 0; y < imagen.height(); ++y)
                for (int x = 0; x < imagen.width(); ++x)
                    if (qAlpha(imagen.pixel(x, y)) > 96) ++vistos;
            // An arrow button draws its arrow itself and needs no icon.
            if (t->arrowType() != Qt::NoArrow) continue;
            // At least a twelfth of the area has to be seen: at 16 by 16 that is 22 pixels, since
            // 21 * 12 = 252 falls short of 256. A button set to text only fails whatever its icon
            // holds.
            if (t->toolButtonStyle() == Qt::ToolButtonTextOnly || vistos * 12 < lado.width() * lado.height())
                f.push_back(nombreDe(ventana) + ": the tool button " + nombreDe(t) + " shows no picture");
        }
    }
    return f;
}

// Compares the width of each shown column with what its heading and its first row need, measured
// in the fonts that draw them. Later rows are not measured, so a longer text further down goes
// unreported.
Faltas revisarColumnas(const QWidget* ventana) {
    Faltas f;
    for (QAbstractItemView* v : ventana->findChildren<QAbstractItemView*>()) {
        QHeaderView* cabecera = nullptr;
        if (auto* t = qobject_cast<QTableView*>(v)) cabecera = t->horizontalHeader();
        else if (auto* a = qobject_cast<QTreeView*>(v)) cabecera = a->header();
        const QAbstractItemModel* m = v->model();
        // Without rows there is no cell to measure, and the view is left out altogether, headings
        // included.
        if (cabecera == nullptr || m == nullptr || !v->isVisibleTo(ventana) || m->rowCount() == 0) continue;
        auto* tabla = qobject_cast<QTableView*>(v);
        // The room of a cell's text: the style's margins on both sides, a grid line.
        const int margen = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1) +
                           (tabla && tabla->showGrid() ? 1 : 0);
        // A heading is drawn within its section's margins, in the heading's own letters.
        const int margenCabecera = 2 * cabecera->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecera);
        for (int c = 0; c < m->columnCount() && cabecera->isVisibleTo(ventana); ++c) {
            if (cabecera->isSectionHidden(c)) continue;
            const QString titulo = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            // A heading may have several lines; the widest one decides.
            int ancho = 0;
            for (const QString& linea : titulo.split(QLatin1Char('\n')))
                ancho = std::max(ancho, cabecera->fontMetrics().horizontalAdvance(linea));
            if (!titulo.isEmpty() && cabecera->sectionSize(c) < ancho + margenCabecera)
                f.push_back(nombreDe(ventana) + ": the column " + std::to_string(c) + " of " + nombreDe(v) +
                            " cuts its heading \"" + titulo.toStdString() + "\" (" +
                            std::to_string(cabecera->sectionSize(c)) + " of " +
                            std::to_string(ancho + margenCabecera) + " pixels)");
        }
        for (int c = 0; c < m->columnCount(); ++c) {
            if (cabecera->isSectionHidden(c)) continue;
            const QModelIndex i = m->index(0, c);
            const QString texto = i.data(Qt::DisplayRole).toString();
            if (texto.isEmpty()) continue;
            // A cell may bring its own font, for instance a bold one, which needs more room than
            // the view's.
            const QVariant letra = i.data(Qt::FontRole);
            const QFontMetrics fm(letra.canConvert<QFont>() ? letra.value<QFont>() : v->font());
            int ancho = 0;
            for (const QString& linea : texto.split(QLatin1Char('\n')))
                ancho = std::max(ancho, fm.horizontalAdvance(linea));
            // A cell with a picture needs room for it beside the text: the icon width plus 4, or
            // 20 pixels when the view sets no icon size.
            if (!i.data(Qt::DecorationRole).isNull()) ancho += v->iconSize().isValid() ? v->iconSize().width() + 4 : 20;
            // In a tree the first column also holds the branch marks. The cast relies on the
            // header test above: a view with a header that is not a table is a tree.
            if (c == 0 && !tabla) ancho += static_cast<QTreeView*>(v)->indentation() *
                                           (static_cast<QTreeView*>(v)->rootIsDecorated() ? 1 : 0);
            // With a focus margin of 2 and a grid, the margin is 2 * (2 + 1) + 1 = 7, so a text of
            // 58 pixels needs a section of 65.
            if (cabecera->sectionSize(c) < ancho + margen)
                f.push_back(nombreDe(ventana) + ": the column " + std::to_string(c) + " of " + nombreDe(v) +
                            " cuts its first row's \"" + texto.toStdString() + "\" (" +
                            std::to_string(cabecera->sectionSize(c)) + " of " + std::to_string(ancho + margen) +
                            " pixels)");
        }
    }
    return f;
}

// The state shared between the polling timer and the public methods: answers still to be used,
// dialogs already handled, and the faults and message texts gathered so far.
struct Conductor::Impl {
    CajaMensajes caja;
    // The sink in place before this one, put back on destruction.
    fx::messages::Sink* anterior = nullptr;
    QTimer reloj;
    std::vector<Respuesta> esperadas;
    // Guarded pointers turn null when a dialog is destroyed, so a later dialog at the same address
    // is not taken for one already handled.
    std::vector<QPointer<QWidget>> vistos;
    Faltas faltas;
    std::vector<std::string> mensajes;

    // Runs on each tick of the timer and handles a modal window once: it checks the texts, finds
    // an answer and schedules it. Only the active modal window is looked at, so a dialog opened
    // over another is handled first, and the outer one is recognised as seen when it becomes
    // active again.
    void mirar() {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || !w->isVisible()) return;
        for (const auto& v : vistos)
            if (v == w) return;
        // Noted before anything is answered, because the dialog stays open for further ticks until
        // its answer has run.
        vistos.emplace_back(w);
        if (std::getenv("FXPILOT_TRAZA"))
            std::fprintf(stderr, "pilot: a modal %s \"%s\"\n", nombreDe(w).c_str(),
                         u(w->windowTitle()).c_str());
        if (auto* m = qobject_cast<QMessageBox*>(w))
            mensajes.push_back(u(m->windowTitle()) + ": " + u(m->text()));
        // The first accepting answer in queue order is taken, wherever it stands. Order therefore
        // matters between answers that accept the same dialog, not between those for different
        // ones.
        auto r =
            std::find_if(esperadas.begin(), esperadas.end(), [w](const Respuesta& x) { return x.acepta(w); });
        const bool conTitulo = r == esperadas.end() || r->conTitulo;
        for (std::string& x : revisarTextos(w, conTitulo))
            faltas.push_back(std::move(x));
        // Nobody is there to close an unexpected dialog, and its modal loop would hold the run, so
        // it is rejected, or closed when it is not a QDialog. That too happens after this call has
        // returned.
        if (r == esperadas.end()) {
            faltas.push_back(
                "an unexpected dialog " + nombreDe(w) + " \"" + u(w->windowTitle()) + "\"" +
                (qobject_cast<QMessageBox*>(w) ? ": " + u(qobject_cast<QMessageBox*>(w)->text()) : ""));
            QPointer<QWidget> p(w);
            QTimer::singleShot(0, w, [p] {
                if (auto* d = qobject_cast<QDialog*>(p.data()))
                    d->reject();
                else if (p)
                    p->close();
            });
            return;
        }
        // Copied out first, since erasing the entry ends the life of what the iterator points to.
        // An answer serves one dialog; a dialog that opens twice needs two.
        auto responder = r->responder;
        esperadas.erase(r);
        // Out of this timer's call, so that a dialog the answer opens is seen too.
        QPointer<QWidget> p(w);
        QTimer::singleShot(0, w, [p, responder] {
            if (p) responder(p.data());
        });
    }
};

// Installs its own message box sink, keeping the former one, and then polls every 2 ms. The timer
// fires from nested event loops too, which is how a dialog is seen while the code that opened it
// is still waiting.
Conductor::Conductor() : d_(std::make_unique<Impl>()) {
    d_->anterior = fx::messages::install(&d_->caja);
    QObject::connect(&d_->reloj, &QTimer::timeout, [this] { d_->mirar(); });
    d_->reloj.start(2);
}

// Stops polling before the former sink returns. Conductors that overlap have to be destroyed in
// reverse order of creation, or an older sink would be put back too early.
Conductor::~Conductor() {
    d_->reloj.stop();
    fx::messages::install(d_->anterior);
}

void Conductor::esperar(Respuesta r) {
    d_->esperadas.push_back(std::move(r));
}

// The names of the answers that no dialog has taken. Any left after a step means that an expected
// dialog did not open.
std::vector<std::string> Conductor::pendientes() const {
    std::vector<std::string> v;
    for (const Respuesta& r : d_->esperadas)
        v.push_back(r.nombre);
    return v;
}

// Drops the unused answers; faults, messages and the list of handled dialogs stay.
void Conductor::olvidar() {
    d_->esperadas.clear();
}

// A modifiable reference, so the caller can add its own faults or clear the list between steps. It
// lasts as long as the Conductor.
Faltas& Conductor::faltas() {
    return d_->faltas;
}

// Title and text of the message boxes in the order they appeared, expected or not.
const std::vector<std::string>& Conductor::mensajes() const {
    return d_->mensajes;
}

// Wraps a single choice in the list form and gives it a more telling name. The file and page are
// copied, not moved, because the name still needs them afterwards.
Respuesta elegirVariables(std::string fichero, std::string pagina, std::vector<std::string> variables) {
    Respuesta r = elegirVariables(std::vector<Eleccion>{{fichero, pagina, std::move(variables)}});
    r.nombre = "the picker on " + fichero + " / " + pagina;
    return r;
}

// Goes through the choices in order inside one dialog: file, page, variables, then Button4 for
// each choice, and Button1 once at the end. The list is captured by value, since the answer runs
// long after this function has returned.
Respuesta elegirVariables(std::vector<Eleccion> elecciones) {
    Respuesta r;
    r.nombre = "the picker";
    r.acepta = [](QWidget* w) { return esDialogo(w, "MVarViewer"); };
    r.responder = [elecciones](QWidget* d) {
        auto* ficheros = d->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        auto* paginas = d->findChild<QListWidget*>(QStringLiteral("LBPaginas"));
        auto* propiedades = d->findChild<QListWidget*>(QStringLiteral("LBPropiedades"));
        for (const auto& [fichero, pagina, variables] : elecciones) {
            // Matches a part of the file's entry without regard to case. The loop runs on after a
            // match, so the last matching entry is the one selected.
            for (int i = 0; ficheros && i < ficheros->count(); ++i)
                if (ficheros->itemText(i).contains(QString::fromStdString(fichero), Qt::CaseInsensitive))
                    ficheros->setCurrentIndex(i);
            bool hay = false;
            for (int i = 0; paginas && i < paginas->count(); ++i)
                if (u(paginas->item(i)->text()) == pagina) {
                    paginas->setCurrentRow(i);
                    hay = true;
                }
            // A missing page is reported with the pages that do exist, which shows a misspelt name
            // at once; with FXPILOT_TRAZA set the list is printed in any case.
            if ((!hay || std::getenv("FXPILOT_TRAZA")) && paginas) {
                std::string lista;
                for (int i = 0; i < paginas->count(); ++i)
                    lista += " \"" + u(paginas->item(i)->text()) + "\"";
                std::fprintf(stderr, "pilot: %s page \"%s\" in the picker; it lists%s\n", hay ? "the" : "no",
                             pagina.c_str(), lista.c_str());
            }
            if (std::getenv("FXPILOT_TRAZA") && propiedades) {
                std::string lista;
                for (int i = 0; i < propiedades->count(); ++i)
                    lista += " \"" + u(propiedades->item(i)->text()) + "\"";
                std::fprintf(stderr, "pilot: the page lists%s\n", lista.c_str());
            }
            // Comes after the page is chosen, as the entries are those of the page. Every item is
            // set either way, so an earlier selection does not linger; an empty list of variables
            // selects them all.
            for (int i = 0; propiedades && i < propiedades->count(); ++i) {
                const std::string v = u(propiedades->item(i)->text());
                propiedades->item(i)->setSelected(
                    variables.empty() || std::find(variables.begin(), variables.end(), v) != variables.end());
            }
            if (QAbstractButton* b = botonDe(d, "Button4")) b->click();
        }
        if (QAbstractButton* b = botonDe(d, "Button1")) b->click();
    };
    return r;
}

// Answers a dialog by pressing a button, given by object name or caption. The optional antes runs
// first, to fill in fields or select rows. When the button is not found the dialog is rejected, so
// that it does not stay open and block the run.
Respuesta pulsar(std::string dialogo, std::string boton, std::function<void(QWidget*)> antes) {
    Respuesta r;
    r.nombre = dialogo + " / " + boton;
    r.acepta = [dialogo](QWidget* w) { return esDialogo(w, dialogo); };
    r.responder = [boton, antes](QWidget* d) {
        if (antes) antes(d);
        if (QAbstractButton* b = botonDe(d, boton))
            b->click();
        else if (auto* x = qobject_cast<QDialog*>(d))
            x->reject();
    };
    return r;
}

// Accepts a message box whose text contains the given part and presses the first button in its
// list. The cast in the answer relies on acepta having let through nothing but a QMessageBox.
Respuesta aceptarMensaje(std::string contiene) {
    Respuesta r;
    r.nombre = "a message \"" + contiene + "\"";
    r.acepta = [contiene](QWidget* w) {
        auto* m = qobject_cast<QMessageBox*>(w);
        return m != nullptr && u(m->text()).find(contiene) != std::string::npos;
    };
    r.responder = [](QWidget* w) {
        auto* m = static_cast<QMessageBox*>(w);
        if (!m->buttons().isEmpty()) m->buttons().front()->click();
    };
    return r;
}

// Rejects the dialog as the Escape key would, or closes a window that is not a QDialog. Passing
// false for conTitulo leaves its title unchecked.
Respuesta cancelar(std::string dialogo, bool conTitulo) {
    Respuesta r;
    r.nombre = dialogo + " cancelled";
    r.acepta = [dialogo](QWidget* w) { return esDialogo(w, dialogo); };
    r.responder = [](QWidget* d) {
        if (auto* x = qobject_cast<QDialog*>(d))
            x->reject();
        else
            d->close();
    };
    r.conTitulo = conTitulo;
    return r;
}

// Serves both ways of producing a file: a save dialog, and a print dialog that is turned to PDF
// output. The caller need not know which of the two will open.
Respuesta guardarEn(const std::filesystem::path& fichero) {
    Respuesta r;
    r.nombre = "the file " + fichero.filename().string();
    r.acepta = [](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        return (d && d->acceptMode() == QFileDialog::AcceptSave) || qobject_cast<QPrintDialog*>(w) != nullptr;
    };
    r.responder = [fichero](QWidget* w) {
        const QString ruta = QString::fromStdString(fichero.string());
        if (auto* p = qobject_cast<QPrintDialog*>(w)) {
            // The dialog hands its own file field to the printer when accepted.
            for (QLineEdit* e : p->findChildren<QLineEdit*>(QStringLiteral("filename")))
                e->setText(ruta);
            p->printer()->setOutputFormat(QPrinter::PdfFormat);
            p->printer()->setOutputFileName(ruta);
            p->accept();
            return;
        }
        auto* d = static_cast<QFileDialog*>(w);
        d->setDirectory(QString::fromStdString(fichero.parent_path().string()));
        // This is the object name of the field in Qt's own file dialog. It takes the bare file
        // name, since the folder has been set just before.
        if (auto* nombre = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nombre->setText(QString::fromStdString(fichero.filename().string()));
        // accept is protected in QFileDialog but public in QDialog. The call through the base is
        // virtual and still runs the file dialog's own version.
        static_cast<QDialog*>(d)->accept();
    };
    r.conTitulo = false; // Qt's own dialogs
    return r;
}

// Like guardarEn, but for a dialog that asks for a folder: the mode tells it from a dialog that
// asks for files, and the field takes the whole path.
Respuesta elegirCarpeta(const std::filesystem::path& carpeta) {
    Respuesta r;
    r.nombre = "the folder " + carpeta.string();
    r.acepta = [](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        return d && d->fileMode() == QFileDialog::Directory;
    };
    r.responder = [carpeta](QWidget* w) {
        auto* d = static_cast<QFileDialog*>(w);
        const QString ruta = QString::fromStdString(carpeta.string());
        d->setDirectory(ruta);
        if (auto* nombre = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) nombre->setText(ruta);
        static_cast<QDialog*>(d)->accept();
    };
    r.conTitulo = false;
    return r;
}

// Presses Agregar and then Aceptar, both found by object name. A dialog that Agregar opens needs
// an answer of its own in the queue.
Respuesta elegirEnergias() {
    Respuesta r;
    r.nombre = "the energy counters";
    r.acepta = [](QWidget* w) { return w->objectName() == QLatin1String("WEnergias"); };
    r.responder = [](QWidget* d) {
        if (auto* b = d->findChild<QPushButton*>(QStringLiteral("Agregar"))) b->click();
        if (auto* b = d->findChild<QPushButton*>(QStringLiteral("Aceptar"))) b->click();
    };
    return r;
}
// Selects the first row before Aceptar is pressed; with an empty list the button is pressed
// without a selection.
Respuesta elegirContador() {
    return fx::pilot::pulsar("WEnergiasIn", "Aceptar", [](QWidget* d) {
        auto* l = d->findChild<QListWidget*>(QStringLiteral("ListaVariables"));
        if (l && l->count() > 0) l->setCurrentRow(0);
    });
}

// Finds the menu by object name and the entry by its text without ampersands. False means no such
// menu or no enabled entry. The trigger runs the command at once, so when it opens a modal dialog
// this returns only after the dialog has closed.
bool elegirMenu(TFluxaraWin& w, const char* menu, const QString& entrada) {
    auto* m = w.findChild<QMenu*>(QString::fromLatin1(menu));
    if (m == nullptr) return false;
    for (QAction* a : m->actions())
        if (sinAmpersand(a->text()) == entrada && a->isEnabled()) {
            a->trigger();
            return true;
        }
    return false;
}

// Several actions may share the object name; the first enabled one is triggered, and false means
// that there was none.
bool pulsarAccion(QWidget* ventana, const char* accion) {
    for (QAction* a : ventana->findChildren<QAction*>(QString::fromLatin1(accion)))
        if (a->isEnabled()) {
            a->trigger();
            return true;
        }
    return false;
}

// Creation order does not change when a window is activated, so a position in the result keeps its
// meaning while the same windows stay open. Frames without a widget are left out.
std::vector<QWidget*> ventanas(TFluxaraWin& w) {
    std::vector<QWidget*> v;
    for (QMdiSubWindow* s : w.areaMdi()->subWindowList(QMdiArea::CreationOrder))
        if (s->widget()) v.push_back(s->widget());
    return v;
}

// Lets queued events take effect in the given number of rounds, each handling what the one before
// has posted. Objects released with deleteLater need the second call, because processEvents alone
// can leave their deletion pending until control returns to an outer event loop.
void procesar(int vueltas) {
    for (int i = 0; i < vueltas; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace fx::pilot
