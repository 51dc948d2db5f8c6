#pragma once
// The numbered properties of a chart, by the numbers the chart windows use. What a number means beyond what
// the windows rely on is this chart layer's own choice; the comments say how it draws them.

namespace fx::chart {

// Integer properties (PEnset/PEnget).
inline constexpr int kSeries = 2115;          // number of series (subsets)
inline constexpr int kPuntos = 2120;          // points per series
inline constexpr int kColorEscritorio = 2320; // desk colour, 0x00BBGGRR
inline constexpr int kColorTexto = 2325;      // text colour
inline constexpr int kColorFondo = 2340;      // background colour of the plotting area
inline constexpr int kTecla = 2612;           // the key of the last key-press notification (Windows key code)
inline constexpr int kModoCursor = 2617;      // 0 no cursor
inline constexpr int kSerieCursor = 2618;     // series of the cursor point
inline constexpr int kPuntoCursor = 2619;     // point of the cursor
inline constexpr int kEjeActual = 3006;       // the y axis that the per-axis properties address
inline constexpr int kModoPuntos = 3029;      // 4: one point per series, drawn as marks
inline constexpr int kEstiloEje = 3090;       // per axis: plotting method (1 bars, 17 points, else lines)
inline constexpr int kNotificacionFlag = 3205;
inline constexpr int kHayZoom = 3283; // set by a user zoom, cleared by the window to undo it
inline constexpr int kEscalaX = 3610;      // 2: logarithmic x axis
inline constexpr int kEscalaManualX = 3615; // bit 0: 3620 is the x minimum, bit 1: 3625 the maximum
inline constexpr int kEscalaManualY = 3050; // per axis; bit 0: 3055 is the y minimum, bit 1: 3060 the maximum
inline constexpr int kEstiloBarras = 1;    // 3090: bars; 0 line, 2 points, 3 area, 17 line with points
inline constexpr int kEstiloPuntos = 2;
inline constexpr int kEstiloArea = 3;
inline constexpr int kEstiloLineaPuntos = 17;

// Text properties (PEszset/PEszget).
inline constexpr int kTitulo = 2105;
inline constexpr int kSubtitulo = 2110;
inline constexpr int kEtiquetaX = 3000;
inline constexpr int kEtiquetaY = 3005; // per axis

// Array properties (PEvset/PEvget), by element type.
inline constexpr int kEtiquetasSeries = 2125; // texts: series labels
inline constexpr int kEtiquetasPuntos = 2130; // texts: a label per point, the x labels of a chart with no x data
inline constexpr int kColoresSeries = 2190;   // int32 0x00BBGGRR per series
inline constexpr int kAnotacionCursor = 2631; // texts: the rows of the cursor annotation
inline constexpr int kTamanyoLeyenda = 2634;  // float
inline constexpr int kSeriesPorEje = 3001;    // int32: series per y axis
inline constexpr int kProporcionEjes = 3007;  // float: share of the height per y axis
inline constexpr int kDatosX = 3013;          // double, series by series (serial dates on a time axis)
inline constexpr int kDatosY = 3014;          // double, series by series
inline constexpr int kMinimoY = 3055;         // per axis: double
inline constexpr int kMaximoY = 3060;         // per axis: double
inline constexpr int kAnchoHueco = 3212;      // double: points farther apart on x are not joined
inline constexpr int kZoomMinX = 3248;        // double
inline constexpr int kZoomMaxX = 3249;        // double
inline constexpr int kColoresPunto = 3258;    // int32 per point
inline constexpr int kSinDatoY = 3268;        // double: a y of this value is not drawn
inline constexpr int kTiposPunto = 3270;      // int32 per series
inline constexpr int kTiposLinea = 3271; // int32 per series: 0 thin solid, 1 dashed, 2 dotted, 3 dash-dot,
                                         // 4 dash-dot-dot, 5 medium solid, 6 thick solid
// Annotations: one point per element of each of the five arrays. Type 38 begins a polyline, 45 continues it
// (drawn in its own colour), 25 is a mark, any other type draws nothing.
inline constexpr int kAnotacionX = 3291;     // double
inline constexpr int kAnotacionY = 3292;     // double
inline constexpr int kAnotacionColor = 3236; // int32 0x00BBGGRR
inline constexpr int kAnotacionEje = 3002;   // int32: y axis
inline constexpr int kAnotacionTipo = 3246;  // int32
inline constexpr int kAnotacionInicio = 38;
inline constexpr int kAnotacionSigue = 45;
inline constexpr int kAnotacionMarca = 25;
// Horizontal lines: values, labels, line codes (those of 3271; 7 label only), colours.
inline constexpr int kLineasHValor = 3213;
inline constexpr int kLineasHEje = 3003; // the y axis each horizontal line belongs to
inline constexpr int kLineasHTexto = 3214;
inline constexpr int kLineasHTipo = 3216;
inline constexpr int kLineasHColor = 3217;
// Vertical lines and x labels: positions, labels ("|" and one letter, then the text), line codes, colours.
inline constexpr int kLineasVPosicion = 3218;
inline constexpr int kLineasVTexto = 3219;
inline constexpr int kLineasVTipo = 3221;
inline constexpr int kLineasVColor = 3222;
inline constexpr int kSoloEtiqueta = 7;
inline constexpr int kLineaSubtitulo = 2630; // texts: one line under the titles, cells split at "|"
inline constexpr int kSeriesVisibles = 3080; // int32: the series drawn; empty draws all
inline constexpr int kMinimoX = 3620;        // double
inline constexpr int kMaximoX = 3625;        // double
inline constexpr int kZoomMinY = 3284;   // double
inline constexpr int kZoomMaxY = 3285;   // double
inline constexpr int kSinDatoX = 3656;   // double: an x of this value is not drawn

// Notification codes the chart sends its parent.
inline constexpr int kNotificaCursor = 3953;  // the cursor moved (2618, 2619)
inline constexpr int kNotificaDobleClic = 3955; // double click on a data point (2618, 2619 updated)
inline constexpr int kNotificaPulsado = 3956; // left button pressed on the chart
inline constexpr int kNotificaSoltado = 3957; // left button released
inline constexpr int kNotificaZoom = 3966;    // the user zoomed (3283 set, 3248/3249/3284/3285 hold it)
inline constexpr int kNotificaBotonDerecho = 3968;
inline constexpr int kNotificaImagen = 3961; // the chart rebuilt its image by itself (a resize)
inline constexpr int kNotificaTecla = 3976; // a key was pressed, its code in 2612

// The file name of the chart library in the program folder.
inline constexpr const char* kLibreria = "Fluxchart.so";

// The object type of PEcreate.
inline constexpr int kTipoGrafico = 304;

} // namespace fx::chart
