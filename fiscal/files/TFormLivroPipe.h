#pragma once
// What the forms of the pipe-delimited books share: the title and tool bars,
// the period, nature, species, purpose, model and folder fields of the first
// tab, the processing box, the two typed amounts of the apuration on the
// second, the remembered choices and the handlers that do the same in every
// book. Each book adds its own row of options and its run.

#include "fiscal/files/ControlesLivro.h"
#include "platform/ui/Forms.h"

#include <QDate>

class TButton;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormLivroPipe : public TForm
{
    Q_OBJECT
public:
    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbGerar, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1, *TabSheet2;
    TDateTimePicker *Dtinicio, *Dtfim;
    TComboBox *cbOpnfNat, *ComboFinalidade;
    TEdit *EditEspecie, *EditCodModeloNF, *EditCodModeloNFDev, *EditLocal, *Edit06, *Edit09;
    TLabel *LabelCodModeloNF, *LabelCodModeloNFDev;
    TButton *bbLocal;
    TMemo *Memo1;

    // The nature filter of the record queries, following cbOpnfNat.
    QString FiltroNatureza;

    void FormShow(TObject *Sender);
    void FormPaint(TObject *Sender);
    void FormDestroy(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void bbLocalClick(TObject *Sender);
    void cbOpnfNatChange(TObject *Sender);
    void tbSairClick(TObject *Sender);
    virtual void tbGerarClick(TObject *Sender) = 0;

protected:
    struct Aparencia
    {
        QString nome, titulo, faixa;
        int altura;
        QString rotuloModelo, rotuloModeloDevolucao;
        int alturaProcessamento;
    };
    // The row between the species and the purpose (y 52) is the book's own.
    TFormLivroPipe(QWidget *parent, const Aparencia &a);
    // The remembered choices into the fields, and the nature filter.
    void LeEscolhas(bool fimComoInicio);
    kv::fiscal::ControlesLivro Controles() const;

    // A run's question, and its progress in the processing box.
    static bool Confirma(const QString &pergunta);
    static int Empresa();
    QDate DataInicial() const;
    QDate DataFinal() const;
    int Natureza() const;
    int Finalidade() const;
    QString Pasta() const;
    QString OutrosCreditos() const;
    QString SaldoCredor() const;
    void LimpaProgresso();
    void Progresso(const QString &linha);
    // The choices every book's run takes from the same fields.
    template <class Opcoes> void PreencheOpcoes(Opcoes &o) const
    {
        o.empresa = Empresa();
        o.dtInicio = DataInicial();
        o.dtFim = DataFinal();
        o.natureza = Natureza();
        o.finalidade = Finalidade();
        o.pasta = Pasta();
        o.outrosCreditos = OutrosCreditos();
        o.saldoCredor = SaldoCredor();
    }
    template <class Gerador> void LigaProgresso(Gerador &g)
    {
        g.Confirma = &TFormLivroPipe::Confirma;
        g.LimpaProgresso = [this] { LimpaProgresso(); };
        g.Progresso = [this](const QString &linha) { Progresso(linha); };
    }
};
