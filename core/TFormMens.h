#pragma once
// The one modal dialog through which the program speaks to the user; filled
// and shown by Mensagem (core/Mensagem.h), created afresh for every message.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TFormMens : public QDialog {
    Q_OBJECT
public:
    explicit TFormMens(QWidget *parent = nullptr);
    ~TFormMens() override;

    QPlainTextEdit *Memo1;
    QLabel *ImgExc;     // confirm a deletion
    QLabel *ImgGrav;    // confirm saving
    QLabel *ImgAdv;     // warning
    QLabel *ImgInfo;    // information
    QLabel *ImgConf;    // yes/no question
    QLabel *ImgResAEC;  // existing record: alter, delete or cancel
    QPushButton *bbSim;
    QPushButton *bbNao;
    QPushButton *bbCancel;
    QPushButton *bbOk;
    QTimer *Timer1;
    // The button that takes the focus when the form is shown; null for none.
    QPushButton *BotaoFoco = nullptr;

    // Moves the button to place 1..4 of the bottom row: the left edge that the
    // button designed for that place has now.
    void MoveParaLugar(QPushButton *botao, int lugar);
    // Lines the memo shows at its width, wrapped lines counted.
    int LinhasMemo() const;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *botaoDoLugar(int lugar) const;
};

// The dialog being shown, null when none is.
extern TFormMens *FormMens;
