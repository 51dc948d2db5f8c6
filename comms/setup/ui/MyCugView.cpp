/*
 * Shows a check grid as a table and turns clicks and keys into calls on it. The grid holds all the
 * state: the model keeps no copy and asks it whenever the view paints. Input goes from the view or
 * its header to the grid, whose onChanged callback comes back through the model as a repaint, and
 * the view then emits checksChanged. Spans, widths and heights are copied into the view, so
 * reload() has to follow each change of the layout or the number of rows.
 */
#include "comms/setup/ui/MyCugView.h"

#include "comms/setup/MyCug.h"
#include "comms/shell/DialmarkDialogs.h"
#include "comms/shell/FormatText.h"

#include <QAbstractTableModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

// The model passes a cell's two states to the delegate under these roles; they lie above
// Qt::UserRole, clear of the roles Qt itself asks for.
constexpr int kCheckedRole = Qt::UserRole + 1;
constexpr int kUnavailableRole = Qt::UserRole + 2;

class CheckDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect;
        // Tested first and left at once, so an unavailable cell shows neither focus frame nor
        // tick, even when it is checked.
        if (index.data(kUnavailableRole).toBool()) {
            p->fillRect(r, option.palette.color(QPalette::WindowText));
            return;
        }
        p->fillRect(r, option.palette.color(QPalette::Base));
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
            // A one-pixel pen draws one pixel beyond the rectangle's width and height, so right
            // and bottom move in by 2 against 1 at left and top. In a cell 20 wide the frame
            // covers pixels 1 to 18, with one free on each side.
            p->drawRect(r.adjusted(1, 1, -2, -2));
        }
        if (!index.data(kCheckedRole).toBool())
            return;
        // A tick, centred in the cell or block.
        const int s = std::min({r.width(), r.height(), 16}) - 4;
        // The size is capped: a block of 100 by 20 gives min(100, 20, 16) - 4 = 12. QRectF keeps
        // half pixels, where QRect::center() would round down and shift the tick.
        const QPointF c = QRectF(r).center();
        QPainterPath tick;
        // With a size of 12 the stroke starts 6 left of the centre, drops to 1.5 left and 4.8
        // below, then rises to 6 right and 4.8 above.
        tick.moveTo(c.x() - s / 2.0, c.y());
        tick.lineTo(c.x() - s / 8.0, c.y() + s / 2.5);
        tick.lineTo(c.x() + s / 2.0, c.y() - s / 2.5);
        // The painter is used for the other cells too, so the antialiasing and the thick pen must
        // not stay on it.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(option.palette.color(QPalette::Text), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawPath(tick);
        p->restore();
    }
};

} // namespace

// A nameless caption is its text with an empty name filled in, trimmed of the gap this leaves.
// Otherwise the translated text and the literal one are joined with no space between; a `textId`
// of 0 means the literal alone.
QString MyCugCaption(const MyCug::Caption& c) {
    if (c.nameless)
        return QString::fromStdString(FormatText(c.textId, {std::string()})).trimmed();
    return c.textId ? dmui::text(c.textId) + QString::fromStdString(c.text) : QString::fromStdString(c.text);
}

// Reads straight from the grid, which must therefore outlive it. Roles other than the two above
// get an empty value, so the delegate alone decides how a cell looks.
class MyCugModel : public QAbstractTableModel {
public:
    explicit MyCugModel(MyCug& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : grid_.rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid_.layout().columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == kCheckedRole)
            return grid_.isCheckedCell(index.column(), index.row());
        if (role == kUnavailableRole)
            return grid_.isUnavailable(index.column(), index.row());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role == Qt::TextAlignmentRole)
            return o == Qt::Vertical ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
        if (role != Qt::DisplayRole)
            return {};
        if (o == Qt::Horizontal) {
            const auto& captions = grid_.layout().columnCaptions;
            return section < int(captions.size()) ? MyCugCaption(captions[size_t(section)]) : QString();
        }
        const MyCug::RowLabel& l = grid_.rowLabel(section);
        QString t = dmui::text(l.textId);
        // A negative number means that the label has none; 0 is still written. A text "Row" with
        // number 5 gives "Row 5".
        if (l.number >= 0)
            t += QLatin1Char(' ') + QString::number(l.number);
        return t;
    }
    // Enabled is enough for Qt to accept a cell as the current one; without the selectable flag it
    // can never be selected.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    // Reports the whole width of the rows in a single signal, so one change of the grid counts as
    // one batch however many cells it touched.
    void rowsChanged(int first, int last) {
        ++batches;
        emit dataChanged(index(first, 0), index(last, std::max(0, columnCount() - 1)));
        emit headerDataChanged(Qt::Vertical, first, last);
    }
    void reset() {
        beginResetModel();
        endResetModel();
    }
    int batches = 0;

private:
    MyCug& grid_;
};

// --- header

MyCugHeader::MyCugHeader(MyCug& grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), grid_(grid) {
    setSectionsClickable(true);
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
}

int MyCugHeader::bandHeight() const { return 25; }

QSize MyCugHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(bandHeight() * grid_.layout().headingRows);
    return s;
}

// With two heading rows the column caption keeps to the lower band: in a section 50 high, bottom()
// is 49 and the top becomes 49 - 25 + 1 = 25. The upper band is left for paintEvent().
void MyCugHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QRect lower = rect;
    if (grid_.layout().headingRows > 1)
        lower.setTop(rect.bottom() - bandHeight() + 1);
    QHeaderView::paintSection(painter, lower, logicalIndex);
}

// The base class paints first, since a second painter may not be open on the viewport at the same
// time. Positions are viewport coordinates, so the bands scroll with their columns. With columns
// 60 wide, unscrolled, a group of columns 2 to 4 spans x from 120 to 300.
void MyCugHeader::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    if (grid_.layout().headingRows < 2)
        return;
    QPainter p(viewport());
    for (const MyCug::Group& g : grid_.layout().groups) {
        const int x0 = sectionViewportPosition(g.first);
        const int x1 = sectionViewportPosition(g.last) + sectionSize(g.last);
        const QRect band(x0, 0, x1 - x0, bandHeight());
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = band;
        opt.text = MyCugCaption(g.caption);
        opt.textAlignment = Qt::AlignCenter;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
}

// The base class is not called, so its own press handling, such as sectionPressed, does not run. A
// press in the upper band stands for the whole group: with a group of columns 2 to 4, pressing
// above column 3 emits (2, 4) and pressing its own caption emits (3, 3). A column outside the
// groups emits itself in either band.
void MyCugHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int column = logicalIndexAt(event->position().toPoint());
    if (column < 0)
        return;
    int first = column, last = column;
    if (grid_.layout().headingRows > 1 && event->position().y() < bandHeight())
        for (const MyCug::Group& g : grid_.layout().groups)
            if (column >= g.first && column <= g.last)
                first = g.first, last = g.last;
    emit headingPressed(first, last);
}

// --- view

MyCugView::MyCugView(MyCug& grid, QWidget* parent) : QTableView(parent), grid_(grid) {
    model_ = new MyCugModel(grid, this);
    auto* header = new MyCugHeader(grid, this);
    setHorizontalHeader(header);
    setModel(model_);
    setItemDelegate(new CheckDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsClickable(true);
    verticalHeader()->setHighlightSections(false);
    setCornerButtonEnabled(false);
    // Plain assignment: the grid reports to one view at a time, and a second view on the same grid
    // would take the callback over.
    grid_.onChanged = [this](int first, int last) { model_->rowsChanged(first, last); };
    connect(header, &MyCugHeader::headingPressed, this, [this](int first, int last) {
        grid_.columnHeadingClick(first, last);
        emit checksChanged();
    });
    // Rows have no groups, so the stock header's signal is enough; the columns need their own
    // signal to carry a range.
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this](int row) {
        grid_.rowHeadingClick(row);
        emit checksChanged();
    });
    reload();
}

// The callback captures this view, and the grid lives longer; left in place, the next change would
// call into a destroyed object.
MyCugView::~MyCugView() { grid_.onChanged = nullptr; }

int MyCugView::batches() const { return model_->batches; }

// The model is reset first so that the view knows the new row and column counts before sizes and
// spans are set. Old spans are cleared because they belong to the previous blocks.
void MyCugView::reload() {
    model_->reset();
    clearSpans();
    const MyCug::Layout& l = grid_.layout();
    // Stops at the shorter of the two, so a column without a listed width keeps the one it has.
    for (int c = 0; c < l.columns && c < int(l.columnWidths_px.size()); ++c)
        setColumnWidth(c, l.columnWidths_px[size_t(c)]);
    if (l.rowHeight_px > 0)
        verticalHeader()->setDefaultSectionSize(l.rowHeight_px);
    verticalHeader()->setFixedWidth(l.rowHeadingWidth_px);
    // The 25 has to match MyCugHeader::bandHeight(), by which the bands are painted and presses
    // are told apart.
    horizontalHeader()->setFixedHeight(25 * l.headingRows);
    // Walks each row block by block; `first` and `last` are inclusive. With a block of columns 1
    // to 3, column 0 gets no span, column 1 gets one of width 3 and the walk goes on at 4. A block
    // must end at or after the column asked for, or the loop would not advance.
    for (int r = 0; r < grid_.rowCount(); ++r)
        for (int c = 0; c < l.columns;) {
            const MyCug::Block b = grid_.blockOf(c, r);
            if (b.last > b.first)
                setSpan(r, b.first, 1, b.last - b.first + 1);
            c = b.last + 1;
        }
    horizontalHeader()->viewport()->update();
}

void MyCugView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // The current cell is the first of its block, because that is where the span sits. It is set
    // before the click is passed on, and the base class is left out, so Qt starts no selection or
    // drag.
    setCurrentIndex(model_->index(index.row(), grid_.blockOf(index.column(), index.row()).first));
    grid_.cellClick(index.column(), index.row());
    emit checksChanged();
}

void MyCugView::keyPressEvent(QKeyEvent* event) {
    MyCug::Key k;
    switch (event->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: k = MyCug::Key::Enter; break;
    case Qt::Key_Left: k = MyCug::Key::Left; break;
    case Qt::Key_Right: k = MyCug::Key::Right; break;
    case Qt::Key_Up: k = MyCug::Key::Up; break;
    case Qt::Key_Down: k = MyCug::Key::Down; break;
    default: QTableView::keyPressEvent(event); return;
    }
    QModelIndex cur = currentIndex();
    // Without a current cell the keys start from the top left one.
    int column = cur.isValid() ? cur.column() : 0, row = cur.isValid() ? cur.row() : 0;
    // After an arrow key the view moves to `column` and `row` as they stand after this call,
    // unless the row lies outside the grid. Enter leaves the current cell alone and reports a
    // change of checks instead.
    grid_.key(k, column, row);
    if (k == MyCug::Key::Enter)
        emit checksChanged();
    else if (row >= 0 && row < grid_.rowCount())
        setCurrentIndex(model_->index(row, column));
}
