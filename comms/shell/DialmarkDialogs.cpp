/*
 * Builds three small dialogs from the shared pieces in dmui, which load each text and picture by
 * its id. Every control gets its number as object name, so it can be found without a member for
 * it. The family dialog copies its result into members when it is accepted, and the caller reads
 * them after the dialog has closed. The message and About dialogs have nothing to return beyond
 * being closed.
 */
#include "comms/shell/DialmarkDialogs.h"

#include "comms/shell/CImageButton.h"
#include "comms/shell/CResourceSource.h"
#include "comms/shell/DialmarkPictures.h"

#include "platform/strings.h"

#include <QBitmap>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace dmui {

QString text(int id) { return QString::fromStdString(GetResourceSource()->LoadText(id)); }

// The parent owns the button, so callers keep the pointer just for connecting and layout. Caption
// and picture come from separate id ranges: 208 with 158 is the usual OK button, while the About
// box joins 208 with picture 254.
CImageButton* button(QWidget* parent, const char* name, int captionId, int pictureId) {
    auto* b = new CImageButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->SetText(2, text(captionId));
    b->LoadBitmaps(pictureId);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& t) {
    auto* l = new QLabel(t, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace dmui

namespace {

using dmui::button;
using dmui::label;
using dmui::text;

// The family pictures are drawn on white, which the list shows as transparent.
QIcon familyIcon(int id) {
    QImage image = LoadPicture(id);
    // A missing picture leaves the entry with its text and no icon.
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskInColor)));
    return QIcon(pixmap);
}

} // namespace

CMessageAskDeviceDlg::CMessageAskDeviceDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CMessageAskDeviceDlg"));
    setWindowTitle(text(250));
    auto* group = new QGroupBox(text(251), this);
    group->setObjectName(QStringLiteral("1009"));
    families_ = new QComboBox(group);
    families_->setObjectName(QStringLiteral("1012"));
    families_->setIconSize(QSize(15, 15));
    // Pairs of text id and picture id. The position in this table is what Index() reports, so a
    // changed order changes the meaning of the result for callers. The text id is also kept as the
    // entry's data, from which accept() loads the name.
    const std::pair<int, int> items[] = {{6000, 238}, {6004, 237}, {6002, 279}, {6001, 296}};
    for (const auto& [family, picture] : items)
        families_->addItem(familyIcon(picture), text(family), family);
    families_->setCurrentIndex(0);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(families_);
    auto* ok = button(this, "1", 208, 158);
    auto* cancel = button(this, "2", 209, 150);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group);
    outer->addLayout(buttons);
}

// Runs for the OK button because QDialog::accept is virtual. The name is loaded again as raw bytes
// instead of being taken from the list, since the shown text has already been turned into a
// QString. After Cancel the index stays -1 and the name empty.
void CMessageAskDeviceDlg::accept() {
    index_ = families_->currentIndex();
    text_ = GetResourceSource()->LoadBytes(families_->currentData().toInt());
    QDialog::accept();
}

CMessageOK::CMessageOK(QWidget* parent, int captionId, int messageId, int buttonId) : QDialog(parent) {
    setObjectName(QStringLiteral("CMessageOK"));
    // The template's own texts stand where an id is 0.
    setWindowTitle(captionId ? text(captionId) : text(207));
    // A message id of 0 gives an empty label. The minimum width keeps a word-wrapped text from
    // being squeezed into a narrow column.
    auto* message = label(this, "1252", messageId ? text(messageId) : QString());
    message->setWordWrap(true);
    message->setMinimumWidth(240);
    // The caption of the button can be replaced, but its picture stays 158.
    auto* ok = button(this, "1", buttonId ? buttonId : 208, 158);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(message);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addStretch();
    outer->addLayout(row);
}

CAboutBoxDlg::CAboutBoxDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CAboutBoxDlg"));
    setWindowTitle(text(374));
    auto* picture = label(this, "1235", QString());
    const QImage about = LoadPicture(288);
    // White areas take the palette's button colour so that the picture blends into the dialog.
    // When the picture is missing the label stays empty and the rest of the box is unaffected.
    if (!about.isNull())
        picture->setPixmap(QPixmap::fromImage(
            ReplaceColour(about, qRgb(255, 255, 255), palette().color(QPalette::Button).rgb())));
    auto* texts = new QVBoxLayout;
    // Starts from the dialog's own font, so the title differs from the other lines in weight
    // alone.
    QFont bold = font();
    bold.setBold(true);
    auto* title = label(this, "1205", text(207));
    title->setFont(bold);
    texts->addWidget(title);
    // The version is compiled in, unlike the lines around it, which are language texts loaded by
    // id.
    texts->addWidget(label(this, "1149", QString::fromLatin1(kDialmarkVersion)));
    texts->addWidget(label(this, "1010", text(468)));
    texts->addWidget(label(this, "1011", text(469)));
    texts->addWidget(label(this, "1012", text(470)));
    texts->addWidget(label(this, "1206", text(471)));
    texts->addWidget(label(this, "1013", text(474)));
    auto* top = new QHBoxLayout;
    // Keeps the picture level with the title when the column of texts is the taller one.
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto* ok = button(this, "1", 208, 254);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(row);
}
