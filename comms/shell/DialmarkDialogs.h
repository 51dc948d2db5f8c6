#pragma once
// Small dialogs of Dialmark: the family of a new device, a message with one picture button, and the About box.
// Controls are named by their ids ("1" OK, "2" Cancel, "1012" the family list, ...).

#include <QDialog>
#include <QString>

class CImageButton;
class QComboBox;
class QLabel;

class CMessageAskDeviceDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMessageAskDeviceDlg(QWidget* parent = nullptr);
    // After OK: 0 KVR, 1 MRXC, 2 MRXD, 3 Kolvane, and the family's name (Windows-1252, as the records keep it).
    int Index() const { return index_; }
    const std::string& Text() const { return text_; }

public slots:
    void accept() override;

private:
    QComboBox* families_;
    int index_ = -1;
    std::string text_;
};

class CMessageOK : public QDialog {
    Q_OBJECT
public:
    // Text ids of the caption, the message and the button; 0 keeps the dialog's own text (OK for the button).
    CMessageOK(QWidget* parent, int captionId, int messageId, int buttonId);
};

class CAboutBoxDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutBoxDlg(QWidget* parent = nullptr);
};

inline constexpr char kDialmarkVersion[] = "1.7c";

// The pieces every Dialmark dialog is made of: a language text, a picture button and a label named by their ids.
namespace dmui {
QString text(int id);
CImageButton* button(QWidget* parent, const char* name, int captionId, int pictureId);
QLabel* label(QWidget* parent, const char* name, const QString& t);
} // namespace dmui
