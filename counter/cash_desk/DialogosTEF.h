#pragma once
// The SiTef client's questions on the counter receipt: "OnExibeMenu"
// (choose one of the options) and "OnObtemCampo" (type one field).

#include "counter/tef/TRURoTEFDCliSiTef.h"
#include "platform/ui/Forms.h"

class QListWidget;
class TBitBtn;
class TEdit;
class TPanel;

class TForm4 : public TForm
{
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    TPanel *PanelTitulo;
    QListWidget *ListBox1;
    TBitBtn *bbOk;
    TBitBtn *bbCancelar;
    TBitBtn *bbReiniciar;

    // Shows the menu: VoltarMenu after "&Reiniciar", the chosen index after OK.
    static void Pergunta(QWidget *dono, const QString &titulo, const QStringList &opcoes, int &itemSelecionado,
                         bool &voltarMenu);
};

class TForm5 : public TForm
{
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);

    TPanel *PanelTitulo;
    TEdit *Edit1;
    TBitBtn *bbOk;
    TBitBtn *bbCancelar;
    TBitBtn *bbReiniciar;

    int TamanhoMinimo = 0;
    int TamanhoMaximo = 0;
    int TipoCampo = 0;
    TRURoTEFDCliSiTefOperacaoCampo Operacao = tcString;

    void FormShow(TObject *Sender);
    // Numbers and CMC7 take digits and the decimal separator only; nothing
    // passes once the maximum length is reached.
    void Edit1KeyPress(TObject *Sender, QChar &Key);
    void FormCloseQuery(TObject *Sender, bool &CanClose);

    static void Pergunta(QWidget *dono, const QString &titulo, int tamanhoMinimo, int tamanhoMaximo, int tipoCampo,
                         TRURoTEFDCliSiTefOperacaoCampo operacao, QString &resposta, bool &digitado,
                         bool &voltarMenu);
};
