#include "views/shared/forms/celdas.h"

#include "views/shared/RutinasVista.h"

#include <QByteArray>

namespace fx::views {

bool esNumerico(const QString& texto) {
    const QByteArray b = texto.toUtf8();
    return EsNumero(b.constData(), static_cast<int>(b.size()), true);
}

QString conPunto(QString texto) {
    const qsizetype i = texto.indexOf(QLatin1Char(','));
    if (i >= 0) texto[i] = QLatin1Char('.');
    return texto;
}

} // namespace fx::views
