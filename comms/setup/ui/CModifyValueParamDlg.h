#pragma once
// The editors of the parameter list rows: text, whole number, real number, date and time, option list, on one
// dialog of which each shows only its own input. Controls: "1068" text, "1070" number, "1006" options, "1143"
// date, "1144" time, "1145" no date, "1146" time only, "1069" the name, "1188" the range line, "1" OK, "2" Cancel.

#include "comms/setup/ParamEditing.h"

#include <QDialog>

#include <string>
#include <vector>

class CParamLBObjNumeric;
class CParamLBObjText;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimeEdit;

class CModifyValueParamDlg : public QDialog {
    Q_OBJECT
public:
    double Result() const { return value_; }
    const std::string& ResultText() const { return text_; }

public slots:
    void accept() override; // OK: the editor's check, then IDOK or a message

protected:
    CModifyValueParamDlg(const std::string& name, QWidget* parent);
    virtual bool check() = 0; // reads the controls; false after a message
    void refuse(const EditorVerdict& verdict);

    QGroupBox* group_;
    QLineEdit* textEdit_;
    QLineEdit* numberEdit_;
    QComboBox* options_;
    QDateEdit* date_;
    QTimeEdit* time_;
    QCheckBox* noDate_;
    QCheckBox* timeOnly_;
    QLabel* range_;
    double value_ = 0;
    std::string text_;
};

class CModifyTextValueParamDlg : public CModifyValueParamDlg {
    Q_OBJECT
public:
    CModifyTextValueParamDlg(const CParamLBObjText& row, QWidget* parent = nullptr);

protected:
    bool check() override;

private:
    int code_;
};

class CModifyNumberValueParamDlg : public CModifyValueParamDlg {
    Q_OBJECT
public:
    CModifyNumberValueParamDlg(const CParamLBObjNumeric& row, double shown, QWidget* parent = nullptr);

protected:
    bool check() override;

private:
    const CParamLBObjNumeric& row_;
    double shown_;
    EntryRange entry_;
};

class CModifyDoubleValueParamDlg : public CModifyValueParamDlg {
    Q_OBJECT
public:
    CModifyDoubleValueParamDlg(const CParamLBObjNumeric& row, double stored, QWidget* parent = nullptr);

protected:
    bool check() override;

private:
    const CParamLBObjNumeric& row_;
};

class CModifyDataValueParamDlg : public CModifyValueParamDlg {
    Q_OBJECT
public:
    CModifyDataValueParamDlg(const CParamLBObjNumeric& row, QWidget* parent = nullptr);

public slots:
    void OnNoDate();
    void OnTimeOnly();

protected:
    bool check() override;

private:
    const CParamLBObjNumeric& row_;
};

class CModifyComboValueParamDlg : public CModifyValueParamDlg {
    Q_OBJECT
public:
    CModifyComboValueParamDlg(const CParamLBObjNumeric& row, const std::vector<std::string>& options, double selected,
                              QWidget* parent = nullptr);

protected:
    bool check() override;

private:
    const CParamLBObjNumeric& row_;
};

// The rows' editors become these dialogs (the program calls it once).
void InstallParamEditors();
