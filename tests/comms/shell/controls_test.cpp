/*
 * Checks the shell's own controls on real Qt widgets: the list box over its row store, the picture
 * button, the menu, the layouts, the phasor drawing and the main dialog's base class. The tests
 * drive a control as a user or caller would, then read back model cells, pixels or geometry and
 * compare them with numbers worked out from small inputs. The last test puts several controls into
 * one window and saves screenshots. Two settings outlive the controls and are shared between
 * tests: the program folder, set before pictures are loaded by id, and the layout metrics, set
 * before anything is measured.
 */
#include "comms/shell/CGenericListBox.h"
#include "comms/shell/CImageButton.h"
#include "comms/shell/CVelmoraMenu.h"
#include "comms/shell/DialmarkPictures.h"
#include "comms/shell/DialmarkWindows.h"
#include "comms/shell/XCArrowsCtrl.h"
#include "comms/shell/XCLayout.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <numbers>

namespace {

// Row type for the list tests. Column 0 gives the name and any other column the size in decimal
// digits; the image index is the same for every row, so pictures play no part in these tests.
struct FileRow {
    std::string name;
    int size;
    std::string GetText(int column) const { return column == 0 ? name : std::to_string(size); }
    int GetImage() const { return 0; }
};

// Builds the store on the heap, so a caller that passes it on with SetData(store, true) gives it
// away and must not delete it. The rows come in an order that neither column sorts to, which makes
// each sort visible.
CObjectListBoxData<FileRow>* fileStore() {
    auto* data = new CObjectListBoxData<FileRow>(true, true);
    // The number after the title is the column's share of the viewport width in percent; the 0 of
    // the second column means it takes whatever is left.
    data->AddColumn("File", 60, [](const FileRow& a, const FileRow& b) { return a.name <= b.name; }, 0);
    data->AddColumn("Size", 0, [](const FileRow& a, const FileRow& b) { return a.size <= b.size; }, 1);
    // The byte E9 is an accented e in Windows-1252 but not valid UTF-8 on its own, so the name
    // reads correctly only if the list converts it.
    for (auto [n, s] : {std::pair{"W0512.STD", 512}, {"E0101.EVE", 64}, {"W0513.STD", 2048}, {"Caf\xE9.TXT", 8}})
        data->rows.push_back(new FileRow{n, s});
    return data;
}

QString cell(const CGenericListBox& list, int row, int column) {
    return list.model()->index(row, column).data().toString();
}

// The fatal assertions leave only this helper: after a failed save the test is marked as failed,
// but the calling test goes on.
void saveShot(QWidget& w, const char* name) {
    const auto dir = std::filesystem::path(FXTEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromStdString((dir / name).string())));
}

// The table is indexed by row first, px[y][x], while setPixel takes x first. Key pixels lie at
// (0,0), (1,1) and (1,2), so a derived picture can be checked both where something is drawn over
// the key and where nothing is.
QImage testPicture() {
    // 3 x 3: magenta key, red, white / green, key, blue / black, key, grey.
    QImage img(3, 3, QImage::Format_RGB32);
    const QRgb k = qRgb(255, 0, 255);
    const QRgb px[3][3] = {{k, qRgb(200, 0, 0), qRgb(255, 255, 255)},
                           {qRgb(0, 200, 0), k, qRgb(0, 0, 200)},
                           {qRgb(0, 0, 0), k, qRgb(100, 100, 100)}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            img.setPixel(x, y, px[y][x]);
    return img;
}

} // namespace

// The list must be shown before widths are checked, since columns are fitted to the viewport.
// Sorting goes through real clicks on the header, and the later search relies on the order the
// last click left.
TEST(GenericListBox, ShowsTheStoreSortsOnHeaderClicksAndFindsByTyping) {
    CGenericListBox list;
    list.resize(400, 200);
    list.SetData(fileStore(), true);
    list.SetupColumns(true);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_EQ(list.model()->rowCount(), 4);
    EXPECT_EQ(cell(list, 3, 0), QString::fromUtf8("Caf\xC3\xA9.TXT")); // Windows-1252 shown as text
    const int width = list.viewport()->width();
    // The share is rounded down and the second column takes the remainder, so the two fill the
    // viewport exactly: 398 px would give 238 and 160.
    EXPECT_EQ(list.columnWidth(0), width * 60 / 100);
    EXPECT_EQ(list.columnWidth(1), width - width * 60 / 100);

    // Mouse events go to the header's viewport, so the point is in its coordinates: 5 px inside
    // the section's left edge, at half height.
    auto clickHeader = [&](int section) {
        QHeaderView* h = list.horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
    };
    clickHeader(1);
    EXPECT_EQ(cell(list, 0, 0), QString::fromUtf8("Caf\xC3\xA9.TXT"));
    EXPECT_EQ(cell(list, 3, 1), QStringLiteral("2048"));
    // A second click on the same column turns the order round, so 2048 moves from the last row to
    // the first. The click on column 0 below starts ascending again.
    clickHeader(1);
    EXPECT_EQ(cell(list, 0, 1), QStringLiteral("2048"));
    clickHeader(0);
    EXPECT_EQ(cell(list, 1, 0), QStringLiteral("E0101.EVE"));

    // Sorted by name, the rows are now the accented one, E0101, W0512 and W0513. The search
    // therefore has to pass W0512 and stop at row 3; the Q afterwards matches nothing and must
    // leave the current row alone.
    list.setCurrentIndex(list.model()->index(0, 0));
    list.keyboardSearch(QStringLiteral("W0513"));
    EXPECT_EQ(list.currentIndex().row(), 3);
    list.keyboardSearch(QStringLiteral("Q"));
    EXPECT_EQ(list.currentIndex().row(), 3);

    // Resizing refits; a list without a store shows nothing.
    list.resize(600, 200);
    QApplication::processEvents();
    EXPECT_EQ(list.columnWidth(0), list.viewport()->width() * 60 / 100);
    list.SetData(nullptr, false);
    EXPECT_EQ(list.model()->rowCount(), 0);
}

// Rows pushed straight into the store are not seen by the list: the model keeps the count of 4
// until UpdateItemCount makes it 5. The second half checks that the store's link back to its list
// follows SetData.
TEST(GenericListBox, StoreKeepsAnItemCountUntilUpdated) {
    CGenericListBox list;
    auto* data = fileStore();
    list.SetData(data, true);
    list.SetupColumns(false);
    data->rows.push_back(new FileRow{"NEW.STD", 1});
    EXPECT_EQ(list.model()->rowCount(), 4);
    data->UpdateItemCount(false);
    EXPECT_EQ(list.model()->rowCount(), 5);
    // Another store detaches the first, which the list deletes as it owned it.
    CObjectListBoxData<FileRow> other(false, false);
    // This store lives on the stack, so it is passed with false: the list must not delete it.
    list.SetData(&other, false);
    EXPECT_EQ(other.List(), &list);
    // Detached before the end of the test because the store was declared after the list and is
    // destroyed first.
    list.SetData(nullptr, false);
    EXPECT_EQ(other.List(), nullptr);
}

// With two pictures given, the disabled one is derived: a pixel that is not key colour turns grey
// and also puts white one pixel to the right and below. That white stays only where the picture
// has key colour, as at (1,2).
TEST(ImageButton, KeyColourAndGreyedPicture) {
    CImageButton button;
    const QRgb face = button.palette().color(QPalette::Button).rgb();
    ASSERT_TRUE(button.SetBitmaps(testPicture(), testPicture()));
    for (const QImage* img : {&button.Normal(), &button.Pressed()}) {
        EXPECT_EQ(img->pixel(0, 0), face);
        EXPECT_EQ(img->pixel(1, 1), face);
        EXPECT_EQ(img->pixel(1, 0), qRgb(200, 0, 0));
    }
    const QImage& d = button.Disabled();
    // The sum of the channels wraps at 256 before the division, so brighter is not always lighter.
    // Red 200 gives 200 / 3 + 120 = 186, white 765 % 256 = 253 gives 204, and (100,100,100) with
    // 300 % 256 = 44 gives 134. The result stays between 120 and 205.
    auto grey = [](int r, int g, int b) {
        const int v = ((r + g + b) % 256) / 3 + 120;
        return qRgb(v, v, v);
    };
    EXPECT_EQ(d.pixel(0, 0), face);
    EXPECT_EQ(d.pixel(1, 0), grey(200, 0, 0));
    EXPECT_EQ(d.pixel(2, 0), grey(255, 255, 255));
    EXPECT_EQ(d.pixel(0, 1), grey(0, 200, 0));
    EXPECT_EQ(d.pixel(2, 1), grey(0, 0, 200)); // the red's white offset, painted over by its own grey
    EXPECT_EQ(d.pixel(1, 1), face); // only the key pixel (0, 0) stands before it
    EXPECT_EQ(d.pixel(0, 2), grey(0, 0, 0));
    EXPECT_EQ(d.pixel(1, 2), qRgb(255, 255, 255)); // offset of the green (0,1)
    EXPECT_EQ(d.pixel(2, 2), grey(100, 100, 100));

    // A disabled picture of its own loses the key colour too, and is not derived.
    CImageButton three;
    ASSERT_TRUE(three.SetBitmaps(testPicture(), testPicture(), testPicture()));
    EXPECT_EQ(three.Disabled().pixel(0, 0), face);
    EXPECT_EQ(three.Disabled().pixel(1, 0), qRgb(200, 0, 0));

    button.setEnabled(false);
    // Compared by address: CurrentPicture hands out the button's own picture for the state, not a
    // copy.
    EXPECT_EQ(&button.CurrentPicture(), &button.Disabled());
    button.setEnabled(true);
    EXPECT_EQ(&button.CurrentPicture(), &button.Normal());
    // The first normal picture keeps the key colour for later ones.
    QImage other(2, 2, QImage::Format_RGB32);
    other.fill(qRgb(255, 0, 255));
    // The corner is deliberately not magenta here. Had the key been read again from this picture's
    // corner, (0,0) would turn into the face colour and (1,1) stay magenta.
    other.setPixel(0, 0, qRgb(1, 2, 3));
    button.SetBitmaps(other);
    EXPECT_EQ(button.Normal().pixel(1, 1), face);
    EXPECT_EQ(button.Normal().pixel(0, 0), qRgb(1, 2, 3));
}

// Picture, gap and caption are centred as one block along the layout's direction, and each on its
// own across it. Layout 0: 16 + 5 + 40 = 61, (100 - 61) / 2 = 19 for the picture and 19 + 16 + 5 =
// 40 for the caption. Layout 2 stacks them: 16 + 5 + 14 = 35, (40 - 35) / 2 = 2, caption at 23.
// Layouts 1 and 3 swap the order.
TEST(ImageButton, PlacementOfPictureAndCaption) {
    struct Case {
        int layout, gap;
        QSize caption;
        QRect picture, text;
    };
    const QSize button(100, 40), pic(16, 16);
    const Case cases[] = {
        {0, 5, QSize(40, 14), QRect(19, 12, 16, 16), QRect(40, 13, 40, 14)},
        {1, 5, QSize(40, 14), QRect(64, 12, 16, 16), QRect(19, 13, 40, 14)},
        {2, 5, QSize(40, 14), QRect(42, 2, 16, 16), QRect(30, 23, 40, 14)},
        {3, 5, QSize(40, 14), QRect(42, 21, 16, 16), QRect(30, 2, 40, 14)},
        {0, 5, QSize(), QRect(42, 12, 16, 16), QRect()}, // no caption: centred, no gap
    };
    for (const auto& c : cases) {
        const auto p = PlaceImageButton(button, pic, c.caption, c.layout, c.gap);
        EXPECT_EQ(p.picture, c.picture) << c.layout;
        // Without a caption only the picture's place is defined by the test; the caption rectangle
        // is left unchecked.
        if (!c.caption.isEmpty()) {
            EXPECT_EQ(p.caption, c.text) << c.layout;
        }
    }
    // A missing picture id leaves a button with its caption only.
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    CImageButton b;
    b.SetText(2, QStringLiteral("OK"));
    b.SetText(1, QStringLiteral("ignored"));
    EXPECT_EQ(b.text(), QStringLiteral("OK"));
    // An unknown id answers false and leaves the normal picture null; the caption set before is
    // not touched by this.
    EXPECT_FALSE(b.LoadBitmaps(99999));
    EXPECT_TRUE(b.Normal().isNull());
    EXPECT_TRUE(b.LoadBitmaps(158));
    EXPECT_EQ(b.Normal().size(), QSize(16, 16));
    fx::files::setProgramFolder("");
}

// The width is the larger of the width so far and the text plus 29 px: 100 + 29 = 129 wins over 0
// but not over 200. It therefore only grows as items are set.
TEST(VelmoraMenu, WidthHeightAndGreyedIcons) {
    EXPECT_EQ(MenuWidthFor(0, 100), 129);
    EXPECT_EQ(MenuWidthFor(200, 100), 200);
    CVelmoraMenu menu;
    const QString text = QStringLiteral("Download the device's files");
    // With VelmoraByCommand the first argument is a command id rather than a position. No item has
    // id 51 yet, so one is added; the call further down finds it, gives it id 52 and returns the
    // same action.
    QAction* a = menu.SetItem(51, VelmoraByCommand | VelmoraGrayed, 51, text, testPicture());
    EXPECT_EQ(menu.MenuWidth(), menu.fontMetrics().horizontalAdvance(text) + 29);
    EXPECT_FALSE(a->isEnabled());
    const QRgb bg = menu.palette().color(QPalette::Window).rgb();
    // Converted because QImage compares the pixel format as well as the pixels.
    const QImage disabled = a->icon().pixmap(QSize(3, 3), QIcon::Disabled).toImage().convertToFormat(QImage::Format_RGB32);
    // The key colour must become the menu's background before the grey version is derived, or
    // magenta would be greyed like any other colour.
    const QImage want = DeriveMenuDisabled(ReplaceColour(testPicture(), qRgb(255, 0, 255), bg), bg,
                                           menu.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(disabled, want);
    // The same id again replaces the item; a short text leaves the width.
    const int width = menu.MenuWidth();
    EXPECT_EQ(menu.SetItem(51, VelmoraByCommand, 52, QStringLiteral("x"), QImage()), a);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_EQ(menu.MenuWidth(), width);
    EXPECT_EQ(menu.ItemById(52), a);
    EXPECT_EQ(menu.actions().size(), 1);
    auto* sub = new CVelmoraMenu(&menu);
    sub->SetItem(60, 0, 60, QStringLiteral("Sub"), QImage());
    // Here 0 is a position, the first item. The submenu is a child of the menu, which deletes it.
    menu.AttachSubMenu(0, sub);
    EXPECT_EQ(menu.actions().front()->menu(), sub);
}

namespace {

// Sets the static metrics that XCLayout measures with. They stay in force after the object is
// gone, and one test leaves a taller text behind, so each layout test creates one of these first.
struct Metrics96 {
    Metrics96() {
        XCLayoutMetrics m;
        m.textHeight = 14;
        XCLayout::SetMetrics(m);
    }
};

} // namespace

// A negative size is millimetres and a positive one a share of what the fixed sizes leave. At 96
// px to the inch, 110 mm is 415.7, rounded to 416, and 10 mm is 38; the remaining 378 px split
// into 189 each.
TEST(BoxLayout, MillimetresAndShares) {
    Metrics96 metrics;
    QWidget parent;
    QWidget a(&parent), b(&parent), c(&parent);
    XCVerticalLayout v(&parent);
    v.AddWindow(&a, -10);
    v.AddWindow(&b, 50);
    v.AddWindow(&c, 50);
    const int h = XCLayout::MmToPixels(110, true);
    EXPECT_EQ(h, 416);
    v.Arrange(QRect(0, 0, 200, h));
    EXPECT_EQ(a.geometry(), QRect(0, 0, 200, 38));
    EXPECT_EQ(b.geometry(), QRect(0, 38, 200, 189));
    EXPECT_EQ(c.geometry(), QRect(0, 227, 200, 189));

    // Size code 0: a space of 0 mm, and a nested layout at its preferred size.
    QWidget d(&parent), e(&parent);
    XCHoritzontalLayout row(&parent);
    auto* inner = new XCHoritzontalLayout(&parent);
    inner->AddWindow(&e, -20);
    row.AddSpace(0);
    row.AddLayout(inner, 0);
    row.AddWindow(&d, 100);
    // The nested row wants 20 mm, 76 px, and starts at x = 10 since the space of 0 takes nothing.
    // The 100 share then gets 300 - 76 = 224 px from x = 86.
    row.Arrange(QRect(10, 10, 300, 30));
    EXPECT_EQ(e.geometry(), QRect(10, 10, 76, 30));
    EXPECT_EQ(d.geometry(), QRect(86, 10, 224, 30));
}

// Named codes count down from kLayoutNamed, and the same code means one thing as a spacing and
// another as a control height. The -5 in the table is plain millimetres: 5 mm is 18.9 px, rounded
// to 19.
TEST(BoxLayout, NamedSpacingsAndControlHeights) {
    Metrics96 metrics;
    const int n = kLayoutNamed;
    const std::pair<int, QSize> spacing[] = {
        {n, QSize(8, 8)},      {n - 1, QSize(4, 4)},   {n - 2, QSize(15, 15)}, {n - 3, QSize(8, 8)},
        {n - 4, QSize(38, 38)}, {n - 5, QSize(19, 19)}, {n - 6, QSize(0, 1)},   {-5, QSize(19, 19)},
    };
    for (const auto& [code, size] : spacing)
        EXPECT_EQ(XCLayout::GetSpacing(code), size) << code;
    EXPECT_EQ(XCLayout::GetSpacing(n - 7).height(), 15);
    const std::pair<int, int> heights[] = {{n, 28}, {n - 1, 14}, {n - 2, 37}, {n - 3, 28},
                                           {n - 4, 22}, {n - 5, 24}, {n - 6, 20}};
    for (const auto& [code, height] : heights)
        EXPECT_EQ(XCLayout::GetControlSize(code).height(), height) << code;
    // Heights follow the metrics in force at the call, but not one for one: with text 8 px taller,
    // the first code goes from 28 to 30 and the sixth from 24 to 26.
    XCLayoutMetrics big;
    big.textHeight = 22;
    XCLayout::SetMetrics(big);
    EXPECT_EQ(XCLayout::GetControlSize(n).height(), 30);
    EXPECT_EQ(XCLayout::GetControlSize(n - 5).height(), 26);
}

TEST(BoxLayout, PreferredSizeOfAFramedRow) {
    Metrics96 metrics;
    QWidget parent;
    QWidget frame(&parent), a(&parent), b(&parent);
    XCHoritzontalLayout row(&parent);
    row.SetFrame(&frame, kLayoutNamed - 3, true); // inset half of (e, e): 8 px
    row.AddWindow(&a, -10);                       // 38 px
    row.AddSpace(kLayoutNamed);                   // (d, d): 8 px
    auto* nested = new XCVerticalLayout(&parent);
    nested->AddWindow(&b, -5); // 19 px high
    row.AddLayout(nested, 100);
    // Width: 2 x 8 + 38 + 8 + the nested layout's width (0); height: caption 14 + 2 x 2, bottom 8, nested 19 + 2.
    EXPECT_EQ(nested->GetPreferredSize(), QSize(0, 21));
    EXPECT_EQ(row.GetPreferredSize(), QSize(62, 18 + 8 + 21));
    // The frame comes out one pixel wider and taller than the rectangle given, while the content
    // is inset from the rectangle itself: 18 px at the top and 8 px on the other sides.
    row.Arrange(QRect(0, 0, 200, 100));
    EXPECT_EQ(frame.geometry(), QRect(0, 0, 201, 101));
    EXPECT_EQ(a.geometry(), QRect(8, 18, 38, 100 - 18 - 8));
}

// Colours are probed at single pixels on the centre row, so the positions follow from the 216 px
// size. The empty drawing is sampled every 9 px to show that nothing appears before axes or arrows
// are asked for.
TEST(PhasorDiagram, ArrowLengthAxesAndLabels) {
    XCArrowsCtrl ctrl;
    ctrl.style.background = Qt::white;
    const QImage empty = ctrl.Render(QSize(216, 216));
    EXPECT_EQ(empty.pixel(108, 108), qRgb(255, 255, 255));
    for (int y = 0; y < 216; y += 9)
        for (int x = 0; x < 216; x += 9)
            ASSERT_EQ(empty.pixel(x, y), qRgb(255, 255, 255));
    ctrl.style.showAxes = true;
    const QImage axes = ctrl.Render(QSize(216, 216));
    EXPECT_EQ(axes.pixel(150, 108), qRgb(0, 0, 0)); // the horizontal axis
    EXPECT_EQ(axes.pixel(150, 150), qRgb(255, 255, 255));
    // The axis runs along the same row as an arrow at angle 0 and would colour the pixels probed
    // beyond its tip.
    ctrl.style.showAxes = false;

    auto arrow = std::make_unique<XCArrowsCtrl::CArrow>();
    arrow->magnitude = 230;
    arrow->angle = 0;
    arrow->colour = Qt::red;
    ctrl.arrows.push_back(std::move(arrow));
    const QImage one = ctrl.Render(QSize(216, 216));
    // Square 200 at (8, 8), centre 108: the full-scale tip is 0.9 x 100 px from it.
    EXPECT_EQ(one.pixel(150, 108), qRgb(255, 0, 0));
    EXPECT_EQ(one.pixel(197, 108), qRgb(255, 0, 0));
    EXPECT_EQ(one.pixel(200, 108), qRgb(255, 255, 255));
    // The tip moves to 108 + 90 x 230 / 460 = 153, so 152 is still red and 156 is background.
    ctrl.style.fullScale = 460; // half the length
    const QImage half = ctrl.Render(QSize(216, 216));
    EXPECT_EQ(half.pixel(152, 108), qRgb(255, 0, 0));
    EXPECT_EQ(half.pixel(156, 108), qRgb(255, 255, 255));

    // The label goes to the side the arrow points to, clear of its line. To the left its corner is
    // at 100 - 20 - 1 = 79, upwards at 100 - 10 - 1 = 89. The limits matter: 0 counts as up, 90
    // and 270 as right, and -45 gives the same as 315.
    const QPoint tip(100, 100);
    const QSize label(20, 10);
    const std::pair<double, QPoint> labels[] = {{0, QPoint(100, 89)},      {45, QPoint(100, 89)},
                                                {135, QPoint(79, 89)},     {225, QPoint(79, 100)},
                                                {315, QPoint(100, 100)},   {-45, QPoint(100, 100)},
                                                {90, QPoint(100, 89)},     {270, QPoint(100, 100)}};
    for (const auto& [deg, at] : labels)
        EXPECT_EQ(PhasorLabelPosition(tip, label, deg * std::numbers::pi / 180, 3), at) << deg;
    EXPECT_TRUE(ctrl.Render(QSize(0, 0)).isNull());
}

// The counter tells the two ways out apart: it stands at 1 after Escape and one close, so Escape
// did not even ask. A refused close returns false and leaves the dialog visible.
TEST(MainDialogBase, EscapeDoesNothingAndCloseAsks) {
    struct Dlg : CApplicationMainDlg {
        bool allow = false;
        int asked = 0;
        bool CanClose() override {
            ++asked;
            return allow;
        }
    } dlg;
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.close());
    EXPECT_EQ(dlg.asked, 1);
    EXPECT_TRUE(dlg.isVisible());
    dlg.allow = true;
    EXPECT_TRUE(dlg.close());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST(ControlsScreenshots, ButtonsMenuListAndPhasors) {
    fx::files::setProgramFolder(FXTEST_BIN_DIR);
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* buttons = new QHBoxLayout;
    for (int layout = 0; layout < 4; ++layout) {
        auto* b = new CImageButton;
        b->SetText(2, QStringLiteral("Layout %1").arg(layout));
        b->SetLayout(layout);
        b->LoadBitmaps(layout % 2 ? 150 : 158);
        b->setEnabled(layout != 3);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    auto* border = new CListBorder(&window);
    border->setWindowTitle(QStringLiteral("Files in the device"));
    border->setMinimumHeight(140);
    auto* list = new CGenericListBox(&window);
    list->SetData(fileStore(), true);
    list->SetupColumns(true);
    // Sorts by size through the store, as a header click would, so that the screenshot shows a
    // sorted list.
    list->Data()->ColumnClick(1);
    border->SetFramed(list);
    outer->addWidget(border);
    auto* phasors = new XCArrowsCtrl;
    phasors->setMinimumSize(240, 240);
    phasors->style.showAxes = true;
    const QColor colours[] = {Qt::red, QColor(0, 160, 0), Qt::blue};
    for (int i = 0; i < 6; ++i) {
        auto a = std::make_unique<XCArrowsCtrl::CArrow>();
        a->magnitude = i < 3 ? 230 : 150;
        // The first three arrows stand at 90, -30 and -150 degrees; the next three are shorter,
        // thinner and 30 degrees behind, at 60, -60 and -180. Index i % 3 pairs them by colour and
        // label number.
        a->angle = (90 - 120.0 * (i % 3) - (i < 3 ? 0 : 30)) * std::numbers::pi / 180;
        a->colour = colours[i % 3];
        a->lineWidth = i < 3 ? 3 : 1;
        a->label = QStringLiteral("%1%2").arg(i < 3 ? 'U' : 'I').arg(i % 3 + 1);
        phasors->arrows.push_back(std::move(a));
    }
    phasors->style.headStyle = 2;
    outer->addWidget(phasors);
    window.resize(520, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Laid out once the window has its final size. The check below compares the two geometries
    // directly, which needs both in the same parent's coordinates.
    border->Layout();
    EXPECT_TRUE(border->geometry().contains(list->geometry()));
    saveShot(window, "dialmark-controls.png");

    CVelmoraMenu menu;
    menu.SetItem(50, 0, 50, QStringLiteral("&Setup"), 158);
    menu.SetItem(74, VelmoraGrayed, 74, QStringLiteral("&Delete device"), 150);
    menu.SetItem(51, 0, 51, QStringLiteral("Download &now"), 254);
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_GE(menu.width(), menu.MenuWidth());
    saveShot(menu, "dialmark-menu.png");
    fx::files::setProgramFolder("");
}
