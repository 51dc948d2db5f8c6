#pragma once
// The dialmark program as its main function starts it, after the QApplication: the language of its texts and
// help, the message sink, the setup families and pages, and the main dialog on the real setup dialog, drivers
// and live windows (initialised, not yet shown).

#include <memory>

class CDialmarkDlg;
class CDialmarkMessageSink;
namespace fx::help {
class File;
}

class DialmarkProgram {
public:
    DialmarkProgram();
    ~DialmarkProgram();
    DialmarkProgram(const DialmarkProgram&) = delete;
    DialmarkProgram& operator=(const DialmarkProgram&) = delete;

    CDialmarkDlg& Dialog() { return *dialog_; }

private:
    std::unique_ptr<CDialmarkMessageSink> sink_;
    std::unique_ptr<fx::help::File> help_;
    std::unique_ptr<CDialmarkDlg> dialog_;
};
