#pragma once
// The view of a check grid (comms/setup/MyCug.h): a table of its cells, joined blocks as spans, the check mark
// drawn by a delegate, unavailable cells in the heading's text colour, group captions above the column captions.
// Clicks on cells and headings, Enter and the arrow keys go to the grid; each change of the grid repaints its
// rows once. Nothing can be resized by the user.

#include "comms/setup/MyCug.h"

#include <QHeaderView>
#include <QTableView>

class MyCugModel;

// A heading's words in the current language.
QString MyCugCaption(const MyCug::Caption& caption);

class MyCugView : public QTableView {
    Q_OBJECT
public:
    // The grid is not owned and must outlive the view.
    explicit MyCugView(MyCug& grid, QWidget* parent = nullptr);
    ~MyCugView() override;

    // After the grid's layout or rows changed (a set-up): rebuilds headings, sizes and spans.
    void reload();
    MyCug& grid() { return grid_; }
    // How many repaint batches the grid asked for (for tests: one per action).
    int batches() const;

signals:
    // The user changed a check.
    void checksChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MyCug& grid_;
    MyCugModel* model_;
};

// Column captions with the group captions on a second, upper row.
class MyCugHeader : public QHeaderView {
    Q_OBJECT
public:
    MyCugHeader(MyCug& grid, QWidget* parent);
    QSize sizeHint() const override;

signals:
    void headingPressed(int first, int last);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int bandHeight() const;
    MyCug& grid_;
};
