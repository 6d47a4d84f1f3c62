#pragma once
// The forms of the fiscal reports that the report runner produces: a period
// (and, for the ICMS apuration, the date kind) and a run button. One class
// serves the family; each member is a named subclass so that the menu keeps
// one instance of each.

#include "fiscal/books/RelatoriosFiscais.h"
#include "platform/ui/Forms.h"

class TComboBox;
class TDateTimePicker;
class TToolBar;
class TToolButton;

class TFormRelatorioFiscal : public TForm
{
    Q_OBJECT
public:
    TFormRelatorioFiscal(QWidget *parent, const QString &tela);

    const kv::fiscal::MembroRelatorioFiscal &Membro;
    TToolBar *ToolBar1;
    TToolButton *tbGerar, *tbSair;
    TComboBox *ComboData = nullptr;  // the ICMS apuration only
    TDateTimePicker *Dti, *Dtf = nullptr;

    void FormShow(TObject *Sender);
    void tbGerarClick(TObject *Sender);
};

#define KV_FORM_RELATORIO_FISCAL(Classe, Variavel)                                                  \
    class Classe : public TFormRelatorioFiscal                                                      \
    {                                                                                               \
    public:                                                                                         \
        explicit Classe(QWidget *parent = nullptr) : TFormRelatorioFiscal(parent, QStringLiteral(#Classe)) {} \
    };                                                                                              \
    extern Classe *Variavel;

KV_FORM_RELATORIO_FISCAL(TFormLFApICMS, FormLFApICMS)
KV_FORM_RELATORIO_FISCAL(TFrmLFApVenCPF, FrmLFApVenCPF)
KV_FORM_RELATORIO_FISCAL(TFormLFCredOut, FormLFCredOut)
KV_FORM_RELATORIO_FISCAL(TFormLFRegEnt, FormLFRegEnt)
KV_FORM_RELATORIO_FISCAL(TFormLFRegInv, FormLFRegInv)
KV_FORM_RELATORIO_FISCAL(TFormLFRegSaiCPF, FormLFRegSaiCPF)

#undef KV_FORM_RELATORIO_FISCAL
